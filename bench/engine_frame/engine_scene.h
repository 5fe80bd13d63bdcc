// A headless engine on a pbuffer of the GL harness holding a scene of small
// one-quad strokes, for the frame and stroke benchmarks, drawn until the
// renderer is idle.
#ifndef BENCH_ENGINE_FRAME_ENGINE_SCENE_H_
#define BENCH_ENGINE_FRAME_ENGINE_SCENE_H_

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/public/qengine.h"
#include "engine/public/testing/stroke_bundle.h"
#include "engine/rendering/compositing/testing/fake_clock.h"
#include "engine/rendering/compositing/triple_buffered_renderer.h"
#include "engine/scene/graph/scene_graph.h"
#include "engine/service/default_service_definitions.h"
#include "engine/util/globals/constants.h"
#include "engine/util/dbg/testing/quiet_engine.h"
#include "gl/egl_test_context.h"
#include "public/document/single_user_document.h"
#include "public/document/storage/in_memory_storage.h"

namespace quillora {
namespace bench {

constexpr int kSceneSize = 256;

// The pbuffer every engine of the binary draws into.
inline orv_testing::EglTestContext& SceneGl() {
  static orv_testing::EglTestContext* gl = [] {
    quillora::testing::QuietEngine();
    auto* context = new orv_testing::EglTestContext();
    if (!context->Create(kSceneSize, kSceneSize)) {
      std::fprintf(stderr, "engine scene: %s\n", context->error().c_str());
      std::abort();
    }
    return context;
  }();
  return *gl;
}

// Counts what the engine tells the host.
class CountingHost : public GLHost {
 public:
  void ElementAdded(const proto::ElementBundle&, const std::string&,
                    const proto::SourceDetails&) override {
    ++added;
  }
  void SequencePointReached(int32_t id) override { reached = id; }
  int32_t reached = -1;
  int added = 0;
};

// The in-memory storage, or, while `answer_at_once` is set, one that answers
// emptiness without looking (the scenes here are never empty): it takes the
// document's own emptiness check out of a measurement.
class SwitchableStorage : public InMemoryStorage {
 public:
  bool IsEmpty() override { return answer_at_once ? false : InMemoryStorage::IsEmpty(); }
  bool answer_at_once = false;
};

// The quad of stroke i, inside the page.
inline rect SceneQuad(int i) {
  const float x = static_cast<float>((i * 7) % (kSceneSize - 8));
  const float y = static_cast<float>((i * 13) % (kSceneSize - 8));
  return rect::FromPoints(x, y, x + 6, y + 6);
}

inline std::string SceneUuid(int i) {
  char uuid[16];
  std::snprintf(uuid, sizeof(uuid), "%x", i + 1);
  return uuid;
}

constexpr glm::vec4 kSceneColor{0, 0, 0.5f, 0.5f};

// A triple-buffered engine whose page and view are the pbuffer, holding
// `strokes` strokes (SceneQuad and SceneUuid of 0 .. strokes - 1, bottom
// first) in its scene and in its document's storage.
//
// A triple-buffered engine of the scene's size on the pbuffer (made current
// here), reading its wall clock from `clock`.
inline std::unique_ptr<QEngine> MakeSceneEngine(std::shared_ptr<IHost> host,
                                                const std::shared_ptr<testing::FakeClock>& clock,
                                                std::shared_ptr<Document> document) {
  SceneGl();
  auto definitions = DefaultServiceDefinitions(RenderingStrategy::TripleBuffered);
  definitions->Add(std::make_unique<ExistingServiceDefinition<WallClockInterface>>(clock));
  proto::Viewport viewport;
  viewport.set_width_px(kSceneSize);
  viewport.set_height_px(kSceneSize);
  viewport.set_ppi(160);
  return std::make_unique<QEngine>(std::move(host), viewport, 1, std::move(document),
                                   std::move(definitions));
}

// The scene is loaded in batches through the root controller (as the host's
// additions that the document does not hear of), and the document's storage
// reads the same strokes from a snapshot; open_bench.cc measures the open
// itself.
// The document is not told of that read: it takes itself for empty until its
// first addition, which announces the change once.
class EngineScene {
 public:
  explicit EngineScene(int strokes) {
    document = std::make_shared<SingleUserDocument>(storage);
    engine = MakeSceneEngine(host, clock, document);
    graph = engine->root_controller().services().GetShared<SceneGraph>();
    renderer = dynamic_cast<TripleBufferedRenderer*>(
        engine->root_controller().services().Get<SceneGraphRenderer>());
    proto::Command command;
    proto::Rect* page = command.mutable_page_bounds();
    page->set_xhigh(kSceneSize);
    page->set_yhigh(kSceneSize);
    engine->handleCommand(command);

    proto::Snapshot snapshot;
    *snapshot.mutable_page_properties()->mutable_bounds() = *page;
    constexpr int kBatch = 1000;
    for (int i = 0; i < strokes; ++i) {
      proto::ElementBundle* bundle = snapshot.add_element();
      *bundle = quillora::testing::StrokeBundle(SceneUuid(i), SceneQuad(i), kSceneColor);
      engine->root_controller().AddElementBelow(*bundle, SourceDetails::FromHost(0), kInvalidUuid);
      if ((i + 1) % kBatch == 0 || i + 1 == strokes) DrawUntilSequencePoint(i + 1);
    }
    storage->ReadFromSnapshot(snapshot);
    if (graph->element_index().GetOrderedIds().size() != static_cast<size_t>(strokes)) {
      std::fprintf(stderr, "engine scene: %zu of %d strokes in the scene\n",
                   graph->element_index().GetOrderedIds().size(), strokes);
      std::abort();
    }
    Settle();
  }

  void DrawUntilSequencePoint(int32_t id) {
    proto::Command sequence;
    sequence.mutable_sequence_point()->set_id(id);
    engine->handleCommand(sequence);
    for (int i = 0; i < 100000 && host->reached != id; ++i) {
      Frame();
      if (host->reached != id) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }

  void Frame() {
    clock->now += 1.0 / 60;
    engine->draw(clock->now);
  }

  // Frames until the front holds the whole scene and nothing is pending.
  void Settle() {
    for (int i = 0; i < 100000 && !Idle(); ++i) Frame();
    if (!Idle()) {
      std::fprintf(stderr, "engine scene: the renderer does not settle\n");
      std::abort();
    }
  }

  bool Idle() const {
    return renderer->front_valid() && renderer->back_started() && renderer->new_elements().empty() &&
           renderer->cursor() >= renderer->back_list().size() &&
           renderer->render_lock_reason().empty() && graph->Drawables().empty();
  }

  std::shared_ptr<quillora::testing::FakeClock> clock =
      std::make_shared<quillora::testing::FakeClock>();
  std::shared_ptr<CountingHost> host = std::make_shared<CountingHost>();
  std::shared_ptr<SwitchableStorage> storage = std::make_shared<SwitchableStorage>();
  std::shared_ptr<SingleUserDocument> document;
  std::unique_ptr<QEngine> engine;
  std::shared_ptr<SceneGraph> graph;
  TripleBufferedRenderer* renderer = nullptr;
};

}  // namespace bench
}  // namespace quillora

#endif  // BENCH_ENGINE_FRAME_ENGINE_SCENE_H_
