/*
 * Exercises the two-way id map on its own, then the identity operations built on it. The fixture
 * tests capture log output and compare the exact texts, so rewording a message in the
 * implementation breaks them. Expected ids follow from a fresh source: the first poly id is 5, the
 * next 9, and 13 is the value that would come third. Several tests also check that a refused call
 * leaves no trace, neither a mapping nor a spent serial.
 */
#include "engine/scene/types/element_identity.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/util/dbg/testing/report_capture.h"
#include "engine/util/globals/constants.h"

namespace quillora {
namespace {

using testing::ReportCapture;

TEST(IdMapTest, KeepsBothDirectionsTogether) {
  IdMap map;
  map.Insert("a", ElementId(5));
  map.Insert("b", ElementId(9));
  EXPECT_TRUE(map.ContainsUUID("a"));
  EXPECT_TRUE(map.ContainsId(ElementId(9)));
  EXPECT_EQ(map.GetId("b"), ElementId(9));
  EXPECT_EQ(map.GetUUID(ElementId(5)), "a");

  // Present keys keep their old values.
  map.Insert("a", ElementId(13));
  // Insert treats each direction separately: "a" keeps id 5, yet id 13 was new and now leads to
  // "a" as well. Two ids then name one uuid, which is why callers such as GetNextPolyId test for
  // the uuid before inserting.
  EXPECT_EQ(map.GetId("a"), ElementId(5));
  EXPECT_EQ(map.GetUUID(ElementId(13)), "a");

  map.RemoveById(ElementId(5));
  EXPECT_FALSE(map.ContainsUUID("a"));
  EXPECT_FALSE(map.ContainsId(ElementId(5)));
  // Removal by id 5 drops that id and the uuid it led to, but does not search for other ids
  // leading to the same uuid, so 13 stays.
  EXPECT_TRUE(map.ContainsId(ElementId(13)));

  map.Remove("nothing", ElementId(77));  // absent keys are ignored
  map.Remove("b", ElementId(9));
  EXPECT_FALSE(map.ContainsUUID("b"));
  EXPECT_FALSE(map.ContainsId(ElementId(9)));
}

TEST(IdMapTest, UnmappedKeysAreReportedAndGiveNothing) {
  ReportCapture capture;
  IdMap map;
  map.Insert("a", ElementId(5));
  EXPECT_EQ(map.GetId("x"), kInvalidElementId);
  EXPECT_EQ(map.GetUUID(ElementId(9)), kInvalidUuid);
  map.RemoveById(ElementId(9));
  // One report each for GetId, GetUUID and RemoveById; unlike Remove, RemoveById does not accept
  // an absent key silently.
  EXPECT_EQ(capture.TakeReports(), 3);
  EXPECT_EQ(map.GetId("a"), ElementId(5));
}

class ElementIdentityTest : public ::testing::Test {
 protected:
  // Declared before identity_, so it is constructed first and destroyed last, and covers the
  // identity's whole lifetime.
  ReportCapture capture_;
  ElementIdentity identity_;
};

TEST_F(ElementIdentityTest, NewIdsArePairedAtOnceAndAUuidOnlyOnce) {
  ElementId first;
  ASSERT_TRUE(identity_.GetNextPolyId("u1", &first));
  EXPECT_EQ(first.value(), 5u);
  EXPECT_EQ(identity_.ElementIdFromUUID("u1"), first);
  EXPECT_EQ(identity_.UUIDFromElementId(first), "u1");
  EXPECT_TRUE(identity_.HasUUID(first, true));

  // Starting from 99 shows that a refusal overwrites the caller's id rather than leaving it
  // untouched.
  ElementId again = ElementId(99);
  EXPECT_FALSE(identity_.GetNextPolyId("u1", &again));
  EXPECT_EQ(again, kInvalidElementId);
  EXPECT_EQ(capture_.TakeTexts(),
            std::vector<std::string>{"attempting to remap uuid u1 to a new poly"});

  ElementId second;
  ASSERT_TRUE(identity_.GetNextPolyId("u2", &second));
  EXPECT_EQ(second.value(), 9u);  // the refused call used no serial
}

TEST_F(ElementIdentityTest, TheInvalidUuidGetsNoId) {
  ElementId id = ElementId(99);
  EXPECT_FALSE(identity_.GetNextPolyId(kInvalidUuid, &id));
  EXPECT_EQ(id, kInvalidElementId);
  EXPECT_FALSE(identity_.id_map().ContainsUUID(kInvalidUuid));
  EXPECT_EQ(capture_.TakeTexts(),
            std::vector<std::string>{"attempting to map the invalid uuid to a new poly"});
}

TEST_F(ElementIdentityTest, RefusesOnceTheSerialsRunOut) {
  // Starting at the last serial leaves exactly one id to give.
  ElementIdentity nearly_full(ElementIdSource(ElementIdSource::kSerialLimit - 1));
  ElementId id;
  ASSERT_TRUE(nearly_full.GetNextPolyId("last", &id));
  EXPECT_EQ(id.value(), 0xFFFFFFFDu);
  EXPECT_FALSE(nearly_full.GetNextPolyId("one too many", &id));
  EXPECT_EQ(id, kInvalidElementId);
  EXPECT_FALSE(nearly_full.id_map().ContainsUUID("one too many"));
  EXPECT_EQ(capture_.TakeTexts(),
            std::vector<std::string>{"no element ids left for uuid one too many"});
  // No failed check is reported, because GetNextPolyId asks Exhausted() and never reaches
  // CreatePolyId.
  EXPECT_EQ(capture_.TakeReports(), 0);
}

TEST_F(ElementIdentityTest, CanAddElementRefusesInOrder) {
  ElementId i, other;
  ASSERT_TRUE(identity_.GetNextPolyId("u", &i));
  ASSERT_TRUE(identity_.GetNextPolyId("w", &other));
  // Discards anything captured during setup, so the loop below sees only the lines of its own
  // calls.
  capture_.TakeLines();

  struct Row {
    ElementId id;
    std::string uuid;
    bool in_scene;
    bool allowed;
    std::string text;
  };
  // The rows follow the order of the tests in CanAddElement, and several would fail more than one
  // of them, so the expected text shows which test ran first. Here i is 5 (printed as 1) and is
  // paired with "u", while "w" belongs to 9. The pair (i, "w") breaks both mapping rules and gets
  // the id message.
  const Row rows[] = {
      // An id in the scene is a repeat add, whatever the uuid.
      {i, "v", true, false, "Got a repeat add for the same UUID = v"},
      {kInvalidElementId, "", true, false, "Got a repeat add for the same UUID = "},
      {kInvalidElementId, "v", false, false, "Attempting to add an invalid id!"},
      {i, "", false, false, "Attempting to add an invalid id!"},
      {i, "v", false, false, "Attempting to remap id 1 to uuid v! (id already mapped)"},
      {i, "w", false, false, "Attempting to remap id 1 to uuid w! (id already mapped)"},
      {ElementId(13), "w", false, false,
       "Attempting to remap id 3 to uuid w! (uuid already mapped)"},
      {i, "u", false, true, ""},                // paired by GetNextPolyId
      {ElementId(13), "new", false, true, ""},  // both unknown
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(identity_.CanAddElement(row.id, row.uuid, row.in_scene), row.allowed);
    const auto lines = capture_.TakeLines();
    if (row.allowed) {
      EXPECT_TRUE(lines.empty());
    } else {
      // Exactly one line proves that checking stops at the first failure.
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_EQ(lines[0].priority, ReportCapture::kError);
      EXPECT_EQ(lines[0].text, row.text);
    }
  }
  // Nothing was recorded.
  EXPECT_FALSE(identity_.id_map().ContainsUUID("new"));
  // Being allowed is only an answer; the pair (13, "new") passed above and is still unmapped.
  EXPECT_FALSE(identity_.id_map().ContainsId(ElementId(13)));
}

TEST_F(ElementIdentityTest, MissedLookupsWarnAndGiveNothing) {
  EXPECT_EQ(identity_.ElementIdFromUUID("nobody"), kInvalidElementId);
  EXPECT_EQ(identity_.UUIDFromElementId(ElementId(9)), kInvalidUuid);
  EXPECT_FALSE(identity_.HasUUID(ElementId(9), true));
  EXPECT_FALSE(identity_.HasUUID(ElementId(9), false));  // silent
  const auto lines = capture_.TakeLines();
  // Four lookups missed but three lines came out, since HasUUID with a false log flag says
  // nothing.
  ASSERT_EQ(lines.size(), 3u);
  for (const auto& line : lines) EXPECT_EQ(line.priority, ReportCapture::kWarning);
  EXPECT_EQ(lines[0].text,
            "Attempting to find the ElementId corresponding to uuid nobody, but no mapping was "
            "found. (Did you call getNext*Id(uuid)?");
  EXPECT_EQ(lines[1].text,
            "Attempting to find the uuid corresponding to ElementId 2, but no mapping was found.");
  EXPECT_EQ(lines[2].text, "looking for id 2, but it was not found");
}

TEST_F(ElementIdentityTest, ARemovedUuidGetsANewIdWhenAddedAgain) {
  ElementId first, second;
  ASSERT_TRUE(identity_.GetNextPolyId("u", &first));
  identity_.id_map().RemoveById(first);
  ASSERT_TRUE(identity_.GetNextPolyId("u", &second));
  // The source only counts upward, so removing a mapping does not free its serial: "u" had 5 and
  // now gets 9. An old id kept somewhere therefore cannot come to mean the element added later.
  EXPECT_NE(first, second);
  EXPECT_FALSE(identity_.HasUUID(first, false));
}

}  // namespace
}  // namespace quillora
