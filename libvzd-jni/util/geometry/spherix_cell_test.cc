/*
 * Tests cell ids and cell geometry, mostly by computing one result in two ways. A slow Hilbert
 * walk, one bit per level, serves as the reference for the table-driven conversion between face,
 * i, j and id. Other tests compare subdivided children with cells built directly from child ids,
 * and check bounds against the vertices they must hold. Random inputs come from generators with
 * fixed seeds, so a failure repeats on the next run.
 */
#include <algorithm>
#include <array>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "util/geometry/spherix_cell.h"
#include "util/geometry/spherix_cellid.h"
#include "util/geometry/spherix_coords.h"

namespace {

using spherix_const::kDblEpsilon;
using spherix_const::kPiOver2;

// Independent one-bit-per-level Hilbert walk: child (i, j) per orientation
// and position, and the orientation change per position.
const int kSlowPosToIJ[4][4] = {{0, 1, 3, 2}, {0, 2, 3, 1}, {3, 2, 0, 1}, {3, 1, 0, 2}};
const int kSlowPosToOrientation[4] = {1, 0, 0, 3};

// Returns a leaf id: the face in the top three bits, then 30 two-bit curve positions, then a
// marker bit of 1. The face is the starting value and moves up two bits per level and one more for
// the marker, which brings it to bit 61.
uint64_t SlowFromFaceIJ(int face, int i, int j) {
  int orientation = face & 1;
  uint64_t id = static_cast<uint64_t>(face);
  for (int level = 1; level <= 30; ++level) {
    // Bits are taken from the top down, so level 1 reads bit 29 of i and j and level 30 reads bit
    // 0.
    int ib = (i >> (30 - level)) & 1, jb = (j >> (30 - level)) & 1;
    int ij = 2 * ib + jb;
    int pos = 0;
    while (kSlowPosToIJ[orientation][pos] != ij) ++pos;
    id = (id << 2) | static_cast<uint64_t>(pos);
    // The orientation changes only after it has been used to find pos, as it applies to the next
    // level down.
    orientation ^= kSlowPosToOrientation[pos];
  }
  return (id << 1) | 1;
}

// Reverses the walk above, stopping at the id's own level. Bits of i and j below that level stay
// zero, so the result is the cell's lowest corner.
void SlowToFaceIJ(uint64_t id, int* face, int* i, int* j, int* orientation) {
  *face = static_cast<int>(id >> 61);
  int o = *face & 1;
  *i = *j = 0;
  int level = SpherixCellId(id).level();
  for (int l = 1; l <= level; ++l) {
    // The position for level l sits just below that of level l - 1: level 1 is at bits 59 and 60,
    // level 30 at bits 1 and 2.
    int pos = static_cast<int>((id >> (61 - 2 * l)) & 3);
    int ij = kSlowPosToIJ[o][pos];
    *i |= (ij >> 1) << (30 - l);
    *j |= (ij & 1) << (30 - l);
    o ^= kSlowPosToOrientation[pos];
  }
  *orientation = o;
}

TEST(SpherixCellIdTest, FaceAndLevelBits) {
  for (int face = 0; face < 6; ++face) {
    SpherixCellId f = SpherixCellId::FromFace(face);
    EXPECT_EQ(f.id(), (static_cast<uint64_t>(face) << 61) | (uint64_t{1} << 60));
    EXPECT_EQ(f.face(), face);
    EXPECT_EQ(f.level(), 0);
    EXPECT_TRUE(f.is_face());
    int i, j, orientation;
    f.ToFaceIJ(&i, &j, &orientation);
    EXPECT_EQ(orientation, face & 1);
  }
  // The marker is at bit 60 - 2 * level, so level 29 gives bit 2, which is the value 4.
  struct Case {
    int level;
    uint64_t lsb;
  } cases[] = {{0, uint64_t{1} << 60}, {1, uint64_t{1} << 58}, {29, 4}, {30, 1}};
  SpherixCellId leaf = SpherixCellId::FromFaceIJ(3, 12345, 67890);
  for (const Case& c : cases) {
    SpherixCellId p = leaf.parent(c.level);
    EXPECT_EQ(p.level(), c.level);
    EXPECT_EQ(p.lsb(), c.lsb);
    EXPECT_EQ(p.face(), 3);
    EXPECT_TRUE(p.contains(leaf));
    // A cell's leaf ids lie within lsb - 1 on either side of its own id. At level 29, lsb is 4 and
    // the four odd ids from id - 3 to id + 3 are its leaves.
    EXPECT_EQ(p.range_min().id(), p.id() - c.lsb + 1);
    EXPECT_EQ(p.range_max().id(), p.id() + c.lsb - 1);
  }
  EXPECT_TRUE(leaf.is_leaf());
  EXPECT_EQ(leaf.parent(), leaf.parent(29));
  SpherixCellId cell = leaf.parent(10);
  EXPECT_EQ(cell.child_begin().level(), 11);
  EXPECT_EQ(cell.child_begin(13).parent(10), cell);
  // The end of a child range is exclusive, so it equals the first child of the next cell.
  EXPECT_EQ(cell.child_end(13).id(), cell.next().child_begin(13).id());
  EXPECT_EQ(cell.child_begin().next().next().next().next(), cell.child_end());
}

TEST(SpherixCellIdTest, HilbertRoundTripAgainstSlowWalk) {
  std::mt19937_64 rng(17);
  std::uniform_int_distribution<int> ij(0, (1 << 30) - 1);
  // The fixed cases are corners, where all bits of a coordinate are equal, and a point with just
  // the top bit set.
  std::vector<std::array<int, 3>> cases = {{0, 0, 0}, {5, (1 << 30) - 1, (1 << 30) - 1},
                                           {1, 0, (1 << 30) - 1}, {2, 1 << 29, 1 << 29}};
  for (int n = 0; n < 3000; ++n) cases.push_back({n % 6, ij(rng), ij(rng)});
  for (const auto& c : cases) {
    SpherixCellId id = SpherixCellId::FromFaceIJ(c[0], c[1], c[2]);
    ASSERT_EQ(id.id(), SlowFromFaceIJ(c[0], c[1], c[2])) << c[0] << " " << c[1] << " " << c[2];
    int i, j;
    ASSERT_EQ(id.ToFaceIJ(&i, &j), c[0]);
    ASSERT_EQ(i, c[1]);
    ASSERT_EQ(j, c[2]);
    // The orientation of every ancestor agrees with the slow walk.
    for (int level : {0, 1, 7, 14, 29, 30}) {
      SpherixCellId p = id.parent(level);
      int face, si, sj, slow_o, o;
      SlowToFaceIJ(p.id(), &face, &si, &sj, &slow_o);
      p.ToFaceIJ(&i, &j, &o);
      ASSERT_EQ(o, slow_o) << p;
      // For a cell above leaf level, ToFaceIJ returns some leaf inside it, while the slow walk
      // returns the lowest corner. Clearing the low 30 - level bits makes the two comparable.
      ASSERT_EQ(i & -(1 << (30 - level)), si);
      ASSERT_EQ(j & -(1 << (30 - level)), sj);
    }
  }
}

TEST(SpherixCellIdTest, STtoIJAndFromPoint) {
  EXPECT_EQ(Spherix::STtoIJ(0), 0);
  // The upper end has to land on the last leaf, as 1 << 30 would be off the face. Values outside 0
  // to 1 are clamped.
  EXPECT_EQ(Spherix::STtoIJ(1), (1 << 30) - 1);
  EXPECT_EQ(Spherix::STtoIJ(-0.1), 0);
  EXPECT_EQ(Spherix::STtoIJ(1.1), (1 << 30) - 1);
  SpherixCellId c = SpherixCellId::FromPoint(SpherixPoint(1, 0, 0));
  EXPECT_TRUE(c.id() & 1);
  EXPECT_EQ(c.level(), 30);
  EXPECT_EQ(c.face(), 0);
  // When x and y tie in size the point goes to the y face, so the choice is the same on each call.
  EXPECT_EQ(SpherixCellId::FromPoint(SpherixPoint(1, 1, 0)).face(), 1);
  EXPECT_EQ(SpherixCellId::FromPoint(SpherixPoint(-1, -1, 0)).face(), 4);
  EXPECT_EQ(SpherixCellId::FromPoint(SpherixPoint(-1, 0, 0)).face(), 3);
  // Projection round trip.
  for (double u : {-1.0, -0.3, 0.0, 0.7, 1.0}) {
    EXPECT_NEAR(Spherix::STtoUV(Spherix::UVtoST(u)), u, 1e-15);
  }
  // The leaf of a point contains it and its centre is near it.
  std::mt19937_64 rng(3);
  // Three normal variates scaled to unit length give directions spread evenly over the sphere.
  std::normal_distribution<double> g;
  for (int n = 0; n < 200; ++n) {
    SpherixPoint p = SpherixPoint(g(rng), g(rng), g(rng)).Normalize();
    SpherixCell leaf(SpherixCellId::FromPoint(p));
    EXPECT_TRUE(leaf.Contains(p));
    // A leaf's side is in the order of 1e-9, being a face side divided by 2^30, so 1e-8 leaves
    // some room.
    EXPECT_LT(SpherixPoint::Angle(p, leaf.GetCenter()), 1e-8);
  }
}

// Covers different faces (-1), a cell and its descendant (the level of the larger one), equal
// leaves, and the first and last level 8 cells under a level 5 cell, which are in different
// children and so share nothing deeper than level 5.
TEST(SpherixCellIdTest, CommonAncestorLevel) {
  SpherixCellId a = SpherixCellId::FromFaceIJ(0, 100, 100);
  SpherixCellId b = SpherixCellId::FromFaceIJ(1, 100, 100);
  EXPECT_EQ(SpherixCellId::GetCommonAncestorLevel(a, b), -1);
  EXPECT_EQ(SpherixCellId::GetCommonAncestorLevel(a.parent(12), a), 12);
  EXPECT_EQ(SpherixCellId::GetCommonAncestorLevel(a, a), 30);
  EXPECT_EQ(SpherixCellId::GetCommonAncestorLevel(a.parent(5).child_begin(8),
                                                  a.parent(5).child_end(8).prev()),
            5);
}

// Four cells meet at a vertex, except at a cube corner, where only three faces meet. The check for
// distinct ids catches a neighbour that was wrapped back onto a cell already listed.
TEST(SpherixCellIdTest, CellsAtNearestVertex) {
  struct Case {
    int face, i, j, level;
    size_t want;
  } cases[] = {
      {0, 0, 0, 5, 3},                              // cube corner
      {2, (1 << 30) - 1, (1 << 30) - 1, 10, 3},     // the opposite corner
      {0, 0, 1 << 29, 5, 4},                        // face edge, not a corner
      {3, 123456789, 987654321, 12, 4},             // interior
  };
  for (const Case& c : cases) {
    std::vector<SpherixCellId> out;
    SpherixCellId::FromFaceIJ(c.face, c.i, c.j).AppendCellsAtNearestVertex(c.level, &out);
    ASSERT_EQ(out.size(), c.want) << c.face << " " << c.i << " " << c.j;
    std::set<uint64_t> distinct;
    for (SpherixCellId id : out) {
      EXPECT_EQ(id.level(), c.level);
      distinct.insert(id.id());
    }
    EXPECT_EQ(distinct.size(), out.size());
  }
}

TEST(SpherixCellTest, RectBoundOfFaces) {
  SpherixLatLngRect face2 = SpherixCell(SpherixCellId::FromFace(2)).GetRectBound();
  // Latitude is widened by the margin at its lower end only, because the upper end is already the
  // pole.
  EXPECT_EQ(face2.lat_lo(), 0.6154797086703871 - kDblEpsilon);
  EXPECT_EQ(face2.lat_hi(), kPiOver2);
  EXPECT_TRUE(face2.lng().IsFull());
  SpherixLatLngRect face3 = SpherixCell(SpherixCellId::FromFace(3)).GetRectBound();
  // Face 3 straddles the 180 degree meridian, so its longitude interval has lo greater than hi.
  EXPECT_TRUE(face3.lng().IsInverted());
  // Every vertex and the centre of cells of several levels is in both bounds.
  std::mt19937_64 rng(5);
  std::uniform_int_distribution<int> ij(0, (1 << 30) - 1);
  for (int n = 0; n < 300; ++n) {
    // As 6 and 31 share no factor, each pair of face and level turns up within the first 186
    // rounds.
    SpherixCell cell(SpherixCellId::FromFaceIJ(n % 6, ij(rng), ij(rng)).parent(n % 31));
    SpherixLatLngRect rect = cell.GetRectBound();
    SpherixCap cap = cell.GetCapBound();
    for (int k = 0; k < 4; ++k) {
      EXPECT_TRUE(rect.Contains(cell.GetVertex(k))) << cell.id() << " " << k;
      EXPECT_TRUE(cap.Contains(cell.GetVertex(k))) << cell.id() << " " << k;
    }
    EXPECT_TRUE(rect.Contains(cell.GetCenter()));
  }
}

TEST(SpherixCellTest, FaceBoundaryPointInBothCells) {
  SpherixPoint p = SpherixPoint(1, 1, 0.3).Normalize();  // u = 1 on face 0, u = -1 on face 1
  EXPECT_TRUE(SpherixCell(SpherixCellId::FromFace(0)).Contains(p));
  EXPECT_TRUE(SpherixCell(SpherixCellId::FromFace(1)).Contains(p));
  // Face 3 is on the negative x side. Dividing by x alone would still give p coordinates within
  // the face's square, so the side has to be checked too.
  EXPECT_FALSE(SpherixCell(SpherixCellId::FromFace(3)).Contains(p));
}

// Children made by Subdivide must equal cells built from the child ids. The bounds are compared
// with a tolerance of a few units in the last place, since the split line is computed by another
// route. A leaf must be refused with the output left alone.
TEST(SpherixCellTest, SubdivideMatchesChildIds) {
  SpherixCell leaf(SpherixCellId::FromFaceIJ(1, 5, 6));
  SpherixCell untouched[4];
  EXPECT_FALSE(leaf.Subdivide(untouched));
  EXPECT_EQ(untouched[0].id().id(), 0u);
  SpherixCell cell(SpherixCellId::FromFaceIJ(4, 1 << 20, 3 << 25).parent(7));
  SpherixCell children[4];
  ASSERT_TRUE(cell.Subdivide(children));
  for (int pos = 0; pos < 4; ++pos) {
    SpherixCell direct(cell.id().child(pos));
    EXPECT_EQ(children[pos].id(), direct.id());
    EXPECT_EQ(children[pos].orientation(), direct.orientation());
    EXPECT_EQ(children[pos].level(), 8);
    for (int d = 0; d < 2; ++d) {
      EXPECT_DOUBLE_EQ(children[pos].uv()[d].lo(), direct.uv()[d].lo());
      EXPECT_DOUBLE_EQ(children[pos].uv()[d].hi(), direct.uv()[d].hi());
    }
    if (pos > 0) {
      EXPECT_EQ(children[pos].id(), children[pos - 1].id().next());
    }
  }
}

TEST(SpherixCellTest, EncodeDecode) {
  SpherixCell cell(SpherixCellId::FromFaceIJ(2, 777, 888).parent(17));
  ByteEncoder encoder;
  cell.Encode(&encoder);
  ASSERT_EQ(encoder.length(), 8u);
  SpherixCell decoded;
  // One byte short of an id, so decoding fails and the cell keeps its default state.
  SpherixDecoder short_input(encoder.base(), 7);
  EXPECT_FALSE(decoded.Decode(&short_input));
  EXPECT_EQ(decoded.id().id(), 0u);
  SpherixDecoder decoder(encoder.base(), 8);
  ASSERT_TRUE(decoded.Decode(&decoder));
  EXPECT_EQ(decoded.id(), cell.id());
  EXPECT_EQ(decoded.level(), 17);
  EXPECT_EQ(decoded.orientation(), cell.orientation());
  // An id that names no cell is refused.
  uint64_t bad = uint64_t{7} << 61 | 1;
  // The low bit is a proper leaf marker, so it is face 7, beyond the last face 5, that makes this
  // id wrong.
  SpherixDecoder bad_decoder(&bad, 8);
  EXPECT_FALSE(decoded.Decode(&bad_decoder));
}

TEST(SpherixCellTest, AverageArea) {
  EXPECT_DOUBLE_EQ(SpherixCell::AverageArea(0), 4 * spherix_const::kPi / 6);
  EXPECT_DOUBLE_EQ(SpherixCell::AverageArea(3), 4 * spherix_const::kPi / 6 / 64);
}

}  // namespace
