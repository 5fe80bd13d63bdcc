// Arbitrary sample sequences from the host through the input dispatch, the
// input modeller and the line tool, drawn on a real GL context. Whatever the
// samples, every handed-over mesh must index inside its vertices, a sample
// out of contact (an up, finite or not) leaves its stream closed, and after
// the pending streams are cancelled no stream or line is left.
//
// Input: a brush byte (the host's brush type 1 to 9), then 16-byte samples:
// id byte (mod 4), type byte (mod 4), flags (uint16), x, y and the time step
// (floats, taken as they are, NaN included).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "engine/public/listeners.h"
#include "engine/scene/page/page_bounds.h"
#include "engine/scene/page/page_properties_notifier.h"
#include "engine/realtime/line_tool.h"
#include "engine/realtime/testing/recording_line_sink.h"
#include "engine/rendering/gl_managers/testing/fake_frame_end_source.h"
#include "engine/util/dbg/testing/quiet_engine.h"
#include "gl/egl_test_context.h"

namespace {

using namespace quillora;

constexpr size_t kRecord = 16;
constexpr size_t kMaxSamples = 600;

using quillora::testing::Check;

struct World {
  World() {
    quillora::testing::QuietEngine();
    // The dispatch logs every packet it has to correct, which arbitrary
    // samples nearly all are.
    quillora::testing::DropEngineLogLines();
    Check(gl.Create(64, 64));
    platform = std::make_shared<GLHost>();
    resources = std::make_shared<GLResourceManager>(
        platform, std::make_shared<quillora::testing::FakeFrameEndSource>());
    camera.SetScreenDim({64, 64});
    camera.SetWorldWindow(rect::FromCorners({0, 0}, {64, 64}));
  }
  orv_testing::EglTestContext gl;
  std::shared_ptr<GLHost> platform;
  std::shared_ptr<GLResourceManager> resources;
  Camera camera;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static World* world = new World();
  if (size < 1) return 0;
  auto dispatch = std::make_shared<input::InputDispatch>(nullptr);
  auto sink = std::make_shared<RecordingLineSink>();
  auto page = std::make_shared<PageBounds>(
      std::make_shared<PagePropertiesNotifier>(std::make_shared<GLHost>()));
  auto tool = std::make_unique<LineTool>(dispatch, world->resources, sink,
                                         std::make_shared<input::PhysicsInputModeler>(),
                                         std::make_shared<LineModifierFactory>(page), page);
  tool->SetBrushParams(BrushParams::ForBrushType(data[0] % 10));
  double time = 1.0;
  const size_t n = std::min((size - 1) / kRecord, kMaxSamples);
  for (size_t i = 0; i < n; ++i) {
    const uint8_t* r = data + 1 + i * kRecord;
    input::InputData d;
    d.id = r[0] % 4;
    d.type = r[1] % 4;
    uint16_t flags;
    float v[3];
    std::memcpy(&flags, r + 2, 2);
    std::memcpy(v, r + 4, 12);
    d.flags = flags;
    d.worldPos = d.screenPos = glm::vec2(v[0], v[1]);
    d.cmPos = d.screenPos * (2.54f / 160);
    time += v[2];
    d.time = time;
    d.pressure = 0.5f;
    dispatch->Dispatch(world->camera, d);
    // (A down out of contact is repaired into contact.)
    if (d.Get(input::TUp) || (!d.Get(input::InContact) && !d.Get(input::TDown))) {
      Check(!dispatch->has_active_stream(d.id));
    }
    if (i % 64 == 63) {
      tool->Update(world->camera, time);
      tool->Draw(world->camera, time);
    }
  }
  dispatch->DispatchPending(world->camera);
  Check(dispatch->active_stream_count() == 0);
  Check(!tool->line_active());
  for (const RecordingLineSink::Line& line : sink->accepted) {
    Check(line.mesh.idx.size() % 3 == 0);
    for (uint16_t k : line.mesh.idx) Check(k < line.mesh.verts.size());
  }
  quillora::testing::ForgetLogs();
  return 0;
}
