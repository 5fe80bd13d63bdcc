/*
 * Runs an UndoManager over an in-memory storage and checks its answers, its snapshots and the
 * events it causes. One event log listens on the three dispatches that the actions and the manager
 * share. A test applies an action to the storage, hands it to the manager, and then drains the
 * log, so each comparison covers just the events since the previous drain.
 */
#include "public/document/storage/undo_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/util/dbg/testing/report_capture.h"
#include "public/document/storage/in_memory_storage.h"
#include "public/document/testing/event_log.h"
#include "public/document/testing/test_values.h"

namespace quillora {
namespace {

using testing::ReportCapture;
using Lines = std::vector<std::string>;

class UndoManagerTest : public ::testing::Test {
 protected:
  // The members are initialized before this body runs, so the manager already holds these same
  // dispatches and the log hears whatever it sends.
  UndoManagerTest() {
    log_.elements.RegisterOnDispatch(elements_);
    log_.pages.RegisterOnDispatch(pages_);
    log_.document.RegisterOnDispatch(documents_);
  }

  // Applies an add to the storage and returns it for the caller to push. Applying writes no line
  // to the log, so after a push only a change of the undo/redo pair can show.
  std::unique_ptr<StorageAction> Added(const std::string& uuid) {
    auto add = std::make_unique<AddAction>(storage_, elements_, nullptr);
    // ASSERT_TRUE can't be used here, as it returns without a value.
    EXPECT_TRUE(add->Apply(testing::TestBundle(uuid), ""));
    return add;
  }

  std::shared_ptr<InMemoryStorage> storage_ = std::make_shared<InMemoryStorage>();
  std::shared_ptr<ElementDispatch> elements_ = std::make_shared<ElementDispatch>();
  std::shared_ptr<PagePropertiesDispatch> pages_ = std::make_shared<PagePropertiesDispatch>();
  std::shared_ptr<DocumentDispatch> documents_ = std::make_shared<DocumentDispatch>();
  testing::EventLog log_;
  // Declared after the dispatches and the storage because its initializer copies them. Without
  // deferred events each announcement is sent at once and can be checked right after the call.
  UndoManager manager_{documents_, elements_, pages_, storage_};
};

TEST_F(UndoManagerTest, StateIsSentOnlyWhenItChanges) {
  EXPECT_FALSE(manager_.CanUndo());
  EXPECT_FALSE(manager_.Undo());
  EXPECT_FALSE(manager_.Redo());
  manager_.Push(Added("A"));
  // The refused Undo and Redo above wrote nothing, or their lines would come first here.
  EXPECT_EQ(log_.Take(), (Lines{"undo/redo 1 0"}));
  manager_.Push(Added("B"));
  // The pair is still 1 0 with two actions on the stack, so nothing is sent.
  EXPECT_TRUE(log_.Take().empty());
  ASSERT_TRUE(manager_.Undo());
  // The action announces its change before the manager sends the new pair.
  EXPECT_EQ(log_.Take(), (Lines{"removed B (host)", "undo/redo 1 1"}));
  ASSERT_TRUE(manager_.Undo());
  EXPECT_EQ(log_.Take(), (Lines{"removed A (host)", "undo/redo 0 1"}));
  ASSERT_TRUE(manager_.Redo());
  EXPECT_EQ(log_.Take(), (Lines{"added A on top (host)", "undo/redo 1 1"}));
  // A push empties the redo stack: one event with the new pair.
  manager_.Push(Added("C"));
  EXPECT_EQ(log_.Take(), (Lines{"undo/redo 1 0"}));
  EXPECT_FALSE(manager_.CanRedo());
  EXPECT_FALSE(manager_.Redo());
}

TEST_F(UndoManagerTest, DisabledUndoKeepsTheStacks) {
  manager_.Push(Added("A"));
  manager_.Push(Added("B"));
  ASSERT_TRUE(manager_.Undo());
  log_.Take();
  manager_.SetUndoEnabled(false);
  // The stacks hold A and B, one each, but both answers turn false in one event.
  EXPECT_EQ(log_.Take(), (Lines{"undo/redo 0 0"}));
  EXPECT_FALSE(manager_.CanUndo());
  EXPECT_FALSE(manager_.CanRedo());
  EXPECT_FALSE(manager_.Undo());
  EXPECT_FALSE(manager_.Redo());
  manager_.Push(Added("C"));  // applied, not recorded
  EXPECT_TRUE(storage_->IsAlive("C"));
  EXPECT_TRUE(log_.Take().empty());
  manager_.SetUndoEnabled(true);
  // A can still be undone and B redone. Had the push of C been recorded, it would have emptied the
  // redo stack and the pair would be 1 0.
  EXPECT_EQ(log_.Take(), (Lines{"undo/redo 1 1"}));
  ASSERT_TRUE(manager_.Redo());
  EXPECT_EQ(log_.Take(), (Lines{"added B on top (host)", "undo/redo 1 0"}));
}

TEST_F(UndoManagerTest, AFailedUndoDropsTheAction) {
  auto add = std::make_unique<AddAction>(storage_, elements_, nullptr);
  ASSERT_TRUE(add->Apply(testing::TestBundle("A"), ""));
  ASSERT_TRUE(add->undo());  // undone behind the manager's back
  // Push doesn't look at the action's state, so the mismatch only comes out in Undo.
  manager_.Push(std::move(add));
  log_.Take();
  ReportCapture capture;
  EXPECT_FALSE(manager_.Undo());
  EXPECT_EQ(capture.TakeTexts().size(), 1u);  // the invalid transition
  EXPECT_FALSE(manager_.CanUndo());
  EXPECT_FALSE(manager_.CanRedo());
  // The action was popped without reaching the redo stack, so the pair goes from 1 0 to 0 0.
  EXPECT_EQ(log_.Take(), (Lines{"undo/redo 0 0"}));
}

TEST_F(UndoManagerTest, StacksRoundTripThroughSnapshots) {
  manager_.Push(Added("A"));
  manager_.Push(Added("B"));
  auto remove = std::make_unique<RemoveAction>(storage_, elements_, nullptr);
  ASSERT_TRUE(remove->Apply({"A"}));
  manager_.Push(std::move(remove));
  auto bounds = std::make_unique<SetPageBoundsAction>(storage_, elements_, pages_, nullptr);
  proto::Rect rect;
  rect.set_xhigh(3);
  ASSERT_TRUE(bounds->Apply(rect));
  manager_.Push(std::move(bounds));
  ASSERT_TRUE(manager_.Undo());
  // The undo stack now holds the adds of A and B; the redo stack holds the page bounds below the
  // removal of A.
  ASSERT_TRUE(manager_.Undo());

  proto::Snapshot snapshot;
  manager_.WriteToSnapshot(&snapshot);
  ASSERT_EQ(snapshot.undo_action_size(), 2);
  EXPECT_TRUE(snapshot.undo_action(0).has_add_action());
  EXPECT_EQ(snapshot.undo_action(1).add_action().uuid(), "B");
  ASSERT_EQ(snapshot.redo_action_size(), 2);
  // Bottom first: the page bounds were undone first.
  EXPECT_TRUE(snapshot.redo_action(0).has_set_page_bounds_action());
  EXPECT_EQ(snapshot.redo_action(1).remove_action().uuid(0), "A");

  // One message of no known kind is skipped.
  proto::Snapshot with_unknown = snapshot;
  with_unknown.add_undo_action();
  // Shares the storage and the dispatches with manager_, so its actions work on the same elements
  // and its events reach the same log.
  UndoManager restored(documents_, elements_, pages_, storage_);
  // Drops the lines that the pushes and undos of manager_ left behind.
  log_.Take();
  ReportCapture capture;
  restored.ReadFromSnapshot(with_unknown);
  EXPECT_EQ(capture.TakeTexts(), (Lines{"No known action found in StorageAction proto."}));
  EXPECT_EQ(log_.Take(), (Lines{"undo/redo 1 1"}));
  proto::Snapshot again;
  restored.WriteToSnapshot(&again);
  // Compared with the snapshot that lacks the unknown entry, which shows that the entry isn't
  // written back.
  EXPECT_EQ(again.SerializeAsString(), snapshot.SerializeAsString());

  // Undo actions come back applied, redo actions undone: both directions work.
  ASSERT_TRUE(restored.Redo());
  // No undo/redo line: the page bounds remain to be redone, so the pair stays 1 1.
  EXPECT_EQ(log_.Take(), (Lines{"removed A (host)"}));
  ASSERT_TRUE(restored.Undo());
  ASSERT_TRUE(restored.Undo());
  // Undoing the removal puts A back in its old place below B, not on top.
  EXPECT_EQ(log_.Take(), (Lines{"added A below B (host)", "removed B (host)"}));
  EXPECT_EQ(capture.TakeTexts(), Lines{});
}

TEST_F(UndoManagerTest, CreateFromProtoTakesTheFirstKindPresent) {
  struct Case {
    // A plain function pointer is enough, as the lambdas capture nothing.
    void (*fill)(proto::StorageAction*);
    const char* text;
  };
  const std::vector<Case> cases = {
      {[](proto::StorageAction* a) { a->mutable_add_action(); }, "<AddAction>"},
      {[](proto::StorageAction* a) { a->mutable_clear_action(); }, "<ClearAction>"},
      {[](proto::StorageAction* a) { a->mutable_replace_action(); }, "<ReplaceAction>"},
      {[](proto::StorageAction* a) { a->mutable_set_transform_action(); }, "<SetTransformAction>"},
      {[](proto::StorageAction* a) { a->mutable_set_page_bounds_action(); },
       "<SetPageBoundsAction>"},
      {[](proto::StorageAction* a) {
         // Set before the clear action, yet the clear action is chosen: the order of the checks
         // counts, not the order of setting.
         a->mutable_set_page_bounds_action();
         a->mutable_clear_action();
       },
       "<ClearAction>"},
  };
  for (const Case& c : cases) {
    proto::StorageAction stored;
    c.fill(&stored);
    const auto action = manager_.CreateFromProto(stored);
    ASSERT_NE(action, nullptr) << c.text;
    EXPECT_EQ(action->ToString(), c.text);
    // CreateFromProto neither reads the stored data nor sets a state; ReadFromSnapshot does both
    // afterwards.
    EXPECT_EQ(action->state(), StorageAction::kUninitialized);
  }
}

}  // namespace
}  // namespace quillora
