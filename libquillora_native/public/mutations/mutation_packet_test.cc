/*
 * Runs extraction and clearing on snapshots of a real in-memory document, then on copies edited to
 * reach the empty and failing cases. Messages are compared as serialized bytes, so a difference in
 * any field shows up.
 */
#include "public/mutations/mutation_packet.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/util/dbg/testing/report_capture.h"
#include "public/document/single_user_document.h"
#include "public/document/storage/in_memory_storage.h"
#include "public/document/testing/test_values.h"

namespace quillora {
namespace {

using testing::ReportCapture;

// A document's snapshot: adds of a, b and c, c removed again, a moved.
proto::Snapshot DocumentSnapshot() {
  // Leaves five undo actions: three adds at indexes 0 to 2, the removal at 3 and the move at 4.
  // The tests below rely on this order.
  SingleUserDocument document(std::make_shared<InMemoryStorage>());
  for (const char* uuid : {"a", "b", "c"}) EXPECT_TRUE(document.Add(testing::TestBundle(uuid), ""));
  EXPECT_TRUE(document.Remove({"c"}));
  proto::ElementMutation mutation;
  mutation.add_uuid("a");
  mutation.add_transform()->set_tx(3);
  EXPECT_TRUE(document.ApplyMutation(mutation));
  return document.GetSnapshot(false);
}

TEST(MutationPacketTest, UndoActionsWithTheBundlesTheyAdd) {
  const proto::Snapshot snapshot = DocumentSnapshot();
  proto::MutationPacket packet;
  ASSERT_TRUE(ExtractMutationPacket(snapshot, &packet));
  ASSERT_EQ(packet.action_size(), 5);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(packet.action(i).SerializeAsString(), snapshot.undo_action(i).SerializeAsString());
  }
  // One bundle per add, in order; the erased c still finds its (dead) bundle.
  ASSERT_EQ(packet.element_size(), 3);
  // The bundle of a equals the snapshot's current one, so it carries the later move and not the
  // state at the time of the add.
  EXPECT_EQ(packet.element(0).SerializeAsString(), snapshot.element(0).SerializeAsString());
  EXPECT_EQ(packet.element(1).uuid(), "b");
  EXPECT_EQ(packet.element(2).SerializeAsString(), snapshot.dead_element(0).SerializeAsString());
  EXPECT_EQ(packet.element(2).uuid(), "c");
}

TEST(MutationPacketTest, EmptyUndoStackGivesAnEmptyPacket) {
  proto::Snapshot snapshot = DocumentSnapshot();
  snapshot.clear_undo_action();
  proto::MutationPacket packet;
  // A leftover action from earlier use; the empty result below shows that the packet is cleared
  // even when there is nothing to extract.
  packet.add_action();
  ReportCapture capture;
  EXPECT_TRUE(ExtractMutationPacket(snapshot, &packet));
  EXPECT_EQ(packet.SerializeAsString(), "");
  EXPECT_TRUE(capture.TakeTexts().empty());  // "no mutations" is an informational line
}

TEST(MutationPacketTest, AnAddWithoutItsBundleEmptiesThePacket) {
  proto::Snapshot snapshot = DocumentSnapshot();
  // Turns the last action, the move, into an add of an unknown uuid. The adds of a, b and c come
  // first and succeed, so the packet is already partly filled when the lookup fails.
  snapshot.mutable_undo_action(4)->Clear();
  snapshot.mutable_undo_action(4)->mutable_add_action()->set_uuid("ghost");
  proto::MutationPacket packet;
  ReportCapture capture;
  EXPECT_FALSE(ExtractMutationPacket(snapshot, &packet));
  EXPECT_EQ(packet.SerializeAsString(), "");
  EXPECT_EQ(capture.TakeTexts(),
            (std::vector<std::string>{
                "undoable add with uuid ghost does not have matching element bundle"}));
}

TEST(MutationPacketTest, ClearPendingMutationsKeepsTheContent) {
  const proto::Snapshot snapshot = DocumentSnapshot();
  proto::Snapshot cleared;
  ASSERT_TRUE(ClearPendingMutations(snapshot, &cleared));
  // Sizes are not negative, so a zero sum means that all three lists are empty.
  EXPECT_EQ(cleared.dead_element_size() + cleared.undo_action_size() + cleared.redo_action_size(),
            0);
  proto::Snapshot expected = snapshot;
  expected.clear_dead_element();
  expected.clear_undo_action();
  expected.clear_redo_action();
  EXPECT_EQ(cleared.SerializeAsString(), expected.SerializeAsString());
  // The state list still has three entries, although the bundle of c went with the dead ones.
  EXPECT_EQ(cleared.element_state_index_size(), 3);
  EXPECT_TRUE(cleared.has_fingerprint());
  EXPECT_TRUE(cleared.has_page_properties());
  // In place too.
  proto::Snapshot in_place = snapshot;
  // Input and output are the same object here, which takes the branch that skips the copy.
  ASSERT_TRUE(ClearPendingMutations(in_place, &in_place));
  EXPECT_EQ(in_place.SerializeAsString(), expected.SerializeAsString());
}

}  // namespace
}  // namespace quillora
