// Every way a progress store was found damaged on players' machines, in one table. Each case
// starts from the same store of 300 entries (or a pair of them) and must: start a store on
// file, say what happened in exactly one line, keep the damaged file (or log) aside as it was,
// and keep every entry that was still intact. The table prints each case and its line.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>

#include "platform/core/log.h"
#include "platform/store/progress_store.h"
#include "support/temp_dir.h"

namespace racer {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::readBytes;
using testing::writeBytes;
using Entry = ProgressStore::Entry;
using Entries = std::map<std::string, Entry>;

fs::path plus(const fs::path& p, const char* suffix) {
  fs::path out = p;
  out += suffix;
  return out;
}

// The entries of a store: "Key000".."Key299", ints, floats and texts in turn, under `prefix`.
Entries sampleEntries(const std::string& prefix) {
  Entries out;
  for (int i = 0; i < 300; ++i) {
    char key[32];
    std::snprintf(key, sizeof key, "%sKey%03d", prefix.c_str(), i);
    Entry e;
    e.key = key;
    switch (i % 3) {
      case 0: e.type = Entry::Type::Int, e.i = i * 1000 - 7; break;
      case 1: e.type = Entry::Type::Float, e.f = float(i) / 7.0f; break;
      default: e.type = Entry::Type::String, e.s = "text number " + std::to_string(i); break;
    }
    out[e.key] = e;
  }
  return out;
}

void writeEntries(ProgressStore& store, const Entries& entries) {
  ProgressStore::Batch batch(store);
  for (const auto& [key, e] : entries) {
    switch (e.type) {
      case Entry::Type::Int: store.setInt(key, e.i); break;
      case Entry::Type::Float: store.setFloat(key, e.f); break;
      case Entry::Type::String: store.setString(key, e.s); break;
    }
  }
}

Entries asMap(const std::vector<Entry>& list) {
  Entries out;
  for (const Entry& e : list) out[e.key] = e;
  return out;
}

// A store closed cleanly: everything in the main file, no log.
void makeStore(const fs::path& p, const Entries& entries) {
  auto store = ProgressStore::open(p);
  writeEntries(*store, entries);
}

// A store whose program died after writing: the last commits are only in its log.
void makeCrashedStore(const fs::path& p, const Entries& entries) {
  const pid_t pid = ::fork();
  ASSERT_NE(pid, -1);
  if (pid == 0) {
    auto* store = ProgressStore::open(p).release();  // never closed
    writeEntries(*store, entries);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_TRUE(fs::exists(plus(p, "-wal")));
}

void flipByte(const fs::path& p, size_t offset) {
  std::string bytes = readBytes(p);
  ASSERT_LT(offset, bytes.size());
  bytes[offset] = char(bytes[offset] ^ 0x5a);
  writeBytes(p, bytes);
}

void runSql(const fs::path& p, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(p.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
  const std::string message = error ? error : "";
  sqlite3_free(error);
  sqlite3_close(db);
  ASSERT_EQ(rc, SQLITE_OK) << message;
}

// What plain SQLite still reads from a damaged file, from both ends: the entries that were
// intact. Read from a copy, so the file under test stays as it was.
Entries readableEntries(const fs::path& p) {
  TempDir scratch{"racer-damage"};
  const fs::path copy = scratch.path() / "copy.db";
  std::error_code ec;
  fs::copy_file(p, copy, ec);
  if (ec) return {};
  Entries out;
  sqlite3* db = nullptr;
  if (sqlite3_open(copy.c_str(), &db) == SQLITE_OK) {
    for (const char* sql : {"SELECT key, type, value FROM progress ORDER BY key",
                            "SELECT key, type, value FROM progress ORDER BY key DESC"}) {
      sqlite3_stmt* stmt = nullptr;
      if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW) {
          Entry e;
          e.key = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
          const int type = sqlite3_column_int(stmt, 1);
          if (type == 0 && sqlite3_column_type(stmt, 2) == SQLITE_INTEGER) {
            e.type = Entry::Type::Int, e.i = sqlite3_column_int(stmt, 2);
          } else if (type == 1 && sqlite3_column_type(stmt, 2) == SQLITE_FLOAT) {
            e.type = Entry::Type::Float, e.f = float(sqlite3_column_double(stmt, 2));
          } else if (type == 2 && sqlite3_column_type(stmt, 2) == SQLITE_TEXT &&
                     sqlite3_column_bytes(stmt, 2) <= int(ProgressStore::kMaxValueBytes)) {
            e.type = Entry::Type::String;
            e.s = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2));
          } else {
            continue;
          }
          out[e.key] = e;
        }
      }
      sqlite3_finalize(stmt);
    }
  }
  sqlite3_close(db);
  return out;
}

// Files in `dir` whose names start with `prefix`, leaving out the companions moved with them.
std::vector<fs::path> filesStartingWith(const fs::path& dir, const std::string& prefix) {
  std::vector<fs::path> out;
  for (const auto& f : fs::directory_iterator(dir)) {
    const std::string name = f.path().filename().string();
    const bool companion = name.size() > 4 && (name.ends_with("-wal") || name.ends_with("-shm"));
    if (name.rfind(prefix, 0) == 0 && !companion) out.push_back(f.path());
  }
  return out;
}

struct Case {
  const char* what;
  /// Makes the damage in `dir` (the store is dir/progress.db); returns the entries that must
  /// survive. Runs before anything opens the store.
  std::function<Entries(const fs::path& dir)> make;
  /// The name of what is kept aside beside the store, and whether it keeps the original bytes
  /// of the main file.
  const char* asidePrefix;
  bool asideIsTheOriginalFile;
  size_t atLeast = 0;  ///< entries kept at least (where SQLite alone reads fewer)
};

const Entries kSample = sampleEntries("");

// A store of the sample and its path.
fs::path sampleStore(const fs::path& dir) {
  const fs::path p = dir / "progress.db";
  makeStore(p, kSample);
  return p;
}

Entries truncatedTo(const fs::path& dir, uintmax_t (*size)(uintmax_t)) {
  const fs::path p = sampleStore(dir);
  fs::resize_file(p, size(fs::file_size(p)));
  return readableEntries(p);
}

const Case kCases[] = {
    {"cut by one byte", [](const fs::path& d) { return truncatedTo(d, [](uintmax_t n) { return n - 1; }); },
     "progress.db.damaged-", true},
    {"cut to three quarters",
     [](const fs::path& d) { return truncatedTo(d, [](uintmax_t n) { return n / 4096 * 3 / 4 * 4096; }); },
     "progress.db.damaged-", true, 100},
    {"cut to half a page past its header",
     [](const fs::path& d) { return truncatedTo(d, [](uintmax_t) { return uintmax_t(4096 + 2048); }); },
     "progress.db.damaged-", true},
    {"cut inside its header", [](const fs::path& d) { return truncatedTo(d, [](uintmax_t) { return uintmax_t(60); }); },
     "progress.db.damaged-", true},
    {"header byte 18 flipped (opens read-only)",
     [](const fs::path& d) {
       flipByte(sampleStore(d), 18);
       return kSample;
     },
     "progress.db.damaged-", true},
    {"header byte 19 flipped (refused by SQLite)",
     [](const fs::path& d) {
       flipByte(sampleStore(d), 19);
       return kSample;
     },
     "progress.db.damaged-", true},
    {"a page's header flipped",
     [](const fs::path& d) {
       const fs::path p = sampleStore(d);
       flipByte(p, 4096 * 2 + 3);  // the cell count of the third page
       return readableEntries(p);
     },
     "progress.db.damaged-", true},
    {"a key flipped after a crash (only the full check sees it)",
     [](const fs::path& d) {
       const fs::path p = d / "progress.db";
       makeStore(p, kSample);
       const std::string bytes = readBytes(p);
       const size_t at = bytes.find("Key150");
       flipByte(p, at + 3);  // "Key150" becomes "Keyk50", out of order: the order check fails
       // The quick check at the next open passes; that session then dies, leaving its log.
       makeCrashedStore(p, {{"late", Entry{"late", Entry::Type::Int, 5, 0, ""}}});
       Entries kept = kSample;
       Entry renamed = kept.at("Key150");
       renamed.key = "Keyk50";  // what is left of the key, with its value
       kept.erase("Key150");
       kept[renamed.key] = renamed;
       kept["late"] = Entry{"late", Entry::Type::Int, 5, 0, ""};
       return kept;
     },
     "progress.db.damaged-", true},
    {"a value of another kind (text under an int)",
     [](const fs::path& d) {
       const fs::path p = sampleStore(d);
       runSql(p, "UPDATE progress SET value = 'twelve' WHERE key = 'Key000'");
       Entries kept = kSample;
       kept.erase("Key000");
       return kept;
     },
     "progress.db.damaged-", true},
    {"an unknown type code",
     [](const fs::path& d) {
       const fs::path p = sampleStore(d);
       runSql(p, "PRAGMA ignore_check_constraints = ON; UPDATE progress SET type = 7 WHERE key = 'Key003'");
       Entries kept = kSample;
       kept.erase("Key003");
       return kept;
     },
     "progress.db.damaged-", true},
    {"a 10 MB text",
     [](const fs::path& d) {
       const fs::path p = sampleStore(d);
       runSql(p, "INSERT INTO progress VALUES ('Huge', 2, printf('%.*c', 10000000, 'x'))");
       return kSample;
     },
     "progress.db.damaged-", true},
    {"an int past 32 bits",
     [](const fs::path& d) {
       const fs::path p = sampleStore(d);
       runSql(p, "UPDATE progress SET value = 5000000000 WHERE key = 'Key006'");
       Entries kept = kSample;
       kept.erase("Key006");
       return kept;
     },
     "progress.db.damaged-", true},
    {"write-ahead log without its database",
     [](const fs::path& d) {
       const fs::path p = d / "progress.db";
       makeCrashedStore(p, kSample);
       fs::remove(p);
       return kSample;  // a store never written back holds every page in its log
     },
     "progress.db-wal.orphaned-", false},
    {"write-ahead log of another store",
     [](const fs::path& d) {
       const fs::path other = d / "other" / "progress.db";
       makeCrashedStore(other, sampleEntries("Other"));
       const fs::path p = sampleStore(d);
       fs::copy_file(plus(other, "-wal"), plus(p, "-wal"));
       fs::remove_all(d / "other");
       return kSample;  // its own entries, none of the other store's
     },
     "progress.db-wal.foreign-", false},
    {"a directory in its place",
     [](const fs::path& d) {
       fs::create_directories(d / "progress.db" / "inside");
       return Entries{};
     },
     "progress.db.damaged-", false},
    {"a FIFO in its place",
     [](const fs::path& d) {
       EXPECT_EQ(::mkfifo((d / "progress.db").c_str(), 0600), 0);
       return Entries{};
     },
     "progress.db.damaged-", false},
    {"a link to nothing in its place",
     [](const fs::path& d) {
       fs::create_symlink(d / "gone" / "progress.db", d / "progress.db");
       return Entries{};
     },
     "progress.db.damaged-", false},
    {"a directory in its log's place",
     [](const fs::path& d) {
       sampleStore(d);
       fs::create_directories(d / "progress.db-wal");
       return kSample;
     },
     "progress.db.damaged-", true},
    {"a read-only file",
     [](const fs::path& d) {
       const fs::path p = sampleStore(d);
       fs::permissions(p, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
       return kSample;
     },
     "progress.db.damaged-", true},
};

TEST(DamagedStores, EachStartsSaysWhatHappenedInOneLineAndKeepsWhatWasIntact) {
  const bool root = ::geteuid() == 0;
  std::printf("%-58s | %5s | %s\n", "damage", "kept", "what the store says");
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    TempDir dir{"racer-damage"};
    const fs::path p = dir.path() / "progress.db";
    const Entries expected = c.make(dir.path());
    if (::testing::Test::HasFatalFailure()) return;
    const std::string original = fs::is_regular_file(p) ? readBytes(p) : std::string();
    const bool readOnlyCase = std::string(c.what) == "a read-only file";

    LogCapture log;
    auto store = ProgressStore::open(p);
    const auto& lines = log.lines();
    std::printf("%-58s | %5zu | %s\n", c.what, store->entries().size(),
                lines.empty() ? "(nothing)" : lines.front().message.c_str());
    if (readOnlyCase && root) {
      // Permissions do not bind root: the file opens as it is.
      EXPECT_TRUE(lines.empty());
      EXPECT_EQ(asMap(store->entries()), expected);
      continue;
    }

    // It starts, on file, and says what happened once, as a warning naming the store.
    EXPECT_FALSE(store->inMemory());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, LogLevel::Warning);
    EXPECT_NE(lines[0].message.find(p.string()), std::string::npos) << lines[0].message;

    // The damaged file is kept aside, as it was.
    const auto aside = filesStartingWith(dir.path(), c.asidePrefix);
    ASSERT_EQ(aside.size(), 1u) << c.asidePrefix;
    EXPECT_NE(lines[0].message.find(aside[0].string()), std::string::npos) << lines[0].message;
    if (c.asideIsTheOriginalFile) EXPECT_TRUE(readBytes(aside[0]) == original) << "the copy kept aside differs";

    // Nothing that was intact is lost, and nothing appears that the store did not hold: an
    // entry beyond those plain SQLite still reads (read page by page) has its original value.
    const Entries kept = asMap(store->entries());
    for (const auto& [key, e] : expected) EXPECT_EQ(kept.count(key) ? kept.at(key) : Entry{}, e) << key;
    for (const auto& [key, e] : kept)
      if (!expected.count(key)) EXPECT_EQ(kSample.count(key) ? kSample.at(key) : Entry{}, e) << key;
    EXPECT_GE(kept.size(), c.atLeast);

    // The fresh store works and the next start is quiet.
    store->setInt("after", 1);
    store.reset();
    log.clear();
    store = ProgressStore::open(p);
    EXPECT_EQ(store->getInt("after"), 1);
    EXPECT_TRUE(log.lines().empty()) << log.lines().front().message;
  }
}

}  // namespace
}  // namespace racer
