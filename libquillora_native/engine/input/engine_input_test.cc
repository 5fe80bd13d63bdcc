// Touch input through a whole engine on the GL harness: samples that are not
// finite and gestures to far points must leave no stream open, no frame rate
// asked for and no unusable camera behind, and report nothing to the host.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/camera/camera.h"
#include "engine/public/testing/engine_fixture.h"
#include "engine/util/dbg/testing/report_capture.h"

namespace quillora {
namespace {

using testing::EngineTest;
using testing::ReportCapture;

constexpr uint32_t kDown = 8 | 1;
constexpr uint32_t kMove = 1;
constexpr uint32_t kUp = 16;
// Lines that one input call or one frame may log.
constexpr size_t kMaxLinesPerCall = 3;

bool AllFinite(const glm::mat4& m) {
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 4; ++r) {
      if (!std::isfinite(m[c][r])) return false;
    }
  }
  return true;
}

class EngineInputTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    MakeEngine();
    capture_.TakeTexts();
  }

  // One host sample of a finger; each call may log a few lines and report
  // nothing (a report is a host exception).
  void Touch(int id, uint32_t flags, double time, float x, float y) {
    engine_->dispatchInput(2, id, flags, time, x, y, 0, 1, 0, 0);
    CheckCall("input");
  }

  void Frame() {
    Draw();
    CheckCall("frame");
  }

  void CheckCall(const char* what) {
    const std::vector<std::string> lines = capture_.TakeTexts();
    EXPECT_LE(lines.size(), kMaxLinesPerCall) << what << ": " << lines[0];
    for (const std::string& line : lines) {
      EXPECT_EQ(line.find("Duplicate down"), std::string::npos) << line;
      log_.push_back(line);
    }
    EXPECT_EQ(capture_.TakeReports(), 0) << what;
  }

  // A horizontal stroke of finger `id` at height y; the up's x is `up_x`.
  void Stroke(int id, float y, double t0, float up_x = 80, double up_time = -1) {
    Touch(id, kDown, t0, 20, y);
    for (int i = 1; i <= 6; ++i) Touch(id, kMove, t0 + i / 60.0, 20 + 10 * i, y);
    Touch(id, kUp, up_time < 0 ? t0 + 7 / 60.0 : up_time, up_x, y);
  }

  // Frames until the sequence point, then until the engine asks for no more
  // frames; false when it never rests.
  bool DrawUntilRest(int32_t id) {
    if (!DrawUntilSequencePoint(id)) return false;
    CheckCall("frames");
    for (int i = 0; i < 120; ++i) {
      Frame();
      if (!host_->target_fps.empty() && host_->target_fps.back() == 0) return true;
    }
    return false;
  }

  Camera& camera() { return *engine_->root_controller().services().Get<Camera>(); }

  ReportCapture capture_;
  std::vector<std::string> log_;
};

// An up that is not finite still ends its finger's stream: the stroke of
// another finger becomes an element, the engine comes to rest, and the same
// finger's next stroke is a line of its own.
TEST_F(EngineInputTest, ANonFiniteUpEndsItsStroke) {
  struct Case {
    const char* name;
    float up_x;
    double up_time;
  };
  const Case cases[] = {
      {"x NaN", NAN, -1},
      {"x infinite", INFINITY, -1},
      {"time NaN", 80, NAN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host_->added.clear();
    host_->sequence_points.clear();
    Stroke(1, 50, 1.0, c.up_x, c.up_time);
    Stroke(2, 30, 2.0);
    Stroke(1, 70, 3.0);
    EXPECT_TRUE(DrawUntilRest(90));
    EXPECT_EQ(host_->added.size(), 3u);
  }
}

// A pinch to a far point stops at the last usable camera: the view stays as
// it was, nothing is reported, and a stroke afterwards draws.
TEST_F(EngineInputTest, APinchToAFarPointKeepsTheView) {
  struct Case {
    const char* name;
    float second_x;  // where the second finger lands
    float far_x;     // and where it goes
  };
  const Case cases[] = {
      {"from one point to 1e12", 50, 1e12f},
      {"from one point to 1e30", 50, 1e30f},
      {"from 40 apart to 1e12", 90, 1e12f},
      {"from 40 apart to 1e30", 90, 1e30f},
      {"from 40 apart to 3e38", 90, 3e38f},
  };
  const glm::mat4 start = camera().world_to_screen();
  double t = 1.0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Touch(1, kDown, t, 50, 50);
    Touch(2, kDown, t + 0.01, c.second_x, 50);
    Touch(2, kMove, t + 0.03, c.far_x, 50);
    EXPECT_EQ(camera().world_to_screen(), start);
    Touch(2, kUp, t + 0.07, c.far_x, 50);
    Touch(1, kUp, t + 0.08, 50, 50);
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_EQ(camera().world_to_screen(), start);
    EXPECT_TRUE(AllFinite(camera().screen_to_world()));

    const size_t before = host_->added.size();
    Stroke(3, 30, t + 1.0);
    EXPECT_TRUE(DrawUntilRest(91));
    EXPECT_EQ(host_->added.size(), before + 1);
    EXPECT_EQ(camera().world_to_screen(), start);
    t += 2.0;
  }
}

}  // namespace
}  // namespace quillora
