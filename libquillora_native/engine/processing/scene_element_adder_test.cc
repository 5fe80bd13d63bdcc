#include "engine/processing/scene_element_adder.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/scene/graph/testing/scene_fixture.h"
#include "engine/util/dbg/testing/report_capture.h"
#include "engine/util/globals/constants.h"
#include "gl/egl_test_context.h"

namespace quillora {
namespace {

using testing::ReportCapture;

// A quad over the unit square, for any id.
class QuadConverter : public IElementConverter {
 public:
  std::unique_ptr<ProcessedLine> CreateProcessedElement(ElementId id) override {
    auto line = std::make_unique<ProcessedLine>(id);
    Mesh mesh;
    mesh.GenRect(rect::FromPoints(0, 0, 1, 1), glm::vec4(1));
    line->AddLOD(mesh, SingleColorShader, 1.0f);
    return line;
  }
};

// What the host hears, in order.
class HostLog : public IElementListener {
 public:
  void ElementAdded(const proto::ElementBundle& bundle, const std::string&,
                    const proto::SourceDetails&) override {
    events.push_back("added " + bundle.uuid());
  }
  void ElementsMutated(const proto::ElementMutation&, const proto::SourceDetails&) override {}
  void ElementsRemoved(const proto::ElementIdList& ids, const proto::SourceDetails&) override {
    for (int i = 0; i < ids.uuid_size(); ++i) events.push_back("removed " + ids.uuid(i));
  }
  std::vector<std::string> events;
};

// Runs `on_removed` inside the scene's removal send.
class RemovalHook : public SceneGraphListener {
 public:
  void OnElementAdded(SceneGraph*, ElementId) override {}
  void OnElementsRemoved(SceneGraph*, const std::vector<ElementId>& ids) override {
    if (on_removed) on_removed(ids);
  }
  void OnElementsMutated(SceneGraph*, const std::vector<ElementMutationData>&) override {}
  std::function<void(const std::vector<ElementId>&)> on_removed;
};

// An open in small: adders queued one per element as setDocument queues
// them, removals while they wait, then the runner's two passes (every
// Execute, then every OnPostExecute in queue order).
class SceneElementAdderTest : public orv_testing::GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    Fresh();
  }
  void TearDown() override {
    queue_.clear();
    graph_.reset();
  }

  // An empty scene and host log.
  void Fresh() {
    queue_.clear();
    host_->events.clear();
    graph_ = std::make_shared<SceneGraph>(host_, std::make_shared<testing::ExactIndexFactory>());
  }

  // The id the new adder paired with `uuid`.
  ElementId Queue(const std::string& uuid) {
    queue_.push_back(std::make_shared<SceneElementAdder>(std::make_unique<QuadConverter>(), graph_,
                                                         kHost, uuid, kInvalidElementId));
    return queue_.back()->element_id();
  }
  void Execute() {
    for (const auto& adder : queue_) {
      if (adder != nullptr) adder->Execute();
    }
  }
  void PostExecute() {
    for (const auto& adder : queue_) {
      if (adder != nullptr) adder->OnPostExecute();
    }
    queue_.clear();
  }
  void Remove(std::vector<ElementId> ids) { graph_->RemoveElements(ids, kHost); }
  std::vector<std::string> Uuids() {
    std::vector<std::string> uuids;
    for (const ElementId id : graph_->element_index().GetOrderedIds()) {
      uuids.push_back(graph_->UUIDFromElementId(id));
    }
    return uuids;
  }

  // A host source whose changes the host hears of.
  const SourceDetails kHost = SourceDetails::FromHost(1);
  std::shared_ptr<HostLog> host_ = std::make_shared<HostLog>();
  std::shared_ptr<SceneGraph> graph_;
  std::vector<std::shared_ptr<SceneElementAdder>> queue_;
};

using Strings = std::vector<std::string>;

TEST_F(SceneElementAdderTest, AnOpenAddsEveryElementOnceInQueueOrder) {
  ReportCapture capture;
  for (const char* uuid : {"a", "b", "c", "d"}) Queue(uuid);
  Execute();
  PostExecute();
  EXPECT_EQ(host_->events, (Strings{"added a", "added b", "added c", "added d"}));
  EXPECT_EQ(Uuids(), (Strings{"a", "b", "c", "d"}));
  EXPECT_TRUE(capture.TakeTexts().empty());
}

// The element at `removed` of a, b, c, d is removed before or after the
// worker converted it, and its uuid is queued again after the removal.
TEST_F(SceneElementAdderTest, ARemovedWaitingElementIsNotAddedAndItsUuidMayComeAgain) {
  for (const bool converted : {false, true}) {
    for (const int removed : {0, 1, 3}) {
      SCOPED_TRACE(::testing::Message() << "converted " << converted << ", removed " << removed);
      Fresh();
      const Strings uuids = {"a", "b", "c", "d"};
      std::vector<ElementId> ids;
      for (const std::string& uuid : uuids) ids.push_back(Queue(uuid));
      if (converted) Execute();
      ReportCapture capture;
      Remove({ids[removed]});
      EXPECT_TRUE(queue_[removed]->cancelled());
      for (int i = 0; i < 4; ++i) {
        if (i != removed) {
          EXPECT_FALSE(queue_[i]->cancelled()) << i;
        }
      }
      const ElementId again = Queue(uuids[removed]);
      EXPECT_NE(again, ids[removed]) << "a new id for the uuid";
      Execute();
      PostExecute();
      Strings expected_order, expected_host = {"removed " + uuids[removed]};
      for (int i = 0; i < 4; ++i) {
        if (i == removed) continue;
        expected_order.push_back(uuids[i]);
        expected_host.push_back("added " + uuids[i]);
      }
      expected_order.push_back(uuids[removed]);
      expected_host.push_back("added " + uuids[removed]);
      EXPECT_EQ(Uuids(), expected_order);
      EXPECT_EQ(host_->events, expected_host);
      EXPECT_FALSE(graph_->HasElement(ids[removed], false));
      EXPECT_TRUE(graph_->HasElement(again, false));
      // The scene's own lines on removing an element not yet in it; no
      // adder logs anything.
      for (const std::string& text : capture.TakeTexts()) {
        EXPECT_EQ(text.find("null line"), std::string::npos) << text;
      }
    }
  }
}

TEST_F(SceneElementAdderTest, OneRemovalOfSeveralIdsCancelsExactlyTheirAdders) {
  const ElementId in_scene = testing::AddQuad(graph_.get(), "s", rect::FromPoints(0, 0, 1, 1));
  std::vector<ElementId> ids;
  for (const char* uuid : {"a", "b", "c", "d", "e"}) ids.push_back(Queue(uuid));
  Remove({ids[3], in_scene, ids[1]});
  const std::vector<bool> expected = {false, true, false, true, false};
  for (size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(queue_[i]->cancelled(), expected[i]) << i;
  Execute();
  PostExecute();
  EXPECT_EQ(Uuids(), (Strings{"a", "c", "e"}));
}

TEST_F(SceneElementAdderTest, RemovingEverythingCancelsEveryWaitingAdder) {
  for (const char* uuid : {"a", "b", "c"}) Queue(uuid);
  Execute();
  graph_->RemoveAllElements(kHost);
  for (const auto& adder : queue_) EXPECT_TRUE(adder->cancelled());
  PostExecute();
  EXPECT_TRUE(Uuids().empty());
}

// Inside the send of one removal, a listener removes another waiting
// element, drops a third's adder, and queues the removed uuid again.
TEST_F(SceneElementAdderTest, ChangesMadeInsideARemovalSendAreHeardAsTheirOwn) {
  const ElementId a = Queue("a");
  const ElementId b = Queue("b");
  const ElementId c = Queue("c");
  Queue("d");
  RemovalHook hook;
  graph_->RegisterListener(&hook);
  ElementId again = kInvalidElementId;
  hook.on_removed = [&](const std::vector<ElementId>& ids) {
    if (ids != std::vector<ElementId>{a}) return;
    Remove({b});
    queue_[2].reset();  // c's adder goes while it waits
    again = Queue("a");
  };
  Remove({a});
  EXPECT_TRUE(queue_[0]->cancelled());
  EXPECT_TRUE(queue_[1]->cancelled());
  EXPECT_FALSE(queue_[3]->cancelled());
  ASSERT_EQ(queue_.size(), 5u);
  EXPECT_FALSE(queue_[4]->cancelled()) << "queued during the removal, not cancelled by it";
  // c's id goes without its adder: nobody is told, nothing is freed twice.
  Remove({c});
  Execute();
  PostExecute();
  EXPECT_EQ(Uuids(), (Strings{"d", "a"}));
  EXPECT_TRUE(graph_->HasElement(again, false));
  graph_->UnregisterListener(&hook);
}

TEST_F(SceneElementAdderTest, AnAdderStopsWaitingOnceItHasPosted) {
  const ElementId a = Queue("a");
  std::shared_ptr<SceneElementAdder> adder = queue_[0];
  Execute();
  PostExecute();
  ASSERT_TRUE(graph_->HasElement(a, false));
  Remove({a});
  EXPECT_FALSE(adder->cancelled()) << "it no longer waits";
  EXPECT_TRUE(Uuids().empty());
}

TEST_F(SceneElementAdderTest, AnAdderOutlivingItsSceneGraphGoesQuietly) {
  Queue("a");
  std::shared_ptr<SceneElementAdder> adder = queue_[0];
  queue_.clear();
  adder->Execute();
  graph_.reset();
  adder->OnPostExecute();
  adder.reset();  // its scene graph is gone: nothing to leave
}

}  // namespace
}  // namespace quillora
