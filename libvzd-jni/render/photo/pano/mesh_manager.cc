/*
 * Builds a photo's meshes level by level and draws each with a fade between two tiles. GetMesh
 * schedules a missing level and returns null until CreateLevel, run by the task, has stored the
 * patches and marked the level ready. That ready state lets GetMesh hand out a list without taking
 * the mutex, so a level's list must not change afterwards. ReleaseBuffers drops GL buffers but
 * keeps the meshes.
 */
#include "render/photo/pano/mesh_manager.h"

#include <GLES2/gl2.h>
#include <time.h>

#include <algorithm>

namespace vzd_photo {
namespace pano {
namespace {

constexpr int32_t kBuiltinLevel = 2;
constexpr double kFadeMillis = 150;

class MonotonicClock : public Clock {
 public:
  int64_t NowNanos() const override {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
  }
};

}  // namespace

// Never deleted, so it stays usable during static destruction.
const Clock* Clock::Monotonic() {
  static const MonotonicClock* clock = new MonotonicClock;
  return clock;
}

void MeshPatch::SetTiles(Tile* current, Tile* fallback) {
  // Must compare before current_ is overwritten. Setting the same tile again leaves a running
  // fade's start time alone.
  if (current != current_) fade_start_ = clock_->NowNanos();
  fallback_ = fallback;
  current_ = current;
}

bool MeshPatch::Draw(vzd_photo_glsl::MeshShader* shader, const TilePyramid& pyramid) {
  double j = 0;
  bool fading = false;
  if (current_ != fallback_) {
    // Nanoseconds to a fraction of the fade: 75 ms after the start gives j = 0.5.
    j = static_cast<double>(clock_->NowNanos() - fade_start_) / 1e6 / kFadeMillis;
    if (j < 0) {
      j = 0;
      fading = true;
    } else if (j >= 1) {
      j = 1;
      // Ends the fade: both binds below now use the current tile, and later draws skip the clock
      // and send j = 0.
      fallback_ = current_;
    } else {
      fading = true;
    }
  }
  shader->j.Set1f(static_cast<float>(j));
  auto bind = [&](Tile* tile, GLenum unit, int sampler, const vzd_photo_glsl::ShaderUniform& s,
                  const vzd_photo_glsl::ShaderUniform& transform) {
    if (tile == nullptr || tile->state() != core::kTextureReady) return;
    glActiveTexture(unit);
    tile->texture()->Bind();
    s.Set1i(sampler);
    const std::array<float, 4> t = TileTransform(tile->coord(), tile->trimmed_last_column(), pyramid);
    transform.Set4f(t[0], t[1], t[2], t[3]);
  };
  bind(fallback_, GL_TEXTURE0, 0, shader->i, shader->d);
  bind(current_, GL_TEXTURE1, 1, shader->h, shader->c);
  mesh_->Draw(shader);
  return fading;
}

std::shared_ptr<MeshManager> MeshManager::Make(const std::shared_ptr<const Metadata>& metadata,
                                               uint32_t resolution, int32_t level_count,
                                               const Clock* clock) {
  // The constructor is private, so make_shared cannot reach it. A shared_ptr must own the manager
  // for weak_from_this in GetMesh to work.
  std::shared_ptr<MeshManager> manager(new MeshManager(metadata, resolution, level_count, clock));
  return manager;
}

MeshManager::MeshManager(const std::shared_ptr<const Metadata>& metadata, uint32_t resolution,
                         int32_t level_count, const Clock* clock)
    : metadata_(metadata),
      resolution_(resolution),
      clock_(clock),
      levels_(static_cast<size_t>(std::max(level_count, kBuiltinLevel + 1))),
      states_(levels_.size()) {
  if (metadata != nullptr && !metadata->projection().IsIdentity() && metadata->depth_map().IsEmpty()) {
    for (const auto& table : BuiltinLevel2Meshes()) {
      // The views borrow the built-in arrays, which are never freed, but each has its own GL
      // buffer.
      levels_[kBuiltinLevel].push_back(std::make_unique<MeshPatch>(MeshCpu::ViewOf(*table), clock_));
    }
    states_[kBuiltinLevel].store(kReady);
  }
}

const Patches* MeshManager::GetMesh(int32_t level, api::SchedulingService* scheduler) {
  const int32_t l = std::max(level, kBuiltinLevel);
  if (l >= level_count()) return nullptr;
  const uint32_t state = states_[l].load();
  if (state == kReady) return &levels_[l];
  if (scheduler == nullptr || state == kScheduled) return nullptr;
  // Set before scheduling: if the task ran inside ScheduleTask, a later store would overwrite
  // kReady and the level would never be returned.
  states_[l].store(kScheduled);
  // Java's task container owns the task from here on.
  scheduler->ScheduleTask(new MeshCreationTask(weak_from_this(), l));
  return nullptr;
}

void MeshManager::CreateLevel(int32_t level) {
  if (level < 0 || level >= level_count()) return;
  {
    base::MutexLock lock(&mutex_);
    if (!levels_[level].empty()) return;
  }
  // Holds the photo for the whole build, since `depth` refers into it.
  const std::shared_ptr<const Metadata> metadata = metadata_.lock();
  if (metadata == nullptr) return;  // stays scheduled
  const DepthMap& depth = metadata->depth_map();
  std::vector<std::unique_ptr<MeshCpu>> meshes =
      GenerateLevel(level, metadata->pyramid(), metadata->projection(), resolution_,
                    [&depth](double u, double v) { return depth.Distance(u, v); });
  // Generated and wrapped outside the lock, so a long build does not block ReleaseBuffers.
  Patches patches;
  for (auto& mesh : meshes) patches.push_back(std::make_unique<MeshPatch>(std::move(mesh), clock_));
  {
    base::MutexLock lock(&mutex_);
    levels_[level].swap(patches);
  }
  // Must follow the swap, or GetMesh could return a list still being filled. A level that
  // GenerateLevel refuses also becomes ready, with an empty list, and is not scheduled again.
  states_[level].store(kReady);
}

void MeshManager::ReleaseBuffers() {
  base::MutexLock lock(&mutex_);
  for (size_t l = 0; l < levels_.size(); ++l) {
    // A level not yet ready may still be in the worker's hands.
    if (states_[l].load() != kReady) continue;
    for (auto& patch : levels_[l]) patch->mesh()->ReleaseBuffer();
  }
}

void MeshManager::MeshCreationTask::Run() {
  // The task does not keep the manager alive; if it is gone, the task does nothing.
  const std::shared_ptr<MeshManager> manager = manager_.lock();
  if (manager != nullptr) manager->CreateLevel(level_);
}

}  // namespace pano
}  // namespace vzd_photo
