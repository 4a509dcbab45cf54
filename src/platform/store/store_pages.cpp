// Reading the progress table page by page, for stores SQLite gives up on: SQLite stops a scan at
// the first page it cannot use, while every other page of the table's tree may still hold good
// entries. Follows SQLite's file format (sqlite.org/fileformat2.html): the schema table on the
// first page names the table's root; the table (WITHOUT ROWID) is an index tree whose cells,
// interior ones included, are the records (key, type, value). Only pages reached from the root
// are read, so freed pages with old entries never come back. Every length and offset is
// checked against the page; a page that does not make sense is skipped.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <set>

#include "platform/store/store_files.h"

namespace racer::store_files {

namespace {

using Entry = ProgressStore::Entry;

uint32_t be16(const uint8_t* p) { return (uint32_t(p[0]) << 8) | p[1]; }
uint32_t be32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

constexpr uint8_t kInteriorIndex = 0x02, kInteriorTable = 0x05, kLeafIndex = 0x0a, kLeafTable = 0x0d;
constexpr size_t kMaxDepth = 32;  // far deeper than any tree of a store

class Pages {
 public:
  Pages(const fs::path& file, const fs::path& wal) {
    std::error_code ec;
    if (fs::is_regular_file(file, ec) && fs::file_size(file, ec) <= (64u << 20)) {
      std::ifstream in(file, std::ios::binary);
      bytes_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    if (bytes_.size() >= 100 && std::equal(bytes_.begin(), bytes_.begin() + 16, "SQLite format 3")) {
      const uint32_t raw = be16(&bytes_[16]);
      pageSize_ = raw == 1 ? 65536 : raw;
      usable_ = pageSize_ - bytes_[20];
    }
    log_ = committedPages(wal, pageSize_);
    if (pageSize_ == 0 && !log_.empty()) {  // a lone log: its first page has the header
      const auto first = log_.find(1);
      if (first != log_.end()) {
        pageSize_ = uint32_t(first->second.size());
        usable_ = pageSize_ - first->second[20];
      }
    }
  }

  bool ok() const { return pageSize_ >= 512 && usable_ >= 480 && usable_ <= pageSize_; }
  uint32_t usable() const { return usable_; }

  /// Page `n` (from 1), or null when it is not there.
  const uint8_t* page(uint32_t n) const {
    if (n == 0) return nullptr;
    if (auto it = log_.find(n); it != log_.end()) return it->second.data();
    const uint64_t at = uint64_t(n - 1) * pageSize_;
    if (at + pageSize_ > bytes_.size()) return nullptr;
    return &bytes_[size_t(at)];
  }

 private:
  std::vector<uint8_t> bytes_;
  std::map<uint32_t, std::vector<uint8_t>> log_;
  uint32_t pageSize_ = 0;
  uint32_t usable_ = 0;
};

// A varint of SQLite's format at p (at most 9 bytes, within end); 0 bytes read when it runs off.
size_t varint(const uint8_t* p, const uint8_t* end, uint64_t& out) {
  out = 0;
  for (size_t i = 0; i < 9; ++i) {
    if (p + i >= end) return 0;
    if (i == 8) {
      out = (out << 8) | p[i];
      return 9;
    }
    out = (out << 7) | (p[i] & 0x7f);
    if (!(p[i] & 0x80)) return i + 1;
  }
  return 0;
}

// The payload of a cell starting at `cell` (its size varint already read as `size`): the part
// on the page, then the overflow chain. False when the chain is broken.
bool payload(const Pages& pages, const uint8_t* at, const uint8_t* pageEnd, uint64_t size,
             bool index, std::vector<uint8_t>& out) {
  if (size > ProgressStore::kMaxValueBytes + ProgressStore::kMaxKeyBytes + 64) return false;
  const uint64_t u = pages.usable();
  const uint64_t maxLocal = index ? (u - 12) * 64 / 255 - 23 : u - 35;
  const uint64_t minLocal = (u - 12) * 32 / 255 - 23;
  uint64_t local = size;
  if (size > maxLocal) {
    local = minLocal + (size - minLocal) % (u - 4);
    if (local > maxLocal) local = minLocal;
  }
  if (at + local > pageEnd) return false;
  out.assign(at, at + local);
  if (local == size) return true;
  if (at + local + 4 > pageEnd) return false;
  uint32_t next = be32(at + local);
  std::set<uint32_t> seen;
  while (out.size() < size) {
    const uint8_t* page = pages.page(next);
    if (!page || !seen.insert(next).second) return false;
    const size_t take = size_t(std::min<uint64_t>(u - 4, size - out.size()));
    out.insert(out.end(), page + 4, page + 4 + take);
    next = be32(page);
  }
  return true;
}

// One column of a record: its serial type and bytes.
struct Column {
  uint64_t type = 0;
  const uint8_t* data = nullptr;
  size_t size = 0;
};

bool columns(const std::vector<uint8_t>& record, std::vector<Column>& out) {
  const uint8_t* p = record.data();
  const uint8_t* end = p + record.size();
  uint64_t headerSize = 0;
  size_t n = varint(p, end, headerSize);
  if (n == 0 || headerSize > record.size()) return false;
  const uint8_t* types = p + n;
  const uint8_t* body = p + headerSize;
  while (types < p + headerSize) {
    Column c;
    const size_t used = varint(types, p + headerSize, c.type);
    if (used == 0) return false;
    types += used;
    static constexpr size_t kSizes[] = {0, 1, 2, 3, 4, 6, 8, 8, 0, 0};
    if (c.type < 10) c.size = kSizes[c.type];
    else if (c.type >= 12) c.size = size_t((c.type - 12) / 2);
    else return false;  // 10 and 11 are reserved
    if (body + c.size > end) return false;
    c.data = body;
    body += c.size;
    out.push_back(c);
  }
  return true;
}

int64_t integer(const Column& c) {
  if (c.type == 8) return 0;
  if (c.type == 9) return 1;
  int64_t v = (c.data[0] & 0x80) ? -1 : 0;
  for (size_t i = 0; i < c.size; ++i) v = int64_t(uint64_t(v) << 8 | c.data[i]);
  return v;
}

bool isInteger(const Column& c) { return (c.type >= 1 && c.type <= 6) || c.type == 8 || c.type == 9; }

// A record (key, type, value) of the progress table as an entry of ours.
bool decode(const std::vector<uint8_t>& record, Entry& e) {
  std::vector<Column> cols;
  if (!columns(record, cols) || cols.size() != 3) return false;
  const Column &key = cols[0], &type = cols[1], &value = cols[2];
  if (key.type < 13 || key.type % 2 == 0 || key.size > ProgressStore::kMaxKeyBytes) return false;
  if (!isInteger(type)) return false;
  e.key.assign(reinterpret_cast<const char*>(key.data), key.size);
  switch (integer(type)) {
    case 0: {
      if (!isInteger(value)) return false;
      const int64_t v = integer(value);
      if (v < INT32_MIN || v > INT32_MAX) return false;
      e.type = Entry::Type::Int;
      e.i = int32_t(v);
      return true;
    }
    case 1: {
      e.type = Entry::Type::Float;
      if (value.type == 0) {
        e.f = std::numeric_limits<float>::quiet_NaN();
        return true;
      }
      if (value.type == 7) {
        uint64_t bits = 0;
        for (size_t i = 0; i < 8; ++i) bits = bits << 8 | value.data[i];
        double d;
        std::memcpy(&d, &bits, sizeof d);
        e.f = float(d);
        return true;
      }
      if (isInteger(value)) {  // SQLite may store a whole real as an integer
        e.f = float(integer(value));
        return true;
      }
      return false;
    }
    case 2:
      if (value.type < 13 || value.type % 2 == 0 || value.size > ProgressStore::kMaxValueBytes)
        return false;
      e.type = Entry::Type::String;
      e.s.assign(reinterpret_cast<const char*>(value.data), value.size);
      return true;
    default:
      return false;
  }
}

// Visits every cell of the tree under `root`; `index` trees hold records in every cell, table
// trees (the schema) only in their leaves, after a row id.
template <class Visit>
void walkTree(const Pages& pages, uint32_t root, bool index, Visit&& visit) {
  std::set<uint32_t> seen;
  std::vector<std::pair<uint32_t, size_t>> stack{{root, 0}};
  while (!stack.empty()) {
    const auto [number, depth] = stack.back();
    stack.pop_back();
    const uint8_t* page = pages.page(number);
    if (!page || depth > kMaxDepth || !seen.insert(number).second) continue;
    const uint8_t* end = page + pages.usable();
    const uint8_t* head = page + (number == 1 ? 100 : 0);
    const uint8_t kind = head[0];
    const bool interior = kind == kInteriorIndex || kind == kInteriorTable;
    if (index ? (kind != kInteriorIndex && kind != kLeafIndex)
              : (kind != kInteriorTable && kind != kLeafTable))
      continue;
    const uint32_t cells = be16(head + 3);
    const uint8_t* pointers = head + (interior ? 12 : 8);
    if (pointers + 2 * size_t(cells) > end) continue;
    if (interior) stack.push_back({be32(head + 8), depth + 1});
    for (uint32_t i = 0; i < cells; ++i) {
      const uint32_t offset = be16(pointers + 2 * i);
      if (offset < 8 || offset >= pages.usable()) continue;
      const uint8_t* cell = page + offset;
      if (interior) {
        if (cell + 4 > end) continue;
        stack.push_back({be32(cell), depth + 1});
        cell += 4;
        if (!index) continue;  // a table's interior cells hold only keys
      }
      uint64_t size = 0;
      size_t n = varint(cell, end, size);
      if (n == 0) continue;
      cell += n;
      if (!index) {
        uint64_t rowid = 0;
        n = varint(cell, end, rowid);
        if (n == 0) continue;
        cell += n;
      }
      std::vector<uint8_t> record;
      if (payload(pages, cell, end, size, index, record)) visit(record);
    }
  }
}

// The root page of the progress table, from the schema on page 1; 0 when it cannot be found.
uint32_t progressRoot(const Pages& pages) {
  uint32_t root = 0;
  walkTree(pages, 1, false, [&](const std::vector<uint8_t>& record) {
    std::vector<Column> cols;
    if (root || !columns(record, cols) || cols.size() < 4) return;
    const Column &type = cols[0], &name = cols[1], &page = cols[3];
    auto text = [](const Column& c) { return std::string(reinterpret_cast<const char*>(c.data), c.size); };
    if (type.type >= 13 && text(type) == "table" && name.type >= 13 && text(name) == "progress" &&
        isInteger(page) && integer(page) > 1 && integer(page) <= INT32_MAX)
      root = uint32_t(integer(page));
  });
  return root;
}

}  // namespace

std::vector<Entry> walkPages(const fs::path& file, const fs::path& wal) {
  std::vector<Entry> out;
  const Pages pages(file, wal);
  if (!pages.ok()) return out;
  const uint32_t root = progressRoot(pages);
  if (root == 0) return out;
  std::set<std::string> keys;
  walkTree(pages, root, true, [&](const std::vector<uint8_t>& record) {
    Entry e;
    if (decode(record, e) && keys.insert(e.key).second) out.push_back(std::move(e));
  });
  return out;
}

}  // namespace racer::store_files
