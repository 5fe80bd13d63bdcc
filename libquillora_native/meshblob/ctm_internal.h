// The coder's streams, limited allocation and packing, shared by the body
// methods.
#ifndef MESHBLOB_CTM_INTERNAL_H_
#define MESHBLOB_CTM_INTERNAL_H_

#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "meshblob/ctm.h"

namespace quillora {
namespace ctm_internal {

// Four-byte tags as little-endian words.
constexpr uint32_t Tag(const char (&t)[5]) {
  return uint32_t(uint8_t(t[0])) | uint32_t(uint8_t(t[1])) << 8 | uint32_t(uint8_t(t[2])) << 16 |
         uint32_t(uint8_t(t[3])) << 24;
}

// A little-endian word.
inline uint32_t LoadU32(const uint8_t* b) {
  return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

constexpr uint32_t kFormatVersion = 5;
constexpr uint32_t kFlagNormals = 1;

// Sticky error: once set, further writes do nothing.
class Writer {
 public:
  Writer(CtmWriteFn fn, void* user) : fn_(fn), user_(user) {}
  void Bytes(const void* data, size_t n) {
    if (error_ == CTM_NONE && n > 0 && fn_(data, n, user_) != n) error_ = CTM_FILE_ERROR;
  }
  void U32(uint32_t v) {
    const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    Bytes(b, 4);
  }
  void F32(float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    U32(v);
  }
  void Str(const std::string& s) {
    U32(static_cast<uint32_t>(s.size()));
    Bytes(s.data(), s.size());
  }
  void Fail(uint32_t e) {
    if (error_ == CTM_NONE) error_ = e;
  }
  uint32_t error() const { return error_; }

 private:
  CtmWriteFn fn_;
  void* user_;
  uint32_t error_ = CTM_NONE;
};

class Reader {
 public:
  Reader(CtmReadFn fn, CtmRemainingFn remaining, void* user, const CtmLimits& limits)
      : fn_(fn), remaining_(remaining), user_(user), limits_(limits) {}
  // Reads [data, data + size) in place, as the callbacks over a
  // CtmBufferSource would, without a call per read.
  Reader(const uint8_t* data, size_t size, const CtmLimits& limits)
      : data_(data), size_(size), limits_(limits) {}

  // A short read is a truncated blob.
  bool Bytes(void* out, size_t n) {
    if (!ok()) return false;
    if (fn_ == nullptr) {
      if (n > size_ - position_) return Fail(CTM_BAD_FORMAT);
      if (n > 0) std::memcpy(out, data_ + position_, n);
      position_ += n;
      return true;
    }
    if (n > 0 && fn_(out, n, user_) != n) return Fail(CTM_BAD_FORMAT);
    return true;
  }
  // The next `n` bytes at *out, counted against the allocation limit as if
  // copied: in place when reading a buffer, else read into `copy`.
  bool Block(uint64_t n, std::vector<uint8_t>* copy, const uint8_t** out) {
    if (fn_ != nullptr) {
      if (!Allocate(copy, n) || !Bytes(copy->data(), copy->size())) return false;
      *out = copy->data();
      return true;
    }
    if (!ok()) return false;
    if (!AllocationAllowed(n, 1)) return Fail(CTM_OUT_OF_MEMORY);
    if (n > size_ - position_) return Fail(CTM_BAD_FORMAT);
    *out = data_ + position_;
    position_ += static_cast<size_t>(n);
    return true;
  }
  bool U32(uint32_t* v) {
    uint8_t b[4];
    if (!Bytes(b, 4)) return false;
    *v = LoadU32(b);
    return true;
  }
  bool F32(float* f) {
    uint32_t v;
    if (!U32(&v)) return false;
    std::memcpy(f, &v, 4);
    return true;
  }
  bool ExpectTag(uint32_t tag) {
    uint32_t v;
    if (!U32(&v)) return false;
    return v == tag || Fail(CTM_BAD_FORMAT);
  }
  // A string longer than the string limit is a limit violation.
  bool Str(std::string* s) {
    uint32_t n;
    if (!U32(&n)) return false;
    if (limits_.string_bytes != 0 && n > limits_.string_bytes) return Fail(CTM_LIMIT_VIOLATION);
    if (!FitsInRemaining(n)) return Fail(CTM_BAD_FORMAT);
    if (!Allocate(s, n)) return false;
    return Bytes(&(*s)[0], n);
  }
  // Whether `n` more bytes can still come.
  bool FitsInRemaining(uint64_t n) const {
    if (fn_ == nullptr) return n <= size_ - position_;
    return remaining_ == nullptr || n <= remaining_(user_);
  }

  // Sizes `v` to `n` elements unless the limits refuse it.
  template <typename T>
  bool Allocate(std::vector<T>* v, uint64_t n) {
    if (n == 0) {
      v->clear();
      return true;
    }
    if (!AllocationAllowed(n, sizeof(T))) return Fail(CTM_OUT_OF_MEMORY);
    try {
      v->assign(static_cast<size_t>(n), T());
    } catch (const std::bad_alloc&) {
      return Fail(CTM_OUT_OF_MEMORY);
    }
    return true;
  }
  // The same for a buffer that is written whole before it is read: what it
  // held is left where it stays, unset.
  template <typename T>
  bool AllocateUnset(std::vector<T>* v, uint64_t n) {
    if (!AllocationAllowed(n, sizeof(T))) return Fail(CTM_OUT_OF_MEMORY);
    try {
      v->resize(static_cast<size_t>(n));
    } catch (const std::bad_alloc&) {
      return Fail(CTM_OUT_OF_MEMORY);
    }
    return true;
  }
  bool Allocate(std::string* s, uint64_t n) {
    if (n == 0) {
      s->clear();
      return true;
    }
    if (!AllocationAllowed(n, 1)) return Fail(CTM_OUT_OF_MEMORY);
    try {
      s->assign(static_cast<size_t>(n), '\0');
    } catch (const std::bad_alloc&) {
      return Fail(CTM_OUT_OF_MEMORY);
    }
    return true;
  }

  // Whether the limits allow `n` elements of `size` bytes.
  bool AllocationAllowed(uint64_t n, uint64_t size) const {
    if (n > std::numeric_limits<size_t>::max() / size) return false;
    const uint64_t limit = limits_.bytes_per_allocation;
    return limit == 0 || n <= limit / size;
  }

  bool Fail(uint32_t e) {
    if (error_ == CTM_NONE) error_ = e;
    return false;
  }
  bool ok() const { return error_ == CTM_NONE; }
  uint32_t error() const { return error_; }
  const CtmLimits& limits() const { return limits_; }

 private:

  CtmReadFn fn_ = nullptr;
  CtmRemainingFn remaining_ = nullptr;
  void* user_ = nullptr;
  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
  size_t position_ = 0;
  const CtmLimits& limits_;
  uint32_t error_ = CTM_NONE;
};

// Vectors kept on a thread for the next load, so that a run of small loads
// allocates nothing after the first; what a large one grew is freed when its
// use ends.
constexpr size_t kKeptScratchBytes = 64 * 1024;
template <typename T>
void DropIfLarge(std::vector<T>* v) {
  if (v->capacity() > kKeptScratchBytes / sizeof(T)) std::vector<T>().swap(*v);
}
template <typename T>
struct DropIfLargeOnExit {
  std::vector<T>* v;
  ~DropIfLargeOnExit() { DropIfLarge(v); }
};

// What compress2 makes of [in, in + size) at `level`, at the front of
// `out` (grown to compressBound(size) when shorter, never shrunk), its length
// in *packed; zlib's code, Z_OK when it worked.
int ZlibPack(const uint8_t* in, size_t size, int level, std::vector<uint8_t>* out,
             size_t* packed);

// Packs n x c values (element i's component j at [i * c + j]) into byte
// planes and compresses them; writes P, the 5 property bytes and the data.
void CtmPack(const uint32_t* values, uint32_t n, uint32_t c, uint32_t packing, uint32_t level,
             Writer* out);
// The reverse; `values` gets n x c values.
bool CtmUnpack(Reader* in, uint32_t n, uint32_t c, std::vector<uint32_t>* values);

inline uint32_t ZigZag(int32_t v) {
  return (static_cast<uint32_t>(v) << 1) ^ static_cast<uint32_t>(v >> 31);
}
inline int32_t UnZigZag(uint32_t u) {
  return static_cast<int32_t>((u >> 1) ^ (0u - (u & 1u)));
}
inline uint32_t FloatBits(float f) {
  uint32_t v;
  std::memcpy(&v, &f, 4);
  return v;
}
inline float BitsFloat(uint32_t v) {
  float f;
  std::memcpy(&f, &v, 4);
  return f;
}

// Triangle index coding shared by MG1 and MG2: each triangle rotated to start
// with its smallest index, triangles sorted, then delta-coded.
std::vector<uint32_t> EncodeIndices(const uint32_t* indices, uint32_t triangle_count);
// Undoes the deltas in place; false when an index is not below vertex_count.
bool DecodeIndices(std::vector<uint32_t>* indices, uint32_t vertex_count);

// Body coders. Writers see a mesh that passed the integrity test.
void WriteRawBody(const CtmContext::Data& d, Writer* w);
void WriteMG1Body(const CtmContext::Data& d, Writer* w);
void WriteMG2Body(const CtmContext::Data& d, Writer* w);
// Readers fill the owned arrays and maps of `d` (counts and map counts set).
bool ReadRawBody(CtmContext::Data* d, bool normals, Reader* r);
bool ReadMG1Body(CtmContext::Data* d, bool normals, Reader* r);
bool ReadMG2Body(CtmContext::Data* d, bool normals, Reader* r);

}  // namespace ctm_internal
}  // namespace quillora

#endif  // MESHBLOB_CTM_INTERNAL_H_
