// The saved-data version check at garage start: another version resets the progress (with a
// copy kept first), an unreadable version is damage and keeps it.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <random>

#include "data/saved_data_version.h"
#include "data/saved_keys.h"
#include "platform/core/log.h"
#include "platform/store/progress_store.h"
#include "support/temp_dir.h"

namespace racer {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

std::vector<fs::path> copiesIn(const fs::path& dir) {
  std::vector<fs::path> out;
  for (const auto& f : fs::directory_iterator(dir)) {
    const std::string name = f.path().filename().string();
    if (name.rfind("progress.db.", 0) == 0) out.push_back(f.path());
  }
  return out;
}

const std::string kVersion(keys::kCurrentVersion);

TEST(SavedDataVersion, AnotherVersionResetsWithACopyAndAnUnreadableOneKeepsTheProgress) {
  struct Case {
    const char* what;
    std::function<void(ProgressStore&)> version;  // writes (or leaves out) the version key
    bool progress;                                 // the store also holds progress
    VersionCheck expected;
    const char* line;                              // fragment of the one log line; "" for none
  };
  const Case cases[] = {
      {"empty store", [](ProgressStore&) {}, false, VersionCheck::Started, ""},
      {"current version", [](ProgressStore& s) { s.setString(kVersion, "1.04"); }, true,
       VersionCheck::Current, ""},
      {"older version", [](ProgressStore& s) { s.setString(kVersion, "1.03"); }, true,
       VersionCheck::Reset, "Saved progress of version '1.03' does not carry over to version 1.04"},
      {"no version (before versions)", [](ProgressStore&) {}, true, VersionCheck::Reset,
       "Saved progress of version 'none' does not carry over"},
      {"empty version text", [](ProgressStore& s) { s.setString(kVersion, ""); }, true,
       VersionCheck::Reset, "version '' does not carry over"},
      {"version as an integer", [](ProgressStore& s) { s.setInt(kVersion, 104); }, true,
       VersionCheck::Repaired, "The saved data version is unreadable (an integer, 104)"},
      {"version as a number", [](ProgressStore& s) { s.setFloat(kVersion, 1.04f); }, true,
       VersionCheck::Repaired, "The saved data version is unreadable (a number, 1.04"},
      {"version as 100 kB of text", [](ProgressStore& s) { s.setString(kVersion, std::string(100000, '1')); },
       true, VersionCheck::Repaired, "unreadable (a text of 100000 bytes)"},
      {"version with control bytes", [](ProgressStore& s) { s.setString(kVersion, "1.0\x01"); }, true,
       VersionCheck::Repaired, "unreadable (a text of 4 bytes)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir{"racer-version"};
    const fs::path p = dir.path() / "progress.db";
    {
      auto store = ProgressStore::open(p);
      c.version(*store);
      if (c.progress) {
        store->setInt("Currency", 12345);
        store->setInt("Car Unlocked3", 1);
      }
    }
    LogCapture log;
    auto store = ProgressStore::open(p);
    EXPECT_EQ(checkSavedDataVersion(*store), c.expected);
    EXPECT_EQ(store->getString(kVersion), "1.04");
    EXPECT_EQ(log.lines().size(), *c.line ? 1u : 0u);
    if (*c.line) EXPECT_TRUE(log.contains(c.line)) << log.lines().front().message;

    const bool keeps = c.expected == VersionCheck::Repaired || c.expected == VersionCheck::Current;
    EXPECT_EQ(store->getInt("Currency", -1), keeps && c.progress ? 12345 : -1);
    const auto copies = copiesIn(dir.path());
    const bool copied = c.expected == VersionCheck::Reset || c.expected == VersionCheck::Repaired;
    ASSERT_EQ(copies.size(), copied ? 1u : 0u);
    if (copied) {
      // The copy named in the line holds everything the store held before.
      EXPECT_TRUE(log.contains(copies[0].string()));
      auto copy = ProgressStore::open(copies[0]);
      EXPECT_EQ(copy->getInt("Currency"), 12345);
      EXPECT_EQ(copy->getInt("Car Unlocked3"), 1);
    }
    // The next start finds the current version.
    EXPECT_EQ(checkSavedDataVersion(*store), VersionCheck::Current);
  }
}

TEST(SavedDataVersion, ANewPlayersFirstRunSettingsAreNotOldProgress) {
  // The first run in a window saves the quality it measured after the first frame, which can
  // come before the garage checks the version: that store is a new player's, not an old save.
  struct Case {
    const char* what;
    const char* version;  // null: no version key
    bool progress;
    VersionCheck expected;
  };
  const Case cases[] = {
      {"first run: only the measured quality and the sound", nullptr, false, VersionCheck::Started},
      {"no version, settings and progress", nullptr, true, VersionCheck::Reset},
      {"an older version with only settings", "1.03", false, VersionCheck::Reset},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir{"racer-version"};
    const fs::path p = dir.path() / "progress.db";
    {
      auto store = ProgressStore::open(p);
      if (c.version) store->setString(kVersion, c.version);
      store->setInt(keys::kQuality, 2);
      store->setString(keys::kAudio, keys::kAudioOff);
      if (c.progress) store->setInt("Currency", 12345);
    }
    LogCapture log;
    auto store = ProgressStore::open(p);
    EXPECT_EQ(checkSavedDataVersion(*store), c.expected);
    EXPECT_EQ(store->getString(kVersion), "1.04");
    const bool reset = c.expected == VersionCheck::Reset;
    EXPECT_EQ(log.lines().size(), reset ? 1u : 0u);
    EXPECT_EQ(copiesIn(dir.path()).size(), reset ? 1u : 0u);
    // A new player keeps the quality measured on this run; a reset store starts over.
    EXPECT_EQ(store->getInt(keys::kQuality, -1), reset ? -1 : 2);
    EXPECT_EQ(store->getString(keys::kAudio), reset ? "" : std::string(keys::kAudioOff));
  }
}

TEST(SavedDataVersion, AVersionLostWithADamagedFileIsNotAnOldVersion) {
  // A 10 MB version text is no value the store writes: the file is damaged, moved aside and
  // read back without it. The progress read back must survive the version check.
  TempDir dir{"racer-version"};
  const fs::path p = dir.path() / "progress.db";
  {
    auto store = ProgressStore::open(p);
    store->setInt("Currency", 777);
  }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(p.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "INSERT INTO progress VALUES ('CURRENTVERSION', 2, printf('%.*c', 10000000, '1'))",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);

  LogCapture log;
  auto store = ProgressStore::open(p);
  EXPECT_TRUE(store->recoveredFromDamage());
  EXPECT_EQ(checkSavedDataVersion(*store), VersionCheck::Repaired);
  EXPECT_EQ(store->getInt("Currency"), 777);
  EXPECT_EQ(store->getString(kVersion), "1.04");
  ASSERT_EQ(log.lines().size(), 1u);  // the store's line: it said what happened and kept the file
  EXPECT_TRUE(log.contains("was damaged (1 entry is not a value the store writes)"));
}

}  // namespace
}  // namespace racer
