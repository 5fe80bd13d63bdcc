/*
 * Chooses the localized message for each kind of ordinary-road step and fills in its arguments. A
 * constructor stores the names it is given; Instruction later renders them to text with the
 * context, looks at which texts are empty, picks a message constant from that pattern and hands it
 * to AppendMessage. Turn wordings sit in six-entry tables that share one index, worked out by
 * TurnPhraseIndex. CollectComponents reports stored names as components once the base class has
 * added its own, and the U-turn step also edits the finished markup to add its side.
 */
#include "offline/routing/describer/road_steps.h"

#include <initializer_list>

#include "offline/routing/describer/english_defaults.h"

namespace wendric {
namespace {

using Messages6 = DescriberMessage[6];

// Depart, by heading, road and toward names known (bits 4, 2, 1 clear).
constexpr DescriberMessage kHead[] = {Message(10000), Message(10001), Message(10002),
                                      Message(10003), Message(10004), Message(10005),
                                      Message(10006), Message(10007)};

// Used when the road reached has no text. It takes no arguments, so a signpost goes unmentioned as
// well.
constexpr DescriberMessage kFollowTheRoad = Message(25607);
// Takes signpost, old road and new road, while kTurnsAndBecomes takes only old road and new road.
// Both follow TurnPhraseIndex, so entry 3, a plain right, is 12517 here and 11903 there.
constexpr Messages6 kTurnsAndBecomesAt = {Message(12514), Message(12515), Message(12516),
                                          Message(12517), Message(12518), Message(12519)};
constexpr Messages6 kTurnsAndBecomes = {Message(11900), Message(11901), Message(11902),
                                        Message(11903), Message(11904), Message(11905)};
constexpr DescriberMessage kContinueOntoAt = Message(12687);
constexpr DescriberMessage kContinueOnto = Message(12688);

constexpr DescriberMessage kStraightStayOn = Message(12000);
constexpr DescriberMessage kStraightOnto = Message(12001);
constexpr DescriberMessage kStraight = Message(12002);
constexpr DescriberMessage kStraightThroughStayOn = Message(12569);
constexpr DescriberMessage kStraightThroughOnto = Message(12570);
constexpr DescriberMessage kStraightThrough = Message(12571);

// Turn messages by TurnPhraseIndex.
constexpr Messages6 kTurnAtSignpost = {Message(12453), Message(12465), Message(12477),
                                       Message(12489), Message(12501), Message(12513)};
// The four signpost tables run in step: each entry is 12 above the one before, and at one index
// the stay-on, onto, toward and bare forms are consecutive, such as 12486, 12487, 12488 and 12489
// for a plain right turn.
constexpr Messages6 kTurnAtToward = {Message(12452), Message(12464), Message(12476),
                                     Message(12488), Message(12500), Message(12512)};
constexpr Messages6 kTurnAtStayOn = {Message(12450), Message(12462), Message(12474),
                                     Message(12486), Message(12498), Message(12510)};
constexpr Messages6 kTurnAtOnto = {Message(12451), Message(12463), Message(12475),
                                   Message(12487), Message(12499), Message(12511)};
constexpr Messages6 kTurnStayOn = {Message(11801), Message(11806), Message(11811),
                                   Message(11816), Message(11821), Message(11826)};
// These ids are 3 apart and lie outside the run from 11800 to 11829 used by the other tables
// without a signpost, so they cannot be worked out from a neighbour: index 3 is 12841 here but
// 11816 in kTurnStayOn.
constexpr Messages6 kTurnOnto = {Message(12832), Message(12835), Message(12838),
                                 Message(12841), Message(12844), Message(12847)};
constexpr Messages6 kTurnAtCrossStreet = {Message(11800), Message(11805), Message(11810),
                                          Message(11815), Message(11820), Message(11825)};
constexpr Messages6 kTurnToward = {Message(11803), Message(11808), Message(11813),
                                   Message(11818), Message(11823), Message(11828)};
constexpr Messages6 kTurn = {Message(11804), Message(11809), Message(11814),
                             Message(11819), Message(11824), Message(11829)};

constexpr DescriberMessage kUTurnAtSignpost = Message(12572);
// The English template is the same as for kUTurnAtSignpost, but the id differs, so the two must
// not be swapped.
constexpr DescriberMessage kUTurnAtCrossStreet = Message(12100);
constexpr DescriberMessage kUTurn = Message(12101);

}  // namespace

// Slight, plain and sharp take two slots each, left before right: plain left is (2 - 1) * 2 + 0 =
// 2 and sharp right is (3 - 1) * 2 + 1 = 5. Callers must test for -1 before they index a table.
int TurnPhraseIndex(int turn_type, int side) {
  // Without this check a turn type of 4 to the left would give (4 - 1) * 2 + 0 = 6, one past the
  // last entry.
  if (turn_type < 1 || turn_type > 3 || (side != 1 && side != 2)) return -1;
  return (turn_type - 1) * 2 + (side - 1);
}

DepartStep::DepartStep(Localization* localization, double start_angle, const SegmentNameSet& names,
                       const SegmentNameSet& toward_names, const StepNameSet& sign_record)
    : DescriberStep(localization, ManeuverAttributes(), sign_record),
      names_(names),
      toward_names_(toward_names) {
  // The base class holds heading_. A value of 0 means unknown, which is what kNoBearing gives; a
  // bearing of 0.0 is a real heading and gives 1.
  heading_ = HeadingOfBearing(start_angle);
  heading_known_ = heading_ != 0;
}

void DepartStep::Instruction(const StepTextContext& context, std::string* out) {
  std::string h;
  if (heading_known_) AppendHeadingMarkup(localization_, heading_, &h);
  const std::string r = RoadTextOf(names_, context);
  const std::string t = RoadTextOf(toward_names_, context);
  // Each absent text adds its bit. With no heading, a road and no toward name the row is 4 + 0 + 1
  // = 5, message 10005. The rendered text decides, so a name set that renders to nothing counts as
  // absent.
  const int row = (h.empty() ? 4 : 0) + (r.empty() ? 2 : 0) + (t.empty() ? 1 : 0);
  std::vector<std::string> args;
  // Only the texts present are passed, in this fixed order, so the placeholders close up: the
  // toward name is %3$s in 10000, %2$s in 10002 and %1$s in 10006.
  for (const std::string* a : std::initializer_list<const std::string*>{&h, &r, &t}) {
    if (!a->empty()) args.push_back(*a);
  }
  AppendMessage(kHead[row], args, out);
}

void DepartStep::CollectComponents(std::vector<StepComponent>* out) const {
  DescriberStep::CollectComponents(out);
  AddNamesComponent(&names_, kNamesComponent, out);
  AddNamesComponent(&toward_names_, kTowardComponent, out);
}

NameChangeStep::NameChangeStep(Localization* localization, const SegmentNameSet& from_names,
                               const SegmentNameSet& to_names, const ManeuverAttributes& attributes,
                               const RoadNameSet& signpost, const StepNameSet& sign_record)
    : DescriberStep(localization, attributes, sign_record),
      from_has_plain_name_(HasPlainName(from_names)),
      from_names_(from_names),
      to_names_(to_names),
      signpost_(signpost) {}

void NameChangeStep::Instruction(const StepTextContext& context, std::string* out) {
  const std::string f = RoadTextOf(from_names_, context);
  const std::string s = SignpostText(signpost_, context);
  const std::string t = RoadTextOf(to_names_, context);
  // Tested first so that the branches below can rely on t having text.
  if (t.empty()) {
    AppendMessage(kFollowTheRoad, {}, out);
    return;
  }
  const int turn = TurnPhraseIndex(turn_type(), side());
  // The "turns and becomes" wording needs all four conditions. The old road's text is an argument
  // of the message, so it must not be empty, and turn must be a valid index for the tables below.
  // A turn type of 4 gives -1 and so ends in one of the "continue onto" messages.
  if (!from_has_plain_name_ && attributes_.maneuver_type() == ManeuverAttributes::TURN &&
      turn >= 0 && !f.empty()) {
    if (s.empty()) {
      AppendMessage(kTurnsAndBecomes[turn], {f, t}, out);
    } else {
      AppendMessage(kTurnsAndBecomesAt[turn], {s, f, t}, out);
    }
    return;
  }
  if (s.empty()) {
    AppendMessage(kContinueOnto, {t}, out);
  } else {
    AppendMessage(kContinueOntoAt, {s, t}, out);
  }
}

void NameChangeStep::CollectComponents(std::vector<StepComponent>* out) const {
  DescriberStep::CollectComponents(out);
  AddNamesComponent(&from_names_, kFromComponent, out);
  AddNamesComponent(&to_names_, kNamesComponent, out);
  AddSignpostComponent(&signpost_, out);
}

StraightStep::StraightStep(Localization* localization, const SegmentNameSet& from_names,
                           const SegmentNameSet& to_names, const RoadNameSet& signpost,
                           const StepNameSet& sign_record)
    : DescriberStep(localization, ManeuverAttributes(), sign_record),
      from_names_(from_names),
      to_names_(to_names),
      signpost_(signpost) {}

void StraightStep::Instruction(const StepTextContext& context, std::string* out) {
  const std::string s = SignpostText(signpost_, context);
  const std::string t = RoadTextOf(to_names_, context);
  // Only chooses between "to stay on" and "onto", and so matters only where t has text. With no
  // names for the road left, the result is "onto".
  const bool stays = StaysOn(from_names_, to_names_);
  if (s.empty()) {
    if (t.empty()) {
      AppendMessage(kStraight, {}, out);
    } else {
      AppendMessage(stays ? kStraightStayOn : kStraightOnto, {t}, out);
    }
  } else if (t.empty()) {
    AppendMessage(kStraightThrough, {s}, out);
  } else {
    AppendMessage(stays ? kStraightThroughStayOn : kStraightThroughOnto, {s, t}, out);
  }
}

void StraightStep::CollectComponents(std::vector<StepComponent>* out) const {
  DescriberStep::CollectComponents(out);
  AddNamesComponent(&to_names_, kNamesComponent, out);
  AddSignpostComponent(&signpost_, out);
}

TurnStep::TurnStep(Localization* localization, const ManeuverAttributes& attributes,
                   const SegmentNameSet& from_names, const SegmentNameSet& to_names,
                   const SegmentNameSet& cross_street, const SegmentNameSet& toward_names,
                   const RoadNameSet& signpost, const StepNameSet& sign_record)
    : DescriberStep(localization, attributes, sign_record),
      from_names_(from_names),
      to_names_(to_names),
      cross_street_(cross_street),
      toward_names_(toward_names),
      signpost_(signpost) {}

// The signpost is considered first, then the road reached, the cross street and the toward name. A
// signpost and a road reached together push out the toward name, and the cross street is used only
// when both of those are empty. A plain right turn with signpost, cross street and toward name
// therefore gives 12488, naming the signpost and the toward road.
void TurnStep::Instruction(const StepTextContext& context, std::string* out) {
  const std::string c = RoadTextOf(cross_street_, context);
  const std::string s = SignpostText(signpost_, context);
  const std::string t = RoadTextOf(to_names_, context);
  const std::string w = RoadTextOf(toward_names_, context);
  const int p = TurnPhraseIndex(turn_type(), side());
  // Leaves out untouched when the turn has no wording. This must stay ahead of every table lookup,
  // since -1 is not a valid index.
  if (p < 0) return;
  const bool stays = StaysOn(from_names_, to_names_);
  if (!s.empty()) {
    if (t.empty()) {
      if (w.empty()) {
        AppendMessage(kTurnAtSignpost[p], {s}, out);
      } else {
        AppendMessage(kTurnAtToward[p], {s, w}, out);
      }
    } else {
      AppendMessage(stays ? kTurnAtStayOn[p] : kTurnAtOnto[p], {s, t}, out);
    }
  } else if (!t.empty()) {
    AppendMessage(stays ? kTurnStayOn[p] : kTurnOnto[p], {t}, out);
  } else if (!c.empty()) {
    AppendMessage(kTurnAtCrossStreet[p], {c}, out);
  } else if (!w.empty()) {
    AppendMessage(kTurnToward[p], {w}, out);
  } else {
    AppendMessage(kTurn[p], {}, out);
  }
}

// Shares the tables of Instruction but names at most one thing. A signpost hides the road reached,
// so a plain right turn at a signpost onto a road is 12489 here and 12487 there. A toward name
// alone gives just the bare turn.
void TurnStep::ShortInstruction(const StepTextContext& context, std::string* out) {
  const std::string c = RoadTextOf(cross_street_, context);
  const std::string s = SignpostText(signpost_, context);
  const std::string t = RoadTextOf(to_names_, context);
  const int p = TurnPhraseIndex(turn_type(), side());
  if (p < 0) return;
  if (!s.empty()) {
    AppendMessage(kTurnAtSignpost[p], {s}, out);
  } else if (!t.empty()) {
    AppendMessage(StaysOn(from_names_, to_names_) ? kTurnStayOn[p] : kTurnOnto[p], {t}, out);
  } else if (!c.empty()) {
    AppendMessage(kTurnAtCrossStreet[p], {c}, out);
  } else {
    AppendMessage(kTurn[p], {}, out);
  }
}

void TurnStep::CollectComponents(std::vector<StepComponent>* out) const {
  DescriberStep::CollectComponents(out);
  AddNamesComponent(&to_names_, kNamesComponent, out);
  AddNamesComponent(&toward_names_, kTowardComponent, out);
  AddNamesComponent(&cross_street_, kCrossStreetComponent, out);
  AddSignpostComponent(&signpost_, out);
}

UTurnStep::UTurnStep(Localization* localization, const ManeuverAttributes& attributes,
                     const SegmentNameSet& cross_street, const SegmentNameSet& after_names,
                     const RoadNameSet& signpost, const StepNameSet& sign_record, bool driving_side)
    : DescriberStep(localization, attributes, sign_record),
      cross_street_(cross_street),
      after_names_(after_names),
      signpost_(signpost),
      driving_side_(driving_side) {}

// Reads neither turn type nor side, so unlike TurnStep it has a message for every input.
void UTurnStep::Instruction(const StepTextContext& context, std::string* out) {
  const std::string s = SignpostText(signpost_, context);
  const std::string c = RoadTextOf(cross_street_, context);
  if (!s.empty()) {
    AppendMessage(kUTurnAtSignpost, {s}, out);
  } else if (!c.empty()) {
    AppendMessage(kUTurnAtCrossStreet, {c}, out);
  } else {
    AppendMessage(kUTurn, {}, out);
  }
}

void UTurnStep::FormatStepMarkup(const StepTextContext& context, bool with_notes,
                                 std::string* out) {
  // The base class has to write the markup first, because DecorateTurnTag edits the turn element
  // already in out.
  DescriberStep::FormatStepMarkup(context, with_notes, out);
  DecorateTurnTag(out);
}

void UTurnStep::DecorateTurnTag(std::string* markup) {
  // TurnSide() is virtual; this lets an override return kSideNone and keep the markup without a
  // side.
  if (TurnSide() == kSideNone) return;
  // The leading space parts the attribute from the element name. For a left U-turn the element
  // then reads turn side='LEFT' type='UTURN'.
  InsertTurnAttribute(std::string(" side='") + SideName(TurnSide()) + "'", markup);
}

void UTurnStep::CollectComponents(std::vector<StepComponent>* out) const {
  DescriberStep::CollectComponents(out);
  AddNamesComponent(&cross_street_, kCrossStreetComponent, out);
  // The road after the U-turn is reported here but is not part of the text that Instruction
  // builds.
  AddNamesComponent(&after_names_, kNamesComponent, out);
  AddSignpostComponent(&signpost_, out);
}

}  // namespace wendric
