// Keeps the finished scene in an off-screen front image and redraws it
// incrementally, under each frame's time budget, into a back image. The
// screen always shows a complete picture: the front, moved with the camera,
// plus the elements added since the last pass on top.
#ifndef ENGINE_RENDERING_COMPOSITING_TRIPLE_BUFFERED_RENDERER_H_
#define ENGINE_RENDERING_COMPOSITING_TRIPLE_BUFFERED_RENDERER_H_

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/rendering/compositing/double_buffer.h"
#include "engine/rendering/compositing/scene_graph_renderer.h"
#include "engine/rendering/renderers/element_renderer.h"
#include "engine/scene/graph/spatial_query.h"

namespace quillora {

// Widens the back buffer's view while the camera moves fast.
class CameraPredictor {
 public:
  void Observe(const Camera& camera, const Camera& last);
  // A copy of `camera`, zoomed out about its centre when the views overlap
  // little.
  void Predict(const Camera& camera, Camera* out) const;
  float overlap() const { return overlap_; }

 private:
  float overlap_ = 1.0f;
  double overlap_smoothing_ = 0.5;
  float last_overlap_ = 1.0f;
};

class TripleBufferedRenderer : public SceneGraphRenderer, public SceneGraphListener {
 public:
  static constexpr size_t kSetDifferenceThreshold = 40;

  explicit TripleBufferedRenderer(const SceneRendererDeps& deps);
  ~TripleBufferedRenderer() override;

  void Draw(const Camera& camera, double draw_time) override;
  void Update(const Timer& timer, const Camera& camera, FrameTimeS time) override;
  void Resize(glm::ivec2 size) override;
  glm::ivec2 GetSize() const override { return buffers_.front().GetSize(); }
  void Invalidate() override;
  void SyncPoint(const Camera& camera, FrameTimeS time) override;

  void OnElementAdded(SceneGraph* graph, ElementId id) override;
  void OnElementsRemoved(SceneGraph* graph, const std::vector<ElementId>& ids) override;
  void OnElementsMutated(SceneGraph* graph,
                         const std::vector<ElementMutationData>& mutations) override;

  // For tests and measurements.
  const std::unordered_set<ElementId>& new_elements() const { return new_elements_; }
  const std::vector<ElementId>& back_list() const { return back_list_; }
  size_t cursor() const { return cursor_; }
  bool back_started() const { return back_started_; }
  bool front_valid() const { return front_valid_; }
  // The element's place in the back's drawing order, bottom 0; 0 when the
  // back does not hold it.
  uint32_t BackZOf(ElementId id) const;
  double smoothed_draw_time() const { return smoothed_draw_time_; }
  // The reason of the held render lock, "" when none.
  std::string render_lock_reason() const {
    return render_lock_ != nullptr ? render_lock_->reason() : std::string();
  }
  bool holds_blur_lock() const { return blur_lock_ != nullptr; }
  // Elements drawn into the back by the last step.
  size_t last_step_draws() const { return last_step_draws_; }

 private:
  void DrawBackStep(const Timer& timer, const Camera& camera, FrameTimeS time);
  bool DrawToBack(const Timer& timer, const Camera& camera, FrameTimeS time);
  void TransferNewElements();
  // Takes an element that came into view as new.
  void ShowElement(SceneGraph* graph, ElementId id);
  bool AdditionInvalidates(ElementId id);
  bool IsBehindDrawPosition(ElementId id) const;
  void RemoveElement(ElementId id);
  bool BackComplete() const { return new_elements_.empty() && cursor_ >= back_list_.size(); }
  void TakeRenderLock(const char* reason);

  std::shared_ptr<FrameState> frame_state_;
  std::shared_ptr<input::InputDispatch> input_;
  std::shared_ptr<SceneGraph> graph_;
  std::shared_ptr<WallClockInterface> clock_;
  DoubleBuffer buffers_;
  ElementRenderer element_renderer_;
  std::unordered_set<ElementId> new_elements_;
  std::vector<ElementId> draw_order_;
  std::vector<ElementId> back_list_;
  size_t cursor_ = 0;
  // The ids of back_list_ and their places in it.
  std::unordered_map<ElementId, uint32_t> back_z_;
  // Elements that entered the scene while a pass was under way: they were
  // not there when it began.
  std::unordered_set<ElementId> added_during_pass_;
  std::vector<ElementId> to_transfer_;
  std::unique_ptr<Camera> back_camera_;
  SpatialQuery back_query_;
  FrameTimeS back_frame_time_ = 0;
  bool back_started_ = false;
  bool front_valid_ = false;
  std::unique_ptr<FramerateLock> render_lock_;
  std::unique_ptr<FramerateLock> blur_lock_;
  CameraPredictor predictor_;
  double smoothed_draw_time_ = 0;
  double smoothing_ = 0.9;
  double last_draw_time_ = 0;
  Stopwatch draw_watch_;
  size_t last_step_draws_ = 0;
};

}  // namespace quillora

#endif  // ENGINE_RENDERING_COMPOSITING_TRIPLE_BUFFERED_RENDERER_H_
