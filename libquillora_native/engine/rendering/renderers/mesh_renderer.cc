/*
 * Holds one instance of each mesh shader, loads them all at construction and routes each mesh to
 * one of them. Packed meshes go through a single shader, either bracketed one by one or, between
 * BeginRun and EndRun, with state kept in run_.
 */
#include "engine/rendering/renderers/mesh_renderer.h"

#include <utility>

namespace quillora {

MeshRenderer::MeshRenderer(std::shared_ptr<GLResourceManager> resources)
    : gl_resources_(std::move(resources)) {
  vert_colored_.Load(gl_resources_);
  animated_.Load(gl_resources_);
  textured_eraser_.Load(gl_resources_);
  solid_eraser_.Load(gl_resources_);
  packed_.Load(gl_resources_);
  vert_textured_.Load(gl_resources_);
}

MeshRenderer::MeshRenderer(const Services& services)
    : MeshRenderer(std::static_pointer_cast<GLResourceManager>(
          services.GetShared(std::type_index(typeid(GLResourceManager))))) {}

// The order of the tests matters: an eraser that also has a texture must still show the
// background.
void MeshRenderer::Draw(const Camera& camera, const Mesh& mesh, FrameTimeS time) const {
  // The shaders below bind their own programs, so the packed state has to end first. in_run_ stays
  // set, and later packed meshes go on using run_.
  if (in_run_) packed_.EndRun(&run_);
  if (mesh.shader_hint.erase) {
    if (gl_resources_->background_state->HasImage()) {
      textured_eraser_.Use(camera);
      textured_eraser_.Draw(mesh);
      textured_eraser_.Remove();
    } else {
      solid_eraser_.Use(camera);
      solid_eraser_.Draw(mesh);
      solid_eraser_.Remove();
    }
  } else if (mesh.texture) {
    vert_textured_.Use(camera);
    vert_textured_.Draw(mesh);
    vert_textured_.Remove();
  } else if (mesh.shader_hint.animation_start.has_value()) {
    animated_.Use(camera, static_cast<float>(time - *mesh.shader_hint.animation_start));
    animated_.Draw(mesh);
    animated_.Remove();
  } else {
    vert_colored_.Use(camera);
    vert_colored_.Draw(mesh);
    vert_colored_.Remove();
  }
}

void MeshRenderer::Draw(const Camera& camera, const OptimizedMesh& mesh, FrameTimeS) const {
  if (in_run_) {
    packed_.Draw(camera, mesh, &run_);
    return;
  }
  packed_.Use(camera, mesh);
  packed_.Draw(mesh);
  packed_.Remove(mesh);
}

// Runs do not nest: a second call closes what the first one holds, and one EndRun ends both.
void MeshRenderer::BeginRun() const {
  if (in_run_) packed_.EndRun(&run_);
  in_run_ = true;
}

void MeshRenderer::EndRun() const {
  if (!in_run_) return;
  packed_.EndRun(&run_);
  in_run_ = false;
}

}  // namespace quillora
