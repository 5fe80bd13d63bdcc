/*
 * Turns a picture's alpha into a triangle index in four stages: a mask grown by one pixel,
 * outlines traced around it and simplified, meshes tessellated from the outlines, and an RTree
 * over the meshes. The mask is built once for the whole image, so a region of it can be halved
 * without growing its pixels again. TraceOutlines stops at the outlines, while
 * BuildTextureOutlineIndex runs every stage. Both check the image first, because the region
 * helpers read the mask without checking its size.
 */
#include "engine/geometry/spatial/texture_outline.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "engine/geometry/spatial/boost_adapters.h"
#include "engine/geometry/spatial/rtree.h"
#include "engine/geometry/tess/tessellation.h"
#include "engine/processing/marching_squares/marching_squares.h"

namespace quillora {
namespace spatial {
namespace {

namespace bg = boost::geometry;
using marching_squares::ColorEqualPredicate;
using marching_squares::LatticeRange;
using marching_squares::MarchingSquares;

constexpr double kSimplifyTolerancePx = 1.0;

// A part of the mask, in pixels.
struct Region {
  int32_t x0, y0, width, height;
};

bool HasAlpha(uint32_t word) {
  // The bytes are r, g, b, a in memory, whatever the host's byte order.
  uint8_t bytes[4];
  std::memcpy(bytes, &word, sizeof(bytes));
  return bytes[3] != 0;
}

size_t At(int32_t x, int32_t y, int32_t width) {
  return static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(width);
}

bool ValidImage(const TexturePixels& image) {
  return image.width > 0 && image.height > 0 &&
         image.pixels.size() >= static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
}

// The region's outlines, offset into the whole image and flipped.
std::vector<std::vector<glm::vec2>> RegionOutlines(const std::vector<uint32_t>& mask,
                                                   int32_t width, int32_t height,
                                                   const Region& r) {
  std::vector<uint32_t> part;
  const uint32_t* words = mask.data();
  // The tracer is given one tightly packed block, so a smaller region is copied out row by row;
  // with width 6 and a region at (3, 1), the first row starts at word 9.
  if (r.width != width || r.height != height) {
    part.resize(static_cast<size_t>(r.width) * static_cast<size_t>(r.height));
    for (int32_t y = 0; y < r.height; ++y) {
      std::copy_n(mask.begin() + static_cast<std::ptrdiff_t>(At(r.x0, r.y0 + y, width)), r.width,
                  part.begin() + static_cast<std::ptrdiff_t>(At(0, y, r.width)));
    }
    words = part.data();
  }
  const MarchingSquares<ColorEqualPredicate> tracer(
      ColorEqualPredicate(kOutlineMaskWord, r.width, r.height, words), r.width, r.height);
  std::vector<std::vector<glm::vec2>> outlines;
  for (const marching_squares::Outline& traced :
       tracer.TraceAllBoundaries(LatticeRange(r.width, r.height))) {
    bg::model::linestring<glm::vec2> ring;
    ring.reserve(traced.size() + 1);
    for (const glm::ivec2 p : traced) ring.emplace_back(p);
    // simplify keeps both ends of a linestring, so repeating the first point closes the loop and
    // lets the last edge be simplified with the rest. An outline needs at least one point here.
    ring.push_back(ring.front());
    if (ring.size() > 2) {
      bg::model::linestring<glm::vec2> simplified;
      bg::simplify(ring, simplified, kSimplifyTolerancePx);
      ring = std::move(simplified);
    }
    ring.pop_back();
    std::vector<glm::vec2> outline;
    outline.reserve(ring.size());
    for (const glm::vec2 p : ring) {
      // The flip uses the whole image's height, so that split regions line up: with height 5, y0 =
      // 2 and p.y = 1 the result is y = 2.
      outline.emplace_back(static_cast<float>(r.x0) + p.x,
                           static_cast<float>(height) - (static_cast<float>(r.y0) + p.y));
    }
    outlines.push_back(std::move(outline));
  }
  return outlines;
}

// Tessellates the region's outlines into meshes of 16-bit indices. A region
// whose outlines need more vertices than one mesh can address is split in
// two and each half indexed on its own, so no triangle is lost.
void MeshRegion(const std::vector<uint32_t>& mask, int32_t width, int32_t height, const Region& r,
                std::vector<std::unique_ptr<OptimizedMesh>>* out) {
  const std::vector<std::vector<glm::vec2>> outlines = RegionOutlines(mask, width, height, r);
  if (outlines.empty()) return;
  size_t vertices = 0;
  for (const auto& outline : outlines) vertices += outline.size();
  // A 1 x 1 region cannot be halved, so it is tessellated whatever its vertex count and ends the
  // recursion.
  const bool splittable = r.width > 1 || r.height > 1;
  if (vertices <= Tesselator::kMaxVertices || !splittable) {
    std::vector<std::vector<vertex>> contours;
    for (const auto& outline : outlines) {
      std::vector<vertex>& contour = contours.emplace_back();
      for (const glm::vec2 p : outline) contour.emplace_back(p);
    }
    Tesselator tesselator;
    const bool ok = tesselator.TessellateContours(contours);
    if (ok && !tesselator.mesh().idx.empty()) {
      // A half is packed against the full image too, so that all meshes share one coordinate
      // space.
      const rect packing = rect::FromCorners({0, 0}, {static_cast<float>(width),
                                                      static_cast<float>(height)});
      out->push_back(
          std::make_unique<OptimizedMesh>(TexturedVertShader, tesselator.mesh(), packing));
      return;
    }
    // Success without triangles adds nothing; a failure falls through to the split and is retried
    // on smaller regions.
    if (ok || !splittable) return;
  }
  Region a = r, b = r;
  // The longer side, or the width on a tie, is at least 2 here, so neither half is empty. The
  // second half takes the odd pixel: 5 becomes 2 and 3, with no overlap or gap.
  if (r.width >= r.height) {
    a.width = r.width / 2;
    b.x0 = r.x0 + a.width;
    b.width = r.width - a.width;
  } else {
    a.height = r.height / 2;
    b.y0 = r.y0 + a.height;
    b.height = r.height - a.height;
  }
  MeshRegion(mask, width, height, a, out);
  MeshRegion(mask, width, height, b, out);
}

}  // namespace

std::vector<uint32_t> BuildOutlineMask(const TexturePixels& image) {
  if (!ValidImage(image)) return {};
  const int32_t w = image.width, h = image.height;
  // Separable: any alpha within one pixel along the row, then along the column.
  std::vector<uint8_t> across(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      if (!HasAlpha(image.pixels[At(x, y, w)])) continue;
      // Clamping keeps the growth in its own row; at x = w - 1, k = w would be the next row's
      // first pixel.
      for (int32_t k = std::max(0, x - 1); k <= std::min(w - 1, x + 1); ++k) across[At(k, y, w)] = 1;
    }
  }
  std::vector<uint32_t> mask(across.size(), 0u);
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      // Reading across and writing mask keeps this pass from growing its own results by more than
      // one row.
      const bool in = across[At(x, y, w)] != 0 || (y > 0 && across[At(x, y - 1, w)] != 0) ||
                      (y + 1 < h && across[At(x, y + 1, w)] != 0);
      if (in) mask[At(x, y, w)] = kOutlineMaskWord;
    }
  }
  return mask;
}

std::vector<std::vector<glm::vec2>> TraceOutlines(const TexturePixels& image) {
  // The mask of an invalid image is empty, and RegionOutlines would give the tracer a size with no
  // words behind it.
  if (!ValidImage(image)) return {};
  return RegionOutlines(BuildOutlineMask(image), image.width, image.height,
                        Region{0, 0, image.width, image.height});
}

std::shared_ptr<SpatialIndex> BuildTextureOutlineIndex(const TexturePixels& image) {
  std::vector<std::unique_ptr<OptimizedMesh>> meshes;
  if (ValidImage(image)) {
    MeshRegion(BuildOutlineMask(image), image.width, image.height,
               Region{0, 0, image.width, image.height}, &meshes);
  }
  if (meshes.size() == 1) return std::make_shared<RTree>(*meshes[0]);
  std::vector<const OptimizedMesh*> parts;
  for (const auto& mesh : meshes) parts.push_back(mesh.get());
  return std::make_shared<RTree>(parts);
}

}  // namespace spatial
}  // namespace quillora
