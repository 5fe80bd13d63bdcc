/*
 * Builds GL programs from one shared vertex shader and a fragment text chosen by the caller.
 * LinkBoxProgram sends both stages through Compile, and a 0 from either one, or a failed link,
 * becomes its own 0 result. The caller owns a program it gets back.
 */
#include "engine/rendering/export/box_programs.h"

namespace quillora {
namespace {

constexpr char kCornerVertex[] = R"glsl(#version 310 es
in vec2 corner;
void main() { gl_Position = vec4(corner, 0.0, 1.0); }
)glsl";

GLuint Compile(GLenum type, const char* text) {
  const GLuint shader = glCreateShader(type);
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok == GL_TRUE) return shader;
  glDeleteShader(shader);
  return 0;
}

}  // namespace

// Raising alpha to the largest channel keeps the colour premultiplied: (200, 10, 30, 90) gets
// alpha 200.
const char kRandomColorsFragment[] = R"glsl(#version 310 es
#extension GL_OES_sample_variables : require
precision highp float;
precision highp int;
uniform int seed;
out vec4 color;
void main() {
  uvec2 p = uvec2(gl_FragCoord.xy);
  uint h = (p.x * 2654435761u) ^ (p.y * 40503u) ^ (uint(gl_SampleID) * 2246822519u) ^ uint(seed);
  h ^= h >> 15;
  h *= 0x2c1b3c6du;
  h ^= h >> 12;
  uvec4 b = uvec4(h & 255u, (h >> 8) & 255u, (h >> 16) & 255u, (h >> 24) & 255u);
  b.a = max(b.a, max(b.r, max(b.g, b.b)));
  uint kind = (h >> 3) % 5u;
  if (kind == 0u) b = uvec4(0u);
  if (kind == 1u) b.a = 255u;
  color = vec4(b) / 255.0;
}
)glsl";

GLuint LinkBoxProgram(const char* fragment_text) {
  const GLuint vertex = Compile(GL_VERTEX_SHADER, kCornerVertex);
  const GLuint fragment = Compile(GL_FRAGMENT_SHADER, fragment_text);
  GLuint program = 0;
  if (vertex != 0 && fragment != 0) {
    program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    // Takes effect only at the next link, so it has to come before glLinkProgram.
    glBindAttribLocation(program, 0, "corner");
    glLinkProgram(program);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
      glDeleteProgram(program);
      program = 0;
    }
  }
  // A shader still attached to a program is only marked here and goes with that program.
  if (vertex != 0) glDeleteShader(vertex);
  if (fragment != 0) glDeleteShader(fragment);
  return program;
}

}  // namespace quillora
