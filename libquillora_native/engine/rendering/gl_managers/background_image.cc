/*
 * Holds the page's colour and its optional image, and keeps the texture manager in step: an image
 * that is replaced by one of another URI, or cleared, has its texture evicted.
 */
#include "engine/rendering/gl_managers/background_image.h"

#include "engine/rendering/gl_managers/texture_manager.h"
#include "engine/scene/types/rect_functions.h"

namespace quillora {

BackgroundImage::BackgroundImage(const rect& b, const TextureInfo& texture) : bounds(b) {
  mesh.texture = std::make_unique<TextureInfo>(texture);
}

glm::mat4 BackgroundImage::WorldToUV() const {
  return RectToRectTransform(bounds, rect::FromCorners({0.0f, 0.0f}, {1.0f, 1.0f}), true);
}

bool IsUsableArea(const rect& r) { return r.Width() * r.Height() > 0.0f; }

// Writes null to the output when no image is held; the holder keeps ownership.
bool BackgroundImageHolder::GetImage(BackgroundImage** out) {
  *out = image_.get();
  return image_ != nullptr;
}

bool BackgroundImageHolder::HasImageTexture(const TextureManager& textures) const {
  return image_ != nullptr && textures.HasTexture(image_->TextureHandle());
}

void BackgroundImageHolder::SetImage(TextureManager& textures, const TextureInfo& info,
                                     const rect& bounds) {
  // With the same URI only the placement and handle are replaced, so a loaded texture needn't be
  // requested again.
  if (image_ != nullptr && image_->TextureHandle().uri != info.uri) ClearImage(textures);
  image_ = std::make_unique<BackgroundImage>(bounds, info);
}

void BackgroundImageHolder::SetColor(TextureManager& textures, glm::vec4 color) {
  ClearImage(textures);
  color_ = color;
}

void BackgroundImageHolder::ClearImage(TextureManager& textures) {
  if (image_ == nullptr) return;
  // Evict takes the handle stored inside the image, so the image must outlive the call.
  textures.Evict(image_->TextureHandle());
  image_.reset();
}

}  // namespace quillora
