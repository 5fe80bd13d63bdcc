/*
 * Wraps GL programs for indexed mesh drawing: attribute layouts, uniform locations and the draw
 * call. Load gets a program and looks up the attribute locations in it, after which uniforms can
 * be loaded by name. Use then makes the program current and enables its arrays, uniforms are set,
 * DrawMesh points the attributes at the mesh's buffer and draws, and Remove undoes Use.
 */
#include "engine/rendering/shaders/shader.h"

#include <utility>

#include <glm/gtc/type_ptr.hpp>

#include "engine/geometry/mesh/gl/vbo.h"
#include "engine/rendering/gl_managers/gl_resource_manager.h"
#include "engine/util/dbg/errors.h"
#include "engine/util/gl/gl_errors.h"

namespace quillora {

ShaderAttribute::ShaderAttribute(std::string name, size_t size_in_bytes, GLint offset_in_bytes)
    : name_(std::move(name)), size_in_bytes_(size_in_bytes), offset_in_bytes_(offset_in_bytes) {
  QN_EXPECT(offset_in_bytes >= 0);
  QN_EXPECT(size_in_bytes > 0);
  // Components are counted in 4-byte floats: 8 bytes make 2, while 6 would be cut down to 1.
  QN_EXPECT(size_in_bytes % size_of_type_ == 0);
}

InterleavedAttributeSet InterleavedAttributeSet::ForVertex() {
  return InterleavedAttributeSet(sizeof(vertex));
}

InterleavedAttributeSet InterleavedAttributeSet::Packed() { return InterleavedAttributeSet(0); }

void InterleavedAttributeSet::AddAttribute(const std::string& name, size_t size_in_bytes,
                                           GLint offset_in_bytes) {
  // The stride is left alone, since a vertex set already spans the whole vertex.
  attributes_.emplace_back(name, size_in_bytes, offset_in_bytes);
}

void InterleavedAttributeSet::AddPackedAttribute(const std::string& name, size_t size_in_bytes) {
  // The old stride is this attribute's offset, so it is read before it grows: sizes 4 then 8 give
  // offsets 0 and 4 and a stride of 12.
  attributes_.emplace_back(name, size_in_bytes, static_cast<GLint>(stride_));
  stride_ += size_in_bytes;
}

void InterleavedAttributeSet::LoadAttributes(GLuint program) {
  QN_GL_EXPECT(program != static_cast<GLuint>(-1));
  for (ShaderAttribute& a : attributes_) {
    a.set_location(glGetAttribLocation(program, a.name().c_str()));
    // GL gives -1 for a name that is not an active attribute, which includes one the program
    // declares but does not use. Enable, Disable and SetPointers skip such an attribute.
    QN_GL_EXPECT(a.location() != -1);
  }
}

void InterleavedAttributeSet::Enable() const {
  for (const ShaderAttribute& a : attributes_) {
    if (a.location() >= 0) glEnableVertexAttribArray(static_cast<GLuint>(a.location()));
  }
}

// Enabled arrays are GL state apart from the program, so they outlast a change of program until
// turned off here.
void InterleavedAttributeSet::Disable() const {
  for (const ShaderAttribute& a : attributes_) {
    if (a.location() >= 0) glDisableVertexAttribArray(static_cast<GLuint>(a.location()));
  }
}

// GL records the array buffer bound at this moment, so the mesh's buffer must be bound first.
void InterleavedAttributeSet::SetPointers(uintptr_t base) const {
  for (const ShaderAttribute& a : attributes_) {
    if (a.location() < 0) continue;
    glVertexAttribPointer(static_cast<GLuint>(a.location()), a.components(), a.type(),
                          a.normalized() ? GL_TRUE : GL_FALSE, static_cast<GLsizei>(stride_),
                          reinterpret_cast<const void*>(base + static_cast<uintptr_t>(a.offset_in_bytes())));
  }
}

Shader::Shader(std::string vertex_file, std::string fragment_file,
               InterleavedAttributeSet attributes)
    : attributes_(std::move(attributes)),
      vertex_file_(std::move(vertex_file)),
      fragment_file_(std::move(fragment_file)) {}

Shader::~Shader() = default;

void Shader::Load(const std::shared_ptr<GLResourceManager>& resources) {
  gl_resources_ = resources;
  program_ = resources->shader_manager->GetProgram(vertex_file_, fragment_file_);
  // Locations belong to one program, so this follows GetProgram.
  attributes_.LoadAttributes(program_);
}

void Shader::Use() const {
  QN_EXPECT(program_ != kBadGLHandle);
  glUseProgram(program_);
  attributes_.Enable();
}

void Shader::Remove() const {
  attributes_.Disable();
  glUseProgram(0);
}

void Shader::LoadUniform(const GLchar* name) {
  QN_GL_EXPECT(program_ != kBadGLHandle);
  const GLint location = glGetUniformLocation(program_, name);
  QN_GL_EXPECT(location != -1);
  uniforms_[name] = location;
}

GLint Shader::GetUniform(const GLchar* name) const {
  const auto res = uniforms_.find(name);
  QN_EXPECT(res != uniforms_.end());
  // Keeps end() from being dereferenced below if execution goes on after the check.
  if (res == uniforms_.end()) return -1;
  QN_EXPECT(res->second != static_cast<GLint>(kBadGLHandle));
  return res->second;
}

void Shader::SetMatrix(const GLchar* name, const glm::mat4& m) const {
  // Writes to the program in use, so Use comes first. GLES 2 accepts only GL_FALSE for transpose,
  // which fits glm's column-major matrices.
  glUniformMatrix4fv(GetUniform(name), 1, GL_FALSE, glm::value_ptr(m));
}

void CameraShader::Load(const std::shared_ptr<GLResourceManager>& resources) {
  Shader::Load(resources);
  LoadUniform("view");
}

void CameraShader::Use() const { QN_EXPECT(false); }

void CameraShader::Use(const Camera& camera) const {
  // Named in full, because this class's own bare Use only fails its check.
  Shader::Use();
  SetMatrix("view", camera.world_to_ndc());
}

namespace {

template <typename MeshType>
void DrawIndexed(const MeshType& mesh, const InterleavedAttributeSet& attributes, bool unbind) {
  // An empty mesh may lack a VBO; one with vertices must have had it made beforehand.
  QN_EXPECT(MeshVBOProvider::HasVBO(mesh) || mesh.verts.empty());
  const IndexedVBO* vbo = MeshVBOProvider::GetVBO(mesh);
  if (vbo == nullptr) return;
  const GLsizei n = vbo->IndexCount();
  if (n <= 0) return;
  vbo->Bind();
  attributes.SetPointers(0);
  // Indices are 16-bit, and the null pointer means offset 0 in the bound index buffer.
  glDrawElements(GL_TRIANGLES, n, GL_UNSIGNED_SHORT, nullptr);
  if (unbind) vbo->Unbind();
}

}  // namespace

void DrawMesh(const Mesh& mesh, const InterleavedAttributeSet& attributes) {
  DrawIndexed(mesh, attributes, true);
}

void DrawMesh(const OptimizedMesh& mesh, const InterleavedAttributeSet& attributes,
              bool unbind) {
  DrawIndexed(mesh, attributes, unbind);
}

}  // namespace quillora
