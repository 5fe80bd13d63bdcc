/*
 * Looks programs up by their joined shader names and builds one from the built-in sources at the
 * first request; later requests get the same GL name back.
 */
#include "engine/rendering/gl_managers/shader_manager.h"

#include "engine/rendering/baseGL/gles_shader_loader.h"
#include "engine/rendering/shaders/shader_sources.h"
#include "engine/util/dbg/log.h"

namespace quillora {

ShaderManager::~ShaderManager() {
  // Needs the GL context current. Names handed out earlier are invalid from here on, so callers
  // must not delete them or use them later.
  for (const auto& entry : programs_) glDeleteProgram(entry.second);
  programs_.clear();
}

GLuint ShaderManager::GetProgram(const std::string& vertex_name,
                                 const std::string& fragment_name) {
  const std::string key = vertex_name + fragment_name;
  const auto found = programs_.find(key);
  if (found != programs_.end()) {
    QN_LOG(kLogCategoryShaders, "Cache hit for %s/%s.", vertex_name.c_str(),
           fragment_name.c_str());
    return found->second;
  }
  const GLuint program =
      gles::BuildProgram(vertex_name, LookupShaderSource(vertex_name), fragment_name,
                         LookupShaderSource(fragment_name));
  programs_[key] = program;
  return program;
}

}  // namespace quillora
