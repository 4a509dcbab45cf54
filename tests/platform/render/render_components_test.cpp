#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/render/camera.h"
#include "platform/render/image.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_primitives.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_environment.h"
#include "platform/render/render_world.h"
#include "platform/render/texture.h"
#include "platform/render/trail_renderer.h"
#include "platform/startup/standard_engine.h"
#include "support/temp_dir.h"

namespace racer {
namespace {

struct RenderFixture : ::testing::Test {
  StandardEngine engine{[] {
    Engine::Config c;
    c.inMemoryStore = true;
    return c;
  }()};
  Scene& scene = engine.newScene("Test");
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.step();
  }
};

TEST_F(RenderFixture, SharedMaterialsChangeEverywhereOwnCopiesDoNot) {
  Material* paint = engine.assets().add("Test Paint", std::make_unique<Material>());
  auto& a = scene.createObject("A").addComponent<MeshRenderer>();
  auto& b = scene.createObject("B").addComponent<MeshRenderer>();
  a.materials = {AssetRef<Material>(paint)};
  b.materials = {AssetRef<Material>(paint)};

  paint->setColor(Color::red());  // the garage paints the shared material
  EXPECT_EQ(b.sharedMaterial(0)->color(), Color::red());

  Material& own = a.material(0);  // scrolling texture offsets on one object only
  EXPECT_TRUE(a.hasOwnCopy(0));
  EXPECT_EQ(own.color(), Color::red());
  own.setTextureOffset("_MainTex", {0.5f, 0.0f});
  EXPECT_EQ(&a.material(0), &own);  // the copy is made once
  EXPECT_EQ(a.sharedMaterial(0), &own);
  EXPECT_EQ(paint->textureOffset("_MainTex"), Vec2::zero());
  EXPECT_EQ(b.sharedMaterial(0), paint);
  EXPECT_EQ(a.sharedMaterial(3), nullptr);
  Material& extra = a.material(2);  // an empty slot gets a default material
  EXPECT_EQ(a.materials.size(), 3u);
  EXPECT_EQ(extra.color(), Color::white());
}

TEST_F(RenderFixture, ProceduralMeshesReplaceTheNamedOne) {
  auto& filter = scene.createObject("Track").addComponent<MeshFilter>();
  EXPECT_EQ(filter.currentMesh(), nullptr);
  filter.mesh.set(engine.assets().get<Mesh>("cube"));
  ASSERT_NE(filter.currentMesh(), nullptr);
  EXPECT_EQ(filter.currentMesh()->vertexCount(), 24u);
  std::shared_ptr<Mesh> road = MeshPrimitives::plane(4);
  filter.setMesh(road);
  EXPECT_EQ(filter.currentMesh(), road.get());
  filter.setMesh(nullptr);
  EXPECT_EQ(filter.currentMesh()->vertexCount(), 24u);
  EXPECT_FALSE(engine.assets().load<Mesh>("no such mesh"));
}

TEST_F(RenderFixture, TrailsRecordThePathAndForgetOldPoints) {
  GameObject& wheel = scene.createObject("Wheel");
  auto& trail = wheel.addComponent<TrailRenderer>();
  trail.time = 1.0f;
  trail.minVertexDistance = 0.5f;
  // 1 m per frame (0.02 s) along +Z.
  for (int i = 0; i < 10; ++i) {
    wheel.transform().setPosition({0, 0, float(i)});
    frames(1);
  }
  ASSERT_EQ(trail.pointCount(), 10u);
  EXPECT_EQ(trail.points().front().position, Vec3::zero());
  EXPECT_EQ(trail.points().back().position, (Vec3{0, 0, 9}));
  // Small moves drag the newest point along instead of adding points.
  wheel.transform().setPosition({0, 0, 9.1f});
  frames(1);
  wheel.transform().setPosition({0, 0, 9.2f});
  frames(1);
  EXPECT_EQ(trail.pointCount(), 11u);
  EXPECT_EQ(trail.points().back().position, (Vec3{0, 0, 9.2f}));
  // Standing still with emitting off: every point expires after `time`.
  // Points were laid at 0.02 .. 0.24 s; at 1.14 s the older half is gone.
  trail.emitting = false;
  frames(45);
  EXPECT_LT(trail.pointCount(), 11u);
  EXPECT_GT(trail.pointCount(), 0u);
  frames(10);
  EXPECT_EQ(trail.pointCount(), 0u);
  // The colour runs from start to end over the trail's life.
  EXPECT_EQ(trail.colorAt(0), trail.startColor);
  EXPECT_EQ(trail.colorAt(1.0), trail.endColor);
}

TEST_F(RenderFixture, ALongTrailKeepsItsNewestPointsInOrder) {
  GameObject& wheel = scene.createObject("Wheel");
  auto& trail = wheel.addComponent<TrailRenderer>();
  trail.time = 0.5f;  // 25 frames of 0.02 s
  trail.minVertexDistance = 0.5f;
  // Many times the trail's life, 1 m per frame: the trail is always the last points laid,
  // one metre apart and none older than `time`, however often the old ones drop off.
  // It never needs more room than it starts with: no buffer growth while it is laid.
  const size_t room = trail.capacity();
  EXPECT_GE(room, TrailRenderer::kReservedPoints);
  size_t longest = 0;
  for (int i = 0; i < 400; ++i) {
    wheel.transform().setPosition({0, 0, float(i)});
    frames(1);
    const auto pts = trail.points();
    ASSERT_EQ(pts.size(), trail.pointCount());
    ASSERT_FALSE(pts.empty());
    ASSERT_EQ(pts.back().position, (Vec3{0, 0, float(i)})) << "frame " << i;
    for (size_t k = 1; k < pts.size(); ++k)
      ASSERT_EQ(pts[k].position.z - pts[k - 1].position.z, 1.0f) << "frame " << i << " point " << k;
    EXPECT_LT(pts.back().time - pts.front().time, double(trail.time));
    longest = std::max(longest, pts.size());
  }
  EXPECT_GE(longest, 24u);
  EXPECT_LE(longest, 26u);
  EXPECT_EQ(trail.capacity(), room);
  trail.clear();
  EXPECT_EQ(trail.pointCount(), 0u);
  EXPECT_TRUE(trail.points().empty());
  EXPECT_EQ(trail.capacity(), room);  // kept for the next trail
  wheel.transform().setPosition({0, 0, 500});
  frames(1);
  ASSERT_EQ(trail.pointCount(), 1u);
  EXPECT_EQ(trail.points().front().position, (Vec3{0, 0, 500}));
}

TEST_F(RenderFixture, TheRenderTestSceneLoadsHeadless) {
  ASSERT_TRUE(engine.loadSceneNow("RenderTest"));
  Scene& s = engine.scene();
  frames(2);
  RenderWorld* world = s.findSystem<RenderWorld>();
  ASSERT_NE(world, nullptr);
  EXPECT_EQ(Camera::main(s), s.find("Main Camera")->getComponent<Camera>());
  EXPECT_NE(world->sun(), nullptr);
  EXPECT_NE(world->environment(), nullptr);
  EXPECT_GE(world->renderers().size(), 5u);
  // The sun comes down from above, behind the camera.
  EXPECT_LT(world->sun()->direction().y, -0.3f);
  EXPECT_GT(world->sun()->direction().z, 0.0f);
}

TEST(Image, FlipsRowsAndRoundTripsThroughPng) {
  Image image(3, 2);
  image.pixel(0, 0)[0] = 200;  // top-left red
  image.pixel(2, 1)[2] = 100;  // bottom-right blue
  for (size_t i = 3; i < image.pixels().size(); i += 4) image.pixels()[i] = 255;
  image.flipVertically();
  EXPECT_EQ(image.pixel(0, 1)[0], 200);
  EXPECT_EQ(image.pixel(2, 0)[2], 100);
  const racer::testing::TempDir dir("racer-image");
  const auto file = dir.path() / "image.png";
  ASSERT_TRUE(image.savePng(file));
  auto back = Image::loadPng(file);
  ASSERT_TRUE(back) << back.message();
  EXPECT_EQ(back.value().pixels(), image.pixels());
  std::filesystem::remove(file);
  EXPECT_FALSE(Image::loadPng(file));
  EXPECT_FALSE(Image().savePng(file));
}

TEST(RenderTexture, DescriptionsAreCheckedWithThePlaceOfTheFault) {
  struct Case {
    const char* json;
    const char* error;  // a part of the message, or null when it reads
  };
  const Case cases[] = {
      {R"({"renderTexture": {"width": 320, "height": 96}})", nullptr},
      {R"({"renderTexture": {"width": 4096, "height": 1}})", nullptr},
      {R"([1, 2])", "expected an object"},
      {R"({"width": 320})", "/renderTexture is missing"},
      {R"({"renderTexture": {"height": 96}})", "/renderTexture/width is missing"},
      {R"({"renderTexture": {"width": 320, "height": 9.5}})", "/renderTexture/height: expected a whole number"},
      {R"({"renderTexture": {"width": 0, "height": 96}})", "/renderTexture/width: 0 is outside 1..4096"},
      {R"({"renderTexture": {"width": 320, "height": 5000}})", "/renderTexture/height: 5000 is outside"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    auto t = Texture::parseRenderTexture(nlohmann::json::parse(c.json), "mirror.json");
    if (!c.error) {
      ASSERT_TRUE(t) << t.message();
      EXPECT_TRUE(t.value()->isRenderTexture());
      EXPECT_GT(t.value()->width(), 0);
    } else {
      ASSERT_FALSE(t);
      EXPECT_NE(t.message().find("mirror.json: "), std::string::npos) << t.message();
      EXPECT_NE(t.message().find(c.error), std::string::npos) << t.message();
    }
  }
}

TEST_F(RenderFixture, RenderTexturesLoadByNameAndResizeWithinTheirLimits) {  // the engine registers the loaders
  const racer::testing::TempDir dir("racer-render-texture");
  const auto& root = dir.path();
  std::filesystem::create_directories(root / "textures");
  std::ofstream(root / "textures" / "Rear Mirror.json") << R"({"renderTexture": {"width": 320, "height": 96}})";
  std::ofstream(root / "textures" / "Broken.json") << R"({"renderTexture": {"width": "wide"}})";
  AssetDatabase assets(root);
  auto mirror = assets.load<Texture>("Rear Mirror");
  ASSERT_TRUE(mirror) << mirror.message();
  Texture& t = *mirror.value();
  EXPECT_EQ(t.width(), 320);
  EXPECT_EQ(t.height(), 96);
  const uint64_t before = t.version();
  t.setRenderSize(640, 0);  // clamped
  EXPECT_EQ(t.width(), 640);
  EXPECT_EQ(t.height(), 1);
  EXPECT_GT(t.version(), before);  // the renderer makes its buffers again
  const uint64_t resized = t.version();
  t.setRenderSize(640, 1);
  EXPECT_EQ(t.version(), resized);  // the same size is no change

  auto broken = assets.load<Texture>("Broken");
  ASSERT_FALSE(broken);
  EXPECT_NE(broken.message().find("Broken.json: /renderTexture/width: expected a whole number"), std::string::npos)
      << broken.message();
  auto missing = assets.load<Texture>("Side Mirror");
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.message().find("there is no texture named 'Side Mirror'"), std::string::npos);

  Texture image{Image(4, 2)};
  image.setRenderSize(100, 100);  // no effect on an image
  EXPECT_EQ(image.width(), 4);
  EXPECT_FALSE(image.isRenderTexture());
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace racer
