// Car bodies from shape numbers: closed, outward-facing meshes of the authored size, and a
// car template that dresses itself in them when it is created.
#include <gtest/gtest.h>

#include "game/game_registry.h"
#include "platform/engine/engine.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/game_object.h"
#include "platform/assets/object_template.h"
#include "vehicle/car_body.h"
#include "vehicle/car_body_mesh.h"

namespace racer {
namespace {

/// Every triangle's stored normal agrees with its winding, and points away from `centre`
/// (the body pieces are convex around it, more or less).
void expectOutwardFaces(const Mesh& mesh, const Vec3& centre, const char* what) {
  int inward = 0, mismatched = 0;
  for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
    const Vec3& a = mesh.positions[mesh.indices[t]];
    const Vec3& b = mesh.positions[mesh.indices[t + 1]];
    const Vec3& c = mesh.positions[mesh.indices[t + 2]];
    const Vec3 n = Vec3::cross(b - a, c - a);
    if (Vec3::dot(n, mesh.normals[mesh.indices[t]]) <= 0) ++mismatched;
    if (Vec3::dot(n, (a + b + c) / 3.0f - centre) < 0) ++inward;
  }
  EXPECT_EQ(mismatched, 0) << what;
  EXPECT_EQ(inward, 0) << what;
}

TEST(CarBodyMesh, ShapesGiveMeshesOfTheirSizeFacingOut) {
  CarBodyShape compact;
  compact.length = 3.8f;
  compact.width = 1.7f;
  CarBodyShape wing;
  wing.length = 4.6f;
  wing.width = 1.95f;
  wing.spoilerHeight = 0.3f;
  CarBodyShape extreme;  // numbers far outside their ranges still make a valid car
  extreme.length = 40.0f;
  extreme.noseLength = 30.0f;
  extreme.cabinLength = -2.0f;
  extreme.deckHeight = 0.0f;
  struct Case {
    const char* name;
    CarBodyShape shape;
    float length, width;
  };
  const Case cases[] = {{"compact", compact, 3.8f, 1.7f},
                        {"wing", wing, 4.6f, 1.95f},
                        {"extreme", extreme, 6.0f, 1.8f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto body = CarBodyMesh::body(c.shape);
    ASSERT_TRUE(body->validate(c.name));
    ASSERT_EQ(body->subMeshes.size(), 4u);
    for (const Mesh::SubMesh& part : body->subMeshes) EXPECT_GT(part.indexCount, 0u);
    // The lights stand a few centimetres proud of the bumpers.
    EXPECT_NEAR(body->boundsMax().z - body->boundsMin().z, c.length, 0.1f);
    EXPECT_NEAR(body->boundsMax().x - body->boundsMin().x, c.width, 0.01f);
    EXPECT_NEAR(body->boundsMin().x, -body->boundsMax().x, 1e-4f);
    for (float outward : {-1.0f, 1.0f}) {
      auto wheel = CarBodyMesh::wheel(c.shape, outward);
      ASSERT_TRUE(wheel->validate("wheel"));
      ASSERT_EQ(wheel->subMeshes.size(), 2u);
      EXPECT_NEAR(wheel->boundsMax().y, c.shape.wheelRadius, 0.01f);
      // The rim faces out of the car.
      EXPECT_GT(outward > 0 ? wheel->boundsMax().x : -wheel->boundsMin().x, c.shape.wheelWidth * 0.5f);
      auto calliper = CarBodyMesh::calliper(c.shape, outward);
      ASSERT_TRUE(calliper->validate("calliper"));
      EXPECT_GT(calliper->triangleCount(), 0u);
    }
  }
  // The shell's faces, taken alone (the cabin and lights sit on it), all face out.
  Mesh shell = *CarBodyMesh::body(compact);
  shell.indices.resize(shell.subMeshes[kCarPaint].indexCount);
  const float floor = compact.floorHeight, deck = floor + compact.deckHeight;
  // The roof is also paint and lies above the deck; judge it from the cabin's middle.
  Mesh lower = shell;
  lower.indices.clear();
  Mesh roof = shell;
  roof.indices.clear();
  for (size_t t = 0; t + 2 < shell.indices.size(); t += 3) {
    Mesh& into = shell.positions[shell.indices[t]].y > deck + 0.01f ? roof : lower;
    into.indices.insert(into.indices.end(), shell.indices.begin() + long(t),
                        shell.indices.begin() + long(t) + 3);
  }
  expectOutwardFaces(lower, {0, (floor + deck) * 0.5f, 0}, "shell");
  expectOutwardFaces(roof, {0, deck, compact.cabinOffset}, "roof");
}

TEST(CarBody, ShippedCarDressesItselfWhenCreated) {
  registerGameTypes();
  Engine::Config config;
  config.inMemoryStore = true;
  config.assetRoot = RACER_ASSET_DIR;
  Engine engine(config);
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
  ASSERT_EQ(renderer->materials.size(), 4u);
  EXPECT_EQ(renderer->materials[kCarPaint].name(), "Opponent 1 Paint");
  EXPECT_EQ(renderer->materials[kCarGlass].name(), "Opponent 1 Glass");
  for (const auto& m : renderer->materials) EXPECT_TRUE(m.isSet());
  // The tyres ride on the wheel meshes that the drive model spins.
  for (const char* wheel : {"Wheel Mesh FL", "Wheel Mesh RR"}) {
    const Transform* w = car.transform().find(wheel);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->childCount(), 1u);
    EXPECT_EQ(w->child(0)->gameObject().name(), "Tyre");
  }
  // Two copies share one set of meshes.
  GameObject& second = scene.instantiate(*tmpl);
  auto* a = shell->gameObject().getComponent<MeshFilter>();
  auto* b = second.transform().find("Body Shell")->gameObject().getComponent<MeshFilter>();
  EXPECT_EQ(a->currentMesh(), b->currentMesh());
}

}  // namespace
}  // namespace racer
