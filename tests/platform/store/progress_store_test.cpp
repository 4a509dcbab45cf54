/*
 * Tests the SQLite-backed progress store from the outside: typed reads and writes, what survives a
 * close or a crash, batches, damaged files, and places where no file can be made. Many tests write
 * through one store, close it with reset and read through a second one, so that the file and not
 * memory gives the answer. Plain SQLite connections play the other program that reads, fills or
 * breaks the file. Captured log lines are counted by level, since the store reports trouble there
 * and carries on.
 */
#include "platform/store/progress_store.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "support/temp_dir.h"

namespace racer {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::readBytes;
using testing::writeBytes;
using Type = ProgressStore::Entry::Type;

// Builds a database file with plain SQLite, the way another program (or an older layout) would.
void makeDatabase(const fs::path& p, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(p.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  // Runs the statements in the text one after another and stops at the first that fails.
  const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
  // Copied before the free below, as SQLite owns the error text. The connection is closed before
  // the result is asserted, because a failing ASSERT leaves the function at once.
  const std::string message = error ? error : "";
  sqlite3_free(error);
  sqlite3_close(db);
  ASSERT_EQ(rc, SQLITE_OK) << message;
}

int countLevel(const LogCapture& cap, LogLevel level) {
  int n = 0;
  for (const auto& line : cap.lines()) n += line.level == level ? 1 : 0;
  return n;
}

// Runs `body` in a child process that then dies without running any destructor, like a crash.
void runAndCrash(const std::function<void()>& body) {
  // The child gets a copy of the whole test process. Checks belong in the parent, after this
  // helper returns: a failed EXPECT in the body would be recorded in the child's memory and vanish
  // with it.
  const pid_t pid = ::fork();
  ASSERT_NE(pid, -1);
  if (pid == 0) {
    body();
    ::_exit(0);
  }
  int status = 0;
  // Waits until the child is gone, so its file locks are released before the caller opens the same
  // store.
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  // Exit code 0 shows that the body ran to its end; a child killed by a signal or stopped by an
  // escaping exception fails here.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// Gives each test its own temporary directory, since GoogleTest builds a new fixture per test. No
// database exists until a test opens one, and openFile may be called again on the same path to
// read back what an earlier store left.
class ProgressStoreTest : public ::testing::Test {
 protected:
  fs::path file() const { return tmp_.path() / "progress.db"; }
  std::unique_ptr<ProgressStore> openFile() { return ProgressStore::open(file()); }

  TempDir tmp_{"racer-store"};
};

// --- types and defaults ---------------------------------------------------------------------

TEST_F(ProgressStoreTest, GettersFollowTheStoredTypeAndOtherwiseGiveTheDefault) {
  // A row writes under "k" and lists what the three getters return, without and with a default.
  // The pairs tell a stored zero from a missing value: a stored int 0 reads as 0 and 0, a missing
  // one as 0 and -7.
  struct Row {
    const char* what;
    std::function<void(ProgressStore&)> write;
    int32_t intPlain, intDefaulted;        // getInt(k), getInt(k, -7)
    float floatPlain, floatDefaulted;      // getFloat(k), getFloat(k, -1.5f)
    std::string textPlain, textDefaulted;  // getString(k), getString(k, "none")
    // Last and with a default, so that rows which need no outside SQL can leave it out.
    const char* sql = nullptr;             // then run on the closed file, as another program
  };
  // Writes nothing, yet opening the store still creates the progress table that the row's INSERT
  // needs.
  const auto nothing = [](ProgressStore&) {};
  const Row rows[] = {
      {"missing", [](ProgressStore&) {}, 0, -7, 0.0f, -1.5f, "", "none"},
      {"int", [](ProgressStore& s) { s.setInt("k", 42); }, 42, 42, 0.0f, -1.5f, "", "none"},
      {"float", [](ProgressStore& s) { s.setFloat("k", 2.25f); }, 0, -7, 2.25f, 2.25f, "", "none"},
      {"string", [](ProgressStore& s) { s.setString("k", "abc"); }, 0, -7, 0.0f, -1.5f, "abc",
       "abc"},
      {"empty string is a value", [](ProgressStore& s) { s.setString("k", ""); }, 0, -7, 0.0f,
       -1.5f, "", ""},
      {"numeric text stays text", [](ProgressStore& s) { s.setString("k", "12"); }, 0, -7, 0.0f,
       -1.5f, "12", "12"},
      {"int rewritten as string",
       [](ProgressStore& s) {
         // The second write has to replace the type as well as the value, or getInt would still
         // find a 5.
         s.setInt("k", 5);
         s.setString("k", "five");
       },
       0, -7, 0.0f, -1.5f, "five", "five"},
      {"string rewritten as float",
       [](ProgressStore& s) {
         s.setString("k", "x");
         s.setFloat("k", 3.0f);
       },
       0, -7, 3.0f, 3.0f, "", "none"},
      {"float rewritten as int",
       [](ProgressStore& s) {
         // Ends on an int 0, so getInt("k", -7) must give 0 and not the default, while getFloat no
         // longer sees 0.5.
         s.setFloat("k", 0.5f);
         s.setInt("k", 0);
       },
       0, 0, 0.0f, -1.5f, "", "none"},
      // Integers are 32 bits; SQLite keeps 64. Another program's value outside int32 reads as
      // missing, never wrapped (2^31 would read as negative money).
      {"int 2^31 - 1 from another program", nothing, 2147483647, 2147483647, 0.0f, -1.5f, "",
       "none", "INSERT INTO progress VALUES ('k', 0, 2147483647)"},
      {"int -2^31 from another program", nothing, -2147483647 - 1, -2147483647 - 1, 0.0f, -1.5f,
       "", "none", "INSERT INTO progress VALUES ('k', 0, -2147483648)"},
      {"int 2^31 from another program", nothing, 0, -7, 0.0f, -1.5f, "", "none",
       "INSERT INTO progress VALUES ('k', 0, 2147483648)"},
      {"int 2^32 + 5 from another program", nothing, 0, -7, 0.0f, -1.5f, "", "none",
       "INSERT INTO progress VALUES ('k', 0, 4294967301)"},
      {"int -2^31 - 1 from another program", nothing, 0, -7, 0.0f, -1.5f, "", "none",
       "INSERT INTO progress VALUES ('k', 0, -2147483649)"},
      {"int row holding text", nothing, 0, -7, 0.0f, -1.5f, "", "none",
       "INSERT INTO progress VALUES ('k', 0, '12')"},
      {"int row holding a real", nothing, 0, -7, 0.0f, -1.5f, "", "none",
       "INSERT INTO progress VALUES ('k', 0, 1.5)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Every row uses the same key, so the previous row's database has to go first. On the first
    // pass there is nothing to remove, which is not an error.
    fs::remove_all(tmp_.path() / "db");
    auto store = ProgressStore::open(tmp_.path() / "db" / "progress.db");
    row.write(*store);
    // Read back from a reopened file so the stored type, not a cache, decides.
    store.reset();
    // Runs while no store has the file open, so the next open meets the foreign row as it would at
    // a program start.
    if (row.sql) makeDatabase(tmp_.path() / "db" / "progress.db", row.sql);
    store = ProgressStore::open(tmp_.path() / "db" / "progress.db");
    EXPECT_EQ(store->getInt("k"), row.intPlain);
    EXPECT_EQ(store->getInt("k", -7), row.intDefaulted);
    EXPECT_EQ(store->getFloat("k"), row.floatPlain);
    EXPECT_EQ(store->getFloat("k", -1.5f), row.floatDefaulted);
    EXPECT_EQ(store->getString("k"), row.textPlain);
    EXPECT_EQ(store->getString("k", "none"), row.textDefaulted);
    // Rewriting a key with another type must not leave two rows; a row that wrote nothing may have
    // none.
    EXPECT_LE(store->entries().size(), 1u);
  }
}

TEST_F(ProgressStoreTest, ValuesRoundTripExactlyThroughTheFile) {
  // Picked to expose a lossy path to the file: 0.1 and 1/3 have no exact binary form, so rounding
  // through short decimal text would change them, and the rest sit at the edges of the float range
  // or carry a sign on zero.
  const float floats[] = {9999.99f,
                          0.1f,
                          -0.0f,
                          1.0f / 3.0f,
                          std::numeric_limits<float>::max(),
                          std::numeric_limits<float>::lowest(),
                          std::numeric_limits<float>::denorm_min(),
                          std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity()};
  const int32_t ints[] = {std::numeric_limits<int32_t>::min(), -1, 0,
                          std::numeric_limits<int32_t>::max()};
  // The string with a NUL is given its length, 10, because a plain C string would end after "nul".
  // The last text is far longer than SQLite's default page of 4096 bytes, so it has to be spread
  // over several pages.
  const std::string texts[] = {"",
                               "it's \"quoted\"",
                               "'; DROP TABLE progress; --",
                               std::string("nul\0inside", 10),
                               "\xc3\xa9t\xc3\xa9 \xe2\x9c\x93",
                               std::string(100000, 'x')};
  {
    auto store = openFile();
    for (size_t i = 0; i < std::size(floats); ++i)
      store->setFloat("f" + std::to_string(i), floats[i]);
    for (size_t i = 0; i < std::size(ints); ++i) store->setInt("i" + std::to_string(i), ints[i]);
    for (size_t i = 0; i < std::size(texts); ++i)
      store->setString("s" + std::to_string(i), texts[i]);
    // Kept out of the table because NaN is not equal to itself. SQLite also turns a bound NaN into
    // NULL, so this value needs its own check.
    store->setFloat("nan", std::numeric_limits<float>::quiet_NaN());
  }
  auto store = openFile();
  for (size_t i = 0; i < std::size(floats); ++i) {
    // The default, 123, is not in the table, so a lost key cannot pass for a stored value. The int
    // and text loops use 7 and "?" for the same reason.
    const float got = store->getFloat("f" + std::to_string(i), 123.0f);
    EXPECT_EQ(got, floats[i]) << i;
    // -0.0f equals 0.0f in a comparison, so the sign is compared apart.
    EXPECT_EQ(std::signbit(got), std::signbit(floats[i])) << i;
  }
  for (size_t i = 0; i < std::size(ints); ++i)
    EXPECT_EQ(store->getInt("i" + std::to_string(i), 7), ints[i]) << i;
  for (size_t i = 0; i < std::size(texts); ++i)
    EXPECT_EQ(store->getString("s" + std::to_string(i), "?"), texts[i]) << i;
  // The default is an ordinary number, so getting NaN means the key was found.
  EXPECT_TRUE(std::isnan(store->getFloat("nan", 1.0f)));
}

TEST_F(ProgressStoreTest, KeysAreCaseSensitiveAndStoredVerbatim) {
  auto store = openFile();
  // Would end the statement and empty the table if keys were pasted into SQL text instead of being
  // bound.
  const std::string sqlKey = "x'); DELETE FROM progress; --";
  store->setInt("money", 1);
  store->setInt("Money", 2);
  store->setInt("MONEY", 3);
  store->setString(sqlKey, "'; DROP TABLE progress --");
  store->setString("key with \"quotes\" and 'apostrophes'", "v");
  // Three bytes with a NUL in the middle. Cut at the NUL it would become "a", which the lookup
  // below must not find.
  store->setInt(std::string("a\0b", 3), 4);

  EXPECT_EQ(store->getInt("money"), 1);
  EXPECT_EQ(store->getInt("Money"), 2);
  EXPECT_EQ(store->getInt("MONEY"), 3);
  EXPECT_FALSE(store->hasKey("mOney"));
  EXPECT_EQ(store->getInt("a", -1), -1);  // the NUL is part of the key
  EXPECT_EQ(store->getInt(std::string("a\0b", 3)), 4);

  store.reset();
  store = openFile();
  EXPECT_EQ(store->getString(sqlKey), "'; DROP TABLE progress --");
  EXPECT_EQ(store->getString("key with \"quotes\" and 'apostrophes'"), "v");

  std::vector<std::string> keys;
  for (const auto& e : store->entries()) keys.push_back(e.key);
  // Byte order: upper case before lower case.
  EXPECT_THAT(keys,
              ::testing::ElementsAre("MONEY", "Money", std::string("a\0b", 3),
                                     "key with \"quotes\" and 'apostrophes'", "money", sqlKey));
}

TEST_F(ProgressStoreTest, EntriesCarryTypeAndValue) {
  auto store = ProgressStore::openInMemory();
  store->setString("b", "two");
  store->setFloat("c", 0.75f);
  store->setInt("a", -3);
  // Written as b, c, a but expected in key order. The fields that do not belong to an entry's type
  // stay at zero or empty, and the comparison covers them too.
  const std::vector<ProgressStore::Entry> expected = {
      {"a", Type::Int, -3, 0.0f, ""},
      {"b", Type::String, 0, 0.0f, "two"},
      {"c", Type::Float, 0, 0.75f, ""},
  };
  EXPECT_EQ(store->entries(), expected);
  EXPECT_TRUE(store->inMemory());
  EXPECT_TRUE(store->path().empty());
}

TEST_F(ProgressStoreTest, DeleteAllEmptiesTheFileAndTheStoreStaysUsable) {
  auto store = openFile();
  store->setInt("money", 500);
  store->setString("car", "hatch");
  store->deleteAll();
  EXPECT_TRUE(store->entries().empty());
  EXPECT_EQ(store->getInt("money", -1), -1);
  store->setInt("after", 1);

  store.reset();
  store = openFile();
  // Exactly one entry shows that the deletion reached the file and that the write after it was
  // kept.
  ASSERT_EQ(store->entries().size(), 1u);
  EXPECT_EQ(store->getInt("after"), 1);
}

// --- durability -----------------------------------------------------------------------------

TEST_F(ProgressStoreTest, WritesSurviveReopeningAndCreateTheDirectory) {
  // Neither "a" nor "b" exists yet, so open has to create both.
  const fs::path nested = tmp_.path() / "a" / "b" / "progress.db";
  {
    auto store = ProgressStore::open(nested);
    EXPECT_FALSE(store->inMemory());
    EXPECT_EQ(store->path(), nested);
    store->setInt("money", 1200);
    store->setFloat("best_lap", 61.25f);
    store->setString("driver", "Ana");
  }
  auto store = ProgressStore::open(nested);
  EXPECT_EQ(store->getInt("money"), 1200);
  EXPECT_EQ(store->getFloat("best_lap"), 61.25f);
  EXPECT_EQ(store->getString("driver"), "Ana");
}

TEST_F(ProgressStoreTest, AWriteSurvivesACrashRightAfterIt) {
  runAndCrash([&] {
    // Released because a unique_ptr would close the store when the lambda returns, before the
    // child exits, and that would be an ordinary shutdown.
    auto store = openFile().release();  // never closed
    store->setInt("money", 77);
    store->setString("car", "coupe");
  });
  // The child left its commits behind without a clean close; opening has to recover them.
  auto store = openFile();
  EXPECT_EQ(store->getInt("money"), 77);
  EXPECT_EQ(store->getString("car"), "coupe");
}

TEST_F(ProgressStoreTest, FileUsesWriteAheadLog) {
  auto store = openFile();
  store->setInt("x", 1);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(file().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* stmt = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &stmt, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "wal");
  sqlite3_finalize(stmt);
  sqlite3_close(db);
}

// What another reader of the file sees under `key` (empty when the row is not there).
std::string valueInFile(const fs::path& file, const char* key) {
  // Uses a connection of its own, which sees committed data and not another connection's open
  // transaction. That is what makes it a fair witness of a commit.
  sqlite3* db = nullptr;
  std::string value;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT value FROM progress WHERE key = ?1", -1, &stmt, nullptr) ==
        SQLITE_OK) {
      sqlite3_bind_text(stmt, 1, key, -1, SQLITE_TRANSIENT);
      // SQLite converts an integer to text here, so a stored 3 comes back as "3". The text belongs
      // to the statement and must be copied before finalize.
      if (sqlite3_step(stmt) == SQLITE_ROW)
        value = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    }
    sqlite3_finalize(stmt);
  }
  // Needed even when the open failed, since SQLite usually hands out a connection then too;
  // closing a null one does nothing.
  sqlite3_close(db);
  return value;
}

// The browser build copies the file to the page's storage from the listener, so each call
// must come once the file holds the commit, and none may come while a batch is still open.
TEST_F(ProgressStoreTest, CommitListenerHearsOfEachCommitOnceTheFileHoldsIt) {
  auto store = openFile();
  std::vector<std::string> seen;  // "money" as the file had it at each call
  store->setCommitListener([&](const ProgressStore&) { seen.push_back(valueInFile(file(), "money")); });

  store->setInt("money", 1);
  EXPECT_EQ(seen, (std::vector<std::string>{"1"}));
  {
    ProgressStore::Batch outer(*store);
    store->setInt("money", 2);
    {
      ProgressStore::Batch inner(*store);
      store->setInt("money", 3);
    }
    EXPECT_EQ(seen.size(), 1u) << "a call while the batch was open";
  }
  // The 2 is missing: inner and outer batch make one commit, and by then the value is 3.
  EXPECT_EQ(seen, (std::vector<std::string>{"1", "3"}));
  try {
    ProgressStore::Batch batch(*store);
    store->setInt("money", 4);
    throw std::runtime_error("purchase failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(seen.size(), 2u) << "a call for a batch that was rolled back";
  store->deleteAll();
  // deleteAll is a commit as well; the row is gone, so the reader returns an empty string.
  EXPECT_EQ(seen, (std::vector<std::string>{"1", "3", ""}));
}

// --- batches --------------------------------------------------------------------------------

TEST_F(ProgressStoreTest, BatchCommitsExplicitlyOrWhenItEnds) {
  auto store = openFile();
  {
    ProgressStore::Batch batch(*store);
    store->setInt("money", 100);
    store->setString("item", "spoiler");
    batch.commit();
    batch.commit();                    // harmless
    // After commit the batch no longer covers writes, so this one stands by itself and the batch's
    // end must not undo it.
    store->setInt("after_commit", 1);  // outside the batch now
  }
  {
    // Ends without a call to commit; leaving the scope normally commits it, so 60 replaces the 100
    // above.
    ProgressStore::Batch batch(*store);
    store->setInt("money", 60);
  }
  store.reset();
  store = openFile();
  EXPECT_EQ(store->getInt("money"), 60);
  EXPECT_EQ(store->getString("item"), "spoiler");
  EXPECT_EQ(store->getInt("after_commit"), 1);
}

TEST_F(ProgressStoreTest, BatchRollsBackWhenAnExceptionLeavesIt) {
  auto store = openFile();
  store->setInt("money", 100);
  try {
    ProgressStore::Batch batch(*store);
    store->setInt("money", 40);
    store->setString("item", "turbo");
    // Unwinding destroys the batch, and that is where the rollback happens.
    throw std::runtime_error("purchase failed");
  } catch (const std::runtime_error&) {
  }
  // Read through the same store before any reopening, so the values it serves must be rolled back
  // along with the file.
  EXPECT_EQ(store->getInt("money"), 100);
  EXPECT_FALSE(store->hasKey("item"));

  // A batch made while another exception is already in flight still commits normally.
  struct Writer {
    ProgressStore& s;
    ~Writer() {
      // This batch begins and ends while the exception "x" is unwinding. Rolling back merely
      // because some exception is in flight would lose its write; what counts is one that started
      // after the batch did.
      ProgressStore::Batch batch(s);
      s.setInt("from_unwinding", 1);
    }
  };
  try {
    Writer w{*store};
    throw std::runtime_error("x");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(store->getInt("from_unwinding"), 1);

  store.reset();
  store = openFile();
  EXPECT_EQ(store->getInt("money"), 100);
  EXPECT_FALSE(store->hasKey("item"));
}

TEST_F(ProgressStoreTest, NestedBatchJoinsTheOuterOne) {
  // Inner commit does not reach the file before the outer batch ends.
  runAndCrash([&] {
    auto store = openFile().release();
    store->setInt("before", 1);
    // Allocated and not deleted, so its destructor does not run and the child dies with the
    // transaction open.
    auto* outer = new ProgressStore::Batch(*store);  // never ends
    store->setInt("outer", 1);
    {
      ProgressStore::Batch inner(*store);
      store->setInt("inner", 1);
      // Hands its writes to the outer batch. As that one never ends, "inner" must be missing after
      // the crash, while "before", written ahead of both, is there.
      inner.commit();
    }
    (void)outer;
  });
  {
    auto store = openFile();
    EXPECT_EQ(store->getInt("before"), 1);
    EXPECT_FALSE(store->hasKey("outer"));
    EXPECT_FALSE(store->hasKey("inner"));
  }

  auto store = openFile();
  // An exception caught inside the outer batch undoes only the inner batch's writes.
  {
    ProgressStore::Batch outer(*store);
    store->setInt("outer", 1);
    try {
      ProgressStore::Batch inner(*store);
      store->setInt("inner", 1);
      // Overwrites the outer batch's 1. Undoing the inner batch must bring back that 1, not the
      // state before the outer batch, in which the key was absent.
      store->setInt("outer", 2);
      throw std::runtime_error("inner failed");
    } catch (const std::runtime_error&) {
    }
    store->setInt("outer_again", 3);
  }
  EXPECT_EQ(store->getInt("outer"), 1);
  EXPECT_FALSE(store->hasKey("inner"));
  EXPECT_EQ(store->getInt("outer_again"), 3);

  // An exception leaving both undoes both, even though the inner one committed.
  try {
    ProgressStore::Batch outer(*store);
    store->setInt("outer", 10);
    {
      ProgressStore::Batch inner(*store);
      store->setInt("inner", 10);
    }
    // By now the inner batch has ended normally, but its write still depends on the outer one:
    // "outer" falls back from 10 to 1 and "inner" disappears.
    throw std::runtime_error("outer failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(store->getInt("outer"), 1);
  EXPECT_FALSE(store->hasKey("inner"));

  // The store is back to one transaction per write.
  store->setInt("plain", 5);
  // Had a transaction been left open by the failures above, "plain" would be lost at this close.
  store.reset();
  store = openFile();
  EXPECT_EQ(store->getInt("plain"), 5);
  EXPECT_EQ(store->getInt("outer_again"), 3);
}

// --- damaged files --------------------------------------------------------------------------

TEST_F(ProgressStoreTest, DamagedFileIsMovedAsideAndAFreshStoreStarts) {
  struct Row {
    const char* what;
    std::function<void(const fs::path&)> make;
  };
  const Row rows[] = {
      {"garbage bytes",
       [](const fs::path& p) {
         // Does not begin with the header that marks an SQLite file.
         writeBytes(p, std::string(4096, '\x5a') + "this is not a database");
         writeBytes(fs::path(p.string() + "-wal"), "garbage wal");
       }},
      {"another program's tables",
       [](const fs::path& p) {
         makeDatabase(p,
                      "CREATE TABLE scores(name TEXT, points INTEGER);"
                      "INSERT INTO scores VALUES('ana', 3);");
       }},
      {"our table name with other columns",
       [](const fs::path& p) {
         // The table name and version number alone must not be enough: this table lacks the type
         // column.
         makeDatabase(p,
                      "CREATE TABLE progress(key TEXT PRIMARY KEY, value);"
                      "PRAGMA user_version = 1;");
       }},
      {"our table plus another",
       [](const fs::path& p) {
         makeDatabase(p,
                      "CREATE TABLE progress(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT "
                      "NULL, value) WITHOUT ROWID; CREATE TABLE extra(x);"
                      "PRAGMA user_version = 1;");
       }},
      {"our layout from an unknown version",
       [](const fs::path& p) {
         makeDatabase(p,
                      "CREATE TABLE progress(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT "
                      "NULL, value) WITHOUT ROWID; PRAGMA user_version = 7;");
       }},
      {"unreadable schema",
       [](const fs::path& p) {
         // writable_schema allows the stored CREATE statement to be cut short, so SQLite fails
         // when it parses the schema at the next open.
         makeDatabase(p,
                      "CREATE TABLE t(x); PRAGMA writable_schema = ON;"
                      "UPDATE sqlite_schema SET sql = 'CREATE TABLE t(' WHERE name = 't';");
       }},
      {"truncated database",
       [](const fs::path& p) {
         // 2000 rows of 200 random bytes come to about 400 KB, so cutting the file in half removes
         // many pages that its header still counts.
         makeDatabase(p,
                      "CREATE TABLE t(x); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
                      "SELECT i + 1 FROM n WHERE i < 2000) INSERT INTO t SELECT "
                      "randomblob(200) FROM n;");
         fs::resize_file(p, fs::file_size(p) / 2);
       }},
  };
  // Eight digits, six digits and an optional counter. The match covers the whole name, so
  // companions ending in -wal are not taken for a copy.
  const std::regex asideName(R"(progress\.db\.damaged-\d{8}-\d{6}(-\d+)?)");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TempDir dir{"racer-store"};
    const fs::path p = dir.path() / "progress.db";
    row.make(p);
    // Read before the open below, which moves the file away.
    const std::string original = readBytes(p);

    LogCapture cap;
    auto store = ProgressStore::open(p);
    ASSERT_FALSE(store->inMemory());
    EXPECT_TRUE(store->entries().empty());
    store->setInt("money", 9);

    std::vector<fs::path> aside;
    for (const auto& f : fs::directory_iterator(dir.path()))
      if (std::regex_match(f.path().filename().string(), asideName)) aside.push_back(f.path());
    ASSERT_EQ(aside.size(), 1u);
    // Compared as a bool so that a failure does not print the binary content.
    EXPECT_TRUE(readBytes(aside[0]) == original) << "the moved copy differs from the original";

    ASSERT_EQ(countLevel(cap, LogLevel::Warning), 1);
    EXPECT_EQ(countLevel(cap, LogLevel::Error), 0);
    EXPECT_TRUE(cap.contains(p.string()));
    EXPECT_TRUE(cap.contains(aside[0].string()));

    store.reset();
    // The capture is still running, so a second warning at this open would raise the count checked
    // below.
    store = ProgressStore::open(p);
    EXPECT_EQ(store->getInt("money"), 9);
    EXPECT_EQ(countLevel(cap, LogLevel::Warning), 1);  // the fresh file is fine
  }
}

// Breaks the schema of a database that a store has open, from a second connection, and makes the
// store notice on its next statement.
void breakSchemaUnder(const fs::path& p) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(p.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* stmt = nullptr;
  // SQLite connections compare this number with the one their cached schema was read under.
  ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA schema_version", -1, &stmt, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
  const int version = sqlite3_column_int(stmt, 0);
  sqlite3_finalize(stmt);
  // Editing sqlite_schema directly does not change the version. Raising it by one, after the edit,
  // makes the store's connection drop its cached schema and read the broken one.
  const std::string sql =
      "PRAGMA writable_schema = ON;"
      "UPDATE sqlite_schema SET sql = 'CREATE TABLE progress(' "
      "WHERE name = 'progress';"
      "PRAGMA schema_version = " +
      std::to_string(version + 1) + ";";
  char* error = nullptr;
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
  const std::string message = error ? error : "";
  sqlite3_free(error);
  sqlite3_close(db);
  ASSERT_EQ(rc, SQLITE_OK) << message;
}

TEST_F(ProgressStoreTest, DamageFoundByAWriteRestartsTheFileAndKeepsTheWrite) {
  for (const bool inBatch : {false, true}) {
    SCOPED_TRACE(inBatch ? "inside a batch" : "single write");
    TempDir dir{"racer-store"};
    const fs::path p = dir.path() / "progress.db";
    auto store = ProgressStore::open(p);
    store->setInt("old", 1);
    breakSchemaUnder(p);

    LogCapture cap;
    {
      // Lets one block serve both passes: left empty, the writes are single; filled, they share a
      // batch that commits at the closing brace.
      std::optional<ProgressStore::Batch> batch;
      if (inBatch) batch.emplace(*store);
      // The first write after the damage. The store has to notice, start a new file and still keep
      // this value, without the caller doing anything.
      store->setInt("money", 250);
      store->setString("item", "wing");
    }
    // Two writes but one warning, as the second already goes to the new file.
    EXPECT_EQ(countLevel(cap, LogLevel::Warning), 1);
    EXPECT_EQ(countLevel(cap, LogLevel::Error), 0);
    EXPECT_FALSE(store->inMemory());
    // The broken schema stops SQLite, but the entry written before it is intact on its page.
    EXPECT_EQ(store->getInt("old"), 1);

    int aside = 0;
    for (const auto& f : fs::directory_iterator(dir.path()))
      aside += f.path().filename().string().rfind("progress.db.damaged-", 0) == 0 ? 1 : 0;
    EXPECT_EQ(aside, 1);

    store.reset();
    store = ProgressStore::open(p);
    // Read from a new store, so the rescued writes are known to be on file and not just in memory.
    EXPECT_EQ(store->getInt("money"), 250);
    EXPECT_EQ(store->getString("item"), "wing");
    EXPECT_EQ(countLevel(cap, LogLevel::Warning), 1);
  }
}

TEST_F(ProgressStoreTest, DamagedCompanionsMoveWithTheFile) {
  writeBytes(file(), std::string(2048, '\x01'));
  writeBytes(fs::path(file().string() + "-wal"), "stale wal");
  writeBytes(fs::path(file().string() + "-journal"), "hot journal");
  LogCapture cap;
  auto store = openFile();
  store->setInt("money", 1);
  store.reset();

  std::optional<fs::path> aside;
  for (const auto& f : fs::directory_iterator(tmp_.path())) {
    const std::string name = f.path().filename().string();
    // No counter in this pattern: the directory is new and one file is damaged, so its name cannot
    // be taken yet.
    if (std::regex_match(name, std::regex(R"(progress\.db\.damaged-\d{8}-\d{6})")))
      aside = f.path();
  }
  ASSERT_TRUE(aside.has_value());
  // Companions keep their suffix after the new name, so the set stays together as SQLite would
  // look for it.
  EXPECT_EQ(readBytes(aside->string() + "-wal"), "stale wal");
  EXPECT_EQ(readBytes(aside->string() + "-journal"), "hot journal");
  // A journal left at the old path could be replayed by SQLite into the new database.
  EXPECT_FALSE(fs::exists(file().string() + "-journal"));
  EXPECT_EQ(openFile()->getInt("money"), 1);
}

TEST_F(ProgressStoreTest, RepeatedDamageNeverOverwritesAnEarlierCopy) {
  LogCapture cap;
  for (int i = 0; i < 3; ++i) {
    // Overwrites the fresh store from the previous round with new damage. The rounds can fall
    // within the same second, in which case the time in the name does not tell the copies apart.
    writeBytes(file(), "damaged copy " + std::to_string(i) + std::string(1024, '#'));
    // The returned store is dropped at once, which closes it before the next round.
    ProgressStore::open(file());
  }
  std::vector<std::string> copies;
  for (const auto& f : fs::directory_iterator(tmp_.path()))
    if (std::regex_match(f.path().filename().string(),
                         std::regex(R"(progress\.db\.damaged-\d{8}-\d{6}(-\d+)?)")))
      copies.push_back(readBytes(f.path()).substr(0, 14));
  // Directory order is unspecified. The 14 characters kept of each copy end at its round number.
  std::sort(copies.begin(), copies.end());
  EXPECT_THAT(copies, ::testing::ElementsAre("damaged copy 0", "damaged copy 1", "damaged copy 2"));
  EXPECT_EQ(countLevel(cap, LogLevel::Warning), 3);
}

// --- unusable locations ---------------------------------------------------------------------

void expectMemoryFallback(const fs::path& p) {
  LogCapture cap;
  auto store = ProgressStore::open(p);
  // Asserted because the lines below use the store: even with no usable file, open has to return
  // one.
  ASSERT_NE(store, nullptr);
  EXPECT_TRUE(store->inMemory());
  EXPECT_TRUE(store->path().empty());
  store->setInt("money", 5);
  EXPECT_EQ(store->getInt("money"), 5);
  {
    ProgressStore::Batch batch(*store);
    store->setString("car", "van");
  }
  EXPECT_EQ(store->getString("car"), "van");
  // An error and not a warning, unlike a damaged file, where the store goes on with a new file.
  EXPECT_EQ(countLevel(cap, LogLevel::Error), 1);
  EXPECT_EQ(countLevel(cap, LogLevel::Warning), 0);
  // The store's own path is empty here, so the log line is what tells the player's setup where the
  // trouble was.
  EXPECT_TRUE(cap.contains(p.string()));
}

TEST_F(ProgressStoreTest, UnusableLocationFallsBackToMemory) {
  // A file where the data directory should be: nothing can be created there. (A directory or
  // other non-file in the database's own place is moved aside: see DamagedStores.)
  writeBytes(tmp_.path() / "plain-file", "x");
  // "plain-file" is a file, so "sub" cannot be created under it.
  expectMemoryFallback(tmp_.path() / "plain-file" / "sub" / "progress.db");
  EXPECT_EQ(readBytes(tmp_.path() / "plain-file"), "x");
}

TEST_F(ProgressStoreTest, ReadOnlyDirectoryFallsBackToMemory) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not apply to root";
  const fs::path dir = tmp_.path() / "locked";
  fs::create_directories(dir);
  // Reading and entering the directory still work, but creating a file in it does not.
  fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
  expectMemoryFallback(dir / "progress.db");
}

// --- default location -----------------------------------------------------------------------

class EnvVar {
 public:
  // Sets a variable, or unsets it when value is null, until the object goes out of scope. The old
  // value is copied because the pointer from getenv may not stay valid once the environment
  // changes.
  EnvVar(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  // An empty old_ means the variable was not set, so it is removed again rather than set to an
  // empty string.
  ~EnvVar() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  // Kept as a pointer and used again in the destructor, so the name must outlive the object; the
  // tests pass literals.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(ProgressStoreLocation, DefaultDirectoryFollowsXdgDataHome) {
  struct Row {
    const char* xdg;
    const char* expected;
  };
  const Row rows[] = {
      {"/data/xdg", "/data/xdg/racer"},
      {nullptr, "/home/ana/.local/share/racer"},
      {"", "/home/ana/.local/share/racer"},
      {"relative/dir", "/home/ana/.local/share/racer"},
  };
  // Fixes the home directory so that the expected fallback does not depend on who runs the test.
  EnvVar home("HOME", "/home/ana");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.xdg ? row.xdg : "(unset)");
    // Made inside the loop, so the variable is restored before the next row. An empty or relative
    // value counts as unset.
    EnvVar xdg("XDG_DATA_HOME", row.xdg);
    EXPECT_EQ(ProgressStore::defaultDirectory(), fs::path(row.expected));
  }
}

TEST(ProgressStoreLocation, DefaultDirectoryIsNotCreated) {
  TempDir tmp{"racer-store"};
  EnvVar xdg("XDG_DATA_HOME", tmp.path().c_str());
  EXPECT_EQ(ProgressStore::defaultDirectory(), tmp.path() / "racer");
  // The parent directory exists, so the absence of "racer" means that asking for the path created
  // nothing.
  EXPECT_FALSE(fs::exists(tmp.path() / "racer"));
}

}  // namespace
}  // namespace racer
