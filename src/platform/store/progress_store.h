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
// The store never stops the game. A damaged file is moved aside and a fresh one started (one
// warning line); when no file can be opened at all the store lives in memory (one error line);
// failed writes log an error and return. Nothing here throws.
//
// Single-threaded: use one store from the game thread.
#include <cstdint>
#include <filesystem>
#include <memory>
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

  /// `$XDG_DATA_HOME/racer`, else `~/.local/share/racer`. Does not create it.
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
    Count
  };
  enum class Connect { Ok, Damaged, Unavailable };

  ProgressStore() = default;

  Connect connect(const std::filesystem::path& file, std::string& reason);
  void disconnect();
  void connectMemory();
  /// Connects to path_; with `damage` set, the current file is known bad and goes straight to
  /// being moved aside.
  void startFile(std::string damage);
  void recoverFromDamage(const std::string& reason);
  bool runStatement(Stmt which, std::string_view context);
  bool find(std::string_view key, Entry& out) const;
  void write(const Entry& entry);
  int stepWrite(const Entry& entry);

  void beginBatch(bool& nested);
  void endBatch(bool nested, bool keep);

  std::filesystem::path path_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* stmts_[static_cast<int>(Stmt::Count)] = {};
  int batchDepth_ = 0;
};

}  // namespace racer
