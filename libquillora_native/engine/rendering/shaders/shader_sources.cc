/*
 * Finds a built-in shader's text by scanning a name table until its null entry.
 */
#include "engine/rendering/shaders/shader_sources.h"

#include "engine/util/dbg/log.h"

namespace quillora {

std::string LookupShaderSource(const std::string& name) {
  QN_LOG(kLogCategoryShaders, "Loading resource %s", name.c_str());
  for (const ShaderSourceEntry* e = kShaderSources; e->name != nullptr; ++e) {
    // The length comes from the table, not from a terminating null.
    if (name == e->name) return std::string(e->text, e->length);
  }
  QN_LOG(kLogCategoryError, "Lookup of %s failed.", name.c_str());
  return std::string();
}

}  // namespace quillora
