#include "map/api/model/glu_memory.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

namespace vzd_map {
namespace {

// Each allocation in the region is preceded by its size.
constexpr size_t kHeader = 16;
constexpr size_t kFirstBlock = size_t{256} << 10;
// What a thread keeps between polygons; a larger sweep's blocks are freed.
constexpr size_t kKeptBytes = size_t{8} << 20;
// Each block is twice the last: more than any sweep can fill.
constexpr size_t kMaxBlocks = 40;

struct Block {
  char* base;
  size_t size;
};

// Its members need no destructor, so that a tessellator freed after the
// thread's region (a static one, at exit) finds it empty and frees its
// memory to the system.
class Region {
 public:
  ~Region() {
    for (size_t i = 0; i < count_; ++i) free(blocks_[i].base);
    count_ = 0;
    depth_ = 0;
    Rewind();
  }

  void Enter() { ++depth_; }
  void Leave() {
    if (--depth_ != 0) return;
    if (live_ != 0) {
      // The sweep gave up on the polygon and lost some of its memory: those
      // blocks are left to it, and the region starts anew.
      count_ = 0;
      live_ = 0;
    }
    Trim();
  }
  bool active() const { return depth_ > 0; }

  size_t bytes() const {
    size_t n = 0;
    for (size_t i = 0; i < count_; ++i) n += blocks_[i].size;
    return n;
  }

  // Whether p was handed out by the region. Blocks are few (each twice the
  // last), so this looks at all of them.
  bool Holds(const void* p) const {
    const char* c = static_cast<const char*>(p);
    for (size_t i = 0; i < count_; ++i) {
      if (c >= blocks_[i].base && c < blocks_[i].base + blocks_[i].size) return true;
    }
    return false;
  }

  void* Allocate(size_t size) {
    if (size > SIZE_MAX / 2) return nullptr;
    const size_t need = kHeader + ((size + 15) & ~size_t{15});
    // Each turn moves on to a block of its own or makes one that fits.
    while (next_ == nullptr || static_cast<size_t>(end_ - next_) < need) {
      if (next_ != nullptr && block_ + 1 < count_) {
        ++block_;
      } else {
        if (count_ == kMaxBlocks) return nullptr;
        const size_t last = count_ == 0 ? kFirstBlock / 2 : blocks_[count_ - 1].size;
        const size_t bytes = need > 2 * last ? need : 2 * last;
        char* base = static_cast<char*>(malloc(bytes));
        if (base == nullptr) return nullptr;
        blocks_[count_++] = {base, bytes};
        block_ = count_ - 1;
      }
      next_ = blocks_[block_].base;
      end_ = next_ + blocks_[block_].size;
    }
    char* p = next_;
    memcpy(p, &size, sizeof size);
    next_ += need;
    ++live_;
    return p + kHeader;
  }

  static size_t SizeOf(const void* p) {
    size_t size;
    memcpy(&size, static_cast<const char*>(p) - kHeader, sizeof size);
    return size;
  }

  void Release() {
    if (--live_ == 0 && depth_ > 0) Rewind();
  }

 private:
  void Rewind() {
    block_ = 0;
    next_ = count_ == 0 ? nullptr : blocks_[0].base;
    end_ = count_ == 0 ? nullptr : blocks_[0].base + blocks_[0].size;
  }

  // Drops the blocks past what a thread keeps; nothing lives in them.
  void Trim() {
    size_t kept = 0, i = 0;
    while (i < count_ && kept + blocks_[i].size <= kKeptBytes) kept += blocks_[i++].size;
    for (size_t j = i; j < count_; ++j) free(blocks_[j].base);
    count_ = i;
    Rewind();
  }

  Block blocks_[kMaxBlocks];
  size_t count_ = 0;
  size_t block_ = 0;  // the block being filled
  char* next_ = nullptr;
  char* end_ = nullptr;
  int64_t live_ = 0;
  int depth_ = 0;
};

thread_local Region region;

}  // namespace

GluPolygonMemory::GluPolygonMemory() { region.Enter(); }

GluPolygonMemory::~GluPolygonMemory() { region.Leave(); }

size_t GluPolygonMemory::RegionBytes() { return region.bytes(); }

}  // namespace vzd_map

using vzd_map::region;

extern "C" void* vzd_glu_malloc(size_t size) {
  return region.active() ? region.Allocate(size) : malloc(size);
}

extern "C" void vzd_glu_free(void* p) {
  if (p == nullptr) return;
  if (!region.Holds(p)) {
    free(p);
    return;
  }
  region.Release();
}

extern "C" void* vzd_glu_realloc(void* p, size_t size) {
  if (p == nullptr) return vzd_glu_malloc(size);
  if (!region.Holds(p)) return realloc(p, size);
  const size_t old = region.SizeOf(p);
  if (size <= old) return p;
  void* q = vzd_glu_malloc(size);
  if (q == nullptr) return nullptr;
  memcpy(q, p, old);
  vzd_glu_free(p);
  return q;
}
