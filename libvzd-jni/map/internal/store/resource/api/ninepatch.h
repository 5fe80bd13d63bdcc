// Nine-patch images: ARGB pictures with stretchable rows and columns and a
// content area, made from a serialized chunk or from a 1-pixel guide border,
// and stretched so that their content holds a requested size.
#ifndef VZD_MAP_INTERNAL_STORE_RESOURCE_API_NINEPATCH_H_
#define VZD_MAP_INTERNAL_STORE_RESOURCE_API_NINEPATCH_H_

#include <stddef.h>
#include <stdint.h>

#include <memory>
#include <vector>

namespace util_graphics_ninepatch {

// A stretchable range of rows or columns.
struct Region {
  int32_t start;
  int32_t length;
};

struct StretchedSize {
  int64_t width;
  int64_t height;
  double x_scale;
  double y_scale;
};

// Render refuses (returns false) outputs of more pixels than this.
constexpr int64_t kMaxRenderPixels = int64_t{1} << 26;

class Ninepatch {
 public:
  // `pixels` holds at least width × height values, row-major, guide border
  // included (so both sizes are at least 3). Null unless the result is valid.
  static std::unique_ptr<Ninepatch> CreateFromGuides(const uint32_t* pixels, size_t pixel_count,
                                                     int32_t width, int32_t height,
                                                     int32_t step);
  // `chunk` is the serialized form (at least 32 bytes). Null when the chunk is
  // short for its fields, a region lies outside the image, or the result is
  // not valid.
  static std::unique_ptr<Ninepatch> CreateFromChunk(const uint32_t* pixels, size_t pixel_count,
                                                    int32_t width, int32_t height,
                                                    const uint8_t* chunk, size_t chunk_size,
                                                    int32_t step);

  virtual ~Ninepatch();

  // The stretched pixels for a requested content size, row-major; false when
  // they would exceed kMaxRenderPixels.
  virtual bool Render(int32_t width, int32_t height, std::vector<uint32_t>* pixels,
                      int64_t* out_width, int64_t* out_height) const;
  // Writes the stretched pixels consecutively into `dest`; false (nothing
  // written) when `dest_size` is smaller than the stretched size.
  virtual bool DrawInto(int32_t width, int32_t height, uint32_t* dest, size_t dest_size) const;
  // Left, right, top, bottom of the content after stretching; -1 where the
  // mapping leaves an end unset.
  virtual void ContentRegion(int32_t width, int32_t height, double out[4]) const;
  // Left, top, right, bottom truncated to ints.
  virtual void ContentRegionInts(int32_t width, int32_t height, int32_t out[4]) const;
  virtual StretchedSize StretchedDimensions(int32_t width, int32_t height) const;

  const std::vector<Region>& x_regions() const { return x_regions_; }
  const std::vector<Region>& y_regions() const { return y_regions_; }
  int32_t image_width() const { return image_width_; }
  int32_t image_height() const { return image_height_; }
  int32_t content_left() const { return content_left_; }
  int32_t content_top() const { return content_top_; }
  int32_t content_width() const { return content_width_; }
  int32_t content_height() const { return content_height_; }
  bool valid() const { return valid_; }

  // A region's length stretched by `scale`, grown in multiples of the step
  // when it is 2 or more.
  int64_t StretchedLength(int64_t length, double scale) const;

 private:
  Ninepatch() = default;
  void Validate();
  void DrawRow(const uint32_t* row, double x_scale, uint32_t** dest) const;

  std::vector<Region> y_regions_;
  std::vector<Region> x_regions_;
  int32_t content_top_ = 0;
  int32_t content_height_ = 0;
  int32_t content_left_ = 0;
  int32_t content_width_ = 0;
  int32_t image_width_ = 0;
  int32_t image_height_ = 0;
  std::vector<uint32_t> pixels_;
  int32_t y_stretch_total_ = 0;
  int32_t x_stretch_total_ = 0;
  int32_t step_ = 0;
  bool valid_ = false;
};

}  // namespace util_graphics_ninepatch

#endif  // VZD_MAP_INTERNAL_STORE_RESOURCE_API_NINEPATCH_H_
