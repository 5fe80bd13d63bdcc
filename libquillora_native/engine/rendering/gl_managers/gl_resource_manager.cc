/*
 * Builds the GL managers and the background holder, and takes them down in a fixed order.
 */
#include "engine/rendering/gl_managers/gl_resource_manager.h"

#include <utility>

namespace quillora {

GLResourceManager::GLResourceManager(std::shared_ptr<IPlatform> platform,
                                     std::shared_ptr<IFrameEndSource> frame_state)
    : shader_manager(std::make_unique<ShaderManager>()),
      texture_manager(std::make_unique<TextureManager>(platform, frame_state.get())),
      platform_id(platform->GetPlatformId()),
      background_state(std::make_unique<BackgroundImageHolder>()) {}

GLResourceManager::~GLResourceManager() {
  // Eviction goes through the texture manager, so this must come before the manager is reset.
  background_state->ClearImage(*texture_manager);
  background_state.reset();
  platform_id.clear();
  texture_manager.reset();
  shader_manager.reset();
}

}  // namespace quillora
