/*
 * Sends engine events through a dispatch to a strict mock and checks that the arguments arrive
 * unchanged. Each expectation is set just before its send, since the strict mock fails on a call
 * it does not yet expect. At the end the mock leaves the dispatch and must hear nothing more.
 */
#include "engine/public/listeners.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/public/mock_engine_listener.h"

namespace quillora {
namespace {

using ::testing::ElementsAre;
using ::testing::Property;
using ::testing::StrictMock;

// The engine's fan-out reaches a host through a dispatch of this interface.
TEST(EngineListenerTest, EveryOperationReachesAJoinedListenerWithItsArguments) {
  auto dispatch = std::make_shared<EventDispatch<IEngineListener>>();
  StrictMock<MockEngineListener> host;
  host.RegisterOnDispatch(dispatch);

  // Sized to match the 2 by 1 image sent below: 2 * 1 * 4 = 8 bytes, each different so that a
  // reordering would show.
  const std::vector<uint8_t> rgba = {1, 2, 3, 4, 5, 6, 7, 8};
  // The fingerprint has its top bit set and uses all 64 bits, so a cut to 32 bits would fail the
  // match.
  EXPECT_CALL(host, ImageExportComplete(2u, 1u, ElementsAre(1, 2, 3, 4, 5, 6, 7, 8),
                                        0xfedcba9876543210ull));
  dispatch->Send(&IEngineListener::ImageExportComplete, 2u, 1u, rgba, 0xfedcba9876543210ull);

  proto::ToolEvent tool_event;
  tool_event.mutable_pusher_position_update()->set_uuid("pushed");
  EXPECT_CALL(host, ToolEvent(Property(&proto::ToolEvent::pusher_position_update,
                                       Property(&proto::PusherPositionUpdate::uuid, "pushed"))));
  dispatch->Send(&IEngineListener::ToolEvent, tool_event);

  EXPECT_CALL(host, SequencePointReached(-17));
  dispatch->Send(&IEngineListener::SequencePointReached, -17);
  EXPECT_CALL(host, UndoRedoStateChanged(true, false));
  dispatch->Send(&IEngineListener::UndoRedoStateChanged, true, false);
  EXPECT_CALL(host, FlagChanged(proto::ENABLE_PEN_MODE, true));
  dispatch->Send(&IEngineListener::FlagChanged, proto::ENABLE_PEN_MODE, true);

  host.UnregisterFromDispatch(dispatch);
  dispatch->Send(&IEngineListener::SequencePointReached, 1);  // strict: no call allowed
}

}  // namespace
}  // namespace quillora
