/*
 * Held rates sit in a multiset whose largest entry is the target. AcquireFramerateLock inserts an
 * entry and the lock's destructor takes it out through ReleaseFramerateLock. Both end in
 * UpdateFramerate, which skips a rate the host already has, while FrameEnd calls NotifyFramerate
 * directly and so sends regardless. Between FrameStart and FrameEnd, in_frame_ holds every send
 * back.
 */
#include "engine/scene/frame_state/frame_state.h"

#include <utility>

#include "engine/util/dbg/errors.h"
#include "engine/util/dbg/log.h"

namespace quillora {

FramerateLock::FramerateLock(FrameState* frame_state, uint32_t rate, std::string reason)
    : frame_state_(frame_state), rate_(rate), reason_(std::move(reason)) {}

FramerateLock::~FramerateLock() { frame_state_->ReleaseFramerateLock(rate_, reason_); }

FrameState::FrameState(std::shared_ptr<IPlatform> platform,
                       std::shared_ptr<IEngineListener> engine_listener)
    : platform_(std::move(platform)),
      engine_listener_(std::move(engine_listener)),
      listeners_(std::make_shared<EventDispatch<FrameEndListener>>()) {}

// The poke lock goes first: it calls back into the members below it.
FrameState::~FrameState() { poke_lock_.reset(); }

uint32_t FrameState::GetTargetFramerate() const {
  // The set sorts ascending, so its last entry is the maximum: with 30, 30 and 60 held this gives
  // 60.
  return min_framerate_locks_.empty() ? 0 : *min_framerate_locks_.rbegin();
}

void FrameState::NotifyFramerate() {
  // Returning before last_sent_rate_ changes keeps it equal to what the host was really told.
  if (in_frame_) return;
  const uint32_t rate = GetTargetFramerate();
  platform_->SetTargetFPS(rate);
  last_sent_rate_ = rate;
}

void FrameState::UpdateFramerate() {
  if (GetTargetFramerate() == last_sent_rate_) return;
  NotifyFramerate();
}

std::unique_ptr<FramerateLock> FrameState::AcquireFramerateLock(uint32_t rate, std::string reason) {
  thread_checker_.Check();
  min_framerate_locks_.insert(rate);
  UpdateFramerate();
  QN_LOG(kLogCategoryFrameState,
         "acquiring framerate for %s: %u -- current min is: %u -- (%zu locks)", reason.c_str(),
         rate, GetTargetFramerate(), min_framerate_locks_.size());
  // The reason is moved only here, after the log line has read it.
  return std::make_unique<FramerateLock>(this, rate, std::move(reason));
}

void FrameState::ReleaseFramerateLock(uint32_t rate, const std::string& reason) {
  thread_checker_.Check();
  const auto f = min_framerate_locks_.find(rate);
  QN_EXPECT(f != min_framerate_locks_.end());
  if (f == min_framerate_locks_.end()) return;
  // Erasing by iterator removes a single entry; erasing by value would also drop the equal rates
  // of other locks.
  min_framerate_locks_.erase(f);
  UpdateFramerate();
  QN_LOG(kLogCategoryFrameState,
         "releasing framerate taken for %s: %u -- current min is: %u -- (%zu locks)",
         reason.c_str(), rate, GetTargetFramerate(), min_framerate_locks_.size());
}

void FrameState::Poke() {
  thread_checker_.Check();
  if (poke_lock_ != nullptr) return;
  poke_lock_ = AcquireFramerateLock(kPokeRate, "poke");
  UpdateFramerate();
}

void FrameState::FrameStart(double frame_time) {
  thread_checker_.Check();
  in_frame_ = true;
  ++frame_count_;
  previous_frame_time_ = frame_time_;
  frame_time_ = frame_time;
  // With in_frame_ already set, dropping the poke lowers the target without sending it.
  poke_lock_.reset();
}

void FrameState::FrameEnd(const Camera& camera) {
  thread_checker_.Check();
  // Must be cleared before NotifyFramerate, which would otherwise return without sending.
  in_frame_ = false;
  auto kept = std::make_unique<Camera>();
  kept->CopyFrom(camera);
  last_frame_camera_ = std::move(kept);
  listeners_->Send(&FrameEndListener::OnFrameEnd);
  NotifyFramerate();
  // Taken out first: a listener may add the next frame's points meanwhile.
  const std::vector<int32_t> reached = std::move(reached_sequence_points_);
  reached_sequence_points_.clear();
  for (int32_t id : reached) engine_listener_->SequencePointReached(id);
}

void FrameState::AddReachedSequencePoint(int32_t id) {
  thread_checker_.Check();
  reached_sequence_points_.push_back(id);
}

void FrameState::RegisterListener(FrameEndListener* listener) {
  thread_checker_.Check();
  listener->RegisterOnDispatch(listeners_);
}

}  // namespace quillora
