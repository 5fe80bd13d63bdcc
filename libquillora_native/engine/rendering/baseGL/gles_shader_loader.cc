/*
 * Compiles shader texts and links them into programs, fitting them to the driver's GLSL dialect.
 * BuildProgram sends both stages through BuildShader, which adds the desktop prefix unless the
 * driver reports ES. A GL context must be current, and a failure goes to QN_FATAL with the
 * driver's log.
 */
#include "engine/rendering/baseGL/gles_shader_loader.h"

#include <cstring>

#include "engine/util/dbg/errors.h"
#include "engine/util/dbg/log.h"
#include "engine/util/gl/gl_errors.h"

namespace quillora {
namespace gles {

// The #version line must come before any other code, so this goes in front of the text. The empty
// defines reduce "precision mediump float;" to "float;".
const char kDesktopPrefix[] =
    "#version 120\n#define mediump\n#define lowp\n#define highp\n#define precision\n";

bool IsGlslEsVersion(const char* version) {
  if (version == nullptr) {
    QN_LOG(kLogCategoryError, "Could not read GL_SHADING_LANGUAGE_VERSION");
    return true;
  }
  // Both names sought below are 7 characters long, so a shorter text cannot contain either.
  if (std::strlen(version) < 7) return false;
  return std::strstr(version, "GLSL ES") != nullptr || std::strstr(version, "ES GLSL") != nullptr;
}

namespace {

// Decided once per process, at the first shader.
bool DriverIsGlslEs() {
  // The first call needs a current context, and its answer is kept even if a later context has
  // another driver.
  static const bool es = [] {
    const char* version =
        reinterpret_cast<const char*>(glGetString(GL_SHADING_LANGUAGE_VERSION));
    const bool result = IsGlslEsVersion(version);
    QN_LOG(kLogCategoryShaders, "Interpreting \"%s\" as a %s shader interpreter.",
           version != nullptr ? version : "", result ? "GLES" : "non-GLES");
    return result;
  }();
  return es;
}

}  // namespace

GLuint BuildShader(const std::string& name, const std::string& text, GLenum type) {
  const bool es = DriverIsGlslEs();
  const GLuint shader = glCreateShader(type);
  const std::string source = es ? text : kDesktopPrefix + text;
  // Points into source, which must stay alive until glShaderSource has copied the text.
  const char* source_text = source.c_str();
  glShaderSource(shader, 1, &source_text, nullptr);
  glCompileShader(shader);
  GLint status = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
  if (status != GL_TRUE) {
    // Zeroed so that the message is a valid string even if GL writes nothing; longer logs are cut
    // to 255 characters.
    char log[256] = {0};
    glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
    QN_FATAL(StringPrintf("compilation of %s failed: %s", name.c_str(), log));
  }
  return shader;
}

GLuint BuildProgram(const std::string& vertex_name, const std::string& vertex_text,
                    const std::string& fragment_name, const std::string& fragment_text) {
  const GLuint vertex = BuildShader(vertex_name, vertex_text, GL_VERTEX_SHADER);
  const GLuint fragment = BuildShader(fragment_name, fragment_text, GL_FRAGMENT_SHADER);
  const GLuint program = glCreateProgram();
  QN_GL_EXPECT(program != 0);
  glAttachShader(program, vertex);
  glAttachShader(program, fragment);
  glLinkProgram(program);
  GLint status = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &status);
  if (status != GL_TRUE) {
    char log[256] = {0};
    glGetProgramInfoLog(program, sizeof(log), nullptr, log);
    // Can be 0 here, since a failed link shows in the link status and need not raise a GL error.
    const GLenum error = glGetError();
    QN_FATAL(StringPrintf("while linking %s/%s, error 0x%x: %s\n", vertex_name.c_str(),
                          fragment_name.c_str(), error, log));
  }
  return program;
}

}  // namespace gles
}  // namespace quillora
