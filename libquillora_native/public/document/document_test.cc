/*
 * Drives documents through host commands, engine events and undo or redo, and checks what
 * listeners were told, what was stored and what was reported. An event log joined to all three
 * dispatches turns each announcement into a text line; taking the lines empties the log, so an
 * expectation covers just the events since the previous take. The order of lines is part of what
 * is tested, so setup steps have to be drained before the step under test. Error texts are
 * gathered separately by a capture object that must exist before the failing call.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/util/dbg/testing/report_capture.h"
#include "meshblob/testing/blob_pieces.h"
#include "public/document/passthrough_document.h"
#include "public/document/single_user_document.h"
#include "public/document/storage/in_memory_storage.h"
#include "public/document/testing/event_log.h"
#include "public/document/testing/test_values.h"
#include "public/fingerprint/fingerprint.h"

namespace quillora {
namespace {

using testing::ReportCapture;
using Lines = std::vector<std::string>;

// Gives all the uuids the same horizontal shift. The other transform fields stay unset, which is
// why a log line reads a1@4,0 for a shift of 4.
proto::ElementMutation Mutation(const std::vector<std::string>& uuids, float tx) {
  proto::ElementMutation mutation;
  for (const auto& uuid : uuids) {
    mutation.add_uuid(uuid);
    // One transform per uuid keeps the two repeated fields equally long. Validation refuses lists
    // of different lengths, and a case below breaks the pairing on purpose.
    mutation.add_transform()->set_tx(tx);
  }
  return mutation;
}

// A solid red stroke of one level whose mesh blob is `blob`.
proto::ElementBundle StrokeBundle(const std::string& uuid, const std::vector<uint8_t>& blob) {
  // The test bundle already has a uuid, a transform and an element, so adding the stroke is enough
  // for it to reach mesh decoding.
  proto::ElementBundle bundle = testing::TestBundle(uuid);
  proto::Stroke* stroke = bundle.mutable_element()->mutable_stroke();
  stroke->set_shader_type(proto::SOLID_COLORED);
  // The bytes are alpha, blue, green, red from the top: ff 00 00 ff is opaque red.
  stroke->set_abgr(0xff0000ffu);
  proto::LOD* lod = stroke->add_lod();
  lod->set_coverage(1);
  // Built from the iterator range because the blob holds zero bytes, at which a C string would
  // end.
  lod->set_ctm_blob(std::string(blob.begin(), blob.end()));
  return bundle;
}

// One triangle, stored uncompressed.
std::vector<uint8_t> TriangleBlob() {
  testing::BlobBuilder b;
  // The counts must agree with the data that follows: 3 vertices and 1 triangle mean three indices
  // here and nine floats in the next statement.
  b.Header("RAW", 3, 1, 0, 0).Tag("INDX").U32(0).U32(1).U32(2).Tag("VERT");
  // Three floats per vertex, giving the corners (0.1, 0.1), (0.5, 0.1) and (0.1, 0.5), all at z 0.
  for (float v : {0.1f, 0.1f, 0.0f, 0.5f, 0.1f, 0.0f, 0.1f, 0.5f, 0.0f}) b.F32(v);
  return b.bytes();
}

// The document is handed pointers to the log's own members, not copies, so what it sends ends up
// in the caller's log in the order sent.
void Listen(Document* document, testing::EventLog* log) {
  document->AddElementListener(&log->elements);
  document->AddPagePropertiesListener(&log->pages);
  document->AddDocumentListener(&log->document);
}

class SingleUserDocumentTest : public ::testing::Test {
 protected:
  // Default member initializers run before this body, so the document and the log both exist when
  // they are joined.
  SingleUserDocumentTest() { Listen(document_.get(), &log_); }

  // Declared ahead of the document, whose initializer takes it. The test keeps its own reference
  // so that it can look at the stored order directly.
  std::shared_ptr<InMemoryStorage> storage_ = std::make_shared<InMemoryStorage>();
  std::shared_ptr<SingleUserDocument> document_ = std::make_shared<SingleUserDocument>(storage_);
  testing::EventLog log_;
};

TEST_F(SingleUserDocumentTest, HostCommandsAreStoredAndAnnounced) {
  EXPECT_EQ(document_->ToString(), "<SingleUserDocument with <InMemoryStorage>>");
  EXPECT_TRUE(document_->HasStorage());
  EXPECT_TRUE(document_->IsEmpty());
  ASSERT_TRUE(document_->Add(testing::TestBundle("a1"), ""));
  // State events come first: they were queued under the lock.
  EXPECT_EQ(log_.Take(), (Lines{"undo/redo 1 0", "empty 0", "added a1 on top (host)"}));
  // Undo was already possible and the document already held an element, so neither state turns and
  // the addition is the sole line.
  ASSERT_TRUE(document_->Add(testing::TestBundle("b2"), "a1"));
  EXPECT_EQ(log_.Take(), (Lines{"added b2 below a1 (host)"}));
  ASSERT_TRUE(document_->ApplyMutation(Mutation({"a1"}, 4)));
  EXPECT_EQ(log_.Take(), (Lines{"mutated a1@4,0 (host)"}));
  ASSERT_TRUE(document_->Remove({"b2"}));
  EXPECT_EQ(log_.Take(), (Lines{"removed b2 (host)"}));
  EXPECT_EQ(document_->GetElementCount(), 1);

  // Takes back the removal, so b2 returns to its old place below a1. Undo announces the elements
  // before the state, the reverse of a host command, and its changes carry the host origin.
  ASSERT_TRUE(document_->Undo());
  EXPECT_EQ(log_.Take(), (Lines{"added b2 below a1 (host)", "undo/redo 1 1"}));
  // A new command drops what could be redone, hence 1 1 turning to 1 0. The removed uuids are
  // listed from the bottom up.
  ASSERT_TRUE(document_->Clear());
  EXPECT_EQ(log_.Take(), (Lines{"undo/redo 1 0", "empty 1", "removed b2 a1 (host)"}));
  // Adding b2 and then a1, each on top, rebuilds the order from before the clear: b2 below a1.
  ASSERT_TRUE(document_->Undo());
  EXPECT_EQ(log_.Take(), (Lines{"added b2 on top (host)", "added a1 on top (host)", "undo/redo 1 1",
                                "empty 0"}));
  EXPECT_TRUE(document_->CanRedo());
}

TEST_F(SingleUserDocumentTest, ReplaceAnnouncesRemovalThenEachAddition) {
  for (const char* uuid : {"a", "b", "c"})
    ASSERT_TRUE(document_->Add(testing::TestBundle(uuid), ""));
  log_.Take();
  // The element above the replaced pair is c, so the new bundles go below it. Inserting d and then
  // e directly below c gives d, e, c, the order in which they were passed.
  ASSERT_TRUE(document_->Replace({testing::TestBundle("d"), testing::TestBundle("e")}, {"a", "b"}));
  EXPECT_EQ(log_.Take(),
            (Lines{"removed a b (host)", "added d below c (host)", "added e below c (host)"}));
  ReportCapture capture;
  // The first replacement already removed a. The whole call fails, so f is not added either and
  // listeners hear nothing.
  EXPECT_FALSE(document_->Replace({testing::TestBundle("f")}, {"a"}));
  EXPECT_EQ(capture.TakeTexts(), (Lines{"Tried to remove element that wasn't in scene. UUID:a"}));
  EXPECT_TRUE(log_.Take().empty());
}

TEST_F(SingleUserDocumentTest, InvalidInputIsLoggedAndDropped) {
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas below cannot capture; they reach the fixture's
    // document through the argument.
    bool (*call)(Document*);
    // The expected reports in order: the specific reason comes first, then the message of the
    // operation that gave up.
    Lines texts;
  };
  const std::vector<Case> cases = {
      {"no uuid",
       [](Document* d) {
         proto::ElementBundle b = testing::TestBundle("x");
         b.clear_uuid();
         return d->Add(b, "");
       },
       {"missing uuid", "Unable to validate proto for add."}},
      {"bad uuid",
       [](Document* d) { return d->Add(testing::TestBundle("not-hex-z"), ""); },
       {"invalid uuid", "Unable to validate proto for add."}},
      {"no transform",
       [](Document* d) {
         proto::ElementBundle b = testing::TestBundle("a");
         b.clear_transform();
         return d->Add(b, "");
       },
       {"missing transform", "Unable to validate proto for add."}},
      {"no element",
       [](Document* d) {
         proto::ElementBundle b = testing::TestBundle("a");
         b.clear_element();
         return d->Add(b, "");
       },
       {"missing element", "Unable to validate proto for add."}},
      {"empty mutation",
       [](Document* d) { return d->ApplyMutation(proto::ElementMutation()); },
       {"Got bad ElementMutation, invalid size", "Unable to validate mutation proto."}},
      {"mismatched mutation",
       [](Document* d) {
         // Leaves two uuids against one transform.
         proto::ElementMutation m = Mutation({"a"}, 1);
         m.add_uuid("b");
         return d->ApplyMutation(m);
       },
       {"Got bad ElementMutation, mismatched size", "Unable to validate mutation proto."}},
      {"bad uuid in mutation",
       [](Document* d) {
         // Both a and b pass as hex, although neither is in the document: the form of the uuids is
         // checked before any lookup. The index in the report counts from 0, so xx is 2.
         return d->ApplyMutation(Mutation({"a", "b", "xx"}, 1));
       },
       {"Invalid uuid in mutation at index 2", "Unable to validate mutation proto."}},
      {"engine mutation",
       [](Document* d) {
         // Engine events return nothing, so the lambda returns false itself to suit the shared
         // check. For these cases the proof of refusal is the reports, the silent log and the
         // unchanged snapshot.
         d->ElementsMutated(Mutation({"a", "zz"}, 1), testing::EngineSource());
         return false;
       },
       {"Invalid uuid in mutation at index 1", "Unable to validate mutation proto from engine!"}},
      {"engine add",
       [](Document* d) {
         // The uuid has 21 letters and 20 dashes, 41 characters, one more than the range in the
         // report admits. The length is reported before the general uuid error.
         d->ElementAdded(testing::TestBundle("q-q-q-q-q-q-q-q-q-q-q-q-q-q-q-q-q-q-q-q-q"), "",
                         testing::EngineSource());
         return false;
       },
       {"41 not in (0, 40]", "invalid uuid", "Unable to validate proto for add."}},
      {"stroke blob cut short",
       [](Document* d) {
         std::vector<uint8_t> blob = TriangleBlob();
         // Cuts the whole last float and one byte of the float before it, while the header still
         // promises three vertices.
         blob.resize(blob.size() - 5);
         return d->Add(StrokeBundle("a", blob), "");
       },
       {"CTM_BAD_FORMAT", "couldn't deserialize mesh 0",
        "Failed to create processed line from stroke"}},
      {"stroke blob over the vertex limit",
       [](Document* d) {
         testing::BlobBuilder b;
         // No mesh data follows the header, yet the report is about the limit and not the format:
         // the vertex count is judged before the body is read.
         b.Header("MG2", 28001, 1, 0, 0);
         return d->Add(StrokeBundle("a", b.bytes()), "");
       },
       {"CTM_LIMIT_VIOLATION", "couldn't deserialize mesh 0",
        "Failed to create processed line from stroke"}},
      {"stroke without a shader type",
       [](Document* d) {
         proto::ElementBundle b = StrokeBundle("a", TriangleBlob());
         // The blob is the intact triangle, so the absent shader type is the one reason for
         // refusal.
         b.mutable_element()->mutable_stroke()->clear_shader_type();
         return d->Add(b, "");
       },
       {"Expected a shader_type in proto -- not set. ",
        "could not deserialize shader type from stroke"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Taken with history, so a refused call that left an undo entry behind would show as well as
    // one that changed an element.
    const std::string before = document_->GetSnapshot(false).SerializeAsString();
    ReportCapture capture;
    EXPECT_FALSE(c.call(document_.get()));
    EXPECT_EQ(capture.TakeTexts(), c.texts);
    EXPECT_TRUE(log_.Take().empty());
    EXPECT_EQ(document_->GetSnapshot(false).SerializeAsString(), before);
  }
}

// The counterpart of the stroke cases above: the same helper and blob, left whole, are accepted
// without a report. Those refusals therefore come from the damage done in each case.
TEST_F(SingleUserDocumentTest, AStrokeThatDecodesIsStored) {
  ReportCapture capture;
  ASSERT_TRUE(document_->Add(StrokeBundle("a", TriangleBlob()), ""));
  EXPECT_TRUE(capture.TakeTexts().empty());
  EXPECT_EQ(log_.Take(), (Lines{"undo/redo 1 0", "empty 0", "added a on top (host)"}));
  EXPECT_EQ(document_->GetElementCount(), 1);
}

TEST_F(SingleUserDocumentTest, EngineEventsOfHostOriginAreIgnored) {
  // Applying these would store the element a second time, since a host command has already stored
  // it before the engine echoes it.
  document_->ElementAdded(testing::TestBundle("a"), "", HostSourceDetails());
  document_->ElementsRemoved(proto::ElementIdList(), HostSourceDetails());
  proto::Rect bounds;
  bounds.set_xhigh(5);
  document_->PageBoundsChanged(bounds, HostSourceDetails());
  EXPECT_TRUE(log_.Take().empty());
  EXPECT_TRUE(document_->IsEmpty());
  // An ignored event must leave no history either, or undo would have a step that changes nothing.
  EXPECT_FALSE(document_->CanUndo());

  // The engine's own are stored and passed on with their source.
  document_->ElementAdded(testing::TestBundle("a"), "", testing::EngineSource());
  document_->ElementsMutated(Mutation({"a"}, 3), testing::EngineSource());
  document_->PageBoundsChanged(bounds, testing::EngineSource());
  proto::ElementIdList ids;
  ids.add_uuid("a");
  // Emptiness turns and is announced, but undo stays possible and redo impossible, so there is no
  // undo/redo line for the removal.
  document_->ElementsRemoved(ids, testing::EngineSource());
  EXPECT_EQ(log_.Take(),
            (Lines{"undo/redo 1 0", "empty 0", "added a on top (engine)", "mutated a@3,0 (engine)",
                   "bounds 0,0-5,0 (engine)", "empty 1", "removed a (engine)"}));
  // Page bounds from the engine are undoable; undo tells the old bounds.
  ASSERT_TRUE(document_->Undo());
  // The first undo brings a back and this one restores the bounds. The addition and the mutation
  // can still be undone, so the state stays 1 1 and is announced once.
  ASSERT_TRUE(document_->Undo());
  EXPECT_EQ(log_.Take(),
            (Lines{"added a on top (host)", "undo/redo 1 1", "empty 0", "bounds 0,0-0,0 (host)"}));
}

TEST_F(SingleUserDocumentTest, PageProperties) {
  proto::BackgroundImageInfo image;
  image.set_uri("paper");
  ASSERT_TRUE(document_->SetBackgroundImage(image));
  proto::BackgroundColor color;
  color.set_rgba(0xFF000080u);  // R 255, G 0, B 0, A 128
  // The colour replaces the image set just before, and setting the image again replaces the
  // colour. Listeners hear of the new value alone; the loss of the other gets no event of its own.
  ASSERT_TRUE(document_->SetBackgroundColor(color));
  proto::PageProperties properties = document_->GetPageProperties();
  EXPECT_EQ(properties.background_color().argb(), 0x80FF0000u);  // A 128, R 255, G 0, B 0
  EXPECT_FALSE(properties.has_background_image());
  ASSERT_TRUE(document_->SetBackgroundImage(image));
  EXPECT_FALSE(document_->GetPageProperties().has_background_color());
  proto::Border border;
  border.set_uri("frame");
  ASSERT_TRUE(document_->SetBorder(border));
  proto::Rect bounds;
  bounds.set_xhigh(7);
  ASSERT_TRUE(document_->SetPageBounds(bounds));
  EXPECT_EQ(document_->GetPageProperties().border().uri(), "frame");
  EXPECT_EQ(document_->GetPageProperties().bounds().xhigh(), 7);
  EXPECT_EQ(log_.Take(), (Lines{"image paper (host)", "color 80ff0000 (host)", "image paper (host)",
                                "border frame (host)", "bounds 0,0-7,0 (host)"}));
  EXPECT_FALSE(document_->CanUndo());  // the host's page properties are not undoable
}

TEST_F(SingleUserDocumentTest, DisabledUndoStillAppliesAndAnnounces) {
  // With undo off the add leaves no history, so the undo/redo state never turns and just the
  // emptiness is announced. The later undo fails and the element stays.
  document_->SetUndoEnabled(false);
  ASSERT_TRUE(document_->Add(testing::TestBundle("a"), ""));
  EXPECT_EQ(log_.Take(), (Lines{"empty 0", "added a on top (host)"}));
  EXPECT_FALSE(document_->CanUndo());
  EXPECT_FALSE(document_->Undo());
  EXPECT_EQ(document_->GetElementCount(), 1);
}

// Removes of several elements at once and next to dead ones, a clear and
// undo and redo across it: each step's announcements in order, the
// emptiness among them only when it turns, and the history the snapshot
// keeps.
TEST_F(SingleUserDocumentTest, RemovesAndAClearUndoneAndRedone) {
  for (const char* uuid : {"a", "b", "c", "d", "e"})
    ASSERT_TRUE(document_->Add(testing::TestBundle(uuid), ""));
  log_.Take();
  struct Step {
    const char* name;
    bool (*call)(Document*);
    Lines lines;
  };
  // The steps run on one document and build on each other, so their order matters. They start from
  // a, b, c, d, e, bottom to top, all alive.
  const std::vector<Step> steps = {
      {"remove two apart", [](Document* d) { return d->Remove({"b", "d"}); },
       {"removed b d (host)"}},
      // Every one left, each with dead or removed ones up to the top.
      {"remove the rest at once", [](Document* d) { return d->Remove({"c", "e", "a"}); },
       {"empty 1", "removed c e a (host)"}},
      {"undo the rest", [](Document* d) { return d->Undo(); },
       {"added a on top (host)", "added c on top (host)", "added e on top (host)",
        "undo/redo 1 1", "empty 0"}},
      {"clear", [](Document* d) { return d->Clear(); },
       {"undo/redo 1 0", "empty 1", "removed a c e (host)"}},
      {"add after the clear",
       [](Document* d) { return d->Add(testing::TestBundle("f"), ""); },
       {"empty 0", "added f on top (host)"}},
      {"undo the add", [](Document* d) { return d->Undo(); },
       {"removed f (host)", "undo/redo 1 1", "empty 1"}},
      {"undo the clear", [](Document* d) { return d->Undo(); },
       {"added a on top (host)", "added c on top (host)", "added e on top (host)", "empty 0"}},
      // Recorded while c and e were alive.
      {"undo the two apart", [](Document* d) { return d->Undo(); },
       {"added b below c (host)", "added d below e (host)"}},
      {"redo the two apart", [](Document* d) { return d->Redo(); }, {"removed b d (host)"}},
      {"redo the clear", [](Document* d) { return d->Redo(); },
       {"removed a c e (host)", "empty 1"}},
      {"redo the add", [](Document* d) { return d->Redo(); },
       {"added f on top (host)", "undo/redo 1 0", "empty 0"}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    // Stops at the first step that fails, because the expected lines of later steps assume it was
    // applied.
    ASSERT_TRUE(step.call(document_.get()));
    EXPECT_EQ(log_.Take(), step.lines);
  }

  const proto::Snapshot snapshot = document_->GetSnapshot(false);
  // A star marks a dead element. Removed elements keep their place in the storage, which is what
  // lets undo put them back; after the last redo f alone is alive.
  EXPECT_EQ(testing::StorageOrder(*storage_), (Lines{"a*", "b*", "c*", "d*", "e*", "f"}));
  // Five adds, the removal of b and d, the clear and the add of f.
  ASSERT_EQ(snapshot.undo_action_size(), 8);
  // The removal of c, e and a is in neither list: it was undone, and the clear that followed
  // dropped it from redo.
  EXPECT_EQ(snapshot.redo_action_size(), 0);
  // The five adds take indexes 0 to 4, so the removal is at 5 and the clear at 6.
  const proto::RemoveAction& apart = snapshot.undo_action(5).remove_action();
  ASSERT_EQ(apart.uuid_size(), 2);
  ASSERT_EQ(apart.was_below_uuid_size(), 2);
  EXPECT_EQ(apart.was_below_uuid(0), "c");
  EXPECT_EQ(apart.was_below_uuid(1), "e");
  // The clear recorded a, c and e. The dead b and d are left out, so undoing it does not revive
  // them.
  ASSERT_EQ(snapshot.undo_action(6).clear_action().uuid_size(), 3);
  auto restored =
      SingleUserDocument::CreateFromSnapshot(std::make_shared<InMemoryStorage>(), snapshot);
  EXPECT_FALSE(restored->IsEmpty());
  // Equal bytes show that the elements, the dead ones and the history all survive the restore.
  EXPECT_EQ(restored->GetSnapshot(false).SerializeAsString(), snapshot.SerializeAsString());
}

TEST_F(SingleUserDocumentTest, SnapshotsRoundTripWithHistory) {
  for (const char* uuid : {"a", "b", "c", "d"})
    ASSERT_TRUE(document_->Add(testing::TestBundle(uuid), ""));
  ASSERT_TRUE(document_->Remove({"b"}));
  ASSERT_TRUE(document_->ApplyMutation(Mutation({"c"}, 9)));
  ASSERT_TRUE(document_->Replace({testing::TestBundle("e")}, {"d"}));
  proto::Rect bounds;
  bounds.set_yhigh(2);
  document_->PageBoundsChanged(bounds, testing::EngineSource());
  // Eight actions are recorded by now: four adds, a removal, a mutation, a replacement and the
  // engine's bounds. Two undos move the last two to redo, leaving 6 and 2.
  ASSERT_TRUE(document_->Undo());
  ASSERT_TRUE(document_->Undo());

  const proto::Snapshot snapshot = document_->GetSnapshot(false);
  EXPECT_EQ(snapshot.undo_action_size(), 6);
  EXPECT_EQ(snapshot.redo_action_size(), 2);
  const std::string bytes = snapshot.SerializeAsString();
  proto::Snapshot parsed;
  // Goes through the bytes, so the restore works from what a reader of a saved snapshot would
  // have, not from the message in memory.
  ASSERT_TRUE(parsed.ParseFromString(bytes));
  auto restored =
      SingleUserDocument::CreateFromSnapshot(std::make_shared<InMemoryStorage>(), parsed);
  EXPECT_EQ(restored->GetSnapshot(false).SerializeAsString(), bytes);
  EXPECT_FALSE(restored->IsEmpty());
  EXPECT_TRUE(restored->CanUndo());
  EXPECT_TRUE(restored->CanRedo());

  // Dead elements are kept for the sake of undo and redo, so they go when the history does.
  const proto::Snapshot without = document_->GetSnapshot(true);
  EXPECT_EQ(without.undo_action_size() + without.redo_action_size() + without.dead_element_size(),
            0);
  EXPECT_EQ(document_->GetFingerprint(), static_cast<uint64_t>(without.fingerprint()));
  // Calculated here from the snapshot with history, and still equal: neither the history nor dead
  // elements enter the fingerprint.
  EXPECT_EQ(document_->GetFingerprint(), CalculateFingerprint(snapshot));
  // The alive ones are a, c and d: b was removed, and undoing the replacement brought d back and
  // took e away.
  EXPECT_EQ(restored->GetElementCount(), 3);

  // The restored history replays: redo both, then everything undoes.
  testing::EventLog log;
  Listen(restored.get(), &log);
  ASSERT_TRUE(restored->Redo());
  ASSERT_TRUE(restored->Redo());
  // Undo returns false once nothing is left to take back, which ends the loop.
  while (restored->Undo()) {
  }
  EXPECT_TRUE(restored->IsEmpty());
  EXPECT_EQ(restored->GetPageProperties().bounds().yhigh(), 0);
}

TEST(PassthroughDocumentTest, AcceptsAndPassesOn) {
  PassthroughDocument document;
  testing::EventLog log;
  Listen(&document, &log);
  EXPECT_EQ(document.ToString(), "<PassthroughDocument>");
  EXPECT_FALSE(document.HasStorage());
  // No undo/redo or emptiness line comes with the addition: this document keeps no history and
  // does not track whether it is empty.
  ASSERT_TRUE(document.Add(testing::TestBundle("a"), ""));
  EXPECT_EQ(log.Take(), (Lines{"added a on top (host)"}));
  ReportCapture capture;
  // Refused with a report instead of being passed on, so listeners see neither the removal nor the
  // addition.
  EXPECT_FALSE(document.Replace({testing::TestBundle("b")}, {"a"}));
  EXPECT_EQ(capture.TakeTexts(), (Lines{"Replace action is not supported."}));
  EXPECT_TRUE(log.Take().empty());
  document.ElementAdded(testing::TestBundle("c"), "a", testing::EngineSource());
  EXPECT_EQ(log.Take(), (Lines{"added c below a (engine)"}));
  proto::Rect bounds;
  bounds.set_xhigh(3);
  document.PageBoundsChanged(bounds, testing::EngineSource());
  // Unlike elements, page properties are kept and can be read back.
  EXPECT_EQ(document.GetPageProperties().bounds().xhigh(), 3);
  EXPECT_FALSE(document.Undo());
  EXPECT_FALSE(document.CanUndo());
  EXPECT_FALSE(document.IsEmpty());
  // The reported call yields an empty message, which serializes to no bytes. IsEmpty is false all
  // the same, so the one cannot be inferred from the other.
  EXPECT_EQ(document.GetSnapshot(false).SerializeAsString(), "");
  EXPECT_EQ(capture.TakeTexts(), (Lines{"This document does not implement GetSnapshot!"}));
  EXPECT_EQ(document.GetFingerprint(), 0x3d9d854163f8f07aull);
}

TEST(DocumentListenersTest, JoiningTwiceAndLeaving) {
  SingleUserDocument document(std::make_shared<InMemoryStorage>());
  testing::EventLog log;
  Listen(&document, &log);
  Listen(&document, &log);  // no second registration
  ASSERT_TRUE(document.Add(testing::TestBundle("a"), ""));
  EXPECT_EQ(log.Take(), (Lines{"undo/redo 1 0", "empty 0", "added a on top (host)"}));
  document.RemoveElementListener(&log.elements);
  document.RemoveDocumentListener(&log.document);
  document.RemoveDocumentListener(&log.document);  // ignored
  // The page listener is still joined, but a clear sends no page event, so the log stays empty.
  ASSERT_TRUE(document.Clear());
  EXPECT_TRUE(log.Take().empty());
  document.SendUndoRedoStateChanged(true, false);
  document.SendEmptyStateChanged(true);
  EXPECT_TRUE(log.Take().empty());
  document.AddDocumentListener(&log.document);
  document.SendUndoRedoStateChanged(true, false);
  // The clear already left the document empty. The Send methods pass on the value they are given
  // without comparing it with the current state.
  document.SendEmptyStateChanged(true);
  // One line per event: after joining twice, leaving twice and joining again, the listener is
  // registered once.
  EXPECT_EQ(log.Take(), (Lines{"undo/redo 1 0", "empty 1"}));
}

}  // namespace
}  // namespace quillora
