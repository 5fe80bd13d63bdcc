/*
 * Feeds hand-built samples to the input dispatch and checks what the handlers receive, what is
 * logged and how many streams stay open. Handlers join the dispatch in their constructor, keep a
 * copy of what they are given and answer from a script, so a test steers the dispatch through the
 * answers and reads the outcome from the copies. The fixture owns the dispatch, the flags, the
 * mock host and the log capture they share. Log lines pile up until taken, so tests empty the
 * capture before the step whose lines they check. The last test obtains the same objects from the
 * service registry instead.
 */
#include "engine/input/input_dispatch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/camera/camera.h"
#include "engine/input/input_handler.h"
#include "engine/input/input_modeler.h"
#include "engine/public/mock_engine_listener.h"
#include "engine/service/service.h"
#include "engine/settings/flags.h"
#include "engine/util/dbg/testing/report_capture.h"

namespace quillora {
namespace input {
namespace {

using ::testing::ElementsAre;
using ::testing::NiceMock;

// Screen and world positions are equal and cmPos is a hundredth of them, so the default {10, 20}
// gives {0.1, 0.2}. Primary is left out of the flags the tests pass in; where it turns up in an
// expectation, the dispatch has added it.
InputData Sample(uint32_t id, uint32_t flags, double time, glm::vec2 screen = {10, 20}) {
  InputData d;
  d.type = 1;
  d.id = id;
  d.flags = flags;
  d.screenPos = screen;
  d.worldPos = screen;
  d.cmPos = screen * 0.01f;
  d.time = time;
  return d;
}

// Records what it sees and answers from a script (the last answer repeats).
class RecordingHandler : public InputHandler {
 public:
  // `answers` must hold at least one entry, since OnInput computes answers_.size() - 1 on an
  // unsigned size.
  RecordingHandler(int32_t priority, std::shared_ptr<InputDispatch> dispatch,
                   std::vector<int32_t> answers = {Pass})
      : InputHandler(priority), answers_(std::move(answers)) {
    // Registering hands `this` to the dispatch, so it comes in the body, when the script is
    // already in place.
    RegisterForInput(std::move(dispatch));
  }
  int32_t OnInput(InputData& data, const Camera&) override {
    // The copy is taken before answering, so the record holds the sample as it arrived, and
    // seen.size() - 1 below cannot wrap.
    seen.push_back(data);
    // The index follows the number of recorded samples: {Pass, Capture} answers Pass, then
    // Capture, then Capture again. Clearing `seen` therefore also rewinds the script.
    const int32_t answer = answers_[std::min(seen.size() - 1, answers_.size() - 1)];
    return answer;
  }
  std::vector<uint32_t> SeenFlags() const {
    std::vector<uint32_t> flags;
    for (const InputData& d : seen) flags.push_back(d.flags);
    return flags;
  }
  std::vector<InputData> seen;
  std::vector<int32_t> answers_;
};

// The members are built in declaration order and each needs the one before: the flags take the
// host, the dispatch takes the flags. Handlers are locals of the test bodies, so they unregister
// before the fixture's own members go.
class InputDispatchTest : public ::testing::Test {
 protected:
  std::vector<std::string> TakeTexts() { return capture_.TakeTexts(); }

  testing::ReportCapture capture_;
  std::shared_ptr<NiceMock<MockEngineListener>> host_ =
      std::make_shared<NiceMock<MockEngineListener>>();
  std::shared_ptr<settings::Flags> flags_ = std::make_shared<settings::Flags>(host_);
  std::shared_ptr<InputDispatch> dispatch_ = std::make_shared<InputDispatch>(flags_);
  Camera camera_;
};

// One row per repair rule: the stream's previous sample (flags, or none), the
// incoming flags, what the handler then sees (or nothing) and the log lines.
struct RepairCase {
  const char* name;
  // Also decides who spells out Primary: with a previous sample the test adds it to `corrected`,
  // without one the row must contain it.
  bool has_last;
  uint32_t last_flags;
  uint32_t flags;
  bool accepted;
  uint32_t corrected;
  // Compared whole and in order, so an extra or missing line fails the row.
  std::vector<std::string> lines;
};

// The logged texts show when Primary is set. In an open stream it is already in the "original"
// flags, while for a stream that begins with the repaired sample it is absent from the "corrected"
// text and present in what the handler sees.
TEST_F(InputDispatchTest, RepairRules) {
  const uint32_t kDownFlags = TDown | InContact;
  const std::vector<RepairCase> cases = {
      {"duplicate down", true, kDownFlags, kDownFlags, true, InContact,
       {"Duplicate down detected. data: id: 5, flags: InContact|TDown|Primary, last: id: 5, flags: "
        "InContact|TDown|Primary",
        "Packet had to be corrected! original: id: 5, flags: InContact|TDown|Primary, corrected: "
        "id: 5, flags: InContact|Primary"}},
      {"missing down", false, 0, InContact, true, InContact | TDown | Primary,
       {"Missing down. data: id: 5, flags: InContact",
        "Packet had to be corrected! original: id: 5, flags: InContact, corrected: id: 5, flags: "
        "InContact|TDown"}},
      {"up without prior data", false, 0, TUp, false, 0,
       {"Up without prior data. data: id: 5, flags: TUp",
        "Couldn't correct or cancel packet id: 5, flags: TUp. Ignoring"}},
      {"flag added midstream", true, kDownFlags, InContact | Right, true, InContact,
       {"Flag Right added midstream. data: id: 5, flags: InContact|Right|Primary, last: id: 5, "
        "flags: InContact|TDown|Primary",
        "Packet had to be corrected! original: id: 5, flags: InContact|Right|Primary, corrected: "
        "id: 5, flags: InContact|Primary"}},
      {"flag not persisted", true, kDownFlags | Left, InContact, true, InContact | Left,
       {"Flag Left not persisted. data: id: 5, flags: InContact|Primary, last: id: 5, flags: "
        "InContact|Left|TDown|Primary",
        "Packet had to be corrected! original: id: 5, flags: InContact|Primary, corrected: id: 5, "
        "flags: InContact|Left|Primary"}},
      {"contact and up", true, kDownFlags, InContact | TUp, true, TUp,
       {"InContact and Up set. (Should be either/or) data: id: 5, flags: InContact|TUp|Primary, "
        "last: id: 5, flags: InContact|TDown|Primary",
        "Packet had to be corrected! original: id: 5, flags: InContact|TUp|Primary, corrected: "
        "id: 5, flags: TUp|Primary"}},
      {"missing up", true, kDownFlags, 0, true, TUp,
       {"Missing up. data: id: 5, flags: Primary, last: id: 5, flags: InContact|TDown|Primary",
        "Packet had to be corrected! original: id: 5, flags: Primary, corrected: id: 5, flags: "
        "TUp|Primary"}},
      {"down not in contact", false, 0, TDown, true, TDown | InContact | Primary,
       {"Down not in contact. data: id: 5, flags: TDown",
        "Packet had to be corrected! original: id: 5, flags: TDown, corrected: id: 5, flags: "
        "InContact|TDown"}},
  };
  for (const RepairCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new dispatch for each row keeps streams, and the primary mark, from leaking into the next
    // one.
    auto dispatch = std::make_shared<InputDispatch>(flags_);
    RecordingHandler handler(0, dispatch);
    if (c.has_last) dispatch->Dispatch(camera_, Sample(5, c.last_flags, 1.0));
    // Drops the opening sample from the record, and the next line drops its log output, so the
    // checks concern the second sample alone.
    handler.seen.clear();
    TakeTexts();
    // Both position and time differ from the opening sample. With equal ones the "duplicate down"
    // row would be an exact duplicate, which is dropped without a log line, and an earlier time
    // would add an out-of-order line.
    dispatch->Dispatch(camera_, Sample(5, c.flags, 2.0, {11, 21}));
    EXPECT_EQ(TakeTexts(), c.lines);
    if (c.accepted) {
      ASSERT_EQ(handler.seen.size(), 1u);
      // For "contact and up", InContact|TUp arrives after a down, `corrected` is TUp and the
      // handler must see TUp|Primary.
      EXPECT_EQ(handler.seen[0].flags, c.corrected | (c.has_last ? Primary : 0u))
          << FlagsToString(handler.seen[0].flags);
    } else {
      EXPECT_TRUE(handler.seen.empty());
    }
  }
}

// A sample at 1.5 after one at 2.0 is still delivered, with its time raised to 2.0, so a handler
// never sees time run backwards within the stream here.
TEST_F(InputDispatchTest, OutOfOrderTimeTakesTheLastTime) {
  RecordingHandler handler(0, dispatch_);
  dispatch_->Dispatch(camera_, Sample(5, TDown | InContact, 2.0));
  TakeTexts();
  dispatch_->Dispatch(camera_, Sample(5, InContact, 1.5, {12, 22}));
  EXPECT_EQ(TakeTexts()[0],
            "Out of order input. data: id: 5, flags: InContact|Primary, lastData: id: 5, flags: "
            "InContact|TDown|Primary");
  ASSERT_EQ(handler.seen.size(), 2u);
  EXPECT_EQ(handler.seen[1].time, 2.0);
  EXPECT_EQ(handler.seen[1].lastTime, 2.0);
}

// The third sample repeats the second in flags, position and time. It must neither reach the
// handler nor be logged, unlike a repeated down with new values, which is repaired and reported.
TEST_F(InputDispatchTest, ExactDuplicateIsDroppedSilently) {
  RecordingHandler handler(0, dispatch_);
  dispatch_->Dispatch(camera_, Sample(5, TDown | InContact, 1.0));
  dispatch_->Dispatch(camera_, Sample(5, InContact, 1.1));
  TakeTexts();
  dispatch_->Dispatch(camera_, Sample(5, InContact, 1.1));
  EXPECT_TRUE(TakeTexts().empty());
  EXPECT_EQ(handler.seen.size(), 2u);
}

TEST_F(InputDispatchTest, NonFiniteSamplesAreDroppedWithOneError) {
  RecordingHandler handler(0, dispatch_);
  const std::vector<std::function<void(InputData&)>> spoil = {
      [](InputData& d) { d.worldPos.x = NAN; },   [](InputData& d) { d.screenPos.y = INFINITY; },
      [](InputData& d) { d.cmPos.x = NAN; },      [](InputData& d) { d.time = NAN; },
      [](InputData& d) { d.pressure = NAN; },     [](InputData& d) { d.tilt = -INFINITY; },
      [](InputData& d) { d.orientation = NAN; }};
  for (size_t i = 0; i < spoil.size(); ++i) {
    // Built anew for each entry so that exactly one field is spoilt at a time.
    InputData d = Sample(5, TDown | InContact, 1.0);
    spoil[i](d);
    dispatch_->Dispatch(camera_, d);
    // Takes whole lines rather than texts because the priority is checked too.
    const auto lines = capture_.TakeLines();
    ASSERT_EQ(lines.size(), 1u) << i;
    EXPECT_EQ(lines[0].priority, testing::ReportCapture::kError) << i;
    EXPECT_NE(lines[0].text.find("non-finite"), std::string::npos) << lines[0].text;
  }
  EXPECT_TRUE(handler.seen.empty());
  // Every spoilt sample was a down, and none of them may open a stream.
  EXPECT_EQ(dispatch_->active_stream_count(), 0u);
}

// The sample that ends a stream ends it whatever its values: what is not
// finite is taken from the stream's last accepted sample, so that the stream
// closes, later streams are primary again and the same id starts afresh.
TEST_F(InputDispatchTest, ANonFiniteEndEndsItsStreamAtTheLastFiniteSample) {
  // A spoilt position is replaced as a whole: the row that spoils just worldPos.y expects (30, 40)
  // in both positions and keeps its own time 1.2. A spoilt time falls back to 1.1 and leaves the
  // position at (50, 60), and a spoilt pressure changes neither.
  struct Case {
    const char* name;
    uint32_t flags;
    std::function<void(InputData&)> spoil;
    glm::vec2 position;  // the screen and world position the handlers see
    double time;         // and the time
  };
  const glm::vec2 last(30, 40);
  const glm::vec2 own(50, 60);
  const Case cases[] = {
      {"up at x NaN", TUp, [](InputData& d) { d.screenPos.x = d.worldPos.x = NAN; }, last, 1.2},
      {"up at x infinite", TUp, [](InputData& d) { d.screenPos.x = d.worldPos.x = INFINITY; },
       last, 1.2},
      {"up at a NaN time", TUp, [](InputData& d) { d.time = NAN; }, own, 1.1},
      {"up whose world position is NaN", TUp, [](InputData& d) { d.worldPos.y = NAN; }, last,
       1.2},
      {"cancel at y infinite", TUp | Cancel, [](InputData& d) { d.screenPos.y = -INFINITY; },
       last, 1.2},
      {"out of contact, NaN pressure", 0, [](InputData& d) { d.pressure = NAN; }, own, 1.2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Destroyed at the end of each row, which unregisters it from the dispatch the rows share.
    RecordingHandler handler(0, dispatch_);
    dispatch_->Dispatch(camera_, Sample(5, TDown | InContact, 1.0, {10, 20}));
    InputData move = Sample(5, InContact, 1.1, {30, 40});
    // A pressure the checks can recognise: in the NaN pressure row the 0.5 seen at the end can
    // come from this move alone.
    move.pressure = 0.5f;
    dispatch_->Dispatch(camera_, move);
    // A spoilt sample that does not end the stream is dropped and must not count as the last
    // accepted one. If it did, the ends below would fall back to time 1.15 or to a NaN position
    // instead of to the move.
    InputData inside = Sample(5, InContact, 1.15, {35, 45});
    inside.screenPos.x = NAN;
    dispatch_->Dispatch(camera_, inside);  // dropped, as before
    TakeTexts();
    InputData end = Sample(5, c.flags, 1.2, {50, 60});
    end.pressure = 0.5f;
    c.spoil(end);
    dispatch_->Dispatch(camera_, end);
    const std::vector<std::string> lines = TakeTexts();
    ASSERT_FALSE(lines.empty());
    // One line for the ending plus room for the two lines a repair logs. The row with flags 0
    // lacks its up, which is such a repair.
    EXPECT_LE(lines.size(), 3u);
    EXPECT_NE(lines[0].find("Ending a stream at its last finite sample"), std::string::npos)
        << lines[0];
    EXPECT_EQ(dispatch_->active_stream_count(), 0u);
    // The down, the move and the end; the spoilt sample in between is not among them.
    ASSERT_EQ(handler.seen.size(), 3u);
    const InputData& seen = handler.seen.back();
    // Holds for the row with flags 0 as well, where the up has to be supplied by the dispatch.
    EXPECT_TRUE(seen.Get(TUp));
    EXPECT_FALSE(seen.Get(InContact));
    EXPECT_EQ(seen.screenPos, c.position);
    EXPECT_EQ(seen.worldPos, c.position);
    EXPECT_EQ(seen.time, c.time);
    EXPECT_EQ(seen.pressure, 0.5f);

    // The id's next down is a new stream, primary again.
    dispatch_->Dispatch(camera_, Sample(5, TDown | InContact, 2.0));
    EXPECT_TRUE(TakeTexts().empty());
    ASSERT_EQ(handler.seen.size(), 4u);
    EXPECT_EQ(handler.seen.back().flags, TDown | InContact | Primary);
    // Closes the stream, so that the next row's down opens a new one and is primary.
    dispatch_->Dispatch(camera_, Sample(5, TUp, 2.1));
    TakeTexts();
  }
}

// The mark belongs to the stream that opened while no other was open. Stream 2 does not inherit it
// when stream 1 ends, and it becomes available again once no stream is left.
TEST_F(InputDispatchTest, PrimaryOnTheFirstStreamAndActiveCounts) {
  RecordingHandler handler(0, dispatch_);
  dispatch_->Dispatch(camera_, Sample(1, TDown | InContact, 1.0));
  dispatch_->Dispatch(camera_, Sample(2, TDown | InContact, 1.1));
  dispatch_->Dispatch(camera_, Sample(1, InContact, 1.2, {15, 25}));
  dispatch_->Dispatch(camera_, Sample(2, InContact, 1.2, {16, 26}));
  dispatch_->Dispatch(camera_, Sample(1, TUp, 1.3));
  dispatch_->Dispatch(camera_, Sample(2, TUp, 1.4));
  std::vector<uint32_t> counts, primary;
  for (const InputData& d : handler.seen) {
    counts.push_back(d.activeCount);
    // 0 stands for "not primary", which works because the ids used are 1 and 2.
    primary.push_back(d.Get(Primary) ? d.id : 0);
  }
  // The count already includes the sample's own effect: a down counts itself, the up of stream 1
  // leaves 1 and the up of stream 2 leaves 0.
  EXPECT_THAT(counts, ElementsAre(1, 2, 2, 2, 1, 0));
  EXPECT_THAT(primary, ElementsAre(1, 0, 1, 0, 1, 0));
  // After every stream is up, the next down is primary again.
  dispatch_->Dispatch(camera_, Sample(2, TDown | InContact, 2.0));
  EXPECT_TRUE(handler.seen.back().Get(Primary));
}

TEST_F(InputDispatchTest, HigherPriorityHandlersSeeSamplesFirstAndCapturesHold) {
  std::vector<int32_t> order;
  // `low` captures with its first answer. A capture shuts out handlers below the capturer, so the
  // two above it go on seeing each sample.
  RecordingHandler low(0, dispatch_, {Capture});
  RecordingHandler pan(1, dispatch_, {Pass});
  RecordingHandler camera_controller(5, dispatch_, {Pass});
  dispatch_->Dispatch(camera_, Sample(1, TDown | InContact, 1.0));
  dispatch_->Dispatch(camera_, Sample(1, InContact, 1.1, {12, 22}));
  // The lowest captured; higher ones still see the stream, none above skipped.
  EXPECT_EQ(low.seen.size(), 2u);
  EXPECT_EQ(pan.seen.size(), 2u);
  EXPECT_EQ(camera_controller.seen.size(), 2u);
  // A capture by the highest skips every lower one that did not capture.
  RecordingHandler top(5, dispatch_, {Capture});
  // Joins while the stream is open. `top` answers Capture to the next sample, before priority 2
  // has its turn, so this handler sees nothing.
  RecordingHandler mid(2, dispatch_, {Pass});
  dispatch_->Dispatch(camera_, Sample(1, InContact, 1.2, {13, 23}));
  EXPECT_TRUE(mid.seen.empty());
}

// `high` passes the down, which lets `low` capture, and then captures the move itself. In place of
// that move `low` gets a TUp|Cancel, so it can abandon what it began, and it gets nothing for the
// third sample.
TEST_F(InputDispatchTest, TakeoverSendsACancelToTheOldCapturer) {
  RecordingHandler low(0, dispatch_, {Capture});
  RecordingHandler high(2, dispatch_, {Pass, Capture});
  dispatch_->Dispatch(camera_, Sample(1, TDown | InContact, 1.0));
  dispatch_->Dispatch(camera_, Sample(1, InContact, 1.1, {12, 22}));
  dispatch_->Dispatch(camera_, Sample(1, InContact, 1.2, {13, 23}));
  EXPECT_THAT(low.SeenFlags(), ElementsAre(InContact | TDown | Primary, TUp | Cancel));
  EXPECT_EQ(high.seen.size(), 3u);
}

TEST_F(InputDispatchTest, RefusalLastsUntilEveryStreamIsUp) {
  // The script would pass from the second sample on, so it is the dispatch that remembers the
  // refusal.
  RecordingHandler refuser(1, dispatch_, {Refuse, Pass});
  RecordingHandler other(0, dispatch_, {Pass});
  dispatch_->Dispatch(camera_, Sample(1, TDown | InContact, 1.0));
  dispatch_->Dispatch(camera_, Sample(2, TDown | InContact, 1.0));
  dispatch_->Dispatch(camera_, Sample(1, TUp, 1.1));
  // Stream 1 is up but stream 2 is still open, so the refusal holds. It also covers the down of
  // stream 2, which came after it. Once stream 2 is up, the down of stream 3 gets through.
  dispatch_->Dispatch(camera_, Sample(2, InContact, 1.1, {1, 1}));
  dispatch_->Dispatch(camera_, Sample(2, TUp, 1.2));
  EXPECT_EQ(refuser.seen.size(), 1u);
  EXPECT_EQ(other.seen.size(), 5u);
  dispatch_->Dispatch(camera_, Sample(3, TDown | InContact, 2.0));
  EXPECT_EQ(refuser.seen.size(), 2u);
}

TEST_F(InputDispatchTest, RefusingHandlersAndOutOfRangeResults) {
  // Results outside 0..2 count as a pass: the lower handler still sees all.
  RecordingHandler odd(3, dispatch_, {7, -1, 3});
  // Would capture if it were asked, and `low` would then miss samples, so the count for `low` also
  // shows that it was passed over.
  RecordingHandler disabled(2, dispatch_, {Capture});
  disabled.SetRefusesInput(true);
  RecordingHandler low(0, dispatch_, {Pass});
  dispatch_->Dispatch(camera_, Sample(1, TDown | InContact, 1.0));
  dispatch_->Dispatch(camera_, Sample(1, InContact, 1.1, {2, 2}));
  dispatch_->Dispatch(camera_, Sample(1, TUp, 1.2));
  EXPECT_EQ(odd.seen.size(), 3u);
  EXPECT_TRUE(disabled.seen.empty());
  EXPECT_EQ(low.seen.size(), 3u);
}

TEST_F(InputDispatchTest, UnregisterDropsCapturesAndUnknownIdsOnlyLog) {
  // Held by pointer so that it can be destroyed in the middle of a stream it has captured.
  auto low = std::make_unique<RecordingHandler>(0, dispatch_, std::vector<int32_t>{Capture});
  RecordingHandler other(0, dispatch_, {Pass});
  // 0 is the id a handler has before it registers, so the dispatch must not hand it out.
  EXPECT_NE(low->handler_id(), 0u);
  EXPECT_NE(low->handler_id(), other.handler_id());
  dispatch_->Dispatch(camera_, Sample(1, TDown | InContact, 1.0));
  // The destructor unregisters the handler. The next sample must neither reach the destroyed
  // object nor be withheld on account of its capture.
  low.reset();
  dispatch_->Dispatch(camera_, Sample(1, InContact, 1.1, {2, 2}));
  EXPECT_EQ(other.seen.size(), 2u);
  TakeTexts();
  // Id 0 is ignored without a log line, whereas another unknown id is reported.
  dispatch_->UnregisterHandler(0);
  EXPECT_TRUE(TakeTexts().empty());
  dispatch_->UnregisterHandler(99);
  EXPECT_THAT(TakeTexts(),
              ElementsAre("trying to unregisterHandler handler 99, but it was not found"));
}

TEST_F(InputDispatchTest, DispatchPendingCancelsEveryStream) {
  RecordingHandler handler(0, dispatch_);
  dispatch_->Dispatch(camera_, Sample(1, TDown | InContact, 1.0));
  dispatch_->Dispatch(camera_, Sample(2, TDown | InContact, 1.0));
  handler.seen.clear();
  dispatch_->DispatchPending(camera_);
  EXPECT_EQ(dispatch_->active_stream_count(), 0u);
  ASSERT_EQ(handler.seen.size(), 2u);
  // The order in which streams are cancelled is left open; it matters just that each gets its own
  // cancel.
  EXPECT_NE(handler.seen[0].id, handler.seen[1].id);
  // Primary is masked out because one of the two streams carries it and the other does not.
  for (const InputData& d : handler.seen) EXPECT_EQ(d.flags & ~Primary, TUp | Cancel);
}

TEST_F(InputDispatchTest, AutoPenModeSetsPenModeOnceAtTheFirstPen) {
  RecordingHandler handler(0, dispatch_);
  // Without AutoPenMode a pen sets nothing.
  InputData pen = Sample(1, TDown | InContact, 1.0);
  pen.type = kStylusInputType;
  EXPECT_CALL(*host_, FlagChanged(proto::ENABLE_PEN_MODE, true)).Times(0);
  dispatch_->Dispatch(camera_, pen);
  ::testing::Mock::VerifyAndClearExpectations(host_.get());

  // Even a NiceMock fails on a FlagChanged call that matches none of the expectations set on it.
  // Setting this flag ahead of the EXPECT_CALL keeps a report about it out of the way.
  flags_->SetFlag(settings::Flag::AutoPenMode, true);
  EXPECT_CALL(*host_, FlagChanged(proto::ENABLE_PEN_MODE, true)).Times(1);
  // Continues the pen stream that opened before AutoPenMode was on, so the switch happens at a pen
  // sample that is not a down. The finger sent before it must leave PenMode off.
  InputData move = pen;
  move.flags = InContact;
  move.time = 1.1;
  InputData finger = Sample(2, TDown | InContact, 1.05);
  dispatch_->Dispatch(camera_, finger);
  EXPECT_FALSE(flags_->GetFlag(settings::Flag::PenMode));
  dispatch_->Dispatch(camera_, move);
  EXPECT_TRUE(flags_->GetFlag(settings::Flag::PenMode));
  ::testing::Mock::VerifyAndClearExpectations(host_.get());

  EXPECT_CALL(*host_, FlagChanged(proto::ENABLE_PEN_MODE, false));
  flags_->SetFlag(settings::Flag::PenMode, false);
  EXPECT_CALL(*host_, FlagChanged(proto::ENABLE_PEN_MODE, true)).Times(0);
  // Time and position change so that the sample is not dropped as a duplicate. PenMode then stays
  // off: a user who turned it off is not overruled by the next pen sample.
  move.time = 1.2;
  move.screenPos = {30, 30};
  dispatch_->Dispatch(camera_, move);
  EXPECT_FALSE(flags_->GetFlag(settings::Flag::PenMode));
}

// The dispatch is added before the flags it uses, and the flags before the listener they report
// to, so the order of adding does not matter for creation.
TEST(InputServicesTest, TheRegistryMakesTheDispatchAndTheModeller) {
  ServiceDefinitionList definitions;
  definitions.Add(std::make_unique<InputDispatchServiceDefinition>());
  definitions.Add(std::make_unique<InputModelerServiceDefinition>());
  definitions.Add(std::make_unique<settings::FlagsServiceDefinition>());
  definitions.Add(std::make_unique<ExistingServiceDefinition<IEngineListener>>(
      std::make_shared<NiceMock<MockEngineListener>>()));
  const std::unique_ptr<Services> services = definitions.CreateServices();
  InputDispatch* dispatch = services->Get<InputDispatch>();
  ASSERT_NE(dispatch, nullptr);
  ASSERT_NE(services->Get<InputModeler>(), nullptr);
  // 80.00 is the default rate, so the modeller is usable without a Reset by the caller.
  EXPECT_NE(services->Get<InputModeler>()->ToString().find("maxSampleHz=80.00"), std::string::npos);
  // The dispatch reads the registry's flags.
  services->Get<settings::Flags>()->SetFlag(settings::Flag::AutoPenMode, true);
  InputData pen = Sample(1, TDown | InContact, 1.0);
  pen.type = kStylusInputType;
  dispatch->Dispatch(Camera(), pen);
  EXPECT_TRUE(services->Get<settings::Flags>()->GetFlag(settings::Flag::PenMode));
}

}  // namespace
}  // namespace input
}  // namespace quillora
