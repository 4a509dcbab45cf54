// Car bodies from shape numbers: every style makes a sound mesh of the authored size with its
// arches clear of the wheels and its fitting places where a driver and pipes belong, and a car
// template dresses itself in them when it is created.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/game_registry.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/game_object.h"
#include "platform/scene/object_template.h"
#include "platform/startup/standard_engine.h"
#include "vehicle/car_body.h"
#include "vehicle/car_body_mesh.h"

namespace racer {
namespace {

struct Triangle {
  Vec3 a, b, c, normal;  // normal: the first corner's stored normal
  Vec3 centre() const { return (a + b + c) / 3.0f; }
  Vec3 face() const { return Vec3::cross(b - a, c - a); }
};

std::vector<Triangle> trianglesOf(const Mesh& mesh, int part) {
  std::vector<Triangle> out;
  const Mesh::SubMesh& range = mesh.subMeshes[size_t(part)];
  for (uint32_t t = range.firstIndex; t + 2 < range.firstIndex + range.indexCount; t += 3) {
    const uint32_t i = mesh.indices[t], j = mesh.indices[t + 1], k = mesh.indices[t + 2];
    out.push_back({mesh.positions[i], mesh.positions[j], mesh.positions[k], mesh.normals[i]});
  }
  return out;
}

CarBodyShape styled(CarBodyStyle style) {
  CarBodyShape s;
  s.style = style;
  return s;
}

TEST(CarBodyMesh, EveryStyleMakesASoundBodyClearOfItsWheels) {
  CarBodyShape compact = styled(CarBodyStyle::Hatch);
  compact.length = 3.8f;
  compact.width = 1.7f;
  compact.number = 7;
  CarBodyShape striped = styled(CarBodyStyle::Muscle);
  striped.stripe = CarStripe::Centre;
  CarBodyShape low = styled(CarBodyStyle::Supercar);
  low.deckHeight = 0.4f;  // the waist sits below the arch tops: the fenders rise over them
  low.spoilerHeight = 0.3f;
  low.wheelRadius = 0.36f;
  CarBodyShape extreme;  // numbers far outside their ranges still make a valid car
  extreme.length = 40.0f;
  extreme.noseLength = 30.0f;
  extreme.cabinLength = -2.0f;
  extreme.deckHeight = 0.0f;
  extreme.rimSpokes = 40;
  extreme.style = CarBodyStyle(17);
  struct Case {
    const char* name;
    CarBodyShape shape;
  };
  const Case cases[] = {{"saloon", CarBodyShape{}},        {"hatch", compact},
                        {"coupe", styled(CarBodyStyle::Coupe)}, {"muscle", striped},
                        {"supercar", low},                 {"off-road", styled(CarBodyStyle::OffRoad)},
                        {"extreme", extreme}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CarBodyShape s = CarBodyMesh::clamped(c.shape);
    const CarWheelLayout wheels = CarBodyMesh::defaultWheels(c.shape);
    auto body = CarBodyMesh::body(c.shape, wheels);
    ASSERT_TRUE(body->validate(c.name));
    ASSERT_EQ(body->subMeshes.size(), size_t(kCarBodyPartCount));
    for (int part : {kCarPaint, kCarGlass, kCarHeadlights, kCarTaillights, kCarTrim})
      EXPECT_GT(body->subMeshes[size_t(part)].indexCount, 0u) << "part " << part;
    EXPECT_EQ(body->subMeshes[kCarDecal].indexCount > 0, s.number > 0 || s.stripe != CarStripe::None);

    // Bumper to bumper (a bull bar or spare wheel may stand a little proud), symmetric, and
    // no narrower than authored nor wider than the flares and mirrors allow.
    const Vec3 lo = body->boundsMin(), hi = body->boundsMax();
    EXPECT_GE(hi.z - lo.z, s.length - 0.01f);
    EXPECT_LE(hi.z - lo.z, s.length + 0.35f);
    EXPECT_NEAR(lo.x, -hi.x, 1e-3f);
    EXPECT_GE(hi.x - lo.x, s.width);
    EXPECT_LE(hi.x - lo.x, s.width + 0.45f);

    int mismatched = 0, inWheel = 0;
    for (int part = 0; part < kCarBodyPartCount; ++part)
      for (const Triangle& t : trianglesOf(*body, part)) {
        if (Vec3::dot(t.face(), t.normal) <= 0) ++mismatched;  // would be culled from outside
        for (const Vec3& p : {t.a, t.b, t.c, t.centre()}) {
          // Inside a resting tyre, with half the arch gap to spare?
          const float x = std::fabs(p.x), axle = p.z > 0 ? wheels.frontAxle : wheels.rearAxle;
          const float d = std::hypot(p.y - wheels.axleHeight, p.z - axle);
          if (x > wheels.halfTrack - s.wheelWidth * 0.5f && x < wheels.halfTrack + s.wheelWidth * 0.5f &&
              d < s.wheelRadius + s.archGap * 0.5f)
            ++inWheel;
        }
      }
    EXPECT_EQ(mismatched, 0);
    EXPECT_EQ(inWheel, 0);

    // The outermost faces look out: roof up, sides out, floor down.
    auto outermost = [&](int part, auto key) {
      std::vector<Triangle> ts = trianglesOf(*body, part);
      return *std::max_element(ts.begin(), ts.end(), [&](const Triangle& a, const Triangle& b) {
        return key(a.centre()) < key(b.centre());
      });
    };
    EXPECT_GT(outermost(kCarPaint, [](Vec3 p) { return p.y; }).face().normalized().y, 0.5f);
    EXPECT_GT(outermost(kCarPaint, [](Vec3 p) { return p.x; }).face().x, 0.0f);
    EXPECT_LT(outermost(kCarPaint, [](Vec3 p) { return -p.x; }).face().x, 0.0f);
    EXPECT_LT(outermost(kCarTrim, [](Vec3 p) { return -p.y; }).face().normalized().y, -0.5f);

    // Fitting places: the driver sits inside the glasshouse behind the wheel, the pipes at
    // the back, the arches over the wheels.
    const CarBodyAnchors a = CarBodyMesh::anchors(c.shape, wheels);
    EXPECT_LT(a.seat.x, 0.0f);
    EXPECT_GT(a.seat.y, s.floorHeight);
    EXPECT_LT(a.head.y, a.roofHeight);
    EXPECT_GT(a.head.y, a.seat.y + 0.3f);
    EXPECT_GT(a.steeringWheel.z, a.seat.z);
    EXPECT_LT(a.steeringWheel.z, a.windscreenBase.z);
    EXPECT_GT(a.roofHeight, a.windscreenBase.y);
    ASSERT_GE(a.exhaustCount, 1);
    ASSERT_LE(a.exhaustCount, 2);
    for (int i = 0; i < a.exhaustCount; ++i) EXPECT_NEAR(a.exhaust[i].z, lo.z, 0.4f);
    for (int i = 0; i < 4; ++i) {
      EXPECT_GT(a.archTop[i].y, a.wheel[i].y + s.wheelRadius);
      EXPECT_EQ(a.archTop[i].z, a.wheel[i].z);
      EXPECT_EQ(a.archTop[i].x < 0, i % 2 == 0);
    }

    for (float outward : {-1.0f, 1.0f}) {
      auto wheel = CarBodyMesh::wheel(c.shape, outward);
      ASSERT_TRUE(wheel->validate("wheel"));
      ASSERT_EQ(wheel->subMeshes.size(), 2u);
      EXPECT_NEAR(wheel->boundsMax().y, s.wheelRadius, 0.01f);
      // The rim faces out of the car: it stands out of the tyre on that side only.
      EXPECT_GT(outward > 0 ? wheel->boundsMax().x : -wheel->boundsMin().x, s.wheelWidth * 0.5f);
      EXPECT_LE(outward > 0 ? -wheel->boundsMin().x : wheel->boundsMax().x, s.wheelWidth * 0.5f);
      auto calliper = CarBodyMesh::calliper(c.shape, outward);
      ASSERT_TRUE(calliper->validate("calliper"));
      // Behind the spokes, inside the rim.
      EXPECT_LT(outward > 0 ? calliper->boundsMax().x : -calliper->boundsMin().x, s.wheelWidth * 0.5f);
      EXPECT_LT(calliper->boundsMax().y, s.wheelRadius * s.rimRatio);
    }
  }
}

TEST(CarBody, ShippedCarDressesItselfWhenCreated) {
  registerGameTypes();
  Engine::Config config;
  config.inMemoryStore = true;
  config.assetRoot = RACER_ASSET_DIR;
  StandardEngine engine(config);
  Scene& scene = engine.newScene("Showroom");
  auto* tmpl = engine.assets().get<ObjectTemplate>("Opponent Car 1");
  ASSERT_NE(tmpl, nullptr);
  GameObject& car = scene.instantiate(*tmpl);
  auto* body = car.getComponent<CarBody>();
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->builtParts(), 9);  // shell, four tyres, four callipers

  const Transform* shell = car.transform().find("Body Shell");
  ASSERT_NE(shell, nullptr);
  auto* renderer = shell->gameObject().getComponent<MeshRenderer>();
  ASSERT_NE(renderer, nullptr);
  ASSERT_EQ(renderer->materials.size(), size_t(kCarBodyPartCount));
  EXPECT_EQ(renderer->materials[kCarPaint].name(), "Opponent 1 Paint");
  EXPECT_EQ(renderer->materials[kCarGlass].name(), "Opponent 1 Glass");
  EXPECT_EQ(renderer->materials[kCarTrim].name(), "Car Trim");
  for (const auto& m : renderer->materials) EXPECT_TRUE(m.isSet());
  // The tyres ride on the wheel meshes that the drive model spins.
  for (const char* wheel : {"Wheel Mesh FL", "Wheel Mesh RR"}) {
    const Transform* w = car.transform().find(wheel);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->childCount(), 1u);
    EXPECT_EQ(w->child(0)->gameObject().name(), "Tyre");
  }
  // The arches are cut round the template's own wheels, and the fitting places are there.
  const Vec3 fl = car.transform().find("Wheel Mesh FL")->localPosition();
  EXPECT_FLOAT_EQ(body->wheelLayout().frontAxle, fl.z);
  EXPECT_FLOAT_EQ(body->wheelLayout().halfTrack, -fl.x);
  const CarBodyAnchors& a = body->anchors();
  for (auto [name, at] : {std::pair{"Seat Anchor", a.seat}, std::pair{"Head Anchor", a.head},
                          std::pair{"Steering Wheel Anchor", a.steeringWheel},
                          std::pair{"Exhaust Anchor 1", a.exhaust[0]},
                          std::pair{"Wheel Arch FL", a.archTop[0]}}) {
    const Transform* anchor = car.transform().find(name);
    ASSERT_NE(anchor, nullptr) << name;
    EXPECT_EQ(anchor->localPosition(), at) << name;
  }
  EXPECT_EQ(car.transform().find("Exhaust Anchor 2") != nullptr, a.exhaustCount == 2);
  // Two copies share one set of meshes.
  GameObject& second = scene.instantiate(*tmpl);
  auto* m1 = shell->gameObject().getComponent<MeshFilter>();
  auto* m2 = second.transform().find("Body Shell")->gameObject().getComponent<MeshFilter>();
  EXPECT_EQ(m1->currentMesh(), m2->currentMesh());
}

TEST(CarBody, ArchesFollowTheWheelsWhereverTheyAre) {
  registerGameTypes();
  Engine::Config config;
  config.inMemoryStore = true;
  config.assetRoot = RACER_ASSET_DIR;
  StandardEngine engine(config);
  Scene& scene = engine.newScene("Workshop");
  // A car whose wheels stand further back than the shape's default.
  GameObject& car = scene.createObject("Car");
  car.setActive(false);
  const char* names[4] = {"FL", "FR", "RL", "RR"};
  const Vec3 at[4] = {{-0.75f, -0.3f, 1.0f}, {0.75f, -0.3f, 1.0f}, {-0.75f, -0.3f, -1.6f}, {0.75f, -0.3f, -1.6f}};
  CarBody& body = car.addComponent<CarBody>();
  for (size_t i = 0; i < 4; ++i) {
    GameObject& w = scene.createObject(std::string("Wheel Mesh ") + names[i], &car);
    w.transform().setLocalPosition(at[i]);
    body.wheelMeshes[i] = Ref<GameObject>(&w);
  }
  car.setActive(true);
  EXPECT_FLOAT_EQ(body.wheelLayout().frontAxle, 1.0f);
  EXPECT_FLOAT_EQ(body.wheelLayout().rearAxle, -1.6f);
  EXPECT_FLOAT_EQ(body.wheelLayout().axleHeight, -0.3f);
  EXPECT_FLOAT_EQ(body.anchors().archTop[2].z, -1.6f);
  // The shell is cut for these wheels, not the default ones.
  const Mesh* shell = car.transform().find("Body Shell")->gameObject().getComponent<MeshFilter>()->currentMesh();
  ASSERT_NE(shell, nullptr);
  int inWheel = 0;
  for (const Vec3& p : shell->positions)
    if (std::fabs(p.x) > 0.64f && std::fabs(p.x) < 0.86f && std::hypot(p.y + 0.3f, p.z + 1.6f) < 0.36f) ++inWheel;
  EXPECT_EQ(inWheel, 0);
}

}  // namespace
}  // namespace racer
