// The race HUD and camera templates load, hold every object the race looks up by name,
// and the camera rig takes the player's car once it appears.
#include <gtest/gtest.h>

#include "game/game_registry.h"
#include "platform/physics/rigid_body.h"
#include "platform/scene/game_object.h"
#include "platform/scene/object_template.h"
#include "platform/scene/scene.h"
#include "platform/startup/standard_engine.h"
#include "platform/ui/event_trigger.h"
#include "presentation/race_camera.h"
#include "presentation/touch_controls.h"

namespace racer {
namespace {

// Instantiates both templates in an empty scene, looks their objects up by name, and then adds a
// player car to see the rig attach itself. The order matters: the HUD has to exist before the rig
// starts, because touch play is recognised by its "Car Input" object, and the first step must run
// without a car to show the rig waiting. The car is added last.
TEST(RaceFrontEndTemplates, HudHasEveryNamedObjectAndTheCameraMountsOnThePlayer) {
  StandardEngine engine{[] {
    Engine::Config c;
    c.inMemoryStore = true;
    return c;
  }()};
  registerGameTypes();
  Scene& scene = engine.newScene("Templates");
  auto* hud = engine.assets().get<ObjectTemplate>("Race HUD");
  auto* rigTemplate = engine.assets().get<ObjectTemplate>("Race Camera");
  // Fatal checks, since both pointers are dereferenced just below.
  ASSERT_NE(hud, nullptr);
  ASSERT_NE(rigTemplate, nullptr);
  scene.instantiate(*hud, Vec3::zero(), Quat::identity());
  GameObject& rigObject = scene.instantiate(*rigTemplate, Vec3::zero(), Quat::identity());
  // Looked up with plain find(), so these must be active as soon as the template is instantiated.
  for (const char* name : {"Race HUD", "Speed Text", "MPH Text", "Gear Text", "RPM Slider", "Nitro Slider",
                           "Nitro Button", "Car Input", "Camera Switch Button", "Pause Button", "Position Text",
                           "Lap Text", "Timer Text", "Mini Map", "Mini Map Border", "Race Position Window",
                           "Position 1", "Position 12", "Waypoint Arrow", "Player Arrow"})
    EXPECT_NE(scene.find(name), nullptr) << name;
  // Windows and warnings may start hidden, so this lookup also covers inactive objects.
  for (const char* name : {"Pause Window", "Race Complete Window", "Wrong Way", "Lobby Loading Image",
                           "Resume Button", "Next Level Button", "Joystick Steering Toggle"})
    EXPECT_NE(scene.findIncludingInactive(name), nullptr) << name;
  engine.step();
  // The component is expected on the template's root object, not on a child.
  auto* rig = rigObject.getComponent<RaceCamera>();
  ASSERT_NE(rig, nullptr);
  EXPECT_FALSE(rig->enabled());  // waits for the car
  GameObject& car = scene.createObject("Player");
  car.setTag("Player");
  car.addComponent<RigidBody>().useGravity = false;
  // The rig gets two steps to find the car and switch itself on.
  engine.step();
  engine.step();
  EXPECT_TRUE(rig->enabled());
  EXPECT_EQ(rig->car.get(), &car);
  EXPECT_TRUE(rig->mobile);  // the HUD has "Car Input"
  EXPECT_EQ(scene.find("Camera Switch Button")->getComponent<EventTrigger>()->triggers.size(), 1u);
  EXPECT_NE(scene.find("Car Input")->getComponent<TouchControls>()->gasPedal.get(), nullptr);
}

}  // namespace
}  // namespace racer
