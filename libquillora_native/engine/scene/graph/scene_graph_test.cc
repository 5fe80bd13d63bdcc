/*
 * Drives a real SceneGraph through adds, removals, changes and drawable bookkeeping, and checks
 * both the resulting state and the exact order of notifications. One EventLog serves as scene
 * listener and as host-side element listener, so a single list of strings shows who heard what,
 * and when. Tests drain that list with Take and the captured log lines with TakeTexts, so a later
 * check sees just what came after the previous one. Ids are handed out from 1 upwards by each
 * fixture's fresh graph, which is why the expected strings can name them literally.
 */
#include "engine/scene/graph/scene_graph.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/public/mock_listeners.h"
#include "engine/scene/graph/testing/scene_fixture.h"
#include "engine/util/dbg/testing/report_capture.h"
#include "gl/egl_test_context.h"

namespace quillora {
namespace {

using ::testing::_;
using ::testing::NiceMock;
using testing::AddQuad;
using testing::LineOf;
using testing::QuadMesh;

const rect kUnit = rect::FromCorners({0, 0}, {1, 1});

// Every notification, scene listener and element listener, in one order.
struct EventLog : public SceneGraphListener, public IElementListener {
  // The same object sits on both sides of the graph: registered as a SceneGraphListener and passed
  // to the constructor as the IElementListener. Host-side entries start with "host", so the
  // strings prove that scene listeners hear of a change before the host does.
  void OnElementAdded(SceneGraph*, ElementId id) override { Add("added " + id.ToString()); }
  void OnElementsRemoved(SceneGraph*, const std::vector<ElementId>& ids) override {
    std::string text = "removed";
    for (ElementId id : ids) text += " " + id.ToString();
    Add(text);
  }
  void OnElementsMutated(SceneGraph*, const std::vector<ElementMutationData>& m) override {
    std::string text = "mutated";
    // The mutation type is written as its integer value, so reordering the enum changes the
    // expected strings. As the tests expect them, 0 is a transform, 1 visibility, 2 colour and 3 a
    // spatial index; "1:0" reads as element 1, transformed.
    for (const auto& d : m) text += " " + d.after.id.ToString() + ":" + std::to_string(int(d.type));
    Add(text);
  }
  void OnBeforeElementAdded(SceneGraph* graph, const ProcessedLine& line,
                            const SerializedElement& s, const glm::mat4&) override {
    // Asks with log set to false, because a failed lookup would otherwise write a warning into the
    // captured texts that the tests compare exactly. The " in scene" suffix would show up if the
    // graph entered the element in its tables before this hook ran.
    Add("before " + line.id.ToString() + " " + s.uuid +
        (graph->HasElement(line.id, false) ? " in scene" : ""));
  }
  void ElementAdded(const proto::ElementBundle& bundle, const std::string& below,
                    const proto::SourceDetails&) override {
    Add("host added " + bundle.uuid() + " below '" + below + "'");
  }
  void ElementsMutated(const proto::ElementMutation& m, const proto::SourceDetails&) override {
    std::string text = "host mutated";
    for (int i = 0; i < m.uuid_size(); ++i) text += " " + m.uuid(i);
    Add(text);
  }
  void ElementsRemoved(const proto::ElementIdList& ids, const proto::SourceDetails&) override {
    std::string text = "host removed";
    for (int i = 0; i < ids.uuid_size(); ++i) text += " " + ids.uuid(i);
    Add(text);
  }
  void Add(const std::string& e) { events.push_back(e); }
  // Move-constructing the returned vector leaves `events` empty, so every call yields the entries
  // since the last one. Calling it and ignoring the result, as several tests do after their setup,
  // discards the noise of the adds.
  std::vector<std::string> Take() { return std::move(events); }
  std::vector<std::string> events;
};

class SceneGraphTest : public orv_testing::GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    // The log goes in as a shared pointer for the host side and, on the next line, as a raw
    // pointer for the scene side. It is held by the fixture as well, so it outlives the graph that
    // TearDown releases.
    graph_ = std::make_shared<SceneGraph>(log_, std::make_shared<testing::ExactIndexFactory>());
    graph_->RegisterListener(log_.get());
  }
  void TearDown() override { graph_.reset(); }

  std::vector<ElementId> Order() { return graph_->element_index().GetOrderedIds(); }

  std::shared_ptr<EventLog> log_ = std::make_shared<EventLog>();
  std::shared_ptr<SceneGraph> graph_;
  testing::ReportCapture capture_;
};

TEST_F(SceneGraphTest, AnAddNotifiesBeforeAddedThenTheHost) {
  const ElementId a = AddQuad(graph_.get(), "aa", kUnit);
  // No " in scene" after "before 1 aa": the hook runs while the element is still unknown to
  // HasElement. By "added 1" the graph has it, and the host comes last.
  EXPECT_EQ(log_->Take(), (std::vector<std::string>{"before 1 aa", "added 1",
                                                    "host added aa below ''"}));
  EXPECT_TRUE(graph_->HasElement(a));
  EXPECT_EQ(graph_->UUIDFromElementId(a), "aa");
  EXPECT_EQ(graph_->GetElementMetadata(a).attributes, ElementAttributes());
  // A host change tagged 0 is not reported to the host.
  AddQuad(graph_.get(), "bb", kUnit, kInvalidElementId, SourceDetails::FromHost(0));
  EXPECT_EQ(log_->Take(), (std::vector<std::string>{"before 2 bb", "added 2"}));
  EXPECT_TRUE(capture_.TakeTexts().empty());
}

TEST_F(SceneGraphTest, BadArgumentsChangeNothing) {
  ElementId id;
  ASSERT_TRUE(graph_->GetNextPolyId("aa", &id));
  // AddStroke takes ownership of what it is given, even when it refuses, so each attempt needs a
  // newly built serialized element.
  auto serialized = [&] {
    return std::make_unique<SerializedElement>("aa", id, SourceDetails(), CallbackFlags());
  };
  // Three refusals in turn: no processed element, one without a mesh, and no serialized element.
  // Each logs the same text, hence three equal entries below.
  graph_->AddStroke(nullptr, serialized(), kInvalidElementId);
  graph_->AddStroke(LineOf(id, {}, {}), serialized(), kInvalidElementId);
  graph_->AddStroke(LineOf(id, QuadMesh(kUnit)), nullptr, kInvalidElementId);
  EXPECT_EQ(capture_.TakeTexts(), std::vector<std::string>(3, "bad args to addStroke"));
  // A serialized element of another id.
  graph_->AddStroke(LineOf(id, QuadMesh(kUnit)),
                    std::make_unique<SerializedElement>("aa", ElementId(9), SourceDetails(),
                                                        CallbackFlags()),
                    kInvalidElementId);
  // The printed number is not the constructor argument: ElementId(9) prints as 2 here, and
  // ElementId(401) prints as 100 in the tests below. Keep that in mind when matching a literal id
  // to a log line.
  EXPECT_EQ(capture_.TakeTexts(),
            std::vector<std::string>{"line id 1 doesn't match serializedLine id 2"});
  // The pairing made by GetNextPolyId is still there, but a refused add must leave no trace in the
  // element table, the z-order or the notifications.
  EXPECT_FALSE(graph_->HasElement(id, false));
  EXPECT_TRUE(Order().empty());
  EXPECT_TRUE(log_->Take().empty());
}

TEST_F(SceneGraphTest, BelowIdsPlaceTheElement) {
  const ElementId a = AddQuad(graph_.get(), "aa", kUnit);
  const ElementId b = AddQuad(graph_.get(), "bb", kUnit);
  // Placing c below b puts it directly under b and not at the bottom: a, b becomes a, c, b.
  const ElementId c = AddQuad(graph_.get(), "cc", kUnit, b);
  EXPECT_EQ(Order(), (std::vector<ElementId>{a, c, b}));
  EXPECT_TRUE(capture_.TakeTexts().empty());
  // An unknown `below` is no reason to refuse the add; the element goes on top and a line is
  // logged.
  const ElementId d = AddQuad(graph_.get(), "dd", kUnit, ElementId(401));
  EXPECT_EQ(Order(), (std::vector<ElementId>{a, c, b, d}));
  EXPECT_EQ(capture_.TakeTexts(), std::vector<std::string>{
                                      "request to add below id 100, but it was not found"});
}

TEST_F(SceneGraphTest, ATransformSetBeforeTheAddSurvivesIt) {
  ElementId id;
  ASSERT_TRUE(graph_->GetNextPolyId("aa", &id));
  const glm::mat4 moved = glm::translate(glm::mat4(1.0f), glm::vec3(7, 0, 0));
  const ElementId ids[] = {id};
  const glm::mat4 matrices[] = {moved};
  // The id already has a uuid, so MutateElements runs the mutation and the matrix is stored.
  // HasElement is still false afterwards, so no result is collected and the call returns before
  // any notification. AddStroke must then keep this matrix instead of resetting it to the
  // identity.
  graph_->TransformElements(ids, matrices, SourceDetails::FromEngine());
  EXPECT_TRUE(log_->Take().empty());  // not in the scene: nothing reported
  auto serialized =
      std::make_unique<SerializedElement>("aa", id, SourceDetails(), CallbackFlags());
  graph_->AddStroke(LineOf(id, QuadMesh(kUnit)), std::move(serialized), kInvalidElementId);
  EXPECT_EQ(graph_->transforms().Get(id), moved);
  EXPECT_EQ(graph_->GetElementMetadata(id).transform, moved);
}

TEST_F(SceneGraphTest, RemovalSkipsUnknownIdsAndReportsTheRest) {
  const ElementId a = AddQuad(graph_.get(), "aa", kUnit);
  const ElementId c = AddQuad(graph_.get(), "cc", kUnit);
  log_->Take();
  const ElementId b(401);
  graph_->RemoveElements(std::vector<ElementId>{a, b, c}, SourceDetails::FromEngine());
  EXPECT_EQ(log_->Take(), (std::vector<std::string>{"removed 1 2", "host removed aa cc"}));
  // Two lines for one unknown id: the first comes from HasUUID, which is asked to log, the second
  // from RemoveElements itself.
  EXPECT_EQ(capture_.TakeTexts(), (std::vector<std::string>{
                                      "looking for id 100, but it was not found",
                                      "100 is NOT a known id"}));
  EXPECT_FALSE(graph_->HasElement(a, false));
  EXPECT_FALSE(graph_->HasUUID(c, false));
  EXPECT_TRUE(Order().empty());
  // Nothing known: the scene listeners still hear, the host does not.
  graph_->RemoveElements(std::vector<ElementId>{a}, SourceDetails::FromEngine());
  EXPECT_EQ(log_->Take(), (std::vector<std::string>{"removed"}));
}

TEST_F(SceneGraphTest, RemovingAPairedElementNotYetAddedDropsThePairing) {
  ElementId id;
  ASSERT_TRUE(graph_->GetNextPolyId("aa", &id));
  // RemoveElements decides by HasUUID and not by HasElement, so an id that is merely paired goes
  // through the full removal and is reported to both sides. This is how an element still on its
  // way can be cancelled.
  graph_->RemoveElements(std::vector<ElementId>{id}, SourceDetails::FromEngine());
  EXPECT_EQ(log_->Take(), (std::vector<std::string>{"removed 1", "host removed aa"}));
  EXPECT_FALSE(graph_->HasUUID(id, false));
  const std::vector<std::string> texts = capture_.TakeTexts();
  // Searches for the one line of interest instead of comparing the whole list, so other lines
  // logged on the way do not matter.
  EXPECT_NE(std::find(texts.begin(), texts.end(), "removing unmapped id: 1!"), texts.end());
}

// Waits for one id's removal and writes what it hears into the event log.
struct RemovalWaiter : public PendingElementListener {
  RemovalWaiter(EventLog* log, std::string name) : log(log), name(std::move(name)) {}
  void OnPendingElementRemoved(SceneGraph* graph, ElementId id) override {
    // " still paired" would appear if the waiter were told before the id lost its uuid. Its
    // absence in the expected strings pins the order: tables first, then waiters, then scene
    // listeners, then host.
    log->Add(name + " told of " + id.ToString() + (graph->HasUUID(id, false) ? " still paired" : ""));
    if (then) then(graph);
  }
  EventLog* log;
  std::string name;
  // Optional action run inside the notification, used to change the set of waiters while the graph
  // is still going through it.
  std::function<void(SceneGraph*)> then;
};

TEST_F(SceneGraphTest, AWaiterIsToldOnceOfItsOwnIdsRemovalBeforeTheListeners) {
  ElementId a, b, c;
  ASSERT_TRUE(graph_->GetNextPolyId("aa", &a));
  ASSERT_TRUE(graph_->GetNextPolyId("bb", &b));
  ASSERT_TRUE(graph_->GetNextPolyId("cc", &c));
  RemovalWaiter wa(log_.get(), "wa"), wb(log_.get(), "wb"), wc(log_.get(), "wc");
  graph_->WaitForRemoval(a, &wa);
  graph_->WaitForRemoval(b, &wb);
  graph_->WaitForRemoval(c, &wc);
  // Removes c before a, against the order of registration, to show that the waiters are told in
  // the order of the removal list.
  graph_->RemoveElements(std::vector<ElementId>{c, a}, SourceDetails::FromEngine());
  // In the removal's order, after the tables forgot the ids, before anyone else.
  EXPECT_EQ(log_->Take(), (std::vector<std::string>{"wc told of 3", "wa told of 1", "removed 3 1",
                                                    "host removed cc aa"}));
  // Forgotten once told: an element added later under the same uuid and
  // removed again tells nobody.
  const ElementId again = AddQuad(graph_.get(), "aa", kUnit);
  log_->Take();
  graph_->RemoveElements(std::vector<ElementId>{again}, SourceDetails::FromEngine());
  // The uuid "aa" comes back under a new id, 4, since 1 to 3 were already handed out. Waiting is
  // keyed by id, so a wait on the old id could not match it anyway, and the entry was dropped when
  // wa was told.
  EXPECT_EQ(log_->Take(), (std::vector<std::string>{"removed 4", "host removed aa"}));
  // b still waits; removing everything tells it.
  graph_->RemoveAllElements(SourceDetails::FromEngine());
  // b was paired but never added, yet RemoveAllElements covers it too, so an element on its way
  // cannot slip into a scene that was just emptied.
  EXPECT_EQ(log_->Take(), (std::vector<std::string>{"wb told of 2", "removed 2", "host removed bb"}));
}

TEST_F(SceneGraphTest, StoppingAWaitLeavesOtherWaitersAlone) {
  ElementId a, b;
  ASSERT_TRUE(graph_->GetNextPolyId("aa", &a));
  ASSERT_TRUE(graph_->GetNextPolyId("bb", &b));
  RemovalWaiter wa(log_.get(), "wa"), wb(log_.get(), "wb");
  graph_->WaitForRemoval(a, &wa);
  graph_->WaitForRemoval(b, &wb);
  // The listener argument guards against a late stop: only the listener registered for that id can
  // end the wait, so wb's call leaves wa in place.
  graph_->StopWaitingForRemoval(a, &wb);  // not a's waiter
  graph_->StopWaitingForRemoval(b, &wb);
  graph_->StopWaitingForRemoval(ElementId(401), &wa);  // nobody waits for it
  graph_->RemoveElements(std::vector<ElementId>{a, b}, SourceDetails::FromEngine());
  EXPECT_EQ(log_->Take(), (std::vector<std::string>{"wa told of 1", "removed 1 2",
                                                    "host removed aa bb"}));
}

TEST_F(SceneGraphTest, AWaiterToldOfARemovalMayStopAnotherOrWaitAgain) {
  ElementId a, b, c;
  ASSERT_TRUE(graph_->GetNextPolyId("aa", &a));
  ASSERT_TRUE(graph_->GetNextPolyId("bb", &b));
  ASSERT_TRUE(graph_->GetNextPolyId("cc", &c));
  auto wb = std::make_unique<RemovalWaiter>(log_.get(), "wb");
  RemovalWaiter wa(log_.get(), "wa");
  // Told of a, it makes b's waiter go (as a destroyed adder leaves) and
  // waits for c itself.
  wa.then = [&](SceneGraph* graph) {
    graph->StopWaitingForRemoval(b, wb.get());
    wb.reset();
    graph->WaitForRemoval(c, &wa);
  };
  graph_->WaitForRemoval(a, &wa);
  graph_->WaitForRemoval(b, wb.get());
  graph_->RemoveElements(std::vector<ElementId>{a, b}, SourceDetails::FromEngine());
  EXPECT_EQ(log_->Take(), (std::vector<std::string>{"wa told of 1", "removed 1 2",
                                                    "host removed aa bb"}));
  // Without this, being told of c would make wa wait for c again, leaving the graph with a pointer
  // to a local that ends with the test.
  wa.then = nullptr;
  graph_->RemoveElements(std::vector<ElementId>{c}, SourceDetails::FromEngine());
  EXPECT_EQ(log_->Take(), (std::vector<std::string>{"wa told of 3", "removed 3", "host removed cc"}));
}

TEST_F(SceneGraphTest, RemoveAllElementsEmptiesTheScene) {
  AddQuad(graph_.get(), "aa", kUnit);
  AddQuad(graph_.get(), "bb", kUnit);
  log_->Take();
  graph_->RemoveAllElements(SourceDetails::FromHost(1));
  const std::vector<std::string> events = log_->Take();
  // Counts the two events, one per side, without comparing their text, so the order in which the
  // ids are removed stays open. The host is told here, unlike with the tag 0 used elsewhere.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_TRUE(Order().empty());
  EXPECT_EQ(graph_->ElementIdFromUUID("aa"), kInvalidElementId);
}

TEST_F(SceneGraphTest, TransformsGoByPositionAndSkipUnknownIds) {
  const ElementId k = AddQuad(graph_.get(), "kk", kUnit);
  log_->Take();
  const glm::mat4 m0 = glm::translate(glm::mat4(1.0f), glm::vec3(1, 0, 0));
  const glm::mat4 m1 = glm::translate(glm::mat4(1.0f), glm::vec3(0, 2, 0));
  // The unknown id comes first on purpose. It is skipped but still uses up position 0, so k gets
  // m1; counting known ids alone would give it m0.
  const std::vector<ElementId> ids = {ElementId(401), k};
  graph_->TransformElements(ids, std::vector<glm::mat4>{m0, m1}, SourceDetails::FromEngine());
  EXPECT_EQ(graph_->transforms().Get(k), m1);
  EXPECT_EQ(graph_->transforms().GetInverse(k), glm::inverse(m1));
  EXPECT_EQ(log_->Take(), (std::vector<std::string>{"mutated 1:0", "host mutated kk"}));
  // Unequal lists are refused whole.
  graph_->TransformElements(ids, std::vector<glm::mat4>{m0}, SourceDetails::FromEngine());
  EXPECT_EQ(graph_->transforms().Get(k), m1);
  // Looks at the last line because the earlier call has already logged the unknown id. The length
  // check comes before any change, so k keeps m1.
  EXPECT_EQ(capture_.TakeTexts().back(), "2 ids but 1 transforms");
}

TEST_F(SceneGraphTest, InternalChangesReachOnlyTheSceneListeners) {
  const ElementId a = AddQuad(graph_.get(), "aa", kUnit);
  log_->Take();
  graph_->SetElementVisibility(std::vector<ElementId>{a}, 1);
  // SetColor is given the same source as the transforms in the test above, which do reach the
  // host, yet no host line is expected: colour changes stop at the scene listeners.
  graph_->SetColor(a, {0, 1, 0, 1}, SourceDetails::FromEngine());
  graph_->SetSpatialIndices(a, std::make_shared<spatial::RTree>(*QuadMesh(kUnit)));
  EXPECT_EQ(log_->Take(),
            (std::vector<std::string>{"mutated 1:1", "mutated 1:2", "mutated 1:3"}));
  EXPECT_EQ(graph_->VisibilityOf(a), 1u);
}

TEST_F(SceneGraphTest, AMutationThatRemovesItsElementReportsNothingForIt) {
  const ElementId a = AddQuad(graph_.get(), "aa", kUnit);
  const ElementId b = AddQuad(graph_.get(), "bb", kUnit);
  log_->Take();
  graph_->MutateElements(
      std::vector<ElementId>{a, b},
      [this, a](ElementId id, size_t) {
        // The nested removal completes, notifications included, before the outer call sends its
        // own, so "removed 1" comes first. After the mutation, a fails the HasElement check and
        // yields no result, while b is reported as usual. The tag 0 keeps the removal from the
        // host, leaving only the report for b on that side.
        if (id == a) graph_->RemoveElements(std::vector<ElementId>{a}, SourceDetails::FromHost(0));
        return ElementMutationType::Transform;
      },
      SourceDetails::FromEngine());
  EXPECT_EQ(log_->Take(), (std::vector<std::string>{"removed 1", "mutated 2:0", "host mutated bb"}));
}

TEST_F(SceneGraphTest, ColourOverridesAndTheMeshColour) {
  const ElementId plain =
      AddQuad(graph_.get(), "aa", kUnit, kInvalidElementId, SourceDetails::FromEngine(),
              QuadMesh(kUnit, glm::vec4(0.25f, 0.5f, 0.75f, 1.0f)));
  EXPECT_EQ(graph_->EffectiveColor(plain), glm::vec4(0.25f, 0.5f, 0.75f, 1.0f));
  const glm::vec4 exact(0.1f, 0.2f, 0.3f, 0.4f);
  graph_->SetColor(plain, exact, SourceDetails::FromEngine());
  EXPECT_EQ(graph_->EffectiveColor(plain), exact);
  const ElementMetadata m = graph_->GetElementMetadata(plain);
  // SetColor stores a zero multiplier with the colour as addend, which makes EffectiveColor return
  // the override alone. The mesh's 0.25, 0.5, 0.75 then has no influence, and the comparison with
  // `exact` can be exact.
  EXPECT_EQ(m.color_multiplier, glm::vec4(0.0f));
  EXPECT_EQ(m.color_addend, exact);
  EXPECT_EQ(graph_->EffectiveColor(ElementId(401)), glm::vec4(0.0f));
}

TEST_F(SceneGraphTest, TheTextureUriOfTexturedElementsOnly) {
  const ElementId textured =
      AddQuad(graph_.get(), "aa", kUnit, kInvalidElementId, SourceDetails::FromEngine(),
              testing::TexturedQuadMesh(kUnit, "img://cat"));
  const ElementId plain = AddQuad(graph_.get(), "bb", kUnit);
  std::string uri;
  EXPECT_TRUE(graph_->GetTextureUri(textured, &uri));
  EXPECT_EQ(uri, "img://cat");
  EXPECT_FALSE(graph_->GetTextureUri(plain, &uri));
}

TEST_F(SceneGraphTest, GetElementWritesTheTransformAndColourIntoTheLevel) {
  const ElementId a = AddQuad(graph_.get(), "aa", rect::FromCorners({0, 0}, {100, 50}));
  Camera camera;
  // The element is 100 wide and covers a tenth of the view, so the default camera sees a width of
  // 1000.
  EXPECT_FLOAT_EQ(graph_->LodCoverageFor(camera, a), 0.1f);
  graph_->SetColor(a, {0, 1, 0, 1}, SourceDetails::FromEngine());
  OptimizedMesh* mesh = nullptr;
  ASSERT_TRUE(graph_->GetElement(a, camera, &mesh));
  // The mesh stays in the graph's store; the caller gets a pointer to it with the current matrix
  // and override colour written in.
  EXPECT_EQ(mesh->object_matrix, graph_->transforms().Get(a));
  EXPECT_EQ(mesh->color_offset, glm::vec4(0, 1, 0, 1));
  EXPECT_FALSE(graph_->GetElement(ElementId(401), camera, &mesh));
}

// Draws nothing and counts nothing; the tests need only distinct objects to tell apart by address.
struct CountingDrawable : IDrawable {
  void Draw(const Camera&, double) override {}
};

TEST_F(SceneGraphTest, DrawablesAreKeptOnceInOrder) {
  auto d1 = std::make_shared<CountingDrawable>();
  auto d2 = std::make_shared<CountingDrawable>();
  graph_->AddDrawable(d1);
  graph_->AddDrawable(d2);
  // The repeated add is logged and dropped, so d1 keeps its first place and a single removal is
  // enough to take it out.
  graph_->AddDrawable(d1);
  ASSERT_EQ(graph_->Drawables().size(), 2u);
  const std::vector<std::string> texts = capture_.TakeTexts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_NE(texts[0].find("but it's already been added!"), std::string::npos);
  CountingDrawable absent;
  // Removing a drawable that was never added does nothing; removal compares addresses, so a stack
  // object will do here.
  graph_->RemoveDrawable(&absent);
  graph_->RemoveDrawable(d1.get());
  ASSERT_EQ(graph_->Drawables().size(), 1u);
  EXPECT_EQ(graph_->Drawables()[0], d2);
}

// Looks at the scene's list from its destructor, as a placeholder does when
// its removal frees it.
struct WatchingDrawable : IDrawable {
  explicit WatchingDrawable(SceneGraph* g) : graph(g) {}
  ~WatchingDrawable() override { seen = graph->Drawables(); }
  void Draw(const Camera&, double) override {}
  SceneGraph* graph;
  // Static because it is read after the object that filled it has been destroyed.
  static std::vector<std::shared_ptr<IDrawable>> seen;
};
std::vector<std::shared_ptr<IDrawable>> WatchingDrawable::seen;

TEST_F(SceneGraphTest, ADrawableFreedByItsRemovalSeesTheListWhole) {
  auto first = std::make_shared<WatchingDrawable>(graph_.get());
  auto second = std::make_shared<CountingDrawable>();
  auto third = std::make_shared<CountingDrawable>();
  graph_->AddDrawable(first);
  graph_->AddDrawable(second);
  graph_->AddDrawable(third);
  IDrawable* const raw = first.get();
  // Leaves the graph as sole owner, so RemoveDrawable itself triggers the destructor. Erasing in
  // place could free the object while the vector is still shifting its elements; the destructor
  // must instead find the list already closed up as second, third.
  first.reset();
  graph_->RemoveDrawable(raw);
  EXPECT_EQ(WatchingDrawable::seen, (std::vector<std::shared_ptr<IDrawable>>{second, third}));
  // The static list would otherwise hold its drawables alive beyond this test.
  WatchingDrawable::seen.clear();
}

struct CameraRecorder : UpdateListener {
  void Update(const Camera&) override { ++updates; }
  int updates = 0;
};

TEST_F(SceneGraphTest, UpdatesReachTheUpdateListeners) {
  CameraRecorder recorder;
  graph_->RegisterUpdateListener(&recorder);
  graph_->Update(Camera());
  graph_->Update(Camera());
  EXPECT_EQ(recorder.updates, 2);
}

TEST(SceneGraphServiceTest, TheFactoryGetsAWeakReference) {
  ServiceDefinitionList definitions;
  auto factory = std::make_shared<testing::ExactIndexFactory>();
  definitions.Add(std::make_unique<ExistingServiceDefinition<spatial::SpatialIndexFactoryInterface>>(
      factory));
  definitions.Add(std::make_unique<ExistingServiceDefinition<IElementListener>>(
      std::make_shared<NiceMock<MockElementListener>>()));
  definitions.Add(std::make_unique<SceneGraphServiceDefinition>());
  std::unique_ptr<Services> services = definitions.CreateServices();
  SceneGraph* graph = services->Get<SceneGraph>();
  // The graph holds its factory by shared pointer, so a strong reference back would form a cycle
  // and neither would be freed. With a weak one, dropping the services destroys the graph although
  // the test still holds the factory, and the reference expires.
  EXPECT_EQ(factory->graph_.lock().get(), graph);
  services.reset();
  EXPECT_TRUE(factory->graph_.expired());
}

}  // namespace
}  // namespace quillora
