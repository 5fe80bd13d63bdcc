// Shaders of screen quads drawn from a texture the caller binds to unit 0:
// plain (optionally through a colour filter), colour-tinted, masked and
// motion-blurred.
#ifndef ENGINE_RENDERING_SHADERS_TEXTURED_SHADERS_H_
#define ENGINE_RENDERING_SHADERS_TEXTURED_SHADERS_H_

#include <memory>
#include <string>

#include "engine/camera/camera.h"
#include "engine/geometry/mesh/mesh.h"
#include "engine/rendering/shaders/shader.h"

namespace quillora {

// The fragment file of a texture filter: 1 black and white, 2 sepia,
// 3 night vision, 4 burn, 5 mimas, 6 saturate; 0 and any other plain.
std::string TextureFilterFragmentFile(int filter);
// Step through the filters 0..6.
int NextTextureFilter(int filter);
int PreviousTextureFilter(int filter);

class TexturedShaderBase : public CameraShader {
 public:
  using CameraShader::CameraShader;
  using CameraShader::Use;
  void Load(const std::shared_ptr<GLResourceManager>& resources) override;
  // The camera's Use, then "sampler" 0.
  void Use(const Camera& camera) const;
  virtual void Draw(const Mesh& mesh) const;
};

class TexturedShader : public TexturedShaderBase {
 public:
  TexturedShader();
  explicit TexturedShader(const std::string& filter_fragment_file);
};

class TexturedColorTintShader : public TexturedShaderBase {
 public:
  TexturedColorTintShader();
};

class TexturedMaskToBgShader : public TexturedShaderBase {
 public:
  TexturedMaskToBgShader();
};

class TexturedMotionBlurShader : public TexturedShaderBase {
 public:
  TexturedMotionBlurShader();
  void Draw(const Mesh& mesh) const override;
};

}  // namespace quillora

#endif  // ENGINE_RENDERING_SHADERS_TEXTURED_SHADERS_H_
