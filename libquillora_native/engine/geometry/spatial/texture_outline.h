// The hit-test index of a picture's visible part: the pixels with any
// opacity, grown by one pixel, traced, simplified, tessellated and indexed,
// in the texture's packed coordinates (texture pixels over 0..width and
// 0..height, y up). Pure computation: runs on the worker thread.
#ifndef ENGINE_GEOMETRY_SPATIAL_TEXTURE_OUTLINE_H_
#define ENGINE_GEOMETRY_SPATIAL_TEXTURE_OUTLINE_H_

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/geometry/spatial/spatial_index.h"
#include "engine/rendering/baseGL/texture.h"

namespace quillora {
namespace spatial {

// The word of pixels in the mask.
constexpr uint32_t kOutlineMaskWord = 0xFF000000u;

// Per pixel kOutlineMaskWord when the pixel or one of its eight neighbours
// has a non-zero alpha byte, else 0. `image` must hold width x height words.
std::vector<uint32_t> BuildOutlineMask(const TexturePixels& image);

// The mask's outlines in vertex coordinates (x, height - y), each simplified
// to within one pixel and not closed.
std::vector<std::vector<glm::vec2>> TraceOutlines(const TexturePixels& image);

// The index of the image's outlines, holes left out. An image without
// opacity gives an index that matches nothing.
std::shared_ptr<SpatialIndex> BuildTextureOutlineIndex(const TexturePixels& image);

}  // namespace spatial
}  // namespace quillora

#endif  // ENGINE_GEOMETRY_SPATIAL_TEXTURE_OUTLINE_H_
