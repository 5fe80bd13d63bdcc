// The whole-document answers that are kept or written without building a
// snapshot message: the element count, the snapshot bytes and the
// fingerprint. After every kind of change each must equal what the snapshot
// message gives.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "public/document/passthrough_document.h"
#include "public/document/single_user_document.h"
#include "public/document/storage/in_memory_storage.h"
#include "public/document/testing/test_values.h"
#include "public/fingerprint/fingerprint.h"

namespace quillora {
namespace {

using testing::EngineSource;
using testing::TestBundle;

// Compares every answer with the snapshot messages of the same moment.
// `reserved`: the storage keeps the size of what it writes, so that the bytes
// are reserved at once and never grow; a wrong kept size shows as a buffer
// that doubled or has room to spare beyond the fingerprint's.
void ExpectAnswersMatchSnapshots(Document* document, const std::string& step,
                                 bool reserved = true) {
  SCOPED_TRACE(step);
  if (reserved) {
    for (bool without_history : {false, true}) {
      const std::string bytes = document->GetSnapshotBytes(without_history);
      if (bytes.size() <= 15) continue;  // within the string's own room
      EXPECT_GE(bytes.capacity(), bytes.size());
      EXPECT_LE(bytes.capacity() - bytes.size(), 10u) << "without history " << without_history;
    }
  }
  const proto::Snapshot with_history = document->GetSnapshot(false);
  const proto::Snapshot without = document->GetSnapshot(true);
  EXPECT_EQ(document->GetElementCount(), without.element_size());
  EXPECT_EQ(document->GetElementCount(), with_history.element_size());
  // Byte for byte, so that a host comparing saved snapshots sees no change.
  EXPECT_EQ(document->GetSnapshotBytes(false), with_history.SerializeAsString());
  EXPECT_EQ(document->GetSnapshotBytes(true), without.SerializeAsString());
  EXPECT_EQ(document->GetFingerprint(), CalculateFingerprint(without));
  EXPECT_EQ(document->GetFingerprint(), static_cast<uint64_t>(with_history.fingerprint()));
}

proto::ElementMutation Mutation(const std::string& uuid, float tx, float scale_x = 1) {
  proto::ElementMutation mutation;
  mutation.add_uuid(uuid);
  proto::AffineTransform* transform = mutation.add_transform();
  transform->set_tx(tx);
  transform->set_scale_x(scale_x);
  return mutation;
}

// A bundle whose parts carry unknown fields (and one at the bundle's own
// level, which the storage does not keep) and an uncompressed element.
proto::ElementBundle RichBundle(const std::string& uuid) {
  proto::ElementBundle bundle = TestBundle(uuid, -3.25f, 7);
  bundle.mutable_element()->mutable_unknown_fields()->assign("\xa0\x06\x2a", 3);  // 100: 42
  bundle.mutable_uncompressed_element()->mutable_uncompressed_stroke()->set_rgba(0x11223344u);
  proto::Point* point =
      bundle.mutable_uncompressed_element()->mutable_uncompressed_stroke()->add_point();
  point->set_x(1.5f);
  point->set_y(-2);
  bundle.mutable_unknown_fields()->assign("\xa8\x06\x01", 3);  // 101: 1
  return bundle;
}

// A bundle with an element and nothing else: no transform.
proto::ElementBundle WithoutTransform(const std::string& uuid) {
  proto::ElementBundle bundle;
  bundle.set_uuid(uuid);
  bundle.mutable_element()->set_opaque_text("note");
  return bundle;
}

struct Step {
  std::string name;
  std::function<void(SingleUserDocument*)> run;
};

// Every kind of change, in an order that leaves dead elements, both stacks
// and each action kind in the history.
std::vector<Step> EveryKindOfChange() {
  return {
      {"add on top", [](SingleUserDocument* d) { EXPECT_TRUE(d->Add(TestBundle("a"), "")); }},
      {"add more", [](SingleUserDocument* d) {
         for (const char* uuid : {"b", "c", "d", "e"}) EXPECT_TRUE(d->Add(TestBundle(uuid), ""));
       }},
      {"add below", [](SingleUserDocument* d) { EXPECT_TRUE(d->Add(RichBundle("fe"), "b")); }},
      {"refused add of an alive uuid",
       [](SingleUserDocument* d) { EXPECT_FALSE(d->Add(TestBundle("a", 5), "")); }},
      {"refused add below an unknown uuid",
       [](SingleUserDocument* d) { EXPECT_FALSE(d->Add(TestBundle("x"), "unknown")); }},
      {"refused add of the empty uuid",
       [](SingleUserDocument* d) { EXPECT_FALSE(d->Add(TestBundle(""), "")); }},
      {"transform", [](SingleUserDocument* d) { EXPECT_TRUE(d->ApplyMutation(Mutation("c", 9))); }},
      {"transform that cannot be inverted",
       [](SingleUserDocument* d) { EXPECT_TRUE(d->ApplyMutation(Mutation("d", 1, 0))); }},
      {"remove", [](SingleUserDocument* d) { EXPECT_TRUE(d->Remove({"b"})); }},
      {"remove an unknown uuid", [](SingleUserDocument* d) { EXPECT_FALSE(d->Remove({"zz"})); }},
      {"replace", [](SingleUserDocument* d) {
         EXPECT_TRUE(d->Replace({TestBundle("f"), TestBundle("fb")}, {"e"}));
       }},
      {"page bounds", [](SingleUserDocument* d) {
         proto::Rect bounds;
         bounds.set_xhigh(4);
         bounds.set_yhigh(3);
         EXPECT_TRUE(d->SetPageBounds(bounds));
       }},
      {"engine page bounds", [](SingleUserDocument* d) {
         proto::Rect bounds;
         bounds.set_yhigh(8);
         d->PageBoundsChanged(bounds, EngineSource());
       }},
      {"background colour", [](SingleUserDocument* d) {
         proto::BackgroundColor color;
         color.set_rgba(0x80402010u);
         EXPECT_TRUE(d->SetBackgroundColor(color));
       }},
      {"engine add", [](SingleUserDocument* d) { d->ElementAdded(TestBundle("ac"), "a", EngineSource()); }},
      {"engine transform",
       [](SingleUserDocument* d) { d->ElementsMutated(Mutation("ac", -1), EngineSource()); }},
      {"engine remove", [](SingleUserDocument* d) {
         proto::ElementIdList ids;
         ids.add_uuid("a");
         d->ElementsRemoved(ids, EngineSource());
       }},
      {"undo", [](SingleUserDocument* d) { EXPECT_TRUE(d->Undo()); }},
      {"undo again", [](SingleUserDocument* d) { EXPECT_TRUE(d->Undo()); }},
      {"undo the replace and more", [](SingleUserDocument* d) {
         for (int i = 0; i < 4; ++i) EXPECT_TRUE(d->Undo());
       }},
      {"redo", [](SingleUserDocument* d) { EXPECT_TRUE(d->Redo()); }},
      {"revive a dead uuid", [](SingleUserDocument* d) {
         ASSERT_FALSE(d->GetSnapshot(false).dead_element().empty());
         const std::string dead = d->GetSnapshot(false).dead_element(0).uuid();
         EXPECT_TRUE(d->Add(TestBundle(dead, 11, 3), "c"));
       }},
      {"clear", [](SingleUserDocument* d) { EXPECT_TRUE(d->Clear()); }},
      {"clear of an empty page", [](SingleUserDocument* d) { EXPECT_FALSE(d->Clear()); }},
      {"undo the clear", [](SingleUserDocument* d) { EXPECT_TRUE(d->Undo()); }},
      {"undo disabled", [](SingleUserDocument* d) {
         d->SetUndoEnabled(false);
         EXPECT_TRUE(d->Add(TestBundle("ad"), ""));
         EXPECT_FALSE(d->Undo());
         d->SetUndoEnabled(true);
       }},
      {"undo everything", [](SingleUserDocument* d) {
         while (d->Undo()) {
         }
       }},
      {"redo half", [](SingleUserDocument* d) {
         for (int i = 0; i < 6; ++i) EXPECT_TRUE(d->Redo());
       }},
  };
}

TEST(WholeDocumentTest, AnswersMatchTheSnapshotAfterEveryKindOfChange) {
  auto document = std::make_shared<SingleUserDocument>(std::make_shared<InMemoryStorage>());
  ExpectAnswersMatchSnapshots(document.get(), "empty");
  for (const Step& step : EveryKindOfChange()) {
    step.run(document.get());
    ExpectAnswersMatchSnapshots(document.get(), step.name);
  }
  // The walk did leave each part of a snapshot filled.
  const proto::Snapshot snapshot = document->GetSnapshot(false);
  EXPECT_GT(snapshot.element_size(), 2);
  EXPECT_GE(snapshot.dead_element_size(), 2);
  EXPECT_GT(snapshot.undo_action_size(), 2);
  EXPECT_GE(snapshot.redo_action_size(), 2);
}

TEST(WholeDocumentTest, RestoredDocumentsAnswerAsTheirSnapshots) {
  auto document = std::make_shared<SingleUserDocument>(std::make_shared<InMemoryStorage>());
  for (const Step& step : EveryKindOfChange()) step.run(document.get());
  const std::string bytes = document->GetSnapshotBytes(false);
  proto::Snapshot parsed;
  ASSERT_TRUE(parsed.ParseFromString(bytes));
  auto restored =
      SingleUserDocument::CreateFromSnapshot(std::make_shared<InMemoryStorage>(), parsed);
  EXPECT_EQ(restored->GetSnapshotBytes(false), bytes);
  ExpectAnswersMatchSnapshots(restored.get(), "restored");

  // A state list that asks for more than the snapshot holds, a uuid named
  // twice and bundles that no add would take (no transform; no element):
  // what is restored is what is counted and written.
  *parsed.add_element() = WithoutTransform("ae");
  parsed.add_element_state_index(proto::ALIVE);
  parsed.add_dead_element()->set_uuid("af");
  parsed.add_element_state_index(proto::DEAD);
  parsed.add_element_state_index(proto::ALIVE);
  parsed.add_element_state_index(proto::DEAD);
  *parsed.add_element() = parsed.element(0);
  auto damaged =
      SingleUserDocument::CreateFromSnapshot(std::make_shared<InMemoryStorage>(), parsed);
  ExpectAnswersMatchSnapshots(damaged.get(), "restored from a damaged snapshot");
  EXPECT_TRUE(damaged->Undo());
  ExpectAnswersMatchSnapshots(damaged.get(), "undo after the damaged restore");
}

// A storage that implements only what every storage must: the whole-document
// answers come from the interface's own bodies, over written snapshots.
class PlainStorage : public DocumentStorage {
 public:
  using DocumentStorage::Add;
  using DocumentStorage::GetBundles;
  using DocumentStorage::SetLiveness;
  using DocumentStorage::SetTransforms;

  bool GetBundles(BundleParts parts, LivenessFilter filter, Bundles* out) override {
    return inner_.GetBundles(parts, filter, out);
  }
  bool IsAlive(const std::string& uuid) override { return inner_.IsAlive(uuid); }
  bool SetPageProperties(const proto::PageProperties& properties) override {
    return inner_.SetPageProperties(properties);
  }
  proto::PageProperties GetPageProperties() override { return inner_.GetPageProperties(); }
  bool SupportsSnapshot() override { return true; }
  void WriteToSnapshot(proto::Snapshot* snapshot, bool without_history) override {
    inner_.WriteToSnapshot(snapshot, without_history);
  }
  void ReadFromSnapshot(const proto::Snapshot& snapshot) override {
    inner_.ReadFromSnapshot(snapshot);
  }
  std::string ToString() override { return "<PlainStorage>"; }
  bool Add(const BundlePointers& bundles, const std::string& below_uuid) override {
    return inner_.Add(bundles, below_uuid);
  }
  bool Remove(const UuidPointers& uuids) override { return inner_.Remove(uuids); }
  bool SetLiveness(const UuidPointers& uuids, Liveness liveness) override {
    return inner_.SetLiveness(uuids, liveness);
  }
  bool SetTransforms(const UuidPointers& uuids, const TransformPointers& transforms) override {
    return inner_.SetTransforms(uuids, transforms);
  }
  bool GetBundles(const UuidPointers& uuids, BundleParts parts, LivenessFilter filter,
                  Bundles* out) override {
    return inner_.GetBundles(uuids, parts, filter, out);
  }
  bool RemoveDeadExcept(const std::vector<std::string>& keep) override {
    return inner_.RemoveDeadExcept(keep);
  }

 private:
  InMemoryStorage inner_;
};

TEST(WholeDocumentTest, TheInterfacesBodiesGiveTheSameAnswers) {
  auto document = std::make_shared<SingleUserDocument>(std::make_shared<PlainStorage>());
  for (const Step& step : EveryKindOfChange()) {
    step.run(document.get());
    ExpectAnswersMatchSnapshots(document.get(), step.name, false);
  }
}

// The storage's bytes alone are the snapshot without history; given actions
// go between the dead elements and the state list, as fields 4 and 5 do.
TEST(WholeDocumentTest, TheStoragesBytesTakeTheActionsInTheirPlace) {
  InMemoryStorage storage;
  EXPECT_TRUE(storage.Add(TestBundle("a"), ""));
  EXPECT_TRUE(storage.Add(RichBundle("b"), ""));
  EXPECT_TRUE(storage.Add(TestBundle("c"), "b"));
  EXPECT_TRUE(storage.SetLiveness(std::vector<std::string>{"c"}, Liveness::kDead));
  proto::Snapshot actions;
  actions.add_undo_action()->mutable_add_action()->set_uuid("a");
  actions.add_redo_action()->mutable_clear_action()->add_uuid("b");
  for (bool without_history : {false, true}) {
    SCOPED_TRACE(without_history);
    std::string bytes = "kept";
    storage.AppendSnapshot(without_history, "", &bytes);
    proto::Snapshot snapshot;
    storage.WriteToSnapshot(&snapshot, without_history);
    EXPECT_EQ(bytes, "kept" + snapshot.SerializeAsString());
    EXPECT_EQ(storage.Fingerprint(), static_cast<uint64_t>(snapshot.fingerprint()));

    bytes.clear();
    storage.AppendSnapshot(without_history, actions.SerializeAsString(), &bytes);
    snapshot.mutable_undo_action()->CopyFrom(actions.undo_action());
    snapshot.mutable_redo_action()->CopyFrom(actions.redo_action());
    EXPECT_EQ(bytes, snapshot.SerializeAsString());
  }
  EXPECT_EQ(storage.AliveCount(), 2);
}

TEST(WholeDocumentTest, APassthroughDocumentAnswersAsItsEmptySnapshot) {
  PassthroughDocument document;
  EXPECT_TRUE(document.Add(TestBundle("a"), ""));
  EXPECT_EQ(document.GetElementCount(), 0);
  EXPECT_EQ(document.GetSnapshotBytes(false), proto::Snapshot().SerializeAsString());
  EXPECT_EQ(document.GetFingerprint(), CalculateFingerprint(proto::Snapshot()));
}

}  // namespace
}  // namespace quillora
