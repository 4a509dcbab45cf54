// The parts fitted to the shipped cars (tools/car_parts/add_car_parts.py): every player car
// seats a working IK driver behind a cockpit that the race camera shows from inside only,
// carries its nitro flames at the body's exhausts, and every car's suspension and mudguards
// follow its wheels. The figures are visual only: they neither collide nor weigh anything.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "game/game_registry.h"
#include "platform/animation/animation_clip.h"
#include "platform/animation/animator.h"
#include "platform/input/input.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/collider.h"
#include "platform/physics/wheel_collider.h"
#include "platform/render/camera.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_filter.h"
#include "platform/scene/game_object.h"
#include "platform/scene/object_template.h"
#include "platform/scene/scene.h"
#include "platform/startup/standard_engine.h"
#include "platform/ui/text.h"
#include "presentation/driver_ik.h"
#include "presentation/race_camera.h"
#include "vehicle/anchor_mount.h"
#include "vehicle/car_controller.h"
#include "vehicle/mudguard.h"
#include "vehicle/suspension.h"

namespace racer {
namespace {

struct CarParts : ::testing::Test {
  CarParts() { registerGameTypes(); }
  StandardEngine engine{[] {
    Engine::Config c;
    c.inMemoryStore = true;
    c.assetRoot = RACER_ASSET_DIR;
    return c;
  }()};

  /// A scene with the race HUD (the labels a car writes to), a floor, and the car.
  GameObject& spawn(const std::string& car, Scene& scene) {
    scene.instantiate(*engine.assets().get<ObjectTemplate>("Race HUD"), Vec3::zero(), Quat::identity());
    GameObject& ground = scene.createObject("Ground");
    ground.transform().setPosition({0, -1.25f, 0});
    ground.addComponent<BoxCollider>().size = {60, 1, 60};
    return scene.instantiate(*engine.assets().get<ObjectTemplate>(car), Vec3{0, 0.1f, 0},
                             Quat::euler(0, 30, 0));
  }
  static GameObject* below(GameObject& root, const char* name) { return root.findDescendant(name); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.step();
  }
};

std::vector<std::string> templates(const char* prefix) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(std::string(RACER_ASSET_DIR) + "/templates")) {
    const std::string stem = e.path().stem().string();
    if (stem.rfind(prefix, 0) == 0) out.push_back(stem);
  }
  return out;
}

TEST_F(CarParts, EveryPlayerCarSeatsAnIkDriverBehindItsWheelAndGauges) {
  const auto cars = templates("Player Car ");
  ASSERT_EQ(cars.size(), 5u);
  for (const std::string& name : cars) {
    SCOPED_TRACE(name);
    Scene& scene = engine.newScene("Parts");
    GameObject& car = spawn(name, scene);
    frames(40);
    // Fitted to the body's anchors.
    for (const auto& [part, anchor] : {std::pair{"Driver Seat", "Seat Anchor"},
                                       std::pair{"Exhaust Mount", "Exhaust Anchor 1"},
                                       std::pair{"Dashboard", "Dashboard Anchor"}}) {
      ASSERT_NE(below(car, anchor), nullptr) << anchor;
      EXPECT_LT((below(car, part)->transform().position() - below(car, anchor)->transform().position()).length(), 1e-4f)
          << part;
    }
    // The driver: rig complete, hands on their goals, the goals on the wheel's rim.
    GameObject* driver = below(car, "Driver");
    ASSERT_NE(driver, nullptr);
    auto* ik = driver->getComponent<DriverIk>();
    auto* animator = driver->getComponent<Animator>();
    ASSERT_NE(ik, nullptr);
    ASSERT_NE(animator, nullptr);
    EXPECT_TRUE(ik->ikActive);
    for (GameObject* bone : {animator->rig.hips.get(), animator->rig.head.get(), animator->rig.leftHand.get(),
                             animator->rig.rightFoot.get(), animator->rig.rightUpperArm.get()})
      EXPECT_NE(bone, nullptr);
    EXPECT_EQ(ik->gearLabel.get(), scene.find("Gear Text")->getComponent<Text>());
    // (The animator is handed each goal as the last pass left it: the goals glide on after.)
    const Vec3 wheel = below(car, "Steering Wheel")->transform().position();
    for (auto [end, goal] : {std::pair{animator->rig.leftHand.get(), IkGoal::LeftHand},
                             std::pair{animator->rig.rightHand.get(), IkGoal::RightHand},
                             std::pair{animator->rig.leftFoot.get(), IkGoal::LeftFoot},
                             std::pair{animator->rig.rightFoot.get(), IkGoal::RightFoot}})
      EXPECT_LT((end->transform().position() - animator->ikPosition(goal)).length(), 1e-3f);
    for (GameObject* hand : {animator->rig.leftHand.get(), animator->rig.rightHand.get()})
      EXPECT_NEAR((hand->transform().position() - wheel).length(), 0.16f, 0.03f);
    // The gauges show what the dashboard labels show.
    EXPECT_GT(below(car, "Speed Display")->getComponent<MeshFilter>()->currentMesh()->vertexCount(), 0u);
    // Nothing fitted collides: the car's only colliders are its body box and its wheels.
    int colliders = 0;
    for (Collider* c : car.getComponentsInChildren<Collider>(true)) colliders += c->getComponent<WheelCollider>() == nullptr;
    EXPECT_EQ(colliders, 1);
  }
}

TEST_F(CarParts, NitroShowsFlamesAtTheExhaustsOnlyWhileItRuns) {
  Scene& scene = engine.newScene("Parts");
  GameObject& car = spawn("Player Car 3", scene);  // a twin-exhaust body
  frames(5);
  auto* controller = car.getComponent<CarController>();
  GameObject* fx = controller->nitroEffect.get();
  ASSERT_NE(fx, nullptr);
  EXPECT_FALSE(fx->activeInHierarchy());
  controller->startNitro();
  frames(3);
  EXPECT_TRUE(fx->activeInHierarchy());
  for (const auto& [flame, anchor] : {std::pair{"Nitro Flame 1", "Exhaust Anchor 1"},
                                      std::pair{"Nitro Flame 2", "Exhaust Anchor 2"}}) {
    GameObject* f = below(car, flame);
    GameObject* a = below(car, anchor);
    if (!a) {
      EXPECT_FALSE(f->activeInHierarchy()) << flame;  // a one-pipe body shows one flame
      continue;
    }
    EXPECT_LT((f->transform().position() - a->transform().position()).length(), 1e-3f) << flame;
    // Out of the pipe, backwards.
    EXPECT_LT(Vec3::dot(f->transform().forward(), car.transform().forward()), -0.9f) << flame;
  }
  controller->stopNitro();
  frames(1);
  EXPECT_FALSE(fx->activeInHierarchy());
}

TEST_F(CarParts, SuspensionAndMudguardsFollowTheWheelsOnEveryCar) {
  auto cars = templates("Player Car ");
  for (const std::string& o : templates("Opponent Car ")) cars.push_back(o);
  ASSERT_EQ(cars.size(), 16u);
  for (const std::string& name : cars) {
    SCOPED_TRACE(name);
    Scene& scene = engine.newScene("Parts");
    GameObject& car = spawn(name, scene);
    frames(2);
    auto* controller = car.getComponent<CarController>();
    for (const char* corner : {"FL", "FR", "RL", "RR"}) {
      GameObject* part = below(car, (std::string("Suspension ") + corner).c_str());
      ASSERT_NE(part, nullptr) << corner;
      auto* follower = part->getComponent<Suspension>();
      ASSERT_NE(follower, nullptr);
      EXPECT_EQ(follower->wheel.get(), controller->wheelMeshes[std::string("FL FR RL RR").find(corner) / 3].get());
    }
    // The car settles on its springs at full left lock: the wheels move, the parts with them.
    Input::get().setAxisOverride("Horizontal", -1.0f);
    for (int f = 0; f < 30; ++f) {
      controller->move(-1.0f, 0.0f, 0.0f, 0.0f);
      engine.step();
    }
    Input::get().setAxisOverride("Horizontal", 0.0f);
    for (int i = 0; i < 4; ++i) {
      static const char* kCorners[] = {"FL", "FR", "RL", "RR"};
      const Transform& w = controller->wheelMeshes[size_t(i)]->transform();
      const Transform& s = below(car, (std::string("Suspension ") + kCorners[i]).c_str())->transform();
      EXPECT_LT((s.localPosition() - w.localPosition()).length(), 1e-5f) << kCorners[i];
      if (i < 2) {
        const Transform& m = below(car, (std::string("Mudguard ") + kCorners[i]).c_str())->transform();
        EXPECT_LT((m.localPosition() - w.localPosition()).length(), 1e-5f);
        EXPECT_LT(Quat::angle(m.localRotation(), Quat::euler(0, controller->currentSteerAngle(), 0)), 0.01f);
      }
    }
    EXPECT_LT(controller->currentSteerAngle(), -1.0f);
    if (controller->playerCar) continue;
    // Opponents: a one-piece driver on the seat, no IK.
    GameObject* figure = below(car, "Driver");
    ASSERT_NE(figure, nullptr);
    EXPECT_EQ(figure->getComponent<DriverIk>(), nullptr);
    EXPECT_LT((below(car, "Driver Seat")->transform().position() - below(car, "Seat Anchor")->transform().position()).length(), 1e-4f);
  }
}

TEST_F(CarParts, TheHelmetViewLooksOutOfTheHelmetOverTheCockpitTheChaseViewHidesIt) {
  Scene& scene = engine.newScene("Parts");
  GameObject& car = spawn("Player Car 0", scene);
  GameObject& rig = scene.instantiate(*engine.assets().get<ObjectTemplate>("Race Camera"), Vec3::zero(), Quat::identity());
  frames(5);
  auto* camera = rig.getComponent<RaceCamera>();
  ASSERT_TRUE(camera->enabled());
  GameObject* cockpit = below(car, "Cockpit");
  GameObject* legs[] = {below(car, "Left Upper Leg"), below(car, "Right Upper Leg")};
  EXPECT_FALSE(cockpit->activeInHierarchy());  // chase view
  for (GameObject* leg : legs) EXPECT_FALSE(leg->activeInHierarchy());
  EXPECT_TRUE(below(car, "Head")->activeInHierarchy());
  camera->cycleCamera();
  frames(2);
  EXPECT_TRUE(cockpit->activeInHierarchy());
  for (GameObject* leg : legs) EXPECT_TRUE(leg->activeInHierarchy());
  // The helmet camera sits inside the helmet (whose faces all look outwards, so none is drawn),
  // looking forward and a little down.
  const Transform& eye = camera->helmetCamera->transform();
  EXPECT_LT((eye.position() - below(car, "Head")->transform().position()).length(), 0.1f);
  EXPECT_GT(Vec3::dot(eye.forward(), car.transform().forward()), 0.9f);
  EXPECT_LT(car.transform().inverseTransformDirection(eye.forward()).y, 0.0f);
  camera->cycleCamera();
  frames(2);
  EXPECT_FALSE(cockpit->activeInHierarchy());
}

TEST_F(CarParts, ShippedMeshesClipsAndTheCloseUpSceneLoad) {
  ASSERT_TRUE(engine.loadSceneNow("Car Close Up"));
  ASSERT_NE(engine.scene().find("Close Up Camera"), nullptr);
  int meshes = 0, clips = 0;
  for (const auto& e : std::filesystem::directory_iterator(std::string(RACER_ASSET_DIR) + "/meshes")) {
    auto r = engine.assets().load<Mesh>(e.path().stem().string());
    EXPECT_TRUE(r) << r.message();
    ++meshes;
  }
  for (const auto& e : std::filesystem::directory_iterator(std::string(RACER_ASSET_DIR) + "/animations")) {
    auto r = engine.assets().load<AnimationClip>(e.path().stem().string());
    EXPECT_TRUE(r) << r.message();
    ++clips;
  }
  EXPECT_GT(meshes, 10);
  EXPECT_GE(clips, 2);
}

}  // namespace
}  // namespace racer
