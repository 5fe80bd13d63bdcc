// Uint128: an unsigned 128-bit integer as two 64-bit words.
#ifndef VZD_BASE_INT128_H_
#define VZD_BASE_INT128_H_

#include <stdint.h>

// A value type whose sums and differences wrap modulo 2^128, as built-in unsigned types do at
// their own width.
class Uint128 {
 public:
  constexpr Uint128() : lo_(0), hi_(0) {}
  // Implicit, so plain integers mix with Uint128 in expressions. A negative int becomes a 64-bit
  // value first: -1 gives 2^64 - 1, with a zero high word.
  constexpr Uint128(uint64_t v) : lo_(v), hi_(0) {}  // NOLINT
  // The high word comes first here, the reverse of the field order.
  constexpr Uint128(uint64_t hi, uint64_t lo) : lo_(lo), hi_(hi) {}

  constexpr uint64_t lo() const { return lo_; }
  constexpr uint64_t hi() const { return hi_; }

  friend constexpr Uint128 operator+(Uint128 a, Uint128 b) {
    const uint64_t lo = a.lo_ + b.lo_;
    // A low sum smaller than an operand has wrapped, so it carries: (2^64 - 1) + 1 gives low 0 and
    // high 1.
    return Uint128(a.hi_ + b.hi_ + (lo < a.lo_ ? 1 : 0), lo);
  }
  friend constexpr Uint128 operator-(Uint128 a, Uint128 b) {
    // Borrows from the high word when the low one is too small: 2^64 - 1 gives high 0 and low all
    // ones.
    return Uint128(a.hi_ - b.hi_ - (a.lo_ < b.lo_ ? 1 : 0), a.lo_ - b.lo_);
  }
  // Modulo 2^128.
  friend Uint128 operator*(Uint128 a, Uint128 b);
  friend constexpr bool operator==(Uint128 a, Uint128 b) { return a.lo_ == b.lo_ && a.hi_ == b.hi_; }
  friend constexpr bool operator!=(Uint128 a, Uint128 b) { return !(a == b); }
  friend constexpr bool operator<(Uint128 a, Uint128 b) {
    return a.hi_ != b.hi_ ? a.hi_ < b.hi_ : a.lo_ < b.lo_;
  }
  friend constexpr bool operator>(Uint128 a, Uint128 b) { return b < a; }
  friend constexpr bool operator<=(Uint128 a, Uint128 b) { return !(b < a); }
  friend constexpr bool operator>=(Uint128 a, Uint128 b) { return !(a < b); }

  // Quotient and remainder; a zero divisor aborts the process.
  static void DivMod(Uint128 dividend, Uint128 divisor, Uint128* quotient, Uint128* remainder);
  friend Uint128 operator/(Uint128 a, Uint128 b) {
    Uint128 q, r;
    DivMod(a, b, &q, &r);
    return q;
  }
  friend Uint128 operator%(Uint128 a, Uint128 b) {
    Uint128 q, r;
    DivMod(a, b, &q, &r);
    return r;
  }

 private:
  uint64_t lo_;
  uint64_t hi_;
};

#endif  // VZD_BASE_INT128_H_
