// Materials: reading the file format, refusing bad values with the file and
// the place, and one shared instance per name.
#include <gtest/gtest.h>

#include <filesystem>

#include "data_test_support.h"
#include "platform/render/material.h"
#include "platform/startup/standard_engine.h"

namespace racer::test {
namespace {

// The engine member is built first and the constructor body registers the types after it. The type
// registry outlives each fixture, so the setup has to tolerate running again for the next test.
struct Materials : ::testing::Test {
  Materials() { registerDataTestTypes(); }
  StandardEngine engine{fixtureConfig()};
};

TEST_F(Materials, ReadsEveryPropertyAndDefaultsTheRest) {
  // This half goes through the asset database and a file; the second half hands JSON straight to
  // fromJson, so defaults are checked without a fixture file.
  auto chrome = engine.assets().load<Material>("Chrome");
  ASSERT_TRUE(chrome.isOk()) << chrome.message();
  const Material& m = *chrome.value();
  EXPECT_EQ(m.shader(), "standard");
  EXPECT_EQ(m.color(), (Color{0.8f, 0.8f, 0.9f, 1}));
  EXPECT_EQ(m.texture(), "chrome");
  EXPECT_EQ(m.emission(), (Color{0.1f, 0.2f, 0.3f, 1}));
  EXPECT_FLOAT_EQ(m.metallic(), 1.0f);
  EXPECT_FLOAT_EQ(m.smoothness(), 0.95f);
  EXPECT_EQ(m.textureOffset("_MainTex"), (Vec2{0.25f, 0.5f}));
  // A texture slot without an offset of its own reads as zero.
  EXPECT_EQ(m.textureOffset("_BumpMap"), Vec2::zero());

  // An empty object is a valid material: white, with no texture. An explicit null texture is
  // accepted too.
  auto plain = Material::fromJson(nlohmann::json::object());
  ASSERT_TRUE(plain.isOk()) << plain.message();
  EXPECT_EQ(plain.value()->color(), Color::white());
  EXPECT_TRUE(plain.value()->texture().empty());
  EXPECT_TRUE(Material::fromJson({{"texture", nullptr}}).isOk());
}

TEST_F(Materials, BadValuesAreRefusedWithTheFileAndThePlace) {
  auto bad = engine.assets().load<Material>("BadMaterial");
  ASSERT_FALSE(bad.isOk());
  // One message must carry all three complaints, so reading has to go on past the first bad value.
  const std::string& m = bad.message();
  EXPECT_NE(m.find("BadMaterial.json"), std::string::npos) << m;
  EXPECT_NE(m.find("/metallic: expected a number in 0..1"), std::string::npos) << m;
  EXPECT_NE(m.find("/texture: expected a texture name or null"), std::string::npos) << m;
  EXPECT_NE(m.find("/colour"), std::string::npos) << m;  // misspelt key
  EXPECT_FALSE(engine.assets().load<Material>("NoSuchMaterial").isOk());
}

TEST_F(Materials, OneInstancePerNameSeesEveryChange) {
  Material* a = engine.assets().get<Material>("TestBody");
  Material* b = engine.assets().get<Material>("TestBody");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b);
  // Only a rise in the version is required, not a fixed step per setter.
  const uint64_t before = a->version();
  a->setColor(Color{1, 0, 0, 1});
  b->setTextureOffset("_MainTex", {0, 0.5f});
  EXPECT_EQ(b->color(), (Color{1, 0, 0, 1}));
  EXPECT_EQ(a->textureOffset("_MainTex"), (Vec2{0, 0.5f}));
  EXPECT_GT(a->version(), before);
}

TEST(ShippedMaterials, EveryMaterialFileOfTheGameLoads) {
  registerGameTypes();
  // No asset root is set here, so the engine's default one is read instead of the fixtures.
  StandardEngine engine{[] {
    Engine::Config c;
    c.inMemoryStore = true;
    return c;
  }()};
  const auto folder = engine.config().assetRoot / "materials";
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() != ".json") continue;
    // Assets load by name, hence the stem without folder or extension.
    auto m = engine.assets().load<Material>(entry.path().stem().string());
    EXPECT_TRUE(m.isOk()) << m.message();
    ++count;
  }
  // Without this count an empty folder would pass, as the loop would check nothing.
  EXPECT_GE(count, 8);  // four per player car at least
}

}  // namespace
}  // namespace racer::test
