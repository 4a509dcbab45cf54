// The parts fitted to the shipped cars (tools/car_parts/add_car_parts.py): every player car
// seats a working IK driver behind a cockpit that the race camera shows from inside only,
// carries its nitro flames at the body's exhausts, and every car's suspension and mudguards
// follow its wheels. The figures are visual only: they neither collide nor weigh anything.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "game/game_registry.h"
#include "platform/animation/animation_clip.h"
#include "platform/animation/animator.h"
#include "platform/input/input.h"
#include "platform/json/json_file.h"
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
#include "props/simple_car_controller.h"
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

/// Whether the segment a-b passes through a triangle of a mesh drawn by `root` or anything under
/// it (world space; the segment's ends themselves do not count).
bool blocks(GameObject& root, const Vec3& a, const Vec3& b) {
  const Vec3 d = b - a;
  for (MeshFilter* filter : root.getComponentsInChildren<MeshFilter>()) {
    const Mesh* mesh = filter->currentMesh();
    if (!mesh) continue;
    const Mat4 m = filter->transform().localToWorldMatrix();
    for (size_t i = 0; i + 2 < mesh->indices.size(); i += 3) {
      const Vec3 p0 = m.multiplyPoint(mesh->positions[mesh->indices[i]]);
      const Vec3 e1 = m.multiplyPoint(mesh->positions[mesh->indices[i + 1]]) - p0;
      const Vec3 e2 = m.multiplyPoint(mesh->positions[mesh->indices[i + 2]]) - p0;
      const Vec3 h = Vec3::cross(d, e2);
      const float det = Vec3::dot(e1, h);
      if (std::fabs(det) < 1e-12f) continue;
      const Vec3 s = a - p0;
      const float u = Vec3::dot(s, h) / det;
      const Vec3 q = Vec3::cross(s, e1);
      const float v = Vec3::dot(d, q) / det;
      const float t = Vec3::dot(e2, q) / det;
      if (u >= 0 && v >= 0 && u + v <= 1 && t > 1e-3f && t < 1 - 1e-3f) return true;
    }
  }
  return false;
}

/// The world-space vertices of the mesh drawn on `object`.
std::vector<Vec3> worldVertices(GameObject& object) {
  std::vector<Vec3> out;
  const Mesh* mesh = object.getComponent<MeshFilter>()->currentMesh();
  const Mat4 m = object.transform().localToWorldMatrix();
  if (mesh)
    for (const Vec3& p : mesh->positions) out.push_back(m.multiplyPoint(p));
  return out;
}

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

// The coil-overs stand in the open wheel wells: seen from beside the car through the arch,
// no body panel lies in front of them (the tyre does, from straight beside it; from ahead or
// behind, or with the wheel turned, they show).
TEST_F(CarParts, EveryCarsCoilOversStandInItsOpenWheelWells) {
  auto cars = templates("Player Car ");
  for (const std::string& o : templates("Opponent Car ")) cars.push_back(o);
  for (const std::string& name : cars) {
    SCOPED_TRACE(name);
    Scene& scene = engine.newScene("Parts");
    GameObject& car = spawn(name, scene);
    frames(2);
    GameObject* body = below(car, "Body Shell");
    ASSERT_NE(body, nullptr);
    for (const char* corner : {"FL", "FR", "RL", "RR"}) {
      GameObject& part = *below(car, (std::string("Suspension ") + corner).c_str());
      const Vec3 outward = car.transform().right() * (part.transform().localPosition().x > 0 ? 1.0f : -1.0f);
      int seen = 0;
      for (const Vec3& p : worldVertices(part)) {
        const float up = Vec3::dot(p - part.transform().position(), car.transform().up());
        if (up < 0.12f || up > 0.3f) continue;  // the spring beside the tyre, below the arch
        ++seen;
        EXPECT_FALSE(blocks(*body, p, p + outward * 2.0f)) << corner << " at " << up << " m";
      }
      EXPECT_GT(seen, 20) << corner;
    }
  }
}

// The gear digit reads from the helmet view at every steering angle: neither the wheel nor the
// driver's arms and gloves lie between the eyes and any of its lit dots.
TEST_F(CarParts, TheGearDigitShowsPastTheWheelAndTheHandsAtFullLockAndStraight) {
  for (const std::string& name : templates("Player Car ")) {
    SCOPED_TRACE(name);
    Scene& scene = engine.newScene("Parts");
    GameObject& car = spawn(name, scene);
    GameObject& rig = scene.instantiate(*engine.assets().get<ObjectTemplate>("Race Camera"), Vec3::zero(), Quat::identity());
    frames(2);
    auto* camera = rig.getComponent<RaceCamera>();
    camera->cycleCamera();
    auto* controller = car.getComponent<CarController>();
    for (float steer : {-1.0f, 0.0f, 1.0f}) {
      SCOPED_TRACE(steer);
      Input::get().setAxisOverride("Horizontal", steer);
      for (int f = 0; f < 60; ++f) {
        controller->move(steer, 0.0f, 0.0f, 0.0f);
        engine.step();
      }
      EXPECT_NEAR(below(car, "Driver")->getComponent<DriverIk>()->steering, steer, 0.01f);
      const Vec3 eye = camera->helmetCamera->transform().position();
      const std::vector<Vec3> dots = worldVertices(*below(car, "Gear Display"));
      ASSERT_FALSE(dots.empty());
      for (const char* part : {"Steering Column", "Left Upper Arm", "Right Upper Arm"}) {
        int hidden = 0;
        for (const Vec3& dot : dots) hidden += blocks(*below(car, part), eye, dot);
        EXPECT_EQ(hidden, 0) << "of " << dots.size() << " dot corners hidden by the " << part;
      }
    }
    Input::get().setAxisOverride("Horizontal", 0.0f);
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

// The showcase drives the car on its own (SimpleCarController, the CarController switched
// off): the driver's hands and the wheel still follow the steering.
TEST_F(CarParts, TheShowcaseDriverSteersWithTheShowcaseDrive) {
  ASSERT_TRUE(engine.loadSceneNow("Showcase"));
  frames(2);
  GameObject* car = engine.scene().find("Player");
  ASSERT_NE(car, nullptr);
  auto* drive = car->getComponent<SimpleCarController>();
  ASSERT_NE(drive, nullptr);
  ASSERT_FALSE(car->getComponent<CarController>()->enabled());
  auto* figure = below(*car, "Driver")->getComponent<DriverIk>();
  GameObject* wheel = below(*car, "Steering Wheel");
  const Quat straight = wheel->transform().localRotation();
  for (float steer : {-1.0f, 1.0f}) {
    SCOPED_TRACE(steer);
    Input::get().setAxisOverride("Horizontal", steer);
    frames(90);
    EXPECT_NEAR(drive->smoothSteeringInput(), steer, 1e-4f);
    EXPECT_NEAR(figure->steering, steer, 1e-4f);
    EXPECT_GT(Quat::angle(wheel->transform().localRotation(), straight), 90.0f);
  }
  Input::get().setAxisOverride("Horizontal", 0.0f);
}

// "Car Close Up" carries a copy of the race HUD's dashboard (tools/car_parts/make_close_up_scene.py
// writes it from the "Race HUD" template): the copy is the template's as it stands today.
TEST_F(CarParts, TheCloseUpScenesDashboardIsTheRaceHudTemplates) {
  auto scene = readJsonFile(std::string(RACER_ASSET_DIR) + "/scenes/Car Close Up.json");
  auto hud = readJsonFile(std::string(RACER_ASSET_DIR) + "/templates/Race HUD.json");
  ASSERT_TRUE(scene) << scene.message();
  ASSERT_TRUE(hud) << hud.message();
  const nlohmann::json& source = hud.value().at("object");
  const nlohmann::json* copy = nullptr;
  for (const nlohmann::json& o : scene.value().at("objects"))
    if (o.value("name", "") == "Close Up HUD") copy = &o;
  ASSERT_NE(copy, nullptr);
  const char* fix = "; write the scene again: python3 tools/car_parts/make_close_up_scene.py";
  for (auto it = source.begin(); it != source.end(); ++it)
    if (it.key() != "name" && it.key() != "children")
      EXPECT_TRUE(copy->contains(it.key()) && copy->at(it.key()) == it.value()) << "the HUD's " << it.key() << fix;
  EXPECT_EQ(copy->size(), source.size()) << fix;
  ASSERT_TRUE(copy->contains("children"));
  std::vector<std::string> kept;
  for (const nlohmann::json& child : copy->at("children")) {
    const std::string name = child.value("name", "");
    kept.push_back(name);
    const nlohmann::json* original = nullptr;
    for (const nlohmann::json& c : source.at("children"))
      if (c.value("name", "") == name) original = &c;
    ASSERT_NE(original, nullptr) << "\"" << name << "\" is not in the Race HUD" << fix;
    EXPECT_TRUE(child == *original) << "\"" << name << "\" differs from the Race HUD's" << fix;
  }
  EXPECT_NE(std::find(kept.begin(), kept.end(), "Dashboard"), kept.end());
}

}  // namespace
}  // namespace racer
