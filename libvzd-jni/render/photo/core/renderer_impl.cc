/*
 * Turns created photos into frames and answers geometry questions about the view. createPhoto
 * queues a photo as pending; each render call first moves finished ones into the store and reports
 * them, then draws the first photo, the second over it and the overlays, and last trims both
 * caches. setPhotos picks the shown photos from the store, so a photo can be shown only after its
 * creation has completed. Photos share ownership between the store and the two shown slots, while
 * tiles belong to the tile cache alone. onSurfaceCreated must run before anything can be drawn.
 */
#include "render/photo/core/renderer_impl.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

#include "base/logging.h"
#include "render/photo/math/camera.h"

namespace vzd_photo {
namespace core {
namespace {

constexpr double kRadToDeg = 180 / 3.141592653589793;
// A target more than this far above or below counts as level.
constexpr double kMaxVerticalOffset = 5.0;

// The static empty id lets a null photo yield a reference too. For a real photo the reference
// points into its metadata, so callers that outlast the photo must copy it.
const api::PhotoId& IdOf(const std::shared_ptr<Photo>& photo) {
  static const api::PhotoId empty;
  return photo != nullptr ? photo->metadata()->description().id() : empty;
}

}  // namespace

// The photo store.

std::shared_ptr<Photo> PhotoStore::Find(const api::PhotoId& id) {
  const auto it = index_.find(id);
  if (it == index_.end()) return nullptr;
  // Splicing moves the node without invalidating its iterator, so index_ needs no update.
  list_.splice(list_.begin(), list_, it->second);
  return it->second->second;
}

void PhotoStore::Insert(const api::PhotoId& id, std::shared_ptr<Photo> photo) {
  const auto it = index_.find(id);
  if (it != index_.end()) {
    list_.splice(list_.begin(), list_, it->second);
    // Only the store's reference to the old photo is dropped; a shown slot that still holds it
    // keeps it alive.
    it->second->second = std::move(photo);
    return;
  }
  list_.emplace_front(id, std::move(photo));
  index_.emplace(id, list_.begin());
}

void PhotoStore::Trim() {
  while (list_.size() > capacity_) {
    // The key is read from the last node, so the index entry must go before pop_back destroys that
    // node.
    index_.erase(list_.back().first);
    list_.pop_back();
  }
}

// True means remove here, the reverse of the visitor in LruTileCache::ForEach.
void PhotoStore::RemoveIf(const std::function<bool(const api::PhotoId&)>& remove) {
  for (auto it = index_.begin(); it != index_.end();) {
    if (remove(it->first)) {
      list_.erase(it->second);
      it = index_.erase(it);
    } else {
      ++it;
    }
  }
}

// The renderer.

std::shared_ptr<const pano::Metadata> PrimaryPhotoProviderImpl::PrimaryPhoto(
    const api::RenderOptions& options) {
  return renderer_->PrimaryPhoto(options);
}

// A negative cache_size is clamped before the cast, which would otherwise wrap it to a huge
// capacity. With capacity 0, createPhoto answers 2 to every valid photo. The overlays get a
// provider pointing at this object before first_ and second_ are constructed, so it must not be
// queried during construction.
RendererImpl::RendererImpl(api::PlatformContext* platform_context, bool with_swipe,
                           int32_t cache_size)
    : platform_context_(platform_context),
      overlays_(with_swipe, platform_context, std::make_unique<PrimaryPhotoProviderImpl>(this)),
      tile_cache_(kTileCacheCapacity),
      photo_store_(static_cast<size_t>(std::max(cache_size, 0))),
      unpop_task_(std::make_unique<UnpopTask>()) {}

// Photos were given a pointer to tile_cache_, so the cache is emptied but the object itself
// outlives them. Pending creations are dropped without a call to their callbacks;
// abandonPendingCallbacks must run first if they are to hear of it. gl_context_ is declared before
// overlays_, tile_cache_ and the shader, and so is destroyed after them.
RendererImpl::~RendererImpl() {
  tile_cache_.set_capacity(0);
  tile_cache_.Trim();
  unpop_task_.reset();
  mesh_shader_.reset();
  second_.reset();
  first_.reset();
  photo_store_.set_capacity(0);
  photo_store_.Trim();
  photo_store_.pending.clear();
}

// The service is fetched anew on each call and is null without a platform context, which setPhotos
// checks for before cancelling.
api::TileService* RendererImpl::tile_service() const {
  return platform_context_ != nullptr ? platform_context_->getTileService() : nullptr;
}

api::SchedulingService* RendererImpl::scheduling_service() const {
  return platform_context_ != nullptr ? platform_context_->getSchedulingService() : nullptr;
}

void RendererImpl::onSurfaceCreated() {
  auto context = std::make_unique<carmo_shared_glsl::GlContext>();
  glClearColor(0, 0, 0, 1);
  mesh_shader_ = std::make_unique<vzd_photo_glsl::MeshShader>(context.get());
  // GL objects belong to the context they were made in, so cached tiles and photos give theirs up
  // for the new surface. The visitor returns true for every tile, so the entries themselves stay
  // cached.
  tile_cache_.ForEach([](const TileKey&, pano::Tile* tile) {
    tile->ReleaseTexture();
    return true;
  });
  photo_store_.ForEachCreated([](Photo* photo) {
    photo->ReleaseTexture();
    photo->ReleaseMeshBuffers();
  });
  overlays_.OnSurfaceCreated(context.get());
  // Stored last, so the old context is destroyed only after the shader and the overlays have been
  // given the new one.
  gl_context_ = std::move(context);
}

// Picks the photo with the larger share of the blended picture. The second contributes wb and
// leaves (1 - wb) * wa to the first: alphas 0.5 and 0.6 give 0.2 against 0.6, so the second wins,
// while 1.0 and 0.5 tie at 0.5 and the first wins. Without a first photo, the second counts only
// if its alpha is above zero; otherwise the result is null.
std::shared_ptr<const pano::Metadata> RendererImpl::PrimaryPhoto(
    const api::RenderOptions& options) const {
  const double wb = second_ != nullptr ? options.second_alpha() : 0;
  const double wa = options.first_alpha();
  if (first_ == nullptr) return wb > 0 && second_ != nullptr ? second_->metadata() : nullptr;
  if (wb <= (1 - wb) * wa) return first_->metadata();
  return second_ != nullptr ? second_->metadata() : nullptr;
}

void RendererImpl::PumpPendingCreations() {
  // Callbacks run once the map is settled: one may create photos.
  std::vector<std::tuple<api::Callback*, int, api::PhotoId>> calls;
  for (auto it = photo_store_.pending.begin(); it != photo_store_.pending.end();) {
    Photo* photo = it->second.photo.get();
    // Called again each frame until the photo is ready or has failed; a photo in neither state
    // stays pending.
    photo->Prepare(tile_service(), scheduling_service());
    if (photo->IsReady()) {
      // Shares the photo with the store before the pending entry is erased. Insert does not evict,
      // so the store may exceed its capacity until the Trim at the end of render.
      photo_store_.Insert(it->first, it->second.photo);
      calls.emplace_back(it->second.callback, 0, it->first);
      it = photo_store_.pending.erase(it);
    } else if (photo->IsFailed()) {
      calls.emplace_back(it->second.callback, 3, it->first);
      it = photo_store_.pending.erase(it);
    } else {
      ++it;
    }
  }
  for (const auto& [callback, status, id] : calls) {
    if (callback != nullptr) callback->onComplete(status, api::PhotoHandle(id));
  }
}

// Returns what Photo::Draw reports, which render takes as the photo still changing. A null, fully
// transparent or unready photo returns false, so it asks for no further frames.
bool RendererImpl::DrawPhoto(Photo* photo, const math::CameraView& camera, float alpha,
                             bool cached_only, double lod) {
  if (photo == nullptr || alpha == 0) return false;
  photo->Prepare(tile_service(), scheduling_service());
  if (!photo->IsReady()) return false;
  const math::Pose& pose = photo->metadata()->pose();
  const math::LocalView view(camera, pose);
  // A second camera with the same settings but standing at the photo's own position; Update
  // receives both views.
  const math::CameraView at_photo = math::CameraAt(pose.position, camera.camera());
  const math::LocalView photo_view(at_photo, pose);
  // With cached_only the null service swallows every request, so no new tile is fetched for this
  // photo.
  photo->Update(view, photo_view, cached_only ? &null_tile_service_ : tile_service(),
                scheduling_service(), lod);
  mesh_shader_->Use();
  mesh_shader_->k.Set1f(alpha);
  // Each photo starts with fresh depth. Otherwise the depth left by the first photo could reject
  // fragments of the second, which must blend over it.
  glClear(GL_DEPTH_BUFFER_BIT);
  return photo->Draw(view, mesh_shader_.get());
}

void RendererImpl::render(const carmo_shared::geom::Camera& camera_message,
                          const api::RenderOptions& options) {
  // Comes before the location check, so creations finish and report even while the camera has no
  // location.
  PumpPendingCreations();
  // Nothing is drawn before a surface exists, or for a camera without location.
  if (camera_message.has_location() && gl_context_ != nullptr) {
    const math::CameraView camera(camera_message);
    gl_context_->Viewport(0, 0, camera.width(), camera.height());
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthRangef(0, 1);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    // Scales below 1 are raised to 1: 0.5 gives 1, while 2 stays 2.
    const double lod = std::max(static_cast<double>(options.tile_resolution_scale()), 1.0);
    // Both results are stored before they are combined, so a changing first photo cannot
    // short-circuit the drawing of the second.
    const bool first_changing = DrawPhoto(first_.get(), camera, options.first_alpha(),
                                          options.first_cached_only(), lod);
    const bool second_changing = DrawPhoto(second_.get(), camera, options.second_alpha(),
                                           options.second_cached_only(), lod);
    if (first_changing || second_changing) {
      // At most one task is outstanding. While it waits to run, further changing frames schedule
      // nothing; once it is done, the next changing frame replaces it. The scheduler gets a raw
      // pointer, so the task must not be replaced before it has run.
      if (unpop_task_->done) unpop_task_ = std::make_unique<UnpopTask>();
      api::SchedulingService* scheduler = scheduling_service();
      if (!unpop_task_->scheduled && scheduler != nullptr) {
        unpop_task_->scheduled = true;
        scheduler->ScheduleTask(unpop_task_.get());
      }
    }
    overlays_.Render(camera, options);
  }
  if (!camera_message.has_location()) {
    // Pending creations advanced above; trimming follows a drawn frame only.
    return;
  }
  // Comes after drawing, because the caches hand out raw tile pointers that eviction would leave
  // dangling. Every camera with a location gets here, even before a surface exists.
  tile_cache_.Trim();
  photo_store_.Trim();
}

void RendererImpl::setPhotos(const api::PhotoHandle& first) {
  setPhotos(first, api::PhotoHandle());
}

void RendererImpl::setPhotos(const api::PhotoHandle& first, const api::PhotoHandle& second) {
  api::TileService* service = tile_service();
  // Tiles of photos no longer shown are tidied: failed ones are removed, so a later Find misses
  // instead of returning the failure, and those without a texture yet have their request cancelled
  // but stay cached.
  tile_cache_.ForEach([&](const TileKey& key, pano::Tile* tile) {
    if (SamePhoto(key.photo_id, first.id()) || SamePhoto(key.photo_id, second.id())) return true;
    if (tile->state() == kFailed) return false;
    if (tile->state() != kTextureReady && service != nullptr) service->Cancel(tile->message());
    return true;
  });
  // An id that is not in the store empties its slot without an error. createPhoto refuses empty
  // ids, so a default handle always gives null. Looking up the second last makes it the most
  // recent entry.
  first_ = photo_store_.Find(first.id());
  second_ = photo_store_.Find(second.id());
}

bool RendererImpl::setRouteArrow(double a, double b) {
  overlays_.SetRouteArrow(a, b);
  return true;
}

void RendererImpl::clearRouteArrow() { overlays_.ClearRouteArrow(); }

void RendererImpl::clearCache() {
  // Copies of the ids, empty for an empty slot. Tiles and pending creations are left alone.
  const api::PhotoId first = IdOf(first_), second = IdOf(second_);
  photo_store_.RemoveIf([&](const api::PhotoId& id) {
    return !SamePhoto(id, first) && !SamePhoto(id, second);
  });
}

void RendererImpl::abandonPendingCallbacks() {
  // The map is moved out first, so a callback that calls createPhoto adds to an empty map instead
  // of the one being walked. A moved-from map has unspecified contents, hence the clear.
  auto pending = std::move(photo_store_.pending);
  photo_store_.pending.clear();
  for (auto& [id, entry] : pending) {
    if (entry.callback != nullptr) entry.callback->onComplete(4, api::PhotoHandle(id));
  }
}

api::Swipe* RendererImpl::getSwipe() { return overlays_.swipe(); }

api::ClickResult RendererImpl::findClickTarget(const carmo_shared::geom::Camera& camera,
                                               int32_t target_mask,
                                               const api::RenderOptions& options, float x, float y) {
  return findClickTarget(camera, nullptr, nullptr, target_mask, options, x, y);
}

api::ClickResult RendererImpl::findClickTarget(const carmo_shared::geom::Camera& camera,
                                               float* out_x, float* out_y, int32_t target_mask,
                                               const api::RenderOptions& options, float x, float y) {
  return overlays_.FindClickTarget(camera, out_x, out_y, target_mask, options, x, y);
}

// Refusals are reported from inside this call: 1 for an id already pending, 2 for a full queue, 3
// for an invalid photo. Success is reported only by a later render, so a non-null callback must
// stay valid until then.
void RendererImpl::createPhoto(const api::Photo& photo, api::Callback* callback) {
  const api::PhotoId& id = photo.id();
  auto report = [&](int status) {
    if (callback != nullptr) callback->onComplete(status, api::PhotoHandle(id));
  };
  if (id.id().empty() || id.type() == 0) {
    report(3);
    return;
  }
  // A pose of NaN or off-earth angles would make every answer about the
  // photo (click points, rails, swipes) NaN.
  const carmo_shared::geom::Rotation& rotation = photo.rotation();
  if (!math::LocationInRange(photo.location()) || !std::isfinite(rotation.heading_degrees()) ||
      !std::isfinite(rotation.tilt_degrees()) || !std::isfinite(rotation.roll_degrees())) {
    LOG(WARNING) << "photo: createPhoto refused a pose out of range";
    report(3);
    return;
  }
  // Tested before the queue size, so a repeated id gets 1 even when the queue is full.
  if (photo_store_.pending.count(id) != 0) {
    report(1);
    return;
  }
  if (photo_store_.pending.size() >= photo_store_.capacity()) {
    report(2);
    return;
  }
  // A photo already in the store is reused but still goes through pending, so its callback also
  // fires on the next render and not from here.
  std::shared_ptr<Photo> created = photo_store_.Find(id);
  if (created == nullptr) {
    created = std::make_shared<Photo>(photo, &tile_cache_);
    // Starts loading now instead of waiting for the next frame.
    created->Prepare(tile_service(), scheduling_service());
  }
  photo_store_.pending.emplace(id, PhotoStore::Pending{std::move(created), callback});
}

bool RendererImpl::locateRail(const carmo_shared::geom::Camera& camera,
                              const api::RenderOptions& options, double* out_four) {
  return overlays_.LocateRail(camera, options, out_four);
}

// Expresses the target in a level frame at the camera, with x to the east and y to the north, and
// turns that direction into heading and tilt. Only the camera's location and heading are read.
carmo_shared::geom::Camera RendererImpl::computeRelativeOrientation(
    const carmo_shared::geom::Camera& camera, const carmo_shared::geom::Location& location) {
  const math::Pose pose = math::Pose::Level(math::FromLocation(camera.location()));
  math::Vector3 v =
      math::TransformPoint(pose.world_to_local, math::ToWorld(math::FromLocation(location)));
  // A target 10 m higher is treated as level, while one 3 m higher keeps its slope.
  if (std::fabs(v.z) > kMaxVerticalOffset) v.z = 0;
  v = math::Normalize(v);
  // Compass heading runs clockwise from north, atan2 anticlockwise from east: due east gives 90 -
  // 0 = 90, due west 90 - 180 = -90.
  double heading = 90 - std::atan2(v.y, v.x) * kRadToDeg;
  const double h = camera.rotation().heading_degrees();
  // Shifts by whole turns to the equivalent heading within 180 degrees of the camera's, so a view
  // turning to it takes the short way. For h = 300 and heading -90, floor(-210 / 360) is -1, which
  // gives 270.
  if (std::isfinite(h)) heading -= std::floor((heading - (h - 180)) / 360) * 360;
  // Level is 90. The clamp guards asin against a component that rounding has pushed just past 1,
  // which would give NaN.
  const double tilt = std::asin(std::min(std::max(v.z, -1.0), 1.0)) * kRadToDeg + 90;
  carmo_shared::geom::Camera result;
  // A heading near the float limit stays within it after the turn.
  result.mutable_rotation()->set_heading_degrees(math::ToFloat(heading));
  result.mutable_rotation()->set_tilt_degrees(math::ToFloat(tilt));
  return result;
}

}  // namespace core

// The caller owns the returned object and must delete it.
api::Renderer* api::Renderer::createRenderer(PlatformContext* platform_context, bool with_swipe,
                                             int32_t cache_size) {
  return new core::RendererImpl(platform_context, with_swipe, cache_size);
}

}  // namespace vzd_photo
