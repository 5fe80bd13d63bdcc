/*
 * Builds the mesh of a nine-patch page border and hands it out by reference. Set stores the
 * texture and scale, and GenMesh works out the patch rects for the current camera and page,
 * rebuilding only when they differ from the last build. With nothing to draw it returns an empty
 * mesh, so callers get a valid reference either way.
 */
#include "engine/scene/page/page_border.h"

#include <utility>
#include <vector>

#include "engine/rendering/baseGL/nine_patch_info.h"
#include "engine/scene/types/rect_functions.h"
#include "engine/util/dbg/errors.h"
#include "engine/util/dbg/log.h"

namespace quillora {

PageBorder::PageBorder()
    : empty_mesh_(std::make_unique<Mesh>()), border_mesh_(std::make_unique<Mesh>()) {
  empty_mesh_->GenRect(rect());
  empty_mesh_->RefreshVBO(GL_STATIC_DRAW);
  border_mesh_->texture = std::make_unique<TextureInfo>();
}

void PageBorder::Set(const TextureInfo& texture, float scale) {
  enabled_ = true;
  scale_ = scale;
  border_mesh_->texture = std::make_unique<TextureInfo>(texture);
  // The cells compared in GenMesh number 18, so an empty record cannot match and the next build is
  // forced, even if the new texture has the same layout.
  built_from_.clear();
}

const Mesh& PageBorder::GenMesh(TextureManager* textures, const Camera& camera,
                                const PageBounds& page) {
  if (!enabled_ || textures == nullptr) return *empty_mesh_;
  Texture* texture = nullptr;
  if (!textures->GetTexture(*border_mesh_->texture, &texture)) return *empty_mesh_;
  NinePatchInfo info;
  if (!texture->GetNinePatchInfo(&info)) {
    QN_LOG(kLogCategoryError,
           "attempting to draw a 9 patch border, but the texture does not have 9 patch data!");
    return *empty_mesh_;
  }

  // World size of one screen pixel: the border keeps its size on screen.
  const glm::vec2 pixel =
      camera.ConvertPosition({1.0f, 1.0f}, CoordType::ScreenDistance, CoordType::WorldDistance);
  const NinePatchLayout layout(info);
  const std::vector<rect> world_rects = layout.PatchRects(page.EffectivePageRect(), scale_ * pixel);
  QN_EXPECT(world_rects.size() == 9);
  if (world_rects.size() != 9) return *empty_mesh_;
  // Nine world rects followed by nine texture rects form the key, so a change in either half
  // causes a rebuild.
  std::vector<rect> cells = world_rects;
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) cells.push_back(layout.GetUVRect(row, column));
  }
  if (cells == built_from_) return *border_mesh_;

  border_mesh_->Clear();
  Mesh quad;
  for (int column = 0; column < 3; ++column) {
    for (int row = 0; row < 3; ++row) {
      if (row == 1 && column == 1) continue;  // the page itself stays clear
      // The rects are stored row by row: row 2, column 1 is index 7.
      const rect& world = world_rects[3 * row + column];
      quad.GenRect(world, glm::vec4(1.0f),
                   RectToRectTransform(world, layout.GetUVRect(row, column), true));
      border_mesh_->Append(quad);
    }
  }
  border_mesh_->RefreshVBO(GL_DYNAMIC_DRAW);
  built_from_ = std::move(cells);
  return *border_mesh_;
}

}  // namespace quillora
