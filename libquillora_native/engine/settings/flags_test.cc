/*
 * Runs the flags against a strict mock of the engine listener, so a host call that a test did not
 * announce makes it fail. The fixture swaps in a counting exit hook and empties the captured log
 * before each test, while recording listeners keep the changes they hear for comparison. The tests
 * cover the defaults, both ways of setting a flag, values outside the enumeration, and listeners
 * that join, leave or are destroyed around a notification. The last test builds the flags through
 * the service definitions instead of directly.
 */
#include "engine/settings/flags.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/public/mock_engine_listener.h"
#include "engine/service/service.h"
#include "engine/service/service_definition.h"
#include "engine/util/dbg/errors.h"
#include "orvane/log_capture.h"

namespace quillora {
namespace settings {
namespace {

using ::testing::_;
using ::testing::ElementsAre;
using ::testing::InSequence;
using ::testing::Invoke;
using ::testing::StrictMock;

// In enumeration order, so index i holds flag value i. The notification test pairs this table by
// index with its table of message values.
constexpr Flag kAllFlags[] = {Flag::ReadOnlyMode, Flag::PanZoomEnabled,
                              Flag::RotationEnabled, Flag::AutoPenMode,
                              Flag::PenMode,         Flag::SimpleSpatialIndex};

struct Change {
  Flag flag;
  bool value;
  bool operator==(const Change& other) const {
    return flag == other.flag && value == other.value;
  }
};

// GoogleTest finds this overload by argument-dependent lookup and prints a Change with it when an
// expectation fails, for example {4, 1} for PenMode set to true.
void PrintTo(const Change& c, std::ostream* os) {
  *os << "{" << static_cast<int>(c.flag) << ", " << c.value << "}";
}

class RecordingFlagListener : public FlagListener {
 public:
  void OnFlagChanged(Flag flag, bool value) override {
    changes.push_back({flag, value});
    // Runs after the change is recorded, so a callback that takes out other listeners does not
    // affect this entry. The test for empty matters because calling an empty std::function throws.
    if (on_change) on_change();
  }
  std::vector<Change> changes;
  std::function<void()> on_change;
};

// Joins in its constructor, the way engine components do.
class SelfRegisteringListener : public RecordingFlagListener {
 public:
  // The recording base is fully built when this body runs, so the object can already take
  // notifications while it joins.
  explicit SelfRegisteringListener(Flags& flags) { flags.RegisterListener(this); }
};

// A global because CountingHook is a plain function with no fixture to reach. SetUp sets it back
// to zero for each test.
int g_hook_calls = 0;
void CountingHook() { ++g_hook_calls; }

// The text of every captured line after its "[file:line] " prefix, checking
// that each one is an ERROR line of the flags source.
std::vector<std::string> TakeFlagsErrorLines() {
  std::vector<std::string> texts;
  for (const orvane_platform::LogRecord& record : orvane_platform::TakeLogRecords()) {
    EXPECT_EQ(record.priority, 6) << record.text;
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix test.
    EXPECT_EQ(record.text.rfind("[engine/settings/flags", 0), 0u) << record.text;
    // A record without the marker is kept whole, so the caller's comparison fails with the full
    // text on show.
    const size_t end = record.text.find("] ");
    texts.push_back(end == std::string::npos ? record.text : record.text.substr(end + 2));
  }
  return texts;
}

class FlagsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_hook_calls = 0;
    previous_hook_ = SetExitHook(&CountingHook);
    orvane_platform::SetLogEcho(false);
    // Throws away records left from before the test, so that later checks see only the lines the
    // test itself caused.
    orvane_platform::TakeLogRecords();
  }
  void TearDown() override {
    EXPECT_EQ(g_hook_calls, 0) << "no engine check fails in these paths";
    orvane_platform::SetLogEcho(true);
    // Puts back the hook that SetUp replaced, so code that runs after this fixture does not count
    // into it.
    SetExitHook(previous_hook_);
  }

  void ExpectDefaults() const {
    for (Flag flag : kAllFlags) {
      // The comparison with PanZoomEnabled is itself the expected value: true for that one flag
      // and false for the other five.
      EXPECT_EQ(flags_->GetFlag(flag), flag == Flag::PanZoomEnabled) << static_cast<int>(flag);
    }
  }

  // Strict: every host call must be expected.
  std::shared_ptr<StrictMock<MockEngineListener>> host_ =
      std::make_shared<StrictMock<MockEngineListener>>();
  // Must stay below host_: members are initialized in declaration order, and this one is built
  // from the mock.
  std::unique_ptr<Flags> flags_ = std::make_unique<Flags>(host_);
  ExitHook previous_hook_ = nullptr;
};

TEST_F(FlagsTest, ANewFlagsObjectHasOnlyPanZoomEnabled) { ExpectDefaults(); }

TEST_F(FlagsTest, SetFlagStoresThenTellsListenersThenTheHostInMessageValues) {
  RecordingFlagListener listener;
  flags_->RegisterListener(&listener);
  // Flag value v goes to the host as message value v + 1.
  const proto::EngineFlag expected_message[] = {
      proto::READ_ONLY_MODE,       proto::ENABLE_PAN_ZOOM, proto::ENABLE_ROTATION,
      proto::ENABLE_AUTO_PEN_MODE, proto::ENABLE_PEN_MODE, proto::DISABLE_SHAPE_HIT_TESTING};
  for (size_t i = 0; i < 6; ++i) {
    const Flag flag = kAllFlags[i];
    // Flips the present value, so PanZoomEnabled goes to false and the others to true. A SetFlag
    // that stored nothing would then be noticed.
    const bool value = !flags_->GetFlag(flag);
    const size_t heard_before = listener.changes.size();
    // The action captures the loop's locals by reference. That works because SetFlag makes the
    // host call before it returns, within the same iteration.
    EXPECT_CALL(*host_, FlagChanged(expected_message[i], value)).WillOnce(Invoke([&] {
      // The flag listeners heard of it first, and the value was stored.
      EXPECT_EQ(listener.changes.size(), heard_before + 1);
      EXPECT_EQ(flags_->GetFlag(flag), value);
    }));
    flags_->SetFlag(flag, value);
    ASSERT_EQ(listener.changes.size(), heard_before + 1);
    EXPECT_EQ(listener.changes.back(), (Change{flag, value}));
    EXPECT_EQ(flags_->GetFlag(flag), value);
    EXPECT_EQ(ToProtoFlag(flag), expected_message[i]);
  }
  EXPECT_TRUE(orvane_platform::TakeLogRecords().empty());
}

TEST_F(FlagsTest, SettingTheValueAFlagAlreadyHasStillNotifiesEveryone) {
  RecordingFlagListener a, b;
  flags_->RegisterListener(&a);
  flags_->RegisterListener(&b);
  // The strict mock needs this announced even though the value does not change: PanZoomEnabled
  // starts as true and is set to true twice.
  EXPECT_CALL(*host_, FlagChanged(proto::ENABLE_PAN_ZOOM, true)).Times(2);
  EXPECT_CALL(*host_, FlagChanged(proto::READ_ONLY_MODE, false));
  flags_->SetFlag(Flag::PanZoomEnabled, true);
  flags_->SetFlag(Flag::PanZoomEnabled, true);
  flags_->SetFlag(Flag::ReadOnlyMode, false);
  const std::vector<Change> expected = {
      {Flag::PanZoomEnabled, true}, {Flag::PanZoomEnabled, true}, {Flag::ReadOnlyMode, false}};
  EXPECT_EQ(a.changes, expected);
  EXPECT_EQ(b.changes, expected);
  // The three calls wrote only values the flags already had, so the defaults still hold.
  ExpectDefaults();
}

TEST_F(FlagsTest, AssignFlagFiveSetsPenModeAndTheHostHearsFiveTrue) {
  RecordingFlagListener listener;
  flags_->RegisterListener(&listener);
  EXPECT_CALL(*host_, FlagChanged(proto::ENABLE_PEN_MODE, true));
  const proto::EngineFlag message_flag = proto::ENABLE_PEN_MODE;
  // Pins the number behind the enumerator. Message value 5 becomes flag 4, PenMode, and
  // ToProtoFlag turns it back into 5 for the host.
  ASSERT_EQ(static_cast<int>(message_flag), 5);
  flags_->assignFlag(message_flag, true);
  EXPECT_TRUE(flags_->GetFlag(Flag::PenMode));
  EXPECT_THAT(listener.changes, ElementsAre(Change{Flag::PenMode, true}));
  EXPECT_TRUE(orvane_platform::TakeLogRecords().empty());
}

TEST_F(FlagsTest, AssignFlagMapsEveryMessageValueToTheFlagBelowIt) {
  for (int message_value = 1; message_value <= 6; ++message_value) {
    // Message value 1 reaches ReadOnlyMode (0) and 6 reaches SimpleSpatialIndex (5), so both ends
    // of the accepted range are used.
    const Flag flag = static_cast<Flag>(message_value - 1);
    const bool value = !flags_->GetFlag(flag);
    EXPECT_CALL(*host_, FlagChanged(static_cast<proto::EngineFlag>(message_value), value));
    flags_->assignFlag(static_cast<proto::EngineFlag>(message_value), value);
    EXPECT_EQ(flags_->GetFlag(flag), value) << message_value;
  }
}

TEST_F(FlagsTest, AssignFlagOfAnUnknownMessageValueLogsAndChangesNothing) {
  RecordingFlagListener listener;
  flags_->RegisterListener(&listener);
  // 0 and 7 lie directly outside the accepted range of 1 to 6, and -1 covers a negative value.
  for (int message_value : {0, 7, -1}) {
    // The strict host mock fails on any FlagChanged call.
    flags_->assignFlag(static_cast<proto::EngineFlag>(message_value), true);
    EXPECT_THAT(TakeFlagsErrorLines(), ElementsAre("Unknown flag sent to assignFlag"))
        << message_value;
  }
  EXPECT_TRUE(listener.changes.empty());
  ExpectDefaults();
  // Without the range check, message value 0 would have stored flag -1 and 7 would have stored
  // flag 6, both as true. Reading false shows that neither entry was made.
  EXPECT_FALSE(flags_->GetFlag(static_cast<Flag>(-1)));
  EXPECT_FALSE(flags_->GetFlag(static_cast<Flag>(6)));
}

TEST_F(FlagsTest, AFlagOutsideTheEnumerationIsStoredAndReachesTheHostAsZero) {
  RecordingFlagListener listener;
  flags_->RegisterListener(&listener);
  // 6 is the first value past the enumeration, 9 lies further out and -1 lies below it.
  for (int flag_value : {6, 9, -1}) {
    const Flag flag = static_cast<Flag>(flag_value);
    EXPECT_FALSE(flags_->GetFlag(flag));
    // SetFlag converts the flag before it calls the host, so the error line is already captured
    // when this action runs. Taking it here also empties the log, which lets the check at the end
    // of the loop count only the line from the direct ToProtoFlag call.
    EXPECT_CALL(*host_, FlagChanged(proto::UNKNOWN_FLAG, true)).WillOnce(Invoke([] {
      EXPECT_THAT(TakeFlagsErrorLines(), ElementsAre("Unknown flag in Flags::GetFlag"));
    }));
    flags_->SetFlag(flag, true);
    EXPECT_TRUE(flags_->GetFlag(flag)) << flag_value;
    EXPECT_EQ(listener.changes.back(), (Change{flag, true}));
    EXPECT_EQ(ToProtoFlag(flag), proto::UNKNOWN_FLAG);
    EXPECT_THAT(TakeFlagsErrorLines(), ElementsAre("Unknown flag in Flags::GetFlag"));
  }
  // The entries for 6, 9 and -1 sit beside the six named flags in the map and leave their values
  // alone.
  ExpectDefaults();
}

TEST_F(FlagsTest, AListenerUnregisteredInsideANotificationIsNotCalledByIt) {
  // Each takes the other out: whichever the notification reaches first keeps
  // the other from being called, whatever the order.
  RecordingFlagListener a, b;
  a.on_change = [&] { b.UnregisterAll(); };
  b.on_change = [&] { a.UnregisterAll(); };
  flags_->RegisterListener(&a);
  flags_->RegisterListener(&b);
  EXPECT_CALL(*host_, FlagChanged(proto::ENABLE_ROTATION, true));
  flags_->SetFlag(Flag::RotationEnabled, true);
  EXPECT_EQ(a.changes.size() + b.changes.size(), 1u);
}

TEST_F(FlagsTest, AListenerDestroyedInsideANotificationIsNotCalledByIt) {
  auto a = std::make_unique<RecordingFlagListener>();
  auto b = std::make_unique<RecordingFlagListener>();
  // Counted outside both listeners, because whichever is called first destroys the other and one
  // record of changes is gone by the end.
  int calls = 0;
  a->on_change = [&] { ++calls; b.reset(); };
  b->on_change = [&] { ++calls; a.reset(); };
  flags_->RegisterListener(a.get());
  flags_->RegisterListener(b.get());
  EXPECT_CALL(*host_, FlagChanged(proto::ENABLE_ROTATION, true));
  flags_->SetFlag(Flag::RotationEnabled, true);
  EXPECT_EQ(calls, 1);
}

TEST_F(FlagsTest, AListenerRegisteredInsideANotificationHearsOnlyLaterOnes) {
  RecordingFlagListener first, late;
  // Runs on both notifications. The second time, the late listener has already joined, so
  // registering it again adds nothing.
  first.on_change = [&] { flags_->RegisterListener(&late); };
  flags_->RegisterListener(&first);
  // Any flag is accepted here since the two calls carry different ones, PenMode and then
  // AutoPenMode.
  EXPECT_CALL(*host_, FlagChanged(_, true)).Times(2);
  flags_->SetFlag(Flag::PenMode, true);
  EXPECT_TRUE(late.changes.empty());
  flags_->SetFlag(Flag::AutoPenMode, true);
  EXPECT_THAT(late.changes, ElementsAre(Change{Flag::AutoPenMode, true}));
}

TEST_F(FlagsTest, RegisteringTwiceCountsOnceAndNullIsIgnored) {
  RecordingFlagListener listener;
  flags_->RegisterListener(&listener);
  flags_->RegisterListener(&listener);
  flags_->RegisterListener(nullptr);  // no engine check fails (see TearDown)
  EXPECT_CALL(*host_, FlagChanged(proto::ENABLE_PEN_MODE, true));
  flags_->SetFlag(Flag::PenMode, true);
  // A listener that had joined twice would have recorded this change twice.
  EXPECT_THAT(listener.changes, ElementsAre(Change{Flag::PenMode, true}));
  EXPECT_TRUE(orvane_platform::TakeLogRecords().empty());
}

TEST_F(FlagsTest, ListenersJoiningInTheirConstructorAreNotifiedAndLeaveWhenDestroyed) {
  // Remains joined through both changes, so the second notification still has a listener to reach
  // after the component is gone.
  RecordingFlagListener stays;
  flags_->RegisterListener(&stays);
  {
    // Lives only to the end of this inner block, so its destructor takes it out of the dispatch
    // before the second SetFlag.
    SelfRegisteringListener component(*flags_);
    EXPECT_CALL(*host_, FlagChanged(proto::READ_ONLY_MODE, true));
    flags_->SetFlag(Flag::ReadOnlyMode, true);
    EXPECT_THAT(component.changes, ElementsAre(Change{Flag::ReadOnlyMode, true}));
  }
  // The destroyed component is not called (the address sanitizer would see it).
  EXPECT_CALL(*host_, FlagChanged(proto::READ_ONLY_MODE, false));
  flags_->SetFlag(Flag::ReadOnlyMode, false);
  EXPECT_EQ(stays.changes.size(), 2u);
}

TEST_F(FlagsTest, AListenerOutlivingTheFlagsLeavesCleanly) {
  auto listener = std::make_unique<RecordingFlagListener>();
  flags_->RegisterListener(listener.get());
  // A weak pointer watches the mock without keeping it alive, so it expires only when the flags
  // and the fixture have both let go.
  std::weak_ptr<MockEngineListener> host = host_;
  flags_.reset();
  host_.reset();
  EXPECT_TRUE(host.expired());  // the flags held the engine listener
  listener.reset();             // leaves the dispatch it kept alive
}

TEST(FlagsServiceTest, TheRegistryMakesFlagsFromTheEngineListener) {
  auto host = std::make_shared<StrictMock<MockEngineListener>>();
  const FlagsServiceDefinition definition;
  EXPECT_EQ(definition.InterfaceType(), std::type_index(typeid(Flags)));
  EXPECT_THAT(definition.Dependencies(), ElementsAre(std::type_index(typeid(IEngineListener))));

  ServiceDefinitionList definitions;
  definitions.Add(std::make_unique<FlagsServiceDefinition>());
  // Added after the flags that depend on it, so CreateServices has to go by the dependencies and
  // not by the order of adding.
  definitions.Add(std::make_unique<ExistingServiceDefinition<IEngineListener>>(host));
  const std::unique_ptr<Services> services = definitions.CreateServices();
  Flags* flags = services->Get<Flags>();
  ASSERT_NE(flags, nullptr);
  EXPECT_TRUE(flags->GetFlag(Flag::PanZoomEnabled));

  RecordingFlagListener listener;
  flags->RegisterListener(&listener);
  {
    // Orders only the expectations made while it is alive, so the block may end before the calls
    // are made. The host must then hear message value 4 before message value 2.
    InSequence in_order;
    EXPECT_CALL(*host, FlagChanged(proto::ENABLE_AUTO_PEN_MODE, true));
    EXPECT_CALL(*host, FlagChanged(proto::ENABLE_PAN_ZOOM, false));
  }
  flags->assignFlag(proto::ENABLE_AUTO_PEN_MODE, true);
  flags->SetFlag(Flag::PanZoomEnabled, false);
  EXPECT_TRUE(flags->GetFlag(Flag::AutoPenMode));
  EXPECT_FALSE(flags->GetFlag(Flag::PanZoomEnabled));
  EXPECT_THAT(listener.changes, ElementsAre(Change{Flag::AutoPenMode, true},
                                            Change{Flag::PanZoomEnabled, false}));
}

}  // namespace
}  // namespace settings
}  // namespace quillora
