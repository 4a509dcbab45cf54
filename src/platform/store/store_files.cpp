#include "platform/store/store_files.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <limits>
#include <set>
#include <system_error>

namespace racer::store_files {

namespace {

uint32_t be32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
uint32_t le32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Reads up to `count` bytes from the start of a regular file.
std::vector<uint8_t> readHead(const fs::path& file, size_t count) {
  std::vector<uint8_t> bytes(count);
  std::ifstream in(file, std::ios::binary);
  if (!in) return {};
  in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(count));
  bytes.resize(size_t(in.gcount()));
  return bytes;
}

// The write-ahead log's running checksum (SQLite's file format, section 4.3): pairs of 32-bit
// words in the byte order the log's magic number names.
struct Checksum {
  uint32_t s0 = 0, s1 = 0;
  void add(const uint8_t* data, size_t bytes, bool bigEndian) {
    for (size_t i = 0; i + 8 <= bytes; i += 8) {
      const uint32_t x0 = bigEndian ? be32(data + i) : le32(data + i);
      const uint32_t x1 = bigEndian ? be32(data + i + 4) : le32(data + i + 4);
      s0 += x0 + s1;
      s1 += x1 + s0;
    }
  }
};

constexpr uint32_t kLogMagic = 0x377f0682;  // | 1 when the checksums use big-endian words
constexpr size_t kLogHeaderBytes = 32;
constexpr size_t kFrameHeaderBytes = 24;
constexpr size_t kDbHeaderBytes = 100;
constexpr uintmax_t kMaxSalvageBytes = 64u << 20;  // a progress store is a few hundred kB

bool validPageSize(uint32_t size) {
  return size >= 512 && size <= 65536 && (size & (size - 1)) == 0;
}

}  // namespace

fs::path withSuffix(const fs::path& p, std::string_view suffix) {
  fs::path out = p;
  out += std::string(suffix);
  return out;
}

std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

std::string utcStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &utc);
  return text;
}

bool pathTaken(const fs::path& p) {
  std::error_code ec;
  return fs::symlink_status(p, ec).type() != fs::file_type::not_found && !ec;
}

fs::path freeName(const fs::path& base) {
  fs::path target = base;
  for (int n = 2; pathTaken(target) || pathTaken(withSuffix(target, "-wal")); ++n)
    target = withSuffix(base, "-" + std::to_string(n));
  return target;
}

std::string kindProblem(const fs::path& p) {
  std::error_code ec;
  const fs::file_status link = fs::symlink_status(p, ec);
  if (ec || link.type() == fs::file_type::not_found) return {};
  fs::file_status target = link;
  if (link.type() == fs::file_type::symlink) {
    target = fs::status(p, ec);
    if (ec || target.type() == fs::file_type::not_found) return "is a link to nothing";
  }
  const bool viaLink = link.type() == fs::file_type::symlink;
  const std::string prefix = viaLink ? "is a link to " : "is ";
  switch (target.type()) {
    case fs::file_type::regular: return {};
    case fs::file_type::directory: return prefix + "a directory";
    case fs::file_type::fifo: return prefix + "a FIFO";
    case fs::file_type::socket: return prefix + "a socket";
    case fs::file_type::block:
    case fs::file_type::character: return prefix + "a device";
    default: return prefix + "not a regular file";
  }
}

std::string headerProblem(const fs::path& file, bool withLog, Header& out) {
  out = Header{};
  std::error_code ec;
  const uintmax_t size = fs::file_size(file, ec);
  if (ec) return "cannot read its size: " + ec.message();
  if (size == 0) return {};
  out.empty = false;
  const std::vector<uint8_t> head = readHead(file, kDbHeaderBytes);
  static constexpr char kMagic[] = "SQLite format 3";  // 16 bytes with the NUL
  if (head.size() < 16 || !std::equal(head.begin(), head.begin() + 16, kMagic))
    return "not a database file";
  if (head.size() < kDbHeaderBytes)
    return "the file is cut short inside its header (" + std::to_string(size) + " bytes)";
  const uint32_t rawPage = (uint32_t(head[16]) << 8) | head[17];
  out.pageSize = rawPage == 1 ? 65536 : rawPage;
  if (!validPageSize(out.pageSize)) return "the header is damaged (page size " + std::to_string(rawPage) + ")";
  // Bytes 18 and 19: the format's write and read versions, 1 (rollback journal) or 2 (WAL).
  // Anything else makes SQLite open the file read-only, or not at all.
  if (head[18] < 1 || head[18] > 2 || head[19] < 1 || head[19] > 2)
    return "the header is damaged (format versions " + std::to_string(head[18]) + " and " +
           std::to_string(head[19]) + " at bytes 18 and 19)";
  out.appId = be32(&head[68]);
  if (!withLog) {
    if (size % out.pageSize != 0)
      return "the file is cut short (" + std::to_string(size) + " bytes, not a whole number of " +
             std::to_string(out.pageSize) + "-byte pages)";
    // The page count is valid when the change counter matches the version-valid-for number.
    const uint32_t pages = be32(&head[28]);
    if (pages != 0 && be32(&head[24]) == be32(&head[92]) && size < uintmax_t(pages) * out.pageSize)
      return "the file is cut short (" + std::to_string(size) + " of " +
             std::to_string(uintmax_t(pages) * out.pageSize) + " bytes)";
  }
  return {};
}

namespace {

// A write-ahead log as SQLite would replay it: its header, then the frames that check out, up
// to the last commit.
struct LogFile {
  enum class State { Short, NotALog, BrokenHeader, Whole } state = State::Short;
  uint32_t pageSize = 0;
  struct Frame {
    uint32_t page;
    std::vector<uint8_t> content;
  };
  std::vector<Frame> committed;
};

LogFile readLog(const fs::path& wal) {
  LogFile log;
  std::error_code ec;
  const uintmax_t size = fs::file_size(wal, ec);
  if (ec || size <= kLogHeaderBytes) return log;  // nothing committed in it
  std::ifstream in(wal, std::ios::binary);
  std::array<uint8_t, kLogHeaderBytes> header{};
  if (!in.read(reinterpret_cast<char*>(header.data()), header.size())) return log;
  const uint32_t magic = be32(&header[0]);
  log.pageSize = be32(&header[8]);
  if ((magic & ~1u) != kLogMagic || !validPageSize(log.pageSize)) {
    log.state = LogFile::State::NotALog;
    return log;
  }
  const bool bigEndian = (magic & 1) != 0;
  Checksum sum;
  sum.add(header.data(), 24, bigEndian);
  if (sum.s0 != be32(&header[24]) || sum.s1 != be32(&header[28])) {
    log.state = LogFile::State::BrokenHeader;
    return log;
  }
  log.state = LogFile::State::Whole;
  // SQLite ignores frames from the first one that does not check out.
  std::vector<uint8_t> frame(kFrameHeaderBytes + log.pageSize);
  std::vector<LogFile::Frame> pending;
  while (in.read(reinterpret_cast<char*>(frame.data()), std::streamsize(frame.size()))) {
    if (be32(&frame[8]) != be32(&header[16]) || be32(&frame[12]) != be32(&header[20])) break;
    Checksum next = sum;
    next.add(frame.data(), 8, bigEndian);
    next.add(frame.data() + kFrameHeaderBytes, log.pageSize, bigEndian);
    if (next.s0 != be32(&frame[16]) || next.s1 != be32(&frame[20])) break;
    sum = next;
    pending.push_back({be32(&frame[0]), std::vector<uint8_t>(frame.begin() + kFrameHeaderBytes, frame.end())});
    if (be32(&frame[4]) != 0) {  // a commit: its pages become part of the database
      for (auto& f : pending) log.committed.push_back(std::move(f));
      pending.clear();
    }
  }
  return log;
}

}  // namespace

LogVerdict inspectLog(const fs::path& wal, const Header& db, std::string& why) {
  const LogFile log = readLog(wal);
  switch (log.state) {
    case LogFile::State::Short: return LogVerdict::Ours;
    case LogFile::State::NotALog: why = "it is not a write-ahead log"; return LogVerdict::Foreign;
    case LogFile::State::BrokenHeader: why = "its header is damaged"; return LogVerdict::Foreign;
    case LogFile::State::Whole: break;
  }
  if (!db.empty && log.pageSize != db.pageSize) {
    why = "its pages are " + std::to_string(log.pageSize) + " bytes, the database's " +
          std::to_string(db.pageSize);
    return LogVerdict::Foreign;
  }
  // Every commit of a store rewrites its first page, which carries the store's identity. A
  // database without one (empty, or from before identities were kept) cannot tell.
  if (!db.empty && db.appId != 0) {
    for (const auto& frame : log.committed) {
      if (frame.page == 1 && be32(&frame.content[68]) != db.appId) {
        why = "it was written by another store";
        return LogVerdict::Foreign;
      }
    }
  }
  return LogVerdict::Ours;
}

std::map<uint32_t, std::vector<uint8_t>> committedPages(const fs::path& wal, uint32_t pageSize) {
  std::map<uint32_t, std::vector<uint8_t>> pages;
  LogFile log = readLog(wal);
  if (log.state != LogFile::State::Whole || (pageSize != 0 && log.pageSize != pageSize)) return pages;
  for (auto& frame : log.committed) pages[frame.page] = std::move(frame.content);
  return pages;
}

fs::path moveAside(const fs::path& file, std::string& error) {
  const fs::path target = freeName(withSuffix(file, ".damaged-" + utcStamp()));
  std::error_code ec;
  if (pathTaken(file)) {  // the damage may lie in a companion alone
    fs::rename(file, target, ec);
    if (ec) {
      error = ec.message();
      return {};
    }
  }
  for (const char* companion : {"-wal", "-shm", "-journal"}) {
    const fs::path from = withSuffix(file, companion);
    if (!pathTaken(from)) continue;
    fs::rename(from, withSuffix(target, companion), ec);
    // Leaving it would taint the fresh database; dropping it loses nothing we could read.
    if (ec) fs::remove_all(from, ec);
  }
  return target;
}

fs::path setAside(const fs::path& file, std::string_view label, std::string& error) {
  const fs::path target = freeName(withSuffix(file, "." + std::string(label) + "-" + utcStamp()));
  std::error_code ec;
  fs::rename(file, target, ec);
  if (ec) {
    error = ec.message();
    return {};
  }
  return target;
}

bool decodeValue(sqlite3_stmt* stmt, int first, ProgressStore::Entry& out) {
  using Type = ProgressStore::Entry::Type;
  const int value = first + 1;
  if (sqlite3_column_type(stmt, first) != SQLITE_INTEGER) return false;
  switch (sqlite3_column_int64(stmt, first)) {
    case 0: {
      const sqlite3_int64 v = sqlite3_column_int64(stmt, value);
      if (sqlite3_column_type(stmt, value) != SQLITE_INTEGER ||
          v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
        return false;
      out.type = Type::Int;
      out.i = static_cast<int32_t>(v);
      return true;
    }
    case 1: {
      const int storage = sqlite3_column_type(stmt, value);
      if (storage != SQLITE_FLOAT && storage != SQLITE_NULL) return false;
      out.type = Type::Float;
      // SQLite stores a bound NaN as NULL.
      out.f = storage == SQLITE_NULL ? std::numeric_limits<float>::quiet_NaN()
                                     : static_cast<float>(sqlite3_column_double(stmt, value));
      return true;
    }
    case 2: {
      if (sqlite3_column_type(stmt, value) != SQLITE_TEXT) return false;
      const int bytes = sqlite3_column_bytes(stmt, value);
      if (bytes < 0 || size_t(bytes) > ProgressStore::kMaxValueBytes) return false;
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, value));
      out.type = Type::String;
      out.s = text ? std::string(text, size_t(bytes)) : std::string();
      return true;
    }
    default:
      return false;
  }
}

namespace {

// A folder of its own under the system's temporary folder, removed with everything in it.
class ScratchDir {
 public:
  ScratchDir() {
    static std::atomic<int> counter{0};
    std::error_code ec;
    dir_ = fs::temp_directory_path(ec) /
           ("racer-store-salvage-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    fs::remove_all(dir_, ec);
    if (!fs::create_directories(dir_, ec)) dir_.clear();
  }
  ~ScratchDir() {
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
  }
  const fs::path& path() const { return dir_; }

 private:
  fs::path dir_;
};

bool copyRegular(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  if (!fs::is_regular_file(from, ec) || fs::file_size(from, ec) > kMaxSalvageBytes || ec) return false;
  return fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec) && !ec;
}

// Runs `sql` with the key bound when `after` is set; appends decoded rows; true when the scan
// reached its end.
bool scan(sqlite3* db, const char* sql, const std::string* after,
          std::vector<ProgressStore::Entry>& out) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(stmt);
    return false;
  }
  if (after) sqlite3_bind_text(stmt, 1, after->data(), int(after->size()), SQLITE_TRANSIENT);
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    if (sqlite3_column_type(stmt, 0) != SQLITE_TEXT) continue;
    ProgressStore::Entry e;
    const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    e.key.assign(key ? key : "", size_t(sqlite3_column_bytes(stmt, 0)));
    if (e.key.size() <= ProgressStore::kMaxKeyBytes && decodeValue(stmt, 1, e)) out.push_back(std::move(e));
  }
  sqlite3_finalize(stmt);
  return rc == SQLITE_DONE;
}

}  // namespace

std::vector<ProgressStore::Entry> salvage(const fs::path& file, const fs::path& wal) {
  std::vector<ProgressStore::Entry> out;
  ScratchDir scratch;
  if (scratch.path().empty()) return out;
  const fs::path copy = scratch.path() / "salvage.db";
  std::error_code ec;
  const bool haveMain = copyRegular(file, copy) && fs::file_size(copy, ec) > 0 && !ec;
  const bool haveLog = copyRegular(wal, withSuffix(copy, "-wal"));
  if (!haveMain && !haveLog) return out;
  if (!haveMain) {
    // A log without its database: SQLite deletes a log beside an empty database, so the log
    // is replayed over a one-page database of its page size. A store whose log was never
    // written back holds every page in it, the first included.
    const fs::path log = withSuffix(copy, "-wal");
    const fs::path held = withSuffix(copy, ".log");
    fs::rename(log, held, ec);
    fs::remove(copy, ec);
    const std::vector<uint8_t> head = readHead(held, kLogHeaderBytes);
    const uint32_t pageSize = head.size() == kLogHeaderBytes ? be32(&head[8]) : 0;
    if (!validPageSize(pageSize)) return out;
    sqlite3* blank = nullptr;
    const std::string setup = "PRAGMA page_size = " + std::to_string(pageSize) +
                              "; PRAGMA journal_mode = WAL; CREATE TABLE blank(x); DROP TABLE blank;";
    const bool made = sqlite3_open(copy.c_str(), &blank) == SQLITE_OK &&
                      sqlite3_exec(blank, setup.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(blank);
    fs::remove(withSuffix(copy, "-shm"), ec);
    fs::remove(log, ec);
    if (!made) return out;
    fs::rename(held, log, ec);
    if (ec) return out;
  }
  {
    // The copy may be opened read-write, so damage to the format bytes does not stop the read;
    // the log is replayed only in WAL mode.
    std::fstream f(copy, std::ios::binary | std::ios::in | std::ios::out);
    std::vector<uint8_t> head = readHead(copy, kDbHeaderBytes);
    if (head.size() == kDbHeaderBytes) {
      const char mode = haveLog ? 2 : 1;
      const char versions[2] = {mode, mode};
      f.seekp(18);
      f.write(versions, 2);
    }
  }
  bool whole = false;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(copy.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) ==
      SQLITE_OK) {
    std::vector<ProgressStore::Entry> forward;
    whole = scan(db, "SELECT key, type, value FROM progress ORDER BY key", nullptr, forward);
    out = std::move(forward);
    if (!whole) {
      // Past the first unreadable page: come back from the other end.
      std::vector<ProgressStore::Entry> backward;
      const std::string last = out.empty() ? std::string() : out.back().key;
      scan(db,
           out.empty() ? "SELECT key, type, value FROM progress ORDER BY key DESC"
                       : "SELECT key, type, value FROM progress WHERE key > ?1 ORDER BY key DESC",
           out.empty() ? nullptr : &last, backward);
      out.insert(out.end(), backward.rbegin(), backward.rend());
    }
  }
  sqlite3_close_v2(db);
  if (!whole) {
    // SQLite stopped at a page it could not use; other pages of the tree may still be good.
    std::set<std::string> have;
    for (const auto& e : out) have.insert(e.key);
    for (auto& e : walkPages(haveMain ? file : fs::path(), wal))
      if (have.insert(e.key).second) out.push_back(std::move(e));
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.key < b.key; });
  }
  return out;
}

}  // namespace racer::store_files
