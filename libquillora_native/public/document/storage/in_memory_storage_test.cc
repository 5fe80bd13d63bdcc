/*
 * Drives the in-memory storage through adds, liveness changes, removals and snapshot round trips,
 * and judges it from outside by its z-order, the snapshot it writes and the lines it logs. Several
 * tests start from A, C, B with C dead, because a dead element in the middle shows whether order
 * and liveness are kept together. In the expected orders the bottom element comes first and a
 * trailing * marks a dead one. A log capture has to exist before the call it watches, and taking
 * its texts empties it, so a later check sees just what was logged since.
 */
#include "public/document/storage/in_memory_storage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/util/dbg/testing/report_capture.h"
#include "public/document/testing/test_values.h"
#include "public/fingerprint/fingerprint.h"

namespace quillora {
namespace {

using testing::ReportCapture;
using Uuids = std::vector<std::string>;

// Keeps the order and any repeats, so a comparison checks the z-order as well as which uuids came
// back.
Uuids UuidsOf(const Bundles& bundles) {
  Uuids uuids;
  for (const auto& bundle : bundles) uuids.push_back(bundle.uuid());
  return uuids;
}

// A template so that the same code reads any list of bundles in a snapshot, the alive or the dead
// one.
template <typename Field>
Uuids UuidsOfField(const Field& field) {
  Uuids uuids;
  for (const auto& bundle : field) uuids.push_back(bundle.uuid());
  return uuids;
}

// Plain ints compare directly with a literal vector: 1 stands for alive and 2 for dead, so A, C
// (dead), B reads as 1, 2, 1.
std::vector<int> States(const proto::Snapshot& snapshot) {
  std::vector<int> states;
  for (int i = 0; i < snapshot.element_state_index_size(); ++i) {
    states.push_back(snapshot.element_state_index(i));
  }
  return states;
}

// Starts from a fresh message, so two writes can be compared without leftovers from the first. The
// storage is taken by non-const reference because WriteToSnapshot is not const.
proto::Snapshot Write(InMemoryStorage& storage, bool without_history) {
  proto::Snapshot snapshot;
  storage.WriteToSnapshot(&snapshot, without_history);
  return snapshot;
}

// A, C, B with C dead.
void FillACBWithCDead(InMemoryStorage* storage) {
  // An ASSERT returns from the function it stands in, which is why the helper returns void. After
  // a failure here the calling test still goes on, with a partly filled storage.
  ASSERT_TRUE(storage->Add(Bundles{testing::TestBundle("A")}, ""));
  ASSERT_TRUE(storage->Add(Bundles{testing::TestBundle("B")}, ""));
  // C goes in last but beneath B, so the z-order A, C, B differs from the order of the calls.
  ASSERT_TRUE(storage->Add(Bundles{testing::TestBundle("C")}, "B"));
  ASSERT_TRUE(storage->SetLiveness(Uuids{"C"}, Liveness::kDead));
}

TEST(InMemoryStorageTest, EmptyStorage) {
  InMemoryStorage storage;
  EXPECT_TRUE(storage.IsEmpty());
  // The list starts with a leftover bundle to show that GetBundles replaces its content, even when
  // there is nothing to return.
  Bundles bundles{testing::TestBundle("stale")};
  EXPECT_TRUE(storage.GetBundles(BundleParts(), kAll, &bundles));
  EXPECT_TRUE(bundles.empty());
  const proto::Snapshot snapshot = Write(storage, false);
  // The page properties are written even when they were never set: the field is present and its
  // message is empty.
  EXPECT_TRUE(snapshot.has_page_properties());
  EXPECT_TRUE(snapshot.page_properties().SerializeAsString().empty());
  EXPECT_EQ(snapshot.element_size() + snapshot.dead_element_size(), 0);
  EXPECT_TRUE(States(snapshot).empty());
  // A document without elements still has a fixed fingerprint, so a change to how the fingerprint
  // starts out shows up here.
  EXPECT_EQ(static_cast<uint64_t>(snapshot.fingerprint()), 0x3d9d854163f8f07aull);
}

TEST(InMemoryStorageTest, OnTopAndBelow) {
  InMemoryStorage storage;
  ASSERT_TRUE(storage.Add(Bundles{testing::TestBundle("A")}, ""));
  ASSERT_TRUE(storage.Add(Bundles{testing::TestBundle("B")}, ""));
  ASSERT_TRUE(storage.Add(Bundles{testing::TestBundle("C")}, "B"));
  EXPECT_EQ(testing::StorageOrder(storage), (Uuids{"A", "C", "B"}));
  EXPECT_FALSE(storage.IsEmpty());
  const proto::Snapshot snapshot = Write(storage, false);
  EXPECT_EQ(UuidsOfField(snapshot.element()), (Uuids{"A", "C", "B"}));
  EXPECT_EQ(States(snapshot), (std::vector<int>{1, 1, 1}));
  // The storage works out the fingerprint from its stored elements, CalculateFingerprint from the
  // written snapshot. The two have to agree.
  EXPECT_EQ(static_cast<uint64_t>(snapshot.fingerprint()), CalculateFingerprint(snapshot));
  // Several bundles in one call keep their order, bottom first.
  ASSERT_TRUE(storage.Add(Bundles{testing::TestBundle("D"), testing::TestBundle("E")}, "C"));
  EXPECT_EQ(testing::StorageOrder(storage), (Uuids{"A", "D", "E", "C", "B"}));
}

TEST(InMemoryStorageTest, DeadElementsTravelWithTheHistory) {
  InMemoryStorage storage;
  FillACBWithCDead(&storage);
  EXPECT_EQ(testing::StorageOrder(storage), (Uuids{"A", "C*", "B"}));

  const proto::Snapshot full = Write(storage, false);
  EXPECT_EQ(UuidsOfField(full.element()), (Uuids{"A", "B"}));
  EXPECT_EQ(UuidsOfField(full.dead_element()), (Uuids{"C"}));
  // Alive and dead bundles are written to two separate lists, and this list weaves them together
  // again: 1 takes the next alive bundle, 2 the next dead one. So 1, 2, 1 over {A, B} and {C}
  // gives A, C, B.
  EXPECT_EQ(States(full), (std::vector<int>{1, 2, 1}));
  // Marking an element dead leaves its data as it was, so it can travel in full with the history.
  EXPECT_EQ(full.dead_element(0).SerializeAsString(), testing::TestBundle("C").SerializeAsString());

  const proto::Snapshot without = Write(storage, true);
  EXPECT_EQ(UuidsOfField(without.element()), (Uuids{"A", "B"}));
  EXPECT_EQ(without.dead_element_size(), 0);
  // The state list shrinks along with the bundles. An entry for C would otherwise point to a dead
  // bundle that was not written.
  EXPECT_EQ(States(without), (std::vector<int>{1, 1}));
  // Dead elements do not change the fingerprint.
  EXPECT_EQ(full.fingerprint(), without.fingerprint());
  EXPECT_EQ(static_cast<uint64_t>(without.fingerprint()), CalculateFingerprint(without));

  InMemoryStorage restored;
  restored.ReadFromSnapshot(full);
  EXPECT_EQ(testing::StorageOrder(restored), (Uuids{"A", "C*", "B"}));
  // Comparing the bytes covers the element data, states, page properties and fingerprint, not just
  // the order.
  EXPECT_EQ(Write(restored, false).SerializeAsString(), full.SerializeAsString());
}

TEST(InMemoryStorageTest, StateListWireForms) {
  InMemoryStorage storage;
  FillACBWithCDead(&storage);
  const proto::Snapshot full = Write(storage, false);
  proto::Snapshot states_only;
  *states_only.mutable_element_state_index() = full.element_state_index();
  // One tag-6 varint per entry, not the packed form.
  EXPECT_EQ(states_only.SerializeAsString(), std::string("\x30\x01\x30\x02\x30\x01", 6));

  // The list is cleared so that the hand-written bytes added below are the only states the parser
  // finds.
  proto::Snapshot lists = full;
  lists.clear_element_state_index();
  const std::string base = lists.SerializeAsString();
  // Unknown values (3, 7) are dropped; both forms restore A, C (dead), B.
  const std::vector<std::string> forms = {
      std::string("\x32\x04\x01\x03\x02\x01", 6),
      std::string("\x30\x01\x30\x07\x30\x02\x30\x01", 8),
  };
  // Protobuf reads fields one after another, so bytes appended to a serialized message count as
  // part of it. The first form holds 1, 3, 2, 1; without the unknown 3 that is 1, 2, 1. If the 3
  // were kept as an entry, the states would no longer line up with the three bundles.
  for (const std::string& form : forms) {
    proto::Snapshot parsed;
    ASSERT_TRUE(parsed.ParseFromString(base + form));
    InMemoryStorage restored;
    restored.ReadFromSnapshot(parsed);
    EXPECT_EQ(testing::StorageOrder(restored), (Uuids{"A", "C*", "B"}));
  }
}

TEST(InMemoryStorageTest, ReviveStoresTheNewData) {
  InMemoryStorage storage;
  FillACBWithCDead(&storage);
  // Has C's uuid but is built with its own values, so that the data stored before and after the
  // revival can be told apart.
  const proto::ElementBundle revived = testing::TestBundle("C", 9, 2);
  // A dead uuid may be added again, while an alive one is refused. The element also moves: C
  // leaves its place under B and goes directly beneath A, giving C, A, B.
  ASSERT_TRUE(storage.Add(Bundles{revived}, "A"));
  EXPECT_EQ(testing::StorageOrder(storage), (Uuids{"C", "A", "B"}));

  const proto::Snapshot snapshot = Write(storage, false);
  ASSERT_EQ(snapshot.element_size(), 3);
  EXPECT_EQ(snapshot.element(0).SerializeAsString(), revived.SerializeAsString());
  InMemoryStorage reloaded;
  reloaded.ReadFromSnapshot(snapshot);
  Bundles bundles;
  // A read copies just the parts asked for, so this set has to cover whatever the revived bundle
  // holds for the bytes to match below.
  BundleParts all_parts{true, true, false};
  ASSERT_TRUE(reloaded.GetBundles(Uuids{"C"}, all_parts, kAliveOnly, &bundles));
  ASSERT_EQ(bundles.size(), 1u);
  EXPECT_EQ(bundles[0].SerializeAsString(), revived.SerializeAsString());
}

TEST(InMemoryStorageTest, RefusedAddsChangeNothing) {
  struct Case {
    const char* name;
    Bundles bundles;
    std::string below;
    const char* error;
  };
  // Four cases put a valid new N first: a storage that added bundles before checking the whole
  // batch would leave N behind. The last case fails like the one before it, because the empty
  // below uuid then equals a uuid being added.
  const std::vector<Case> cases = {
      {"alive uuid",
       {testing::TestBundle("N"), testing::TestBundle("A")},
       "",
       "cannot add id A, it already exists"},
      {"unknown below", {testing::TestBundle("N")}, "Q", "cannot add below unknown id Q"},
      {"repeated uuids",
       {testing::TestBundle("N"), testing::TestBundle("N")},
       "",
       "cannot add, not all ids are unique"},
      {"below among added",
       {testing::TestBundle("N"), testing::TestBundle("M")},
       "M",
       "cannot add, below_id cannot refer to an element in bundles"},
      {"empty uuid on top",
       {testing::TestBundle("")},
       "",
       "cannot add, below_id cannot refer to an element in bundles"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InMemoryStorage storage;
    FillACBWithCDead(&storage);
    // Written with the history, so that a change to the dead C would be noticed too.
    const std::string before = Write(storage, false).SerializeAsString();
    // Created after the fill, so that it holds nothing but what the refused Add logs.
    ReportCapture capture;
    EXPECT_FALSE(storage.Add(c.bundles, c.below));
    const std::vector<ReportCapture::Line> lines = capture.TakeLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].priority, ReportCapture::kError);
    EXPECT_EQ(lines[0].text, c.error);
    // A refused add is logged as an error but makes no report.
    EXPECT_EQ(capture.TakeReports(), 0);
    EXPECT_EQ(Write(storage, false).SerializeAsString(), before);
  }
  InMemoryStorage storage;
  FillACBWithCDead(&storage);
  EXPECT_TRUE(storage.Add(Bundles{testing::TestBundle("N")}, "C"));  // a dead below uuid is known
  EXPECT_EQ(testing::StorageOrder(storage), (Uuids{"A", "N", "C*", "B"}));
}

TEST(InMemoryStorageTest, CorruptStateListsRestoreTheRest) {
  proto::Snapshot snapshot;
  *snapshot.add_element() = testing::TestBundle("A");
  *snapshot.add_element() = testing::TestBundle("B");
  *snapshot.add_dead_element() = testing::TestBundle("D");
  // Asks for four alive and two dead bundles where two and one exist. A, D and B are placed; the
  // second dead entry and the last two alive ones are logged and skipped. Both alive messages say
  // 3, because an entry without a bundle does not move the count on.
  for (const auto state :
       {proto::ALIVE, proto::DEAD, proto::DEAD, proto::ALIVE, proto::ALIVE, proto::ALIVE}) {
    snapshot.add_element_state_index(state);
  }
  ReportCapture capture;
  InMemoryStorage storage;
  storage.ReadFromSnapshot(snapshot);
  EXPECT_EQ(testing::StorageOrder(storage), (Uuids{"A", "D*", "B"}));
  EXPECT_EQ(capture.TakeTexts(),
            (Uuids{"Snapshot element state index is corrupt. Expected at least 2 dead elements "
                   "but there are only 1.",
                   "Snapshot element state index is corrupt. Expected at least 3 alive elements "
                   "but there are only 2.",
                   "Snapshot element state index is corrupt. Expected at least 3 alive elements "
                   "but there are only 2."}));
  EXPECT_EQ(capture.TakeReports(), 0);

  // Without a state list: field 2 only, all alive.
  snapshot.clear_element_state_index();
  // Reading replaces what the storage held: D is gone, although the first read had restored it as
  // dead and the snapshot still lists it.
  storage.ReadFromSnapshot(snapshot);
  EXPECT_EQ(testing::StorageOrder(storage), (Uuids{"A", "B"}));
}

TEST(InMemoryStorageTest, AUuidNamedTwiceIsRestoredOnce) {
  struct Case {
    const char* name;
    Uuids alive;
    Uuids dead;
    std::vector<proto::ElementState> states;
    Uuids order;
  };
  using S = proto::ElementState;
  // A skipped repeat still uses up its bundle. In "dead then alive" the states take the dead A,
  // then the alive A, which is dropped, then X, giving A*, X. If the repeat did not move on, the
  // third entry would meet A again and X would be lost. Whichever A the state list names first
  // decides the liveness.
  const std::vector<Case> cases = {
      {"alive twice", {"A", "X", "A"}, {}, {S::ALIVE, S::ALIVE, S::ALIVE}, {"A", "X"}},
      {"dead twice", {"X"}, {"A", "A"}, {S::DEAD, S::ALIVE, S::DEAD}, {"A*", "X"}},
      {"dead then alive", {"A", "X"}, {"A"}, {S::DEAD, S::ALIVE, S::ALIVE}, {"A*", "X"}},
      {"alive then dead", {"A", "X"}, {"A"}, {S::ALIVE, S::DEAD, S::ALIVE}, {"A", "X"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    proto::Snapshot snapshot;
    for (const auto& uuid : c.alive) *snapshot.add_element() = testing::TestBundle(uuid);
    for (const auto& uuid : c.dead) *snapshot.add_dead_element() = testing::TestBundle(uuid);
    for (const auto state : c.states) snapshot.add_element_state_index(state);
    ReportCapture capture;
    InMemoryStorage storage;
    storage.ReadFromSnapshot(snapshot);
    EXPECT_EQ(testing::StorageOrder(storage), c.order);
    const std::vector<ReportCapture::Line> lines = capture.TakeLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "Snapshot names element A more than once; keeping the first.");
    EXPECT_EQ(capture.TakeReports(), 0);
  }
}

TEST(InMemoryStorageTest, NoElementWithTheEmptyUuidIsRestored) {
  proto::Snapshot snapshot;
  *snapshot.add_element() = testing::TestBundle("");
  *snapshot.add_element() = testing::TestBundle("A");
  *snapshot.add_dead_element() = testing::TestBundle("");
  // A comes last in the list, so its restoration shows that a skipped bundle does not end the
  // read.
  snapshot.add_element_state_index(proto::ALIVE);
  snapshot.add_element_state_index(proto::DEAD);
  snapshot.add_element_state_index(proto::ALIVE);
  ReportCapture capture;
  InMemoryStorage storage;
  storage.ReadFromSnapshot(snapshot);
  EXPECT_EQ(testing::StorageOrder(storage), (Uuids{"A"}));
  // Two skipped bundles give three lines, because one of them also logs why its add was refused.
  EXPECT_EQ(
      capture.TakeTexts(),
      (Uuids{"cannot add, below_id cannot refer to an element in bundles",
             "Failed to add element from snapshot.", "Failed to add element from snapshot."}));
}

TEST(InMemoryStorageTest, ReadingBundles) {
  InMemoryStorage storage;
  FillACBWithCDead(&storage);
  // A bundle with a uuid and no parts can be stored; it causes trouble only when a read wants a
  // part that it lacks.
  proto::ElementBundle bare;
  bare.set_uuid("T");
  ASSERT_TRUE(storage.Add(Bundles{bare}, "A"));  // T, A, C*, B

  ReportCapture capture;
  Bundles bundles;
  BundleParts transform_only;
  transform_only.transform = true;
  ASSERT_TRUE(storage.GetBundles(transform_only, kAliveOnly, &bundles));
  EXPECT_EQ(UuidsOf(bundles), (Uuids{"A", "B"}));
  // T passes the filter but has no transform, so it is logged and left out while the call still
  // succeeds with the others. C is left out by the filter and logs nothing.
  EXPECT_EQ(capture.TakeTexts(), (Uuids{"not attaching bundle for id T, missing transform data"}));
  EXPECT_FALSE(bundles[0].has_element());
  EXPECT_TRUE(bundles[0].has_transform());

  // Given uuids: unknown ones dropped silently, sorted by z, repeats kept.
  ASSERT_TRUE(storage.GetBundles(Uuids{"B", "nope", "C", "T", "B"}, BundleParts(), kAll, &bundles));
  // T is returned this time because default parts ask for nothing, so nothing can be missing.
  EXPECT_EQ(UuidsOf(bundles), (Uuids{"T", "C", "B", "B"}));
  ASSERT_TRUE(storage.GetBundles(Uuids{"B", "C"}, BundleParts(), kDeadOnly, &bundles));
  EXPECT_EQ(UuidsOf(bundles), (Uuids{"C"}));
  // A filter value outside the enum passes no element, and the read still succeeds without
  // logging.
  ASSERT_TRUE(storage.GetBundles(BundleParts(), static_cast<LivenessFilter>(7), &bundles));
  EXPECT_TRUE(bundles.empty());
  EXPECT_TRUE(capture.TakeTexts().empty());

  // The walk goes up from A, passes over the dead C and stops at B.
  EXPECT_EQ(storage.GetUUIDAbove("A", kAliveOnly), "B");
  EXPECT_EQ(storage.GetUUIDAbove("A", kAll), "C");
  EXPECT_EQ(storage.GetUUIDAbove("B", kAll), "");
  // B is alive and above C, yet the result is empty: the starting uuid has to pass the filter
  // itself, and C is dead.
  EXPECT_EQ(storage.GetUUIDAbove("C", kAliveOnly), "");
  EXPECT_EQ(storage.GetUUIDAbove("nope", kAll), "");
}

TEST(InMemoryStorageTest, ChangesSkipUnknownUuids) {
  InMemoryStorage storage;
  FillACBWithCDead(&storage);
  ReportCapture capture;
  // The unknown Q is logged and the call still returns true. C is revived in its old place, unlike
  // a revival through Add, which moves the element.
  EXPECT_TRUE(storage.SetLiveness(Uuids{"Q", "C"}, Liveness::kAlive));
  EXPECT_EQ(testing::StorageOrder(storage), (Uuids{"A", "C", "B"}));
  proto::AffineTransform moved;
  moved.set_tx(5);
  // The transform list is shorter: only the common length is used.
  EXPECT_TRUE(storage.SetTransforms(Uuids{"Q", "A", "B"},
                                    std::vector<proto::AffineTransform>{moved, moved}));
  EXPECT_EQ(capture.TakeTexts(), (Uuids{"cannot set liveness for unknown id Q",
                                        "cannot set transform for unknown id Q"}));
  Bundles bundles;
  BundleParts transform_only;
  transform_only.transform = true;
  ASSERT_TRUE(storage.GetBundles(Uuids{"A", "B"}, transform_only, kAll, &bundles));
  // Uuids and transforms are paired by position, and the unknown Q still uses up the first
  // transform. A gets the second one, tx 5, and B has no partner and keeps its tx of 1.
  EXPECT_EQ(bundles[0].transform().tx(), 5);
  EXPECT_EQ(bundles[1].transform().tx(), 1);

  ASSERT_TRUE(storage.SetLiveness(Uuids{"A", "C"}, Liveness::kDead));
  // Drops C, which is dead and not in the list. B is not in the list either but stays, because it
  // is alive.
  EXPECT_TRUE(storage.RemoveDeadExcept(Uuids{"A"}));
  EXPECT_EQ(testing::StorageOrder(storage), (Uuids{"A*", "B"}));
  const std::string a = "A";
  // Remove also takes dead elements. It is given pointers to the uuids, so the string has to live
  // through the call.
  EXPECT_TRUE(storage.Remove(UuidPointers{&a}));
  EXPECT_EQ(testing::StorageOrder(storage), (Uuids{"B"}));
  EXPECT_TRUE(storage.Add(Bundles{testing::TestBundle("A")}, ""));  // forgotten: a new element
  EXPECT_EQ(testing::StorageOrder(storage), (Uuids{"B", "A"}));
}

TEST(InMemoryStorageTest, PagePropertiesAreCopies) {
  InMemoryStorage storage;
  proto::PageProperties properties;
  properties.mutable_bounds()->set_xhigh(10);
  EXPECT_TRUE(storage.SetPageProperties(properties));
  // Changed after the call, so a storage that held on to the caller's object would return 20.
  properties.mutable_bounds()->set_xhigh(20);
  EXPECT_EQ(storage.GetPageProperties().bounds().xhigh(), 10);
  EXPECT_EQ(Write(storage, true).page_properties().bounds().xhigh(), 10);
  EXPECT_EQ(storage.ToString(), "<InMemoryStorage>");
}

// The storage's counted emptiness and its walk up the z-order give what the
// interface's bodies read off the whole storage, after every kind of change.
TEST(InMemoryStorageTest, CountedEmptinessAndWalkedAboveMatchTheWholeStorage) {
  using Step = void (*)(InMemoryStorage*);
  struct Case {
    const char* name;
    std::vector<Step> steps;
    bool empty;  // after the last step
  };
  // Each add goes on top, so the order is A to E from the bottom up, all alive. Lambdas without
  // captures convert to the function pointer type of the steps.
  const Step add_abcde = [](InMemoryStorage* s) {
    for (const char* uuid : {"A", "B", "C", "D", "E"}) {
      ASSERT_TRUE(s->Add(testing::TestBundle(uuid), ""));
    }
  };
  const std::vector<Case> cases = {
      {"nothing", {}, true},
      {"added", {add_abcde}, false},
      {"middle ones dead, one below inserted",
       {add_abcde,
        [](InMemoryStorage* s) {
          // C is named twice and one uuid is unknown, while the alive count may drop by two only,
          // from 5 to 3.
          ASSERT_TRUE(s->SetLiveness(Uuids{"B", "C", "C", "unknown"}, Liveness::kDead));
          ASSERT_TRUE(s->Add(testing::TestBundle("F"), "C"));  // caches stale
        }},
       false},
      {"all dead, one twice",
       {add_abcde,
        [](InMemoryStorage* s) {
          // E is named twice. Counting it down both times would take the unsigned count from 0 to
          // a huge value, and the storage would no longer look empty.
          ASSERT_TRUE(s->SetLiveness(Uuids{"A", "B", "C", "D", "E", "E"}, Liveness::kDead));
        }},
       true},
      {"dead ones revived by liveness and by add",
       {add_abcde,
        [](InMemoryStorage* s) {
          ASSERT_TRUE(s->SetLiveness(Uuids{"A", "B", "C", "D", "E"}, Liveness::kDead));
          // B is named twice but counts once. D then comes back through Add, so both ways of
          // reviving have to raise the count, to 2 in the end.
          ASSERT_TRUE(s->SetLiveness(Uuids{"B", "B"}, Liveness::kAlive));
          ASSERT_TRUE(s->Add(testing::TestBundle("D"), "A"));
        }},
       false},
      {"alive and dead ones forgotten",
       {add_abcde,
        [](InMemoryStorage* s) {
          ASSERT_TRUE(s->SetLiveness(Uuids{"A", "C"}, Liveness::kDead));
          const std::string forgotten[] = {"A", "B", "D", "E"};
          // Three elements are alive at this point: B, D and E. Removing the dead A must not lower
          // the count, which then reaches exactly 0. C is still stored, but dead, so the storage
          // counts as empty.
          ASSERT_TRUE(s->Remove({&forgotten[0], &forgotten[1], &forgotten[2], &forgotten[3]}));
        }},
       true},
      {"dead ones dropped",
       {add_abcde,
        [](InMemoryStorage* s) {
          ASSERT_TRUE(s->SetLiveness(Uuids{"A", "D", "E"}, Liveness::kDead));
          // Drops A and E and keeps the dead D, so B and C remain as the alive ones.
          ASSERT_TRUE(s->RemoveDeadExcept({"D"}));
        }},
       false},
      {"read from a snapshot of dead ones only",
       {add_abcde,
        [](InMemoryStorage* s) {
          ASSERT_TRUE(s->SetLiveness(Uuids{"A", "B", "C", "D", "E"}, Liveness::kDead));
          const proto::Snapshot snapshot = Write(*s, false);
          // The storage reads back its own snapshot. The message is a separate copy, so replacing
          // the content does not disturb it.
          s->ReadFromSnapshot(snapshot);
        }},
       true},
      {"read from a snapshot over a full storage",
       {add_abcde,
        [](InMemoryStorage* s) {
          InMemoryStorage other;
          ASSERT_TRUE(other.Add(testing::TestBundle("X"), ""));
          ASSERT_TRUE(other.Add(testing::TestBundle("Y"), ""));
          ASSERT_TRUE(other.SetLiveness(Uuids{"X"}, Liveness::kDead));
          // The five alive elements give way to X (dead) and Y, so the count has to start afresh
          // instead of adding to the old one.
          s->ReadFromSnapshot(Write(other, false));
        }},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InMemoryStorage storage;
    for (Step step : c.steps) {
      step(&storage);
      // The qualified call skips the override and runs the interface's own body as the reference.
      // It is compared after every step, so a count that goes wrong midway is caught even if a
      // later step evens it out.
      EXPECT_EQ(storage.IsEmpty(), storage.DocumentStorage::IsEmpty());
    }
    EXPECT_EQ(storage.IsEmpty(), c.empty);
    Bundles all;
    // Takes dead uuids as well, since the walk may also be asked to start from a dead element.
    ASSERT_TRUE(storage.GetBundles(BundleParts(), kAll, &all));
    Uuids uuids = UuidsOf(all);
    uuids.push_back("unknown");
    for (const std::string& uuid : uuids) {
      // The value 7 is no named filter; the override has to agree with the interface's body there
      // too.
      for (LivenessFilter filter : {kAliveOnly, kDeadOnly, kAll, static_cast<LivenessFilter>(7)}) {
        EXPECT_EQ(storage.GetUUIDAbove(uuid, filter),
                  storage.DocumentStorage::GetUUIDAbove(uuid, filter))
            << uuid << " filter " << filter;
      }
    }
  }
}

}  // namespace
}  // namespace quillora
