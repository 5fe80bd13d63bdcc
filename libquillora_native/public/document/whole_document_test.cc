// The whole-document answers that are kept or written without building a
// snapshot message: the element count, the snapshot bytes and the
// fingerprint. After every kind of change each must equal what the snapshot
// message gives.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "orvane/log_capture.h"
#include "public/document/passthrough_document.h"
#include "public/document/single_user_document.h"
#include "public/document/storage/in_memory_storage.h"
#include "public/document/storage/snapshot_reader.h"
#include "public/document/storage/snapshot_sink.h"
#include "public/document/testing/test_values.h"
#include "public/fingerprint/fingerprint.h"

namespace quillora {
namespace {

using testing::EngineSource;
using testing::TestBundle;

// Writes down what a sink is given; refuses when told to.
class RecordingSink : public SnapshotSink {
 public:
  explicit RecordingSink(bool refuse = false) : refuse_(refuse) {}
  bool Begin(size_t size) override {
    ++begins;
    announced = size;
    return !refuse_;
  }
  void Append(const void* data, size_t size) override {
    EXPECT_EQ(begins, 1) << "bytes before Begin or after a refusal";
    EXPECT_FALSE(refuse_) << "bytes after a refusal";
    EXPECT_LE(size, static_cast<size_t>(kSnapshotPiece));
    bytes.append(static_cast<const char*>(data), size);
    ++pieces;
  }

  int begins = 0;
  size_t announced = 0;
  std::string bytes;
  int pieces = 0;

 private:
  const bool refuse_;
};

// The bytes a document writes into a sink: announced exactly, then given in
// bounded pieces.
std::string SunkBytes(Document* document, bool without_history) {
  RecordingSink sink;
  EXPECT_TRUE(document->WriteSnapshotBytes(without_history, &sink));
  EXPECT_EQ(sink.begins, 1);
  EXPECT_EQ(sink.announced, sink.bytes.size());
  return sink.bytes;
}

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
  EXPECT_EQ(SunkBytes(document, false), with_history.SerializeAsString());
  EXPECT_EQ(SunkBytes(document, true), without.SerializeAsString());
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
  EXPECT_EQ(SunkBytes(&document, false), "");
}

// A document larger than one piece is written in several, and a sink that
// refuses the size gets nothing.
TEST(WholeDocumentTest, LargeSnapshotsGoInPiecesAndARefusedSizeStopsTheWrite) {
  auto document = std::make_shared<SingleUserDocument>(std::make_shared<InMemoryStorage>());
  for (int i = 0; i < 2000; ++i) {
    proto::ElementBundle bundle = TestBundle("e" + std::to_string(i), static_cast<float>(i));
    bundle.mutable_element()->set_opaque_text(std::string(static_cast<size_t>(i % 97), 'p'));
    ASSERT_TRUE(document->Add(bundle, "")) << i;
  }
  ASSERT_TRUE(document->Remove({"e7", "e1500"}));
  for (bool without_history : {false, true}) {
    SCOPED_TRACE(without_history);
    RecordingSink sink;
    ASSERT_TRUE(document->WriteSnapshotBytes(without_history, &sink));
    EXPECT_GT(sink.pieces, 2);
    EXPECT_EQ(sink.announced, sink.bytes.size());
    EXPECT_EQ(sink.bytes, document->GetSnapshot(without_history).SerializeAsString());
    RecordingSink refusing(true);
    EXPECT_FALSE(document->WriteSnapshotBytes(without_history, &refusing));
    EXPECT_EQ(refusing.begins, 1);
    EXPECT_EQ(refusing.pieces, 0);
  }
}

// Bytes that are not in memory: read through pieces, optionally failing
// from some offset on.
class FarSource : public SnapshotSource {
 public:
  explicit FarSource(const std::string& bytes, int64_t fail_from = -1)
      : bytes_(bytes), fail_from_(fail_from) {}
  int64_t size() const override { return static_cast<int64_t>(bytes_.size()); }
  bool Read(int64_t offset, int size, void* out) const override {
    if (fail_from_ >= 0 && offset + size > fail_from_) return false;
    bytes_.copy(static_cast<char*>(out), static_cast<size_t>(size), static_cast<size_t>(offset));
    return true;
  }

 private:
  const std::string bytes_;
  const int64_t fail_from_;
};

std::string LogText(const std::vector<orvane_platform::LogRecord>& records) {
  std::string text;
  for (const auto& record : records) text += std::to_string(record.priority) + " " + record.text + "\n";
  return text;
}

// A document read from the bytes one bundle at a time against one made from
// their parsed message: refused exactly when the parse is, and otherwise the
// same content, history, log lines and answers, through bytes in memory and
// bytes read in pieces alike.
void ExpectReadAsParsed(const std::string& bytes, const std::string& name) {
  SCOPED_TRACE(name);
  proto::Snapshot parsed;
  const bool parses = parsed.ParseFromString(bytes);
  orvane_platform::TakeLogRecords();
  std::shared_ptr<SingleUserDocument> expected;
  if (parses) {
    expected = SingleUserDocument::CreateFromSnapshot(std::make_shared<InMemoryStorage>(), parsed);
  }
  const std::string expected_log = LogText(orvane_platform::TakeLogRecords());
  const ArraySnapshotSource in_memory(bytes.data(), static_cast<int64_t>(bytes.size()));
  const FarSource far(bytes);
  for (const SnapshotSource* source : {static_cast<const SnapshotSource*>(&in_memory),
                                      static_cast<const SnapshotSource*>(&far)}) {
    SCOPED_TRACE(source == &far ? "in pieces" : "in memory");
    SnapshotReader reader;
    ASSERT_EQ(reader.Open(source), parses);
    if (!parses) continue;
    EXPECT_EQ(reader.element_size(), parsed.element_size());
    EXPECT_EQ(reader.dead_element_size(), parsed.dead_element_size());
    auto read = SingleUserDocument::CreateFromSnapshotReader(std::make_shared<InMemoryStorage>(),
                                                             &reader);
    EXPECT_EQ(LogText(orvane_platform::TakeLogRecords()), expected_log);
    EXPECT_EQ(read->GetSnapshotBytes(false), expected->GetSnapshotBytes(false));
    EXPECT_EQ(read->GetElementCount(), expected->GetElementCount());
    EXPECT_EQ(read->CanUndo(), expected->CanUndo());
    EXPECT_EQ(read->CanRedo(), expected->CanRedo());
    EXPECT_EQ(read->IsEmpty(), expected->IsEmpty());
    // The same history: replayed, it gives the same documents.
    while (expected->Undo()) EXPECT_TRUE(read->Undo());
    EXPECT_FALSE(read->Undo());
    EXPECT_EQ(read->GetSnapshotBytes(false), expected->GetSnapshotBytes(false));
    while (expected->Redo()) EXPECT_TRUE(read->Redo());
    EXPECT_FALSE(read->Redo());
    EXPECT_EQ(read->GetSnapshotBytes(false), expected->GetSnapshotBytes(false));
    orvane_platform::TakeLogRecords();
    if (expected != nullptr) {
      // Back to the snapshot's own state for the next source.
      expected = SingleUserDocument::CreateFromSnapshot(std::make_shared<InMemoryStorage>(),
                                                        parsed);
      orvane_platform::TakeLogRecords();
    }
  }
}

std::string VarintBytes(uint32_t value) {
  std::string out;
  for (; value >= 0x80; value >>= 7) out += static_cast<char>(value | 0x80);
  return out + static_cast<char>(value);
}

std::string Field(int number, const std::string& value) {
  return static_cast<char>(number << 3 | 2) +
         VarintBytes(static_cast<uint32_t>(value.size())) + value;
}

std::string Varint(int number, uint32_t value) {
  return static_cast<char>(number << 3) + VarintBytes(value);
}

// Wire forms a document writes otherwise, and snapshots that no document
// writes: each read as its parse reads it.
TEST(WholeDocumentTest, DocumentsReadFromBytesAreThoseOfTheirParse) {
  auto document = std::make_shared<SingleUserDocument>(std::make_shared<InMemoryStorage>());
  for (const Step& step : EveryKindOfChange()) step.run(document.get());
  const std::string full = document->GetSnapshotBytes(false);
  const std::string bundle_a = TestBundle("a").SerializeAsString();
  const std::string bundle_b = RichBundle("b").SerializeAsString();
  const std::string dead_c = TestBundle("c", 4).SerializeAsString();
  const std::string add_a = Field(1, Field(1, "a"));
  const std::string alive = Varint(6, proto::ALIVE);
  const std::string dead = Varint(6, proto::DEAD);
  // A bundle whose fields come out of order, twice, with an unknown one.
  const std::string shuffled = Field(3, Varint(5, 1)) + Field(1, "x") + Varint(9, 3) +
                               Field(2, Varint(5, 7)) + Field(1, "s") + Field(2, Field(4, "t"));
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"empty", ""},
      {"every kind of change", full},
      {"no states", Field(2, bundle_a) + Field(2, bundle_b) + Field(3, dead_c)},
      {"states before the bundles, actions between them",
       alive + dead + alive + Field(2, bundle_a) + Field(4, add_a) + Field(3, dead_c) +
           Field(2, bundle_b)},
      {"packed states", Field(6, "\x01\x02\x01") + Field(2, bundle_a) + Field(3, dead_c) +
                            Field(2, bundle_b)},
      {"states asking for more than there is", alive + alive + dead + dead + Field(2, bundle_a)},
      {"an unknown state", Varint(6, 3) + alive + Field(2, bundle_a)},
      {"a uuid named twice", alive + dead + alive + Field(2, bundle_a) + Field(3, bundle_a) +
                                 Field(2, bundle_a)},
      {"a dead bundle with the empty uuid", dead + alive + Field(3, "") + Field(2, bundle_a)},
      {"an alive bundle with the empty uuid", Field(2, "") + Field(2, bundle_a)},
      {"a bundle out of order", Field(2, shuffled) + Field(2, bundle_a)},
      {"page properties twice, merged",
       Field(1, Field(3, std::string("\x15\x00\x00\x80\x3f", 5))) + Field(2, bundle_a) +
           Field(1, Field(4, Varint(1, 2)))},
      {"two fingerprints", Varint(7, 5) + Field(2, bundle_a) + Varint(7, 9)},
      {"bundle fields of other wire types", Varint(2, 1) + Varint(3, 4) + Field(2, bundle_a)},
      {"an unknown field and a group", Varint(15, 1) + std::string("C\x08\x01D", 4) +
                                           Field(2, bundle_a)},
      {"two snapshots one after the other", full + full},
      {"history of every kind",
       Field(2, bundle_a) + Field(2, bundle_b) + Field(4, add_a) +
           Field(4, Field(2, Field(1, "b") + Field(2, ""))) + Field(5, Field(3, Field(1, "a"))) +
           Field(5, Field(6, Field(2, Field(3, std::string("\x15\x00\x00\x00\x40", 5))))) + Field(4, "")},
      {"a bundle cut short", Field(2, bundle_a.substr(0, 3))},
      {"a length beyond the end", std::string("\x12\x7f", 2) + bundle_a},
      {"an end of group at the top", Field(2, bundle_a) + "\x0c"},
  };
  for (const auto& entry : cases) ExpectReadAsParsed(entry.second, entry.first);
  // Every prefix and every damaged byte of a document's own snapshot.
  for (size_t length = 0; length < full.size(); ++length) {
    ExpectReadAsParsed(full.substr(0, length), "prefix " + std::to_string(length));
  }
  for (size_t at = 0; at < full.size(); ++at) {
    for (char damage : {'\xff', '\x80', '\x00'}) {
      std::string damaged = full;
      damaged[at] = damage;
      ExpectReadAsParsed(damaged, "byte " + std::to_string(at) + " set to " +
                                      std::to_string(static_cast<unsigned char>(damage)));
    }
  }
}

// Bytes that cannot be read (a Java array gone wrong): refused when the check
// cannot read them, each unreadable bundle logged and left out after it.
TEST(WholeDocumentTest, UnreadableBytesAreRefusedOrLeftOut) {
  const std::string bytes = Field(2, TestBundle("a").SerializeAsString()) +
                            Field(2, TestBundle("b").SerializeAsString());
  SnapshotReader reader;
  const FarSource cut(bytes, 5);
  EXPECT_FALSE(reader.Open(&cut));
  const FarSource whole(bytes);
  ASSERT_TRUE(reader.Open(&whole));
  ASSERT_EQ(reader.element_size(), 2);
  proto::ElementBundle bundle;
  ASSERT_TRUE(reader.ReadElement(1, &bundle));
  EXPECT_EQ(bundle.uuid(), "b");
  proto::Snapshot all;
  ASSERT_TRUE(reader.ReadAll(&all));
  proto::Snapshot parsed;
  ASSERT_TRUE(parsed.ParseFromString(bytes));
  EXPECT_EQ(all.SerializeAsString(), parsed.SerializeAsString());
}

}  // namespace
}  // namespace quillora
