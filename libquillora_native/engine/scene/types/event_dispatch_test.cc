/*
 * Checks a dispatch that calls one listener method on everyone registered with it, through a
 * recorder that stores what it hears. Tests join listeners, send, then compare the recorded
 * values, the listener count and the tokens that registrations were given. Many tests change the
 * registrations from inside a callback, to pin down who a running send still reaches; they are
 * written to hold whatever order the send takes. The fixture gives each test a fresh dispatch and
 * routes failed engine checks into globals, which SetUp clears.
 */
#include "engine/scene/types/event_dispatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/util/dbg/errors.h"
#include "orvane/log_capture.h"

namespace quillora {
namespace {

// One method for each way of passing an argument that the tests tell apart: a plain value, a
// by-value string that a move could empty, and a reference that must stay bound to the caller's
// object.
class TestListener : public EventListener<TestListener> {
 public:
  virtual void OnValue(int value) = 0;
  virtual void OnText(std::string text) = 0;
  virtual void OnCounter(int& counter) = 0;
};

using TestDispatch = EventDispatch<TestListener>;

// Records what it hears; `on_value` runs inside OnValue for re-entrant cases.
class Recorder : public TestListener {
 public:
  void OnValue(int value) override {
    values.push_back(value);
    // Runs after the value is stored, so a callback can read `values.back()` as the value being
    // delivered. The test for emptiness is needed because calling an empty std::function throws.
    if (on_value) on_value();
  }
  void OnText(std::string text) override { texts.push_back(std::move(text)); }
  void OnCounter(int& counter) override { ++counter; }

  std::vector<int> values;
  std::vector<std::string> texts;
  std::function<void()> on_value;
};

// Derives from the listener base of TestListener without being one.
class NotATestListener : public EventListener<TestListener> {};

static_assert(!std::is_copy_constructible_v<Recorder>, "listeners are not copyable");
static_assert(!std::is_copy_assignable_v<Recorder>, "listeners are not copyable");
static_assert(!std::is_copy_constructible_v<TestDispatch>, "dispatches are not copyable");

// The hook is a free function with no object to write to, so what it sees is kept in globals.
int g_hook_calls = 0;
std::vector<orvane_platform::LogRecord> g_records_at_hook;

void RecordingHook() {
  ++g_hook_calls;
  // Taken while the hook runs, so the records are those logged up to the failed check. A second
  // call replaces the first call's records but still raises the count.
  g_records_at_hook = orvane_platform::TakeLogRecords();
}

class EventDispatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_hook_calls = 0;
    g_records_at_hook.clear();
    // The hook that was in place is kept so that TearDown can put it back; otherwise later tests
    // in the same process would go on writing to these globals.
    previous_hook_ = SetExitHook(&RecordingHook);
    orvane_platform::SetLogEcho(false);
    // The result is dropped on purpose: the call empties the log, so that a test counting records
    // sees just its own.
    orvane_platform::TakeLogRecords();
  }
  void TearDown() override {
    orvane_platform::SetLogEcho(true);
    SetExitHook(previous_hook_);
  }

  // Shared, because a listener that joins keeps the dispatch alive. Recorders local to a test body
  // are destroyed before this member is.
  std::shared_ptr<TestDispatch> dispatch_ = std::make_shared<TestDispatch>();
  ExitHook previous_hook_ = nullptr;
};

TEST_F(EventDispatchTest, SendToAnEmptyDispatchCallsNothing) {
  Recorder outsider;
  dispatch_->Send(&TestListener::OnValue, 1);
  EXPECT_EQ(dispatch_->ListenerCount(), 0u);
  EXPECT_TRUE(outsider.values.empty());
}

TEST_F(EventDispatchTest, SendCallsEveryListenerOnceWithTheArguments) {
  Recorder a, b, c, outsider;
  a.RegisterOnDispatch(dispatch_);
  b.RegisterOnDispatch(dispatch_);
  c.RegisterOnDispatch(dispatch_);
  dispatch_->Send(&TestListener::OnValue, 42);
  // Comparing whole vectors checks the number of calls as well as the value: a second call would
  // give {42, 42}.
  for (const Recorder* r : {&a, &b, &c}) EXPECT_EQ(r->values, std::vector<int>{42});
  EXPECT_TRUE(outsider.values.empty());
}

TEST_F(EventDispatchTest, EveryListenerGetsTheSameArgumentsUnmoved) {
  Recorder a, b, c;
  a.RegisterOnDispatch(dispatch_);
  b.RegisterOnDispatch(dispatch_);
  c.RegisterOnDispatch(dispatch_);
  // A by-value parameter must not see a string moved away by a previous call.
  dispatch_->Send(&TestListener::OnText, std::string("a text longer than any small buffer"));
  for (const Recorder* r : {&a, &b, &c}) {
    EXPECT_EQ(r->texts, std::vector<std::string>{"a text longer than any small buffer"});
  }
  // A reference parameter reaches every listener as the caller's own object.
  int counter = 0;
  // Starting from 0, one increment by each of three listeners gives 3; had each been handed a
  // copy, the caller's counter would still be 0.
  dispatch_->Send(&TestListener::OnCounter, counter);
  EXPECT_EQ(counter, 3);
}

TEST_F(EventDispatchTest, TokensCountFromOneAndAreNeverReused) {
  Recorder a, b, c, d;
  EXPECT_EQ(dispatch_->RegisterListener(&a), 1u);
  EXPECT_EQ(dispatch_->RegisterListener(&b), 2u);
  EXPECT_EQ(dispatch_->RegisterListener(&c), 3u);
  // Tokens 2 and 3 are freed here, yet the next registrations get 4 and 5. That leaves 1, 4 and 5
  // in use, hence the count of 3 below.
  dispatch_->UnregisterListener(2);
  dispatch_->UnregisterListener(3);
  EXPECT_EQ(dispatch_->RegisterListener(&d), 4u);
  EXPECT_EQ(dispatch_->RegisterListener(&b), 5u);
  EXPECT_TRUE(dispatch_->IsRegistered(1, &a));
  // Listener b is registered again, but under 5; its old token stays dead.
  EXPECT_FALSE(dispatch_->IsRegistered(2, &b));
  EXPECT_TRUE(dispatch_->IsRegistered(5, &b));
  // A present token answers only for the listener stored under it.
  EXPECT_FALSE(dispatch_->IsRegistered(4, &a));
  EXPECT_EQ(dispatch_->ListenerCount(), 3u);
  // Raw registrations are the caller's to undo before the listeners go.
  for (TestDispatch::Token t : {1u, 4u, 5u}) dispatch_->UnregisterListener(t);
}

TEST_F(EventDispatchTest, ListenersJoiningTakeTheNextToken) {
  Recorder a, b, c;
  a.RegisterOnDispatch(dispatch_);
  b.RegisterOnDispatch(dispatch_);
  // Token 2 goes with this leave, so c takes 3 and b comes back as 4.
  b.UnregisterFromDispatch(dispatch_);
  c.RegisterOnDispatch(dispatch_);
  b.RegisterOnDispatch(dispatch_);
  EXPECT_TRUE(dispatch_->IsRegistered(1, &a));
  EXPECT_FALSE(dispatch_->IsRegistered(2, &b));
  EXPECT_TRUE(dispatch_->IsRegistered(3, &c));
  EXPECT_TRUE(dispatch_->IsRegistered(4, &b));
}

TEST_F(EventDispatchTest, JoiningTwiceKeepsOneRegistrationAndOneToken) {
  Recorder a, b;
  a.RegisterOnDispatch(dispatch_);
  a.RegisterOnDispatch(dispatch_);
  EXPECT_EQ(dispatch_->ListenerCount(), 1u);
  EXPECT_TRUE(dispatch_->IsRegistered(1, &a));
  b.RegisterOnDispatch(dispatch_);
  EXPECT_TRUE(dispatch_->IsRegistered(2, &b));  // the second join took no token
  dispatch_->Send(&TestListener::OnValue, 7);
  // One entry shows that joining twice does not lead to two calls per send.
  EXPECT_EQ(a.values, std::vector<int>{7});
}

TEST_F(EventDispatchTest, AListenerRemovedDuringASendBeforeItsTurnIsNotCalled) {
  // Each removes the other: whichever is called first keeps the other from
  // being called, whatever order the send takes.
  Recorder a, b;
  a.on_value = [&] { b.UnregisterFromDispatch(dispatch_); };
  b.on_value = [&] { a.UnregisterFromDispatch(dispatch_); };
  a.RegisterOnDispatch(dispatch_);
  b.RegisterOnDispatch(dispatch_);
  dispatch_->Send(&TestListener::OnValue, 1);
  EXPECT_EQ(a.values.size() + b.values.size(), 1u);
  // The one left is the listener that was called, since it removed the other.
  EXPECT_EQ(dispatch_->ListenerCount(), 1u);
}

TEST_F(EventDispatchTest, AListenerDestroyedDuringASendBeforeItsTurnIsNotCalled) {
  auto a = std::make_unique<Recorder>();
  auto b = std::make_unique<Recorder>();
  // Counted outside the recorders, because one of them no longer exists after the send and its
  // `values` cannot be read.
  int calls = 0;
  // Destroying the other recorder is what takes it off the dispatch; no explicit leave is made.
  a->on_value = [&] { ++calls; b.reset(); };
  b->on_value = [&] { ++calls; a.reset(); };
  a->RegisterOnDispatch(dispatch_);
  b->RegisterOnDispatch(dispatch_);
  dispatch_->Send(&TestListener::OnValue, 1);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(dispatch_->ListenerCount(), 1u);
}

TEST_F(EventDispatchTest, AListenerAddedDuringASendIsFirstCalledByTheNextSend) {
  Recorder a, added;
  a.on_value = [&] { added.RegisterOnDispatch(dispatch_); };
  a.RegisterOnDispatch(dispatch_);
  dispatch_->Send(&TestListener::OnValue, 1);
  // The newcomer is registered before the first send ends, but that send passes it by.
  EXPECT_TRUE(added.values.empty());
  EXPECT_TRUE(added.IsRegisteredOn(dispatch_));
  dispatch_->Send(&TestListener::OnValue, 2);
  EXPECT_EQ(added.values, std::vector<int>{2});
  EXPECT_EQ(a.values, (std::vector<int>{1, 2}));
}

TEST_F(EventDispatchTest, AListenerRejoiningDuringASendGetsANewTokenAndOneCall) {
  Recorder a, b;
  a.on_value = [&] {
    // With a holding token 1 and b token 2, rejoining gives a token 3. The running send does not
    // call a again under it, so `values` holds a single 1 even though a is registered when the
    // send ends.
    a.UnregisterFromDispatch(dispatch_);
    a.RegisterOnDispatch(dispatch_);
  };
  a.RegisterOnDispatch(dispatch_);
  b.RegisterOnDispatch(dispatch_);
  dispatch_->Send(&TestListener::OnValue, 1);
  EXPECT_EQ(a.values, std::vector<int>{1});
  EXPECT_EQ(b.values, std::vector<int>{1});
  EXPECT_FALSE(dispatch_->IsRegistered(1, &a));
  EXPECT_TRUE(dispatch_->IsRegistered(3, &a));
}

TEST_F(EventDispatchTest, AListenerMadeToRejoinBeforeItsTurnIsNotCalledByThatSend) {
  // Each makes the other leave and join again: whichever is called first
  // gives the other a new token, so the other is not called.
  Recorder a, b;
  a.on_value = [&] {
    b.UnregisterFromDispatch(dispatch_);
    b.RegisterOnDispatch(dispatch_);
  };
  b.on_value = [&] {
    a.UnregisterFromDispatch(dispatch_);
    a.RegisterOnDispatch(dispatch_);
  };
  a.RegisterOnDispatch(dispatch_);
  b.RegisterOnDispatch(dispatch_);
  dispatch_->Send(&TestListener::OnValue, 1);
  EXPECT_EQ(a.values.size() + b.values.size(), 1u);
  // The listener with no values is the one that was made to rejoin. Tokens 1 and 2 were taken at
  // the start, so it now holds 3.
  EXPECT_TRUE(dispatch_->IsRegistered(3, a.values.empty() ? &a : &b));
  // With the callbacks gone, the second send changes no registrations and has to reach both
  // listeners, the rejoined one included.
  a.on_value = nullptr;
  b.on_value = nullptr;
  dispatch_->Send(&TestListener::OnValue, 2);
  EXPECT_EQ(a.values.back(), 2);
  EXPECT_EQ(b.values.back(), 2);
}

TEST_F(EventDispatchTest, ASendFromInsideASendReachesTheListenersRegisteredThen) {
  Recorder a, b, late;
  a.on_value = [&] {
    // Only the outer value 1 starts the inner send. Without this return, the inner send would call
    // a, which would send again without end.
    if (a.values.back() != 1) return;
    late.RegisterOnDispatch(dispatch_);
    dispatch_->Send(&TestListener::OnValue, 2);
  };
  a.RegisterOnDispatch(dispatch_);
  b.RegisterOnDispatch(dispatch_);
  dispatch_->Send(&TestListener::OnValue, 1);
  // The inner send reached everyone registered when it began, the late one
  // included; the outer one did not reach the late one.
  EXPECT_EQ(late.values, std::vector<int>{2});
  std::vector<int> heard = b.values;
  // Sorted because the order depends on who is called first: if a is, b hears the inner 2 before
  // the outer 1; if b is, it hears 1 and then 2.
  std::sort(heard.begin(), heard.end());
  EXPECT_EQ(heard, (std::vector<int>{1, 2}));
  EXPECT_EQ(a.values, (std::vector<int>{1, 2}));
}

// More listeners than a small send keeps at hand: the same rules hold.
TEST_F(EventDispatchTest, AManyListenerSendFollowsTheSameRules) {
  constexpr int kCount = 40;
  std::vector<std::unique_ptr<Recorder>> recorders;
  for (int i = 0; i < kCount; ++i) recorders.push_back(std::make_unique<Recorder>());
  Recorder added;
  int called = 0;
  for (auto& r : recorders) {
    // Captured by value, as the loop variable `r` is gone by the time the callback runs.
    Recorder* self = r.get();
    r->on_value = [&, self] {
      ++called;
      // The first one called removes every other and adds a newcomer.
      for (auto& other : recorders) {
        if (other.get() != self) other->UnregisterFromDispatch(dispatch_);
      }
      added.RegisterOnDispatch(dispatch_);
    };
    r->RegisterOnDispatch(dispatch_);
  }
  dispatch_->Send(&TestListener::OnValue, 1);
  EXPECT_EQ(called, 1);
  EXPECT_TRUE(added.values.empty());
  // The listener that was called and the newcomer remain.
  EXPECT_EQ(dispatch_->ListenerCount(), 2u);
  // The 40 recorders took tokens 1 to 40, so the newcomer holds 41.
  EXPECT_TRUE(dispatch_->IsRegistered(kCount + 1, &added)) << "tokens go on counting";
  dispatch_->Send(&TestListener::OnValue, 2);
  EXPECT_EQ(added.values, std::vector<int>{2});
  // The survivor's callback runs again in the second send. Its leaves and its join then find
  // nothing to change, so `called` goes from 1 to 2 and the newcomer hears 2 once.
  EXPECT_EQ(called, 2);
}

TEST_F(EventDispatchTest, ADestroyedListenerLeavesEveryDispatchItJoined) {
  auto other = std::make_shared<TestDispatch>();
  Recorder stays;
  stays.RegisterOnDispatch(dispatch_);
  {
    // The inner scope ends this listener while both dispatches live on, so its destructor has to
    // leave both.
    Recorder goes;
    goes.RegisterOnDispatch(dispatch_);
    goes.RegisterOnDispatch(other);
    EXPECT_EQ(dispatch_->ListenerCount(), 2u);
    EXPECT_EQ(other->ListenerCount(), 1u);
  }
  EXPECT_EQ(dispatch_->ListenerCount(), 1u);
  EXPECT_EQ(other->ListenerCount(), 0u);
  // Under the address sanitizer a call through the gone listener would fail.
  dispatch_->Send(&TestListener::OnValue, 3);
  other->Send(&TestListener::OnValue, 3);
  EXPECT_EQ(stays.values, std::vector<int>{3});
}

TEST_F(EventDispatchTest, AListenerOutlivingItsEmitterLeavesCleanlyAndFreesTheDispatch) {
  // A weak pointer watches the dispatch without keeping it alive.
  std::weak_ptr<TestDispatch> watched = dispatch_;
  auto listener = std::make_unique<Recorder>();
  listener->RegisterOnDispatch(dispatch_);
  dispatch_.reset();  // the emitter goes first
  // The fixture's pointer is gone, so what holds the dispatch now is the listener's registration;
  // destroying the listener frees it.
  EXPECT_FALSE(watched.expired());
  listener.reset();
  EXPECT_TRUE(watched.expired());
}

TEST_F(EventDispatchTest, UnregisterAllLeavesEveryDispatchAndAllowsRejoining) {
  auto other = std::make_shared<TestDispatch>();
  std::weak_ptr<TestDispatch> watched = other;
  Recorder a;
  a.RegisterOnDispatch(dispatch_);
  a.RegisterOnDispatch(other);
  a.UnregisterAll();
  EXPECT_FALSE(a.IsRegisteredOn(dispatch_));
  EXPECT_FALSE(a.IsRegisteredOn(other));
  EXPECT_EQ(dispatch_->ListenerCount(), 0u);
  EXPECT_EQ(other->ListenerCount(), 0u);
  other.reset();
  EXPECT_TRUE(watched.expired());  // the listener let go of it
  a.RegisterOnDispatch(dispatch_);
  // Leaving did not give token 1 back, so rejoining takes 2.
  EXPECT_TRUE(dispatch_->IsRegistered(2, &a));
}

TEST_F(EventDispatchTest, LeavingWhatWasNeverJoinedIsIgnored) {
  Recorder a, b;
  a.RegisterOnDispatch(dispatch_);
  b.UnregisterFromDispatch(dispatch_);
  b.UnregisterFromDispatch(nullptr);
  // A token that was never handed out is ignored, just like a leave by a listener that never
  // joined, and no engine check fails.
  dispatch_->UnregisterListener(99);
  EXPECT_TRUE(dispatch_->IsRegistered(1, &a));
  EXPECT_EQ(dispatch_->ListenerCount(), 1u);
  EXPECT_EQ(g_hook_calls, 0);
}

TEST_F(EventDispatchTest, AnObjectThatIsNotTheInterfaceDoesNotJoin) {
  NotATestListener stray;
  // The object shares the listener base but is not a TestListener, so there is no interface to
  // call through and the join does nothing. Unlike a raw null registration, this fails no engine
  // check.
  stray.RegisterOnDispatch(dispatch_);
  stray.RegisterOnDispatch(nullptr);
  EXPECT_FALSE(stray.IsRegisteredOn(dispatch_));
  EXPECT_EQ(dispatch_->ListenerCount(), 0u);
  EXPECT_EQ(g_hook_calls, 0);
  Recorder a;
  a.RegisterOnDispatch(dispatch_);
  EXPECT_TRUE(dispatch_->IsRegistered(1, &a));  // no token was spent
}

TEST_F(EventDispatchTest, RegisteringNullFailsTheEngineCheckAndStoresNothing) {
  // The failed check does not stop the call: it still returns a token, though nothing is stored
  // under it.
  EXPECT_EQ(dispatch_->RegisterListener(nullptr), 1u);
  EXPECT_EQ(g_hook_calls, 1);
  ASSERT_EQ(g_records_at_hook.size(), 1u);
  const std::string& text = g_records_at_hook[0].text;
  EXPECT_EQ(g_records_at_hook[0].priority, 6) << text;
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(text.rfind("[engine/util/dbg/errors_internal:13] expected t in ", 0), 0u) << text;
  EXPECT_NE(text.find("RegisterListener"), std::string::npos) << text;
  // The expected ending names a line of event_dispatch.h, so moving the check within that header
  // means changing this string too.
  const std::string position = " at event_dispatch.h:110";
  // Must stop the test on failure: with a shorter text the subtraction below would wrap around and
  // substr would throw.
  ASSERT_GE(text.size(), position.size());
  EXPECT_EQ(text.substr(text.size() - position.size()), position) << text;
  // Nothing was stored, so a send has nobody to call; the token is spent.
  EXPECT_EQ(dispatch_->ListenerCount(), 0u);
  EXPECT_FALSE(dispatch_->IsRegistered(1, nullptr));
  dispatch_->Send(&TestListener::OnValue, 1);
  Recorder a;
  a.RegisterOnDispatch(dispatch_);
  EXPECT_TRUE(dispatch_->IsRegistered(2, &a));
}

}  // namespace
}  // namespace quillora
