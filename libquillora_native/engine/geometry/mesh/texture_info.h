// A texture named by its URI, with the id the texture manager gave it.
#ifndef ENGINE_GEOMETRY_MESH_TEXTURE_INFO_H_
#define ENGINE_GEOMETRY_MESH_TEXTURE_INFO_H_

#include <cstdint>
#include <string>
#include <utility>

namespace quillora {

// All bits set: the handle has not been resolved to a texture.
constexpr uint32_t kInvalidTextureId = 0xffffffffu;

struct TextureInfo {
  TextureInfo() = default;
  explicit TextureInfo(std::string u, uint32_t i = kInvalidTextureId) : uri(std::move(u)), id(i) {}

  std::string uri;
  uint32_t id = kInvalidTextureId;
};

}  // namespace quillora

#endif  // ENGINE_GEOMETRY_MESH_TEXTURE_INFO_H_
