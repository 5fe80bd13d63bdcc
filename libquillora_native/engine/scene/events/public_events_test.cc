/*
 * Checks the routing and the membership rules of PublicEvents with mock listeners. The fixture
 * joins one listener per interface plus a host on all three, then raises each event once and
 * expects it at the matching listener and the host. The remaining tests build their own
 * PublicEvents and cover leaving, joining twice, leaving during a callback and destruction while
 * joined. The mocks are strict, so a call without an expectation fails the test; that is how the
 * absence of an event is checked.
 */
#include "engine/scene/events/public_events.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/public/mock_listeners.h"

namespace quillora {
namespace {

using ::testing::_;
using ::testing::ElementsAre;
using ::testing::Invoke;
using ::testing::Ref;
using ::testing::StrictMock;

// The forwarding tests match this source by address and the others accept any source, so the
// values set here do not decide a result.
proto::SourceDetails HostSource() {
  proto::SourceDetails source;
  source.set_origin(proto::SourceDetails::HOST);
  source.set_host_data(7);
  return source;
}

// One listener per interface and a host on all three: every operation must
// reach exactly the listeners of its own dispatch, with its own arguments.
class PublicEventsForwardingTest : public ::testing::Test {
 protected:
  // The host needs three Add calls because each one joins a single dispatch.
  void SetUp() override {
    events_.AddElementListener(&element_);
    events_.AddEngineListener(&engine_);
    events_.AddPagePropertiesListener(&page_);
    events_.AddElementListener(&host_);
    events_.AddEngineListener(&host_);
    events_.AddPagePropertiesListener(&host_);
  }

  // Declared before the mocks and therefore destroyed after them: members go in reverse order, so
  // the dispatches still exist while the listeners are torn down.
  PublicEvents events_;
  StrictMock<MockElementListener> element_;
  StrictMock<MockEngineListener> engine_;
  StrictMock<MockPagePropertiesListener> page_;
  StrictMock<MockHost> host_;
  // A member, so that its address stays the same for the Ref matchers throughout a test.
  const proto::SourceDetails source_ = HostSource();
};

TEST_F(PublicEventsForwardingTest, ElementOperationsReachTheElementDispatchOnly) {
  proto::ElementBundle bundle;
  bundle.set_uuid("u1");
  // Ref compares addresses, not contents, so a forwarded copy would fail even if it were equal.
  // The literal "below" is compared by value.
  EXPECT_CALL(element_, ElementAdded(Ref(bundle), "below", Ref(source_)));
  EXPECT_CALL(host_, ElementAdded(Ref(bundle), "below", Ref(source_)));
  events_.ElementAdded(bundle, "below", source_);

  proto::ElementMutation mutation;
  mutation.add_uuid("u2");
  EXPECT_CALL(element_, ElementsMutated(Ref(mutation), Ref(source_)));
  EXPECT_CALL(host_, ElementsMutated(Ref(mutation), Ref(source_)));
  events_.ElementsMutated(mutation, source_);

  proto::ElementIdList ids;
  ids.add_uuid("u3");
  EXPECT_CALL(element_, ElementsRemoved(Ref(ids), Ref(source_)));
  EXPECT_CALL(host_, ElementsRemoved(Ref(ids), Ref(source_)));
  events_.ElementsRemoved(ids, source_);
}

TEST_F(PublicEventsForwardingTest, EngineOperationsReachTheEngineDispatchOnly) {
  // One pixel of four bytes, matching the 1 by 1 size passed below. One listener is checked for
  // the contents, the host for receiving this very vector.
  const std::vector<uint8_t> rgba = {1, 2, 3, 4};
  EXPECT_CALL(engine_, ImageExportComplete(1u, 1u, ElementsAre(1, 2, 3, 4), 99u));
  EXPECT_CALL(host_, ImageExportComplete(1u, 1u, Ref(rgba), 99u));
  events_.ImageExportComplete(1, 1, rgba, 99);

  proto::ToolEvent tool_event;
  tool_event.mutable_pusher_position_update()->set_uuid("p");
  EXPECT_CALL(engine_, ToolEvent(Ref(tool_event)));
  EXPECT_CALL(host_, ToolEvent(Ref(tool_event)));
  events_.ToolEvent(tool_event);

  // A negative id shows that the signed value passes through unchanged.
  EXPECT_CALL(engine_, SequencePointReached(-3));
  EXPECT_CALL(host_, SequencePointReached(-3));
  events_.SequencePointReached(-3);

  // The two flags differ so that swapped arguments would be noticed; with equal values a swap
  // would pass.
  EXPECT_CALL(engine_, UndoRedoStateChanged(false, true));
  EXPECT_CALL(host_, UndoRedoStateChanged(false, true));
  events_.UndoRedoStateChanged(false, true);

  EXPECT_CALL(engine_, FlagChanged(proto::ENABLE_ROTATION, true));
  EXPECT_CALL(host_, FlagChanged(proto::ENABLE_ROTATION, true));
  events_.FlagChanged(proto::ENABLE_ROTATION, true);

  EXPECT_CALL(engine_, Reserved7("r"));
  EXPECT_CALL(host_, Reserved7("r"));
  events_.Reserved7("r");
}

// Each event is expected at both the page listener and the host, and again matched by address, so
// the same message object must reach both.
TEST_F(PublicEventsForwardingTest, PagePropertyOperationsReachThePageDispatchOnly) {
  proto::Rect bounds;
  bounds.set_xhigh(5);
  EXPECT_CALL(page_, PageBoundsChanged(Ref(bounds), Ref(source_)));
  EXPECT_CALL(host_, PageBoundsChanged(Ref(bounds), Ref(source_)));
  events_.PageBoundsChanged(bounds, source_);

  proto::Color color;
  color.set_argb(0xff00ff00u);
  EXPECT_CALL(page_, BackgroundColorChanged(Ref(color), Ref(source_)));
  EXPECT_CALL(host_, BackgroundColorChanged(Ref(color), Ref(source_)));
  events_.BackgroundColorChanged(color, source_);

  proto::BackgroundImageInfo image;
  image.set_uri("img");
  EXPECT_CALL(page_, BackgroundImageChanged(Ref(image), Ref(source_)));
  EXPECT_CALL(host_, BackgroundImageChanged(Ref(image), Ref(source_)));
  events_.BackgroundImageChanged(image, source_);

  proto::Border border;
  border.set_uri("b");
  EXPECT_CALL(page_, BorderChanged(Ref(border), Ref(source_)));
  EXPECT_CALL(host_, BorderChanged(Ref(border), Ref(source_)));
  events_.BorderChanged(border, source_);
}

// The engine's document switch: the old document leaves both of its
// dispatches, the new one joins them.
TEST(PublicEventsTest, AfterADocumentSwitchEventsReachOnlyTheHostAndTheNewDocument) {
  PublicEvents events;
  StrictMock<MockHost> host;
  StrictMock<MockHost> a;  // stands in for a document: element and page faces
  StrictMock<MockHost> b;
  events.AddElementListener(&host);
  events.AddEngineListener(&host);
  events.AddPagePropertiesListener(&host);
  events.AddElementListener(&a);
  events.AddPagePropertiesListener(&a);

  // Both calls are needed. If either registration of the old document survived, the matching event
  // below would reach its strict mock, which expects nothing.
  events.RemoveElementListener(&a);
  events.RemovePagePropertiesListener(&a);
  events.AddElementListener(&b);
  events.AddPagePropertiesListener(&b);

  const proto::SourceDetails source = HostSource();
  proto::ElementIdList ids;
  // Expectations are set only for the host and the new document; the old one is covered by having
  // none.
  EXPECT_CALL(host, ElementsRemoved(_, _));
  EXPECT_CALL(b, ElementsRemoved(_, _));
  events.ElementsRemoved(ids, source);
  proto::Rect bounds;
  EXPECT_CALL(host, PageBoundsChanged(_, _));
  EXPECT_CALL(b, PageBoundsChanged(_, _));
  events.PageBoundsChanged(bounds, source);
  // The documents never get engine events.
  EXPECT_CALL(host, SequencePointReached(1));
  events.SequencePointReached(1);
}

TEST(PublicEventsTest, AListenerAddedTwiceIsCalledOnce) {
  PublicEvents events;
  StrictMock<MockHost> host;
  // The second pass repeats all three joins. One event per interface follows, so each dispatch is
  // checked for duplicates separately.
  for (int i = 0; i < 2; ++i) {
    events.AddElementListener(&host);
    events.AddEngineListener(&host);
    events.AddPagePropertiesListener(&host);
  }
  // Times(1) fails on two calls as well as on none, so it also proves that the repeated join did
  // not cancel the first.
  EXPECT_CALL(host, ElementsRemoved(_, _)).Times(1);
  EXPECT_CALL(host, UndoRedoStateChanged(true, true)).Times(1);
  EXPECT_CALL(host, BorderChanged(_, _)).Times(1);
  events.ElementsRemoved(proto::ElementIdList(), HostSource());
  events.UndoRedoStateChanged(true, true);
  events.BorderChanged(proto::Border(), HostSource());
}

TEST(PublicEventsTest, AListenerThatLeavesWhileNotifiedGetsNoLaterEvents) {
  PublicEvents events;
  StrictMock<MockElementListener> leaver;
  events.AddElementListener(&leaver);
  // The action runs inside Send, so the listener leaves the dispatch while that dispatch is still
  // delivering to it. WillOnce also limits the expectation to one call.
  EXPECT_CALL(leaver, ElementsRemoved(_, _)).WillOnce(Invoke([&](const auto&, const auto&) {
    events.RemoveElementListener(&leaver);
  }));
  events.ElementsRemoved(proto::ElementIdList(), HostSource());
  events.ElementsRemoved(proto::ElementIdList(), HostSource());  // strict: a second call fails
}

TEST(PublicEventsTest, ListenersJoinedLaterGetNoEarlierEventsAndLeaveOnDestruction) {
  PublicEvents events;
  events.SequencePointReached(1);  // nobody joined: nothing is queued
  {
    // The inner scope ends the listener's life while the events object lives on. No Remove call is
    // made, so leaving depends on destruction alone.
    StrictMock<MockEngineListener> late;
    events.AddEngineListener(&late);
    // Only id 2 is expected: a replay of the earlier 1 would fail here as an unexpected argument.
    EXPECT_CALL(late, SequencePointReached(2));
    events.SequencePointReached(2);
  }
  events.SequencePointReached(3);  // the destroyed listener left its dispatch
}

}  // namespace
}  // namespace quillora
