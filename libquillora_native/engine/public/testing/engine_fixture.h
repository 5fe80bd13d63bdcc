// A headless engine on a pbuffer of the GL harness: a host that records what
// the engine tells it, a settable wall clock slotted into the service list,
// stroke bundles for the host to add, and frames drawn until a sequence point.
#ifndef ENGINE_PUBLIC_TESTING_ENGINE_FIXTURE_H_
#define ENGINE_PUBLIC_TESTING_ENGINE_FIXTURE_H_

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/public/listeners.h"
#include "engine/public/qengine.h"
#include "engine/public/testing/stroke_bundle.h"
#include "engine/rendering/compositing/testing/fake_clock.h"
#include "engine/rendering/strategy/rendering_strategy.h"
#include "engine/service/default_service_definitions.h"
#include "gl/egl_test_context.h"
#include "public/document/single_user_document.h"
#include "public/document/storage/in_memory_storage.h"

namespace quillora {
namespace testing {

class RecordingHost : public GLHost {
 public:
  void ElementAdded(const proto::ElementBundle& bundle, const std::string& below,
                    const proto::SourceDetails& source) override {
    added.push_back(bundle.uuid() + " below '" + below + "' origin " +
                    std::to_string(static_cast<int>(source.origin())));
  }
  void ElementsRemoved(const proto::ElementIdList& ids, const proto::SourceDetails&) override {
    for (const std::string& uuid : ids.uuid()) removed.push_back(uuid);
  }
  void ImageExportComplete(uint32_t width, uint32_t height, const std::vector<uint8_t>& rgba,
                           uint64_t) override {
    exports.push_back({width, height, rgba.size(),
                       rgba.size() <= kept_export_bytes ? rgba : std::vector<uint8_t>()});
  }
  void SequencePointReached(int32_t id) override { sequence_points.push_back(id); }
  void UndoRedoStateChanged(bool can_undo, bool can_redo) override {
    undo_redo.push_back({can_undo, can_redo});
  }
  void SetTargetFPS(uint32_t fps) override { target_fps.push_back(fps); }
  uint32_t GetTargetFPS() override { return fps; }
  void BindScreen() override {
    ++bind_screen_count;
    GLHost::BindScreen();
  }

  // Exports up to this size keep their pixels (by default 1 MiB; a test of
  // larger images raises it and drops the exports it has checked).
  static constexpr size_t kKeptExportBytes = size_t{1} << 20;
  size_t kept_export_bytes = kKeptExportBytes;
  struct Export {
    uint32_t width;
    uint32_t height;
    size_t bytes;
    std::vector<uint8_t> pixels;
  };
  uint32_t fps = 60;
  std::vector<std::string> added;
  std::vector<std::string> removed;
  std::vector<Export> exports;
  std::vector<int32_t> sequence_points;
  std::vector<std::pair<bool, bool>> undo_redo;
  std::vector<uint32_t> target_fps;
  int bind_screen_count = 0;
};

inline proto::Viewport Viewport(uint32_t width, uint32_t height, float ppi) {
  proto::Viewport viewport;
  viewport.set_width_px(width);
  viewport.set_height_px(height);
  viewport.set_ppi(ppi);
  return viewport;
}

inline proto::Rect ProtoRect(float xlow, float ylow, float xhigh, float yhigh) {
  proto::Rect r;
  r.set_xlow(xlow);
  r.set_ylow(ylow);
  r.set_xhigh(xhigh);
  r.set_yhigh(yhigh);
  return r;
}

class EngineTest : public ::testing::Test {
 protected:
  static constexpr int kSize = 100;

  void SetUp() override {
    ASSERT_TRUE(gl_.Create(width_, height_, depth_bits_)) << gl_.error();
  }

  // An engine on a width_ x height_ screen (kSize x kSize unless a test
  // changes them before SetUp) showing world (0, 0)-(width_, height_).
  void MakeEngine(RenderingStrategy strategy = RenderingStrategy::Direct,
                  std::shared_ptr<Document> document = nullptr) {
    if (document == nullptr) {
      document = std::make_shared<SingleUserDocument>(std::make_shared<InMemoryStorage>());
    }
    auto definitions = DefaultServiceDefinitions(strategy);
    definitions->Add(std::make_unique<ExistingServiceDefinition<WallClockInterface>>(clock_));
    engine_ = std::make_unique<QEngine>(host_, Viewport(width_, height_, 160), 7, std::move(document),
                                        std::move(definitions));
    proto::Command command;
    *command.mutable_page_bounds() = ProtoRect(0, 0, width_, height_);
    engine_->handleCommand(command);
    command.Clear();
    *command.mutable_camera_position() = ProtoRect(0, 0, width_, height_);
    engine_->handleCommand(command);
  }

  void Draw() {
    clock_->now += 1.0 / 60;
    engine_->draw(clock_->now);
  }

  // Frames until the host hears of sequence point `id` (the worker thread
  // finishes tasks in its own time); false after about five seconds.
  bool DrawUntilSequencePoint(int32_t id) {
    proto::Command command;
    command.mutable_sequence_point()->set_id(id);
    engine_->handleCommand(command);
    for (int i = 0; i < 500; ++i) {
      Draw();
      for (const int32_t reached : host_->sequence_points) {
        if (reached == id) {
          Draw();
          return true;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  // RGBA of the pixel at (x, y), y counted from the bottom.
  std::vector<int> Pixel(int x, int y) const {
    const std::vector<uint8_t> pixels = gl_.ReadPixels();
    const size_t at = (static_cast<size_t>(y) * width_ + x) * 4;
    return {pixels[at], pixels[at + 1], pixels[at + 2], pixels[at + 3]};
  }

  int width_ = kSize;
  int height_ = kSize;
  int depth_bits_ = 16;
  orv_testing::EglTestContext gl_;
  std::shared_ptr<FakeClock> clock_ = std::make_shared<FakeClock>();
  std::shared_ptr<RecordingHost> host_ = std::make_shared<RecordingHost>();
  std::unique_ptr<QEngine> engine_;
};

}  // namespace testing
}  // namespace quillora

#endif  // ENGINE_PUBLIC_TESTING_ENGINE_FIXTURE_H_
