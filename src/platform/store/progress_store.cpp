/*
 * Keeps typed key/value progress in one SQLite table. startFile calls connect, which checks,
 * configures and prepares the database; a damaged file is renamed away and replaced, and an
 * unavailable one gives way to memory. Reads go through find and decodeValue, writes through write
 * and stepWrite, sharing prepared statements that must be reset after each use. Batches nest by
 * batchDepth_: the outermost is a transaction, inner ones are savepoints. Damage found while
 * writing leads back to startFile.
 */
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
#include <system_error>

#if defined(__unix__) || defined(__APPLE__)
#include <pwd.h>
#include <unistd.h>
#endif

#include "platform/core/log.h"

namespace racer {
namespace fs = std::filesystem;

namespace {

constexpr const char* kTag = "store";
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
};

// The value column has no declared type, so SQLite keeps whatever storage class we bind.
constexpr const char* kCreateSchema =
    "BEGIN IMMEDIATE;"
    "CREATE TABLE IF NOT EXISTS progress ("
    "  key   TEXT PRIMARY KEY NOT NULL,"
    "  type  INTEGER NOT NULL CHECK (type IN (0, 1, 2)),"
    "  value"
    ") WITHOUT ROWID;"
    "PRAGMA user_version = 1;"  // kSchemaVersion
    "COMMIT;";

bool isDamage(int rc) {
  // Extended result codes keep the primary code in the low byte: SQLITE_CORRUPT_INDEX is 779, and
  // 779 & 0xff is 11, SQLITE_CORRUPT.
  const int primary = rc & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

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

// Reads the (type, value) columns starting at `first` into `out`; false for a row we do not
// understand, which reads as missing.
bool decodeValue(sqlite3_stmt* stmt, int first, ProgressStore::Entry& out) {
  using Type = ProgressStore::Entry::Type;
  const int value = first + 1;
  switch (sqlite3_column_int(stmt, first)) {
    case 0: {
      const sqlite3_int64 v = sqlite3_column_int64(stmt, value);
      // The range is tested before narrowing: a stored 3000000000 reads as missing instead of
      // wrapping to a negative number.
      if (sqlite3_column_type(stmt, value) != SQLITE_INTEGER ||
          v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
        return false;
      out.type = Type::Int;
      out.i = static_cast<int32_t>(v);
      return true;
    }
    case 1:
      out.type = Type::Float;
      // SQLite stores a bound NaN as NULL.
      out.f = sqlite3_column_type(stmt, value) == SQLITE_NULL
                  ? std::numeric_limits<float>::quiet_NaN()
                  : static_cast<float>(sqlite3_column_double(stmt, value));
      return true;
    case 2:
      out.type = Type::String;
      out.s = columnText(stmt, value);
      return true;
    default:
      return false;
  }
}

std::string quoted(const fs::path& p) {
  return "'" + p.string() + "'";
}

std::string utcStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &utc);
  return text;
}

fs::path withSuffix(const fs::path& p, std::string_view suffix) {
  fs::path out = p;
  // += extends the file name itself ("a.db" becomes "a.db-wal"), where / would make a child path.
  out += std::string(suffix);
  return out;
}

bool pathTaken(const fs::path& p) {
  std::error_code ec;
  // symlink_status does not follow links, so a dangling link counts as taken. A path whose status
  // cannot be read counts as free.
  return fs::symlink_status(p, ec).type() != fs::file_type::not_found && !ec;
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

// A missing or empty file is a new database; anything else must start with SQLite's header.
bool headerLooksValid(const fs::path& file) {
  std::FILE* f = std::fopen(file.c_str(), "rb");
  if (!f) return true;  // missing, or unreadable: SQLite reports that properly
  static constexpr char kHeader[] = "SQLite format 3";  // 16 bytes with the NUL
  char head[sizeof kHeader] = {};
  const size_t got = std::fread(head, 1, sizeof head, f);
  std::fclose(f);
  // A file of 1 to 15 bytes fails both tests and counts as damaged; it is too short to hold the
  // header.
  return got == 0 || (got == sizeof head && std::equal(head, head + sizeof head, kHeader));
}

// The companions SQLite keeps beside the main file. A stale WAL or hot journal left next to a
// fresh database would be replayed into it, so they move together with the damaged file.
constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};

// Renames `file` (and companions) to `file.damaged-<UTC stamp>[-N]`. Returns the new main path,
// or an empty path with `error` set.
fs::path moveAside(const fs::path& file, std::string& error) {
  const fs::path base = withSuffix(file, ".damaged-" + utcStamp());
  fs::path target = base;
  // The stamp only resolves seconds, so a second damaged file within the same second gets "-2",
  // the next "-3".
  for (int n = 2; pathTaken(target) || pathTaken(withSuffix(target, "-wal")); ++n)
    target = withSuffix(base, "-" + std::to_string(n));

  std::error_code ec;
  // The main file goes first: if this fails, nothing has moved and the companions still sit beside
  // their database.
  fs::rename(file, target, ec);
  if (ec) {
    error = ec.message();
    return {};
  }
  for (const char* companion : kCompanions) {
    const fs::path from = withSuffix(file, companion);
    if (!pathTaken(from)) continue;
    fs::rename(from, withSuffix(target, companion), ec);
    if (ec) {
      // Leaving it would taint the fresh database; dropping it loses nothing we could read.
      fs::remove(from, ec);
    }
  }
  return target;
}

}  // namespace

fs::path ProgressStore::defaultDirectory() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
    const fs::path dir(xdg);
    // Relative values are invalid under the XDG rules and are ignored.
    if (dir.is_absolute()) return dir / "racer";
  }
  fs::path home;
  if (const char* env = std::getenv("HOME"); env && *env) home = env;
#if defined(__unix__) || defined(__APPLE__)
  // HOME can be unset, so the user database is asked next.
  if (home.empty()) {
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) home = pw->pw_dir;
  }
#endif
  // Last resort. If there is no temporary directory either, home stays empty and the result is a
  // path relative to the working directory.
  if (home.empty()) {
    std::error_code ec;
    home = fs::temp_directory_path(ec);
  }
  return home / ".local" / "share" / "racer";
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
  // A non-empty damage means the caller has already met the corruption, so the first connect is
  // skipped and the file goes straight to being moved aside.
  Connect result = reason.empty() ? connect(path_, reason) : Connect::Damaged;
  if (result == Connect::Damaged) {
    // connect may fail with a handle open and some statements prepared; they are released before
    // the file is renamed.
    disconnect();
    std::string moveError;
    const fs::path aside = moveAside(path_, moveError);
    if (aside.empty()) {
      Log::error(kTag, "Progress database " + quoted(path_) + " is damaged (" + reason +
                           ") and could not be moved aside (" + moveError +
                           "); progress is kept in memory only this session.");
      path_.clear();
      connectMemory();
      return;
    }
    Log::warning(kTag, "Progress database " + quoted(path_) + " was damaged (" + reason +
                           "); moved it to " + quoted(aside) + " and started a fresh one.");
    // Tried once more only. If the fresh file also reports damage, the test below falls back to
    // memory, so this cannot loop.
    result = connect(path_, reason);
  }
  if (result != Connect::Ok) {
    disconnect();
    Log::error(kTag, "Could not open progress database " + quoted(path_) + " (" + reason +
                         "); progress is kept in memory only this session.");
    path_.clear();
    connectMemory();
  }
}

void ProgressStore::connectMemory() {
  std::string reason;
  if (connect({}, reason) != Connect::Ok) {
    // Leaves db_ null. The other methods test for that: reads then give their defaults and writes
    // are dropped.
    disconnect();
    Log::error(kTag, "Could not create an in-memory progress store (" + reason +
                         "); progress will not be kept.");
  }
}

// On any result but Ok, db_ and some statements may be left set, and the caller must call
// disconnect. Damaged makes startFile replace the file; Unavailable leaves it where it is, since
// the data may be fine.
ProgressStore::Connect ProgressStore::connect(const fs::path& file, std::string& reason) {
  const bool memory = file.empty();
  if (!memory && file.has_parent_path()) {
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    if (ec) {
      reason = "cannot create directory " + quoted(file.parent_path()) + ": " + ec.message();
      return Connect::Unavailable;
    }
  }

  if (!memory && !headerLooksValid(file)) {
    // Caught before SQLite opens it, which would discard companions it cannot make sense of.
    reason = "not a database file";
    return Connect::Damaged;
  }

  const std::string name = memory ? std::string(":memory:") : file.string();
  // NOMUTEX turns off SQLite's own locking of the connection, so a store must not be used by two
  // threads at once.
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  int rc = sqlite3_open_v2(name.c_str(), &db_, flags, nullptr);
  const auto fail = [&](int code, std::string what) {
    // sqlite3_open_v2 usually gives a handle even when it fails, and the detailed message lives
    // there; without one, only the code's general text is available.
    reason = what + ": " + (db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code));
    return isDamage(code) ? Connect::Damaged : Connect::Unavailable;
  };
  if (rc != SQLITE_OK) return fail(rc, "open failed");
  sqlite3_extended_result_codes(db_, 1);
  // SQLite can fall back to read-only access when the file is not writable. Saves would then fail
  // one by one, so the store goes to memory instead.
  if (!memory && sqlite3_db_readonly(db_, "main") == 1) {
    reason = "the file is read-only";
    return Connect::Unavailable;
  }
  // Waits up to two seconds for another connection's lock before a step fails with SQLITE_BUSY.
  sqlite3_busy_timeout(db_, 2000);

  if (!memory) {
    // Checks only read, so a file that turns out damaged is moved aside exactly as it was.
    std::string check;
    // quick_check gives the single row "ok" or one row per problem; the first problem is enough
    // for the log.
    rc = firstRow(db_, "PRAGMA quick_check", check);
    if (rc != SQLITE_ROW) return fail(rc, "integrity check failed");
    if (check != "ok") {
      reason = "integrity check: " + check;
      return Connect::Damaged;
    }
  }

  // Layout: either an empty database, which gets our schema, or exactly our table.
  std::vector<std::string> tables;
  int version = 0;
  {
    sqlite3_stmt* stmt = nullptr;
    // An unescaped underscore in LIKE matches any character, hence the escape. Views are listed
    // too, so a file holding only views is not taken for an empty database.
    rc = sqlite3_prepare_v2(db_,
                            "SELECT name FROM sqlite_schema WHERE type IN ('table', 'view') AND "
                            "name NOT LIKE 'sqlite\\_%' ESCAPE '\\'",
                            -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
      while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) tables.push_back(columnText(stmt, 0));
    }
    sqlite3_finalize(stmt);
    // Success ends the loop with SQLITE_DONE; a failed prepare or step leaves its own code in rc,
    // so one test covers both.
    if (rc != SQLITE_DONE) return fail(rc, "cannot read the schema");

    std::string text;
    rc = firstRow(db_, "PRAGMA user_version", text);
    if (rc != SQLITE_ROW) return fail(rc, "cannot read the schema version");
    version = std::atoi(text.c_str());
  }

  if (!tables.empty()) {
    std::string layout;
    // With other tables present layout stays empty and fails the comparison below, so both cases
    // share one message.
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
    // Each column adds name:type:pk, in table order. value has no declared type, which leaves
    // nothing between its two colons.
    if (layout != "key:TEXT:1,type:INTEGER:0,value::0," || version != kSchemaVersion) {
      reason = "unexpected table layout";
      return Connect::Damaged;
    }
  }

  if (!memory) {
    std::string mode;
    rc = firstRow(db_, "PRAGMA journal_mode = WAL", mode);
    if (rc != SQLITE_ROW) return fail(rc, "cannot set the journal mode");
    if (mode != "wal")
      Log::info(kTag, "Progress database uses journal mode '" + mode + "' (WAL unavailable).");
    // With FULL, SQLite syncs the WAL at each commit, so a saved value survives a power cut. Each
    // write outside a batch pays for its own sync.
    rc = sqlite3_exec(db_, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc, "cannot set synchronous mode");
  }
  // The table and its version are written in one transaction, so a crash cannot leave a table
  // without the version that the check above demands.
  if (tables.empty()) {
    // Another process could be creating it at the same moment; IF NOT EXISTS keeps that benign.
    rc = sqlite3_exec(db_, kCreateSchema, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc, "cannot create the table");
  }

  // Only the count is checked here. The order of the SQL texts must follow the enum by hand, or a
  // call would run the wrong statement.
  static_assert(std::size(kStatementSql) == static_cast<size_t>(Stmt::Count));
  for (int i = 0; i < static_cast<int>(Stmt::Count); ++i) {
    // Comes after the table is created, because SQLite compiles a statement against the existing
    // schema.
    rc = sqlite3_prepare_v3(db_, kStatementSql[i], -1, SQLITE_PREPARE_PERSISTENT, &stmts_[i],
                            nullptr);
    if (rc != SQLITE_OK) return fail(rc, "cannot prepare statements");
  }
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

bool ProgressStore::runStatement(Stmt which, std::string_view context) {
  sqlite3_stmt* stmt = db_ ? stmts_[static_cast<int>(which)] : nullptr;
  // With no database this fails without a log line, as the failed open has already been logged.
  if (!stmt) return false;
  ResetOnExit reset{stmt};
  const int rc = sqlite3_step(stmt);
  if (rc == SQLITE_DONE || rc == SQLITE_ROW) return true;
  Log::error(kTag, "Progress store could not " + std::string(context) + ": " + sqlite3_errmsg(db_));
  return false;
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
  int rc = stepWrite(entry);
  if (rc == SQLITE_DONE) return;
  if (isDamage(rc) && !inMemory()) {
    // The message is copied into a temporary string before the call, which closes the connection
    // that owns it. The write is then repeated once on whatever database startFile left.
    recoverFromDamage(sqlite3_errmsg(db_));
    rc = stepWrite(entry);
    if (rc == SQLITE_DONE) return;
  }
  Log::error(kTag,
             "Could not save '" + entry.key + "': " + (db_ ? sqlite3_errmsg(db_) : "no database"));
}

void ProgressStore::deleteAll() {
  if (!db_) return;
  sqlite3_stmt* stmt = stmts_[static_cast<int>(Stmt::DeleteAll)];
  int rc;
  {
    // The inner scope makes the reset happen before recovery, which finalizes this statement;
    // resetting it afterwards would touch freed memory.
    ResetOnExit reset{stmt};
    rc = sqlite3_step(stmt);
  }
  if (rc == SQLITE_DONE) return;
  if (isDamage(rc) && !inMemory()) {
    // A fresh file is empty, which is what was asked for.
    recoverFromDamage(sqlite3_errmsg(db_));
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
  // Lowered first, so that recovery from a failed outermost commit sees depth 0 and does not open
  // a new transaction nobody would end.
  --batchDepth_;
  // Autocommit is on when no transaction is open, for example after BEGIN timed out; the writes
  // were then saved one by one and there is nothing to end.
  if (!db_ || sqlite3_get_autocommit(db_)) return;  // the transaction never started or is gone
  if (nested) {
    // ROLLBACK TO undoes the changes but leaves the savepoint on the stack, so RELEASE must follow
    // in both cases. All levels share one name and SQLite picks the newest, so batches must end in
    // reverse order of opening.
    if (!keep) runStatement(Stmt::RollbackTo, "roll back a batch");
    runStatement(Stmt::Release, "finish a batch");
    return;
  }
  if (!keep) {
    runStatement(Stmt::Rollback, "roll back a batch");
    return;
  }
  sqlite3_stmt* stmt = stmts_[static_cast<int>(Stmt::Commit)];
  int rc;
  {
    ResetOnExit reset{stmt};
    rc = sqlite3_step(stmt);
  }
  if (rc == SQLITE_DONE) return;
  // Copied now, because recovery closes the connection and a later statement replaces its message.
  const std::string message = sqlite3_errmsg(db_);
  if (isDamage(rc) && !inMemory()) {
    recoverFromDamage(message);
  } else {
    Log::error(kTag, "Could not save a batch of progress: " + message);
    // A commit that fails, for instance because the database is busy, can leave the transaction
    // open; later single writes would then join it and never be committed on their own.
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
