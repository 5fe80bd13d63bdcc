/*
 * Builds a stretchable image from a guide border or a serialized chunk, then enlarges it so that
 * its content area reaches a requested size. Both factories fill the fields and run Validate last,
 * and they hand out an object only if it passed, since the drawing code relies on ordered regions
 * and nonzero stretch totals. StretchedDimensions turns a requested content size into one scale
 * per axis. Drawing and content mapping both start from those scales and lengthen regions through
 * StretchedLength, so predicted size, written pixels and content edges must keep using that same
 * rounding.
 */
#include "map/internal/store/resource/api/ninepatch.h"

#include <algorithm>
#include <cmath>

#include "base/logging.h"
#include "map/internal/vector/gl/vertex_record.h"

namespace util_graphics_ninepatch {
namespace {

constexpr uint32_t kGuideBlack = 0xff000000u;

// The regions of a guide line: each maximal run of opaque black from its
// second pixel on, its last pixel excluded, in inner coordinates.
std::vector<Region> GuideRuns(const uint32_t* pixels, int32_t count, int32_t stride) {
  // `stride` is 1 to walk a row and the image width to walk a column. Runs come out in ascending
  // order, without overlap and inside the inner image, so CreateFromGuides does not need
  // RegionsFit.
  std::vector<Region> runs;
  int32_t i = 1;
  while (i < count - 1) {
    if (pixels[static_cast<size_t>(i) * stride] != kGuideBlack) {
      ++i;
      continue;
    }
    const int32_t begin = i;
    while (i < count - 1 && pixels[static_cast<size_t>(i) * stride] == kGuideBlack) ++i;
    // The 1 taken off accounts for the border pixel that the inner image lacks: black at pixels 2,
    // 3 and 4 gives start 1, length 3.
    runs.push_back({begin - 1, i - begin});
  }
  return runs;
}

// Length of the part of `r` within [begin, begin + length), or 0 if they are disjoint or `length`
// is negative. The ends are summed in 64 bits because a chunk can supply any 32-bit content
// values.
int64_t Overlap(const Region& r, int32_t begin, int32_t length) {
  const int64_t lo = std::max<int64_t>(r.start, begin);
  const int64_t hi = std::min<int64_t>(int64_t{r.start} + r.length, int64_t{begin} + length);
  return hi > lo ? hi - lo : 0;
}

// Regions lie inside the image.
bool RegionsFit(const std::vector<Region>& regions, int32_t size) {
  for (const Region& r : regions) {
    if (r.start < 0 || r.length < 0 || int64_t{r.start} + r.length > size) return false;
  }
  return true;
}

// Each side is compared before the product is formed, which keeps the multiplication at or below
// 2^52 and so within int64_t.
bool WithinBudget(const StretchedSize& size) {
  return size.width > 0 && size.height > 0 && size.width <= kMaxRenderPixels &&
         size.height <= kMaxRenderPixels && size.width * size.height <= kMaxRenderPixels;
}

// Reads 32-bit fields of a chunk in the byte order its first byte selects.
class ChunkReader {
 public:
  // Reads chunk[0] at once, so the caller must have checked for a null or empty chunk beforehand.
  ChunkReader(const uint8_t* chunk, size_t size)
      : chunk_(chunk), size_(size), big_endian_(chunk[0] == 0) {}
  bool Read(size_t offset, int32_t* value) const {
    // The last of the four bytes must exist: with 32 bytes, offset 28 can be read and 29 cannot.
    if (offset + 3 >= size_) return false;
    const uint8_t* p = chunk_ + offset;
    const uint32_t v = big_endian_ ? (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) |
                                         (uint32_t{p[2]} << 8) | p[3]
                                   : (uint32_t{p[3]} << 24) | (uint32_t{p[2]} << 16) |
                                         (uint32_t{p[1]} << 8) | p[0];
    *value = static_cast<int32_t>(v);
    return true;
  }

 private:
  const uint8_t* chunk_;
  size_t size_;
  bool big_endian_;
};

// Advances `*offset` by 8 for each pair, so a second call with the same offset continues where the
// first ended.
bool ReadPairs(const ChunkReader& reader, size_t* offset, int pairs, std::vector<Region>* out) {
  for (int k = 0; k < pairs; ++k) {
    int32_t start, end;
    if (!reader.Read(*offset, &start) || !reader.Read(*offset + 4, &end)) return false;
    *offset += 8;
    // The chunk stores start and end, while Region wants a length. An end before its start, such
    // as 10 and 4, gives -6, which RegionsFit refuses later.
    out->push_back({start, vzd_map::WrappingSub(end, start)});
  }
  return true;
}

// The signs are tested first because a negative size cast to size_t would become a huge number.
bool HoldsImage(size_t pixel_count, int32_t width, int32_t height) {
  return width > 0 && height > 0 &&
         pixel_count >= static_cast<size_t>(width) * static_cast<size_t>(height);
}

}  // namespace

Ninepatch::~Ninepatch() = default;

std::unique_ptr<Ninepatch> Ninepatch::CreateFromGuides(const uint32_t* pixels, size_t pixel_count,
                                                       int32_t width, int32_t height,
                                                       int32_t step) {
  // A side of 3 is the smallest that leaves one inner pixel between the two border pixels.
  if (width < 3 || height < 3 || !HoldsImage(pixel_count, width, height)) return nullptr;
  std::unique_ptr<Ninepatch> n(new Ninepatch);
  n->image_width_ = width - 2;
  n->image_height_ = height - 2;
  n->pixels_.reserve(static_cast<size_t>(n->image_width_) * n->image_height_);
  for (int32_t y = 1; y + 1 < height; ++y) {
    const uint32_t* row = pixels + static_cast<size_t>(y) * width;
    n->pixels_.insert(n->pixels_.end(), row + 1, row + width - 1);
  }
  // The top row marks stretchable columns and the left column marks stretchable rows.
  n->x_regions_ = GuideRuns(pixels, width, 1);
  n->y_regions_ = GuideRuns(pixels, height, width);
  n->content_left_ = 0;
  n->content_width_ = n->image_width_;
  n->content_top_ = 0;
  n->content_height_ = n->image_height_;
  // The bottom row and right column mark the content area. Only the first run of each counts;
  // without one, the content spans the whole inner image on that axis.
  const std::vector<Region> bottom =
      GuideRuns(pixels + static_cast<size_t>(height - 1) * width, width, 1);
  if (!bottom.empty()) {
    n->content_left_ = bottom[0].start;
    n->content_width_ = bottom[0].length;
  }
  const std::vector<Region> right = GuideRuns(pixels + width - 1, height, width);
  if (!right.empty()) {
    n->content_top_ = right[0].start;
    n->content_height_ = right[0].length;
  }
  n->step_ = step;
  n->Validate();
  if (!n->valid_) return nullptr;
  return n;
}

std::unique_ptr<Ninepatch> Ninepatch::CreateFromChunk(const uint32_t* pixels, size_t pixel_count,
                                                      int32_t width, int32_t height,
                                                      const uint8_t* chunk, size_t chunk_size,
                                                      int32_t step) {
  if (chunk == nullptr || chunk_size < 32 || !HoldsImage(pixel_count, width, height)) {
    return nullptr;
  }
  const ChunkReader reader(chunk, chunk_size);
  int32_t left, right, top, bottom;
  if (!reader.Read(12, &left) || !reader.Read(16, &right) || !reader.Read(20, &top) ||
      !reader.Read(24, &bottom)) {
    return nullptr;
  }
  std::unique_ptr<Ninepatch> n(new Ninepatch);
  n->image_width_ = width;
  n->image_height_ = height;
  n->pixels_.assign(pixels, pixels + static_cast<size_t>(width) * height);
  n->content_left_ = left;
  // The chunk gives insets from the edges: width 20, left 3 and right 5 leave a content width of
  // 12.
  n->content_width_ = vzd_map::WrappingSub(vzd_map::WrappingSub(width, right), left);
  n->content_top_ = top;
  n->content_height_ = vzd_map::WrappingSub(vzd_map::WrappingSub(height, bottom), top);
  size_t offset = 32;
  // The column pairs must be read before the row pairs, as both share `offset`. The count bytes
  // hold single values, two to a pair: counts of 2 and 2 need 32 + 8 + 8 = 48 bytes.
  if (!ReadPairs(reader, &offset, chunk[1] / 2, &n->x_regions_) ||
      !ReadPairs(reader, &offset, chunk[2] / 2, &n->y_regions_)) {
    return nullptr;
  }
  if (!RegionsFit(n->x_regions_, width) || !RegionsFit(n->y_regions_, height)) return nullptr;
  n->step_ = step;
  n->Validate();
  if (!n->valid_) return nullptr;
  return n;
}

// Only the stretchable pixels inside the content area are totalled, because growth elsewhere adds
// no room for content. The totals later serve as divisors, so a zero makes the image invalid.
void Ninepatch::Validate() {
  int64_t y_total = 0;
  for (const Region& r : y_regions_) y_total += Overlap(r, content_top_, content_height_);
  int64_t x_total = 0;
  for (const Region& r : x_regions_) x_total += Overlap(r, content_left_, content_width_);
  y_stretch_total_ = static_cast<int32_t>(std::min<int64_t>(y_total, INT32_MAX));
  x_stretch_total_ = static_cast<int32_t>(std::min<int64_t>(x_total, INT32_MAX));
  // DrawRow and DrawInto look for one region at a time by its exact start. An overlapping or
  // unsorted region would be stepped past, and then no later region would be matched either.
  auto ordered = [](const std::vector<Region>& regions) {
    int64_t previous_end = 0;  // the first region starts at 0 or later
    for (const Region& r : regions) {
      if (r.start < previous_end) return false;
      previous_end = int64_t{r.start} + r.length;
    }
    return true;
  };
  valid_ = y_stretch_total_ != 0 && x_stretch_total_ != 0 && image_width_ != 0 &&
           image_height_ != 0 && ordered(y_regions_) && ordered(x_regions_);
}

int64_t Ninepatch::StretchedLength(int64_t length, double scale) const {
  const double l = static_cast<double>(length);
  // Length 10 at scale 1.25 gives 12.5, rounded up to 13, so it grows by 3. With a step of 4 the
  // growth becomes 4 and the result 14.
  const int64_t grow = static_cast<int64_t>(std::trunc(std::ceil(l * scale) - l));
  // Also keeps a step of zero away from the division below.
  if (step_ < 2) return length + grow;
  return length + static_cast<int64_t>(std::ceil(static_cast<double>(grow) / step_)) * step_;
}

StretchedSize Ninepatch::StretchedDimensions(int32_t width, int32_t height) const {
  StretchedSize size{image_width_, image_height_, 1.0, 1.0};
  if (!valid_) return size;
  // A request smaller than the content counts as no growth, so the image is never shrunk.
  const int64_t dx = std::max<int64_t>(int64_t{width} - content_width_, 0);
  const int64_t dy = std::max<int64_t>(int64_t{height} - content_height_, 0);
  if (dx == 0 && dy == 0) return size;
  // With content width 8, stretch total 4 and a requested width of 14, dx is 6 and the scale is (4
  // + 6) / 4 = 2.5. If only the other axis grows, this quotient is exactly 1.0, which the
  // comparisons with 1.0 rely on.
  size.x_scale = static_cast<double>(x_stretch_total_ + dx) / x_stretch_total_;
  size.y_scale = static_cast<double>(y_stretch_total_ + dy) / y_stretch_total_;
  if (size.x_scale != 1.0) {
    // Each region is rounded by itself, so the total may exceed the request.
    for (const Region& r : x_regions_) size.width += StretchedLength(r.length, size.x_scale) - r.length;
  }
  if (size.y_scale != 1.0) {
    for (const Region& r : y_regions_) size.height += StretchedLength(r.length, size.y_scale) - r.length;
  }
  return size;
}

void Ninepatch::DrawRow(const uint32_t* row, double x_scale, uint32_t** dest) const {
  size_t next = 0;
  int32_t x = 0;
  while (x < image_width_) {
    // An empty region writes nothing and leaves `x` in place, and the next pass goes on with the
    // following region or pixel.
    if (next < x_regions_.size() && x_regions_[next].start == x) {
      const int64_t l = x_regions_[next].length;
      const int64_t r = x_scale != 1.0 ? StretchedLength(l, x_scale) : l;
      // Nearest source pixel by integer division: 2 pixels stretched to 5 are read as 0, 0, 0, 1,
      // 1. Since c < r, the index stays inside the region.
      for (int64_t c = 0; c < r; ++c) *(*dest)++ = row[x + c * l / r];
      x += static_cast<int32_t>(l);
      ++next;
    } else {
      *(*dest)++ = row[x++];
    }
  }
}

bool Ninepatch::DrawInto(int32_t width, int32_t height, uint32_t* dest, size_t dest_size) const {
  const StretchedSize size = StretchedDimensions(width, height);
  if (!valid_ || (size.x_scale == 1.0 && size.y_scale == 1.0)) {
    if (dest_size < pixels_.size()) return false;
    std::copy(pixels_.begin(), pixels_.end(), dest);
    return true;
  }
  // The budget test has to come first, as it bounds the product that is then compared with
  // `dest_size`.
  if (!WithinBudget(size) || dest_size < static_cast<size_t>(size.width * size.height)) {
    return false;
  }
  uint32_t* out = dest;
  size_t next = 0;
  int32_t y = 0;
  auto row = [this](int64_t source_row) {
    CHECK(source_row >= 0 && source_row < image_height_);
    return pixels_.data() + static_cast<size_t>(source_row) * image_width_;
  };
  while (y < image_height_) {
    if (next < y_regions_.size() && y_regions_[next].start == y) {
      const int64_t l = y_regions_[next].length;
      const int64_t r = size.y_scale != 1.0 ? StretchedLength(l, size.y_scale) : l;
      for (int64_t k = 0; k < r; ++k) DrawRow(row(y + k * l / r), size.x_scale, &out);
      y += static_cast<int32_t>(l);
      ++next;
    } else {
      DrawRow(row(y++), size.x_scale, &out);
    }
  }
  // Holds as long as the rows and columns written here follow the same rounding as
  // StretchedDimensions.
  CHECK(out == dest + size.width * size.height);
  return true;
}

bool Ninepatch::Render(int32_t width, int32_t height, std::vector<uint32_t>* pixels,
                       int64_t* out_width, int64_t* out_height) const {
  const StretchedSize size = StretchedDimensions(width, height);
  if (!valid_ || (size.x_scale == 1.0 && size.y_scale == 1.0)) {
    *pixels = pixels_;
    *out_width = image_width_;
    *out_height = image_height_;
    return true;
  }
  // A refusal here leaves all three outputs untouched.
  if (!WithinBudget(size)) return false;
  pixels->assign(static_cast<size_t>(size.width * size.height), 0);
  *out_width = size.width;
  *out_height = size.height;
  return DrawInto(width, height, pixels->data(), pixels->size());
}

namespace {

// Maps the range [s, s + l) through `regions` stretched by `scale`; an end
// left unset is -1.
void MapRange(const Ninepatch& n, const std::vector<Region>& regions, double scale, double s,
              double l, double* mapped_start, double* mapped_end) {
  const double e = s + l;
  double p = 0, q = 0;
  bool start_set = false, end_set = false;
  *mapped_start = -1;
  *mapped_end = -1;
  auto stretched = [&](double length) {
    return scale != 1.0 ? static_cast<double>(n.StretchedLength(static_cast<int64_t>(length), scale))
                        : length;
  };
  // `p` is the source position where the last region ended and `q` is where that point lands after
  // stretching. Take a region at 4 of length 4, scale 2.5 and no step, with content from 2 to 10:
  // the start stays at 2, the region's end at 8 moves to 14, and the content's end becomes 14 + 2
  // = 16.
  for (const Region& r : regions) {
    if (end_set) break;
    const double rs = r.start, rl = r.length, re = rs + rl;
    if (!start_set && s <= re) {
      *mapped_start = s < rs ? q + (s - p) : q + (rs - p) + std::ceil((s - rs) * scale);
      start_set = true;
    }
    if (e >= rs) {
      // An end exactly on the region's edge takes the full stretched length. This also catches an
      // empty region, so the division by `rl` below never sees zero.
      if (e == re) {
        *mapped_end = q + (rs - p) + stretched(e - rs);
        end_set = true;
      } else if (e < re) {
        *mapped_end = q + (rs - p) + std::floor((e - rs) / rl * stretched(rl));
        end_set = true;
      }
    } else {
      *mapped_end = q + (e - p);
      end_set = true;
    }
    q += (rs - p) + stretched(rl);
    p = re;
  }
  // The end lies beyond the last region, where pixels keep their size. A start beyond it was never
  // set, and then both results stay -1.
  if (start_set && !end_set) *mapped_end = q + (e - p);
}

}  // namespace

void Ninepatch::ContentRegion(int32_t width, int32_t height, double out[4]) const {
  const StretchedSize size = StretchedDimensions(width, height);
  MapRange(*this, x_regions_, size.x_scale, content_left_, content_width_, &out[0], &out[1]);
  MapRange(*this, y_regions_, size.y_scale, content_top_, content_height_, &out[2], &out[3]);
}

void Ninepatch::ContentRegionInts(int32_t width, int32_t height, int32_t out[4]) const {
  double region[4];
  ContentRegion(width, height, region);
  for (double v : region) {
    // The open bounds admit every double whose truncation fits in 32 bits, such as -2147483648.5.
    // Written as a negation, the test also catches NaN.
    if (!(v > -2147483649.0 && v < 2147483648.0)) {
      LOG(WARNING) << "nine-patch: content region beyond 32 bits clamped";
      break;
    }
  }
  // The order changes here: ContentRegion gives left, right, top, bottom, so indexes 1 and 2 are
  // swapped.
  out[0] = vzd_map::TruncToInt32(region[0]);
  out[1] = vzd_map::TruncToInt32(region[2]);
  out[2] = vzd_map::TruncToInt32(region[1]);
  out[3] = vzd_map::TruncToInt32(region[3]);
}

}  // namespace util_graphics_ninepatch
