/*
 * Gives each textured quad shader its vertex file, fragment file and vertex attributes, and leaves
 * loading, use and most of the drawing to a shared base. A caller runs Load once, then binds a
 * texture to unit 0, calls Use and then Draw, because Use points the sampler at that unit. The
 * filter helpers turn a filter number into the fragment file that TexturedShader's constructor
 * accepts.
 */
#include "engine/rendering/shaders/textured_shaders.h"

#include "engine/geometry/mesh/gl/vbo.h"
#include "engine/util/dbg/errors.h"

namespace quillora {
namespace {

// The numbers are byte size and byte offset within a vertex: position fills 0 to 7, the colour 8
// to 23, the texture coordinate 24 to 31. They have to change together with the vertex layout.
InterleavedAttributeSet QuadAttributes(bool with_color_filter) {
  InterleavedAttributeSet set = InterleavedAttributeSet::ForVertex();
  set.AddAttribute("position", 8, 0);
  set.AddAttribute("textureCoord", 8, 24);
  if (with_color_filter) set.AddAttribute("colorFilter", 16, 8);
  return set;
}

InterleavedAttributeSet BlurAttributes() {
  InterleavedAttributeSet set = InterleavedAttributeSet::ForVertex();
  set.AddAttribute("position", 8, 0);
  // The end coordinate shares offset 24 with the plain textureCoord; the start coordinate has its
  // own slot at 56.
  set.AddAttribute("texCoordFrom", 8, 56);
  set.AddAttribute("texCoordTo", 8, 24);
  return set;
}

}  // namespace

std::string TextureFilterFragmentFile(int filter) {
  switch (filter) {
    case 1:
      return "TextureShaders/TexturedBlackWhite.frag";
    case 2:
      return "TextureShaders/TexturedSepia.frag";
    case 3:
      return "TextureShaders/TexturedNightvision.frag";
    case 4:
      return "TextureShaders/TexturedBurn.frag";
    case 5:
      return "TextureShaders/TexturedMimas.frag";
    case 6:
      return "TextureShaders/TexturedSaturate.frag";
    default:
      return "TextureShaders/Textured.frag";
  }
}

// Adding 8 is one step plus a full round of 7, so 6 gives 14 % 7 = 0 and -1 gives 0, not a
// negative remainder.
int NextTextureFilter(int filter) { return (filter + 8) % 7; }
// One step back modulo 7: 0 gives 6, and 6 gives 12 % 7 = 5.
int PreviousTextureFilter(int filter) { return (filter + 6) % 7; }

void TexturedShaderBase::Load(const std::shared_ptr<GLResourceManager>& resources) {
  CameraShader::Load(resources);
  LoadUniform("sampler");
}

void TexturedShaderBase::Use(const Camera& camera) const {
  CameraShader::Use(camera);
  // glUniform1i writes to the program currently in use, so the base Use has to come first.
  glUniform1i(GetUniform("sampler"), 0);
}

void TexturedShaderBase::Draw(const Mesh& mesh) const {
  QN_EXPECT(MeshVBOProvider::HasVBO(mesh));
  DrawMesh(mesh, attribute_set());
}

TexturedShader::TexturedShader()
    : TexturedShaderBase("TextureShaders/Textured.vert", "TextureShaders/Textured.frag",
                         QuadAttributes(false)) {}

TexturedShader::TexturedShader(const std::string& filter_fragment_file)
    : TexturedShaderBase("TextureShaders/Textured.vert", filter_fragment_file,
                         QuadAttributes(false)) {}

TexturedColorTintShader::TexturedColorTintShader()
    : TexturedShaderBase("TextureShaders/TexturedColorTint.vert",
                         "TextureShaders/TexturedColorTint.frag", QuadAttributes(true)) {}

TexturedMaskToBgShader::TexturedMaskToBgShader()
    : TexturedShaderBase("TextureShaders/TexturedMask.vert", "TextureShaders/TexturedMask.frag",
                         QuadAttributes(true)) {}

TexturedMotionBlurShader::TexturedMotionBlurShader()
    : TexturedShaderBase("TextureShaders/TexturedBlur.vert", "TextureShaders/TexturedBlur.frag",
                         BlurAttributes()) {}

void TexturedMotionBlurShader::Draw(const Mesh& mesh) const { DrawMesh(mesh, attribute_set()); }

}  // namespace quillora
