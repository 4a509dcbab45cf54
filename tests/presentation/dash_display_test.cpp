// The dashboard read-outs: the dots a text lights, and the mesh following its HUD label.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "game/game_registry.h"
#include "platform/startup/standard_engine.h"
#include "platform/render/mesh_filter.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "platform/ui/text.h"
#include "presentation/dash_display.h"

namespace racer {
namespace {

TEST(DashDisplayDots, TextIsRightAlignedInItsCellsAndUnknownCharactersAreBlank) {
  // "1" is 10 dots, "8" 17, "R" 18, "N" 17.
  struct Case {
    const char* text;
    int cells;
    size_t dots;
    int firstColumn;  // leftmost lit column
  } const cases[] = {
      {"1", 3, 10, 12 + 1}, {"8", 3, 17, 12}, {"18", 3, 27, 6 + 1}, {"188", 3, 44, 1},
      {"1188", 3, 44, 1},  // too long: the last three
      {"R", 1, 18, 0},      {"N", 1, 17, 0},  {"", 3, 0, -1},       {"?x", 2, 0, -1},
  };
  for (const Case& c : cases) {
    const auto dots = DashDisplay::dots(c.text, c.cells);
    EXPECT_EQ(dots.size(), c.dots) << c.text;
    if (dots.empty()) continue;
    int first = 1 << 20, top = 0;
    for (const auto& [col, row] : dots) {
      first = std::min(first, col);
      top = std::max(top, row);
      EXPECT_LT(col, c.cells * 6) << c.text;
    }
    EXPECT_EQ(first, c.firstColumn) << c.text;
    EXPECT_EQ(top, 6) << c.text;
  }
}

TEST(DashDisplay, FollowsItsLabelAndRebuildsOnlyWhenTheTextChanges) {
  StandardEngine engine{[] {
    Engine::Config c;
    c.inMemoryStore = true;
    return c;
  }()};
  registerGameTypes();
  Scene& scene = engine.newScene("Dash Test");
  Text& label = scene.createObject("Speed Text").addComponent<Text>();
  label.text = "0";
  GameObject& o = scene.createObject("Speed Display");
  MeshFilter& filter = o.addComponent<MeshFilter>();
  DashDisplay& display = o.addComponent<DashDisplay>();
  display.label = "Speed Text";
  display.characters = 3;
  display.dotSize = 0.01f;
  engine.step();
  ASSERT_NE(filter.currentMesh(), nullptr);
  EXPECT_EQ(display.shown(), "0");
  EXPECT_EQ(filter.currentMesh()->vertexCount(), 4u * DashDisplay::dots("0", 3).size());
  const Mesh* mesh = filter.currentMesh();
  const uint64_t version = mesh->version();
  engine.step();
  EXPECT_EQ(mesh->version(), version);  // unchanged text: not rebuilt
  label.text = "88";
  engine.step();
  EXPECT_EQ(display.shown(), "88");
  EXPECT_EQ(filter.currentMesh(), mesh);  // refilled in place
  EXPECT_NE(mesh->version(), version);
  EXPECT_EQ(filter.currentMesh()->vertexCount(), 4u * 34u);
  // The cells are centred on the object (3 x 6 dots of 1 cm), the text in the right two;
  // the dots face -Z, towards the driver.
  const Mesh& m = *filter.currentMesh();
  EXPECT_LE(m.boundsMax().x, 0.09f);
  EXPECT_GT(m.boundsMin().x, -0.03f);
  EXPECT_LE(m.boundsMax().y, 0.035f);
  for (const Vec3& n : m.normals) EXPECT_EQ(n, Vec3::back());

  // Without its label the display stays dark and nothing faults.
  GameObject& lonely = scene.createObject("Gear Display");
  MeshFilter& dark = lonely.addComponent<MeshFilter>();
  lonely.addComponent<DashDisplay>().label = "Gear Text";
  LogCapture log;
  engine.step();
  engine.step();
  ASSERT_NE(dark.currentMesh(), nullptr);
  EXPECT_EQ(dark.currentMesh()->vertexCount(), 0u);
  EXPECT_TRUE(log.lines().empty());
}

}  // namespace
}  // namespace racer
