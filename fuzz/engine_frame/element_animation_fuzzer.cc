// Element animations of any ElementAnimation command: queued over a small
// scene and stepped frame by frame. Whatever the durations, curves and scale
// factors, every queue runs out when each animation has had the longest
// duration, and the 60 fps lock goes with the last of them.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/util/animation/element_animations.h"
#include "engine/util/animation/testing/fake_animation_scene.h"
#include "orvane/log_capture.h"

using namespace quillora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (orvane_platform::SetLogEcho(false), true);
  (void)quiet;
  proto::ElementAnimation message;
  if (!message.ParseFromArray(data, static_cast<int>(size))) return 0;
  size_t chain = 1;
  for (const proto::ElementAnimation* m = &message; m->has_next(); m = &m->next()) ++chain;

  auto scene = std::make_shared<testing::FakeAnimationScene>();
  scene->Add("A", glm::vec4(0.5f), glm::mat4(1.0f));
  scene->Add("B", glm::vec4(1.0f), glm::mat4(2.0f));
  // A host that ignores everything stands in for platform and listener.
  auto host = std::make_shared<GLHost>();
  auto frames = std::make_shared<FrameState>(host, host);
  auto animations = std::make_shared<AnimationController>(frames);
  auto elements = std::make_shared<ElementAnimationController>(animations);
  RunElementAnimation(message, scene, elements);

  Camera camera;
  auto frame = [&](double time) {
    frames->FrameStart(time);
    animations->Update();
    frames->FrameEnd(camera);
  };
  for (int i = 0; i < 8; ++i) frame(i * 0.125);
  // Each queued animation needs at most its first step, its last one a
  // longest duration later, and its removal.
  for (size_t i = 0; i < 3 * chain + 2; ++i) frame(1.0 + (i + 1.0) * kMaxElementAnimationS);
  if (animations->RunningCount() != 0 || animations->HoldsFramerateLock()) std::abort();
  orvane_platform::TakeLogRecords();
  return 0;
}
