/*
 * Draws a list of elements into a back image over as many updates as the time budget needs, then
 * makes the finished image the one shown. A cursor keeps the place in the list between updates,
 * and each pass keeps the camera and frame time of its start, so an image is never mixed from two
 * views. SetData, Resize and Invalidate only ask for a restart; the next Update that has a
 * partition carries it out.
 */
#include "engine/rendering/compositing/single_partition_renderer.h"

#include <algorithm>
#include <utility>

#include "engine/util/dbg/errors.h"
#include "engine/util/dbg/log.h"

namespace quillora {

std::string PartitionData::ToString() const {
  return StringPrintf("id: %u, size: %zu", id, ids.size());
}

float ElementDrawCost(float screen_fraction) {
  return 0.25f + 0.75f * std::clamp(screen_fraction / 0.4f, 0.0f, 1.0f);
}

// Both differences are negative below 0.8: an overlap of 0.45 gives -0.35 / -0.7 = 0.5.
float RestartFactor(float overlap) { return std::clamp((overlap - 0.8f) / -0.7f, 0.0f, 1.0f); }

SinglePartitionRenderer::SinglePartitionRenderer(std::shared_ptr<WallClockInterface> clock,
                                                 std::shared_ptr<GLResourceManager> resources,
                                                 bool keep_samples)
    : keep_samples_(keep_samples),
      buffers_(clock, resources, keep_samples),
      draw_watch_(clock, true),
      element_renderer_(resources) {}

void SinglePartitionRenderer::SetData(PartitionData data) {
  data_ = std::move(data);
  QN_LOG(kLogCategoryRendering, "Partition renderer %p assigned data %s",
         static_cast<void*>(this), data_.ToString().c_str());
  // Set before Invalidate, which turns only kComplete into kOutOfDate: the new list starts with no
  // result, so DrawPartition refuses to show the old list's image for it.
  state_ = kNoResult;
  cursor_ = 0;
  Invalidate();
}

void SinglePartitionRenderer::Resize(glm::ivec2 size) {
  buffers_.Resize(size);
  Invalidate();
}

void SinglePartitionRenderer::Invalidate() {
  QN_LOG(kLogCategoryRendering, "PartitionData renderer invalidating inprogress back buffer");
  restart_ = true;
  if (state_ == kComplete) state_ = kOutOfDate;
  UpdateFramelocks();
}

int SinglePartitionRenderer::Update(const Timer& timer, const Camera& camera,
                                    const SceneGraph& graph, FrameTimeS time) {
  if (data_.id == 0) {
    UpdateFramelocks();
    return state_;
  }
  const rect window = camera.VisibleWorldRect();
  if (window != buffers_.BackWindow()) {
    if (state_ == kComplete) state_ = kOutOfDate;
    const float f = RestartFactor(buffers_.Overlap());
    // A finished pass restarts at once; one in progress restarts only while it has used little of
    // the usual draw time. With a usual time of 1.0 and f = 0.5 the limit is 0.4: a pass at 0.3
    // starts over, one at 0.5 goes on with its old camera.
    if (cursor_ >= data_.ids.size() ||
        draw_watch_.Elapsed() < (0.2 + 0.4 * f) * smoothed_draw_time_) {
      restart_ = true;
    }
  }
  bool restarted = false;
  if (restart_) {
    QN_LOG(kLogCategoryRendering, "PartitionData renderer restarting back");
    cursor_ = 0;
    back_camera_.CopyFrom(camera);
    back_frame_time_ = time;
    if (back_clear_) {
      buffers_.ClearBackWith(camera, back_clear_);
    } else {
      buffers_.ClearBack(camera);
    }
    restart_ = false;
    restarted = true;
  }
  size_t drawn = 0;
  if (state_ != kComplete) drawn = DrawToBack(timer, graph);
  // Something must have happened in this update, or a result already complete would be resolved
  // again. `restarted` covers an empty list, which draws nothing yet has to deliver its cleared
  // image.
  if (cursor_ >= data_.ids.size() && (drawn > 0 || restarted)) {
    QN_LOG(kLogCategoryRendering, "PartitionData renderer blitting inprogress backToFront");
    if (unresolved_back() == nullptr) buffers_.Resolve();
    if (window == buffers_.BackWindow()) {
      state_ = kComplete;
    } else {
      // The pass ended with an older view: its image can be shown, but the restart asked for here
      // redraws it for the current one.
      state_ = kOutOfDate;
      Invalidate();
    }
    last_draw_time_ = draw_watch_.Elapsed();
    smoothed_draw_time_ = smoothing_ * smoothed_draw_time_ + (1 - smoothing_) * last_draw_time_;
    draw_watch_.Reset();
  }
  UpdateFramelocks();
  return state_;
}

size_t SinglePartitionRenderer::DrawToBack(const Timer& timer, const SceneGraph& graph) {
  draw_watch_.Resume();
  QN_LOG(kLogCategoryRendering, "PartitionData renderer drawing to back");
  buffers_.BindBack();
  size_t passed = 0;
  float cost = 0;
  {
    const ElementRenderer::Run run(element_renderer_);
    while (cursor_ < data_.ids.size()) {
      const ElementId id = data_.ids[cursor_];
      float fraction = 0;
      if (element_renderer_.Draw(id, graph, back_camera_, back_frame_time_, glm::mat4(1.0f),
                                 &fraction)) {
        cost += ElementDrawCost(fraction);
      }
      ++cursor_;
      ++passed;
      // Both must hold to stop, so a step passes at least three full-cost elements even with no
      // time left. Elements whose Draw returns false add no cost but still move the cursor.
      if (cost > 2 && timer.TimeRemaining() < 0) break;
    }
  }
  draw_watch_.Pause();
  return passed;
}

bool SinglePartitionRenderer::DrawPartition(const Camera& camera, const SceneGraph& /*graph*/,
                                            const BlitEffect& effect, const glm::mat4& transform,
                                            const std::vector<PixelBox>* scissors) {
  if (state_ == kNoResult) {
    QN_LOG(kLogCategoryRendering, "attempting to draw a partition, but result is not complete! (%s)",
           data_.ToString().c_str());
    return false;
  }
  QN_LOG(kLogCategoryRendering, "partition renderer drawing partition %s", data_.ToString().c_str());
  buffers_.BlitFrontTransformed(camera, effect, buffers_.FrontWindow(), transform, scissors);
  return true;
}

void SinglePartitionRenderer::EnableFramerateLocks(std::shared_ptr<FrameState> frame_state) {
  QN_EXPECT(frame_state != nullptr);
  if (frame_state == nullptr) return;
  frame_state_ = std::move(frame_state);
  locks_enabled_ = true;
  UpdateFramelocks();
}

void SinglePartitionRenderer::DisableFramerateLocks() {
  lock_.reset();
  frame_state_.reset();
  locks_enabled_ = false;
  UpdateFramelocks();
}

void SinglePartitionRenderer::UpdateFramelocks() {
  if (!locks_enabled_ || state_ == kComplete || data_.id == 0) {
    lock_.reset();
    return;
  }
  QN_EXPECT(frame_state_ != nullptr);
  if (frame_state_ == nullptr) return;
  // Released first, so that two locks are never held at once; the assignment alone would acquire
  // the new one before dropping the old.
  lock_.reset();
  lock_ = frame_state_->AcquireFramerateLock(30, "1-partition renderer valid and incomplete");
}

}  // namespace quillora
