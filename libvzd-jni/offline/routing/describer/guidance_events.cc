/*
 * Builds the ordered list of spoken guidance events for the steps of a drive and maps a step's
 * maneuver to a numeric code. Generate has AddStepEvents add up to three events for each step, in
 * the order prepare, execute, continue, and then makes several passes over that one vector to
 * merge, silence, drop, add or retime events. The passes find their cases by neighbouring
 * positions and depend on each other's results, so their order matters. Events point to the steps
 * without owning them, so the step list must outlive them.
 */
#include "offline/routing/describer/guidance_events.h"

#include <math.h>

#include <algorithm>
#include <limits>

#include "offline/routing/describer/continue_text.h"
#include "offline/routing/describer/english_defaults.h"
#include "offline/routing/describer/message_format.h"

namespace wendric {
namespace {

constexpr DescriberMessage kThen = Message(4245);

constexpr int32_t kPrepareDistanceMeters = 200;
constexpr int32_t kPrepareTimeSeconds = 30;
constexpr int32_t kLastExecuteDistanceMeters = 60;
constexpr int32_t kContinueDistanceMeters = 99;
constexpr int32_t kContinueOffsetMeters = 100;
constexpr int32_t kLongestSilencedContinueMeters = 799;
constexpr double kEarlyExitAfterMeters = 2600.0;
constexpr int32_t kEarlyExitOffsetMeters = -2400;
constexpr double kSlowestJapanTurnApproach = 6.0;  // meters per second

// The nearest whole number, kept inside int32; NaN counts as 0.
int32_t Rounded(double v) {
  // Only NaN differs from itself. The limits are checked before the cast because converting a
  // double outside the int32 range is undefined.
  if (!(v == v)) return 0;
  const double r = round(v);
  if (r >= static_cast<double>(std::numeric_limits<int32_t>::max())) {
    return std::numeric_limits<int32_t>::max();
  }
  if (r <= static_cast<double>(std::numeric_limits<int32_t>::min())) {
    return std::numeric_limits<int32_t>::min();
  }
  return static_cast<int32_t>(r);
}

// Truncates toward zero; the one quotient outside int32 saturates.
int32_t Quotient(int32_t a, int32_t b) {
  if (b == -1 && a == std::numeric_limits<int32_t>::min()) {
    return std::numeric_limits<int32_t>::max();
  }
  // b must not be 0. Generate sees to this by remembering just steps whose exit number is not 0.
  return a / b;
}

// An empty text leaves has_text false, which lets the merging in Generate fall back to the step's
// full voice instruction. Silence sets it to true and so prevents such a fallback.
void SetText(GuidanceEvent* e, const std::string& text) {
  e->text = text;
  e->has_text = !text.empty();
}

// An announcement kept, but silent.
void Silence(GuidanceEvent* e) {
  e->text.clear();
  e->has_text = true;
}

// Can be empty: a step's short voice text is not stored when it would equal the full one. The
// merging in Generate then takes the full text.
std::string PrepareText(const DescriberStep& s) {
  return !s.destination_approach_voice().empty() ? s.destination_approach_voice()
                                                 : s.short_voice_instruction();
}

std::string ExecuteText(const DescriberStep& s) {
  std::string text;
  if (s.GetManeuver() == kManeuverDestination && !s.destination_title_voice().empty()) {
    text = s.destination_title_voice();
  } else {
    text = s.destination_arrival_voice();
  }
  // Uses the effective maneuver, so a turn of severity 4 is worded like a fork. For these
  // maneuvers the short instruction replaces the arrival text even if it is empty.
  const uint32_t m = EffectiveManeuver(&s);
  if (m == kManeuverOnRamp || m == kManeuverOffRamp || m == kManeuverFork ||
      m == kManeuverRoundaboutExit) {
    text = s.short_voice_instruction();
  }
  return text;
}

int32_t SidedCode(uint32_t side, int32_t left, int32_t right, int32_t other) {
  return side == kSideLeft ? left : side == kSideRight ? right : other;
}

int32_t TurnCode(uint32_t side, uint32_t kind) {
  // Kind 4 gives 23, 24 or 34, the same codes as a fork, so ManeuverCode agrees with
  // EffectiveManeuver without calling it.
  if (side != kSideLeft && side != kSideRight) return kind == 4 ? 34 : -1;
  const bool left = side == kSideLeft;
  switch (kind) {
    case 0:
    case 2:
      return left ? 11 : 12;
    case 1:
      return left ? 9 : 10;
    case 3:
      return left ? 13 : 14;
    case 4:
      return left ? 23 : 24;
    default:
      return -1;
  }
}

}  // namespace

// A null step counts as the destination, so callers can compare the result without a null check of
// their own. A non-destination result therefore also proves that the step is not null.
uint32_t EffectiveManeuver(const DescriberStep* step) {
  if (step == nullptr) return kManeuverDestination;
  const uint32_t m = step->GetManeuver();
  if (m == kManeuverTurn && step->TurnSeverity() == 4) return kManeuverFork;
  return m;
}

// Returns -1 when there is no code, as for a null step, a departure without a heading from 1 to 8,
// or a maneuver not listed.
int32_t ManeuverCode(const GuidanceEvent& event) {
  const DescriberStep* s = event.step;
  if (s == nullptr) return -1;
  const uint32_t side = s->TurnSide();
  switch (s->GetManeuver()) {
    case kManeuverDepart:
      return s->heading() >= 1 && s->heading() <= 8 ? static_cast<int32_t>(s->heading()) : -1;
    case kManeuverNameChange:
      return 42;
    case kManeuverTurn:
      return TurnCode(side, s->TurnSeverity());
    case kManeuverUTurn:
      return 37;
    case kManeuverOnRamp:
      return SidedCode(side, 17, 18, 19);
    case kManeuverOffRamp:
      return SidedCode(side, 20, 21, 22);
    case kManeuverFork:
      return SidedCode(side, 23, 24, 34);
    case kManeuverMerge:
      return 41;
    case kManeuverRoundaboutEnter:
      return 26;
    case kManeuverRoundaboutExit:
      return 33;
    case kManeuverRoundaboutEnterAndExit: {
      const int32_t exit = s->attributes().exit_number();
      // Exits 1 to 5 map to 27 to 31, so exit 3 gives 29.
      return exit >= 1 && exit <= 5 ? 26 + exit : -1;
    }
    case kManeuverStraight:
      return 34;
    case kManeuverFerry:
      return 35;
    case kManeuverFerryTrain:
      return 36;
    default:
      return -1;
  }
}

// Keeps the pointers it is given, so steps, context and localization must outlive the generator.
// Without a context or distance formatter, distances are metric.
VehicularGuidanceEventGenerator::VehicularGuidanceEventGenerator(
    const StepList* steps, const StepTextContext* text_context, Localization* localization,
    int32_t execute_distance_meters, int32_t execute_time_seconds)
    : steps_(steps),
      text_context_(text_context),
      localization_(localization),
      execute_distance_meters_(execute_distance_meters),
      execute_time_seconds_(execute_time_seconds) {
  const bool imperial = text_context != nullptr && text_context->distance_formatter != nullptr &&
                        text_context->distance_formatter->imperial();
  distance_converter_ = carmo_directions::SpokenDistanceConverter::ForUnitSystem(imperial ? 2 : 1);
}

// One limit is enough: a step of 500 m that takes 25 seconds is short. A departure is measured
// against the configured execute limits instead of the fixed ones.
bool VehicularGuidanceEventGenerator::IsShortStep(int32_t duration, int32_t distance,
                                                  uint32_t maneuver) const {
  if (maneuver == kManeuverDepart) {
    return duration <= execute_time_seconds_ || distance <= execute_distance_meters_;
  }
  return duration <= 30 || distance <= 200;
}

void VehicularGuidanceEventGenerator::AddStepEvents(int32_t i,
                                                    const std::set<std::string>& region_codes,
                                                    std::vector<GuidanceEvent>* events) const {
  const int32_t n = static_cast<int32_t>(steps_->size());
  const DescriberStep* step = (*steps_)[i].get();
  const uint32_t maneuver = EffectiveManeuver(step);
  GuidanceEvent base;
  base.step = step;
  base.step_index = i;

  if (maneuver != kManeuverDepart && maneuver != kManeuverRoundaboutExit) {
    GuidanceEvent e = base;
    e.type = kPrepare;
    e.trigger_distance_meters = kPrepareDistanceMeters;
    e.trigger_time_seconds = kPrepareTimeSeconds;
    // These prepare events are still added, but without a text. Later passes need them to merge
    // steps, add early exits and time roundabout exits.
    const bool silent = maneuver == kManeuverOnRamp || maneuver == kManeuverOffRamp ||
                        maneuver == kManeuverFork || maneuver == kManeuverRoundaboutEnterAndExit;
    if (!silent && step != nullptr) SetText(&e, PrepareText(*step));
    events->push_back(e);
  }

  const bool last = i == n - 1;
  // A roundabout entered and left in one step gets no execute event unless it is the last step.
  // The null test must come before the call on step.
  if (last || step == nullptr || step->GetManeuver() != kManeuverRoundaboutEnterAndExit) {
    GuidanceEvent e = base;
    e.type = kExecute;
    e.trigger_distance_meters = last ? kLastExecuteDistanceMeters : execute_distance_meters_;
    e.trigger_time_seconds = maneuver == kManeuverDestination ? 0 : execute_time_seconds_;
    if (step != nullptr) SetText(&e, ExecuteText(*step));
    // Slow approaches in Japan get a closer trigger and no text of their own: 50 m in 10 seconds
    // is 5 meters per second, below the limit of 6. The step cannot be null here, since a null
    // step counts as a destination and not as a turn.
    if (region_codes.count("JP") != 0 && maneuver == kManeuverTurn && i > 0 &&
        step->TurnSeverity() <= 3) {
      const DescriberStep* previous = (*steps_)[i - 1].get();
      const int32_t d = previous != nullptr ? Rounded(previous->duration_seconds()) : 0;
      if (d > 0) {
        const double speed = static_cast<double>(Rounded(previous->length_meters())) / d;
        if (speed > 0 && speed <= kSlowestJapanTurnApproach) {
          SetText(&e, std::string());
          e.trigger_time_seconds = 6;
          e.trigger_distance_meters = 30;
        }
      }
    }
    events->push_back(e);
  }

  if (!last) {
    GuidanceEvent e = base;
    e.type = kContinue;
    e.trigger_distance_meters = kContinueDistanceMeters;
    e.trigger_time_seconds = 0;
    e.offset_meters = kContinueOffsetMeters;
    SetText(&e, ContinueForText(*this, e));
    events->push_back(e);
  }
}

std::vector<GuidanceEvent> VehicularGuidanceEventGenerator::Generate(
    const std::set<std::string>& region_codes) {
  std::vector<GuidanceEvent> events;
  if (steps_ == nullptr) return events;
  const int32_t n = static_cast<int32_t>(steps_->size());
  for (int32_t i = 0; i < n; ++i) AddStepEvents(i, region_codes, &events);

  // Maneuvers right after a short step are announced with it.
  for (size_t k = 2; k < events.size();) {
    // Events a and b belong to one step and c is the next step's prepare. Erasing at k invalidates
    // c but leaves a and b valid, so c is not used after an erase.
    GuidanceEvent& a = events[k - 2];
    GuidanceEvent& b = events[k - 1];
    const GuidanceEvent& c = events[k];
    const bool shape = c.type == kPrepare && b.type == kContinue && a.type == kExecute;
    const uint32_t next = EffectiveManeuver(c.step);
    // A following enter-and-exit roundabout is left alone because the last pass needs its prepare
    // event to time the exit.
    if (!shape || a.step == nullptr || next == kManeuverRoundaboutEnterAndExit ||
        !IsShortStep(Rounded(a.step->duration_seconds()), Rounded(a.step->length_meters()),
                     EffectiveManeuver(a.step))) {
      ++k;
      continue;
    }
    Silence(&b);
    const uint32_t after_short = EffectiveManeuver(b.step);
    // The fork or merge loses its prepare event without being joined to the text before, unless
    // the short step was itself a ramp. As is_combined is not set, a name change before it can
    // still lose its execute event below.
    if ((next == kManeuverFork || next == kManeuverMerge) && after_short != kManeuverOnRamp &&
        after_short != kManeuverOffRamp) {
      events.erase(events.begin() + static_cast<std::ptrdiff_t>(k));
      // k stays as it is, since the erase has moved the next event into this place.
      continue;
    }
    // Set even when no joined text results; it keeps this execute event from being removed further
    // down.
    a.is_combined = true;
    const std::string first = a.has_text ? a.text : a.step->voice_instruction();
    if (!first.empty() && c.step != nullptr) {
      std::string second = PrepareText(*c.step);
      if (second.empty()) second = c.step->voice_instruction();
      if (!second.empty()) {
        a.text = FormatMessage(MessageText(localization_, kThen), {first, second});
        a.has_text = true;
      }
    }
    events.erase(events.begin() + static_cast<std::ptrdiff_t>(k));
  }

  // A continue announcement is not worth saying right before the next one.
  for (size_t k = 1; k < events.size(); ++k) {
    GuidanceEvent& c = events[k - 1];
    if (events[k].type != kPrepare || c.type != kContinue || c.step == nullptr) continue;
    const int32_t d = Rounded(c.step->length_meters());
    // On a 500 m step the prepare trigger moves from 200 to 499 m, so it takes over from the
    // continue announcement now silenced. Prepare events merged above are already gone and cannot
    // match here.
    if (d <= kLongestSilencedContinueMeters) {
      events[k].trigger_distance_meters = d - 1;
      Silence(&c);
    }
  }

  // Has to follow the merging, which looks for execute events of these maneuvers too and marks the
  // ones that now also speak for the next step.
  events.erase(std::remove_if(events.begin(), events.end(),
                              [](const GuidanceEvent& e) {
                                const uint32_t m = EffectiveManeuver(e.step);
                                return e.type == kExecute && !e.is_combined &&
                                       (m == kManeuverNameChange || m == kManeuverMerge);
                              }),
               events.end());

  // Exits after a long stretch are announced early as well.
  for (size_t k = 0; k < events.size(); ++k) {
    const GuidanceEvent& e = events[k];
    // The index check guards the access to the step before. That step is the stretch leading to
    // the exit and must be longer than 2600 m; exactly 2600 is not enough.
    if (e.type != kPrepare || EffectiveManeuver(e.step) != kManeuverOffRamp || e.step_index <= 0 ||
        e.step_index > n) {
      continue;
    }
    const DescriberStep* previous = (*steps_)[e.step_index - 1].get();
    if (previous == nullptr || !(previous->length_meters() > kEarlyExitAfterMeters)) continue;
    GuidanceEvent early;
    early.type = kPrepare;
    early.step = e.step;
    early.step_index = e.step_index;
    early.trigger_distance_meters = kPrepareDistanceMeters;
    early.trigger_time_seconds = kPrepareTimeSeconds;
    early.offset_meters = kEarlyExitOffsetMeters;
    // Inserting invalidates e, so its step and index are copied first. The early event lands at k
    // and the ordinary one moves to k + 1.
    events.insert(events.begin() + static_cast<std::ptrdiff_t>(k), early);
    // Together with the loop's own increment this steps over the ordinary event, which would
    // otherwise match again and be given early events without end.
    ++k;  // past e
  }

  for (GuidanceEvent& e : events) {
    if (e.type == kContinue && EffectiveManeuver(e.step) == kManeuverRoundaboutEnterAndExit) {
      Silence(&e);
    }
  }

  // The exit of a roundabout entered and left in one step is announced
  // within the share of that step that one exit spans.
  const GuidanceEvent* remembered = nullptr;
  // Nothing is inserted or erased in this loop, so the pointer into the vector stays valid.
  for (GuidanceEvent& e : events) {
    if (remembered == nullptr) {
      if (e.type == kPrepare && EffectiveManeuver(e.step) == kManeuverRoundaboutEnterAndExit &&
          e.step != nullptr && e.step->attributes().exit_number() != 0) {
        remembered = &e;
      }
      // Once a roundabout is remembered, further prepare events are passed over until an exit's
      // execute event is found.
      continue;
    }
    if (e.type != kExecute || EffectiveManeuver(e.step) != kManeuverRoundaboutExit) continue;
    const DescriberStep* r = remembered->step;
    const int32_t x = r->attributes().exit_number();
    // A roundabout step of 120 m and 24 seconds with exit 3 gives 40 m and 8 seconds, unless the
    // configured execute limits are lower.
    e.trigger_distance_meters =
        std::min(execute_distance_meters_, Quotient(Rounded(r->length_meters()), x));
    e.trigger_time_seconds =
        std::min(Quotient(Rounded(r->duration_seconds()), x), execute_time_seconds_);
    // Cleared so that a later roundabout can be paired with its own exit.
    remembered = nullptr;
  }
  return events;
}

}  // namespace wendric
