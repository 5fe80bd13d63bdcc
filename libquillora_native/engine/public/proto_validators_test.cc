/*
 * Runs the uuid, bundle and mutation checks over tables of cases and compares both the result and
 * the log output. A ReportCapture lives through each test's loop, and taking its contents after a
 * case keeps that case's lines out of the next comparison. The expected lines also fix the order
 * of the checks, since an input with several faults must report just the first.
 */
#include "engine/public/proto_validators.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/util/dbg/testing/report_capture.h"

namespace quillora {
namespace {

using testing::ReportCapture;

TEST(ProtoValidatorsTest, UuidRule) {
  struct Case {
    std::string uuid;
    bool valid;
  };
  // The last row gives its length as 5 to keep the embedded NUL. Without the length the string
  // would end at "ab", which is valid, and the row would test nothing.
  const std::vector<Case> cases = {
      {"", false},
      {"a", true},
      {"0123456789abcdefABCDEF-", true},
      {std::string(40, 'f'), true},
      {std::string(20, 'a') + std::string(20, '-'), true},
      {std::string(41, 'f'), false},
      {"abcg", false},
      {"ab cd", false},
      {"ab_cd", false},
      {std::string("ab\0cd", 5), false},
  };
  ReportCapture capture;
  for (const Case& c : cases) {
    // Names the failing row in the output, which a bare comparison of two bools would not do.
    SCOPED_TRACE(c.uuid);
    EXPECT_EQ(IsValidUuid(c.uuid), c.valid);
  }
  // Only the length check speaks.
  EXPECT_EQ(capture.TakeTexts(),
            (std::vector<std::string>{"0 not in (0, 40]", "41 not in (0, 40]"}));
}

// The mutable_ calls are made for their side effect: they mark the submessages as present while
// leaving them at their defaults, which is enough because the checks test presence only.
proto::ElementBundle FullBundle() {
  proto::ElementBundle bundle;
  bundle.set_uuid("abc-1");
  bundle.mutable_transform();
  bundle.mutable_element();
  return bundle;
}

// Each row starts from a complete bundle and breaks it through its function, so a failure can come
// only from that change.
TEST(ProtoValidatorsTest, BundlesFirstProblemNamed) {
  struct Case {
    const char* name;
    void (*change)(proto::ElementBundle*);
    bool valid;
    bool valid_for_add;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"complete", [](proto::ElementBundle*) {}, true, true, {}},
      {"no uuid", [](proto::ElementBundle* b) { b->clear_uuid(); }, false, false, {"missing uuid"}},
      {"bad uuid",
       [](proto::ElementBundle* b) { b->set_uuid("xyz"); },
       false,
       false,
       {"invalid uuid"}},
      {"no transform",
       [](proto::ElementBundle* b) { b->clear_transform(); },
       false,
       false,
       {"missing transform"}},
      {"no element",
       [](proto::ElementBundle* b) { b->clear_element(); },
       true,
       false,
       {"missing element"}},
      {"nothing but an element",
       [](proto::ElementBundle* b) {
         // With uuid and transform both gone, just the uuid is reported, as it is tested first.
         b->clear_uuid();
         b->clear_transform();
       },
       false,
       false,
       {"missing uuid"}},
  };
  ReportCapture capture;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    proto::ElementBundle bundle = FullBundle();
    c.change(&bundle);
    EXPECT_EQ(IsValidBundle(bundle), c.valid);
    // Drops the lines of the plain check. IsValidBundleForAdd runs that check again, so a missing
    // uuid would otherwise show up twice.
    capture.TakeLines();
    EXPECT_EQ(IsValidBundleForAdd(bundle), c.valid_for_add);
    const std::vector<ReportCapture::Line> lines = capture.TakeLines();
    // An assertion rather than an expectation: it ends the test before the loop below could index
    // past the shorter expected list.
    ASSERT_EQ(lines.size(), c.lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i].priority, ReportCapture::kError);
      EXPECT_EQ(lines[i].text, c.lines[i]);
    }
  }
}

// The row with a 41-character uuid expects two lines, the length check's and then the mutation's,
// while "q" has a valid length and gives one. Index 1 in that row shows that counting starts at 0.
TEST(ProtoValidatorsTest, Mutations) {
  struct Case {
    const char* name;
    std::vector<std::string> uuids;
    int transforms;
    bool valid;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"one", {"a"}, 1, true, {}},
      {"empty", {}, 0, false, {"Got bad ElementMutation, invalid size"}},
      {"transforms without uuids", {}, 1, false, {"Got bad ElementMutation, invalid size"}},
      {"two uuids one transform",
       {"a", "b"},
       1,
       false,
       {"Got bad ElementMutation, mismatched size"}},
      {"bad second uuid", {"a", "q", "c"}, 3, false, {"Invalid uuid in mutation at index 1"}},
      {"too long third",
       {"a", "b", std::string(41, 'a')},
       3,
       false,
       {"41 not in (0, 40]", "Invalid uuid in mutation at index 2"}},
  };
  ReportCapture capture;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    proto::ElementMutation mutation;
    for (const std::string& uuid : c.uuids) mutation.add_uuid(uuid);
    // Only the number of transforms matters to the check, so default ones do.
    for (int i = 0; i < c.transforms; ++i) mutation.add_transform();
    EXPECT_EQ(IsValidMutation(mutation), c.valid);
    EXPECT_EQ(capture.TakeTexts(), c.lines);
  }
}

}  // namespace
}  // namespace quillora
