/*
 * Defines the host destructors and the binding of framebuffer 0.
 */
#include "engine/public/listeners.h"

#include <GLES2/gl2.h>

namespace quillora {

Host::~Host() = default;

GLHost::~GLHost() = default;

void GLHost::BindScreen() { glBindFramebuffer(GL_FRAMEBUFFER, 0); }

}  // namespace quillora
