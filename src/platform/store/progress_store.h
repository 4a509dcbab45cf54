#pragma once
// The player's saved progress and settings: a small typed key-value store in one SQLite file.
//
//   auto store = ProgressStore::open(ProgressStore::defaultDirectory() / ProgressStore::kFileName);
//   store->setInt("money", store->getInt("money") + prize);
//
// Keys are case-sensitive. Each value is an int32, a float or a string, and keeps its type; a key
// may change type when it is written again. Reading a key that holds another type returns the
// default, exactly as if the key were missing (getInt on a float key does not convert).
//
// Every write is its own durable transaction (WAL journal, synchronous=FULL): there is no flush,
// and a crash right after a write keeps it. Group writes that belong together in a Batch.
//
// The store never stops the game and keeps whatever can still be read. A damaged file (a cut
// or flipped header, pages that fail SQLite's checks, values that are not ours, a file that
// cannot be written, a directory, FIFO or dangling link in its place) is moved aside exactly as
// it was, and a fresh store starts with every entry that could be read from it: one warning
// line. A write-ahead log found without its database, or written by another store, is set
// aside with one line (what a lone log holds is read back). When no file can be used at all the
// store lives in memory (one error line); failed writes log an error and return. Nothing here
// throws.
//
// Every commit also rewrites the database's first page, which carries a random identity of the
// store; that is how a log from another store is told apart. After a session that did not end
// cleanly (a log was left behind) the open runs SQLite's full integrity check, not just the
// quick one.
//
// Single-threaded: use one store from the game thread.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace racer {

class ProgressStore {
 public:
  struct Entry {
    std::string key;
    enum class Type { Int, Float, String } type = Type::Int;
    int32_t i = 0;
    float f = 0.0f;
    std::string s;
    bool operator==(const Entry&) const = default;
  };

  /// File name of the database inside the data directory.
  static constexpr const char* kFileName = "progress.db";
  /// Longest key and longest string value (bytes). Longer ones are refused when written and
  /// read as damage when found in a file.
  static constexpr size_t kMaxKeyBytes = 1024;
  static constexpr size_t kMaxValueBytes = 1u << 20;

  /// `$XDG_DATA_HOME/racer`, else `~/.local/share/racer`; in a browser, the page's `/saves`.
  /// Does not create it.
  static std::filesystem::path defaultDirectory();
  /// Opens (creating it and its directory if needed) the database file. Never null: a damaged
  /// file is replaced by a fresh one, an unusable location gives an in-memory store.
  static std::unique_ptr<ProgressStore> open(const std::filesystem::path& dbFile);
  static std::unique_ptr<ProgressStore> openInMemory();

  ~ProgressStore();
  ProgressStore(const ProgressStore&) = delete;
  ProgressStore& operator=(const ProgressStore&) = delete;

  int32_t getInt(std::string_view key, int32_t defaultValue = 0) const;
  float getFloat(std::string_view key, float defaultValue = 0.0f) const;
  std::string getString(std::string_view key, std::string_view defaultValue = {}) const;

  void setInt(std::string_view key, int32_t value);
  void setFloat(std::string_view key, float value);
  void setString(std::string_view key, std::string_view value);
  void deleteAll();

  /// Tools and tests only; the game always reads with a default.
  bool hasKey(std::string_view key) const;
  /// The entry under `key` with its type, when there is one (checks that must tell a missing
  /// key from one of another type, such as the saved-data version).
  std::optional<Entry> entry(std::string_view key) const;
  /// True when the file was found damaged this session: it was moved aside and this store
  /// started from what could be read of it, so a missing key may have been lost.
  bool recoveredFromDamage() const { return recovered_; }
  /// Copies the database as it is now to `<file>.<label>-<UTC stamp>[-N]` beside it (one file,
  /// everything committed in it), so that a reset can be undone by hand. Returns the copy's
  /// path, or empty (an in-memory store, or the copy failed; one error line).
  std::filesystem::path keepCopy(std::string_view label);
  /// Called after every commit that reached the file (tools: the crash harness records the
  /// states a run passes through). Empty to stop.
  void setCommitListener(std::function<void(const ProgressStore&)> listener) {
    commitListener_ = std::move(listener);
  }
  /// All entries sorted by key (byte order); for state dumps and tests.
  std::vector<Entry> entries() const;
  /// The database file; empty for an in-memory store.
  const std::filesystem::path& path() const { return path_; }
  bool inMemory() const { return path_.empty(); }

  /// Makes several writes one transaction (a purchase writes money and the item together).
  /// Commits when commit() is called or when the Batch is destroyed normally; when it is
  /// destroyed by an exception propagating out of its scope it rolls back. A Batch made while
  /// another is open joins it: its writes reach the file when the outermost one commits, and
  /// rolling it back undoes only its own writes. The store must outlive its batches.
  class Batch {
   public:
    explicit Batch(ProgressStore& store);
    ~Batch();
    void commit();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

   private:
    ProgressStore& store_;
    int uncaughtAtStart_;
    bool nested_ = false;
    bool open_ = true;
  };

 private:
  enum class Stmt {
    Get,
    Set,
    Has,
    DeleteAll,
    List,
    Begin,
    Commit,
    Rollback,
    Savepoint,
    Release,
    RollbackTo,
    Touch,
    Count
  };
  enum class Connect { Ok, Damaged, Unavailable };

  ProgressStore() = default;

  /// Looks at the files before SQLite does: the kind of file, its header, a log beside it.
  /// May set a log aside (one line); `unclean` tells that a session left its log behind.
  Connect inspectFiles(std::string& reason, bool& unclean);
  Connect connect(const std::filesystem::path& file, std::string& reason, bool unclean);
  void disconnect();
  void connectMemory();
  /// Connects to path_; with `damage` set, the current file is known bad and goes straight to
  /// being moved aside.
  void startFile(std::string damage);
  void recoverFromDamage(const std::string& reason);
  /// Writes entries read back from a damaged file or a lone log into the (fresh) store.
  void restore(const std::vector<Entry>& entries);
  bool runStatement(Stmt which, std::string_view context);
  int step(Stmt which);
  bool find(std::string_view key, Entry& out) const;
  void write(const Entry& entry);
  int stepWrite(const Entry& entry);
  /// Runs `change` as one commit (inside an open batch: as part of it). Returns SQLite's code.
  int commitChange(const std::function<int()>& change);
  void committed();

  void beginBatch(bool& nested);
  void endBatch(bool nested, bool keep);

  std::filesystem::path path_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* stmts_[static_cast<int>(Stmt::Count)] = {};
  int batchDepth_ = 0;
  bool recovered_ = false;
  std::vector<Entry> pendingRestore_;  // read from a lone log, written once the store is open
  std::function<void(const ProgressStore&)> commitListener_;
};

}  // namespace racer
