/*
 * Keeps a number as a sign, an exponent and a whole-number mantissa, worth sign * mantissa *
 * 2^exponent, and adds and multiplies such numbers on the mantissas without rounding. Zero,
 * infinity and NaN are marker values of bn_exp_ with a cleared mantissa, so sums and products
 * settle them before doing arithmetic on an exponent. Normal results pass through Canonicalize,
 * which makes the mantissa odd and applies the range and length limits.
 */
#include "util/math/exactfloat/exactfloat.h"

#include <cmath>
#include <utility>

#include "base/logging.h"

using namespace velcrypt;  // NOLINT: the BN_ names read as in the check texts

namespace {

constexpr char kFile[] = "util/math/exactfloat/exactfloat";

// The magnitude of an int as an unsigned word (right for INT_MIN too).
uint64_t Magnitude(int v) {
  // Widened before the negation, because -INT_MIN does not fit an int.
  return v >= 0 ? static_cast<uint64_t>(v) : static_cast<uint64_t>(-static_cast<int64_t>(v));
}

}  // namespace

ExactFloat::ExactFloat() : sign_(1), bn_exp_(kExpZero) { BN_prepare(&bn_); }

ExactFloat::ExactFloat(double v) {
  BN_prepare(&bn_);
  sign_ = std::signbit(v) ? -1 : 1;
  if (std::isnan(v)) {
    SetNaN();
  } else if (std::isinf(v)) {
    SetInfinity(sign_);
  } else {
    int exp;
    double f = std::frexp(std::fabs(v), &exp);
    // f is in [0.5, 1), so scaling by 2^53 gives a whole number without loss. For 6.0, f is 0.75
    // and exp 3: m is 3 * 2^51 and bn_exp_ -50, which Canonicalize turns into 3 and 1. A zero v
    // gives m = 0 and becomes a zero that keeps its sign.
    uint64_t m = static_cast<uint64_t>(std::ldexp(f, kDoubleMantissaBits));
    BigNum* bn = &bn_;
    CHECK_AT(kFile, __LINE__, BN_set_word(bn, m));
    bn_exp_ = exp - kDoubleMantissaBits;
    Canonicalize();
  }
}

ExactFloat::ExactFloat(int v) {
  BN_prepare(&bn_);
  sign_ = v >= 0 ? 1 : -1;
  if (!BN_set_word(&bn_, Magnitude(v))) {
    ::LogMessageFatal(kFile, __LINE__, ::kLogTag).stream()
        << "Check failed: BN_set_word(&bn_, abs(v)) ";
  }
  bn_exp_ = 0;
  Canonicalize();
}

ExactFloat::ExactFloat(const ExactFloat& b) : sign_(b.sign_), bn_exp_(b.bn_exp_) {
  BN_prepare(&bn_);
  CHECK_AT(kFile, __LINE__, BN_assign(&bn_, &b.bn_) != nullptr);
}

ExactFloat& ExactFloat::operator=(const ExactFloat& b) {
  if (this != &b) {
    sign_ = b.sign_;
    bn_exp_ = b.bn_exp_;
    CHECK_AT(kFile, __LINE__, BN_assign(&bn_, &b.bn_) != nullptr);
  }
  return *this;
}

ExactFloat::~ExactFloat() { BN_release(&bn_); }

ExactFloat ExactFloat::SignedZero(int sign) {
  ExactFloat r;
  r.SetZero(sign);
  return r;
}

ExactFloat ExactFloat::Infinity(int sign) {
  ExactFloat r;
  r.SetInfinity(sign);
  return r;
}

ExactFloat ExactFloat::NaN() {
  ExactFloat r;
  r.SetNaN();
  return r;
}

void ExactFloat::SetZero(int sign) {
  sign_ = sign;
  bn_exp_ = kExpZero;
  BN_set_zero(&bn_);
}

void ExactFloat::SetInfinity(int sign) {
  sign_ = sign;
  bn_exp_ = kExpInfinity;
  BN_set_zero(&bn_);
}

void ExactFloat::SetNaN() {
  sign_ = 1;
  bn_exp_ = kExpNaN;
  BN_set_zero(&bn_);
}

// Words run from the least significant up: {0, 8} gives 64 + 3 = 67.
int ExactFloat::CountLowZeroBits() const {
  int shift = 0;
  for (int i = 0; i < bn_.used; ++i) {
    BigNumWord w = bn_.words[i];
    if (w == 0) {
      shift += 64;
    } else {
      return shift + __builtin_ctzll(w);
    }
  }
  return shift;
}

void ExactFloat::Canonicalize() {
  if (!is_normal()) return;
  // Stripping low zero bits later shortens the mantissa and raises bn_exp_ by the same amount, so
  // this exponent stays right.
  int my_exp = Exponent();
  if (my_exp < kMinExp || BN_equals_zero(&bn_)) {
    SetZero(sign_);
  } else if (my_exp > kMaxExp) {
    SetInfinity(sign_);
  } else {
    if (!BN_low_bit(&bn_)) {
      int shift = CountLowZeroBits();
      if (shift > 0) {
        CHECK_AT(kFile, __LINE__, BN_rshift(&bn_, &bn_, shift));
        bn_exp_ += shift;
      }
    }
  }
  // A mantissa this long means the result could not have been exact.
  if (Precision() > kMaxPrec) SetNaN();
}

ExactFloat ExactFloat::operator-() const {
  ExactFloat r(*this);
  if (!r.is_nan()) r.sign_ = -r.sign_;
  return r;
}

ExactFloat operator+(const ExactFloat& a, const ExactFloat& b) {
  return ExactFloat::SignedSum(a.sign_, &a, b.sign_, &b);
}

ExactFloat operator-(const ExactFloat& a, const ExactFloat& b) {
  return ExactFloat::SignedSum(a.sign_, &a, -b.sign_, &b);
}

ExactFloat ExactFloat::SignedSum(int a_sign, const ExactFloat* a, int b_sign,
                                 const ExactFloat* b) {
  if (a->is_nan()) return *a;
  if (b->is_nan()) return *b;
  if (a->is_inf()) {
    if (b->is_inf() && a_sign != b_sign) return NaN();
    return Infinity(a_sign);
  }
  if (b->is_inf()) return Infinity(b_sign);
  if (a->is_zero()) {
    if (!b->is_zero()) {
      ExactFloat r(*b);
      r.sign_ = b_sign;
      return r;
    }
    // Zeros of the same effective sign keep it, otherwise the sum is +0: -0 - (+0) arrives here
    // with both signs -1 and gives -0.
    return SignedZero(a_sign == b_sign ? a_sign : 1);
  }
  if (b->is_zero()) {
    ExactFloat r(*a);
    r.sign_ = a_sign;
    return r;
  }
  // Align the mantissas at the smaller exponent.
  if (a->bn_exp_ < b->bn_exp_) {
    // The signs must move with the pointers. From here on, a is the operand with the larger
    // exponent and b the one whose exponent the result takes.
    std::swap(a_sign, b_sign);
    std::swap(a, b);
  }
  ExactFloat r;
  if (a->bn_exp_ > b->bn_exp_) {
    // For 6 + 5 the operands are 3 * 2^1 and 5 * 2^0: 3 is shifted to 6, and the sum is 11 * 2^0.
    CHECK_AT(kFile, __LINE__, BN_lshift(&r.bn_, &a->bn_, a->bn_exp_ - b->bn_exp_));
    a = &r;  // a's mantissa now sits in r, which the operations below may overwrite
  }
  // Replaces the zero marker left by the default constructor; with the marker in place
  // Canonicalize would return at once.
  r.bn_exp_ = b->bn_exp_;
  if (a_sign == b_sign) {
    CHECK_AT(kFile, __LINE__, BN_add(&r.bn_, &a->bn_, &b->bn_));
    r.sign_ = a_sign;
  } else {
    CHECK_AT(kFile, __LINE__, BN_sub(&r.bn_, &a->bn_, &b->bn_));
    if (BN_equals_zero(&r.bn_)) {
      r.sign_ = 1;
    } else if (BN_has_negative_sign(&r.bn_)) {
      // b had the larger magnitude. 3 + (-5) gives the mantissa -2: the result takes b's sign and
      // the mantissa's own is cleared, as the sign is kept in sign_ alone.
      r.sign_ = b_sign;
      BN_assign_sign(&r.bn_, 0);
    } else {
      r.sign_ = a_sign;
    }
  }
  r.Canonicalize();
  return r;
}

ExactFloat operator*(const ExactFloat& a, const ExactFloat& b) {
  int result_sign = a.sign_ * b.sign_;
  if (a.is_nan()) return a;
  if (b.is_nan()) return b;
  if (a.is_inf()) {
    if (b.is_zero()) return ExactFloat::NaN();
    return ExactFloat::Infinity(result_sign);
  }
  if (b.is_inf()) {
    if (a.is_zero()) return ExactFloat::NaN();
    return ExactFloat::Infinity(result_sign);
  }
  if (a.is_zero() || b.is_zero()) return ExactFloat::SignedZero(result_sign);
  ExactFloat r;
  r.sign_ = result_sign;
  // Both operands are normal here, so no marker near INT_MAX enters this addition.
  r.bn_exp_ = a.bn_exp_ + b.bn_exp_;
  BigNumScratch* ctx = BN_scratch_new();
  CHECK_AT(kFile, __LINE__, ctx != nullptr);
  CHECK_AT(kFile, __LINE__, BN_mul(&r.bn_, &a.bn_, &b.bn_, ctx));
  BN_scratch_free(ctx);
  r.Canonicalize();
  return r;
}
