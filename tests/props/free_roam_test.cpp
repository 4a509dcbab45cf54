// The free-roam scene: a car to drive, and a way back to the garage.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/game_registry.h"
#include "platform/animation/clip_player.h"
#include "platform/input/input.h"
#include "platform/startup/standard_engine.h"

namespace racer {
namespace {

struct FreeRoam : ::testing::Test {
  FreeRoam() {
    registerGameTypes();
    Status s = engine.loadSceneNow("FreeRoam");
    EXPECT_TRUE(s) << s.message();
  }
  StandardEngine engine{[] {
    Engine::Config c;
    c.inMemoryStore = true;
    return c;
  }()};
  void run(double seconds) {
    for (int i = 0; i < int(seconds / 0.02 + 0.5); ++i) engine.step();
  }
};

TEST_F(FreeRoam, TheCarDrivesOnTheKeyboard) {
  GameObject* car = engine.scene().find("Player");
  ASSERT_NE(car, nullptr);
  run(1.0);
  Vec3 start = car->transform().position();
  Input::get().injectKeyDown(Key::UpArrow);
  run(3.0);
  Input::get().injectKeyUp(Key::UpArrow);
  engine.step();
  Vec3 end = car->transform().position();
  EXPECT_GT(Vec3::distance(start, end), 10.0f);
  EXPECT_GT(end.y, -1.0f) << "the car stays on the ground";
}

TEST_F(FreeRoam, EscapeGoesBackToTheGarage) {
  engine.step();
  Input::get().injectKeyDown(Key::Escape);
  engine.step();
  engine.step();
  EXPECT_EQ(engine.activeSceneName(), "Garage");
}

TEST_F(FreeRoam, DrivingDownTheStraightBreaksTheCrateAndOpensTheBarn) {
  ClipPlayer* doors = engine.scene().find("Barn Doors")->getComponent<ClipPlayer>();
  ASSERT_NE(doors, nullptr);
  run(1.0);
  EXPECT_NE(engine.scene().find("Crate"), nullptr);
  EXPECT_FALSE(doors->isPlaying());
  EXPECT_FLOAT_EQ(doors->normalizedTime(), 0.0f) << "shut before anyone comes";
  Input::get().injectKeyDown(Key::UpArrow);
  GameObject* car = engine.scene().find("Player");
  bool broke = false, opened = false;
  float highest = 0.0f;
  for (int i = 0; i < 750 && !(broke && opened); ++i) {
    engine.step();
    broke = broke || engine.scene().find("Crate") == nullptr;
    opened = opened || doors->normalizedTime() > 0.5f;
    highest = std::max(highest, car->transform().position().y);
  }
  EXPECT_TRUE(broke) << "the crate in the car's way breaks";
  EXPECT_NE(engine.scene().find("Crate Pieces"), nullptr);
  EXPECT_TRUE(opened) << "the barn's doors open as the car comes up";
  EXPECT_LT(highest, 2.5f) << "the car rolls over the pieces; they never throw it into the air";
}

}  // namespace
}  // namespace racer
