// The meshes of one photo, one list of patches per pyramid level, made on a
// Java worker one level at a time; and the patch that draws one mesh with a
// 150 ms cross-fade between two tiles.
#ifndef VZD_RENDER_PHOTO_PANO_MESH_MANAGER_H_
#define VZD_RENDER_PHOTO_PANO_MESH_MANAGER_H_

#include <stdint.h>

#include <atomic>
#include <memory>
#include <vector>

#include "base/port/mutex.h"
#include "render/photo/api/request.h"
#include "render/photo/api/services.h"
#include "render/photo/glsl/photo_shaders.h"
#include "render/photo/pano/mesh.h"
#include "render/photo/pano/metadata.h"
#include "render/photo/pano/tile.h"

namespace vzd_photo {
namespace pano {

// Monotonic nanoseconds; tests give their own.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual int64_t NowNanos() const = 0;
  static const Clock* Monotonic();
};

class MeshPatch {
 public:
  MeshPatch(std::unique_ptr<Mesh> mesh, const Clock* clock) : mesh_(std::move(mesh)), clock_(clock) {}

  // A new current tile starts a fade from `fallback`.
  void SetTiles(Tile* current, Tile* fallback);
  // Binds the tiles and draws; true while still fading.
  bool Draw(vzd_photo_glsl::MeshShader* shader, const TilePyramid& pyramid);

  Tile* current() const { return current_; }
  Tile* fallback() const { return fallback_; }
  Mesh* mesh() const { return mesh_.get(); }

 private:
  Tile* current_ = nullptr;
  Tile* fallback_ = nullptr;
  std::unique_ptr<Mesh> mesh_;
  int64_t fade_start_ = 0;
  const Clock* clock_;
};

using Patches = std::vector<std::unique_ptr<MeshPatch>>;

class MeshManager : public std::enable_shared_from_this<MeshManager> {
 public:
  enum LevelState : uint32_t { kAbsent = 0, kScheduled = 1, kReady = 2 };

  // Fills level 2 with the built-in patches when the photo is cropped and has
  // no depth data. Levels 0 to 2 always have an entry.
  static std::shared_ptr<MeshManager> Make(const std::shared_ptr<const Metadata>& metadata,
                                           uint32_t resolution, int32_t level_count,
                                           const Clock* clock = Clock::Monotonic());

  // The patches of max(level, 2) when ready; otherwise schedules that level's
  // creation with `scheduler` (once) and returns null.
  const Patches* GetMesh(int32_t level, api::SchedulingService* scheduler);
  // Builds a level (on the worker). Does nothing when the level already has
  // patches or the photo is gone.
  void CreateLevel(int32_t level);
  // Every mesh drops its GL buffer.
  void ReleaseBuffers();

  int32_t level_count() const { return static_cast<int32_t>(levels_.size()); }
  LevelState state(int32_t level) const { return static_cast<LevelState>(states_[level].load()); }

  class MeshCreationTask : public api::Task {
   public:
    MeshCreationTask(std::weak_ptr<MeshManager> manager, int32_t level)
        : api::Task(false), manager_(std::move(manager)), level_(level) {}
    ~MeshCreationTask() override { Unwrap(); }
    void Run() override;
    int32_t level() const { return level_; }

   private:
    std::weak_ptr<MeshManager> manager_;
    int32_t level_;
  };

 private:
  MeshManager(const std::shared_ptr<const Metadata>& metadata, uint32_t resolution,
              int32_t level_count, const Clock* clock);

  std::weak_ptr<const Metadata> metadata_;
  uint32_t resolution_;
  const Clock* clock_;
  base::Mutex mutex_;
  std::vector<Patches> levels_;  // guarded by mutex_ until the level is ready
  std::vector<std::atomic<uint32_t>> states_;
};

}  // namespace pano
}  // namespace vzd_photo

#endif  // VZD_RENDER_PHOTO_PANO_MESH_MANAGER_H_
