/*
 * Sets up the shaders for unpacked meshes: each names its vertex and fragment sources and says
 * which bytes of a vertex feed which attribute. Load looks up the uniforms, Use binds the program
 * and sets what holds for the whole draw, and Draw sets the per-mesh values before drawing. Use
 * must come before Draw, because GL writes uniforms to the program in use.
 */
#include "engine/rendering/shaders/mesh_shaders.h"

#include <cstddef>

#include "engine/rendering/gl_managers/gl_resource_manager.h"
#include "engine/util/dbg/errors.h"

namespace quillora {
namespace {

// Each entry is a name, a size in bytes and a byte offset into the vertex. A colour of 16 bytes at
// offset 8 fills bytes 8 to 23, so texture coordinates can start at 24. The numbers are written by
// hand and must follow a change in the vertex layout.
InterleavedAttributeSet VertexAttributes(
    std::initializer_list<std::tuple<const char*, size_t, GLint>> list) {
  InterleavedAttributeSet set = InterleavedAttributeSet::ForVertex();
  for (const auto& [name, size, offset] : list) set.AddAttribute(name, size, offset);
  return set;
}

}  // namespace

void MeshShader::Load(const std::shared_ptr<GLResourceManager>& resources) {
  CameraShader::Load(resources);
  LoadUniform("object");
}

void MeshShader::Draw(const Mesh& mesh) const {
  SetMatrix("object", mesh.object_matrix);
  DrawMesh(mesh, attribute_set());
}

VertColoredShader::VertColoredShader()
    : MeshShader("MeshShaders/VertColored.vert", "MeshShaders/Passthrough.frag",
                 VertexAttributes({{"position", 8, 0}, {"sourcecolor", 16, 8}})) {}

// The "To" attributes read offsets 0 and 8, the mesh's ordinary position and colour, so a mesh
// holds its end state there.
AnimatedShader::AnimatedShader()
    : MeshShader("MeshShaders/Animated.vert", "MeshShaders/Passthrough.frag",
                 VertexAttributes({{"positionFrom", 8, 32},
                                   {"positionTo", 8, 0},
                                   {"positionTimings", 8, 64},
                                   {"sourceColorFrom", 16, 40},
                                   {"sourceColorTo", 16, 8},
                                   {"sourceColorTimings", 8, 72}})) {}

void AnimatedShader::Load(const std::shared_ptr<GLResourceManager>& resources) {
  MeshShader::Load(resources);
  LoadUniform("time");
}

// The base Use goes first, or the time would be written to whichever program was bound before.
void AnimatedShader::Use(const Camera& camera, float time) const {
  MeshShader::Use(camera);
  glUniform1f(GetUniform("time"), time);
}

SolidEraserShader::SolidEraserShader()
    : MeshShader("MeshShaders/Packed64X32.vert", "MeshShaders/Passthrough.frag",
                 VertexAttributes({{"pkdata", 8, 0}})) {}

void SolidEraserShader::Load(const std::shared_ptr<GLResourceManager>& resources) {
  MeshShader::Load(resources);
  LoadUniform("sourcecolor");
}

void SolidEraserShader::Use(const Camera& camera) const {
  MeshShader::Use(camera);
  // Read at each Use, so a new background colour shows from the next eraser draw on.
  const glm::vec4 c = gl_resources_->background_state->GetColor();
  glUniform4f(GetUniform("sourcecolor"), c.r, c.g, c.b, c.a);
}

TexturedEraserShader::TexturedEraserShader()
    : MeshShader("MeshShaders/VertTextureFromPosition.vert", "MeshShaders/SolidTexture.frag",
                 VertexAttributes({{"position", 8, 0}})) {}

void TexturedEraserShader::Load(const std::shared_ptr<GLResourceManager>& resources) {
  MeshShader::Load(resources);
  LoadUniform("objToUV");
}

void TexturedEraserShader::Draw(const Mesh& mesh) const {
  BackgroundImage* background_state = nullptr;
  QN_EXPECT(gl_resources_->background_state->GetImage(&background_state));
  if (background_state == nullptr) return;
  // While the image is loading, the bind fails and the stroke is skipped for this frame; the miss
  // has queued the request.
  if (!gl_resources_->texture_manager->Bind(background_state->TextureHandle(), GL_TEXTURE0)) {
    return;
  }
  // The object matrix takes vertices to the world, then WorldToUV takes them into the image. The
  // picture therefore stays fixed to the page when the stroke is moved.
  SetMatrix("objToUV", background_state->WorldToUV() * mesh.object_matrix);
  MeshShader::Draw(mesh);
}

VertTexturedShader::VertTexturedShader()
    : MeshShader("MeshShaders/VertTextured.vert", "MeshShaders/SolidTexture.frag",
                 VertexAttributes({{"position", 8, 0}, {"textureCoords", 8, 24}})) {}

void VertTexturedShader::Draw(const Mesh& mesh) const {
  if (!mesh.texture) return;
  // Bind writes the id it finds into its argument and the mesh is const, so a copy is passed.
  TextureInfo texture = *mesh.texture;
  if (!gl_resources_->texture_manager->Bind(texture, GL_TEXTURE0)) return;
  MeshShader::Draw(mesh);
}

}  // namespace quillora
