/*
 * Builds nine-patches from a chunk or from a guide border and checks what is refused, which
 * regions and content come out, and how sizes and pixels stretch. Most tests fill a ChunkFields,
 * turn it into bytes with WriteChunk through FromChunk, and then query or render the result.
 * Source pixels are mostly numbered, so a rendered value tells which source pixel it came from.
 * For stretched output the expected source positions are worked out separately for each axis by
 * ReferenceAxis and combined pixel by pixel.
 */
#include "map/internal/store/resource/api/ninepatch.h"

#include <cmath>
#include <vector>

#include "gtest/gtest.h"
#include "map/internal/store/resource/api/ninepatch_chunk_for_test.h"

namespace util_graphics_ninepatch {
namespace {

constexpr uint32_t kBlack = 0xff000000u;

// Every pixel gets its own value, so a swapped or shifted pixel cannot go unnoticed. The values
// start at 0x10000 and have a zero alpha byte, so none of them equals kBlack and none reads as a
// guide.
std::vector<uint32_t> Numbered(int32_t count) {
  std::vector<uint32_t> pixels(count);
  for (int32_t i = 0; i < count; ++i) pixels[i] = 0x10000u + i;
  return pixels;
}

// The real pixel count is passed beside w and h, which lets a test claim a size that the pixels do
// not fill. The chunk bytes end with this call, while the pixels belong to the caller.
std::unique_ptr<Ninepatch> FromChunk(const std::vector<uint32_t>& pixels, int32_t w, int32_t h,
                                     const ChunkFields& fields, int32_t step = 0) {
  const std::vector<uint8_t> chunk = WriteChunk(fields);
  return Ninepatch::CreateFromChunk(pixels.data(), pixels.size(), w, h, chunk.data(),
                                    chunk.size(), step);
}

TEST(NinepatchTest, GuidesGiveTheInnerImageAndRegions) {
  std::vector<uint32_t> pixels(25, 0xffffffffu);
  pixels[2] = kBlack;       // top row, column 2
  // The border takes one pixel on each side, so row 2 of the 5 × 5 input is row 1 of the 3 × 3
  // inner image; the column guide shifts by one in the same way.
  pixels[2 * 5] = kBlack;   // left column, row 2
  pixels[4] = kBlack;       // a line's last pixel is not a guide
  pixels[6] = 0x12345678u;  // inner (0, 0)
  std::unique_ptr<Ninepatch> n = Ninepatch::CreateFromGuides(pixels.data(), 25, 5, 5, 0);
  ASSERT_NE(nullptr, n);
  EXPECT_EQ(3, n->image_width());
  EXPECT_EQ(3, n->image_height());
  ASSERT_EQ(1u, n->x_regions().size());
  EXPECT_EQ(1, n->x_regions()[0].start);
  EXPECT_EQ(1, n->x_regions()[0].length);
  ASSERT_EQ(1u, n->y_regions().size());
  EXPECT_EQ(1, n->y_regions()[0].start);
  EXPECT_EQ(1, n->y_regions()[0].length);
  // The bottom row has no black pixel, so the content spans the whole inner width.
  EXPECT_EQ(3, n->content_width());
  std::vector<uint32_t> out;
  int64_t w, h;
  ASSERT_TRUE(n->Render(3, 3, &out, &w, &h));
  EXPECT_EQ(3, w);
  ASSERT_EQ(9u, out.size());
  EXPECT_EQ(0x12345678u, out[0]);
}

TEST(NinepatchTest, GuideContentComesFromBottomAndRight) {
  // 6 × 6 with guides: stretch column 2, row 2; content columns 1-2 (bottom
  // row), rows 2-3 (right column) in inner coordinates.
  std::vector<uint32_t> pixels(36, 0);
  pixels[3] = kBlack;
  pixels[3 * 6] = kBlack;
  // Bordered columns 2 and 3 of the last row are inner columns 1 and 2; the right column's rows 3
  // and 4 become inner rows 2 and 3 likewise.
  pixels[5 * 6 + 2] = kBlack;
  pixels[5 * 6 + 3] = kBlack;
  pixels[3 * 6 + 5] = kBlack;
  pixels[4 * 6 + 5] = kBlack;
  std::unique_ptr<Ninepatch> n = Ninepatch::CreateFromGuides(pixels.data(), 36, 6, 6, 0);
  ASSERT_NE(nullptr, n);
  EXPECT_EQ(1, n->content_left());
  EXPECT_EQ(2, n->content_width());
  EXPECT_EQ(2, n->content_top());
  EXPECT_EQ(2, n->content_height());
  ASSERT_EQ(1u, n->y_regions().size());
  EXPECT_EQ(2, n->y_regions()[0].start);
  // The same guides with the row run outside the content rows: total 0.
  pixels[3 * 6] = 0;
  // Bordered row 2 is inner row 1, just above the content rows 2 and 3, so no stretchable row is
  // left inside the content.
  pixels[2 * 6] = kBlack;
  EXPECT_EQ(nullptr, Ninepatch::CreateFromGuides(pixels.data(), 36, 6, 6, 0));
}

TEST(NinepatchTest, RefusedAtCreation) {
  const std::vector<uint32_t> pixels = Numbered(100);
  ChunkFields ok;
  ok.x_divs = {2, 4};
  ok.y_divs = {2, 4};
  // The unchanged fields have to be accepted first; otherwise the refusals below could come from
  // something other than the one thing each of them changes.
  ASSERT_NE(nullptr, FromChunk(pixels, 10, 10, ok));
  EXPECT_EQ(nullptr, FromChunk(pixels, 10, 11, ok));  // fewer pixels than the size
  EXPECT_EQ(nullptr, FromChunk(pixels, 0, 10, ok));
  // The product of -10 and -10 is 100, the true pixel count, so comparing the product alone would
  // let this size through.
  EXPECT_EQ(nullptr, FromChunk(pixels, -10, -10, ok));
  std::vector<uint8_t> chunk = WriteChunk(ok);
  EXPECT_EQ(nullptr, Ninepatch::CreateFromChunk(pixels.data(), 100, 10, 10, chunk.data(),
                                                chunk.size() - 1, 0));  // short for its pairs
  // One byte less than the 32-byte header.
  EXPECT_EQ(nullptr, Ninepatch::CreateFromChunk(pixels.data(), 100, 10, 10, chunk.data(), 31, 0));
  EXPECT_EQ(nullptr, Ninepatch::CreateFromChunk(pixels.data(), 100, 10, 10, nullptr, 0, 0));
  ChunkFields beyond = ok;
  // The pair ends at column 12 of an image 10 wide.
  beyond.x_divs = {8, 12};
  EXPECT_EQ(nullptr, FromChunk(pixels, 10, 10, beyond));
  ChunkFields backwards = ok;
  backwards.y_divs = {4, 2};
  EXPECT_EQ(nullptr, FromChunk(pixels, 10, 10, backwards));
  ChunkFields outside_content = ok;
  outside_content.padding[0] = 5;  // content columns 5 .. 9, region 2 .. 4
  EXPECT_EQ(nullptr, FromChunk(pixels, 10, 10, outside_content));
  // 2 × 50 matches the 100 pixels, but taking the border off leaves no inner column.
  EXPECT_EQ(nullptr, Ninepatch::CreateFromGuides(pixels.data(), 100, 2, 50, 0));
  EXPECT_EQ(nullptr, Ninepatch::CreateFromGuides(pixels.data(), 99, 10, 10, 0));
  // Guides without any black run have no stretch.
  EXPECT_EQ(nullptr, Ninepatch::CreateFromGuides(pixels.data(), 100, 10, 10, 0));
}

TEST(NinepatchTest, RegionOrder) {
  const std::vector<uint32_t> pixels = Numbered(16 * 4);
  struct Case {
    std::vector<int32_t> divs;
    // Pairs that touch, such as 2 .. 4 and 4 .. 6, are valid. Overlapping pairs are not, and the
    // last case has both a repeated pair and an odd number of divs.
    bool valid;
  } cases[] = {{{2, 4, 6, 8, 10, 12}, true}, {{2, 4, 3, 5}, false}, {{2, 4, 4, 6}, true},
               {{2, 4, 2, 4, 9}, false}};
  for (const Case& c : cases) {
    ChunkFields fields;
    fields.x_divs = c.divs;
    fields.y_divs = {0, 1};
    EXPECT_EQ(c.valid, FromChunk(pixels, 16, 4, fields) != nullptr) << c.divs.size();
  }
}

TEST(NinepatchTest, BigEndianChunkEqualsLittleEndian) {
  const std::vector<uint32_t> pixels = Numbered(12 * 8);
  ChunkFields fields;
  // The four paddings are not all equal, so content sizes of 12 - 1 - 2 = 9 and 8 - 1 - 1 = 6 also
  // show that each side is subtracted on its own axis.
  fields.SetPadding(1, 2, 1, 1);
  fields.x_divs = {3, 5, 7, 9};
  fields.y_divs = {2, 5};
  ChunkFields big = fields;
  big.big_endian = true;
  std::unique_ptr<Ninepatch> a = FromChunk(pixels, 12, 8, fields);
  std::unique_ptr<Ninepatch> b = FromChunk(pixels, 12, 8, big);
  ASSERT_NE(nullptr, a);
  ASSERT_NE(nullptr, b);
  EXPECT_EQ(9, a->content_width());
  EXPECT_EQ(6, a->content_height());
  std::vector<uint32_t> pa, pb;
  int64_t wa, ha, wb, hb;
  ASSERT_TRUE(a->Render(30, 20, &pa, &wa, &ha));
  ASSERT_TRUE(b->Render(30, 20, &pb, &wb, &hb));
  EXPECT_EQ(wa, wb);
  EXPECT_EQ(ha, hb);
  EXPECT_EQ(pa, pb);
  // Shows that the compared pictures were really stretched; two unstretched copies would prove
  // less.
  EXPECT_GT(wa, 12);
}

TEST(NinepatchTest, StepRoundsTheGrowth) {
  const std::vector<uint32_t> pixels = Numbered(10 * 10);
  ChunkFields fields;
  fields.x_divs = {2, 5};
  fields.y_divs = {2, 5};
  std::unique_ptr<Ninepatch> n = FromChunk(pixels, 10, 10, fields, 4);
  ASSERT_NE(nullptr, n);
  // Scale 2 takes 3 to 6, a growth of 3, which is rounded up to the step of 4: 3 + 4 = 7. Only the
  // growth is rounded, not the length.
  EXPECT_EQ(7, n->StretchedLength(3, 2.0));
  EXPECT_EQ(3, n->StretchedLength(3, 1.0));
  std::unique_ptr<Ninepatch> plain = FromChunk(pixels, 10, 10, fields, 1);
  EXPECT_EQ(6, plain->StretchedLength(3, 2.0));
  // Requesting 13 × 10: dx 3 over a total of 3 is scale 2; 3 grows to 7.
  const StretchedSize size = n->StretchedDimensions(13, 10);
  EXPECT_EQ(2.0, size.x_scale);
  EXPECT_EQ(1.0, size.y_scale);
  // The width is the 10 source columns plus the rounded growth of 4, so it can exceed the 13 asked
  // for.
  EXPECT_EQ(14, size.width);
  EXPECT_EQ(10, size.height);
}

TEST(NinepatchTest, SmallRequestKeepsThePixels) {
  const std::vector<uint32_t> pixels = Numbered(10 * 10);
  ChunkFields fields;
  fields.x_divs = {2, 5};
  fields.y_divs = {2, 5};
  std::unique_ptr<Ninepatch> n = FromChunk(pixels, 10, 10, fields);
  // A request below the image's size does not shrink it: the scale stays 1 and the width stays 10.
  const StretchedSize size = n->StretchedDimensions(4, 10);
  EXPECT_EQ(10, size.width);
  EXPECT_EQ(1.0, size.x_scale);
  std::vector<uint32_t> out;
  int64_t w, h;
  ASSERT_TRUE(n->Render(4, 10, &out, &w, &h));
  EXPECT_EQ(pixels, out);
  // This would be 2^60 pixels or more, which Render has to refuse with false.
  EXPECT_FALSE(n->Render(1 << 30, 1 << 30, &out, &w, &h));
  std::vector<uint32_t> small(10);
  EXPECT_FALSE(n->DrawInto(20, 20, small.data(), small.size()));
}

// The source index of every output position along one axis, from segments
// of fixed and stretched parts, with the stretched lengths computed here.
std::vector<int64_t> ReferenceAxis(int32_t size, const std::vector<Region>& regions,
                                   double scale, int32_t step) {
  struct Segment {
    int64_t begin, length, out_length;
  };
  std::vector<Segment> segments;
  int64_t at = 0;
  for (const Region& r : regions) {
    // A region at 0, or one touching the region before it, has no fixed part in front and adds no
    // segment.
    if (r.start > at) segments.push_back({at, r.start - at, r.start - at});
    int64_t grow = static_cast<int64_t>(std::ceil(r.length * scale) - r.length);
    // A step of 0 or 1 leaves the growth alone. With step 3 a growth of 4 becomes ceil(4 / 3) × 3
    // = 6.
    if (step >= 2) grow = static_cast<int64_t>(std::ceil(grow / double(step))) * step;
    segments.push_back({r.start, r.length, scale == 1.0 ? r.length : r.length + grow});
    at = r.start + r.length;
  }
  if (size > at) segments.push_back({at, size - at, size - at});
  std::vector<int64_t> map;
  for (const Segment& s : segments) {
    // Integer division spreads the source pixels evenly: a length of 2 stretched to 6 reads
    // offsets 0, 0, 0, 1, 1, 1.
    for (int64_t o = 0; o < s.out_length; ++o) map.push_back(s.begin + o * s.length / s.out_length);
  }
  return map;
}

TEST(NinepatchTest, StretchedPixelsMatchAReference) {
  const int32_t w = 9, h = 7;
  const std::vector<uint32_t> pixels = Numbered(w * h);
  ChunkFields fields;
  fields.padding[0] = 1;
  fields.padding[1] = 1;
  fields.x_divs = {1, 3, 5, 6};
  fields.y_divs = {2, 5};
  for (int32_t step : {0, 3}) {
    std::unique_ptr<Ninepatch> n = FromChunk(pixels, w, h, fields, step);
    ASSERT_NE(nullptr, n);
    for (auto request : {std::make_pair(20, 7), std::make_pair(9, 30), std::make_pair(31, 19)}) {
      std::vector<uint32_t> out;
      int64_t ow, oh;
      ASSERT_TRUE(n->Render(request.first, request.second, &out, &ow, &oh));
      const StretchedSize size = n->StretchedDimensions(request.first, request.second);
      // The scale comes from the nine-patch under test, so this comparison covers the lengths and
      // pixels that follow from a scale, not the scale itself.
      const std::vector<int64_t> xs = ReferenceAxis(w, n->x_regions(), size.x_scale, step);
      const std::vector<int64_t> ys = ReferenceAxis(h, n->y_regions(), size.y_scale, step);
      ASSERT_EQ(static_cast<int64_t>(xs.size()), ow);
      ASSERT_EQ(static_cast<int64_t>(ys.size()), oh);
      ASSERT_EQ(xs.size() * ys.size(), out.size());
      for (size_t y = 0; y < ys.size(); ++y) {
        for (size_t x = 0; x < xs.size(); ++x) {
          // The axes are independent, so the source of an output pixel is the column from xs in
          // the row from ys.
          ASSERT_EQ(pixels[ys[y] * w + xs[x]], out[y * xs.size() + x]) << x << "," << y;
        }
      }
      EXPECT_GE(ow, request.first);
    }
  }
}

TEST(NinepatchTest, ContentRegionAfterStretching) {
  const std::vector<uint32_t> pixels = Numbered(10 * 10);
  ChunkFields fields;
  fields.SetPadding(2, 2, 3, 1);
  fields.x_divs = {4, 6};
  fields.y_divs = {4, 6};
  std::unique_ptr<Ninepatch> n = FromChunk(pixels, 10, 10, fields);
  ASSERT_NE(nullptr, n);
  // x: content 2 .. 8, region 4 .. 6 stretched by (2 + 4) / 2 = 3 to 6.
  // y: content 3 .. 9, region stretched by (2 + 4) / 2 = 3 as well.
  int32_t region[4];
  n->ContentRegionInts(10, 10, region);
  EXPECT_EQ(2, region[0]);   // left
  EXPECT_EQ(3, region[1]);   // top
  // The request is the size of the content: 6 columns grow by 4 to 10, which moves the right edge
  // from 8 to 12. The bottom moves from 9 to 13 in the same way.
  EXPECT_EQ(12, region[2]);  // right
  EXPECT_EQ(13, region[3]);  // bottom
  // Content ending inside a region: columns 3 .. 5 of a region 4 .. 6.
  ChunkFields inside = fields;
  inside.padding[1] = 5;  // content 2 .. 5
  std::unique_ptr<Ninepatch> m = FromChunk(pixels, 10, 10, inside);
  ASSERT_NE(nullptr, m);
  double d[4];
  m->ContentRegion(5, 10, d);
  // Total 1 (column 4), dx 2: scale 3, region 2 -> 6; end = 4 + floor(1/2 × 6).
  EXPECT_EQ(2.0, d[0]);
  // The double form has the right edge at index 1, where the int form has the top.
  EXPECT_EQ(7.0, d[1]);
  // Unstretched requests map the content onto itself.
  n->ContentRegionInts(6, 6, region);
  // A request of 6 × 6 equals the content size, so nothing grows and the edges stay at 2, 3, 8 and
  // 9.
  EXPECT_EQ((std::vector<int32_t>{2, 3, 8, 9}), std::vector<int32_t>(region, region + 4));
}

}  // namespace
}  // namespace util_graphics_ninepatch
