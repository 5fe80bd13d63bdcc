// SpherixCellId: a cell of the cube-face hierarchy in one 64-bit integer, in
// Hilbert-curve order within each face.
#ifndef VZD_UTIL_GEOMETRY_SPHERIX_CELLID_H_
#define VZD_UTIL_GEOMETRY_SPHERIX_CELLID_H_

#include <cstdint>
#include <ostream>
#include <vector>

#include "util/coding/coder.h"
#include "util/geometry/spherix_coding.h"
#include "util/geometry/spherix_coords.h"
#include "util/geometry/spherix_interval.h"
#include "util/geometry/spherix_point.h"

// Packs a cell into three face bits, two child-position bits per level, one marker bit and then
// zeros, so the lowest set bit tells the level. Parents, children and the next cell in order are
// then found by integer arithmetic on that marker. The leaves under a cell fill the unbroken range
// from range_min() to range_max(), which turns containment into two comparisons and lets sorted
// lists of ids be searched by bisection.
class SpherixCellId {
 public:
  static constexpr int kFaceBits = 3;
  // Three bits can also hold 6 and 7, so is_valid() has to compare the face with this count.
  static constexpr int kNumFaces = 6;
  static constexpr int kMaxLevel = Spherix::kMaxCellLevel;
  // Two bits for each of 30 levels plus the marker make 61, which together with the face bits
  // fills the 64-bit word exactly.
  static constexpr int kPosBits = 2 * kMaxLevel + 1;
  // Hilbert orientation bits.
  static constexpr int kSwapMask = 1;
  static constexpr int kInvertMask = 2;

  constexpr SpherixCellId() : id_(0) {}
  constexpr explicit SpherixCellId(uint64_t id) : id_(id) {}

  static SpherixCellId None() { return SpherixCellId(); }
  static SpherixCellId FromFace(int face) {
    return SpherixCellId((static_cast<uint64_t>(face) << kPosBits) + LsbForLevel(0));
  }
  static SpherixCellId FromPoint(const SpherixPoint& p);
  static SpherixCellId FromFaceIJ(int face, int i, int j);
  static SpherixCellId FromFaceIJWrapped(int face, int i, int j);
  static SpherixCellId FromFaceIJSame(int face, int i, int j, bool same);
  static SpherixCellId Begin(int level) { return FromFace(0).child_begin(level); }
  // Exclusive bound for iteration: the sum carries into face value 6, so the result names no cell
  // and serves only for comparison.
  static SpherixCellId End(int level) { return FromFace(5).child_end(level); }

  // The marker is 1 at leaf level 30, 4 at level 29 and 2^60 at level 0. The level must lie in 0
  // to 30.
  static constexpr uint64_t LsbForLevel(int level) {
    return uint64_t{1} << (2 * (kMaxLevel - level));
  }
  static void BoundUVFromIJLevel(int i, int j, int level, SpherixPlaneRect* uv);
  static int GetCommonAncestorLevel(SpherixCellId a, SpherixCellId b);

  uint64_t id() const { return id_; }
  // The mask keeps the even bits 0 to 60, the only places a marker can stand. Id 0 has no set bit
  // and fails here although its face reads as 0.
  bool is_valid() const { return face() < kNumFaces && (lsb() & 0x1555555555555555ULL); }
  int face() const { return static_cast<int>(id_ >> kPosBits); }
  uint64_t pos() const { return id_ & (~uint64_t{0} >> kFaceBits); }
  uint64_t lsb() const { return id_ & (~id_ + 1); }
  int level() const;
  bool is_leaf() const { return (id_ & 1) != 0; }
  bool is_face() const { return (id_ & (LsbForLevel(0) - 1)) == 0; }

  SpherixCellId range_min() const { return SpherixCellId(id_ - (lsb() - 1)); }
  SpherixCellId range_max() const { return SpherixCellId(id_ + (lsb() - 1)); }
  // Both ends are inclusive, so a cell contains itself.
  bool contains(SpherixCellId o) const {
    return o.id_ >= range_min().id_ && o.id_ <= range_max().id_;
  }
  bool intersects(SpherixCellId o) const {
    return o.range_min().id_ <= range_max().id_ && o.range_max().id_ >= range_min().id_;
  }

  // Clears everything below the new marker, two bits higher, and then sets it. A face cell has no
  // parent: its marker would move into the face bits.
  SpherixCellId parent() const {
    uint64_t new_lsb = lsb() << 2;
    return SpherixCellId((id_ & (~new_lsb + 1)) | new_lsb);
  }
  SpherixCellId parent(int level) const {
    uint64_t new_lsb = LsbForLevel(level);
    return SpherixCellId((id_ & (~new_lsb + 1)) | new_lsb);
  }
  SpherixCellId child_begin() const { return SpherixCellId(id_ - lsb() + (lsb() >> 2)); }
  SpherixCellId child_end() const { return SpherixCellId(id_ + lsb() + (lsb() >> 2)); }
  SpherixCellId child_begin(int level) const {
    return SpherixCellId(id_ - lsb() + LsbForLevel(level));
  }
  SpherixCellId child_end(int level) const {
    return SpherixCellId(id_ + lsb() + LsbForLevel(level));
  }
  // Position 0 gives the factor -3, which wraps in unsigned arithmetic and still lands on
  // child_begin(); positions 1, 2 and 3 give -1, +1 and +3.
  SpherixCellId child(int position) const {
    uint64_t new_lsb = lsb() >> 2;
    return SpherixCellId(id_ + (2 * static_cast<uint64_t>(position) + 1 - 4) * new_lsb);
  }
  SpherixCellId next() const { return SpherixCellId(id_ + (lsb() << 1)); }
  SpherixCellId prev() const { return SpherixCellId(id_ - (lsb() << 1)); }

  // Face, and (i, j) of a leaf inside the cell; orientation when asked.
  int ToFaceIJ(int* i, int* j, int* orientation = nullptr) const;
  int GetCenterDoubledIJ(int* si, int* ti) const;
  void GetCenterUV(double* u, double* v) const;
  SpherixPoint ToPointRaw() const;
  SpherixPoint ToPoint() const { return ToPointRaw().Normalize(); }

  // Ids of this cell's level-`level` ancestor and of its neighbours at the
  // cell vertex nearest to this cell (3 at a cube corner, else 4).
  void AppendCellsAtNearestVertex(int level, std::vector<SpherixCellId>* output) const;

  void Encode(ByteEncoder* encoder) const { spherix_coding::Put64(encoder, id_); }
  // Leaves the id unchanged when fewer than 8 bytes remain. The value read is not checked, so
  // callers test is_valid() before using it as a cell.
  bool Decode(SpherixDecoder* decoder) {
    if (decoder->avail() < 8) return false;
    id_ = decoder->get64();
    return true;
  }

  bool operator==(SpherixCellId o) const { return id_ == o.id_; }
  bool operator!=(SpherixCellId o) const { return id_ != o.id_; }
  // A parent sorts between its second and third children, so in a sorted list a cell can come
  // after some of its own descendants.
  bool operator<(SpherixCellId o) const { return id_ < o.id_; }
  bool operator>(SpherixCellId o) const { return id_ > o.id_; }
  bool operator<=(SpherixCellId o) const { return id_ <= o.id_; }
  bool operator>=(SpherixCellId o) const { return id_ >= o.id_; }

 private:
  uint64_t id_;
};

std::ostream& operator<<(std::ostream& os, SpherixCellId id);

namespace spherix_hilbert {
// Child (i, j) as 2 i + j, per orientation and child position.
extern const int kPosToIJ[4][4];
// Orientation change per child position.
extern const int kPosToOrientation[4];
}  // namespace spherix_hilbert

#endif  // VZD_UTIL_GEOMETRY_SPHERIX_CELLID_H_
