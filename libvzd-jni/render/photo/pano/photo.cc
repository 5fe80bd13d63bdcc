/*
 * Chooses which mesh patches of a panorama to draw and which tiles to put on them. Prepare is
 * repeated until IsReady holds; Update then fills visible_ for a zoom level and gives its patches
 * their tiles, and Draw paints them. A tile that is not ready is replaced by a coarser one, down
 * to the preview. visible_ holds raw pointers to patches the mesh manager owns.
 */
#include "render/photo/pano/photo.h"

#include <algorithm>
#include <cmath>

namespace vzd_photo {
namespace pano {

// Compares image pixels per radian with screen pixels per radian; each doubling of the ratio drops
// one level (1.4427 is 1 / ln 2). A whole image 2048 pixels high with max_level 3, on a 256-pixel
// screen with a 50 degree field of view, gives 8 * 50 / 180 = 2.22, so 3 - 1.15 floors to level 1.
// An lod up to 2.1875 changes nothing.
int32_t ZoomLevel(const Projection& projection, const TilePyramid& pyramid,
                  const carmo_shared::geom::Camera& camera, double lod) {
  const double fov = camera.fov_degrees();
  const double height = camera.size().height();
  if (fov <= 0 || height <= 0) return 0;
  const double s = std::max(lod / 2.1875, 1.0);
  const math::Vector3 a = math::Normalize(projection.ToDirection(0.5, 0, 1));
  const math::Vector3 b = math::Normalize(projection.ToDirection(0.5, 1, 1));
  // Rounding can push the dot product just past 1 or -1, where acos would return NaN.
  const double span = std::acos(std::min(std::max(math::Dot(a, b), -1.0), 1.0));
  const double ratio = s * (pyramid.height / span) / (height / (fov * 0.017453292519943295));
  const double level = std::floor(pyramid.max_level - std::log(ratio) * 1.4426950408889634);
  // NaN (an empty image) reads as level 0 too.
  if (!(level > 0)) return 0;
  return level >= pyramid.max_level ? pyramid.max_level : static_cast<int32_t>(level);
}

}  // namespace pano

namespace core {
namespace {

constexpr uint32_t kMeshResolution = 64;
constexpr double kNearCentre = 0.1;

}  // namespace

Photo::Photo(const api::Photo& photo, TileCache* tile_cache, const pano::Clock* clock)
    : metadata_(std::make_shared<pano::Metadata>(photo)),
      preview_tile_(photo.id(), {0, 0, 0}),
      tile_cache_(tile_cache),
      clock_(clock) {}

Photo::~Photo() {
  tile_cache_->RemovePhoto(metadata_->description().id());
  // A mesh task that still runs may hold the manager last: it must find no GL
  // buffers to delete off the GL thread.
  ReleaseMeshBuffers();
}

// An image that arrived since the last call becomes a texture here, on the GL thread, even without
// a tile service. A tile idle on entry is only requested, so it takes a later call to realise it.
void Photo::Request(pano::Tile* tile, api::TileService* tile_service) {
  if (tile->state() == kImageReceived) tile->Realize();
  if (tile->state() == kIdle && tile_service != nullptr) tile_service->Request(tile);
}

void Photo::Prepare(api::TileService* tile_service, api::SchedulingService* scheduling_service) {
  Request(&preview_tile_, tile_service);
  if (mesh_manager_ == nullptr) {
    mesh_manager_ =
        pano::MeshManager::Make(metadata_, kMeshResolution, metadata_->pyramid().max_level + 1, clock_);
    mesh_manager_->GetMesh(0, scheduling_service);
  }
}

bool Photo::IsReady() {
  return mesh_manager_ != nullptr && mesh_manager_->GetMesh(0, nullptr) != nullptr &&
         preview_tile_.state() == kTextureReady;
}

bool Photo::IsFailed() const { return preview_tile_.state() == kFailed; }

void Photo::ReleaseTexture() { preview_tile_.ReleaseTexture(); }

void Photo::ReleaseMeshBuffers() {
  if (mesh_manager_ != nullptr) mesh_manager_->ReleaseBuffers();
}

void Photo::Update(const math::LocalView& view, const math::LocalView& photo_view,
                   api::TileService* tile_service, api::SchedulingService* scheduling_service,
                   double lod) {
  if (!IsReady()) return;
  const pano::TilePyramid& pyramid = metadata_->pyramid();
  int32_t level = pano::ZoomLevel(metadata_->projection(), pyramid, view.camera().camera(), lod);
  if (mesh_manager_->GetMesh(level, scheduling_service) == nullptr) {
    int32_t ready = 0;
    // The wanted mesh is now scheduled or still being built, so this frame uses the finest level
    // that is ready, which may be finer than the wanted one. Level 0 needs no check because
    // IsReady has just found it.
    for (int32_t l = pyramid.max_level; l >= 1; --l) {
      if (mesh_manager_->GetMesh(l, nullptr) != nullptr) {
        ready = l;
        break;
      }
    }
    level = ready;
  }
  CollectVisible(view, level, scheduling_service);
  RequestTiles(photo_view, level, tile_service);
  int32_t finest = -1;
  for (const pano::MeshPatch* patch : visible_) {
    if (patch->current() != nullptr) finest = std::max(finest, patch->current()->coord().level);
  }
  if (finest >= 0 && finest != level) {
    CollectVisible(view, finest, scheduling_service);
    RequestTiles(photo_view, finest, tile_service);
  }
}

void Photo::CollectVisible(const math::LocalView& view, int32_t level,
                           api::SchedulingService* scheduling_service) {
  visible_.clear();
  const pano::Patches* patches = mesh_manager_->GetMesh(level, scheduling_service);
  if (patches == nullptr) return;
  const double eye = math::Length(view.eye());
  const math::Frustum planes = math::FrustumPlanes(view.local_to_clip());
  for (const auto& patch : *patches) {
    if (patch->mesh() == nullptr) continue;
    // Seen from the centre, a patch's distance does not change where it appears, so its directions
    // are enough. Once the eye moves away, the real extent matters.
    const math::Box& box =
        eye < kNearCentre ? patch->mesh()->DirectionBox() : patch->mesh()->BoundingBox();
    if (level > 1 && math::ClassifyBox(box, planes) == math::kBoxOutside) continue;
    visible_.push_back(patch.get());
  }
}

pano::Tile* Photo::TileAt(const pano::TileCoord& c) {
  if (c.x == 0 && c.y == 0 && c.level == 0) return &preview_tile_;
  return tile_cache_->Find({metadata_->description().id(), c});
}

void Photo::RequestTiles(const math::LocalView& view, int32_t level, api::TileService* tile_service) {
  const pano::TilePyramid& pyramid = metadata_->pyramid();
  const math::Frustum planes = math::FrustumPlanes(view.local_to_clip());
  for (pano::MeshPatch* patch : visible_) {
    pano::TileCoord coord = pano::TileForBounds(pyramid, patch->mesh()->TextureBounds(), level);
    // A patch outside the photo's own view stays in visible_ but uses the preview, so no fine tile
    // is loaded for it.
    if (math::ClassifyBox(patch->mesh()->DirectionBox(), planes) == math::kBoxOutside) {
      coord = {0, 0, 0};
    }
    pano::Tile* fallback = &preview_tile_;
    // Climbs to the nearest ready ancestor, halving x and y per level: (5, 2) of level 3 tries (2,
    // 1), (1, 0), then the preview at (0, 0). Ancestors are only looked up, never inserted or
    // requested.
    for (pano::TileCoord c = coord; c.level >= 1;) {
      c = {c.x / 2, c.y / 2, c.level - 1};
      pano::Tile* t = TileAt(c);
      if (t != nullptr) fallback = t;
      if (t != nullptr && t->state() == kTextureReady) break;
    }
    pano::Tile* target = TileAt(coord);
    if (target == nullptr) {
      const api::PhotoId& id = metadata_->description().id();
      target = tile_cache_->Insert({id, coord}, std::make_unique<pano::Tile>(id, coord));
    }
    Request(target, tile_service);
    pano::Tile* current = target->state() == kTextureReady ? target : fallback;
    if (current->state() == kTextureReady && fallback->state() == kTextureReady) {
      patch->SetTiles(current, fallback);
    }
  }
  // Must follow the loop above, which sets the current tiles: patches sharing a tile end up next
  // to each other. std::less gives unrelated pointers a total order, which the built-in < does not
  // promise.
  std::sort(visible_.begin(), visible_.end(), [](const pano::MeshPatch* a, const pano::MeshPatch* b) {
    if (a->current() != b->current()) return std::less<const void*>()(a->current(), b->current());
    return std::less<const void*>()(a->mesh(), b->mesh());
  });
}

bool Photo::Draw(const math::LocalView& view, vzd_photo_glsl::MeshShader* shader) {
  shader->Use();
  shader->g.SetMatrix4(view.local_to_clip_floats().data(), 16);
  const std::array<double, 4> p = metadata_->projection().Parameters();
  shader->e.Set4f(static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2]),
                  static_cast<float>(p[3]));
  bool fading = false;
  // The call stands left of ||, so a patch that fades does not keep the later ones from being
  // drawn.
  for (pano::MeshPatch* patch : visible_) fading = patch->Draw(shader, metadata_->pyramid()) || fading;
  return fading;
}

}  // namespace core
}  // namespace vzd_photo
