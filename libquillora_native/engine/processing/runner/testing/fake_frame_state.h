// A frame state for tests of background work: counts held framerate
// requests by rate and reason, keeps sequence points, and has a settable
// frame time.
#ifndef ENGINE_PROCESSING_RUNNER_TESTING_FAKE_FRAME_STATE_H_
#define ENGINE_PROCESSING_RUNNER_TESTING_FAKE_FRAME_STATE_H_

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/processing/runner/frame_state_access.h"

namespace quillora {
namespace testing {

class FakeFrameState : public IFrameStateAccess {
 public:
  util::unique_void_ptr AcquireFramerateLock(uint32_t fps, const std::string& reason) override {
    auto key = std::make_pair(fps, reason);
    ++held_[key];
    ++acquired_;
    return util::make_unique_void(new Release(this, key));
  }
  double GetFrameTime() const override { return frame_time; }
  void AddSequencePoint(int32_t sequence_id) override { sequence_points.push_back(sequence_id); }

  // Requests held now for that rate and reason.
  int Held(uint32_t fps, const std::string& reason) const {
    const auto found = held_.find({fps, reason});
    return found == held_.end() ? 0 : found->second;
  }
  int acquired() const { return acquired_; }

  double frame_time = 0;
  std::vector<int32_t> sequence_points;

 private:
  using Key = std::pair<uint32_t, std::string>;
  struct Release {
    Release(FakeFrameState* s, Key k) : state(s), key(std::move(k)) {}
    ~Release() { --state->held_[key]; }
    FakeFrameState* state;
    Key key;
  };
  std::map<Key, int> held_;
  int acquired_ = 0;
};

}  // namespace testing
}  // namespace quillora

#endif  // ENGINE_PROCESSING_RUNNER_TESTING_FAKE_FRAME_STATE_H_
