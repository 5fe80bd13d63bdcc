/*
 * Checks cell unions on small hand-built lists whose results can be worked out from the id layout.
 * The cases cover normalising, lookups just inside and outside a cell, splitting to a level grid,
 * and bounds when the centroid vanishes. The encoding test damages a good byte string in several
 * ways and expects each decode to fail without altering the union.
 */
#include "util/geometry/spherix_cellunion.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "util/geometry/spherix_cell.h"

namespace {

SpherixCellId Leaf(int face, int i, int j) { return SpherixCellId::FromFaceIJ(face, i, j); }

std::vector<SpherixCellId> Children(SpherixCellId id) {
  std::vector<SpherixCellId> out;
  for (SpherixCellId c = id.child_begin(); c != id.child_end(); c = c.next()) out.push_back(c);
  return out;
}

TEST(SpherixCellUnionTest, NormalizeCases) {
  SpherixCellId cell5 = Leaf(2, 12345678, 87654321).parent(5);
  // Lies near the start of cell5's range, so its id is smaller than cell5's. Both input orders
  // below therefore sort to deep, cell5 and test the removal of a kept descendant; the duplicate
  // pair tests the skip of a contained cell.
  SpherixCellId deep = cell5.child_begin(20).next();
  std::vector<SpherixCellId> level1;
  for (int f = 0; f < 6; ++f) {
    for (SpherixCellId c : Children(SpherixCellId::FromFace(f))) level1.push_back(c);
  }
  std::vector<SpherixCellId> faces;
  for (int f = 0; f < 6; ++f) faces.push_back(SpherixCellId::FromFace(f));
  std::vector<SpherixCellId> children = Children(cell5);
  // Reversed so that merging succeeds only if the list is sorted first.
  std::reverse(children.begin(), children.end());
  struct Case {
    std::vector<SpherixCellId> in, want;
    // Reordering alone does not count: the swapped pair below comes back sorted, with false.
    bool shrank;
  } cases[] = {
      {children, {cell5}, true},
      {level1, faces, true},
      {{cell5, deep}, {cell5}, true},
      {{deep, cell5}, {cell5}, true},
      {{cell5, cell5}, {cell5}, true},
      {faces, faces, false},
      {{cell5.next(), cell5}, {cell5, cell5.next()}, false},
      {{}, {}, false},
  };
  for (const Case& c : cases) {
    // Normalize() works in place and the case is const, so it gets a copy.
    std::vector<SpherixCellId> ids = c.in;
    EXPECT_EQ(SpherixCellUnion::Normalize(&ids), c.shrank);
    EXPECT_EQ(ids, c.want);
  }
  // Three children and the four grandchildren under the fourth: merging
  // cascades up two levels.
  std::vector<SpherixCellId> ids = Children(cell5);
  ids.pop_back();
  // The last four merge into child 3, which then merges with children 0 to 2 into cell5.
  for (SpherixCellId c : Children(cell5.child(3))) ids.push_back(c);
  SpherixCellUnion::Normalize(&ids);
  EXPECT_EQ(ids, std::vector<SpherixCellId>{cell5});
}

TEST(SpherixCellUnionTest, ContainsAndIntersects) {
  SpherixCellId a = Leaf(1, 1000000, 2000000).parent(10);
  SpherixCellId b = Leaf(4, 5, 6).parent(20);
  std::vector<SpherixCellId> ids = {b, a};
  SpherixCellUnion u;
  u.InitSwap(&ids);
  EXPECT_TRUE(ids.empty());
  ASSERT_EQ(u.num_cells(), 2);
  EXPECT_TRUE(u.Contains(a.range_min()));
  EXPECT_TRUE(u.Contains(a.range_max()));
  // Leaf ids are odd, so adding 2 gives the very next leaf, the first one outside the cell.
  EXPECT_FALSE(u.Contains(SpherixCellId(a.range_max().id() + 2)));
  EXPECT_FALSE(u.Contains(SpherixCellId(a.range_min().id() - 2)));
  EXPECT_TRUE(u.Contains(a.child_begin(15)));
  // An ancestor is larger than the stored cell, so it intersects the union without being
  // contained.
  EXPECT_FALSE(u.Contains(a.parent(9)));
  EXPECT_TRUE(u.Intersects(a.parent(3)));
  EXPECT_TRUE(u.Intersects(b.parent(0)));
  EXPECT_FALSE(u.Intersects(SpherixCellId::FromFace(0)));
  EXPECT_TRUE(u.Contains(SpherixCell(a).GetCenter()));
  EXPECT_TRUE(u.MayIntersect(SpherixCell(SpherixCellId::FromFace(4))));
  EXPECT_FALSE(u.Contains(SpherixCell(SpherixCellId::FromFace(4))));
}

TEST(SpherixCellUnionTest, Denormalize) {
  SpherixCellId l1 = SpherixCellId::FromFace(3).child(2);
  SpherixCellId l2 = SpherixCellId::FromFace(0).child(1).child(3);
  std::vector<SpherixCellId> ids = {l2, l1};
  SpherixCellUnion u;
  u.InitSwap(&ids);
  std::vector<SpherixCellId> out;
  u.Denormalize(0, 1, &out);
  EXPECT_EQ(out, u.cell_ids());
  u.Denormalize(3, 1, &out);
  // l2 is at level 2 and yields 4 cells at level 3; l1 is at level 1 and yields 16. l2 lies on
  // face 0 and sorts first, so the cells of l1 begin at index 4.
  ASSERT_EQ(out.size(), 4u + 16u);
  for (SpherixCellId id : out) EXPECT_EQ(id.level(), 3);
  EXPECT_EQ(out[4], l1.child_begin(3));
  std::vector<SpherixCellId> one = {l2};
  SpherixCellUnion v;
  v.InitSwap(&one);
  // The grid from 1 with step 2 has no level 2, so l2 is split to level 3, its direct children.
  v.Denormalize(1, 2, &out);
  EXPECT_EQ(out, Children(l2));
}

TEST(SpherixCellUnionTest, Bounds) {
  EXPECT_TRUE(SpherixCellUnion().GetCapBound().IsEmpty());
  EXPECT_TRUE(SpherixCellUnion().GetRectBound().IsEmpty());
  // Two cells with antipodal centres: the centroid is exactly zero.
  SpherixCellId a = SpherixCellId::FromFace(0).child_begin(2);
  // Same level as a, hence equal weight, so the two centres cancel in the centroid.
  SpherixCellId b = SpherixCellId::FromPoint(-SpherixCell(a).GetCenter()).parent(2);
  ASSERT_EQ(SpherixCell(a).GetCenter(), -SpherixCell(b).GetCenter());
  std::vector<SpherixCellId> ids = {a, b};
  SpherixCellUnion u;
  u.InitRawSwap(&ids);
  SpherixCap cap = u.GetCapBound();
  EXPECT_EQ(cap.center(), SpherixPoint(1, 0, 0));
  for (SpherixCellId id : u.cell_ids()) {
    SpherixCell cell(id);
    // The vertices must be covered even though the cap's centre is only the fallback axis.
    for (int k = 0; k < 4; ++k) EXPECT_TRUE(cap.Contains(cell.GetVertex(k)));
    EXPECT_TRUE(u.GetRectBound().Contains(cell.GetRectBound()));
  }
}

TEST(SpherixCellUnionTest, EncodeDecode) {
  std::vector<SpherixCellId> ids = {Leaf(0, 1, 2).parent(7), Leaf(5, 3, 4)};
  SpherixCellUnion u;
  u.InitRawSwap(&ids);
  ByteEncoder encoder;
  u.Encode(&encoder);
  // One version byte, eight count bytes and two ids of eight bytes each.
  ASSERT_EQ(encoder.length(), 9u + 16u);
  std::string bytes(encoder.base(), encoder.length());
  SpherixCellUnion back;
  SpherixDecoder decoder(bytes.data(), bytes.size());
  ASSERT_TRUE(back.Decode(&decoder));
  EXPECT_EQ(back.cell_ids(), u.cell_ids());
  // Lengths 0 and 8 fall short of the 9-byte header. At 24 bytes the header reads, but the 15
  // bytes left hold one whole id against a count of 2.
  for (size_t n : {size_t{0}, size_t{8}, bytes.size() - 1}) {
    SpherixCellUnion untouched;
    SpherixDecoder short_input(bytes.data(), n);
    EXPECT_FALSE(untouched.Decode(&short_input)) << n;
    EXPECT_EQ(untouched.num_cells(), 0);
  }
  std::string v2 = bytes;
  v2[0] = 2;
  SpherixDecoder bad_version(v2.data(), v2.size());
  EXPECT_FALSE(back.Decode(&bad_version));
  // Times 8, the count 2^61 wraps to 0, so a check that multiplied would let it through; dividing
  // the remaining bytes does not wrap.
  for (uint64_t count : {uint64_t{1} << 40, ~uint64_t{0}, uint64_t{1} << 61}) {
    std::string huge = bytes;
    // The count starts right after the version byte, and the first id at offset 9.
    memcpy(&huge[1], &count, 8);
    SpherixDecoder huge_decoder(huge.data(), huge.size());
    EXPECT_FALSE(back.Decode(&huge_decoder)) << count;
    EXPECT_EQ(back.cell_ids(), u.cell_ids());
  }
  std::string invalid = bytes;
  memset(&invalid[9], 0, 8);  // id 0 names no cell
  SpherixDecoder invalid_decoder(invalid.data(), invalid.size());
  EXPECT_FALSE(back.Decode(&invalid_decoder));
  // Still equal to u after the failed decodes, which shows that back keeps its earlier contents.
  EXPECT_EQ(back.cell_ids(), u.cell_ids());
  std::unique_ptr<SpherixCellUnion> clone(u.Clone());
  EXPECT_EQ(clone->cell_ids(), u.cell_ids());
}

}  // namespace
