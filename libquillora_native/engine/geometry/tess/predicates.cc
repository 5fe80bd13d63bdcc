/*
 * Decides on which side of the circle through three points a fourth lies, doing more work only as
 * the determinant nears zero. InCircle evaluates it in plain float and returns it when it clears a
 * rounding-error bound. Otherwise InCircleAdapt recomputes it from exact products, then corrects
 * for round-off in the coordinate differences, and last adds the leftover terms exactly. Those
 * stages rest on two expansion routines, one adding and one scaling. Splitting a float reads
 * g_splitter, so both determinant functions call ExactInit first.
 */
#include "engine/geometry/tess/predicates.h"

#include <cmath>

namespace quillora {
namespace {

// Exact float arithmetic: a result and its round-off error, and expansions
// (sums of non-overlapping floats, smallest magnitude first).

float g_splitter = 0;  // set by ExactInit before any use

// Recovers the round-off in three operations instead of TwoSum's six, but is only guaranteed to
// for |a| >= |b|. The subtractions look redundant: a build that lets the compiler reassociate
// floats would fold y to 0.
inline void FastTwoSum(float a, float b, float& x, float& y) {
  x = a + b;
  const float bvirt = x - a;
  y = b - bvirt;
}

// Takes a and b in either order of magnitude. For a = 16777216, b = 1 the sum rounds back to
// 16777216, bvirt is 0, bround 1 and around 0, so y = 1 holds what was dropped.
inline void TwoSum(float a, float b, float& x, float& y) {
  x = a + b;
  const float bvirt = x - a;
  const float avirt = x - bvirt;
  const float bround = b - bvirt;
  const float around = a - avirt;
  y = around + bround;
}

// Kept apart from TwoDiff so InCircleAdapt can recover the tail of a difference it took much
// earlier; x must be exactly the rounded a - b.
inline void TwoDiffTail(float a, float b, float x, float& y) {
  const float bvirt = a - x;
  const float avirt = x + bvirt;
  const float bround = bvirt - b;
  const float around = a - avirt;
  y = around + bround;
}

inline void TwoDiff(float a, float b, float& x, float& y) {
  x = a - b;
  TwoDiffTail(a, b, x, y);
}

// Leaves halves short enough that a product of two halves is exact in float. For a = 4097: c =
// 16785408, abig = 16781312, hi = 4096, lo = 1. The first product must not overflow, so |a| has to
// stay below about 8e34.
inline void Split(float a, float& hi, float& lo) {
  const float c = g_splitter * a;
  const float abig = c - a;
  hi = c - abig;
  lo = a - hi;
}

// Takes the partial products off x, largest first, until only the round-off is left. For 4097 *
// 4097, x = 16785408, err1 to err3 are 8192, 4096 and 0, and y = 1. bhi and blo must come from
// Split(b).
inline void TwoProductPresplit(float a, float b, float bhi, float blo, float& x, float& y) {
  x = a * b;
  float ahi, alo;
  Split(a, ahi, alo);
  const float err1 = x - ahi * bhi;
  const float err2 = err1 - alo * bhi;
  const float err3 = err2 - ahi * blo;
  y = alo * blo - err3;
}

inline void TwoProduct(float a, float b, float& x, float& y) {
  float bhi, blo;
  Split(b, bhi, blo);
  TwoProductPresplit(a, b, bhi, blo, x, y);
}

inline void Square(float a, float& x, float& y) {
  x = a * a;
  float ahi, alo;
  Split(a, ahi, alo);
  const float err1 = x - ahi * ahi;
  const float err3 = err1 - (ahi + ahi) * alo;
  y = alo * alo - err3;
}

inline void TwoOneSum(float a1, float a0, float b, float& x2, float& x1, float& x0) {
  float i;
  TwoSum(a0, b, i, x0);
  TwoSum(a1, i, x2, x1);
}

inline void TwoOneDiff(float a1, float a0, float b, float& x2, float& x1, float& x0) {
  float i;
  TwoDiff(a0, b, i, x0);
  TwoSum(a1, i, x2, x1);
}

// (a1 + a0) + (b1 + b0) into x[0..3].
inline void TwoTwoSum(float a1, float a0, float b1, float b0, float* x) {
  float j, zero;
  TwoOneSum(a1, a0, b0, j, zero, x[0]);
  TwoOneSum(j, zero, b1, x[3], x[2], x[1]);
}

inline void TwoTwoDiff(float a1, float a0, float b1, float b0, float* x) {
  float j, zero;
  TwoOneDiff(a1, a0, b0, j, zero, x[0]);
  TwoOneDiff(j, zero, b1, x[3], x[2], x[1]);
}

// h = e + f, zero components dropped; returns the length of h.
int FastExpansionSumZeroElim(int elen, const float* e, int flen, const float* f, float* h) {
  // Merges the two inputs by magnitude. Both need at least one component, since e[0] and f[0] are
  // read before the lengths are tested; h needs room for elen + flen and must not overlap an
  // input.
  int eindex = 0, findex = 0, hindex = 0;
  float enow = e[0], fnow = f[0];
  auto next_e = [&] { enow = ++eindex < elen ? e[eindex] : 0.0f; };
  auto next_f = [&] { fnow = ++findex < flen ? f[findex] : 0.0f; };
  float q, qnew, hh;
  // Picks the component of smaller magnitude without fabs. fnow = -3, enow = 2 compares false with
  // false, so enow goes first; fnow = 1, enow = 2 compares false with true, so fnow does.
  if ((fnow > enow) == (fnow > -enow)) {
    q = enow;
    next_e();
  } else {
    q = fnow;
    next_f();
  }
  if (eindex < elen && findex < flen) {
    if ((fnow > enow) == (fnow > -enow)) {
      // q is still the smallest component and enow the next one up, so the cheaper sum's
      // precondition holds. In the loops q is a running total that may be larger than the next
      // component, hence TwoSum there.
      FastTwoSum(enow, q, qnew, hh);
      next_e();
    } else {
      FastTwoSum(fnow, q, qnew, hh);
      next_f();
    }
    q = qnew;
    if (hh != 0) h[hindex++] = hh;
    while (eindex < elen && findex < flen) {
      if ((fnow > enow) == (fnow > -enow)) {
        TwoSum(q, enow, qnew, hh);
        next_e();
      } else {
        TwoSum(q, fnow, qnew, hh);
        next_f();
      }
      q = qnew;
      if (hh != 0) h[hindex++] = hh;
    }
  }
  while (eindex < elen) {
    TwoSum(q, enow, qnew, hh);
    next_e();
    q = qnew;
    if (hh != 0) h[hindex++] = hh;
  }
  while (findex < flen) {
    TwoSum(q, fnow, qnew, hh);
    next_f();
    q = qnew;
    if (hh != 0) h[hindex++] = hh;
  }
  // A zero sum is kept as one 0 component, so callers can always read the first and last: e = {1},
  // f = {-1} gives {0} with length 1.
  if (q != 0 || hindex == 0) h[hindex++] = q;
  return hindex;
}

// h = e * b, zero components dropped; returns the length of h.
int ScaleExpansionZeroElim(int elen, const float* e, float b, float* h) {
  // Each component of e yields up to two of h, so h needs room for 2 * elen and must not overlap
  // e. e[0] is read whatever elen is.
  float bhi, blo;
  Split(b, bhi, blo);
  float q, hh;
  TwoProductPresplit(e[0], b, bhi, blo, q, hh);
  int hindex = 0;
  if (hh != 0) h[hindex++] = hh;
  for (int i = 1; i < elen; ++i) {
    float product1, product0, sum;
    TwoProductPresplit(e[i], b, bhi, blo, product1, product0);
    TwoSum(q, product0, sum, hh);
    if (hh != 0) h[hindex++] = hh;
    FastTwoSum(product1, sum, q, hh);
    if (hh != 0) h[hindex++] = hh;
  }
  if (q != 0 || hindex == 0) h[hindex++] = q;
  return hindex;
}

float Estimate(int elen, const float* e) {
  float q = e[0];
  for (int i = 1; i < elen; ++i) q += e[i];
  return q;
}

// The running sum of the exact stage, swapped between two buffers.
class Accumulator {
 public:
  explicit Accumulator(int length, const float* values) : length_(length) {
    for (int i = 0; i < length; ++i) now_[i] = values[i];
  }
  void Add(int length, const float* values) {
    length_ = FastExpansionSumZeroElim(length_, now_, length, values, other_);
    std::swap(now_, other_);
  }
  // Components do not overlap and the largest comes last, so this one alone carries the sign of
  // the whole sum. As a value it is only an approximation.
  float Top() const { return now_[length_ - 1]; }

 private:
  // now_ and other_ point into this object's own arrays, so it has to stay where it was built; the
  // lambdas in InCircleAdapt use it by reference.
  float buffer1_[1152];
  float buffer2_[1152];
  float* now_ = buffer1_;
  float* other_ = buffer2_;
  int length_;
};

// (dx^2 + dy^2)(ux vy - vx uy) exactly, into `out` (up to 32 components);
// the cross product's expansion goes to `cross` (4).
int LiftTimesCross(float dx, float dy, float ux, float vy, float vx, float uy, float* cross,
                   float* out) {
  float t1, t0, s1, s0;
  TwoProduct(ux, vy, t1, t0);
  TwoProduct(vx, uy, s1, s0);
  TwoTwoDiff(t1, t0, s1, s0, cross);
  float x[8], xx[16], y[8], yy[16];
  // Scaling by dx twice avoids rounding dx * dx first. Lengths grow from 4 to 8 to 16 for each
  // coordinate, and to 32 for the two together.
  const int xlen = ScaleExpansionZeroElim(4, cross, dx, x);
  const int xxlen = ScaleExpansionZeroElim(xlen, x, dx, xx);
  const int ylen = ScaleExpansionZeroElim(4, cross, dy, y);
  const int yylen = ScaleExpansionZeroElim(ylen, y, dy, yy);
  return FastExpansionSumZeroElim(xxlen, xx, yylen, yy, out);
}

float InCircleAdapt(glm::vec2 pa, glm::vec2 pb, glm::vec2 pc, glm::vec2 pd, float permanent) {
  const PredicateConstants& k = ExactInit();
  const float adx = pa.x - pd.x, bdx = pb.x - pd.x, cdx = pc.x - pd.x;
  const float ady = pa.y - pd.y, bdy = pb.y - pd.y, cdy = pc.y - pd.y;

  float t1, t0, s1, s0;
  float bc[4], ca[4], ab[4];
  float adet[32], bdet[32], cdet[32];
  const int alen = LiftTimesCross(adx, ady, bdx, cdy, cdx, bdy, bc, adet);
  const int blen = LiftTimesCross(bdx, bdy, cdx, ady, adx, cdy, ca, bdet);
  const int clen = LiftTimesCross(cdx, cdy, adx, bdy, bdx, ady, ab, cdet);

  // fin1 becomes the exact determinant of the rounded differences adx to cdy; the only error left
  // is in those differences themselves.
  float abdet[64], fin1[1152];
  int ablen = FastExpansionSumZeroElim(alen, adet, blen, bdet, abdet);
  int finlength = FastExpansionSumZeroElim(ablen, abdet, clen, cdet, fin1);

  float det = Estimate(finlength, fin1);
  float errbound = k.iccerrboundB * permanent;
  // With a permanent of 0 the bound is 0 too, and >= ends the work here; the strict test in
  // InCircle lets that case through.
  if (det >= errbound || -det >= errbound) return det;

  float adxtail, adytail, bdxtail, bdytail, cdxtail, cdytail;
  TwoDiffTail(pa.x, pd.x, adx, adxtail);
  TwoDiffTail(pa.y, pd.y, ady, adytail);
  TwoDiffTail(pb.x, pd.x, bdx, bdxtail);
  TwoDiffTail(pb.y, pd.y, bdy, bdytail);
  TwoDiffTail(pc.x, pd.x, cdx, cdxtail);
  TwoDiffTail(pc.y, pd.y, cdy, cdytail);
  // No difference was rounded, so fin1 is the true determinant and det has its sign. Points (0,
  // 0), (2, 0), (0, 2) and (2, 2) end here: det is 0 and permanent 64, so no bound could settle
  // them.
  if (adxtail == 0 && bdxtail == 0 && cdxtail == 0 && adytail == 0 && bdytail == 0 &&
      cdytail == 0) {
    return det;
  }

  errbound = k.iccerrboundC * permanent + k.resulterrbound * std::fabs(det);
  // Adds the terms linear in the tails, in plain float; the bound covers products of two or more
  // tails. Only det is corrected: the exact stage starts again from fin1 and adds these linear
  // terms itself, without rounding.
  det += ((adx * adx + ady * ady) *
              ((bdx * cdytail + cdy * bdxtail) - (bdy * cdxtail + cdx * bdytail)) +
          2.0f * (adx * adxtail + ady * adytail) * (bdx * cdy - bdy * cdx)) +
         ((bdx * bdx + bdy * bdy) *
              ((cdx * adytail + ady * cdxtail) - (cdy * adxtail + adx * cdytail)) +
          2.0f * (bdx * bdxtail + bdy * bdytail) * (cdx * ady - cdy * adx)) +
         ((cdx * cdx + cdy * cdy) *
              ((adx * bdytail + bdy * adxtail) - (ady * bdxtail + bdx * adytail)) +
          2.0f * (cdx * cdxtail + cdy * cdytail) * (adx * bdy - ady * bdx));
  if (det >= errbound || -det >= errbound) return det;

  // The exact stage: the remaining terms of the tails, added one by one.
  Accumulator fin(finlength, fin1);
  float aa[4] = {0}, bb[4] = {0}, cc[4] = {0};
  // aa is adx^2 + ady^2 as an expansion. It is only multiplied by tails of b or c, so it is built
  // when one of those is nonzero; bb and cc follow the same pattern.
  if (bdxtail != 0 || bdytail != 0 || cdxtail != 0 || cdytail != 0) {
    Square(adx, t1, t0);
    Square(ady, s1, s0);
    TwoTwoSum(t1, t0, s1, s0, aa);
  }
  if (cdxtail != 0 || cdytail != 0 || adxtail != 0 || adytail != 0) {
    Square(bdx, t1, t0);
    Square(bdy, s1, s0);
    TwoTwoSum(t1, t0, s1, s0, bb);
  }
  if (adxtail != 0 || adytail != 0 || bdxtail != 0 || bdytail != 0) {
    Square(cdx, t1, t0);
    Square(cdy, s1, s0);
    TwoTwoSum(t1, t0, s1, s0, cc);
  }

  float temp8[8], temp16a[16], temp16b[16], temp16c[16], temp32a[32], temp32b[32], temp48[48],
      temp64[64];
  int temp8len, temp16alen, temp16blen, temp16clen, temp32alen, temp32blen, temp48len, temp64len;

  // tail x (first expansion, x2 scale) + (second, scale) + (third, scale)
  auto add_three = [&](float tail, const float* e1, float* e1t, int* e1tlen, float sc1,
                       const float* e2, float sc2, const float* e3, float sc3) {
    // The temp buffers are shared scratch, used up by fin.Add before the next call overwrites
    // them. Only e1t outlives the call, because cross_terms multiplies it by the same tail again.
    float tmp2[8], tmp3[8];
    *e1tlen = ScaleExpansionZeroElim(4, e1, tail, e1t);
    temp16alen = ScaleExpansionZeroElim(*e1tlen, e1t, sc1, temp16a);
    const int l2 = ScaleExpansionZeroElim(4, e2, tail, tmp2);
    temp16blen = ScaleExpansionZeroElim(l2, tmp2, sc2, temp16b);
    const int l3 = ScaleExpansionZeroElim(4, e3, tail, tmp3);
    temp16clen = ScaleExpansionZeroElim(l3, tmp3, sc3, temp16c);
    temp32alen = FastExpansionSumZeroElim(temp16alen, temp16a, temp16blen, temp16b, temp32a);
    temp48len = FastExpansionSumZeroElim(temp16clen, temp16c, temp32alen, temp32a, temp48);
    fin.Add(temp48len, temp48);
  };

  float axtbc[8], aytbc[8], bxtca[8], bytca[8], cxtab[8], cytab[8];
  // A length stays 0 when its tail is 0. cross_terms reads each expansion under the same nonzero
  // test, which it must, as the scaling routine reads the first component even at length 0.
  int axtbclen = 0, aytbclen = 0, bxtcalen = 0, bytcalen = 0, cxtablen = 0, cytablen = 0;
  // Collects what adxtail multiplies to first order: 2 * adx * bc from the square, cc * bdy and
  // -bb * cdy from the two cross products that contain adx. The lines below do the same for the
  // other coordinates.
  if (adxtail != 0) add_three(adxtail, bc, axtbc, &axtbclen, 2.0f * adx, cc, bdy, bb, -cdy);
  if (adytail != 0) add_three(adytail, bc, aytbc, &aytbclen, 2.0f * ady, bb, cdx, cc, -bdx);
  if (bdxtail != 0) add_three(bdxtail, ca, bxtca, &bxtcalen, 2.0f * bdx, aa, cdy, cc, -ady);
  if (bdytail != 0) add_three(bdytail, ca, bytca, &bytcalen, 2.0f * bdy, cc, adx, aa, -cdx);
  if (cdxtail != 0) add_three(cdxtail, ab, cxtab, &cxtablen, 2.0f * cdx, bb, ady, aa, -bdy);
  if (cdytail != 0) add_three(cdytail, ab, cytab, &cytablen, 2.0f * cdy, aa, bdx, bb, -adx);

  // The cross terms of one corner's tails with the other two corners' tails.
  // `xt`, `yt`: this corner's tails; (`p`, `q`) the other two corners.
  struct Corner {
    float dx, dy, dxtail, dytail;
  };
  auto cross_terms = [&](const Corner& self, const Corner& p, const Corner& q, const float* x_tail_exp,
                         int x_tail_len, const float* y_tail_exp, int y_tail_len,
                         const float* qq, const float* pp) {
    float u[4], v[4], bct[8], bctt[4];
    int bctlen, bcttlen;
    // bct collects the terms of p.dx * q.dy - q.dx * p.dy with one factor replaced by its tail,
    // bctt those with both replaced. When all four tails are 0, a single 0 keeps both expansions
    // readable.
    if (p.dxtail != 0 || p.dytail != 0 || q.dxtail != 0 || q.dytail != 0) {
      float ti1, ti0, tj1, tj0;
      TwoProduct(p.dxtail, q.dy, ti1, ti0);
      TwoProduct(p.dx, q.dytail, tj1, tj0);
      TwoTwoSum(ti1, ti0, tj1, tj0, u);
      TwoProduct(q.dxtail, -p.dy, ti1, ti0);
      TwoProduct(q.dx, -p.dytail, tj1, tj0);
      TwoTwoSum(ti1, ti0, tj1, tj0, v);
      bctlen = FastExpansionSumZeroElim(4, u, 4, v, bct);
      TwoProduct(p.dxtail, q.dytail, ti1, ti0);
      TwoProduct(q.dxtail, p.dytail, tj1, tj0);
      TwoTwoDiff(ti1, ti0, tj1, tj0, bctt);
      bcttlen = 4;
    } else {
      bct[0] = 0;
      bctlen = 1;
      bctt[0] = 0;
      bcttlen = 1;
    }
    float t_bct[16];
    int t_bctlen = 0;
    // tail x (own tail expansion + 2 d x the cross tails), one coordinate.
    auto first_terms = [&](float tail, float d, const float* tail_exp, int tail_len) {
      temp16alen = ScaleExpansionZeroElim(tail_len, tail_exp, tail, temp16a);
      t_bctlen = ScaleExpansionZeroElim(bctlen, bct, tail, t_bct);
      temp32alen = ScaleExpansionZeroElim(t_bctlen, t_bct, 2.0f * d, temp32a);
      temp48len = FastExpansionSumZeroElim(temp16alen, temp16a, temp32alen, temp32a, temp48);
      fin.Add(temp48len, temp48);
    };
    // The products of the tail with the tails' own cross terms.
    auto last_terms = [&](float tail, float d) {
      float t_bctt[8];
      // Reuses t_bct as first_terms left it, so first_terms must have run just before with the
      // same tail.
      temp32alen = ScaleExpansionZeroElim(t_bctlen, t_bct, tail, temp32a);
      const int t_bcttlen = ScaleExpansionZeroElim(bcttlen, bctt, tail, t_bctt);
      temp16alen = ScaleExpansionZeroElim(t_bcttlen, t_bctt, 2.0f * d, temp16a);
      temp16blen = ScaleExpansionZeroElim(t_bcttlen, t_bctt, tail, temp16b);
      temp32blen = FastExpansionSumZeroElim(temp16alen, temp16a, temp16blen, temp16b, temp32b);
      temp64len = FastExpansionSumZeroElim(temp32alen, temp32a, temp32blen, temp32b, temp64);
      fin.Add(temp64len, temp64);
    };
    if (self.dxtail != 0) {
      first_terms(self.dxtail, self.dx, x_tail_exp, x_tail_len);
      // An x tail times another corner's y tail, times the squared length of the remaining corner.
      // Each such pair occurs in the x branch of exactly one corner's pass; repeating this in the
      // y branch would count it twice.
      if (p.dytail != 0) {
        temp8len = ScaleExpansionZeroElim(4, qq, self.dxtail, temp8);
        temp16alen = ScaleExpansionZeroElim(temp8len, temp8, p.dytail, temp16a);
        fin.Add(temp16alen, temp16a);
      }
      if (q.dytail != 0) {
        temp8len = ScaleExpansionZeroElim(4, pp, -self.dxtail, temp8);
        temp16alen = ScaleExpansionZeroElim(temp8len, temp8, q.dytail, temp16a);
        fin.Add(temp16alen, temp16a);
      }
      last_terms(self.dxtail, self.dx);
    }
    if (self.dytail != 0) {
      first_terms(self.dytail, self.dy, y_tail_exp, y_tail_len);
      last_terms(self.dytail, self.dy);
    }
  };

  const Corner a{adx, ady, adxtail, adytail};
  const Corner b{bdx, bdy, bdxtail, bdytail};
  const Corner c{cdx, cdy, cdxtail, cdytail};
  if (adxtail != 0 || adytail != 0) cross_terms(a, b, c, axtbc, axtbclen, aytbc, aytbclen, cc, bb);
  if (bdxtail != 0 || bdytail != 0) cross_terms(b, c, a, bxtca, bxtcalen, bytca, bytcalen, aa, cc);
  if (cdxtail != 0 || cdytail != 0) cross_terms(c, a, b, cxtab, cxtablen, cytab, cytablen, bb, aa);
  return fin.Top();
}

}  // namespace

const PredicateConstants& ExactInit() {
  // The initializer of a local static runs once even if threads race, and it also sets g_splitter,
  // so Split is ready for whoever has returned from here.
  static const PredicateConstants constants = [] {
    float epsilon = 1, splitter = 1, check = 1, lastcheck;
    bool every_other = true;
    // Halves epsilon until 1 + epsilon rounds to 1. In float that takes 24 rounds, and splitter
    // doubles in the odd ones, twelve times, so it ends at 4096 before the 1 is added.
    do {
      lastcheck = check;
      epsilon *= 0.5f;
      if (every_other) splitter *= 2;
      every_other = !every_other;
      check = 1.0f + epsilon;
    } while (check != 1.0f && check != lastcheck);
    splitter += 1;
    const double e = epsilon;
    PredicateConstants k;
    k.epsilon = epsilon;
    k.splitter = splitter;
    k.resulterrbound = static_cast<float>((3 + 8 * e) * e);
    k.ccwerrboundA = static_cast<float>((3 + 16 * e) * e);
    k.ccwerrboundB = static_cast<float>((2 + 12 * e) * e);
    k.ccwerrboundC = static_cast<float>((9 + 64 * e) * e * e);
    k.o3derrboundA = static_cast<float>((7 + 56 * e) * e);
    k.o3derrboundB = static_cast<float>((3 + 28 * e) * e);
    k.o3derrboundC = static_cast<float>((26 + 288 * e) * e * e);
    k.iccerrboundA = static_cast<float>((10 + 96 * e) * e);
    k.iccerrboundB = static_cast<float>((4 + 48 * e) * e);
    k.iccerrboundC = static_cast<float>((44 + 576 * e) * e * e);
    k.isperrboundA = static_cast<float>((16 + 224 * e) * e);
    k.isperrboundB = static_cast<float>((5 + 72 * e) * e);
    k.isperrboundC = static_cast<float>((71 + 1408 * e) * e * e);
    g_splitter = splitter;
    return k;
  }();
  return constants;
}

float InCircle(glm::vec2 a, glm::vec2 b, glm::vec2 c, glm::vec2 d) {
  const PredicateConstants& k = ExactInit();
  const float adx = a.x - d.x, bdx = b.x - d.x, cdx = c.x - d.x;
  const float ady = a.y - d.y, bdy = b.y - d.y, cdy = c.y - d.y;

  const float bdxcdy = bdx * cdy, cdxbdy = cdx * bdy;
  const float alift = adx * adx + ady * ady;
  const float cdxady = cdx * ady, adxcdy = adx * cdy;
  const float blift = bdx * bdx + bdy * bdy;
  const float adxbdy = adx * bdy, bdxady = bdx * ady;
  const float clift = cdx * cdx + cdy * cdy;

  const float det =
      alift * (bdxcdy - cdxbdy) + blift * (cdxady - adxcdy) + clift * (adxbdy - bdxady);
  const float permanent = (std::fabs(bdxcdy) + std::fabs(cdxbdy)) * alift +
                          (std::fabs(cdxady) + std::fabs(adxcdy)) * blift +
                          (std::fabs(adxbdy) + std::fabs(bdxady)) * clift;
  // permanent is the determinant with absolute values, so it stays large when the terms of det
  // cancel. For (0, 0), (2, 0), (0, 2) and (1, 1), det is 8, permanent 12 and errbound about
  // 7.2e-6, so float alone decides.
  const float errbound = k.iccerrboundA * permanent;
  if (det > errbound || -det > errbound) return det;
  return InCircleAdapt(a, b, c, d, permanent);
}

}  // namespace quillora
