/*
 * Renders the scene into a back buffer over as many frames as it takes, while the last finished
 * image stays on show from the front buffer. Update picks a camera and runs one step, which may
 * restart the pass, draws elements from back_list_ at cursor_ onward, and resolves back to front
 * once the list is done. Draw blits the front and paints new_elements_ over it, since the front
 * may lack them. Scene callbacks either queue an element there or clear back_started_, which makes
 * the next step begin a new pass.
 */
#include "engine/rendering/compositing/triple_buffered_renderer.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "engine/rendering/compositing/direct_renderer.h"
#include "engine/rendering/compositing/single_partition_renderer.h"
#include "engine/scene/types/rect_functions.h"
#include "engine/util/dbg/errors.h"
#include "engine/util/dbg/log.h"

namespace quillora {
namespace {

constexpr uint32_t kLockFps = 30;
constexpr double kSyncPointBudgetS = 2.0;

std::string KindText(ElementId id) {
  return (id.value() & 3u) == 1u ? std::string("POLY") : std::to_string(id.value() & 3u);
}

// Leaves out the low two bits, so values 5 and 6 compare as equal. Both inputs of set_difference
// must be sorted by this same order.
bool ValueLess(ElementId a, ElementId b) { return (a.value() >> 2) < (b.value() >> 2); }

// Whether `a` lies below `b` in the z-order; both must be in it. Two labels
// compared, without the z table, which a removal leaves to be rebuilt.
bool Below(ElementIndex<ElementId>& order, ElementId a, ElementId b) {
  ElementId pair[] = {b, a};
  order.Sort(std::begin(pair), std::end(pair));
  return pair[0] == a;
}

}  // namespace

// Exact comparison of the matrices: the smallest movement counts as a difference.
bool CamerasDiffer(const Camera& a, const Camera& b) {
  return a.world_to_ndc() != b.world_to_ndc();
}

std::unique_ptr<SceneGraphRenderer> CreateSceneGraphRenderer(RenderingStrategy strategy,
                                                             const SceneRendererDeps& deps) {
  if (strategy == RenderingStrategy::Direct) return std::make_unique<DirectRenderer>(deps);
  return std::make_unique<TripleBufferedRenderer>(deps);
}

void CameraPredictor::Observe(const Camera& camera, const Camera& last) {
  last_overlap_ = OverlapOf(last.VisibleWorldRect(), camera.VisibleWorldRect());
  overlap_ = static_cast<float>(overlap_smoothing_ * overlap_ +
                                (1 - overlap_smoothing_) * last_overlap_);
}

void CameraPredictor::Predict(const Camera& camera, Camera* out) const {
  out->CopyFrom(camera);
  // From an overlap of 0.93 up the camera is passed on unscaled. Below that the factor is half the
  // overlap but at least 0.3: an overlap of 0.8 gives 0.4, and one of 0.5 gives 0.3 rather than
  // 0.25.
  if (overlap_ < 0.93f) {
    out->Scale(std::max(0.5f * overlap_, 0.3f), camera.VisibleWorldRect().Center());
  }
}

TripleBufferedRenderer::TripleBufferedRenderer(const SceneRendererDeps& deps)
    : frame_state_(deps.frame_state),
      input_(deps.input),
      graph_(deps.graph),
      clock_(deps.clock),
      buffers_(deps.clock, deps.resources),
      element_renderer_(deps.resources),
      draw_watch_(deps.clock, false) {
  // Scene callbacks test elements against this query and can arrive once the listener is
  // registered, before a first pass has set it.
  back_query_.region = rect();
  graph_->RegisterListener(this);
}

TripleBufferedRenderer::~TripleBufferedRenderer() { graph_->UnregisterListener(this); }

void TripleBufferedRenderer::TakeRenderLock(const char* reason) {
  // Lets go of the old lock first, so that two are not held at once while the new one is acquired.
  render_lock_.reset();
  render_lock_ = frame_state_->AcquireFramerateLock(kLockFps, reason);
}

uint32_t TripleBufferedRenderer::BackZOf(ElementId id) const {
  const auto it = back_z_.find(id);
  // An unknown id gives 0 as well, the same as the bottom element of the pass.
  return it == back_z_.end() ? 0 : it->second;
}

void TripleBufferedRenderer::Draw(const Camera& camera, double draw_time) {
  QN_LOG(kLogCategoryRendering, "triple buffer draw request blitting to window: %s",
         camera.VisibleWorldRect().ToString().c_str());
  BlitEffect effect = BlitFilter{0};
  const Camera* last = frame_state_->GetLastFrameCamera();
  if (last != nullptr && CamerasDiffer(*last, camera)) {
    // Acquired once when the camera starts to move, kept through the following moving frames and
    // released by the first still one.
    if (blur_lock_ == nullptr) blur_lock_ = frame_state_->AcquireFramerateLock(kLockFps, "blurring");
    effect = BlitMotionBlur{
        RectToRectTransform(camera.VisibleWorldRect(), last->VisibleWorldRect())};
  } else {
    blur_lock_.reset();
  }
  // Until the first resolve the front holds nothing to show; a front without
  // storage (no Resize yet) is reported by the blit.
  if (front_valid_ || buffers_.front().fbo() == 0) buffers_.BlitFrontToWindow(camera, effect);
  draw_order_.assign(new_elements_.begin(), new_elements_.end());
  // The elements go straight to the screen, so overlapping ones must be drawn bottom first.
  graph_->element_index().Sort(draw_order_.begin(), draw_order_.end());
  {
    const ElementRenderer::Run run(element_renderer_);
    for (const ElementId id : draw_order_) {
      // Uses the time of the back pass, not draw_time, so an element does not change its look when
      // it moves from here into the back buffer.
      element_renderer_.Draw(id, *graph_, camera, back_frame_time_, glm::mat4(1.0f));
    }
  }
  for (const auto& drawable : graph_->Drawables()) drawable->Draw(camera, draw_time);
}

void TripleBufferedRenderer::Update(const Timer& timer, const Camera& camera, FrameTimeS time) {
  QN_LOG(kLogCategoryRendering, "triple buffer renderer updating");
  // When a whole pass is expected to fit in the time left, the real camera is used; otherwise the
  // step draws for a predicted one.
  const bool enough = smoothed_draw_time_ < timer.TimeRemaining();
  Camera step_camera;
  if (enough) {
    step_camera.CopyFrom(camera);
  } else {
    // Before the first frame end there is no last camera: the current one
    // stands in.
    const Camera* last = frame_state_->GetLastFrameCamera();
    predictor_.Observe(camera, last != nullptr ? *last : camera);
    predictor_.Predict(camera, &step_camera);
  }
  // With input active and time short, only every fifth frame works on the back buffer: counts 5
  // and 10 draw, 6 to 9 do not. Without a valid front nothing is skipped, as there is no image to
  // fall back on.
  const bool skip = front_valid_ && !enough && input_->active_stream_count() != 0 &&
                    frame_state_->GetFrameCount() % 5 != 0;
  last_step_draws_ = 0;
  if (skip) return;
  DrawBackStep(timer, step_camera, time);
  // The image was made for another view than the one asked for. The lock is taken after the step
  // because a resolve inside it may release the lock.
  if (CamerasDiffer(step_camera, camera)) TakeRenderLock("TBR update draw with different camera");
}

void TripleBufferedRenderer::DrawBackStep(const Timer& timer, const Camera& camera,
                                          FrameTimeS time) {
  if (camera.VisibleWorldRect() != buffers_.BackWindow()) {
    const float f = RestartFactor(buffers_.Overlap());
    // A pass for an outdated view is dropped if it is complete or has hardly begun; one further
    // along is finished first. With f at 0.5 and a smoothed time of 0.1 s, the limit is 0.4 * 0.1
    // = 0.04 s of drawing.
    if (BackComplete() || draw_watch_.Elapsed() < (0.2 + 0.4 * f) * smoothed_draw_time_) {
      back_started_ = false;
      TakeRenderLock("TBR !backEqCurrentWnd");
    }
  }
  // Runs only around the drawing, so the elapsed time adds up the steps of a pass without the
  // waits between frames.
  draw_watch_.Resume();
  const bool progressed = DrawToBack(timer, camera, time);
  draw_watch_.Pause();
  // A complete back with no progress is already in the front, so resolving again would gain
  // nothing. An invalid front is resolved regardless.
  if (!BackComplete() || (!progressed && front_valid_)) return;
  QN_LOG(kLogCategoryRendering, "tiled renderer completed back, resolving...");
  buffers_.Resolve();
  front_valid_ = true;
  // If the finished pass shows an older view, the lock stays for the pass that must follow.
  if (camera.VisibleWorldRect() == buffers_.BackWindow()) render_lock_.reset();
  last_draw_time_ = draw_watch_.Elapsed();
  smoothed_draw_time_ = smoothing_ * smoothed_draw_time_ + (1 - smoothing_) * last_draw_time_;
  draw_watch_.Reset();
}

bool TripleBufferedRenderer::DrawToBack(const Timer& timer, const Camera& camera,
                                        FrameTimeS time) {
  QN_LOG(kLogCategoryRendering, "tiled renderer drawing to back");
  buffers_.BindBack();
  bool progressed = false;
  if (!back_started_) {
    QN_LOG(kLogCategoryRendering, "tiled renderer clearing back buffer");
    if (back_camera_ == nullptr) back_camera_ = std::make_unique<Camera>();
    // Later steps of this pass draw with this copy, whatever camera they are given, so that one
    // image never mixes two views.
    back_camera_->CopyFrom(camera);
    back_query_ = VisibleRegionQuery(*back_camera_);
    back_query_.visibility_filter = 3;
    back_frame_time_ = time;
    buffers_.ClearBack(*back_camera_);
    draw_watch_.Reset();
    // What the view shows, bottom first, found through the scene's bounds
    // index: the cost follows the view, not the scene.
    back_list_ = graph_->ElementsIntersecting(back_query_);
    back_z_.clear();
    back_z_.reserve(back_list_.size());
    for (uint32_t z = 0; z < back_list_.size(); ++z) back_z_.emplace(back_list_[z], z);
    // new_elements_ is not cleared here: the front may still lack those elements, and Draw has to
    // paint them until this pass is complete.
    added_during_pass_.clear();
    cursor_ = 0;
    back_started_ = true;
    // An empty view counts as progress, so that the cleared buffer is resolved and replaces the
    // old image.
    progressed = back_list_.empty();
  }
  const ElementRenderer::Run run(element_renderer_);
  float cost = 0;
  while (cursor_ < back_list_.size()) {
    const ElementId id = back_list_[cursor_];
    float fraction = 0;
    if (element_renderer_.Draw(id, *graph_, *back_camera_, back_frame_time_, glm::mat4(1.0f),
                               &fraction)) {
      cost += ElementDrawCost(fraction);
      ++last_step_draws_;
    }
    // Moves on even when Draw turned the element down, or the pass would never get past it.
    ++cursor_;
    progressed = true;
    // Time is checked only once the cost exceeds 4, so a step that starts with no time left still
    // gets some work done.
    if (cost > 4 && timer.TimeRemaining() < 0) break;
  }
  // Also reached by steps that find the list already finished, which is how elements added on top
  // enter the back without a restart.
  if (cursor_ >= back_list_.size()) {
    const size_t before = back_list_.size();
    TransferNewElements();
    progressed = progressed || back_list_.size() != before;
  }
  return progressed;
}

void TripleBufferedRenderer::TransferNewElements() {
  to_transfer_.clear();
  // A pass begun after an element was added may already hold it, so only ids missing from the list
  // are kept. With fresh values 4, 8, 12 and 8 held, 4 and 12 remain.
  if (new_elements_.size() >= kSetDifferenceThreshold) {
    std::vector<ElementId> fresh(new_elements_.begin(), new_elements_.end());
    std::vector<ElementId> held(back_list_);
    std::sort(fresh.begin(), fresh.end(), ValueLess);
    std::sort(held.begin(), held.end(), ValueLess);
    std::set_difference(fresh.begin(), fresh.end(), held.begin(), held.end(),
                        std::back_inserter(to_transfer_), ValueLess);
  } else {
    // back_z_ holds exactly the ids of back_list_: asking it finds what a
    // walk of the list would, without a cost growing with the scene.
    for (const ElementId id : new_elements_) {
      if (back_z_.count(id) == 0) to_transfer_.push_back(id);
    }
  }
  // Neither branch yields z-order, and back_list_ must stay bottom first as the ids are appended.
  graph_->element_index().Sort(to_transfer_.begin(), to_transfer_.end());
  for (const ElementId id : to_transfer_) {
    if (!element_renderer_.Draw(id, *graph_, *back_camera_, back_frame_time_, glm::mat4(1.0f))) {
      continue;
    }
    QN_LOG(kLogCategoryRendering, "transferring id %s from newelements to the backbuffer",
           id.ToString().c_str());
    ++last_step_draws_;
    // The size before the push is the element's position: with ten held, the new one gets 10.
    // back_z_ and back_list_ must change together.
    back_z_[id] = static_cast<uint32_t>(back_list_.size());
    back_list_.push_back(id);
  }
  new_elements_.clear();
  // Keeps the pass complete; a cursor left at the old end would draw the appended elements a
  // second time.
  cursor_ = back_list_.size();
  // With the pass complete, no mutation asks where an element was.
  added_during_pass_.clear();
}

void TripleBufferedRenderer::Resize(glm::ivec2 size) {
  buffers_.Resize(size);
  back_list_.clear();
  back_z_.clear();
  added_during_pass_.clear();
  cursor_ = 0;
  back_started_ = false;
  // Keeps the next update from being skipped and Draw from blitting the front until a pass has
  // been resolved at the new size.
  front_valid_ = false;
  TakeRenderLock("TBR resize");
}

void TripleBufferedRenderer::Invalidate() {
  TakeRenderLock("TBR invalidate");
  // Only the flag changes: the front stays on show, and the list, cursor and query keep their
  // values until DrawToBack starts the new pass.
  back_started_ = false;
}

void TripleBufferedRenderer::SyncPoint(const Camera& camera, FrameTimeS time) {
  // A single step with a long budget, without the prediction and the skipping that Update applies.
  DrawBackStep(Timer(clock_, kSyncPointBudgetS), camera, time);
  if (!BackComplete()) {
    QN_LOG(kLogCategoryWarning, "giving up on tbr sync point after %.2f seconds",
           kSyncPointBudgetS);
  }
  frame_state_->Poke();
}

bool TripleBufferedRenderer::AdditionInvalidates(ElementId id) {
  if (back_list_.empty()) return false;
  if (!back_started_) return true;
  ElementIndex<ElementId>& order = graph_->element_index();
  // Compared with the top of the list, not with the cursor, because a transfer can only append.
  // With a and c held, an element between them restarts the pass even if c is not drawn yet; one
  // above c can wait.
  const ElementId last = back_list_.back();
  bool invalidates;
  if (order.Contains(id) && order.Contains(last)) {
    invalidates = Below(order, id, last);
  } else {
    // Reported by the z table.
    invalidates = order.ZIndexOf(id) < order.ZIndexOf(last);
  }
  QN_LOG(kLogCategoryRendering,
         "tbr saw addition of %s, invalidating is: %s. (last composited: %s)",
         id.ToString().c_str(), invalidates ? "true" : "false", last.ToString().c_str());
  return invalidates;
}

void TripleBufferedRenderer::OnElementAdded(SceneGraph* graph, ElementId id) {
  // Recorded even when the element is out of view, since a later move may bring it in while this
  // pass is still running.
  if (cursor_ < back_list_.size()) added_during_pass_.insert(id);
  ShowElement(graph, id);
}

void TripleBufferedRenderer::ShowElement(SceneGraph* graph, ElementId id) {
  if (!graph->ElementIntersects(id, back_query_)) {
    QN_LOG(kLogCategoryRendering,
           "tbr saw addition of %s, but the visibility test didn't pass. Ignoring.",
           id.ToString().c_str());
    return;
  }
  QN_LOG(kLogCategoryRendering, "tbr adding %s, id %s ", KindText(id).c_str(),
         id.ToString().c_str());
  // Queued even if the pass restarts below, so that Draw shows the element at once over the old
  // front.
  new_elements_.insert(id);
  TakeRenderLock("TBR onElementAdded");
  if (AdditionInvalidates(id)) Invalidate();
}

void TripleBufferedRenderer::RemoveElement(ElementId id) {
  QN_LOG(kLogCategoryRendering, "tbr removing element id %s", id.ToString().c_str());
  // An element still queued is dropped without a restart. Any other removal restarts the pass,
  // even if the pass never held the element.
  if (new_elements_.erase(id) == 0) Invalidate();
  TakeRenderLock("TBR onElementRemoved");
}

void TripleBufferedRenderer::OnElementsRemoved(SceneGraph*, const std::vector<ElementId>& ids) {
  for (const ElementId id : ids) RemoveElement(id);
}

// Whether the element lay below the next one the pass draws, in the order
// the pass began with; false for elements that were not in the scene then.
// Elements keep their order among themselves while in the scene, so the
// labels of the z-order answer for an element the pass does not draw.
bool TripleBufferedRenderer::IsBehindDrawPosition(ElementId id) const {
  // Everything has been drawn, so any change needs a new pass.
  if (cursor_ >= back_list_.size()) return true;
  const auto it = back_z_.find(id);
  // With the cursor at 16, position 5 is already drawn and gives true; position 20 is still to
  // come and gives false.
  if (it != back_z_.end()) return it->second < cursor_;
  if (added_during_pass_.count(id) != 0) return false;
  ElementIndex<ElementId>& order = graph_->element_index();
  if (!order.Contains(id)) return false;
  const ElementId next = back_list_[cursor_];
  if (order.Contains(next)) return Below(order, id, next);
  // The next one has left the scene since: the nearest ones of the pass
  // still in it on either side place the element, unless it lies between
  // them, where it counts as behind, so that the pass restarts.
  for (size_t i = cursor_ + 1; i < back_list_.size(); ++i) {
    if (!order.Contains(back_list_[i])) continue;
    if (Below(order, back_list_[i], id)) return false;
    break;
  }
  return true;
}

void TripleBufferedRenderer::OnElementsMutated(SceneGraph* graph,
                                               const std::vector<ElementMutationData>& mutations) {
  bool invalidate = false;
  for (const ElementMutationData& m : mutations) {
    const ElementId id = m.after.id;
    // Visible is not enough: the element must also be queued or held by the pass. One that lay
    // outside the view thus counts as not shown, and moving it in is treated as an addition.
    const bool was_shown = VisibilityMatches(m.before.visibility, 3) &&
                           (new_elements_.count(m.before.id) != 0 ||
                            back_z_.count(m.before.id) != 0);
    const bool is_shown = graph->ElementIntersects(id, back_query_);
    if (was_shown && !is_shown) {
      QN_LOG(kLogCategoryRendering, "tbr saw visibility mutation of %s. Treating as a remove",
             id.ToString().c_str());
      RemoveElement(id);
    } else if (is_shown && !was_shown) {
      QN_LOG(kLogCategoryRendering, "tbr saw visibility mutation of %s. Treating as a add",
             id.ToString().c_str());
      ShowElement(graph, id);
    }
    if (!invalidate && is_shown &&
        (m.before.transform != m.after.transform ||
         m.before.color_multiplier != m.after.color_multiplier ||
         m.before.color_addend != m.after.color_addend)) {
      // An element not yet reached needs no restart, because the pass will draw it in its new
      // state.
      invalidate = IsBehindDrawPosition(id);
    }
  }
  // Done once after the loop, however many of the changes lay behind the draw position.
  if (invalidate) Invalidate();
}

}  // namespace quillora
