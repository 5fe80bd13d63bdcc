// Turns texture URIs into GL textures lazily: a draw that misses a URI queues
// it, the frame end asks the host for it once, and the host's answer
// (AddImage) creates the texture and tells the listeners. Ids are never
// reused. GL thread only.
#ifndef ENGINE_RENDERING_GL_MANAGERS_TEXTURE_MANAGER_H_
#define ENGINE_RENDERING_GL_MANAGERS_TEXTURE_MANAGER_H_

#include <GLES2/gl2.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "engine/geometry/mesh/texture_info.h"
#include "engine/public/listeners.h"
#include "engine/public/types/client_bitmap.h"
#include "engine/rendering/baseGL/texture.h"
#include "engine/rendering/gl_managers/frame_end.h"
#include "engine/scene/types/event_dispatch.h"

namespace quillora {

class TextureListener : public EventListener<TextureListener> {
 public:
  virtual void OnTextureLoaded(const TextureInfo& info) = 0;
  virtual void OnTextureEvicted(const TextureInfo& info) = 0;
};

class TextureManager : public FrameEndListener {
 public:
  // Joins the frame-end dispatch of `frame_state` when one is given.
  TextureManager(std::shared_ptr<IPlatform> platform, IFrameEndSource* frame_state);
  ~TextureManager() override;

  // Creates (or, for a loaded URI, replaces under the same id) the texture
  // of `uri` and tells the listeners.
  TextureInfo AddImage(const std::string& uri, const ClientBitmap& bitmap, TextureParams params);
  // Resolves `info` (writing the id found into it); a miss queues a request.
  bool GetTexture(TextureInfo& info, Texture** out);
  bool Bind(TextureInfo& info, GLenum unit);
  bool HasTexture(const TextureInfo& info) const;
  // Forgets any request for the URI and deletes its texture; a warning and
  // false when none is held.
  bool Evict(TextureInfo& info);
  // Sends the queued requests to the host.
  void OnFrameEnd() override;
  virtual std::unique_ptr<Texture> CreateTexture();

  const std::shared_ptr<EventDispatch<TextureListener>>& listeners() const { return listeners_; }

 private:
  bool Resolve(TextureInfo& info) const;
  void RequestIfMissing(const TextureInfo& info);

  uint32_t next_id_ = 1;
  std::shared_ptr<IPlatform> platform_;
  std::shared_ptr<EventDispatch<TextureListener>> listeners_;
  std::unordered_map<std::string, uint32_t> uri_to_id_;
  std::unordered_map<uint32_t, std::unique_ptr<Texture>> textures_;
  std::unordered_set<std::string> pending_;
  std::unordered_set<std::string> requested_;
};

}  // namespace quillora

#endif  // ENGINE_RENDERING_GL_MANAGERS_TEXTURE_MANAGER_H_
