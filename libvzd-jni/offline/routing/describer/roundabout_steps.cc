/*
 * Chooses the message for a roundabout, ferry, train or arrival step by testing which of its texts
 * are non-empty, and appends the result to the caller's string. Constructors store names and
 * flags; the text methods turn them into road and sign texts with the given context on each call,
 * so nothing rendered is kept. Roundabout steps settle at construction which of two wordings the
 * country gets, and each choice of message goes through that. Within a method the fuller
 * combinations are tested before the poorer ones and each match returns, so the order of the tests
 * is part of the logic.
 */
#include "offline/routing/describer/roundabout_steps.h"

#include "offline/routing/describer/describer_constants.h"
#include "offline/routing/describer/english_defaults.h"
#include "offline/routing/describer/road_name_formatter.h"
#include "ovra/strings/path.h"

namespace wendric {
namespace {

// Traffic-circle and roundabout wordings of one text.
using Wordings = DescriberMessage[2];

// Index 0 is the traffic-circle message and index 1 the roundabout one, as Wording() reads them:
// here a traffic-circle country gets 12879 and others 10701. A pair written the other way round
// still compiles and swaps the two wordings.
constexpr Wordings kEnterThe = {Message(12879), Message(10701)};
// Not a pair, because the message shows just the road's own name, as in "Enter Elm Rd", and
// contains neither "roundabout" nor "traffic circle".
constexpr DescriberMessage kEnter = Message(10700);

// "OntoRampTo" takes the ramp's text and a destination, while "OntoTheRampTo" takes a destination
// alone. The types don't check this, so the argument list at each call has to fit the message by
// hand.
constexpr Wordings kExitOntoRampTo = {Message(12907), Message(12808)};
constexpr Wordings kExitOntoRamp = {Message(12908), Message(12809)};
constexpr Wordings kExitOntoTheRampTo = {Message(12909), Message(12810)};
constexpr Wordings kExitOntoTheRamp = {Message(12910), Message(12811)};
constexpr Wordings kExitOntoHeadingTo = {Message(12911), Message(12812)};
constexpr Wordings kExitOnto = {Message(12912), Message(12813)};
constexpr Wordings kExitToward = {Message(12913), Message(12814)};
constexpr Wordings kExit = {Message(12914), Message(12815)};

// "At the roundabout, ..." forms: straight across, leaving by an exit that
// has no ordinal, and leaving by the ordinal exit.
constexpr Wordings kStraightOntoRamp = {Message(12880), Message(12823)};
constexpr Wordings kStraightOntoTheRampTo = {Message(12881), Message(12824)};
constexpr Wordings kStraightOntoTheRamp = {Message(12882), Message(12825)};
constexpr Wordings kStraightStayOn = {Message(12883), Message(12826)};
constexpr Wordings kStraightOnto = {Message(12884), Message(12827)};
constexpr Wordings kStraightToward = {Message(12885), Message(12828)};
constexpr Wordings kStraight = {Message(12886), Message(12829)};
constexpr Wordings kLeaveOntoRampTo = {Message(12897), Message(10837)};
constexpr Wordings kLeaveOntoRamp = {Message(12898), Message(10838)};
constexpr Wordings kLeaveOntoTheRampTo = {Message(12899), Message(10840)};
constexpr Wordings kLeaveOntoTheRamp = {Message(12900), Message(10841)};
constexpr Wordings kLeaveStayOnHeadingTo = {Message(12901), Message(10842)};
constexpr Wordings kLeaveStayOn = {Message(12902), Message(10843)};
constexpr Wordings kLeaveOntoHeadingTo = {Message(12903), Message(10844)};
constexpr Wordings kLeaveOnto = {Message(12904), Message(10845)};
constexpr Wordings kLeaveToward = {Message(12905), Message(10846)};
constexpr Wordings kLeave = {Message(12906), Message(10847)};
// The ordinal is the first argument of the messages from here to kTakeExit, which moves the others
// up by one: kLeaveOntoRampTo takes {r, d}, kTakeExitOntoRampTo takes {o, r, d}.
constexpr Wordings kTakeExitOntoRampTo = {Message(12887), Message(10825)};
constexpr Wordings kTakeExitOntoRamp = {Message(12888), Message(10826)};
constexpr Wordings kTakeExitOntoTheRampTo = {Message(12889), Message(10828)};
constexpr Wordings kTakeExitOntoTheRamp = {Message(12890), Message(10829)};
constexpr Wordings kTakeExitStayOnHeadingTo = {Message(12891), Message(10830)};
constexpr Wordings kTakeExitStayOn = {Message(12892), Message(10831)};
constexpr Wordings kTakeExitOntoHeadingTo = {Message(12893), Message(10832)};
constexpr Wordings kTakeExitOnto = {Message(12894), Message(10833)};
constexpr Wordings kTakeExitToward = {Message(12895), Message(10834)};
constexpr Wordings kTakeExit = {Message(12896), Message(10835)};

// The FerryNamed messages add no word of their own, giving "Take the Bainbridge Ferry", whereas
// the FerryOfName ones append "ferry" to a name that lacks it. The TrainNamed messages do append
// "train".
constexpr DescriberMessage kFerryNamedTo = Message(12302);
constexpr DescriberMessage kFerryNamed = Message(12303);
constexpr DescriberMessage kTrainNamedTo = Message(12314);
constexpr DescriberMessage kTrainNamed = Message(12315);
constexpr DescriberMessage kTrainTo = Message(12318);
constexpr DescriberMessage kTrain = Message(12319);
constexpr DescriberMessage kFerryOfNameTo = Message(12306);
constexpr DescriberMessage kFerryOfName = Message(12307);
constexpr DescriberMessage kFerryTo = Message(12310);
constexpr DescriberMessage kFerry = Message(12311);

// Serves both the instruction and the title text of the destination step, so another id here
// changes the two together.
constexpr DescriberMessage kArrive = Message(25630);
constexpr DescriberMessage kWillArrive = Message(25637);
constexpr DescriberMessage kArrived = Message(25644);

}  // namespace

// The country is looked up once, here, and the wording then stays fixed for the life of the step.
// Codes have to match whole and in upper case: "PR" counts as a traffic-circle country, while "P",
// "us" and an empty code get the roundabout wording.
RoundaboutStep::RoundaboutStep(Localization* localization, const ManeuverAttributes& attributes,
                               const std::string& country_code, const StepNameSet& sign_record)
    : DescriberStep(localization, attributes, sign_record),
      traffic_circle_(CountryListContains(kTrafficCircleCountries, country_code)) {}

// The choice rests on whether the sign record holds a name without flag 8, not on whether the sign
// text turns out empty. An empty record therefore falls back to the exit road's text, which may be
// empty too, and callers must test the result.
std::string RoundaboutStep::RampText(const SegmentNameSet& exit_names,
                                     const StepTextContext& context) const {
  return HasNameWithoutFlag8(sign_record_) ? RouteSignText(context)
                                           : RoadTextOf(exit_names, context);
}

RoundaboutEnterStep::RoundaboutEnterStep(Localization* localization,
                                         const std::string& country_code,
                                         const SegmentNameSet& approach_names,
                                         const SegmentNameSet& roundabout_names,
                                         const StepNameSet& sign_record)
    : RoundaboutStep(localization, ManeuverAttributes(), country_code, sign_record) {
  // Compares the names chosen for this localization, not the identity of the two sets. With Main
  // St on both sides names_ stays empty and the text becomes "Enter the roundabout"; with Main St
  // leading to Elm Rd the names are kept and it becomes "Enter Elm Rd".
  if (!ChosenNamesMatch(approach_names, localization, roundabout_names)) {
    names_ = roundabout_names;
  }
}

void RoundaboutEnterStep::Instruction(const StepTextContext& context, std::string* out) {
  // An empty text covers two cases alike: the constructor dropped the names because the approach
  // road has them, or the roundabout has no name. The class has no short form of its own, and its
  // short text uses the same messages.
  const std::string n = RoadTextOf(names_, context);
  if (n.empty()) {
    AppendMessage(Wording(kEnterThe), {}, out);
  } else {
    AppendMessage(kEnter, {n}, out);
  }
}

void RoundaboutEnterStep::CollectComponents(std::vector<StepComponent>* out) const {
  DescriberStep::CollectComponents(out);
  AddNamesComponent(&names_, kNamesComponent, out);
}

RoundaboutExitStep::RoundaboutExitStep(Localization* localization, const std::string& country_code,
                                       const SegmentNameSet& exit_names,
                                       const StepNameSet& sign_record,
                                       const ManeuverAttributes& attributes, bool on_ramp)
    : RoundaboutStep(localization, attributes, country_code, sign_record),
      on_ramp_(on_ramp),
      exit_names_(exit_names) {}

// The ramp branch has no test of e, since RampText already falls back to the exit road's names
// when there is no route sign. Off a ramp the route signs are ignored: with a route sign and no
// other text the result is the plain kExit.
void RoundaboutExitStep::Instruction(const StepTextContext& context, std::string* out) {
  const std::string r = RampText(exit_names_, context);
  const std::string e = RoadTextOf(exit_names_, context);
  const std::string d = DestinationSignText(context);
  if (on_ramp_) {
    // The test for both texts has to come first. If the test of r alone stood above it, the
    // destination would be dropped from a ramp that has both.
    if (!r.empty() && !d.empty()) return AppendMessage(Wording(kExitOntoRampTo), {r, d}, out);
    if (!r.empty()) return AppendMessage(Wording(kExitOntoRamp), {r}, out);
    if (!d.empty()) return AppendMessage(Wording(kExitOntoTheRampTo), {d}, out);
    // Closes the ramp branch with a message that needs no text, so a ramp without any names can't
    // drop into the road wordings below.
    return AppendMessage(Wording(kExitOntoTheRamp), {}, out);
  }
  if (!e.empty() && !d.empty()) return AppendMessage(Wording(kExitOntoHeadingTo), {e, d}, out);
  if (!e.empty()) return AppendMessage(Wording(kExitOnto), {e}, out);
  if (!d.empty()) return AppendMessage(Wording(kExitToward), {d}, out);
  AppendMessage(Wording(kExit), {}, out);
}

void RoundaboutExitStep::ShortInstruction(const StepTextContext& context, std::string* out) {
  const std::string e = RoadTextOf(exit_names_, context);
  const std::string d = DestinationSignText(context);
  // A ramp gets the generic wording even when signs name it. Otherwise at most one text is shown,
  // the road before the destination: with Oak Ave and Leeds both known, the short form mentions
  // just Oak Ave.
  if (on_ramp_) return AppendMessage(Wording(kExitOntoTheRamp), {}, out);
  if (!e.empty()) return AppendMessage(Wording(kExitOnto), {e}, out);
  if (!d.empty()) return AppendMessage(Wording(kExitToward), {d}, out);
  AppendMessage(Wording(kExit), {}, out);
}

void RoundaboutExitStep::CollectComponents(std::vector<StepComponent>* out) const {
  DescriberStep::CollectComponents(out);
  AddNamesComponent(&exit_names_, kNamesComponent, out);
}

// Writes nothing until option_flag_ is set. The tag stays open after the side so that turn type 1
// can add its attribute inside it; other turn types yield the side alone.
void RoundaboutExitStep::AppendTurnTag(std::string* out) {
  if (!option_flag_) return;
  *out += "<turn side='";
  *out += SideName(TurnSide());
  *out += "'";
  if (turn_type() == 1) *out += " type='SLIGHT'";
  *out += "/>";
}

RoundaboutEnterAndExitStep::RoundaboutEnterAndExitStep(Localization* localization,
                                                       const std::string& country_code,
                                                       const SegmentNameSet& approach_names,
                                                       const SegmentNameSet& exit_names,
                                                       const ManeuverAttributes& attributes,
                                                       bool on_ramp, const StepNameSet& sign_record,
                                                       bool driving_side)
    : RoundaboutStep(localization, attributes, country_code, sign_record),
      from_names_(approach_names),
      exit_names_(exit_names),
      on_ramp_(on_ramp),
      driving_side_(driving_side) {
  // Assigned in the body because exit_angle_ is inherited, and an initializer list can't name a
  // base class's member. It is computed whatever option_flag_ says, as the flag can be set later;
  // HasExitAngle then decides whether the angle is reported.
  exit_angle_ = ComputeExitAngle(attributes, driving_side);
}

// Three families of messages, picked in this order: straight across, no ordinal, ordinal. For exit
// number 2, turn type 2, Oak Ave and destination Leeds in "GB", straight() is false, o is
// non-empty and the step isn't on a ramp, so {o, e, d} goes to message 10832.
void RoundaboutEnterAndExitStep::Instruction(const StepTextContext& context, std::string* out) {
  const std::string o = ExitOrdinalText();
  const std::string r = RampText(exit_names_, context);
  const std::string e = RoadTextOf(exit_names_, context);
  const std::string d = DestinationSignText(context);
  const bool stays = StaysOn(from_names_, exit_names_);
  // Tested before the ordinal, so a step with turn type 6 and exit number 2 says "continue
  // straight" and doesn't mention the 2nd exit.
  if (straight()) {
    if (on_ramp_) {
      // The straight messages have no form with two texts. When the ramp has a text the
      // destination is left out, and the same holds below for a named road.
      if (!r.empty()) return AppendMessage(Wording(kStraightOntoRamp), {r}, out);
      if (!d.empty()) return AppendMessage(Wording(kStraightOntoTheRampTo), {d}, out);
      return AppendMessage(Wording(kStraightOntoTheRamp), {}, out);
    }
    if (!e.empty())
      return AppendMessage(Wording(stays ? kStraightStayOn : kStraightOnto), {e}, out);
    if (!d.empty()) return AppendMessage(Wording(kStraightToward), {d}, out);
    return AppendMessage(Wording(kStraight), {}, out);
  }
  // The ordinal text is empty for exit numbers outside 1 to 5, such as 0, 6 or -1. These wordings
  // say "exit" without a count, so the missing ordinal leaves no gap in the sentence.
  if (o.empty()) {
    if (on_ramp_) {
      if (!r.empty() && !d.empty()) return AppendMessage(Wording(kLeaveOntoRampTo), {r, d}, out);
      if (!r.empty()) return AppendMessage(Wording(kLeaveOntoRamp), {r}, out);
      if (!d.empty()) return AppendMessage(Wording(kLeaveOntoTheRampTo), {d}, out);
      return AppendMessage(Wording(kLeaveOntoTheRamp), {}, out);
    }
    // Staying on a road can be said only if the road has a text, so stays is looked at inside this
    // test. The form with a destination goes first within each pair, or the destination would be
    // lost.
    if (!e.empty()) {
      if (stays && !d.empty()) return AppendMessage(Wording(kLeaveStayOnHeadingTo), {e, d}, out);
      if (stays) return AppendMessage(Wording(kLeaveStayOn), {e}, out);
      if (!d.empty()) return AppendMessage(Wording(kLeaveOntoHeadingTo), {e, d}, out);
      return AppendMessage(Wording(kLeaveOnto), {e}, out);
    }
    if (!d.empty()) return AppendMessage(Wording(kLeaveToward), {d}, out);
    return AppendMessage(Wording(kLeave), {}, out);
  }
  if (on_ramp_) {
    if (!r.empty() && !d.empty())
      return AppendMessage(Wording(kTakeExitOntoRampTo), {o, r, d}, out);
    if (!r.empty()) return AppendMessage(Wording(kTakeExitOntoRamp), {o, r}, out);
    if (!d.empty()) return AppendMessage(Wording(kTakeExitOntoTheRampTo), {o, d}, out);
    return AppendMessage(Wording(kTakeExitOntoTheRamp), {o}, out);
  }
  if (!e.empty()) {
    if (stays && !d.empty()) {
      return AppendMessage(Wording(kTakeExitStayOnHeadingTo), {o, e, d}, out);
    }
    if (stays) return AppendMessage(Wording(kTakeExitStayOn), {o, e}, out);
    if (!d.empty()) return AppendMessage(Wording(kTakeExitOntoHeadingTo), {o, e, d}, out);
    return AppendMessage(Wording(kTakeExitOnto), {o, e}, out);
  }
  if (!d.empty()) return AppendMessage(Wording(kTakeExitToward), {o, d}, out);
  AppendMessage(Wording(kTakeExit), {o}, out);
}

// Gives at most one piece of information, ranked straight, ordinal, ramp, road, destination. A
// ramp taken by the 2nd exit therefore reads "take the 2nd exit", and the ramp is mentioned just
// when there is no ordinal.
void RoundaboutEnterAndExitStep::ShortInstruction(const StepTextContext& context,
                                                  std::string* out) {
  const std::string o = ExitOrdinalText();
  const std::string e = RoadTextOf(exit_names_, context);
  const std::string d = DestinationSignText(context);
  if (straight()) return AppendMessage(Wording(kStraight), {}, out);
  if (!o.empty()) return AppendMessage(Wording(kTakeExit), {o}, out);
  if (on_ramp_) return AppendMessage(Wording(kLeaveOntoTheRamp), {}, out);
  if (!e.empty()) {
    // Both operands are arrays of the same type, so the conditional yields the array itself rather
    // than a pointer, which Wording() needs for its reference to an array of two.
    return AppendMessage(Wording(StaysOn(from_names_, exit_names_) ? kLeaveStayOn : kLeaveOnto),
                         {e}, out);
  }
  if (!d.empty()) return AppendMessage(Wording(kLeaveToward), {d}, out);
  AppendMessage(Wording(kLeave), {}, out);
}

void RoundaboutEnterAndExitStep::CollectComponents(std::vector<StepComponent>* out) const {
  DescriberStep::CollectComponents(out);
  // Hands over the exit road's names alone; from_names_ serves the comparison in StaysOn and isn't
  // passed on as a component.
  AddNamesComponent(&exit_names_, kNamesComponent, out);
}

// With option_flag_ set the severity is 0 whatever the turn type. Without it, turn type 0 gives 6
// and any other type is left to the base class.
uint32_t RoundaboutEnterAndExitStep::TurnSeverity() const {
  if (option_flag_) return 0;
  return turn_type() != 0 ? DescriberStep::TurnSeverity() : 6;
}

// With option_flag_ set the side follows driving_side_ and not the maneuver's own turn: true gives
// kSideRight, false kSideLeft. AppendTurnTag asks this method, so its tag carries the same side.
uint32_t RoundaboutEnterAndExitStep::TurnSide() const {
  if (option_flag_) return driving_side_ ? kSideRight : kSideLeft;
  return DescriberStep::TurnSide();
}

void RoundaboutEnterAndExitStep::AppendTurnTag(std::string* out) {
  if (!option_flag_) return;
  *out += "<turn side='";
  *out += SideName(TurnSide());
  *out += "'/>";
}

FerryStep::FerryStep(Localization* localization, const SegmentNameSet& names,
                     const StepNameSet& sign_record, bool is_ferry, const std::string& destination)
    : DescriberStep(localization, ManeuverAttributes(), sign_record),
      names_(names),
      is_ferry_(is_ferry),
      destination_(destination) {
  // A train leaves here with name_says_ferry_ still false, whatever its name. Instruction and
  // ShortInstruction rely on that to test the flag before is_ferry_.
  if (!is_ferry_) return;
  for (const ParsedName* name : SortedChosenNames(names_, localization, nullptr)) {
    // A lowered copy: the name is shared through the name cache.
    std::string text = name->text_;
    // "Bainbridge FeRRy" becomes "bainbridge ferry" and matches. The search finds the word
    // anywhere in the text, and one matching name is enough, as later names don't reset the flag.
    AsciiToLowerInPlace(&text);
    if (text.find("ferry") != std::string::npos) name_says_ferry_ = true;
  }
}

void FerryStep::Instruction(const StepTextContext& context, std::string* out) {
  const std::string n = RoadTextOf(names_, context);
  // The destination arrives as plain text and is escaped here for the HTML output, so the "&" in
  // "Vashon & Maury" becomes an entity.
  const std::string t = destination_.empty() ? std::string() : EscapeHtml(destination_);
  // Can stand ahead of the train test because the flag is set for ferries alone. The name is still
  // tested, since its text depends on the context of this call; an empty one moves on to the forms
  // without a name.
  if (!n.empty() && name_says_ferry_) {
    if (!t.empty()) return AppendMessage(kFerryNamedTo, {n, t}, out);
    return AppendMessage(kFerryNamed, {n}, out);
  }
  if (!is_ferry_) {
    if (!n.empty() && !t.empty()) return AppendMessage(kTrainNamedTo, {n, t}, out);
    if (!n.empty()) return AppendMessage(kTrainNamed, {n}, out);
    if (!t.empty()) return AppendMessage(kTrainTo, {t}, out);
    return AppendMessage(kTrain, {}, out);
  }
  if (!n.empty() && !t.empty()) return AppendMessage(kFerryOfNameTo, {n, t}, out);
  if (!n.empty()) return AppendMessage(kFerryOfName, {n}, out);
  if (!t.empty()) return AppendMessage(kFerryTo, {t}, out);
  AppendMessage(kFerry, {}, out);
}

// Leaves the destination out in every case. An empty n is still passed to kTrain and kFerry, whose
// texts have no place for it, so it doesn't show.
void FerryStep::ShortInstruction(const StepTextContext& context, std::string* out) {
  const std::string n = RoadTextOf(names_, context);
  if (!n.empty() && name_says_ferry_) return AppendMessage(kFerryNamed, {n}, out);
  if (!is_ferry_) return AppendMessage(n.empty() ? kTrain : kTrainNamed, {n}, out);
  AppendMessage(n.empty() ? kFerry : kFerryOfName, {n}, out);
}

void FerryStep::CollectComponents(std::vector<StepComponent>* out) const {
  DescriberStep::CollectComponents(out);
  AddNamesComponent(&names_, kNamesComponent, out);
}

DestinationStep::DestinationStep(Localization* localization, const StepNameSet& sign_record)
    : DescriberStep(localization, ManeuverAttributes(), sign_record) {}

// The context goes unused in the four texts of this step, and neither names nor signs enter them.
void DestinationStep::Instruction(const StepTextContext&, std::string* out) {
  AppendMessage(kArrive, {}, out);
}

void DestinationStep::DestinationApproachText(const StepTextContext&, std::string* out) {
  AppendMessage(kWillArrive, {}, out);
}

void DestinationStep::DestinationArrivalText(const StepTextContext&, std::string* out) {
  AppendMessage(kArrived, {}, out);
}

void DestinationStep::DestinationTitleText(const StepTextContext&, std::string* out) {
  AppendMessage(kArrive, {}, out);
}

}  // namespace wendric
