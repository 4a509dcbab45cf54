// The standings panel of a twelve-car race on the Oval, drawn in the game window: eight rows at
// most, no row drawn over another, every shown row carrying its place's line. Runs on a display
// (ctest starts it under xvfb-run); the pictures stay next to the test program to be looked at.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "data/race_data.h"
#include "game/game_registry.h"
#include "platform/render/image.h"
#include "platform/render/renderer.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "platform/startup/standard_engine.h"
#include "platform/time/time.h"
#include "platform/ui_draw/ui_draw_module.h"
#include "platform/ui_draw/widget_draw_list.h"
#include "platform/window/window.h"
#include "race/race_manager.h"

namespace racer {
namespace {

struct Row {
  int place = 0;
  Rect rect;                 // px, from the top left
  std::vector<std::string> lines;  // labels drawn inside it
};

struct StandingsWindow : ::testing::Test {
  std::unique_ptr<StandardEngine> engine;
  RaceManager* race = nullptr;

  void SetUp() override {
    registerGameTypes();
    if (!Window::videoAvailable()) GTEST_SKIP() << "no display to open the game window on";
    WindowOptions window;
    window.width = 1280;
    window.height = 720;
    window.vsync = false;
    window.resizable = false;
    Window::setLaunchOptions(window);
    Engine::Config config;
    config.headless = false;
    config.inMemoryStore = true;
    config.assetRoot = RACER_ASSET_DIR;
    engine = std::make_unique<StandardEngine>(config);
    Renderer* renderer = engine->findModule<Renderer>();
    if (!renderer || !renderer->ready()) GTEST_SKIP() << "the game window did not open";

    engine->assets().get<RaceData>("RaceData")->numberOfRacers.at(0) = 12;
    ASSERT_TRUE(engine->loadSceneNow("0Oval Speedway").isOk()) << engine->lastLoadError();
    std::vector<RaceManager*> managers = engine->scene().findComponents<RaceManager>();
    ASSERT_EQ(managers.size(), 1u);
    race = managers.front();
    for (int frame = 0; frame < 100 && !race->gameStarted; ++frame) engine->step(0.02);
    ASSERT_TRUE(race->gameStarted);
    ASSERT_EQ(race->racerInfo.size(), 12u);
    // The screen shows once the race is set up and the camera rides the car (the start
    // curtain lifts).
    GameObject& curtain = *engine->scene().findIncludingInactive("Start Curtain");
    for (int frame = 0; frame < 100 && curtain.activeSelf(); ++frame) engine->step(0.02);
    ASSERT_FALSE(curtain.activeSelf());
  }

  /// Draws two frames (a standings pass, then its lines), writes the picture to `file` and
  /// returns the standings rows the window drew.
  std::vector<Row> drawnRows(const std::filesystem::path& file, Image& picture) {
    engine->step(0.02);
    Renderer& renderer = *engine->findModule<Renderer>();
    renderer.requestScreenshot(file, Time::frameCount() + 1, /*quitAfter=*/false);
    for (int frame = 0; frame < 5 && renderer.screenshotPending(); ++frame) engine->step(0.02);
    EXPECT_FALSE(renderer.screenshotPending());
    EXPECT_TRUE(renderer.lastScreenshotStatus().isOk()) << renderer.lastScreenshotStatus().message();
    auto loaded = Image::loadPng(file);
    EXPECT_TRUE(loaded) << loaded.message();
    if (loaded) picture = std::move(loaded.value());

    std::vector<Row> rows;
    const WidgetDrawList& list = engine->findModule<UiDrawModule>()->lastList();
    for (const WidgetShape& shape : list.shapes()) {
      const bool panel = shape.kind == WidgetShape::Kind::Box || shape.kind == WidgetShape::Kind::Image;
      if (!panel || !shape.source) continue;
      const std::string& name = shape.source->name();
      const GameObject* parent = shape.source->transform().parentObject();
      if (name.rfind("Position ", 0) != 0 || !parent || parent->name() != "Race Position Window")
        continue;
      rows.push_back({std::stoi(name.substr(9)), shape.rect, {}});
    }
    for (const WidgetShape& shape : list.shapes()) {
      if (shape.kind != WidgetShape::Kind::Label || !shape.source) continue;
      const GameObject* parent = shape.source->transform().parentObject();
      for (Row& row : rows)
        if (parent && parent->name() == "Position " + std::to_string(row.place)) row.lines.push_back(shape.text);
    }
    return rows;
  }

  /// Pixels in `rect` much brighter than the panel behind a line (the letters).
  static int brightPixels(const Image& picture, const Rect& rect) {
    int count = 0;
    for (int y = int(rect.y); y < int(rect.y + rect.height) && y < picture.height(); ++y)
      for (int x = int(rect.x); x < int(rect.x + rect.width) && x < picture.width(); ++x) {
        const uint8_t* p = picture.pixel(x, y);
        if (p[0] > 200 && p[1] > 200 && p[2] > 200) ++count;
      }
    return count;
  }

  static void expectReadable(const std::vector<Row>& rows, const Image& picture) {
    EXPECT_EQ(rows.size(), 8u) << "twelve racers show eight rows";
    for (size_t a = 0; a < rows.size(); ++a) {
      const Row& row = rows[a];
      EXPECT_EQ(row.lines.size(), 1u) << "place " << row.place;
      for (const std::string& line : row.lines)
        EXPECT_EQ(line.rfind(std::to_string(row.place) + "   ", 0), 0u) << line;
      EXPECT_GT(brightPixels(picture, row.rect), 20) << "place " << row.place << " shows no letters";
      for (size_t b = a + 1; b < rows.size(); ++b) {
        const Rect& r = rows[b].rect;
        const bool apart = r.y >= row.rect.y + row.rect.height || row.rect.y >= r.y + r.height ||
                           r.x >= row.rect.x + row.rect.width || row.rect.x >= r.x + r.width;
        EXPECT_TRUE(apart) << "the rows of places " << row.place << " and " << rows[b].place << " overlap";
      }
    }
    // Places run down the panel in order.
    std::vector<Row> sorted = rows;
    std::sort(sorted.begin(), sorted.end(), [](const Row& a, const Row& b) { return a.rect.y < b.rect.y; });
    for (size_t k = 1; k < sorted.size(); ++k) EXPECT_LT(sorted[k - 1].place, sorted[k].place);
  }
};

TEST_F(StandingsWindow, TwelveRacersShowEightRowsApart) {
  Image picture;
  const std::filesystem::path dir = RACER_TEST_OUTPUT_DIR;
  // On the grid: the player somewhere among the first eight.
  std::vector<Row> rows = drawnRows(dir / "standings_12_racers.png", picture);
  ASSERT_LE(race->racerInfo[0].position, 8);
  expectReadable(rows, picture);

  // The player tenth: places 1-5, then 8, 9 and 10 below them.
  for (size_t i = 1; i < 12; ++i) race->racerInfo[i].positionScore = 100.0f - float(i) + (i < 10 ? 0 : -50);
  race->racerInfo[0].positionScore = 100.0f - 9.5f;
  engine->step(0.02);
  rows = drawnRows(dir / "standings_12_racers_player_10th.png", picture);
  ASSERT_EQ(race->racerInfo[0].position, 10);
  expectReadable(rows, picture);
  std::vector<int> places;
  for (const Row& row : rows) places.push_back(row.place);
  std::sort(places.begin(), places.end());
  EXPECT_EQ(places, (std::vector<int>{1, 2, 3, 4, 5, 8, 9, 10}));
}

}  // namespace
}  // namespace racer
