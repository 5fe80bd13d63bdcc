// The four programs of the photo renderer: the panorama mesh with its tile
// cross-fade, antialiased flat shapes, two-channel text images and
// screen-aligned icons. The handles carry the names the programs declare.
#ifndef VZD_RENDER_PHOTO_GLSL_PHOTO_SHADERS_H_
#define VZD_RENDER_PHOTO_GLSL_PHOTO_SHADERS_H_

#include <string>

#include "render/photo/glsl/shader.h"

namespace vzd_photo_glsl {

using carmo_shared_glsl::Context;
using carmo_shared_glsl::ShaderAttribute;
using carmo_shared_glsl::ShaderDefine;
using carmo_shared_glsl::ShaderUniform;

// f: (image u, image v, distance); e: projection scale and offset; g: local →
// clip; c, d: image → tile texture of h (the tile) and i (the tile it fades in
// from); j: fade weight; k: output alpha.
class MeshShader : public carmo_shared_glsl::Shader {
 public:
  explicit MeshShader(Context* context);
  const std::string& VertexSource() const override;
  const std::string& FragmentSource() const override;

  ShaderUniform c, d, e, g, h, i, j, k;
  ShaderAttribute f;
};

// b: (x, y, coverage); a: matrix; d: colour; f: edge width factor; e > 0
// keeps only fully covered fragments. The soft edge needs the define _a.
class AntialiasFillShader : public carmo_shared_glsl::Shader {
 public:
  AntialiasFillShader(Context* context, const ShaderDefine& define);
  const std::string& VertexSource() const override { return vertex_; }
  const std::string& FragmentSource() const override { return fragment_; }

  ShaderUniform a, d, e, f;
  ShaderAttribute b;

 private:
  std::string vertex_, fragment_;
};

// The define of the fill program for a context: "_a" 1 with derivatives.
ShaderDefine AntialiasDefine(const Context& context);

// a: position; b: texture coordinate; c: matrix; e: image (red fill, green
// outline coverage); f: fill colour; g: outline colour.
class TextShader : public carmo_shared_glsl::Shader {
 public:
  explicit TextShader(Context* context);
  const std::string& VertexSource() const override;
  const std::string& FragmentSource() const override;

  ShaderUniform c, e, f, g;
  ShaderAttribute a, b;
};

}  // namespace vzd_photo_glsl

namespace vzd_photo {

// a: unit-square corner; b: clip position of the anchor; c: size in NDC;
// d: anchor in the unit square; f: image; g: alpha.
class IconShader : public carmo_shared_glsl::Shader {
 public:
  explicit IconShader(carmo_shared_glsl::Context* context);
  const std::string& VertexSource() const override;
  const std::string& FragmentSource() const override;

  carmo_shared_glsl::ShaderUniform b, c, d, f, g;
  carmo_shared_glsl::ShaderAttribute a;
};

}  // namespace vzd_photo

#endif  // VZD_RENDER_PHOTO_GLSL_PHOTO_SHADERS_H_
