// The floor of the message wire format for benchmarks: hand-written writing
// and reading of tags, varints, fixed-width values and length-delimited
// fields, for encoders and decoders of one known message that do only the
// format's work (no generated classes, no field presence, no unknown fields).
#ifndef ORV_BENCH_COMMON_WIRE_FLOOR_H_
#define ORV_BENCH_COMMON_WIRE_FLOOR_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace orv_bench {
namespace wire {

enum WireType : uint32_t { kVarint = 0, kFixed64 = 1, kLengthDelimited = 2, kFixed32 = 5 };

inline size_t VarintSize(uint64_t v) {
  size_t n = 1;
  while (v >= 0x80) {
    v >>= 7;
    ++n;
  }
  return n;
}
inline size_t TagSize(uint32_t field) { return VarintSize(field << 3); }
inline uint32_t ZigZag32(int32_t v) {
  return (static_cast<uint32_t>(v) << 1) ^ static_cast<uint32_t>(v >> 31);
}
inline int32_t UnZigZag32(uint32_t v) { return static_cast<int32_t>((v >> 1) ^ (0u - (v & 1))); }
// The bits of a float or double and back (as fixed32 and fixed64 carry them).
template <typename To, typename From>
To BitCast(From v) {
  static_assert(sizeof(To) == sizeof(From), "same size");
  To out;
  std::memcpy(&out, &v, sizeof(out));
  return out;
}
inline uint32_t FloatBits(float v) { return BitCast<uint32_t>(v); }
inline float BitsFloat(uint32_t bits) { return BitCast<float>(bits); }
inline uint64_t DoubleBits(double v) { return BitCast<uint64_t>(v); }
inline double BitsDouble(uint64_t bits) { return BitCast<double>(bits); }

// Appends to a buffer sized beforehand; `p` is the write position.
class Writer {
 public:
  explicit Writer(char* p) : p_(p) {}
  char* position() const { return p_; }
  void Varint(uint64_t v) {
    while (v >= 0x80) {
      *p_++ = static_cast<char>(v | 0x80);
      v >>= 7;
    }
    *p_++ = static_cast<char>(v);
  }
  void Tag(uint32_t field, WireType type) { Varint((field << 3) | type); }
  void Fixed32(uint32_t v) {
    std::memcpy(p_, &v, 4);
    p_ += 4;
  }
  void Fixed64(uint64_t v) {
    std::memcpy(p_, &v, 8);
    p_ += 8;
  }
  void Raw(const void* data, size_t n) {
    std::memcpy(p_, data, n);
    p_ += n;
  }
  void Bytes(uint32_t field, const void* data, size_t n) {
    Tag(field, kLengthDelimited);
    Varint(n);
    Raw(data, n);
  }

 private:
  char* p_;
};

// Reads one message's bytes; every read stays inside them and a malformed
// field makes ok() false.
class Reader {
 public:
  Reader(const char* p, size_t n) : p_(p), end_(p + n) {}
  bool ok() const { return ok_; }
  bool done() const { return p_ == end_ || !ok_; }
  uint64_t Varint() {
    uint64_t v = 0;
    for (int shift = 0; shift < 64 && p_ < end_; shift += 7) {
      const uint8_t b = static_cast<uint8_t>(*p_++);
      v |= static_cast<uint64_t>(b & 0x7f) << shift;
      if (b < 0x80) return v;
    }
    ok_ = false;
    return 0;
  }
  uint32_t Tag() { return static_cast<uint32_t>(Varint()); }
  uint32_t Fixed32() {
    uint32_t v = 0;
    if (Take(4)) std::memcpy(&v, p_ - 4, 4);
    return v;
  }
  uint64_t Fixed64() {
    uint64_t v = 0;
    if (Take(8)) std::memcpy(&v, p_ - 8, 8);
    return v;
  }
  // A length-delimited field's bytes.
  Reader Sub() {
    const uint64_t n = Varint();
    if (!ok_ || n > static_cast<uint64_t>(end_ - p_)) {
      ok_ = false;
      return Reader(p_, 0);
    }
    p_ += n;
    return Reader(p_ - n, n);
  }
  const char* data() const { return p_; }
  size_t size() const { return static_cast<size_t>(end_ - p_); }
  void String(std::string* out) {
    Reader r = Sub();
    out->assign(r.data(), r.size());
  }
  void Skip(uint32_t tag) {
    switch (tag & 7) {
      case kVarint: Varint(); break;
      case kFixed64: Take(8); break;
      case kLengthDelimited: Sub(); break;
      case kFixed32: Take(4); break;
      default: ok_ = false;
    }
  }

 private:
  bool Take(size_t n) {
    if (static_cast<size_t>(end_ - p_) < n) return ok_ = false;
    p_ += n;
    return true;
  }
  const char* p_;
  const char* end_;
  bool ok_ = true;
};

// One packed repeated float field.
inline void SerializePackedFloats(uint32_t field, const std::vector<float>& values, Writer* o) {
  o->Bytes(field, values.data(), values.size() * sizeof(float));
}
inline size_t PackedFloatsSize(uint32_t field, const std::vector<float>& values) {
  const size_t n = values.size() * sizeof(float);
  return TagSize(field) + VarintSize(n) + n;
}
inline bool ParsePackedFloats(Reader* r, std::vector<float>* values) {
  Reader packed = r->Sub();
  if (packed.size() % sizeof(float) != 0) return false;
  const size_t at = values->size();
  values->resize(at + packed.size() / sizeof(float));
  std::memcpy(values->data() + at, packed.data(), packed.size());
  return r->ok();
}

}  // namespace wire
}  // namespace orv_bench

#endif  // ORV_BENCH_COMMON_WIRE_FLOOR_H_
