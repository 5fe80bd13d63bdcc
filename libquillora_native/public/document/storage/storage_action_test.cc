/*
 * Drives the storage actions against a real in-memory storage, with an event log listening on the
 * element and page dispatches. A test applies an action, then undoes and redoes it, and after a
 * step compares the storage order, the announced lines or the logged texts with exact
 * expectations. Apply must come before undo, and undo before redo, because the actions refuse
 * other transitions. Taking from the log or the capture also empties it, so a later check sees
 * just what came after the previous take.
 */
#include "public/document/storage/storage_action.h"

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
using Uuids = std::vector<std::string>;

// Sets tx alone and leaves the other fields unset, so a logged "A@7,0" can be traced back to
// MovedTo(7).
proto::AffineTransform MovedTo(float tx) {
  proto::AffineTransform transform;
  transform.set_tx(tx);
  return transform;
}

// Repeated fields have range-for iterators only.
template <typename Field>
Uuids Listed(const Field& field) {
  Uuids uuids;
  for (const std::string& uuid : field) uuids.push_back(uuid);
  return uuids;
}

// Shares one storage, one dispatch per listener kind and one log. Some tests swap storage_ for a
// new one in a loop. The dispatches stay the same, so the log keeps receiving events without
// registering again.
class StorageActionTest : public ::testing::Test {
 protected:
  StorageActionTest() {
    log_.elements.RegisterOnDispatch(elements_);
    log_.pages.RegisterOnDispatch(pages_);
  }

  // Lists the elements bottom to top and marks a dead one with a star: {"C*", "A"} is a dead C
  // lying under a live A.
  Uuids Order() { return testing::StorageOrder(*storage_); }

  // Adds on top one by one, so the arguments read bottom to top. A failed ASSERT leaves this
  // helper only; the calling test runs on with the storage partly filled.
  void Fill(const Uuids& uuids) {
    for (const auto& uuid : uuids)
      ASSERT_TRUE(storage_->Add(Bundles{testing::TestBundle(uuid)}, ""));
  }

  template <typename Action>
  std::unique_ptr<Action> Make() {
    // Reads storage_ at the time of the call, so a test that swaps the storage must do so before
    // making its action. The null deferred queue means undo and redo send their events at once,
    // and the log can be read straight after.
    return std::make_unique<Action>(storage_, elements_, nullptr);
  }

  std::shared_ptr<InMemoryStorage> storage_ = std::make_shared<InMemoryStorage>();
  std::shared_ptr<ElementDispatch> elements_ = std::make_shared<ElementDispatch>();
  std::shared_ptr<PagePropertiesDispatch> pages_ = std::make_shared<PagePropertiesDispatch>();
  testing::EventLog log_;
};

TEST_F(StorageActionTest, AddUndoRedo) {
  Fill({"A"});
  auto add = Make<AddAction>();
  EXPECT_EQ(add->state(), StorageAction::kUninitialized);
  // The second argument is the element to go under, hence C before A in the bottom-first order.
  ASSERT_TRUE(add->Apply(testing::TestBundle("C"), "A"));
  EXPECT_EQ(add->state(), StorageAction::kApplied);
  EXPECT_EQ(Order(), (Uuids{"C", "A"}));
  EXPECT_TRUE(log_.Take().empty());  // applying tells nobody

  ASSERT_TRUE(add->undo());
  // Undo marks C dead but leaves it in its slot, which is how redo can bring it back under A
  // without the bundle.
  EXPECT_EQ(Order(), (Uuids{"C*", "A"}));
  EXPECT_EQ(log_.Take(), (Lines{"removed C (host)"}));
  ASSERT_TRUE(add->redo());
  EXPECT_EQ(Order(), (Uuids{"C", "A"}));
  EXPECT_EQ(log_.Take(), (Lines{"added C below A (host)"}));
  EXPECT_EQ(add->AffectedUUIDs(), (Uuids{"C"}));
  EXPECT_EQ(add->ToString(), "<AddAction>");

  auto refused = Make<AddAction>();
  ReportCapture capture;
  // C is alive again after the redo, so its uuid is taken. The refused action stays kUninitialized
  // and therefore cannot be undone later.
  EXPECT_FALSE(refused->Apply(testing::TestBundle("C"), ""));
  EXPECT_EQ(refused->state(), StorageAction::kUninitialized);
  EXPECT_EQ(capture.TakeTexts(), (Lines{"cannot add id C, it already exists"}));
}

TEST_F(StorageActionTest, InvalidTransitionsAreRefused) {
  Fill({"A"});
  struct Case {
    const char* name;
    // -1 means Apply is not called at all, 0 means applied and left so, 1 means applied and then
    // undone once.
    int undos_first;  // undos done before the checked call
    bool check_undo;
    const char* state;
  };
  const std::vector<Case> cases = {
      {"undo before apply", -1, true, "kUninitialized"},
      {"redo before apply", -1, false, "kUninitialized"},
      {"second undo", 1, true, "kUndone"},
      {"redo while applied", 0, false, "kApplied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto add = Make<AddAction>();
    if (c.undos_first >= 0) {
      ASSERT_TRUE(add->Apply(testing::TestBundle("N"), ""));
      for (int i = 0; i < c.undos_first; ++i) ASSERT_TRUE(add->undo());
    }
    const StorageAction::State before = add->state();
    // Drops the "removed" line of a preparatory undo; otherwise the check that the refused call
    // announced nothing would fail for "second undo".
    log_.Take();
    ReportCapture capture;
    EXPECT_FALSE(c.check_undo ? add->undo() : add->redo());
    EXPECT_EQ(add->state(), before);
    const Lines texts = capture.TakeTexts();
    ASSERT_EQ(texts.size(), 1u);
    // The text carries the action's address between prefix and suffix, which differs from run to
    // run, so the three parts are checked separately instead of comparing the whole line.
    const std::string prefix = "invalid state transition for ";
    const std::string suffix = std::string(". Attempted ") + (c.check_undo ? "undo" : "redo") +
                               "() while in state " + c.state;
    EXPECT_EQ(texts[0].rfind(prefix, 0), 0u) << texts[0];
    EXPECT_NE(texts[0].find(StringPrintf("%p", static_cast<const void*>(add.get()))),
              std::string::npos)
        << texts[0];
    // Guards the subtraction below: with a text shorter than the suffix the unsigned difference
    // would wrap and substr would throw.
    ASSERT_GE(texts[0].size(), suffix.size());
    EXPECT_EQ(texts[0].substr(texts[0].size() - suffix.size()), suffix);
    EXPECT_TRUE(log_.Take().empty());
    // Leave the storage as it was for the next case.
    if (add->state() == StorageAction::kApplied) add->undo();
    // Drops the dead N with no exceptions, so the next case again starts from A alone and can add
    // its own N.
    storage_->RemoveDeadExcept({});
    log_.Take();
  }
}

TEST_F(StorageActionTest, RemoveKeepsTheAliveAndPutsThemBackInPlace) {
  Fill({"A", "B", "X", "C", "D"});
  ASSERT_TRUE(storage_->SetLiveness(Uuids{"X"}, Liveness::kDead));
  auto remove = Make<RemoveAction>();
  ReportCapture capture;
  // The uuids are given out of storage order on purpose. The action keeps the given order, C then
  // B, for AffectedUUIDs and for the redo event, while undo announces bottom first, B then C.
  ASSERT_TRUE(remove->Apply({"C", "X", "B"}));
  EXPECT_EQ(capture.TakeTexts(), (Lines{"skipping already-dead X"}));
  EXPECT_EQ(Order(), (Uuids{"A", "B*", "X*", "C*", "D"}));
  EXPECT_EQ(remove->AffectedUUIDs(), (Uuids{"C", "B"}));

  ASSERT_TRUE(remove->undo());
  // Bottom first, each below the nearest element above that was alive.
  EXPECT_EQ(log_.Take(), (Lines{"added B below D (host)", "added C below D (host)"}));
  EXPECT_EQ(Order(), (Uuids{"A", "B", "X*", "C", "D"}));
  ASSERT_TRUE(remove->redo());
  EXPECT_EQ(log_.Take(), (Lines{"removed C B (host)"}));

  auto only_dead = Make<RemoveAction>();
  // Nothing here is alive: X was dead from the start, B is dead again after the redo, and "nope"
  // was never added but gets the same text as a dead one.
  EXPECT_FALSE(only_dead->Apply({"X", "B", "nope"}));
  EXPECT_EQ(
      capture.TakeTexts(),
      (Lines{"skipping already-dead X", "skipping already-dead B", "skipping already-dead nope",
             "cowardly refusing to remove elements that are already not alive"}));
  EXPECT_EQ(capture.TakeReports(), 0);
}

// Each removed element records the nearest element above it that stays
// alive, walking past dead ones and past the others removed with it.
TEST_F(StorageActionTest, RemoveRecordsTheNearestAliveAboveEach) {
  struct Case {
    const char* name;
    Uuids remove;
    Uuids was_below;  // parallel to the kept uuids, in the given order
    Lines undo;
  };
  // A B C D* E F G
  const std::vector<Case> cases = {
      {"one in the middle", {"B"}, {"C"}, {"added B below C (host)"}},
      {"below a dead one", {"C"}, {"E"}, {"added C below E (host)"}},
      {"the one below another removed", {"B", "C"}, {"E", "E"},
       {"added B below E (host)", "added C below E (host)"}},
      {"several adjacent, top first",
       {"F", "E", "C"},
       {"G", "G", "G"},
       {"added C below G (host)", "added E below G (host)", "added F below G (host)"}},
      {"up to the top", {"F", "G"}, {"", ""}, {"added F on top (host)", "added G on top (host)"}},
      {"apart, a dead one and one twice",
       {"A", "D", "E", "A"},
       {"B", "F", "B"},
       {"added A below B (host)", "added E below F (host)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new storage per case keeps the revived and dead elements of one case from shifting the
    // neighbours of the next.
    storage_ = std::make_shared<InMemoryStorage>();
    Fill({"A", "B", "C", "D", "E", "F", "G"});
    ASSERT_TRUE(storage_->SetLiveness(Uuids{"D"}, Liveness::kDead));
    // The serialized snapshots taken before Apply and after undo must match byte for byte, so undo
    // has to restore the recorded contents and not just announce them.
    proto::Snapshot before;
    storage_->WriteToSnapshot(&before, false);
    auto remove = Make<RemoveAction>();
    ReportCapture capture;
    ASSERT_TRUE(remove->Apply(c.remove));
    capture.TakeTexts();
    proto::StorageAction stored;
    remove->WriteToProto(&stored);
    // Mirrors what the action should store: the dead D is left out, but a uuid given twice stays
    // twice. In the last case {A, D, E, A} becomes {A, E, A}, parallel to {B, F, B}, although undo
    // announces A once.
    Uuids kept;
    for (const std::string& uuid : c.remove) {
      if (uuid != "D") kept.push_back(uuid);
    }
    EXPECT_EQ(Listed(stored.remove_action().uuid()), kept);
    EXPECT_EQ(Listed(stored.remove_action().was_below_uuid()), c.was_below);
    ASSERT_TRUE(remove->undo());
    EXPECT_EQ(log_.Take(), c.undo);
    proto::Snapshot after;
    storage_->WriteToSnapshot(&after, false);
    EXPECT_EQ(after.SerializeAsString(), before.SerializeAsString());
  }

  // The storage takes an element with the empty uuid below another; the
  // empty uuid found above the top one still means the top.
  storage_ = std::make_shared<InMemoryStorage>();
  Fill({"U"});
  ASSERT_TRUE(storage_->Add(Bundles{testing::TestBundle("")}, "U"));
  auto remove = Make<RemoveAction>();
  // U is the top element and the one with the empty uuid lies right under it. Both go together, so
  // the walk upwards finds no survivor for either.
  ASSERT_TRUE(remove->Apply({"U", ""}));
  proto::StorageAction stored;
  remove->WriteToProto(&stored);
  EXPECT_EQ(Listed(stored.remove_action().was_below_uuid()), (Uuids{"", ""}));
}

TEST_F(StorageActionTest, ClearAndItsUndo) {
  auto on_empty = Make<ClearAction>();
  ReportCapture capture;
  EXPECT_FALSE(on_empty->Apply());
  EXPECT_EQ(capture.TakeTexts(), (Lines{"Clear action failed. No elements found in storage."}));

  Fill({"A", "B", "C"});
  auto clear = Make<ClearAction>();
  ASSERT_TRUE(clear->Apply());
  EXPECT_EQ(Order(), (Uuids{"A*", "B*", "C*"}));
  Fill({"N"});  // added after the clear
  ASSERT_TRUE(clear->undo());
  // All on top, bottom first: the scene gets them back above N in their order.
  EXPECT_EQ(log_.Take(),
            (Lines{"added A on top (host)", "added B on top (host)", "added C on top (host)"}));
  // Redo removes the recorded uuids and does not scan the page anew, so N, added after the clear,
  // is not among them.
  ASSERT_TRUE(clear->redo());
  EXPECT_EQ(log_.Take(), (Lines{"removed A B C (host)"}));
}

TEST_F(StorageActionTest, ReplaceTakesThePlaceOfTheTopmostRemoved) {
  Fill({"A", "B", "C", "D"});
  auto replace = Make<ReplaceAction>();
  // C is the topmost removed, so the bundles go under its upper neighbour D and keep their order,
  // N1 below N2.
  ASSERT_TRUE(replace->Apply({testing::TestBundle("N1"), testing::TestBundle("N2")}, {"B", "C"}));
  EXPECT_EQ(replace->GetBelowUUID(), "D");
  EXPECT_EQ(Order(), (Uuids{"A", "B*", "C*", "N1", "N2", "D"}));
  EXPECT_EQ(replace->AffectedUUIDs(), (Uuids{"N1", "N2", "B", "C"}));
  EXPECT_TRUE(log_.Take().empty());

  // Here B's recorded neighbour is C, which was removed as well. Undo therefore works from the top
  // down: C must be back below D before B can be placed below C.
  ASSERT_TRUE(replace->undo());
  EXPECT_EQ(log_.Take(),
            (Lines{"removed N1 N2 (host)", "added C below D (host)", "added B below C (host)"}));
  EXPECT_EQ(Order(), (Uuids{"A", "B", "C", "N1*", "N2*", "D"}));
  // Both bundles are announced below D. N1 comes first, so N2 ends up between N1 and D and the
  // bundle order survives.
  ASSERT_TRUE(replace->redo());
  EXPECT_EQ(log_.Take(),
            (Lines{"added N1 below D (host)", "added N2 below D (host)", "removed B C (host)"}));
}

TEST_F(StorageActionTest, RefusedReplacesLeaveTheStorageAsItWas) {
  struct Case {
    const char* name;
    Bundles add;
    Uuids remove;
    Lines texts;
  };
  // In the last case B's nearest living neighbour is C, past the dead X, so the place to insert
  // would be below the very bundle being added. A repeated uuid is refused with the same text as a
  // dead one.
  const std::vector<Case> cases = {
      {"no bundles", {}, {"B"}, {"bundles_to_add was empty. Required to have >=1 bundle."}},
      {"no uuids",
       {testing::TestBundle("N")},
       {},
       {"uuids_to_remove was empty. Required to have >=1 UUID."}},
      // B would be marked dead before X is found dead.
      {"dead uuid after an alive one",
       {testing::TestBundle("N")},
       {"B", "X"},
       {"Tried to remove element that wasn't in scene. UUID:X"}},
      {"uuid given twice",
       {testing::TestBundle("N")},
       {"B", "B"},
       {"Tried to remove element that wasn't in scene. UUID:B"}},
      // The removals would be done before the add of A fails.
      {"bundle already alive",
       {testing::TestBundle("N"), testing::TestBundle("A")},
       {"B"},
       {"cannot add id A, it already exists"}},
      {"bundle is the below uuid",
       {testing::TestBundle("C")},
       {"B"},
       {"cannot add, below_id cannot refer to an element in bundles"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto storage = std::make_shared<InMemoryStorage>();
    storage_ = storage;
    Fill({"A", "B", "X", "C"});
    ASSERT_TRUE(storage_->SetLiveness(Uuids{"X"}, Liveness::kDead));
    proto::Snapshot before;
    storage_->WriteToSnapshot(&before, false);
    auto replace = Make<ReplaceAction>();
    ReportCapture capture;
    EXPECT_FALSE(replace->Apply(c.add, c.remove));
    EXPECT_EQ(capture.TakeTexts(), c.texts);
    proto::Snapshot after;
    storage_->WriteToSnapshot(&after, false);
    EXPECT_EQ(after.SerializeAsString(), before.SerializeAsString());
    // A refused action must also forget what it had collected, or it would name elements it never
    // changed.
    EXPECT_EQ(replace->GetBelowUUID(), "");
    EXPECT_TRUE(replace->AffectedUUIDs().empty());
  }
}

TEST_F(StorageActionTest, SetTransformsOfTheFoundOnly) {
  Fill({"A", "B", "D"});
  ASSERT_TRUE(storage_->SetLiveness(Uuids{"D"}, Liveness::kDead));
  ReportCapture capture;
  auto none = Make<SetTransformAction>();
  // D is dead and Q unknown; neither counts as found, so nothing is left to transform and Apply
  // fails.
  EXPECT_FALSE(none->Apply({"D", "Q"}, {MovedTo(5), MovedTo(6)}));
  EXPECT_EQ(
      capture.TakeTexts(),
      (Lines{"could not get the set of current transforms!", "requested 2 transforms, found 0",
             "SetTransformAction failed. No elements found to transform."}));

  auto some = Make<SetTransformAction>();
  // A partial match still succeeds. Each transform has to stay with its uuid when Q is dropped and
  // the rest is reordered: B keeps 6 and A keeps 7, and 5 is discarded.
  ASSERT_TRUE(some->Apply({"Q", "B", "A"}, {MovedTo(5), MovedTo(6), MovedTo(7)}));
  EXPECT_EQ(capture.TakeTexts(), (Lines{"could not get the set of current transforms!",
                                        "requested 3 transforms, found 2"}));
  EXPECT_EQ(some->AffectedUUIDs(), (Uuids{"A", "B"}));
  ASSERT_TRUE(some->undo());
  // The 1,0 is the transform the elements had from their test bundles, recorded by Apply before it
  // set the new one.
  EXPECT_EQ(log_.Take(), (Lines{"mutated A@1,0 B@1,0 (host)"}));
  ASSERT_TRUE(some->redo());
  EXPECT_EQ(log_.Take(), (Lines{"mutated A@7,0 B@6,0 (host)"}));
  EXPECT_TRUE(capture.TakeTexts().empty());
}

TEST_F(StorageActionTest, PageBoundsUndoRestoresTheOldBounds) {
  proto::PageProperties properties;
  properties.mutable_bounds()->set_xhigh(10);
  properties.mutable_bounds()->set_yhigh(10);
  properties.mutable_border()->set_uri("border");
  ASSERT_TRUE(storage_->SetPageProperties(properties));
  // Built directly because this constructor also takes the page dispatch, which Make does not
  // pass.
  auto bounds = std::make_unique<SetPageBoundsAction>(storage_, elements_, pages_, nullptr);
  proto::Rect wide;
  wide.set_xhigh(20);
  wide.set_yhigh(5);
  ASSERT_TRUE(bounds->Apply(wide));
  EXPECT_EQ(storage_->GetPageProperties().bounds().xhigh(), 20);
  // Apply may change the bounds only; the border set earlier has to survive it.
  EXPECT_EQ(storage_->GetPageProperties().border().uri(), "border");
  ASSERT_TRUE(bounds->undo());
  EXPECT_EQ(log_.Take(), (Lines{"bounds 0,0-10,10 (host)"}));
  EXPECT_EQ(storage_->GetPageProperties().bounds().xhigh(), 10);
  ASSERT_TRUE(bounds->redo());
  EXPECT_EQ(log_.Take(), (Lines{"bounds 0,0-20,5 (host)"}));
  EXPECT_TRUE(bounds->AffectedUUIDs().empty());
  EXPECT_EQ(RectText(wide), "<proto::Rect from (0.000000, 0.000000) to (20.000000, 5.000000)>");
}

TEST_F(StorageActionTest, StoredListsOfUnequalLengths) {
  Fill({"A", "B", "C"});
  ASSERT_TRUE(storage_->SetLiveness(Uuids{"A", "B"}, Liveness::kDead));
  ReportCapture capture;

  proto::StorageAction stored;
  stored.mutable_remove_action()->add_uuid("A");
  stored.mutable_remove_action()->add_uuid("B");
  stored.mutable_remove_action()->add_was_below_uuid("C");
  RemoveAction remove(storage_, elements_, nullptr);
  remove.ReadFromProto(stored);
  EXPECT_EQ(capture.TakeTexts(),
            (Lines{"remove action cannot be restored from proto having 2 uuids and 1 "
                   "was_below_uuids"}));
  // A new action starts as kUninitialized, from which undo is refused, so one filled from a proto
  // needs its state set by hand.
  remove.set_state(StorageAction::kApplied);
  EXPECT_TRUE(remove.undo());  // changes and reports nothing
  EXPECT_TRUE(log_.Take().empty());
  EXPECT_TRUE(remove.redo());
  // The mismatched lists were dropped as a whole, so redo announces a removal that names no uuid.
  EXPECT_EQ(log_.Take(), (Lines{"removed (host)"}));

  stored.Clear();
  proto::ReplaceAction* replace = stored.mutable_replace_action();
  replace->add_added_uuid("C");
  replace->set_below_uuid("");
  replace->add_removed_uuid("A");
  replace->add_removed_uuid("B");
  replace->add_removed_was_below_uuid("C");
  ReplaceAction replace_action(storage_, elements_, nullptr);
  replace_action.ReadFromProto(stored);
  replace_action.set_state(StorageAction::kApplied);
  // Unlike the remove action, this one uses the pairs that are complete: A goes back below C,
  // while B has no recorded neighbour and is left out.
  EXPECT_TRUE(replace_action.undo());
  EXPECT_EQ(log_.Take(), (Lines{"removed C (host)", "added A below C (host)"}));

  stored.Clear();
  proto::SetTransformAction* set = stored.mutable_set_transform_action();
  set->add_uuid("C");
  set->add_uuid("A");
  *set->add_old_transform() = MovedTo(2);
  *set->add_new_transform() = MovedTo(3);
  *set->add_new_transform() = MovedTo(4);
  SetTransformAction set_action(storage_, elements_, nullptr);
  set_action.ReadFromProto(stored);
  set_action.set_state(StorageAction::kApplied);
  // Two uuids, one old and two new transforms: the shortest list has one entry, so only C is
  // handled. Redo keeps to the same limit, though a new transform for A is stored.
  EXPECT_TRUE(set_action.undo());
  EXPECT_EQ(log_.Take(), (Lines{"mutated C@2,0 (host)"}));
  EXPECT_TRUE(set_action.redo());
  EXPECT_EQ(log_.Take(), (Lines{"mutated C@3,0 (host)"}));
  EXPECT_EQ(capture.TakeReports(), 0);
}

}  // namespace
}  // namespace quillora
