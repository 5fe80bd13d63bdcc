/*
 * Draws packed stroke meshes by choosing a GL program from each mesh's vertex format and eraser
 * state, then feeding it matrices, colour and textures. Load comes before everything else, since
 * the choice may consult the shared GL resources. A single mesh goes through Use, Draw and Remove,
 * each of which picks the program anew; a series goes through the Draw that takes a Run, closed by
 * EndRun. Both paths meet in DrawWith, which asks the program which uniforms it has rather than
 * testing its type.
 */
#include "engine/rendering/shaders/packed_shaders.h"

#include <glm/common.hpp>

#include "engine/rendering/gl_managers/gl_resource_manager.h"
#include "engine/util/dbg/errors.h"

namespace quillora {
namespace {

// The whole vertex is one attribute, so `bytes` is also the stride: 4 gives one float component, 8
// gives two.
InterleavedAttributeSet PackedData(size_t bytes) {
  InterleavedAttributeSet set = InterleavedAttributeSet::Packed();
  set.AddPackedAttribute("pkdata", bytes);
  return set;
}

// These offsets are into `vertex` and must move with its fields; the stride stays the whole vertex
// however little of it is read.
InterleavedAttributeSet UncompressedAttributes() {
  InterleavedAttributeSet set = InterleavedAttributeSet::ForVertex();
  set.AddAttribute("position", 8, 0);
  set.AddAttribute("opacity", 4, 20);
  set.AddAttribute("textureCoord", 8, 24);
  return set;
}

// Needs the program, so it runs after Shader::Load. The names given here also steer DrawWith,
// which skips "object" or "sourcecolor" when it was not loaded.
void LoadUniforms(Shader* s, std::initializer_list<const char*> names) {
  for (const char* name : names) s->LoadUniform(name);
}

}  // namespace

PackedShaderX12Y12::PackedShaderX12Y12()
    : Shader("MeshShaders/Packed32X12.vert", "MeshShaders/Passthrough.frag", PackedData(4)) {}
void PackedShaderX12Y12::Load(const std::shared_ptr<GLResourceManager>& resources) {
  Shader::Load(resources);
  LoadUniforms(this, {"view", "sourcecolor", "object"});
}

PackedShaderX12Y12Textured::PackedShaderX12Y12Textured()
    : Shader("MeshShaders/Packed32X12Textured.vert", "MeshShaders/SolidTexture.frag",
             PackedData(4)) {}
void PackedShaderX12Y12Textured::Load(const std::shared_ptr<GLResourceManager>& resources) {
  Shader::Load(resources);
  LoadUniforms(this, {"view", "object", "objToUV"});
}

PackedShaderX32Y32::PackedShaderX32Y32()
    : Shader("MeshShaders/Packed64X32.vert", "MeshShaders/Passthrough.frag", PackedData(8)) {}
void PackedShaderX32Y32::Load(const std::shared_ptr<GLResourceManager>& resources) {
  Shader::Load(resources);
  LoadUniforms(this, {"view", "object", "sourcecolor"});
}

PackedShaderX11A7R6Y11G7B6::PackedShaderX11A7R6Y11G7B6()
    : Shader("MeshShaders/Packed64X11.vert", "MeshShaders/Passthrough.frag", PackedData(8)) {}
void PackedShaderX11A7R6Y11G7B6::Load(const std::shared_ptr<GLResourceManager>& resources) {
  Shader::Load(resources);
  // With no "sourcecolor" here, DrawWith leaves the mesh's colour, multiplier and offset unused
  // for this format.
  LoadUniforms(this, {"view", "object"});
}

PackedShaderUncompressed::PackedShaderUncompressed()
    : Shader("MeshShaders/Packedxyrgbauv32.vert", "MeshShaders/Packedxyrgbauv32.frag",
             UncompressedAttributes()) {}
void PackedShaderUncompressed::Load(const std::shared_ptr<GLResourceManager>& resources) {
  Shader::Load(resources);
  LoadUniforms(this, {"view", "object"});
}

void PackedVertShader::Load(const std::shared_ptr<GLResourceManager>& resources) {
  gl_resources_ = resources;
  x12y12_.Load(resources);
  x12y12_textured_.Load(resources);
  x32y32_.Load(resources);
  x11a7r6y11g7b6_.Load(resources);
  uncompressed_.Load(resources);
}

// The answer for an x12y12 eraser can change once the background image has its texture, so the
// background must stay the same from Use to Remove of one mesh.
const Shader& PackedVertShader::GetShader(const OptimizedMesh& mesh) const {
  switch (mesh.verts.GetFormat()) {
    case VertFormat::x32y32:
      return x32y32_;
    case VertFormat::x12y12:
      if (UsesBackgroundTexture(mesh)) return x12y12_textured_;
      return x12y12_;
    case VertFormat::x11a7r6y11g7b6:
      return x11a7r6y11g7b6_;
    case VertFormat::uncompressed:
      return uncompressed_;
  }
  UnknownVertFormat(mesh.verts.GetFormat(), __PRETTY_FUNCTION__, __FILE__, __LINE__);
}

bool PackedVertShader::UsesBackgroundTexture(const OptimizedMesh& mesh) const {
  return mesh.shader_type == EraseShader &&
         gl_resources_->background_state->HasImageTexture(*gl_resources_->texture_manager);
}

void PackedVertShader::Use(const Camera& camera, const OptimizedMesh& mesh) const {
  const Shader& s = GetShader(mesh);
  s.Use();
  s.SetMatrix("view", camera.world_to_ndc());
  SetBackground(s, mesh);
}

void PackedVertShader::SetBackground(const Shader& s, const OptimizedMesh& mesh) const {
  if (!UsesBackgroundTexture(mesh)) return;
  BackgroundImage* image_background = nullptr;
  QN_EXPECT(gl_resources_->background_state->GetImage(&image_background));
  if (image_background == nullptr) return;
  // The right-hand matrix applies first: object to world, then world to image UV. It depends on
  // the mesh, so it is set again for each one, even within a run.
  s.SetMatrix("objToUV", image_background->WorldToUV() * mesh.object_matrix);
  QN_EXPECT(gl_resources_->texture_manager->Bind(image_background->TextureHandle(), GL_TEXTURE0));
}

void PackedVertShader::Draw(const OptimizedMesh& mesh) const {
  DrawWith(GetShader(mesh), mesh, nullptr);
}

void PackedVertShader::DrawWith(const Shader& s, const OptimizedMesh& mesh, Run* run) const {
  if (s.HasUniform("sourcecolor")) {
    // For example, colour 0.5 times 1 plus offset 0.75 gives 1.25, clamped to 1; an offset of -1
    // gives -0.5, clamped to 0.
    glm::vec4 c = glm::clamp(mesh.color * mesh.color_multiplier + mesh.color_offset, 0.0f, 1.0f);
    if (mesh.shader_type == EraseShader) c = gl_resources_->background_state->GetColor();
    // Without a run nothing is known about the uniform's present value, so it is set
    // unconditionally.
    if (run == nullptr || !run->color_set || run->color != c) {
      glUniform4f(s.GetUniform("sourcecolor"), c.r, c.g, c.b, c.a);
      if (run != nullptr) {
        run->color_set = true;
        run->color = c;
      }
    }
  }
  if (s.HasUniform("object")) s.SetMatrix("object", mesh.object_matrix);
  if (mesh.texture) {
    QN_EXPECT(VertFormat::uncompressed == mesh.verts.GetFormat());
    // Bind gets a copy, so the const mesh keeps its own TextureInfo unchanged.
    TextureInfo texture = *mesh.texture;
    // Unit 0 is what a sampler uniform reads while it keeps its initial value of 0; no sampler
    // location is loaded here.
    if (!gl_resources_->texture_manager->Bind(texture, GL_TEXTURE0)) return;
  }
  // Within a run the buffers stay bound until the next mesh's replace them or EndRun clears them.
  DrawMesh(mesh, s.attribute_set(), run == nullptr);
}

void PackedVertShader::Remove(const OptimizedMesh& mesh) const { GetShader(mesh).Remove(); }

void PackedVertShader::Draw(const Camera& camera, const OptimizedMesh& mesh, Run* run) const {
  const Shader& s = GetShader(mesh);
  // Compares addresses, so a run must not outlive this object, whose members it points to.
  if (run->shader != &s) {
    // The old program's attribute arrays are disabled before the new one's are enabled; the
    // reverse order could turn off a location both use.
    if (run->shader != nullptr) run->shader->Remove();
    s.Use();
    *run = Run();
    // Set after the reset, which clears it. The reset also forgets the view and colour, because
    // uniform values belong to one program and say nothing about the next.
    run->shader = &s;
  }
  const glm::mat4& view = camera.world_to_ndc();
  if (!run->view_set || run->view != view) {
    s.SetMatrix("view", view);
    run->view_set = true;
    run->view = view;
  }
  SetBackground(s, mesh);
  DrawWith(s, mesh, run);
}

void PackedVertShader::EndRun(Run* run) const {
  // A run that drew nothing has no program and leaves GL untouched.
  if (run->shader != nullptr) {
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    run->shader->Remove();
  }
  *run = Run();
}

}  // namespace quillora
