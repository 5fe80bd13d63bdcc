/*
 * Converts between cell ids, leaf coordinates on a cube face and points, and finds ancestors and
 * neighbours. An id holds the face, then a Hilbert curve position of two bits per level, then a
 * marker bit whose place gives the level. Both directions of the conversion go through tables that
 * handle four levels per step, passing the curve's orientation from one step to the next. The
 * tables are built on first use, so code that reads them must call EnsureLookupTables before.
 */
#include "util/geometry/spherix_cellid.h"

#include <pthread.h>

#include <algorithm>

#include "base/logging.h"

namespace spherix_hilbert {
// The row is the orientation, the column the position along the curve, and the value 2 * i + j.
// Row 0 visits (0,0), (0,1), (1,1), (1,0).
const int kPosToIJ[4][4] = {{0, 1, 3, 2}, {0, 2, 3, 1}, {3, 2, 0, 1}, {3, 1, 0, 2}};
// XORed into a cell's orientation to get that of the child at each position.
const int kPosToOrientation[4] = {1, 0, 0, 3};
}  // namespace spherix_hilbert

namespace {

using spherix_hilbert::kPosToIJ;
using spherix_hilbert::kPosToOrientation;

constexpr int kLookupBits = 4;
// Each index is 8 bits of coordinates or position followed by 2 bits of orientation, hence 1024
// entries. Values have the same layout, with the orientation reached after four levels.
uint16_t lookup_pos[1 << (2 * kLookupBits + 2)];
uint16_t lookup_ij[1 << (2 * kLookupBits + 2)];
// Lets threads race to the first conversion while the tables are filled just once.
pthread_once_t lookup_once = PTHREAD_ONCE_INIT;

// Walks all 256 descendants four levels down. start_orientation stays fixed, as it is part of the
// table index, while orientation follows the path.
void InitLookupCell(int level, int i, int j, int start_orientation, int pos, int orientation) {
  if (level == kLookupBits) {
    int ij = (i << kLookupBits) + j;
    lookup_pos[(ij << 2) + start_orientation] = static_cast<uint16_t>((pos << 2) + orientation);
    lookup_ij[(pos << 2) + start_orientation] = static_cast<uint16_t>((ij << 2) + orientation);
    return;
  }
  level++;
  i <<= 1;
  j <<= 1;
  pos <<= 2;
  for (int c = 0; c < 4; ++c) {
    int r = kPosToIJ[orientation][c];
    InitLookupCell(level, i + (r >> 1), j + (r & 1), start_orientation, pos + c,
                   orientation ^ kPosToOrientation[c]);
  }
}

void InitLookupTables() {
  for (int o = 0; o < 4; ++o) InitLookupCell(0, 0, 0, o, 0, o);
}

void EnsureLookupTables() { CHECK_EQ(pthread_once(&lookup_once, InitLookupTables), 0); }

}  // namespace

int SpherixCellId::level() const {
  // The level marker is the lowest set bit; a zero id has none.
  if (id_ == 0) return -1;
  // The marker is at bit 60 - 2 * level, so 58 trailing zeros give 30 - 29 = 1.
  return kMaxLevel - (__builtin_ctzll(id_) >> 1);
}

SpherixCellId SpherixCellId::FromPoint(const SpherixPoint& p) {
  double u, v;
  int face = Spherix::XYZtoFaceUV(p, &u, &v);
  int i = Spherix::STtoIJ(Spherix::UVtoST(u));
  int j = Spherix::STtoIJ(Spherix::UVtoST(v));
  return FromFaceIJ(face, i, j);
}

SpherixCellId SpherixCellId::FromFaceIJ(int face, int i, int j) {
  EnsureLookupTables();
  uint64_t n = static_cast<uint64_t>(face) << (kPosBits - 1);
  uint64_t bits = face & kSwapMask;
  constexpr unsigned kMask = (1 << kLookupBits) - 1;
  // Eight groups of four cover 32 bits but i and j have 30, so the first group begins with two
  // zero levels. Each takes position 0 and switches the orientation between 0 and 1, so the pair
  // cancels out.
  for (int k = 7; k >= 0; --k) {
    bits += ((static_cast<unsigned>(i) >> (k * kLookupBits)) & kMask) << (kLookupBits + 2);
    bits += ((static_cast<unsigned>(j) >> (k * kLookupBits)) & kMask) << 2;
    bits = lookup_pos[bits];
    n |= (bits >> 2) << (k * 2 * kLookupBits);
    // Only the orientation is carried over; the next group's bits are added above it.
    bits &= (kSwapMask | kInvertMask);
  }
  return SpherixCellId(n * 2 + 1);
}

int SpherixCellId::ToFaceIJ(int* pi, int* pj, int* orientation) const {
  EnsureLookupTables();
  int face = this->face();
  uint64_t bits = face & kSwapMask;
  unsigned i = 0, j = 0;
  for (int k = 7; k >= 0; --k) {
    // The top group holds just 2 levels, so 4 bits are read; reading 8 would pull in the face
    // bits.
    int nbits = (k == 7) ? (kMaxLevel - 7 * kLookupBits) : kLookupBits;
    bits += ((id_ >> (k * 2 * kLookupBits + 1)) & ((uint64_t{1} << (2 * nbits)) - 1)) << 2;
    bits = lookup_ij[bits];
    i += static_cast<unsigned>(bits >> (kLookupBits + 2)) << (k * kLookupBits);
    j += static_cast<unsigned>((bits >> 2) & ((1 << kLookupBits) - 1)) << (k * kLookupBits);
    bits &= (kSwapMask | kInvertMask);
  }
  *pi = static_cast<int>(i);
  *pj = static_cast<int>(j);
  // Above leaf level the marker is read as position 2, which keeps the orientation, and the zeros
  // after it as position 0, which flips it. At level 28 that is one flip to undo, at level 29
  // none.
  if (orientation != nullptr) {
    // Each pair of zero bits below the level marker flips the swap bit once.
    if (lsb() & 0x1111111111111110ULL) bits ^= kSwapMask;
    *orientation = static_cast<int>(bits);
  }
  return face;
}

int SpherixCellId::GetCenterDoubledIJ(int* si, int* ti) const {
  int i, j;
  int face = ToFaceIJ(&i, &j);
  // Doubled units make every centre a whole number: leaf 5 has its centre at 11. For larger cells
  // ToFaceIJ gives a leaf touching the centre, on either side of it. A level 29 cell over leaves 4
  // and 5 has its centre at 10, reached from 4 with delta 2 or from 5 with delta 0.
  int delta = is_leaf() ? 1
                        : (((i ^ (static_cast<int32_t>(static_cast<uint32_t>(id_)) >> 2)) & 1)
                               ? 2
                               : 0);
  *si = 2 * i + delta;
  *ti = 2 * j + delta;
  return face;
}

void SpherixCellId::GetCenterUV(double* u, double* v) const {
  int si, ti;
  GetCenterDoubledIJ(&si, &ti);
  *u = Spherix::STtoUV(Spherix::SiTitoST(static_cast<unsigned>(si)));
  *v = Spherix::STtoUV(Spherix::SiTitoST(static_cast<unsigned>(ti)));
}

SpherixPoint SpherixCellId::ToPointRaw() const {
  double u, v;
  GetCenterUV(&u, &v);
  return Spherix::FaceUVtoXYZ(face(), u, v);
}

void SpherixCellId::BoundUVFromIJLevel(int i, int j, int level, SpherixPlaneRect* uv) {
  int size = 1 << (kMaxLevel - level);
  int ij[2] = {i, j};
  for (int d = 0; d < 2; ++d) {
    // Rounds down to a multiple of size: at level 28 size is 4, so 13 gives the range 12 to 16.
    int lo = ij[d] & -size;
    int hi = lo + size;
    (*uv)[d] = SpherixLineInterval(Spherix::STtoUV(Spherix::IJtoSTMin(lo)),
                                   Spherix::STtoUV(Spherix::IJtoSTMin(hi)));
  }
}

int SpherixCellId::GetCommonAncestorLevel(SpherixCellId a, SpherixCellId b) {
  // Taking in both markers keeps the result from going deeper than the larger cell when one
  // contains the other.
  uint64_t bits = std::max(a.id_ ^ b.id_, std::max(a.lsb(), b.lsb()));
  if (bits == 0) return -1;  // only for two zero ids
  int highest = 63 - __builtin_clzll(bits);
  // A difference in the face bits is at bit 61 or above, which the clamp turns into -1. A highest
  // difference at bit 50 gives 10 >> 1 = 5.
  return std::max(60 - highest, -1) >> 1;
}

// Handles coordinates off the face by projecting a point just outside its edge onto the adjoining
// face. The clamps first bring i and j to at most one leaf beyond the edge.
SpherixCellId SpherixCellId::FromFaceIJWrapped(int face, int i, int j) {
  i = std::max(-1, std::min(Spherix::kLimitIJ, i));
  j = std::max(-1, std::min(Spherix::kLimitIJ, j));
  constexpr double kScale = 1.0 / Spherix::kLimitIJ;
  // Slightly more than 1, so the point leaves this face yet stays as near the edge as possible.
  // With i = -1, u comes out just below -1.
  constexpr double kLimit = 1.0 + 2.220446049250313e-16;
  double u = std::max(-kLimit, std::min(kLimit, kScale * (2.0 * (i - Spherix::kLimitIJ / 2) + 1)));
  double v = std::max(-kLimit, std::min(kLimit, kScale * (2.0 * (j - Spherix::kLimitIJ / 2) + 1)));
  int new_face = Spherix::XYZtoFaceUV(Spherix::FaceUVtoXYZ(face, u, v), &u, &v);
  return FromFaceIJ(new_face, Spherix::STtoIJ(0.5 * (u + 1)), Spherix::STtoIJ(0.5 * (v + 1)));
}

SpherixCellId SpherixCellId::FromFaceIJSame(int face, int i, int j, bool same) {
  return same ? FromFaceIJ(face, i, j) : FromFaceIJWrapped(face, i, j);
}

// Appends this cell's ancestor at level and the neighbours sharing that ancestor's vertex nearest
// to it. level must be below kMaxLevel, or the shift for half would be negative.
void SpherixCellId::AppendCellsAtNearestVertex(int level,
                                               std::vector<SpherixCellId>* output) const {
  int i, j;
  int face = ToFaceIJ(&i, &j);
  int half = 1 << (kMaxLevel - 1 - level);
  int size = half << 1;
  bool isame, jsame;
  int ioffset, joffset;
  // This bit tells which half of the ancestor i is in, and so which neighbour is nearer. At level
  // 28 half is 2 and size 4: 13 is in the lower half of 12 to 15 and steps to 9, while 14 steps to
  // 18.
  if (i & half) {
    ioffset = size;
    isame = (i + size) < Spherix::kLimitIJ;
  } else {
    ioffset = -size;
    isame = (i - size) >= 0;
  }
  if (j & half) {
    joffset = size;
    jsame = (j + size) < Spherix::kLimitIJ;
  } else {
    joffset = -size;
    jsame = (j - size) >= 0;
  }
  output->push_back(parent(level));
  output->push_back(FromFaceIJSame(face, i + ioffset, j, isame).parent(level));
  output->push_back(FromFaceIJSame(face, i, j + joffset, jsame).parent(level));
  // If both steps leave the face, the vertex is a cube corner, where no fourth cell exists.
  if (isame || jsame) {
    output->push_back(
        FromFaceIJSame(face, i + ioffset, j + joffset, isame && jsame).parent(level));
  }
}

// Prints the face, a slash and one digit from 0 to 3 per level; a face cell ends at the slash. For
// an invalid id the stream is set back to decimal after the hex value.
std::ostream& operator<<(std::ostream& os, SpherixCellId id) {
  if (!id.is_valid()) return os << "Invalid: " << std::hex << id.id() << std::dec;
  os << id.face() << "/";
  for (int level = 1; level <= id.level(); ++level) {
    os << static_cast<int>((id.id() >> (2 * (SpherixCellId::kMaxLevel - level) + 1)) & 3);
  }
  return os;
}
