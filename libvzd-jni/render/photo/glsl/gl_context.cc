/*
 * Carries out the context operations on OpenGL ES 2.0. Most methods pass their arguments straight
 * to one GL call, converting only booleans and strings. Building a program takes several steps:
 * both shaders are compiled, linked and then released, and a failure at any step gives 0 with
 * nothing left allocated. The extension list is read once at construction, and lookups search that
 * stored copy.
 */
#include <GLES2/gl2.h>

#include <vector>

#include "render/photo/glsl/context.h"

namespace carmo_shared_glsl {
namespace {

constexpr int kInfoLogSize = 1024;

// The compiled shader, or 0. The info log is read and dropped: failures are
// not logged, the caller simply tries again later.
GLuint CompileShader(GLenum type, const std::string& source) {
  const GLuint shader = glCreateShader(type);
  const char* text = source.c_str();
  // The null length array tells GL that the text ends at its zero byte; GL copies the text, so
  // `source` need not outlive the call.
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  // A failed query leaves the variable untouched, so starting from GL_FALSE makes a shader name of
  // 0 end up as a failure too.
  GLint status = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
  if (status == GL_TRUE) return shader;
  std::vector<char> log(kInfoLogSize, 0);
  glGetShaderInfoLog(shader, kInfoLogSize, nullptr, log.data());
  glDeleteShader(shader);
  return 0;
}

}  // namespace

std::vector<std::string> SplitExtensions(const char* text) {
  std::vector<std::string> names;
  // glGetString returns null when it fails, for instance with no current context; the list is then
  // empty.
  if (text == nullptr) return names;
  std::string name;
  for (const char* p = text;; ++p) {
    // The closing zero byte takes the same path as a space, so the last name is not lost. For "a",
    // two spaces, "b", the second space finds an empty name and adds nothing, which gives two
    // names.
    if (*p == ' ' || *p == '\0') {
      if (!name.empty()) names.push_back(name);
      name.clear();
      if (*p == '\0') break;
    } else {
      name.push_back(*p);
    }
  }
  return names;
}

GlContext::GlContext()
    : extensions_(SplitExtensions(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)))) {}

void GlContext::Uniform1f(int32_t location, float x) { glUniform1f(location, x); }
void GlContext::Uniform1i(int32_t location, int32_t x) { glUniform1i(location, x); }
void GlContext::Uniform2f(int32_t location, float x, float y) { glUniform2f(location, x, y); }
void GlContext::Uniform2i(int32_t location, int32_t x, int32_t y) { glUniform2i(location, x, y); }
void GlContext::Uniform3f(int32_t location, float x, float y, float z) {
  glUniform3f(location, x, y, z);
}
void GlContext::Uniform3i(int32_t location, int32_t x, int32_t y, int32_t z) {
  glUniform3i(location, x, y, z);
}
void GlContext::Uniform4f(int32_t location, float x, float y, float z, float w) {
  glUniform4f(location, x, y, z, w);
}
void GlContext::Uniform4i(int32_t location, int32_t x, int32_t y, int32_t z, int32_t w) {
  glUniform4i(location, x, y, z, w);
}
void GlContext::UniformMatrix2fv(int32_t location, bool transpose, const float* values) {
  glUniformMatrix2fv(location, 1, transpose ? GL_TRUE : GL_FALSE, values);
}
void GlContext::UniformMatrix3fv(int32_t location, bool transpose, const float* values) {
  glUniformMatrix3fv(location, 1, transpose ? GL_TRUE : GL_FALSE, values);
}
void GlContext::UniformMatrix4fv(int32_t location, bool transpose, const float* values) {
  glUniformMatrix4fv(location, 1, transpose ? GL_TRUE : GL_FALSE, values);
}
void GlContext::VertexAttribPointer(uint32_t index, int32_t size, uint32_t type, bool normalized,
                                    int32_t stride, const void* pointer) {
  glVertexAttribPointer(index, size, type, normalized ? GL_TRUE : GL_FALSE, stride, pointer);
}
void GlContext::EnableVertexAttribArray(uint32_t index, bool enable) {
  // GL has two separate calls for what the interface treats as one switch.
  if (enable) {
    glEnableVertexAttribArray(index);
  } else {
    glDisableVertexAttribArray(index);
  }
}

uint32_t GlContext::CreateProgram(const std::string& vertex_source,
                                  const std::string& fragment_source) {
  const GLuint vertex = CompileShader(GL_VERTEX_SHADER, vertex_source);
  if (vertex == 0) return 0;
  const GLuint fragment = CompileShader(GL_FRAGMENT_SHADER, fragment_source);
  if (fragment == 0) {
    // The vertex shader already exists at this point and would leak on a plain return.
    glDeleteShader(vertex);
    return 0;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vertex);
  glAttachShader(program, fragment);
  glLinkProgram(program);
  // As in CompileShader, a query that fails counts as a failed link.
  GLint status = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &status);
  if (status != GL_TRUE) {
    std::vector<char> log(kInfoLogSize, 0);
    glGetProgramInfoLog(program, kInfoLogSize, nullptr, log.data());
    glDeleteProgram(program);
    // Does not return here, so that the shaders are released below on this path too.
    program = 0;
  }
  // A linked program no longer needs its shader objects. They are still attached, so GL only marks
  // them and frees them together with the program.
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  return program;
}

void GlContext::UseProgram(uint32_t program) { glUseProgram(program); }
void GlContext::DeleteProgram(uint32_t program) { glDeleteProgram(program); }
int32_t GlContext::GetUniformLocation(uint32_t program, const std::string& name) {
  return glGetUniformLocation(program, name.c_str());
}
int32_t GlContext::GetAttribLocation(uint32_t program, const std::string& name) {
  return glGetAttribLocation(program, name.c_str());
}
void GlContext::Viewport(int32_t x, int32_t y, int32_t width, int32_t height) {
  glViewport(x, y, width, height);
}

bool GlContext::HasExtension(const std::string& name) const {
  for (const std::string& e : extensions_) {
    // Compares whole names; a search in the raw driver string would also match a name that is
    // merely the beginning of a longer one.
    if (e == name) return true;
  }
  return false;
}

}  // namespace carmo_shared_glsl
