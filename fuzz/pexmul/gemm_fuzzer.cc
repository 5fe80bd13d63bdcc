// Differential target: a product whose shape, layout, offsets, output stage,
// thread limit and operands come from the input must equal the naive
// 64-bit product, and nothing outside C may be written.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "pexmul/pexmul.h"

namespace {

class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  int32_t Int(int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | Byte();
    return static_cast<int32_t>(v);
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

int64_t RoundShift(int64_t y, int shift) {
  if (shift == 0) return y;
  const int64_t divisor = int64_t{1} << shift;
  int64_t q = y / divisor;
  const int64_t r = y % divisor;
  if (2 * (r < 0 ? -r : r) >= divisor) q += (y < 0 ? -1 : 1);
  return q;
}

constexpr int32_t kGuard = 16;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  const uint8_t flags = in.Byte();
  const bool ta = flags & 1, tb = flags & 2, tc = flags & 4;
  const int32_t threads = 1 + ((flags >> 3) & 3);
  // Mostly small shapes; bit 5 allows ones large enough for several threads
  // and, with up to 100 rows, for the 64-row blocks of the widest packing.
  const bool large = flags & 0x20;
  const int32_t m = 1 + in.Byte() % (large ? 100 : 26);
  const int32_t n = 1 + in.Byte() % (large ? 48 : 18);
  const int32_t k = 1 + in.Byte() % (large ? 128 : 40);
  const int32_t a_offset = -static_cast<int32_t>(in.Byte());
  const int32_t b_offset = -static_cast<int32_t>(in.Byte());
  const int32_t c_offset = static_cast<int16_t>(in.Int(2)) * 64;
  const int32_t c_multiplier = in.Int(3) - (1 << 23);
  const int32_t c_shift = in.Byte() % 32;
  const int32_t pad = in.Byte() % 4;

  const int32_t lda = (ta ? k : m) + pad, ldb = (tb ? n : k) + pad, ldc = (tc ? n : m) + pad;
  std::vector<uint8_t> a(size_t(lda) * (ta ? m : k)), b(size_t(ldb) * (tb ? k : n));
  for (auto& x : a) x = in.Byte() ^ 0x5A;
  for (auto& x : b) x = in.Byte() ^ 0xA5;
  const size_t c_size = size_t(ldc) * (tc ? m : n);
  std::vector<uint8_t> c(c_size + 2 * kGuard, 0xEE);
  uint8_t* c_data = c.data() + kGuard;

  pexmul::SetMaxThreads(threads);
  pexmul::QuantizedGemm(ta, tb, tc, m, n, k, a.data(), a_offset, lda, b.data(), b_offset, ldb,
                        c_data, c_offset, c_multiplier, c_shift, ldc, flags >> 7);

  // The operands with their offsets, A by rows and B by columns, so that
  // the naive sums run over contiguous memory.
  std::vector<int64_t> la(size_t(m) * k), lb(size_t(n) * k);
  for (int32_t r = 0; r < m; ++r) {
    for (int32_t d = 0; d < k; ++d) {
      la[size_t(r) * k + d] = (ta ? a[size_t(r) * lda + d] : a[r + size_t(d) * lda]) + a_offset;
    }
  }
  for (int32_t col = 0; col < n; ++col) {
    for (int32_t d = 0; d < k; ++d) {
      lb[size_t(col) * k + d] = (tb ? b[size_t(d) * ldb + col] : b[d + size_t(col) * ldb]) + b_offset;
    }
  }
  std::vector<bool> written(c_size, false);
  for (int32_t r = 0; r < m; ++r) {
    for (int32_t col = 0; col < n; ++col) {
      const int64_t* x_row = la.data() + size_t(r) * k;
      const int64_t* y_col = lb.data() + size_t(col) * k;
      int64_t sum = 0;
      for (int32_t d = 0; d < k; ++d) sum += x_row[d] * y_col[d];
      const int32_t acc = static_cast<int32_t>(static_cast<uint32_t>(sum));
      const int32_t x = static_cast<int32_t>(static_cast<uint32_t>(acc) + static_cast<uint32_t>(c_offset));
      const int64_t z = RoundShift(int64_t{x} * c_multiplier, c_shift);
      const uint8_t want = static_cast<uint8_t>(z < 0 ? 0 : z > 255 ? 255 : z);
      const size_t index = tc ? size_t(r) * ldc + col : r + size_t(col) * ldc;
      written[index] = true;
      if (c_data[index] != want) __builtin_trap();
    }
  }
  for (size_t i = 0; i < c_size; ++i) {
    if (!written[i] && c_data[i] != 0xEE) __builtin_trap();
  }
  for (int32_t i = 0; i < kGuard; ++i) {
    if (c[i] != 0xEE || c[kGuard + c_size + i] != 0xEE) __builtin_trap();
  }
  return 0;
}
