// Draws one fixed list of elements incrementally into a back image under a
// time budget and shows the last complete result.
#ifndef ENGINE_RENDERING_COMPOSITING_SINGLE_PARTITION_RENDERER_H_
#define ENGINE_RENDERING_COMPOSITING_SINGLE_PARTITION_RENDERER_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/rendering/compositing/double_buffer.h"
#include "engine/scene/frame_state/frame_state.h"
#include "engine/rendering/renderers/element_renderer.h"
#include "engine/util/time/timer.h"

namespace quillora {

struct PartitionData {
  uint32_t id = 0;  // 0: no partition
  std::vector<ElementId> ids;  // drawn in this order
  std::string ToString() const;
};

// The element cost of the incremental loops: 0.25 for a tiny element up to 1
// for one spanning 40 % of the view width or more.
float ElementDrawCost(float screen_fraction);

// Of two windows' intersection, how much a restart is discouraged: 0 at an
// overlap of 0.8 or more, 1 at 0.1 or less.
float RestartFactor(float overlap);

class SinglePartitionRenderer {
 public:
  enum State { kNoResult = 0, kOutOfDate = 1, kComplete = 2 };

  // `keep_samples`: when the back's samples can be read by a shader, a
  // finished back is left unresolved for the owner to compose from
  // (`unresolved_back`), and the front stays as it was.
  SinglePartitionRenderer(std::shared_ptr<WallClockInterface> clock,
                          std::shared_ptr<GLResourceManager> resources, bool keep_samples = false);

  void SetData(PartitionData data);
  void Resize(glm::ivec2 size);
  void Invalidate();
  int Update(const Timer& timer, const Camera& camera, const SceneGraph& graph, FrameTimeS time);
  // Into the framebuffer bound by the caller, only inside `scissors` when
  // given (BlitQuad::scissors); false before the first result.
  bool DrawPartition(const Camera& camera, const SceneGraph& graph, const BlitEffect& effect,
                     const glm::mat4& transform,
                     const std::vector<PixelBox>* scissors = nullptr);
  bool DrawPartition(const Camera& camera, const SceneGraph& graph, const BlitEffect& effect) {
    return DrawPartition(camera, graph, effect, glm::mat4(1.0f));
  }
  void EnableFramerateLocks(std::shared_ptr<FrameState> frame_state);
  void DisableFramerateLocks();

  uint32_t GetPartitionId() const { return data_.id; }
  int GetState() const { return state_; }
  glm::ivec2 GetSize() const { return buffers_.front().GetSize(); }
  // With its back bound, `clear` clears all of the back that its owner will
  // read, in place of a clear of the whole back at each restart; none: the
  // whole back again.
  void SetBackClear(std::function<void()> clear) { back_clear_ = std::move(clear); }
  // The back with its samples when it is kept unresolved; null otherwise.
  const RenderTarget* unresolved_back() const {
    return keep_samples_ && buffers_.back().sample_texture() != 0 ? &buffers_.back() : nullptr;
  }
  bool holds_lock() const { return lock_ != nullptr; }

 private:
  size_t DrawToBack(const Timer& timer, const SceneGraph& graph);
  void UpdateFramelocks();

  int state_ = kNoResult;
  bool keep_samples_;
  std::function<void()> back_clear_;
  DoubleBuffer buffers_;
  PartitionData data_;
  size_t cursor_ = 0;
  Camera back_camera_;
  FrameTimeS back_frame_time_ = 0;
  bool restart_ = false;
  Stopwatch draw_watch_;
  double smoothed_draw_time_ = 0;
  double smoothing_ = 0.9;
  double last_draw_time_ = 0;
  ElementRenderer element_renderer_;
  bool locks_enabled_ = false;
  std::shared_ptr<FrameState> frame_state_;
  std::unique_ptr<FramerateLock> lock_;
};

}  // namespace quillora

#endif  // ENGINE_RENDERING_COMPOSITING_SINGLE_PARTITION_RENDERER_H_
