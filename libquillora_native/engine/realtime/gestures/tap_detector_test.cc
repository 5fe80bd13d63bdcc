/*
 * Feeds hand-made touch samples to TapDetector and checks the state returned after each one.
 * Stream builds the samples of one input stream and links each to its predecessor, so steps must
 * be made in time order. The first test walks a table of cases, each with a new detector and
 * stream. The second interleaves two streams on one detector to check record contents, callbacks,
 * the dropping of finished records and Reset.
 */
#include "engine/realtime/gestures/tap_detector.h"

#include <gtest/gtest.h>

#include <vector>

namespace quillora {
namespace {

using input::InputData;

// Samples of one stream: each remembers the previous one's position and time.
class Stream {
 public:
  explicit Stream(uint32_t id) : id_(id) {}
  InputData Next(uint32_t flags, glm::vec2 cm, double time) {
    InputData d;
    d.id = id_;
    d.flags = flags;
    d.cmPos = cm;
    d.time = time;
    // The first sample has no predecessor and passes null. The link must be made before last_ is
    // overwritten below, or a sample would be compared with itself and show no movement.
    d.SetLast(has_last_ ? &last_ : nullptr);
    last_ = d;
    has_last_ = true;
    return d;
  }

 private:
  uint32_t id_;
  InputData last_;
  bool has_last_ = false;
};

struct Step {
  uint32_t flags;
  glm::vec2 cm;
  double time;
};

struct Case {
  const char* name;
  std::vector<Step> steps;
  // Must be as long as steps.
  std::vector<TapState> states;  // after each step
};

constexpr uint32_t kDown = input::TDown | input::InContact;
constexpr uint32_t kMove = input::InContact;
// An up carries no InContact, unlike a down or a move.
constexpr uint32_t kUp = input::TUp;

TEST(TapDetectorTest, StatesFollowDistanceTimeAndSpeed) {
  const Case cases[] = {
      {"still tap", {{kDown, {1, 1}, 1.0}, {kMove, {1.05f, 1}, 1.1}, {kUp, {1.1f, 1}, 1.2}},
       {TapState::Down, TapState::Down, TapState::Tap}},
      {"held then lifted",
       {{kDown, {1, 1}, 1.0}, {kMove, {1, 1}, 1.31}, {kUp, {1, 1}, 1.5}},
       {TapState::Down, TapState::Held, TapState::LongPress}},
      // The up is tested before the time.
      {"late lift is still a tap", {{kDown, {1, 1}, 1.0}, {kUp, {1, 1}, 2.0}},
       {TapState::Down, TapState::Tap}},
      {"exactly the hold time stays down",
       {{kDown, {0, 0}, 0.0}, {kMove, {0, 0}, TapDetector::kHoldTimeS}},
       {TapState::Down, TapState::Down}},
      {"slow drag past 0.7 cm",
       {{kDown, {1, 1}, 1.0}, {kMove, {1.4f, 1}, 1.1}, {kMove, {1.8f, 1}, 1.2}},
       {TapState::Down, TapState::Down, TapState::Cancelled}},
      {"within 0.7 cm is not moved",
       {{kDown, {1, 1}, 1.0}, {kMove, {1.35f, 1}, 1.1}, {kMove, {1.69f, 1}, 1.2}},
       {TapState::Down, TapState::Down, TapState::Down}},
      {"held then dragged", {{kDown, {1, 1}, 1.0}, {kMove, {1, 1}, 1.4}, {kMove, {2, 1}, 1.5}},
       {TapState::Down, TapState::Held, TapState::Cancelled}},
      // 0.2 cm in 0.01 s is 20 cm/s although it stays within 0.7 cm.
      {"quick flick", {{kDown, {1, 1}, 1.0}, {kMove, {1.2f, 1}, 1.01}},
       {TapState::Down, TapState::Cancelled}},
      {"9 cm/s is not too fast", {{kDown, {1, 1}, 1.0}, {kMove, {1.09f, 1}, 1.01}},
       {TapState::Down, TapState::Down}},
      {"cancel while down", {{kDown, {1, 1}, 1.0}, {input::TUp | input::Cancel, {1, 1}, 1.1}},
       {TapState::Down, TapState::Cancelled}},
      {"cancel while held",
       {{kDown, {1, 1}, 1.0}, {kMove, {1, 1}, 1.4}, {input::TUp | input::Cancel, {1, 1}, 1.5}},
       {TapState::Down, TapState::Held, TapState::Cancelled}},
      {"moves before a down stay idle", {{kMove, {5, 5}, 1.0}, {kDown, {5, 5}, 1.1}},
       {TapState::Idle, TapState::Down}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TapDetector taps;
    Stream stream(7);
    // Stops the case before states[i] could be read past its end.
    ASSERT_EQ(c.steps.size(), c.states.size());
    for (size_t i = 0; i < c.steps.size(); ++i) {
      const Step& s = c.steps[i];
      // The state is read from the returned record, since the detector forgets a record once it is
      // final.
      EXPECT_EQ(taps.Update(stream.Next(s.flags, s.cm, s.time)).state, c.states[i]) << "step " << i;
    }
  }
}

TEST(TapDetectorTest, RecordKeepsDownUpAndLastAndIsDroppedWhenFinal) {
  TapDetector taps;
  std::vector<TapState> changes;
  taps.SetStateChangeCallback([&](const TapRecord& r) { changes.push_back(r.state); });
  Stream a(1);
  Stream b(2);
  taps.Update(a.Next(kDown, {1, 1}, 1.0));
  taps.Update(b.Next(kDown, {4, 4}, 1.0));
  // 0.1 cm in 0.1 s is 1 cm/s, within both limits, so stream a stays Down and the callback is not
  // called.
  taps.Update(a.Next(kMove, {1.1f, 1}, 1.1));
  EXPECT_EQ(taps.tracked_count(), 2u);
  // Lifted 0.2 s after the down and 0.2 cm away from it: under the hold time and the move limit,
  // hence a tap.
  const TapRecord r = taps.Update(a.Next(kUp, {1.2f, 1}, 1.2));
  EXPECT_EQ(r.state, TapState::Tap);
  EXPECT_EQ(r.down.time, 1.0);
  EXPECT_EQ(r.up.time, 1.2);
  EXPECT_EQ(r.last.cmPos, glm::vec2(1.2f, 1));
  // Only stream b is left; the callback heard every change and no repeats.
  EXPECT_EQ(taps.tracked_count(), 1u);
  // The two Down entries are those of streams a and b.
  EXPECT_EQ(changes, (std::vector<TapState>{TapState::Down, TapState::Down, TapState::Tap}));
  // A new down on the finished stream starts afresh.
  EXPECT_EQ(taps.Update(a.Next(kDown, {3, 3}, 2.0)).state, TapState::Down);
  taps.Reset();
  EXPECT_EQ(taps.tracked_count(), 0u);
  // Stream b was Down until Reset; with its record gone, the up has no down to belong to and gives
  // Idle instead of Tap.
  EXPECT_EQ(taps.Update(b.Next(kUp, {4, 4}, 2.1)).state, TapState::Idle);
}

}  // namespace
}  // namespace quillora
