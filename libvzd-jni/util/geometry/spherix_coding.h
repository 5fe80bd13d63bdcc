// Raw little-endian records for the Spherix encoded forms: the writers append
// to a ByteEncoder; SpherixDecoder is a bounded read window whose callers test
// avail() before reading.
#ifndef VZD_UTIL_GEOMETRY_SPHERIX_CODING_H_
#define VZD_UTIL_GEOMETRY_SPHERIX_CODING_H_

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/logging.h"
#include "util/coding/coder.h"

namespace spherix_coding {

inline void Put8(ByteEncoder* e, uint8_t v) { e->PutBytes(&v, 1); }
inline void Put32(ByteEncoder* e, uint32_t v) { e->PutBytes(&v, 4); }
inline void Put64(ByteEncoder* e, uint64_t v) { e->PutBytes(&v, 8); }
inline void PutDouble(ByteEncoder* e, double v) { e->PutBytes(&v, 8); }

}  // namespace spherix_coding

class SpherixDecoder {
 public:
  SpherixDecoder(const void* data, size_t size)
      : start_(static_cast<const uint8_t*>(data)), pos_(start_), limit_(start_ + size) {}

  size_t avail() const { return static_cast<size_t>(limit_ - pos_); }
  size_t pos() const { return static_cast<size_t>(pos_ - start_); }

  uint8_t get8() {
    uint8_t v;
    Read(&v, 1);
    return v;
  }
  uint32_t get32() {
    uint32_t v;
    Read(&v, 4);
    return v;
  }
  uint64_t get64() {
    uint64_t v;
    Read(&v, 8);
    return v;
  }
  double getdouble() {
    double v;
    Read(&v, 8);
    return v;
  }

 private:
  void Read(void* out, size_t n) {
    CHECK_LE(n, avail()) << "read past the end of the decoder";
    memcpy(out, pos_, n);
    pos_ += n;
  }
  const uint8_t* start_;
  const uint8_t* pos_;
  const uint8_t* limit_;
};

#endif  // VZD_UTIL_GEOMETRY_SPHERIX_CODING_H_
