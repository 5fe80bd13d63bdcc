// Compiles and links each (vertex, fragment) pair of the built-in shader
// files once and hands out the program. Owns the programs.
#ifndef ENGINE_RENDERING_GL_MANAGERS_SHADER_MANAGER_H_
#define ENGINE_RENDERING_GL_MANAGERS_SHADER_MANAGER_H_

#include <GLES2/gl2.h>

#include <map>
#include <string>

namespace quillora {

class ShaderManager {
 public:
  ShaderManager() = default;
  ~ShaderManager();
  ShaderManager(const ShaderManager&) = delete;
  ShaderManager& operator=(const ShaderManager&) = delete;

  GLuint GetProgram(const std::string& vertex_name, const std::string& fragment_name);
  // Programs built so far.
  size_t program_count() const { return programs_.size(); }

 private:
  std::map<std::string, GLuint> programs_;  // key: vertex name + fragment name
};

}  // namespace quillora

#endif  // ENGINE_RENDERING_GL_MANAGERS_SHADER_MANAGER_H_
