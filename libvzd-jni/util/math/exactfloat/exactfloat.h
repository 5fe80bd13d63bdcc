// ExactFloat: exact binary floating point on big-number mantissas, for the
// geometric predicates. Supports +, - and *; no division and no rounding.
#ifndef VZD_UTIL_MATH_EXACTFLOAT_EXACTFLOAT_H_
#define VZD_UTIL_MATH_EXACTFLOAT_EXACTFLOAT_H_

#include <climits>
#include <cstdint>

#include "crypto/bn/bn.h"

class ExactFloat {
 public:
  static constexpr int kMinExp = -200000000;
  static constexpr int kMaxExp = 200000000;
  static constexpr int kMaxPrec = 64 << 20;
  static constexpr int kDoubleMantissaBits = 53;
  // bn_exp_ markers of the special values.
  static constexpr int kExpZero = INT_MAX - 2;
  static constexpr int kExpInfinity = INT_MAX - 1;
  static constexpr int kExpNaN = INT_MAX;

  ExactFloat();
  ExactFloat(double v);  // NOLINT: exact, so implicit like a double.
  ExactFloat(int v);     // NOLINT
  ExactFloat(const ExactFloat& b);
  ExactFloat& operator=(const ExactFloat& b);
  ~ExactFloat();

  static ExactFloat SignedZero(int sign);
  static ExactFloat Infinity(int sign);
  static ExactFloat NaN();
  void SetZero(int sign);
  void SetInfinity(int sign);
  void SetNaN();

  bool is_zero() const { return bn_exp_ == kExpZero; }
  bool is_inf() const { return bn_exp_ == kExpInfinity; }
  bool is_nan() const { return bn_exp_ == kExpNaN; }
  bool is_normal() const { return bn_exp_ < kExpZero; }
  bool sign_bit() const { return sign_ < 0; }
  // 0 for zero and NaN, else +1 or -1 (infinities included).
  int Sign() const { return (is_zero() || is_nan()) ? 0 : sign_; }
  // Bit length of the mantissa.
  int Precision() const { return velcrypt::BN_bit_length(&bn_); }
  // Exponent of a value in [0.5, 1) times 2^Exponent; only for normal values.
  int Exponent() const { return bn_exp_ + Precision(); }

  // Internal representation, for tests.
  int sign_field() const { return sign_; }
  int bn_exp() const { return bn_exp_; }
  const velcrypt::BigNum& mantissa() const { return bn_; }

  friend ExactFloat operator+(const ExactFloat& a, const ExactFloat& b);
  friend ExactFloat operator-(const ExactFloat& a, const ExactFloat& b);
  friend ExactFloat operator*(const ExactFloat& a, const ExactFloat& b);
  ExactFloat operator-() const;

 private:
  static ExactFloat SignedSum(int a_sign, const ExactFloat* a, int b_sign, const ExactFloat* b);
  void Canonicalize();
  int NumSignificantBits() const { return Precision(); }
  int CountLowZeroBits() const;

  int32_t sign_;
  int32_t bn_exp_;
  velcrypt::BigNum bn_;
};

#endif  // VZD_UTIL_MATH_EXACTFLOAT_EXACTFLOAT_H_
