/*
 * Drives an ElementNotifier against a strict mock listener and checks which changes reach it and
 * in what messages. The mock fails a test on a call that no expectation covers, so the cases that
 * must stay silent just make the call and expect nothing. Each test gets a new fixture and so
 * starts from the constructor's default flags, which some tests then replace.
 */
#include "engine/scene/graph/element_notifier.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/public/mock_listeners.h"
#include "engine/util/dbg/testing/report_capture.h"

namespace quillora {
namespace {

using ::testing::_;
using ::testing::ElementsAre;
using ::testing::Property;
using ::testing::StrictMock;

class ElementNotifierTest : public ::testing::Test {
 protected:
  // Declared before notifier_, whose initialiser copies it: members are initialised in order of
  // declaration.
  std::shared_ptr<StrictMock<MockElementListener>> listener_ =
      std::make_shared<StrictMock<MockElementListener>>();
  ElementNotifier notifier_{listener_};
};

ElementMutationData Mutation(ElementMutationType type, const std::string& uuid, float tx) {
  // `before` stays default, as ElementsMutated reads only the type and `after`.
  ElementMutationData m{type, {}, {}};
  m.after.uuid = uuid;
  m.after.transform = glm::translate(glm::mat4(1.0f), glm::vec3(tx, 0, 0));
  return m;
}

// The arguments (true, false, true) given in the notifier's constructor appear as slots 1 to 3;
// slot 0 is true in each row where another slot is.
TEST_F(ElementNotifierTest, FourDefaultSources) {
  const struct {
    SourceDetails source;
    std::array<bool, 4> flags;
  } cases[] = {
      {SourceDetails::FromEngine(), {true, true, false, true}},
      {SourceDetails::FromHost(0), {false, false, false, false}},
      {SourceDetails::FromHost(1), {true, true, false, true}},
      {SourceDetails::FromEngineInternal(), {false, false, false, false}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(notifier_.CallbackFlagsFor(c.source).flags, c.flags) << c.source.ToString();
  }
}

TEST_F(ElementNotifierTest, AnUnknownSourceIsLoggedAndHearsNothing) {
  testing::ReportCapture capture;
  const SourceDetails host5 = SourceDetails::FromHost(5);
  EXPECT_EQ(notifier_.CallbackFlagsFor(host5).flags, (std::array<bool, 4>{}));
  notifier_.ElementsMutated({Mutation(ElementMutationType::Transform, "a", 1)}, host5);
  notifier_.ElementsRemoved({"a"}, host5);
  const std::string line = "No callback mappings for source origin: Host, hostData: 5";
  // One line per lookup: the direct one, the mutation and the removal each ask for the flags once.
  EXPECT_EQ(capture.TakeTexts(), (std::vector<std::string>{line, line, line}));
}

TEST_F(ElementNotifierTest, OnlyAttachedInputPointsStillMakeASourceReported) {
  proto::CallbackFlags message;
  message.set_attach_input_points(true);
  notifier_.SetCallbackFlags(SourceDetails::FromHost(0), CallbackFlags::FromProto(message));
  // Slot 3 comes from the message and slot 0 is true with it, which is enough for the removal
  // below to be reported although host changes tagged 0 are silent by default.
  EXPECT_EQ(notifier_.CallbackFlagsFor(SourceDetails::FromHost(0)).flags,
            (std::array<bool, 4>{true, false, false, true}));
  EXPECT_CALL(*listener_, ElementsRemoved(Property(&proto::ElementIdList::uuid_size, 2),
                                          Property(&proto::SourceDetails::host_data, 0u)));
  notifier_.ElementsRemoved({"b", "a"}, SourceDetails::FromHost(0));
}

TEST_F(ElementNotifierTest, RemovalsKeepTheirOrderAndFollowTheSourcesFlags) {
  proto::ElementIdList seen;
  EXPECT_CALL(*listener_, ElementsRemoved(_, Property(&proto::SourceDetails::host_data, 1u)))
      .WillOnce([&seen](const proto::ElementIdList& ids, const proto::SourceDetails&) {
        // Copied, because the message is a local of ElementsRemoved and is gone once that returns.
        seen = ids;
      });
  notifier_.ElementsRemoved({"c", "a", "b"}, SourceDetails::FromHost(1));
  // Both of these sources have all flags false by default. A call for either would fail the test,
  // since the removal of three has used up the one expectation.
  notifier_.ElementsRemoved({"d"}, SourceDetails::FromHost(0));
  notifier_.ElementsRemoved({"e"}, SourceDetails::FromEngineInternal());
  ASSERT_EQ(seen.uuid_size(), 3);
  EXPECT_EQ(seen.uuid(0), "c");
  // Sorted ids would end in "c", so this and the check of the first one show that the order is
  // kept.
  EXPECT_EQ(seen.uuid(2), "b");
}

TEST_F(ElementNotifierTest, OnlyTransformChangesAreReported) {
  proto::ElementMutation seen;
  EXPECT_CALL(*listener_, ElementsMutated(_, Property(&proto::SourceDetails::origin,
                                                      proto::SourceDetails::ENGINE)))
      .WillOnce([&seen](const proto::ElementMutation& m, const proto::SourceDetails&) { seen = m; });
  notifier_.ElementsMutated({Mutation(ElementMutationType::Transform, "a", 1),
                             Mutation(ElementMutationType::Visibility, "v", 0),
                             Mutation(ElementMutationType::Transform, "b", 2),
                             Mutation(ElementMutationType::Color, "c", 0),
                             Mutation(ElementMutationType::Transform, "d", 3)},
                            SourceDetails::FromEngine());
  ASSERT_EQ(seen.uuid_size(), 3);
  ASSERT_EQ(seen.transform_size(), 3);
  // The third mutation is the second entry of the message: had the visibility change left an
  // entry, "b" would be at index 2.
  EXPECT_EQ(seen.uuid(1), "b");
  EXPECT_FLOAT_EQ(seen.transform(1).tx(), 2.0f);
  EXPECT_FLOAT_EQ(seen.transform(2).tx(), 3.0f);
  // Visibility, colour and index changes alone send nothing.
  notifier_.ElementsMutated({Mutation(ElementMutationType::Visibility, "v", 0),
                             Mutation(ElementMutationType::Color, "c", 0),
                             Mutation(ElementMutationType::SpatialIndex, "s", 0)},
                            SourceDetails::FromEngine());
  // An empty list ends at the same uuid_size check as a list without transforms.
  notifier_.ElementsMutated({}, SourceDetails::FromEngine());
}

TEST_F(ElementNotifierTest, AnAddUsesTheElementsOwnFlagsAndNoBelowUuid) {
  SerializedElement reported("ab", ElementId(5), SourceDetails::FromEngine(),
                             CallbackFlags(true, false, false));
  reported.bundle = std::make_unique<proto::ElementBundle>();
  reported.bundle->set_uuid("ab");
  EXPECT_CALL(*listener_, ElementAdded(Property(&proto::ElementBundle::uuid, "ab"), "",
                                       Property(&proto::SourceDetails::origin,
                                                proto::SourceDetails::ENGINE)));
  notifier_.ElementAdded(reported);
  // Flags taken as all false when the adder was made: not reported, even
  // though the source is reported now.
  const SerializedElement silent("cd", ElementId(9), SourceDetails::FromEngine(), CallbackFlags());
  // Needs no bundle: the flags are checked before the bundle or the listener is touched.
  notifier_.ElementAdded(silent);
}

}  // namespace
}  // namespace quillora
