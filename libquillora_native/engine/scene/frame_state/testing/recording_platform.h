// A platform for tests of framerate lock holders: keeps every rate the frame
// state sends and, when given a log, writes rates and image requests into it
// in the order they come.
#ifndef ENGINE_SCENE_FRAME_STATE_TESTING_RECORDING_PLATFORM_H_
#define ENGINE_SCENE_FRAME_STATE_TESTING_RECORDING_PLATFORM_H_

#include <cstdint>
#include <string>
#include <vector>

#include "engine/public/listeners.h"

namespace quillora {
namespace testing {

class RecordingPlatform : public IPlatform {
 public:
  explicit RecordingPlatform(std::vector<std::string>* log = nullptr) : log_(log) {}
  void SetTargetFPS(uint32_t fps) override {
    sent.push_back(fps);
    if (log_ != nullptr) log_->push_back("fps " + std::to_string(fps));
  }
  uint32_t GetTargetFPS() override { return sent.empty() ? 0 : sent.back(); }
  void BindScreen() override {}
  void RequestImage(const std::string& uri) override {
    if (log_ != nullptr) log_->push_back("request " + uri);
  }
  std::string GetPlatformId() override { return std::string(); }

  std::vector<uint32_t> sent;

 private:
  std::vector<std::string>* log_;
};

}  // namespace testing
}  // namespace quillora

#endif  // ENGINE_SCENE_FRAME_STATE_TESTING_RECORDING_PLATFORM_H_
