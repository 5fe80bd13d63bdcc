// Builds GL programs from shader texts, adapting them to the GLSL dialect the
// driver reports. Compile and link failures end the process with status 1.
#ifndef ENGINE_RENDERING_BASEGL_GLES_SHADER_LOADER_H_
#define ENGINE_RENDERING_BASEGL_GLES_SHADER_LOADER_H_

#include <GLES2/gl2.h>

#include <string>

namespace quillora {
namespace gles {

// Prefixed to every shader for a desktop (non-ES) driver: it makes the ES
// precision qualifiers vanish.
extern const char kDesktopPrefix[];

// Whether a GL_SHADING_LANGUAGE_VERSION text names an ES dialect; null counts
// as ES (after an ERROR line).
bool IsGlslEsVersion(const char* version);

GLuint BuildShader(const std::string& name, const std::string& text, GLenum type);
GLuint BuildProgram(const std::string& vertex_name, const std::string& vertex_text,
                    const std::string& fragment_name, const std::string& fragment_text);

}  // namespace gles
}  // namespace quillora

#endif  // ENGINE_RENDERING_BASEGL_GLES_SHADER_LOADER_H_
