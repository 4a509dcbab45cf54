// The minimap's racer dots: one per car, the player's last and bigger, cars that join
// later appear within the rescan interval (longer while the field stays the same) and cars
// that go away vanish at once.
#include <gtest/gtest.h>

#include "game/game_registry.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "platform/startup/standard_engine.h"
#include "platform/ui_draw/ui_vector_graphic.h"
#include "presentation/minimap.h"
#include "vehicle/car_controller.h"

namespace racer {
namespace {

struct MinimapTest : ::testing::Test {
  StandardEngine engine{[] {
    Engine::Config c;
    c.inMemoryStore = true;
    return c;
  }()};
  Scene* scene = nullptr;
  UiVectorGraphic* graphic = nullptr;

  MinimapTest() {
    registerGameTypes();
    scene = &engine.newScene("Minimap Test");
    GameObject& map = scene->createObject("Minimap");
    graphic = &map.addComponent<UiVectorGraphic>();
    Minimap& minimap = map.addComponent<Minimap>();
    minimap.rescanFrames = 10;
    minimap.rescanFramesMax = 40;
  }

  GameObject& car(const char* name, const char* tag, float x) {
    GameObject& o = scene->createObject(name);
    o.setTag(tag);
    o.transform().setPosition({x, 0.0f, 0.0f});
    o.addComponent<CarController>();
    return o;
  }

  void step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine.step();
  }
};

TEST_F(MinimapTest, DotsFollowTheCarsInTheScene) {
  car("Player Car", "Player", 10.0f);
  GameObject& first = car("Opponent 1", "Untagged", -10.0f);
  step();
  ASSERT_EQ(graphic->dots.size(), 2u);
  // Opponents first, the player on top and bigger.
  EXPECT_GT(graphic->dots.back().radius, graphic->dots.front().radius);
  EXPECT_GT(graphic->dots.back().at.x, graphic->dots.front().at.x);

  // A car that joins shows up within the rescan interval.
  car("Opponent 2", "Untagged", 0.0f);
  step(10);
  EXPECT_EQ(graphic->dots.size(), 3u);

  // A car that is destroyed is gone the frame after.
  scene->destroy(first);
  step(2);
  ASSERT_EQ(graphic->dots.size(), 2u);
  EXPECT_GT(graphic->dots.back().radius, graphic->dots.front().radius);

  // The dots move with the cars.
  const float before = graphic->dots.front().at.x;
  scene->find("Opponent 2")->transform().setPosition({40.0f, 0.0f, 0.0f});
  step();
  EXPECT_GT(graphic->dots.front().at.x, before);

  // After a long quiet spell the looks are rarer, but a newcomer still shows within the
  // longest wait.
  step(300);
  car("Opponent 3", "Untagged", 5.0f);
  step(40);
  EXPECT_EQ(graphic->dots.size(), 3u);
}

TEST_F(MinimapTest, OpponentsKeepTheSceneOrderAndThePlayerIsDrawnLast) {
  car("Opponent A", "Untagged", -30.0f);
  car("Player Car", "Player", 30.0f);
  car("Opponent B", "Untagged", -10.0f);
  car("Opponent C", "Untagged", 10.0f);
  for (int look = 0; look < 3; ++look) {  // the first look and later ones agree
    step(look == 0 ? 1 : 40);
    ASSERT_EQ(graphic->dots.size(), 4u);
    for (size_t i = 0; i + 1 < 3; ++i)
      EXPECT_LT(graphic->dots[i].at.x, graphic->dots[i + 1].at.x) << look << " " << i;
    EXPECT_GT(graphic->dots[3].radius, graphic->dots[0].radius) << look;
    EXPECT_GT(graphic->dots[3].at.x, graphic->dots[2].at.x) << look;
  }
}

}  // namespace
}  // namespace racer
