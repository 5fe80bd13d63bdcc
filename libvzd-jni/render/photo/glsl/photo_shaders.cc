/*
 * Holds the GLSL sources of the four programs and the constructors that tie each handle to the
 * name its source declares. Nothing is compiled here: the base class asks for the two sources when
 * a handle or Use() first needs the program. Names in a source and in its constructor must change
 * together, since locations are looked up by string.
 */
#include "render/photo/glsl/photo_shaders.h"

namespace vzd_photo_glsl {
namespace {

// Turns image coordinates into a point on a sphere of radius f.z, where u = v = 0.5 looks along +y
// and v = 0 points to +z. With e = (1, 1, 0, 0), f = (0.5, 0.5, 2) lands on (0, 2, 0). The texture
// coordinates are multiplied by the distance and carry it as third component, which texture2DProj
// divides out again per fragment.
const std::string kMeshVertex = R"(
attribute vec3 f;
uniform vec4 c;
uniform vec4 d;
uniform vec4 e;
uniform mat4 g;
varying vec3 tile_coord;
varying vec3 fade_coord;
void main() {
  float u = e.x * f.x + e.z;
  float v = e.y * f.y + e.w;
  float lambda = 3.141592653589793 * (2.0 * u - 1.0);
  float phi = -3.141592653589793 * (v - 0.5);
  vec3 p = f.z * vec3(sin(lambda) * cos(phi), cos(lambda) * cos(phi), sin(phi));
  gl_Position = g * vec4(p, 1.0);
  tile_coord = f.z * vec3(f.x * c.x + c.z, f.y * c.y + c.w, 1.0);
  fade_coord = f.z * vec3(f.x * d.x + d.z, f.y * d.y + d.w, 1.0);
}
)";

// A weight j of 0.25 shows a quarter of h and three quarters of i; from 1 on, i is not sampled.
// The alpha of both textures is dropped in favour of k.
const std::string kMeshFragment = R"(
precision mediump float;
uniform sampler2D h;
uniform sampler2D i;
uniform float j;
uniform float k;
varying vec3 tile_coord;
varying vec3 fade_coord;
void main() {
  vec4 colour = texture2DProj(h, tile_coord);
  if (j < 1.0) colour = mix(texture2DProj(i, fade_coord), colour, j);
  gl_FragColor = vec4(colour.rgb, k);
}
)";

const std::string kFillVertex = R"(
attribute vec3 b;
uniform mat4 a;
varying float coverage;
void main() {
  gl_Position = a * vec4(b.x, b.y, 0.0, 1.0);
  coverage = b.z;
}
)";

// The ramp is measured in pixels through fwidth: if coverage rises 1/8 per pixel and f is 4, g
// reaches 1 at coverage 0.5, four pixels inside the edge. Without _a, g stays 1 and nothing is
// discarded.
const std::string kFillFragment = R"(
#ifdef _a
#extension GL_OES_standard_derivatives : enable
#endif
precision mediump float;
uniform vec4 d;
uniform int e;
uniform float f;
varying float coverage;
void main() {
  float g = 1.0;
#ifdef _a
  g = smoothstep(0.0, f * fwidth(coverage), coverage);
#endif
  if (e > 0 && g < 1.0) discard;
  gl_FragColor = vec4(d.rgb, d.a * g);
}
)";

const std::string kTextVertex = R"(
attribute vec3 a;
attribute vec2 b;
uniform mat4 c;
varying vec2 coord;
void main() {
  gl_Position = c * vec4(a, 1.0);
  coord = b;
}
)";

// Works out to g * q * (1 - p) + f * p * p, so p = 0.5 with q = 1 gives half of g plus a quarter
// of f.
const std::string kTextFragment = R"(
precision mediump float;
uniform sampler2D e;
uniform vec4 f;
uniform vec4 g;
varying vec2 coord;
void main() {
  vec4 t = texture2D(e, coord);
  float p = t.r;
  float q = t.g;
  gl_FragColor = mix(g * q, f * p, p);
}
)";

}  // namespace

// Handles keep only the pointer and the name, so passing this before construction ends is fine as
// long as no location is looked up here.
MeshShader::MeshShader(Context* context)
    : Shader(context),
      c(this, "c"),
      d(this, "d"),
      e(this, "e"),
      g(this, "g"),
      h(this, "h"),
      i(this, "i"),
      j(this, "j"),
      k(this, "k"),
      f(this, "f") {}

const std::string& MeshShader::VertexSource() const { return kMeshVertex; }
const std::string& MeshShader::FragmentSource() const { return kMeshFragment; }

AntialiasFillShader::AntialiasFillShader(Context* context, const ShaderDefine& define)
    : Shader(context),
      a(this, "a"),
      d(this, "d"),
      e(this, "e"),
      f(this, "f"),
      b(this, "b"),
      vertex_(define.Line() + kFillVertex),
      fragment_(define.Line() + kFillFragment) {}

// The source tests _a with #ifdef, so "off" has to mean no define line at all, which is what the
// value 0 yields.
ShaderDefine AntialiasDefine(const Context& context) {
  return {"_a", context.HasExtension("GL_OES_standard_derivatives") ? 1 : 0};
}

TextShader::TextShader(Context* context)
    : Shader(context), c(this, "c"), e(this, "e"), f(this, "f"), g(this, "g"), a(this, "a"), b(this, "b") {}

const std::string& TextShader::VertexSource() const { return kTextVertex; }
const std::string& TextShader::FragmentSource() const { return kTextFragment; }

}  // namespace vzd_photo_glsl

namespace vzd_photo {
namespace {

// Offsets are multiplied by b.w so that the perspective division cancels it and the icon keeps its
// size at any depth. With b = (0, 0, 0, 2), c = (0.5, 0.5) and d = (0, 0), corner (1, 1) ends at
// NDC (-0.5, 0.5).
const std::string kIconVertex = R"(
attribute vec2 a;
uniform vec4 b;
uniform vec2 c;
uniform vec2 d;
varying vec2 coord;
void main() {
  coord = vec2(1.0) - a;
  gl_Position = b + vec4((d.x - a.x) * c.x * b.w, (a.y - d.y) * c.y * b.w, 0.0, 0.0);
}
)";

const std::string kIconFragment = R"(
precision mediump float;
uniform sampler2D f;
uniform float g;
varying vec2 coord;
void main() {
  vec4 colour = texture2D(f, coord);
  gl_FragColor = vec4(colour.rgb, colour.a * g);
}
)";

}  // namespace

IconShader::IconShader(carmo_shared_glsl::Context* context)
    : Shader(context), b(this, "b"), c(this, "c"), d(this, "d"), f(this, "f"), g(this, "g"), a(this, "a") {}

const std::string& IconShader::VertexSource() const { return kIconVertex; }
const std::string& IconShader::FragmentSource() const { return kIconFragment; }

}  // namespace vzd_photo
