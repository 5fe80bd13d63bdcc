// Arbitrary host command bytes to a headless engine on the surfaceless GL
// display: whatever parses runs through every handler and a frame is drawn.
// The engine is remade every 64 inputs, so the scene stays small.
//
// The harness caps two sizes that are the host's to choose and only cost
// memory and time: screens above 256 pixels a side and exports above 128
// pixels are cut down before the command runs.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "engine/public/listeners.h"
#include "engine/public/qengine.h"
#include "engine/rendering/compositing/testing/fake_clock.h"
#include "engine/service/default_service_definitions.h"
#include "engine/util/dbg/testing/quiet_engine.h"
#include "gl/egl_test_context.h"
#include "proto/qengine.sx.h"
#include "public/document/single_user_document.h"
#include "public/document/storage/in_memory_storage.h"

namespace {

using namespace quillora;

constexpr int kRunsPerEngine = 64;

struct World {
  World() {
    quillora::testing::QuietEngine();
    if (!gl.Create(64, 64)) std::abort();
  }

  QEngine& Engine() {
    if (engine == nullptr || ++runs > kRunsPerEngine) {
      engine.reset();
      runs = 0;
      auto definitions = DefaultServiceDefinitions(RenderingStrategy::Direct);
      definitions->Add(std::make_unique<ExistingServiceDefinition<WallClockInterface>>(clock));
      proto::Viewport viewport;
      viewport.set_width_px(64);
      viewport.set_height_px(64);
      viewport.set_ppi(160);
      engine = std::make_unique<QEngine>(
          std::make_shared<GLHost>(), viewport, 1,
          std::make_shared<SingleUserDocument>(std::make_shared<InMemoryStorage>()),
          std::move(definitions));
    }
    return *engine;
  }

  orv_testing::EglTestContext gl;
  std::shared_ptr<quillora::testing::FakeClock> clock =
      std::make_shared<quillora::testing::FakeClock>();
  std::unique_ptr<QEngine> engine;
  int runs = 0;
};

void CapSizes(proto::Command* command) {
  if (command->has_viewport()) {
    proto::Viewport* viewport = command->mutable_viewport();
    if (viewport->width_px() > 256) viewport->set_width_px(256);
    if (viewport->height_px() > 256) viewport->set_height_px(256);
  }
  if (command->has_image_export() && command->image_export().max_dimension_px() > 128) {
    command->mutable_image_export()->set_max_dimension_px(128);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static World* world = new World();
  quillora::testing::ForgetLogs();
  proto::Command command;
  if (!command.ParseFromArray(data, static_cast<int>(size))) return 0;
  CapSizes(&command);
  QEngine& engine = world->Engine();
  engine.handleCommand(command);
  world->clock->now += 1.0 / 60;
  engine.draw(world->clock->now);
  return 0;
}
