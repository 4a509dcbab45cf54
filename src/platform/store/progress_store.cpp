#include "platform/store/progress_store.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <iterator>
#include <limits>
#include <random>
#include <system_error>
#include <utility>

#if defined(__unix__) || defined(__APPLE__)
#include <pwd.h>
#include <unistd.h>
#endif

#include "platform/core/log.h"
#include "platform/store/store_files.h"

namespace racer {
namespace fs = std::filesystem;

namespace {

using namespace store_files;

constexpr const char* kTag = "store";
// The journal: a write-ahead log, unless the build says otherwise. The browser build keeps the
// store in memory and copies all of its files to the browser's storage after every commit,
// where a log that grows until its checkpoint would be copied whole each time (web/sources.cmake).
#ifndef RACER_STORE_JOURNAL_MODE
#define RACER_STORE_JOURNAL_MODE "wal"
#endif
constexpr int kSchemaVersion = 1;

// Statement text, indexed by ProgressStore::Stmt. Keys and values are always bound, never spliced.
constexpr const char* kStatementSql[] = {
    "SELECT type, value FROM progress WHERE key = ?1",
    "INSERT INTO progress (key, type, value) VALUES (?1, ?2, ?3) "
    "ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value",
    "SELECT 1 FROM progress WHERE key = ?1",
    "DELETE FROM progress",
    "SELECT key, type, value FROM progress ORDER BY key",
    "BEGIN IMMEDIATE",
    "COMMIT",
    "ROLLBACK",
    "SAVEPOINT nested_batch",
    "RELEASE nested_batch",
    "ROLLBACK TO nested_batch",
    // Rewrites the first page, which carries the store's identity, in every commit (the value
    // is the schema version, unchanged).
    "PRAGMA user_version = 1",
};

// The value column has no declared type, so SQLite keeps whatever storage class we bind.
std::string createSchema(uint32_t identity) {
  return "BEGIN IMMEDIATE;"
         "CREATE TABLE IF NOT EXISTS progress ("
         "  key   TEXT PRIMARY KEY NOT NULL,"
         "  type  INTEGER NOT NULL CHECK (type IN (0, 1, 2)),"
         "  value"
         ") WITHOUT ROWID;"
         "PRAGMA user_version = " + std::to_string(kSchemaVersion) + ";"
         "PRAGMA application_id = " + std::to_string(int32_t(identity)) + ";"
         "COMMIT;";
}

// A random identity for a new store; never 0, which stores from before identities have.
uint32_t newIdentity() {
  std::random_device rd;
  uint32_t id = 0;
  while (id == 0) id = rd();
  return id;
}

bool isDamage(int rc) {
  // Extended result codes keep the primary code in the low byte: SQLITE_CORRUPT_INDEX is 779, and
  // 779 & 0xff is 11, SQLITE_CORRUPT.
  const int primary = rc & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// A write the file refuses for good: handled like damage (moved aside, a fresh file).
bool isUnwritable(int rc) { return (rc & 0xff) == SQLITE_READONLY; }

// Resets a statement when the scope using it ends, so a failed step never leaves it busy.
struct ResetOnExit {
  sqlite3_stmt* stmt;
  // A reset keeps the bound values, so each user of a statement binds all its parameters again
  // before stepping.
  ~ResetOnExit() {
    if (stmt) sqlite3_reset(stmt);
  }
};

void bindText(sqlite3_stmt* stmt, int index, std::string_view text) {
  // SQLITE_TRANSIENT makes SQLite copy the text, so the view may die before the step. The explicit
  // length means it needs no terminating NUL.
  sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

std::string columnText(sqlite3_stmt* stmt, int index) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, index));
  // Asked for after the text, because fetching the text may convert the value and this then gives
  // the length of the result.
  const int bytes = sqlite3_column_bytes(stmt, index);
  return text ? std::string(text, static_cast<size_t>(bytes)) : std::string();
}

// Runs a one-row statement and returns the first column as text. Returns the step result.
int firstRow(sqlite3* db, const char* sql, std::string& out) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
  // Copied before finalize, which frees the column's memory. If prepare failed, stmt is null,
  // finalize does nothing and the prepare error is returned.
  if (rc == SQLITE_ROW) out = columnText(stmt, 0);
  sqlite3_finalize(stmt);
  return rc;
}

// "with the 12 entries that could be read from it", or that nothing could be.
std::string keptText(size_t n) {
  if (n == 0) return "; nothing in it could be read.";
  return std::string(" with ") + (n == 1 ? "the 1 entry" : "the " + std::to_string(n) + " entries") +
         " that could be read from it.";
}

}  // namespace

fs::path ProgressStore::defaultDirectory() {
#if defined(__EMSCRIPTEN__)
  // The page's saves folder: filled from the browser's storage before the game starts and
  // copied back after every commit (web/browser_page.js).
  return "/saves";
#else
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
    const fs::path dir(xdg);
    // Relative values are invalid under the XDG rules and are ignored.
    if (dir.is_absolute()) return dir / "racer";
  }
  fs::path home;
  if (const char* env = std::getenv("HOME"); env && *env) home = env;
#if defined(__unix__) || defined(__APPLE__)
  if (home.empty()) {
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) home = pw->pw_dir;
  }
#endif
  if (home.empty()) {
    std::error_code ec;
    home = fs::temp_directory_path(ec);
  }
  return home / ".local" / "share" / "racer";
#endif
}

std::unique_ptr<ProgressStore> ProgressStore::open(const fs::path& dbFile) {
  std::unique_ptr<ProgressStore> store(new ProgressStore());
  store->path_ = dbFile;
  store->startFile({});
  return store;
}

std::unique_ptr<ProgressStore> ProgressStore::openInMemory() {
  std::unique_ptr<ProgressStore> store(new ProgressStore());
  store->connectMemory();
  return store;
}

ProgressStore::~ProgressStore() {
  disconnect();
}

void ProgressStore::startFile(std::string damage) {
  std::string reason = std::move(damage);
  Connect result = Connect::Damaged;
  if (reason.empty()) {
    bool unclean = false;
    result = inspectFiles(reason, unclean);
    if (result == Connect::Ok) result = connect(path_, reason, unclean);
  }
  if (result == Connect::Damaged) {
    disconnect();
    std::string moveError;
    const fs::path aside = moveAside(path_, moveError);
    // Read back from the copy kept aside or, when it could not be moved, from the file itself.
    const fs::path from = aside.empty() ? path_ : aside;
    std::vector<Entry> kept = salvage(from, withSuffix(from, "-wal"));
    if (aside.empty()) {
      Log::error(kTag, "Progress database " + quoted(path_) + " is damaged (" + reason +
                           ") and could not be moved aside (" + moveError +
                           "); progress is kept in memory only this session" + keptText(kept.size()));
      path_.clear();
      connectMemory();
      restore(kept);
      recovered_ = true;
      return;
    }
    std::string freshReason;
    result = connect(path_, freshReason, false);
    if (result == Connect::Ok) {
      restore(kept);
      recovered_ = true;
      Log::warning(kTag, "Progress database " + quoted(path_) + " was damaged (" + reason +
                             "); moved it to " + quoted(aside) + " and started a fresh one" +
                             keptText(kept.size()));
      return;
    }
    reason = freshReason;
  }
  if (result != Connect::Ok) {
    disconnect();
    Log::error(kTag, "Could not open progress database " + quoted(path_) + " (" + reason +
                         "); progress is kept in memory only this session.");
    path_.clear();
    connectMemory();
    restore(pendingRestore_);
    pendingRestore_.clear();
    return;
  }
  restore(pendingRestore_);
  pendingRestore_.clear();
}

void ProgressStore::connectMemory() {
  std::string reason;
  if (connect({}, reason, false) != Connect::Ok) {
    disconnect();
    Log::error(kTag, "Could not create an in-memory progress store (" + reason +
                         "); progress will not be kept.");
  }
}

ProgressStore::Connect ProgressStore::inspectFiles(std::string& reason, bool& unclean) {
  const fs::path wal = withSuffix(path_, "-wal");
  for (const char* suffix : {"", "-wal", "-shm"}) {
    const fs::path p = withSuffix(path_, suffix);
    if (std::string kind = kindProblem(p); !kind.empty()) {
      reason = p.filename().string() + " " + kind;
      return Connect::Damaged;
    }
  }
  std::error_code ec;
  const bool haveMain = fs::exists(path_, ec);
  const bool haveLog = fs::exists(wal, ec) && fs::file_size(wal, ec) > 0;
  const bool emptyMain = haveMain && fs::file_size(path_, ec) == 0;
  if (haveLog && (!haveMain || emptyMain)) {
    // SQLite would delete a log beside a missing or empty database, with every commit in it.
    pendingRestore_ = salvage(haveMain ? path_ : fs::path(), wal);
    std::string error;
    const fs::path aside = setAside(wal, "orphaned", error);
    fs::remove(withSuffix(path_, "-shm"), ec);
    if (aside.empty()) {
      reason = "a write-ahead log without its database could not be moved aside: " + error;
      return Connect::Unavailable;
    }
    Log::warning(kTag, "Found a write-ahead log without its database beside " + quoted(path_) +
                           "; moved it to " + quoted(aside) + " and started a fresh store" +
                           keptText(pendingRestore_.size()));
    return Connect::Ok;
  }
  if (!haveMain) return Connect::Ok;

  Header header;
  if (std::string problem = headerProblem(path_, haveLog, header); !problem.empty()) {
    reason = problem;
    return Connect::Damaged;
  }
  if (haveLog) {
    std::string why;
    if (inspectLog(wal, header, why) == LogVerdict::Foreign) {
      std::string error;
      const fs::path aside = setAside(wal, "foreign", error);
      if (aside.empty()) {
        reason = "a write-ahead log that is not its own could not be moved aside: " + error;
        return Connect::Unavailable;
      }
      fs::remove(withSuffix(path_, "-shm"), ec);
      Log::warning(kTag, "The write-ahead log beside " + quoted(path_) + " does not belong to it (" +
                             why + "); moved it to " + quoted(aside) +
                             " and opened the database as it is.");
    } else {
      unclean = true;  // the last session did not close the store
    }
  }
  if (pathTaken(withSuffix(path_, "-journal"))) unclean = true;
  return Connect::Ok;
}

ProgressStore::Connect ProgressStore::connect(const fs::path& file, std::string& reason,
                                              bool unclean) {
  const bool memory = file.empty();
  if (!memory && file.has_parent_path()) {
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    if (ec) {
      reason = "cannot create directory " + quoted(file.parent_path()) + ": " + ec.message();
      return Connect::Unavailable;
    }
  }

  const std::string name = memory ? std::string(":memory:") : file.string();
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  int rc = sqlite3_open_v2(name.c_str(), &db_, flags, nullptr);
  const auto fail = [&](int code, std::string what) {
    reason = what + ": " + (db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code));
    if (isUnwritable(code)) return Connect::Damaged;
    return isDamage(code) ? Connect::Damaged : Connect::Unavailable;
  };
  if (rc != SQLITE_OK) return fail(rc, "open failed");
  sqlite3_extended_result_codes(db_, 1);
  // Closing would write the log back into the file: a file found damaged must be moved aside
  // exactly as it was, so that only happens once the file is accepted (below).
  sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  if (!memory && sqlite3_db_readonly(db_, "main") == 1) {
    reason = "the file cannot be written";
    return Connect::Damaged;
  }
  sqlite3_busy_timeout(db_, 2000);

  if (!memory) {
    // Checks only read, so a file that turns out damaged is moved aside exactly as it was. The
    // full check also compares keys with their order and constraints, which a flipped byte in
    // a record can break while the quick check passes; it runs after a session that did not
    // close the store.
    for (const char* check : {"PRAGMA quick_check", "PRAGMA integrity_check"}) {
      std::string result;
      rc = firstRow(db_, check, result);
      if (rc != SQLITE_ROW) return fail(rc, "integrity check failed");
      if (result != "ok") {
        // The first line of a report may only name the database ("*** in database main ***").
        if (result.rfind("***", 0) == 0 && result.find('\n') != std::string::npos)
          result = result.substr(result.find('\n') + 1);
        reason = "integrity check: " + result.substr(0, result.find('\n'));
        return Connect::Damaged;
      }
      if (!unclean) break;
    }
  }

  // Layout: either an empty database, which gets our schema, or exactly our table.
  std::vector<std::string> tables;
  int version = 0;
  uint32_t identity = 0;
  {
    sqlite3_stmt* stmt = nullptr;
    rc = sqlite3_prepare_v2(db_,
                            "SELECT name FROM sqlite_schema WHERE type IN ('table', 'view') AND "
                            "name NOT LIKE 'sqlite\\_%' ESCAPE '\\'",
                            -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
      while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) tables.push_back(columnText(stmt, 0));
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) return fail(rc, "cannot read the schema");

    std::string text;
    rc = firstRow(db_, "PRAGMA user_version", text);
    if (rc != SQLITE_ROW) return fail(rc, "cannot read the schema version");
    version = std::atoi(text.c_str());
    rc = firstRow(db_, "PRAGMA application_id", text);
    if (rc != SQLITE_ROW) return fail(rc, "cannot read the store's identity");
    identity = uint32_t(std::atoll(text.c_str()));
  }

  if (!tables.empty()) {
    std::string layout;
    if (tables.size() == 1 && tables[0] == "progress") {
      sqlite3_stmt* stmt = nullptr;
      rc = sqlite3_prepare_v2(db_, "SELECT name, type, pk FROM pragma_table_info('progress')", -1,
                              &stmt, nullptr);
      if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
          layout += columnText(stmt, 0) + ":" + columnText(stmt, 1) + ":" +
                    std::to_string(sqlite3_column_int(stmt, 2)) + ",";
      }
      sqlite3_finalize(stmt);
      if (rc != SQLITE_DONE) return fail(rc, "cannot read the table layout");
    }
    if (layout != "key:TEXT:1,type:INTEGER:0,value::0," || version != kSchemaVersion) {
      reason = "unexpected table layout";
      return Connect::Damaged;
    }
    // Every value must be one of ours: a key with a value of another kind, out of range or
    // too long is damage, and the rest is read back into a fresh file.
    sqlite3_stmt* stmt = nullptr;
    rc = sqlite3_prepare_v2(db_, "SELECT key, type, value FROM progress", -1, &stmt, nullptr);
    int unreadable = 0;
    if (rc == SQLITE_OK) {
      while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        Entry e;
        if (sqlite3_column_type(stmt, 0) != SQLITE_TEXT ||
            size_t(sqlite3_column_bytes(stmt, 0)) > kMaxKeyBytes || !decodeValue(stmt, 1, e))
          ++unreadable;
      }
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) return fail(rc, "cannot read the entries");
    if (unreadable > 0) {
      reason = std::to_string(unreadable) + (unreadable == 1 ? " entry is" : " entries are") +
               " not a value the store writes";
      return Connect::Damaged;
    }
  }

  if (!memory) {
    std::string mode;
    rc = firstRow(db_, "PRAGMA journal_mode = " RACER_STORE_JOURNAL_MODE, mode);
    if (rc != SQLITE_ROW) return fail(rc, "cannot set the journal mode");
    if (mode != RACER_STORE_JOURNAL_MODE)
      Log::info(kTag, "Progress database uses journal mode '" + mode + "' (" RACER_STORE_JOURNAL_MODE
                      " unavailable).");
    rc = sqlite3_exec(db_, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc, "cannot set synchronous mode");
  }
  if (tables.empty()) {
    // Another process could be creating it at the same moment; IF NOT EXISTS keeps that benign.
    rc = sqlite3_exec(db_, createSchema(newIdentity()).c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc, "cannot create the table");
  } else if (!memory) {
    // A store that opens but cannot be written would lose every change of the session: try a
    // write now (it also gives a store from before identities its own).
    std::string sql = "BEGIN IMMEDIATE; PRAGMA user_version = " + std::to_string(kSchemaVersion) + ";";
    if (identity == 0) sql += "PRAGMA application_id = " + std::to_string(int32_t(newIdentity())) + ";";
    sql += "COMMIT;";
    rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
      if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      return fail(rc, "the file cannot be written");
    }
  }

  static_assert(std::size(kStatementSql) == static_cast<size_t>(Stmt::Count));
  for (int i = 0; i < static_cast<int>(Stmt::Count); ++i) {
    rc = sqlite3_prepare_v3(db_, kStatementSql[i], -1, SQLITE_PREPARE_PERSISTENT, &stmts_[i],
                            nullptr);
    if (rc != SQLITE_OK) return fail(rc, "cannot prepare statements");
  }
  sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  return Connect::Ok;
}

void ProgressStore::disconnect() {
  // Statements go before the connection: sqlite3_close_v2 keeps a connection alive while any
  // statement is left. Finalizing null is harmless, so this may run twice.
  for (auto& stmt : stmts_) {
    sqlite3_finalize(stmt);
    stmt = nullptr;
  }
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

void ProgressStore::restore(const std::vector<Entry>& entries) {
  if (entries.empty() || !db_) return;
  // One commit of its own, also when damage was found inside a batch (which restarts after).
  const int depth = std::exchange(batchDepth_, 0);
  int rc = commitChange([&] {
    for (const Entry& e : entries) {
      const int written = stepWrite(e);
      if (written != SQLITE_DONE) return written;
    }
    return int(SQLITE_DONE);
  });
  if (rc == SQLITE_DONE) committed();
  else Log::error(kTag, std::string("Could not write back the entries read from the damaged store: ") + sqlite3_errmsg(db_));
  batchDepth_ = depth;
}

void ProgressStore::recoverFromDamage(const std::string& reason) {
  // Writes since the batch began went into the damaged file and are lost with it; later writes of
  // the same batch still land together in the fresh one.
  const int depth = batchDepth_;
  disconnect();
  startFile(reason.empty() ? std::string("damaged") : reason);
  // Rebuilds the nesting so that each Batch still open finds its own level to end: depth 3 runs
  // one BEGIN and two SAVEPOINTs.
  if (depth > 0) {
    runStatement(Stmt::Begin, "restart the open batch");
    for (int i = 1; i < depth; ++i) runStatement(Stmt::Savepoint, "restart the open batch");
  }
}

int ProgressStore::step(Stmt which) {
  sqlite3_stmt* stmt = db_ ? stmts_[static_cast<int>(which)] : nullptr;
  if (!stmt) return SQLITE_MISUSE;
  ResetOnExit reset{stmt};
  return sqlite3_step(stmt);
}

bool ProgressStore::runStatement(Stmt which, std::string_view context) {
  if (!db_ || !stmts_[static_cast<int>(which)]) return false;
  const int rc = step(which);
  if (rc == SQLITE_DONE || rc == SQLITE_ROW) return true;
  Log::error(kTag, "Progress store could not " + std::string(context) + ": " + sqlite3_errmsg(db_));
  return false;
}

int ProgressStore::commitChange(const std::function<int()>& change) {
  if (batchDepth_ > 0) return change();  // the batch commits it
  int rc = step(Stmt::Begin);
  if (rc == SQLITE_DONE) rc = change();
  if (rc == SQLITE_DONE) rc = step(Stmt::Touch);
  if (rc == SQLITE_DONE || rc == SQLITE_ROW) rc = step(Stmt::Commit);
  if (rc != SQLITE_DONE && db_ && !sqlite3_get_autocommit(db_)) step(Stmt::Rollback);
  return rc;
}

void ProgressStore::committed() {
  if (batchDepth_ == 0 && commitListener_) commitListener_(*this);
}

bool ProgressStore::find(std::string_view key, Entry& out) const {
  sqlite3_stmt* stmt = db_ ? stmts_[static_cast<int>(Stmt::Get)] : nullptr;
  if (!stmt) return false;
  ResetOnExit reset{stmt};
  bindText(stmt, 1, key);
  const int rc = sqlite3_step(stmt);
  if (rc == SQLITE_DONE) return false;
  if (rc != SQLITE_ROW) {
    // The message is read before reset goes out of scope, while it still describes this step.
    Log::error(kTag, "Could not read '" + std::string(key) + "': " + sqlite3_errmsg(db_));
    return false;
  }
  return decodeValue(stmt, 0, out);
}

std::optional<ProgressStore::Entry> ProgressStore::entry(std::string_view key) const {
  Entry e;
  if (!find(key, e)) return std::nullopt;
  e.key = std::string(key);
  return e;
}

// Types are not converted: a key saved with setFloat gives the default here, even if its value is
// whole.
int32_t ProgressStore::getInt(std::string_view key, int32_t defaultValue) const {
  Entry e;
  return find(key, e) && e.type == Entry::Type::Int ? e.i : defaultValue;
}

float ProgressStore::getFloat(std::string_view key, float defaultValue) const {
  Entry e;
  return find(key, e) && e.type == Entry::Type::Float ? e.f : defaultValue;
}

std::string ProgressStore::getString(std::string_view key, std::string_view defaultValue) const {
  Entry e;
  return find(key, e) && e.type == Entry::Type::String ? e.s : std::string(defaultValue);
}

// Looks for the row only, so it can be true for a row that decodeValue rejects and the getters
// report as missing.
bool ProgressStore::hasKey(std::string_view key) const {
  sqlite3_stmt* stmt = db_ ? stmts_[static_cast<int>(Stmt::Has)] : nullptr;
  if (!stmt) return false;
  ResetOnExit reset{stmt};
  bindText(stmt, 1, key);
  return sqlite3_step(stmt) == SQLITE_ROW;
}

std::vector<ProgressStore::Entry> ProgressStore::entries() const {
  std::vector<Entry> out;
  sqlite3_stmt* stmt = db_ ? stmts_[static_cast<int>(Stmt::List)] : nullptr;
  if (!stmt) return out;
  ResetOnExit reset{stmt};
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    Entry e;
    e.key = columnText(stmt, 0);
    // A row that cannot be decoded is left out. If a later step fails, the entries read so far are
    // still returned.
    if (decodeValue(stmt, 1, e)) out.push_back(std::move(e));
  }
  if (rc != SQLITE_DONE)
    Log::error(kTag, std::string("Could not list progress entries: ") + sqlite3_errmsg(db_));
  return out;
}

fs::path ProgressStore::keepCopy(std::string_view label) {
  if (!db_ || inMemory()) return {};
  const fs::path target = freeName(withSuffix(path_, "." + std::string(label) + "-" + utcStamp()));
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db_, "VACUUM INTO ?1", -1, &stmt, nullptr);
  if (rc == SQLITE_OK) {
    bindText(stmt, 1, target.string());
    rc = sqlite3_step(stmt);
  }
  sqlite3_finalize(stmt);
  if (rc != SQLITE_DONE) {
    Log::error(kTag, "Could not keep a copy of the progress database in " + quoted(target) + ": " +
                         sqlite3_errmsg(db_));
    return {};
  }
  return target;
}

// The upsert replaces type and value together, so a key that held a string becomes an int.
void ProgressStore::setInt(std::string_view key, int32_t value) {
  Entry e{std::string(key), Entry::Type::Int, value, 0.0f, {}};
  write(e);
}

void ProgressStore::setFloat(std::string_view key, float value) {
  Entry e{std::string(key), Entry::Type::Float, 0, value, {}};
  write(e);
}

void ProgressStore::setString(std::string_view key, std::string_view value) {
  Entry e{std::string(key), Entry::Type::String, 0, 0.0f, std::string(value)};
  write(e);
}

// Returns the raw SQLite code without logging, so write can decide whether to recover and try
// again. The type numbers 0, 1 and 2 must match decodeValue and the table's CHECK.
int ProgressStore::stepWrite(const Entry& entry) {
  sqlite3_stmt* stmt = db_ ? stmts_[static_cast<int>(Stmt::Set)] : nullptr;
  if (!stmt) return SQLITE_MISUSE;
  ResetOnExit reset{stmt};
  bindText(stmt, 1, entry.key);
  switch (entry.type) {
    case Entry::Type::Int:
      sqlite3_bind_int(stmt, 2, 0);
      sqlite3_bind_int(stmt, 3, entry.i);
      break;
    case Entry::Type::Float:
      sqlite3_bind_int(stmt, 2, 1);
      // Every float fits a double exactly, so the cast back in decodeValue gives the same value.
      sqlite3_bind_double(stmt, 3, static_cast<double>(entry.f));
      break;
    case Entry::Type::String:
      sqlite3_bind_int(stmt, 2, 2);
      bindText(stmt, 3, entry.s);
      break;
  }
  return sqlite3_step(stmt);
}

void ProgressStore::write(const Entry& entry) {
  if (!db_) return;
  if (entry.key.size() > kMaxKeyBytes || entry.s.size() > kMaxValueBytes) {
    Log::error(kTag, "Could not save '" + entry.key.substr(0, 64) + "': keys may be " +
                         std::to_string(kMaxKeyBytes) + " bytes and texts " +
                         std::to_string(kMaxValueBytes) + " bytes at most");
    return;
  }
  auto change = [&] { return stepWrite(entry); };
  int rc = commitChange(change);
  if (rc == SQLITE_DONE) return committed();
  if ((isDamage(rc) || isUnwritable(rc)) && !inMemory()) {
    recoverFromDamage(sqlite3_errmsg(db_));
    rc = commitChange(change);
    if (rc == SQLITE_DONE) return committed();
  }
  Log::error(kTag,
             "Could not save '" + entry.key + "': " + (db_ ? sqlite3_errmsg(db_) : "no database"));
}

void ProgressStore::deleteAll() {
  if (!db_) return;
  const int rc = commitChange([&] { return step(Stmt::DeleteAll); });
  if (rc == SQLITE_DONE) return committed();
  if ((isDamage(rc) || isUnwritable(rc)) && !inMemory()) {
    // A fresh file holds what could be read of the damaged one; empty it as was asked.
    recoverFromDamage(sqlite3_errmsg(db_));
    if (commitChange([&] { return step(Stmt::DeleteAll); }) == SQLITE_DONE) committed();
    return;
  }
  Log::error(kTag, std::string("Could not delete all progress: ") + sqlite3_errmsg(db_));
}

void ProgressStore::beginBatch(bool& nested) {
  nested = batchDepth_ > 0;
  // Counted even if the statement below fails, so beginBatch and endBatch stay in balance;
  // endBatch then finds no transaction and stops.
  ++batchDepth_;
  runStatement(nested ? Stmt::Savepoint : Stmt::Begin, "begin a batch");
}

void ProgressStore::endBatch(bool nested, bool keep) {
  --batchDepth_;
  if (!db_ || sqlite3_get_autocommit(db_)) return;  // the transaction never started or is gone
  if (nested) {
    if (!keep) runStatement(Stmt::RollbackTo, "roll back a batch");
    runStatement(Stmt::Release, "finish a batch");
    return;
  }
  if (!keep) {
    runStatement(Stmt::Rollback, "roll back a batch");
    return;
  }
  int rc = step(Stmt::Touch);
  if (rc == SQLITE_DONE || rc == SQLITE_ROW) rc = step(Stmt::Commit);
  if (rc == SQLITE_DONE) return committed();
  const std::string message = sqlite3_errmsg(db_);
  if ((isDamage(rc) || isUnwritable(rc)) && !inMemory()) {
    recoverFromDamage(message);
  } else {
    Log::error(kTag, "Could not save a batch of progress: " + message);
    if (!sqlite3_get_autocommit(db_)) runStatement(Stmt::Rollback, "roll back a batch");
  }
}

ProgressStore::Batch::Batch(ProgressStore& store)
    : store_(store), uncaughtAtStart_(std::uncaught_exceptions()) {
  store_.beginBatch(nested_);
}

ProgressStore::Batch::~Batch() {
  // More uncaught exceptions than at the start means the scope is being unwound, so the batch is
  // rolled back. Comparing counts lets a batch created during an unwinding still be kept: 1 at the
  // start and 1 at the end is a normal exit.
  if (open_) store_.endBatch(nested_, std::uncaught_exceptions() <= uncaughtAtStart_);
}

void ProgressStore::Batch::commit() {
  if (!open_) return;
  // Cleared before ending, so neither a second commit nor the destructor ends the same batch
  // again.
  open_ = false;
  store_.endBatch(nested_, true);
}

}  // namespace racer
