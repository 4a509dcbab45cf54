// Authored files can be hostile as well as broken: deep nesting, long chains of templates, a
// template broken once but used everywhere, links out of the asset folder, FIFOs and huge files.
// Each is refused with one clear message and nothing hangs or crashes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "../scene/probe.h"
#include "platform/assets/asset_path.h"
#include "platform/audio/wav_file.h"
#include "platform/core/log.h"
#include "platform/json/json_file.h"
#include "platform/scene/object_template.h"
#include "platform/services/resources.h"
#include "platform/startup/standard_engine.h"

namespace racer::test {
namespace {

namespace fs = std::filesystem;

// An asset root of its own, with the folders the tests write into.
class TempRoot {
 public:
  TempRoot() {
    std::random_device rd;
    dir_ = fs::temp_directory_path() / ("racer-assets-" + std::to_string(::getpid()) + "-" +
                                        std::to_string(rd()));
    for (const char* sub : {"scenes", "templates", "sounds", "elsewhere"})
      fs::create_directories(dir_ / sub);
  }
  ~TempRoot() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  const fs::path& path() const { return dir_; }
  void write(const fs::path& relative, const std::string& text) const {
    std::ofstream(dir_ / relative, std::ios::binary) << text;
  }
  Engine::Config config() const {
    Engine::Config c;
    c.inMemoryStore = true;
    c.assetRoot = dir_;
    return c;
  }

 private:
  fs::path dir_;
};

// An object with `depth` levels of children below it, as scene files write it.
std::string nestedObject(int depth) {
  std::string text;
  for (int i = 0; i < depth; ++i) text += R"({"name": "level", "children": [)";
  text += R"({"name": "leaf"})";
  for (int i = 0; i < depth; ++i) text += "]}";
  return text;
}

size_t lineCount(const std::string& text) {
  return size_t(std::count(text.begin(), text.end(), '\n')) + 1;
}

TEST(AssetLimits, JsonNestingIsLimitedBeforeAnythingWalksIt) {
  const std::string atLimit = std::string(kMaxJsonDepth, '[') + std::string(kMaxJsonDepth, ']');
  EXPECT_TRUE(parseJsonText(atLimit, "ok.json"));
  // Brackets inside strings, escaped quotes included, are text.
  EXPECT_TRUE(parseJsonText("[\"\\\"" + std::string(500, '[') + "\"]", "strings.json"));

  // Deep enough to overflow the stack of any recursive walk; refused with the place it starts.
  const std::string deep = "{\"a\":\n" + std::string(100000, '[') + std::string(100000, ']') + "}";
  auto r = parseJsonText(deep, "deep.json");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.message(), "deep.json: line 2, column 256: arrays and objects nest deeper than " +
                             std::to_string(kMaxJsonDepth) + " levels");
}

TEST(AssetLimits, NumbersTooLargeForADoubleAreRefusedNotThrown) {
  // The parser reports these with another kind of error than a syntax error.
  for (const char* text : {"[1e400]", "{\"width\": -6666666E666666666666666666666666}"}) {
    SCOPED_TRACE(text);
    auto r = parseJsonText(text, "big.json");
    ASSERT_FALSE(r);
    EXPECT_NE(r.message().find("big.json: number overflow parsing"), std::string::npos) << r.message();
  }
}

TEST(AssetLimits, ObjectsNestAtMostTheLimitAlsoThroughTemplates) {
  registerProbe();
  TempRoot root;
  // 40 levels in a template, placed 40 levels down in a scene: each fits, the two together
  // do not.
  root.write("templates/Tower.json", "{\"object\": " + nestedObject(40) + "}");
  std::string scene;
  for (int i = 0; i < 40; ++i) scene += R"({"name": "floor", "children": [)";
  scene += R"({"template": "Tower"})";
  for (int i = 0; i < 40; ++i) scene += "]}";
  root.write("scenes/Stacked.json", "{\"objects\": [" + scene + "]}");
  root.write("scenes/Deep.json", "{\"objects\": [" + nestedObject(Scene::kMaxObjectDepth + 5) + "]}");
  root.write("scenes/Fits.json", "{\"objects\": [" + nestedObject(Scene::kMaxObjectDepth - 1) + "]}");

  StandardEngine engine(root.config());
  EXPECT_TRUE(engine.assets().load<ObjectTemplate>("Tower"));
  for (const char* name : {"Stacked", "Deep"}) {
    SCOPED_TRACE(name);
    auto r = engine.readScene(name);
    ASSERT_FALSE(r);
    EXPECT_NE(r.message().find("objects nest deeper than 64 levels"), std::string::npos)
        << r.message();
    EXPECT_EQ(lineCount(r.message()), 1u) << r.message();
  }
  auto fits = engine.readScene("Fits");
  EXPECT_TRUE(fits) << fits.message();
}

TEST(AssetLimits, TemplateChainsAreLimitedAndATooDeepChainIsNotRememberedAsBroken) {
  registerProbe();
  TempRoot root;
  constexpr int kChain = 20;  // T0 holds a copy of T1, which holds a copy of T2, ...
  for (int i = 0; i < kChain; ++i) {
    std::string child = i + 1 < kChain ? R"(, "children": [{"template": "T)" + std::to_string(i + 1) + "\"}]" : "";
    root.write("templates/T" + std::to_string(i) + ".json",
               R"({"object": {"name": "t)" + std::to_string(i) + "\"" + child + "}}");
  }
  StandardEngine engine(root.config());
  auto top = engine.assets().load<ObjectTemplate>("T0");
  ASSERT_FALSE(top);
  EXPECT_NE(top.message().find("assets load each other more than 16 levels deep: 'T0' > 'T1' >"),
            std::string::npos)
      << top.message();
  // Loaded on its own, a template near the end of the chain is fine.
  auto tail = engine.assets().load<ObjectTemplate>("T10");
  EXPECT_TRUE(tail) << tail.message();
}

TEST(AssetLimits, ABrokenTemplateIsReportedOnceHoweverOftenItIsUsed) {
  registerProbe();
  TempRoot root;
  root.write("templates/Broken.json",
             R"({"object": {"name": "b", "components": [{"type": "Probe", "label": 1}, {"type": "Probe", "lable": "x"}]}})");
  std::string objects;
  for (int i = 0; i < 1000; ++i)
    objects += std::string(i ? "," : "") + R"({"template": "Broken"}, {"components": [{"type": "Probe", "other": {"template": "Broken"}}]})";
  root.write("scenes/Everywhere.json", "{\"objects\": [" + objects + "]}");

  StandardEngine engine(root.config());
  auto r = engine.readScene("Everywhere");
  ASSERT_FALSE(r);
  // The template's two errors, named once, at its first use.
  EXPECT_EQ(lineCount(r.message()), 2u) << r.message().substr(0, 2000);
  EXPECT_NE(r.message().find("/objects/0/template: "), std::string::npos) << r.message();
  EXPECT_NE(r.message().find("Broken.json: /object/components/0/label: expected a string"),
            std::string::npos);

  // Asked for at run time again and again: one warning.
  LogCapture log;
  for (int i = 0; i < 50; ++i) {
    EXPECT_EQ(Resources::load("Broken"), nullptr);
    EXPECT_EQ(Resources::load("Missing"), nullptr);
  }
  EXPECT_EQ(log.lines().size(), 2u);
}

TEST(AssetLimits, LinksLeadingOutOfTheAssetFolderAreRefused) {
  TempRoot root;
  root.write("elsewhere/secret.json", R"({"object": {"name": "secret"}})");
  root.write("templates/Real.json", R"({"object": {"name": "real"}})");
  fs::create_symlink(root.path() / "elsewhere" / "secret.json", root.path() / "templates" / "Leak.json");
  fs::create_symlink(root.path() / "elsewhere", root.path() / "templates" / "outside");
  fs::create_symlink(root.path() / "templates" / "Real.json", root.path() / "templates" / "Alias.json");
  fs::create_symlink("/", root.path() / "templates" / "up");

  struct Case {
    const char* name;
    bool ok;
  };
  const Case cases[] = {
      {"Leak", false}, {"outside/secret", false}, {"up/etc/passwd", false},
      {"Alias", true},  // a link that stays inside the folder
      {"Real", true},   {"NotThere", true},  // missing files are reported by the reader
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto path = assetPath(root.path(), "templates", c.name, ".json");
    EXPECT_EQ(bool(path), c.ok) << path.message();
    if (!c.ok) EXPECT_NE(path.message().find("leads outside the asset folder"), std::string::npos);
  }
  // A kind's folder that is itself a link (test roots borrow the game's folders) is trusted.
  fs::create_symlink(root.path() / "templates", root.path() / "borrowed");
  EXPECT_TRUE(assetPath(root.path(), "borrowed", "Real", ".json"));
}

TEST(AssetLimits, SpecialAndHugeFilesAreRefusedWithoutReadingThem) {
  TempRoot root;
  const fs::path fifo = root.path() / "sounds" / "fifo.wav";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const fs::path jsonFifo = root.path() / "scenes" / "fifo.json";
  ASSERT_EQ(::mkfifo(jsonFifo.c_str(), 0600), 0);
  // Sparse: the size is there without the bytes.
  const fs::path hugeWav = root.path() / "sounds" / "huge.wav";
  root.write("sounds/huge.wav", "RIFF");
  fs::resize_file(hugeWav, kMaxWavFileBytes + 1);
  const fs::path hugeJson = root.path() / "scenes" / "huge.json";
  root.write("scenes/huge.json", "[");
  fs::resize_file(hugeJson, kMaxJsonFileBytes + 1);

  struct Case {
    const fs::path* file;
    const char* expected;
  };
  const Case cases[] = {
      {&fifo, "is not a regular file"},
      {&hugeWav, "the file is 64 MB; sound files may be at most 64 MB"},
  };
  for (const Case& c : cases) {
    auto r = readWav(*c.file);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.message(), c.file->string() + ": " + c.expected);
  }
  EXPECT_EQ(readJsonFile(jsonFifo).message(), jsonFifo.string() + ": is not a regular file");
  EXPECT_EQ(readJsonFile(root.path() / "scenes").message(),
            (root.path() / "scenes").string() + ": is not a regular file");
  EXPECT_EQ(readJsonFile(hugeJson).message(),
            hugeJson.string() + ": the file is 64 MB; asset files may be at most 64 MB");
}

}  // namespace
}  // namespace racer::test
