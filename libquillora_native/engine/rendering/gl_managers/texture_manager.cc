/*
 * Maps URIs to ids and ids to textures. A lookup that misses queues its URI, the end of the frame
 * passes the queue to the platform, and AddImage later stores the bitmap and tells the listeners.
 * Until then a URI sits in the pending or requested set, which keeps it from being asked for
 * twice.
 */
#include "engine/rendering/gl_managers/texture_manager.h"

#include <utility>
#include <vector>

#include "engine/util/dbg/log.h"

namespace quillora {

TextureManager::TextureManager(std::shared_ptr<IPlatform> platform, IFrameEndSource* frame_state)
    : platform_(std::move(platform)),
      listeners_(std::make_shared<EventDispatch<TextureListener>>()) {
  if (frame_state != nullptr) RegisterOnDispatch(frame_state->frame_end_dispatch());
}

TextureManager::~TextureManager() {
  pending_.clear();
  requested_.clear();
  uri_to_id_.clear();
  textures_.clear();
}

// A known id wins over the URI. Otherwise the URI's id is written into the caller's handle, or the
// invalid id when neither is known, so a stale id doesn't linger.
bool TextureManager::Resolve(TextureInfo& info) const {
  if (textures_.count(info.id) != 0) return true;
  const auto found = uri_to_id_.find(info.uri);
  if (found != uri_to_id_.end()) {
    info.id = found->second;
    return true;
  }
  info.id = kInvalidTextureId;
  return false;
}

void TextureManager::RequestIfMissing(const TextureInfo& info) {
  if (uri_to_id_.count(info.uri) != 0 || pending_.count(info.uri) != 0 ||
      requested_.count(info.uri) != 0) {
    return;
  }
  pending_.insert(info.uri);
}

TextureInfo TextureManager::AddImage(const std::string& uri, const ClientBitmap& bitmap,
                                     TextureParams params) {
  uint32_t id;
  const auto found = uri_to_id_.find(uri);
  if (found != uri_to_id_.end()) {
    id = found->second;
    // A reload keeps its id, so handles that already carry it find the new texture.
    textures_.erase(id);
  } else {
    id = next_id_++;
  }
  requested_.erase(uri);
  pending_.erase(uri);
  std::unique_ptr<Texture> texture = CreateTexture();
  texture->Load(bitmap, params);
  textures_[id] = std::move(texture);
  uri_to_id_[uri] = id;
  const TextureInfo info(uri, id);
  // Sent after both maps are filled, so a listener can look the texture up at once.
  listeners_->Send(&TextureListener::OnTextureLoaded, info);
  return info;
}

bool TextureManager::GetTexture(TextureInfo& info, Texture** out) {
  if (Resolve(info)) {
    *out = textures_.at(info.id).get();
    return true;
  }
  RequestIfMissing(info);
  return false;
}

bool TextureManager::Bind(TextureInfo& info, GLenum unit) {
  Texture* texture = nullptr;
  if (!GetTexture(info, &texture)) {
    QN_LOG(kLogCategoryGlResources, "Texture %s isn't ready yet.", info.uri.c_str());
    return false;
  }
  QN_LOG(kLogCategoryGlResources,
         "Binding texture uri: %s, TextureId: %u, At location: %u, GL Texture Handle %u",
         info.uri.c_str(), info.id, unit, texture->handle());
  texture->Bind(unit);
  return true;
}

bool TextureManager::HasTexture(const TextureInfo& info) const {
  return textures_.count(info.id) != 0 || uri_to_id_.count(info.uri) != 0;
}

bool TextureManager::Evict(TextureInfo& info) {
  // Forgets an outstanding request even when nothing is loaded, so a later lookup can ask for the
  // URI again.
  pending_.erase(info.uri);
  requested_.erase(info.uri);
  if (!Resolve(info)) {
    QN_LOG(kLogCategoryWarning, "Attempt to evict texture handle that I don't possess.");
    return false;
  }
  // The URI map entry is the one of the resolved id, which may differ from
  // the handle's URI when the id came with it.
  for (auto it = uri_to_id_.begin(); it != uri_to_id_.end(); ++it) {
    if (it->second == info.id) {
      uri_to_id_.erase(it);
      break;
    }
  }
  textures_.erase(info.id);
  listeners_->Send(&TextureListener::OnTextureEvicted, info);
  return true;
}

void TextureManager::OnFrameEnd() {
  if (pending_.empty()) return;
  // Iterates over a copy, because an AddImage made from within RequestImage would erase from the
  // pending set.
  const std::vector<std::string> uris(pending_.begin(), pending_.end());
  for (const std::string& uri : uris) {
    // Marked before the call: if the image arrives during it, AddImage removes the mark, which
    // would otherwise be set afterwards and stay.
    requested_.insert(uri);
    platform_->RequestImage(uri);
  }
  pending_.clear();
}

std::unique_ptr<Texture> TextureManager::CreateTexture() { return std::make_unique<Texture>(); }

}  // namespace quillora
