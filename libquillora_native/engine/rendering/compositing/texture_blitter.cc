/*
 * Draws a texture as one quad with premultiplied-alpha blending, using the shader that matches the
 * alternative held by the effect. The constructor loads the shaders up front, so a draw only
 * rebuilds the quad, uploads it and issues the calls. The mesh is shared by successive draws, and
 * each one overwrites its vertices.
 */
#include "engine/rendering/compositing/texture_blitter.h"

#include <GLES2/gl2.h>

#include <utility>

#include "engine/scene/types/rect_functions.h"
#include "engine/util/dbg/errors.h"

namespace quillora {
namespace {

constexpr int kFilterCount = 7;

const rect& UnitSquare() {
  static const rect unit = rect::FromCorners({0, 0}, {1, 1});
  return unit;
}

// The quad at `dest` with texture coordinates of `window`, then moved.
void BuildQuad(Mesh* mesh, const rect& dest, const rect& window, bool flip_y,
               const glm::mat4& transform, glm::vec4 color) {
  mesh->GenRect(dest, color, RectToRectTransform(window, UnitSquare(), flip_y));
  // Texture coordinates were set from the unmoved quad, so the transform carries the image along
  // instead of sliding it inside the quad.
  for (vertex& v : mesh->verts) v.position = TransformPoint(transform, v.position);
}

}  // namespace

TextureBlitter::TextureBlitter(std::shared_ptr<GLResourceManager> resources)
    : resources_(std::move(resources)) {
  for (int i = 0; i < kFilterCount; ++i) {
    auto shader = std::make_unique<TexturedShader>(TextureFilterFragmentFile(i));
    shader->Load(resources_);
    filters_[i] = std::move(shader);
  }
  tint_.Load(resources_);
  mask_.Load(resources_);
  blur_.Load(resources_);
}

void TextureBlitter::Draw(const Camera& camera, const Texture& texture, const BlitEffect& effect,
                          const BlitQuad& quad) {
  glm::vec4 color(1.0f);
  if (const auto* tint = std::get_if<BlitColorTint>(&effect)) color = tint->color;
  if (const auto* mask = std::get_if<BlitMaskToBackground>(&effect)) {
    color = mask->use_background_color ? resources_->background_state->GetColor() : mask->color;
  }
  BuildQuad(&quad_, quad.dest, quad.window, quad.flipY, quad.transform, color);
  // The second quad is built by the same function, so its vertices pair up by index with those of
  // quad_ and supply the old view's coordinates.
  if (const auto* blur = std::get_if<BlitMotionBlur>(&effect)) {
    Mesh from;
    BuildQuad(&from, TransformRect(quad.window, blur->transform), quad.window, quad.flipY,
              glm::mat4(1.0f), color);
    for (size_t i = 0; i < quad_.verts.size(); ++i) {
      quad_.verts[i].motion_texture_coords = from.verts[i].texture_coords;
    }
  }
  quad_.RefreshVBO(GL_DYNAMIC_DRAW);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  texture.Bind(GL_TEXTURE0);
  const TexturedShaderBase* shader = nullptr;
  // The cases follow the order of the alternatives in BlitEffect; reordering the variant means
  // reordering these too.
  switch (effect.index()) {
    case 0: {
      const auto it = filters_.find(std::get<BlitFilter>(effect).filter);
      QN_EXPECT(it != filters_.end());
      // A filter outside 0 to 6 draws nothing, and leaves before any shader is put in use.
      if (it == filters_.end()) return;
      shader = it->second.get();
      break;
    }
    case 1:
      shader = &mask_;
      break;
    case 2:
      shader = &tint_;
      break;
    default:
      shader = &blur_;
      break;
  }
  shader->Use(camera);
  if (quad.scissors == nullptr) {
    shader->Draw(quad_);
  } else {
    glEnable(GL_SCISSOR_TEST);
    // An empty list draws nothing, while a null pointer draws the whole quad.
    for (const PixelBox& box : *quad.scissors) {
      glScissor(box.x, box.y, box.width, box.height);
      shader->Draw(quad_);
    }
    glDisable(GL_SCISSOR_TEST);
  }
  shader->Remove();
}

}  // namespace quillora
