#include "platform/physics/bullet_memory.h"

#include <LinearMath/btAlignedAllocator.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace racer::bullet_memory {
namespace {

// Every block handed out starts 16 bytes after this header.
struct Header {
  uint64_t magic;  // kPooled or kRaw; anything else: a block from Bullet's own allocator
  uint32_t sizeClass;
  uint32_t unused;
};
static_assert(sizeof(Header) == 16);

constexpr uint64_t kPooled = 0x5a3c9e71b2d4f608ull;
constexpr uint64_t kRaw = 0x6b4dafe2c3e5a719ull;
constexpr size_t kHeaderSize = sizeof(Header);
constexpr int kClasses = 8;            // 32 << 0 ... 32 << 7 = 4096 bytes
constexpr uint32_t kMaxCached = 1024;  // blocks a class keeps at most per thread

// Trivially destructible, so a block freed while the program shuts down still finds it.
struct FreeLists {
  void* head[kClasses];
  uint32_t count[kClasses];
};
thread_local FreeLists tLists{};

std::atomic<uint64_t> gHeapAllocations{0};
std::atomic<uint64_t> gRequests{0};
std::atomic<bool> gInstalled{false};

int classFor(size_t total) {
  size_t size = 32;
  for (int c = 0; c < kClasses; ++c, size <<= 1)
    if (total <= size) return c;
  return kClasses;
}

void* rawAllocate(size_t size, size_t alignment) {
  // The heap pointer, then the header, then the block.
  constexpr size_t kLead = sizeof(void*) + kHeaderSize;
  void* raw = std::malloc(size + kLead + alignment - 1);
  if (!raw) return nullptr;
  gHeapAllocations.fetch_add(1, std::memory_order_relaxed);
  const uintptr_t user = (uintptr_t(raw) + kLead + alignment - 1) & ~uintptr_t(alignment - 1);
  Header* h = reinterpret_cast<Header*>(user - kHeaderSize);
  h->magic = kRaw;
  h->sizeClass = 0;
  std::memcpy(reinterpret_cast<char*>(h) - sizeof(void*), &raw, sizeof(void*));
  return reinterpret_cast<void*>(user);
}

void* bulletAllocate(size_t size, int alignment) {
  return allocate(size, alignment);
}
void bulletRelease(void* block) {
  release(block);
}

}  // namespace

void* allocate(size_t size, int alignment) {
  gRequests.fetch_add(1, std::memory_order_relaxed);
  const size_t align = alignment > 16 ? size_t(alignment) : 16;
  if (align == 16) {
    const int c = classFor(size + kHeaderSize);
    if (c < kClasses) {
      void* block = tLists.head[c];
      if (block) {
        std::memcpy(&tLists.head[c], block, sizeof(void*));
        --tLists.count[c];
      } else {
        block = std::malloc(size_t(32) << c);  // malloc's blocks are 16-byte aligned here
        if (!block) return nullptr;
        gHeapAllocations.fetch_add(1, std::memory_order_relaxed);
      }
      Header* h = static_cast<Header*>(block);
      h->magic = kPooled;
      h->sizeClass = uint32_t(c);
      return static_cast<char*>(block) + kHeaderSize;
    }
  }
  return rawAllocate(size, align);
}

void release(void* block) {
  if (!block) return;
  Header* h = reinterpret_cast<Header*>(static_cast<char*>(block) - kHeaderSize);
  if (h->magic == kPooled && h->sizeClass < uint32_t(kClasses)) {
    const uint32_t c = h->sizeClass;
    h->magic = 0;  // a second release of the same block is not taken for a live one
    if (tLists.count[c] >= kMaxCached) {
      std::free(h);
      return;
    }
    void* next = tLists.head[c];
    std::memcpy(h, &next, sizeof(void*));
    tLists.head[c] = h;
    ++tLists.count[c];
    return;
  }
  if (h->magic == kRaw) {
    void* raw;
    std::memcpy(&raw, reinterpret_cast<char*>(h) - sizeof(void*), sizeof(void*));
    h->magic = 0;
    std::free(raw);
    return;
  }
  // Bullet's own aligned allocator keeps the heap pointer just before the block.
  void* raw;
  std::memcpy(&raw, static_cast<char*>(block) - sizeof(void*), sizeof(void*));
  std::free(raw);
}

void install() {
  if (gInstalled.exchange(true)) return;
  btAlignedAllocSetCustomAligned(&bulletAllocate, &bulletRelease);
}

bool installed() {
  return gInstalled.load();
}

uint64_t requests() {
  return gRequests.load(std::memory_order_relaxed);
}

uint64_t heapAllocations() {
  return gHeapAllocations.load(std::memory_order_relaxed);
}

}  // namespace racer::bullet_memory
