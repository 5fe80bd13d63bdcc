// The engine's GLSL ES 1.00 shader files, built into the library.
#ifndef ENGINE_RENDERING_SHADERS_SHADER_SOURCES_H_
#define ENGINE_RENDERING_SHADERS_SHADER_SOURCES_H_

#include <cstddef>
#include <string>

namespace quillora {

struct ShaderSourceEntry {
  const char* name;  // e.g. "MeshShaders/VertColored.vert"; null ends the table
  const char* text;
  size_t length;
};

extern const ShaderSourceEntry kShaderSources[];

// The text of the file `name`; the empty string, with the ERROR line
// "Lookup of %s failed.", when there is none.
std::string LookupShaderSource(const std::string& name);

}  // namespace quillora

#endif  // ENGINE_RENDERING_SHADERS_SHADER_SOURCES_H_
