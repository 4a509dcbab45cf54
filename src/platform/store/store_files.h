#pragma once
// The files behind a ProgressStore, looked at before SQLite opens them: what kind of file the
// database is, whether its header is whole, whether a write-ahead log beside it belongs to it,
// moving damaged files aside, and reading back what can be read from a damaged store.
// Internal to the store.
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/store/progress_store.h"

namespace racer::store_files {

namespace fs = std::filesystem;

/// `p` with `suffix` appended to its file name.
fs::path withSuffix(const fs::path& p, std::string_view suffix);
/// "'<path>'" for messages.
std::string quoted(const fs::path& p);
/// UTC time as YYYYMMDD-HHMMSS, for the names of copies.
std::string utcStamp();
/// True when something (a file, a link, anything) exists at `p`.
bool pathTaken(const fs::path& p);
/// A free name `base`, `base-2`, `base-3`, ... (also free with "-wal" appended).
fs::path freeName(const fs::path& base);

/// Empty when `p` is absent or a regular file (a link to one counts); otherwise what is there
/// instead ("is a directory", "is a FIFO", "is a link to nothing", ...). Never opens `p`.
std::string kindProblem(const fs::path& p);

/// What the first 100 bytes of a database file say.
struct Header {
  bool empty = true;        ///< a file of 0 bytes: SQLite starts a database in it
  uint32_t pageSize = 0;    ///< bytes
  uint32_t appId = 0;       ///< the store's identity (0 in stores made before it was kept)
};
/// Empty when `file` (a regular file) is empty or starts with a whole SQLite header, and its
/// size fits its pages; otherwise what is wrong. With `withLog` set a write-ahead log holds
/// pages too, so the size is not judged.
std::string headerProblem(const fs::path& file, bool withLog, Header& out);

enum class LogVerdict {
  Ours,     ///< replaying it is safe (or nothing tells it apart)
  Foreign,  ///< from another store, or not a write-ahead log at all
};
/// Judges the write-ahead log `wal` beside a database with header `db`: a log whose committed
/// pages carry another store's identity or another page size is foreign. `why` says how.
LogVerdict inspectLog(const fs::path& wal, const Header& db, std::string& why);

/// The pages the committed frames of write-ahead log `wal` hold (the last copy of each), when
/// its pages are `pageSize` bytes (0: whatever its header says). Empty for a log that is not
/// whole.
std::map<uint32_t, std::vector<uint8_t>> committedPages(const fs::path& wal, uint32_t pageSize = 0);

/// The entries of the progress table read page by page from `file` with the committed pages of
/// `wal` over it, following the table's tree from its root and skipping any page that is
/// missing or does not make sense. For damage SQLite stops at (a file cut short, a broken page
/// in the middle of the tree).
std::vector<ProgressStore::Entry> walkPages(const fs::path& file, const fs::path& wal);

/// Renames `file` and its companions (-wal, -shm, -journal) to `file.damaged-<stamp>[-N]`.
/// Returns the new main path, or an empty path with `error` set.
fs::path moveAside(const fs::path& file, std::string& error);
/// Renames `file` alone to `file.<label>-<stamp>[-N]`; returns the new path or empty.
fs::path setAside(const fs::path& file, std::string_view label, std::string& error);

/// Reads the (type, value) columns starting at `first` into `out`; false for a row that is not
/// a value of ours (unknown type, another storage class, out of range, too long).
bool decodeValue(sqlite3_stmt* stmt, int first, ProgressStore::Entry& out);

/// Everything that can still be read from the store in `file` with its write-ahead log `wal`
/// (either may be missing). Works on copies in a temporary folder, so the originals stay exactly
/// as they are. Reads in key order up to the first unreadable page, then from the last key
/// backwards to it; entries that do not decode are left out.
std::vector<ProgressStore::Entry> salvage(const fs::path& file, const fs::path& wal);

}  // namespace racer::store_files
