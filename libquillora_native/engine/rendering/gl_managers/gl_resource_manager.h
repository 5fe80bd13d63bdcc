// The engine service that owns the GL programs, the textures and the page
// background. Every shader and renderer keeps a shared pointer to it.
#ifndef ENGINE_RENDERING_GL_MANAGERS_GL_RESOURCE_MANAGER_H_
#define ENGINE_RENDERING_GL_MANAGERS_GL_RESOURCE_MANAGER_H_

#include <memory>
#include <string>

#include "engine/public/listeners.h"
#include "engine/rendering/gl_managers/background_image.h"
#include "engine/rendering/gl_managers/frame_end.h"
#include "engine/rendering/gl_managers/shader_manager.h"
#include "engine/rendering/gl_managers/texture_manager.h"

namespace quillora {

class GLResourceManager {
 public:
  GLResourceManager(std::shared_ptr<IPlatform> platform,
                    std::shared_ptr<IFrameEndSource> frame_state);
  // Drops the background image first, so its texture is evicted and the
  // listeners hear of it.
  ~GLResourceManager();
  GLResourceManager(const GLResourceManager&) = delete;
  GLResourceManager& operator=(const GLResourceManager&) = delete;

  std::unique_ptr<ShaderManager> shader_manager;
  std::unique_ptr<TextureManager> texture_manager;
  std::string platform_id;
  std::unique_ptr<BackgroundImageHolder> background_state;
};

}  // namespace quillora

#endif  // ENGINE_RENDERING_GL_MANAGERS_GL_RESOURCE_MANAGER_H_
