/*
 * Turns one route step into display markup and plain voice text. ProduceStepTexts drives the work:
 * it has the markup methods wrap the instruction that a subclass supplies through virtual hooks,
 * then drops duplicates, applies the language fixup and strips helper tags, in that order.
 * RenderText is the common path from those hooks to the output for full and short instructions.
 * The free list functions each choose names from a name set and format them as escaped list
 * markup, which the instruction texts take as message arguments. Instruction hooks append to their
 * output, so the callers clear it first.
 */
#include "offline/routing/describer/describer_step.h"

#include <math.h>

#include <algorithm>
#include <utility>

#include "offline/routing/describer/describer_constants.h"
#include "offline/routing/describer/english_defaults.h"
#include "offline/routing/describer/message_format.h"
#include "offline/routing/describer/road_name_formatter.h"

namespace wendric {
namespace {

constexpr DescriberMessage kSignsFor = Message(45);
constexpr DescriberMessage kHeadingWords[] = {Message(5), Message(6),  Message(7),  Message(8),
                                              Message(9), Message(10), Message(11), Message(12)};
constexpr DescriberMessage kLeavingTollZone = Message(12322);
constexpr DescriberMessage kLeavingTollZoneIn = Message(12321);
constexpr DescriberMessage kLeavingTollZoneInAt = Message(12327);
constexpr DescriberMessage kEnteringTollZone = Message(12325);
constexpr DescriberMessage kEnteringTollZoneIn = Message(12324);
constexpr DescriberMessage kEnteringTollZoneInAt = Message(12326);

constexpr DescriberMessage kExitOrdinals[] = {Message(38), Message(39), Message(40), Message(41),
                                              Message(42)};

// Indexed by maneuver number, so the order is fixed by the constants in the header: entry 1 is
// DEPART, entry 29 LANE_CHANGE and entry 30 DESTINATION. Inserting a name in the middle would
// rename every maneuver after it.
constexpr const char* kManeuverNames[] = {
    "MANEUVER_UNKNOWN",
    "DEPART",
    "NAME_CHANGE",
    "TURN",
    "UTURN",
    "ON_RAMP",
    "OFF_RAMP",
    "FORK",
    "MERGE",
    "ROUNDABOUT_ENTER",
    "ROUNDABOUT_EXIT",
    "ROUNDABOUT_ENTER_AND_EXIT",
    "STRAIGHT",
    "FERRY",
    "FERRY_TRAIN",
    "EASTER_EGG",
    "COUNTED_TURN",
    "PEDESTRIAN_WALKWAY",
    "PEDESTRIAN_CROSSING",
    "PEDESTRIAN_OVERPASS_UNDERPASS",
    "PEDESTRIAN_STATION_PATH",
    "PEDESTRIAN_ACCESS_PATH",
    "ERROR",
    "SIMPLE_PATH",
    "PEDESTRIAN_STAIRWAY",
    "PEDESTRIAN_ELEVATOR",
    "PEDESTRIAN_ESCALATOR",
    "PEDESTRIAN_SLOPEWAY",
    "PEDESTRIAN_LEVEL_CHANGE",
    "LANE_CHANGE",
    "DESTINATION",
};

// Indexed by note type. The position also decides the order of notes in the markup, since AddNote
// sorts by type: a TOLL note (1) comes before a LANDMARK note (12).
constexpr const char* kNoteTypeNames[] = {
    "CONTINUE",
    "TOLL",
    "PARTIAL_TOLL",
    "TOLL_ZONE_CROSSING",
    "PRIVATE",
    "PARTIAL_PRIVATE",
    "TIME_BASED_RESTRICTION",
    "TIME_BASED_HOV",
    "SEASONAL_CLOSURE",
    "STAIRWAY",
    "DISMOUNT",
    "ROUNDABOUTS",
    "LANDMARK",
    "PROVINCE_BORDER",
    "COUNTRY_BORDER",
    "SIDE_OF_ROAD",
};

// Has an entry for the unknown heading 0, which kHeadingWords lacks; heading 3 is therefore EAST
// here but entry 2 there.
constexpr const char* kHeadingNames[] = {"HEADING_UNKNOWN", "NORTH", "NORTH_EAST", "EAST",
                                         "SOUTH_EAST",      "SOUTH", "SOUTH_WEST", "WEST",
                                         "NORTH_WEST"};

// Takes the context by value, so the caller's own context keeps its kind and mode.
StepTextContext WithKindAndMode(StepTextContext context, uint32_t kind, uint32_t mode) {
  context.kind = kind;
  context.mode = mode;
  return context;
}

std::string NameList(const NameSet& chosen, const char* list_tag, const char* item_tag,
                     bool localize_exits, Localization* localization,
                     const StepTextContext& context) {
  RoadNameFormatter formatter(localization, context);
  formatter.set_escape(true);
  formatter.set_localize_exits(localize_exits);
  std::string out;
  FormatNameListMarkup(formatter, list_tag, item_tag, chosen, &out);
  return out;
}

}  // namespace

const char* ManeuverName(uint32_t maneuver) {
  return maneuver < sizeof(kManeuverNames) / sizeof(kManeuverNames[0]) ? kManeuverNames[maneuver]
                                                                       : "";
}

const char* NoteTypeName(uint32_t type) {
  return type < sizeof(kNoteTypeNames) / sizeof(kNoteTypeNames[0]) ? kNoteTypeNames[type] : "";
}

const char* SideName(uint32_t side) {
  return side == kSideLeft ? "LEFT" : side == kSideRight ? "RIGHT" : "";
}

// Any kind other than kFullText counts as short. FinishText receives the whole of `out`, not just
// the new instruction: when called for step markup, that includes the opening tag and any turn tag
// already written.
void RenderText(DescriberTextBase* text, const StepTextContext& context, std::string* out) {
  if (context.kind != kFullText) {
    text->ShortInstruction(context, out);
  } else {
    text->Instruction(context, out);
  }
  text->FinishText(out);
}

void DescriberText::Render(const StepTextContext& context, std::string* out) {
  out->clear();
  RenderText(this, WithKindAndMode(context, kFullText, context.mode), out);
}

void DescriberTextBase::AppendMessage(const DescriberMessage& message,
                                      const std::vector<std::string>& args,
                                      std::string* out) const {
  *out += FormatMessage(MessageText(localization_, message), args);
}

// The step keeps its own copies of the attributes and the sign record, so neither argument has to
// outlive the constructor call.
DescriberStep::DescriberStep(Localization* localization, const ManeuverAttributes& attributes,
                             const StepNameSet& sign_record)
    : DescriberTextBase(localization), attributes_(attributes), sign_record_(sign_record) {}

void DescriberStep::AppendOpeningTag(std::string* out) const {
  *out += "<step maneuver='";
  *out += ManeuverName(GetManeuver());
  *out += "' meters='";
  // Nearest whole meter, ties to even.
  *out += std::to_string(static_cast<long long>(nearbyint(length_meters_)));
  *out += "'>";
}

// The order of the parts is opening tag, turn tag, instruction, signpost, notes. The short form
// below has only the opening tag and the instruction.
void DescriberStep::FormatStepMarkup(const StepTextContext& context, bool with_notes,
                                     std::string* out) {
  out->clear();
  AppendOpeningTag(out);
  AppendTurnTag(out);
  RenderText(this, context, out);
  if (AllowsSignpostNote() && !sign_record_.names.empty()) {
    const std::string signs = SignpostList(sign_record_, localization_, context, 2);
    // A record with names can still yield no text, as the selection depends on the language; the
    // check keeps an empty signpost element out of the markup.
    if (!signs.empty()) {
      *out += " <signpost>";
      *out += FormatMessage(MessageText(localization_, kSignsFor), {signs});
      *out += "</signpost>";
    }
  }
  // The note list stays null until the first AddNote. Note texts are inserted as they are, because
  // they already hold markup; escaping them here would break their tags.
  if (with_notes && notes_ != nullptr) {
    for (const StepNote& note : *notes_) {
      *out += "<note type='";
      *out += NoteTypeName(note.type);
      *out += "'";
      if (note.important) *out += " important='1'";
      if (note.side == kSideLeft || note.side == kSideRight) {
        *out += " side='";
        *out += SideName(note.side);
        *out += "'";
      }
      *out += ">" + note.text + "</note>";
    }
  }
  *out += "</step>";
}

void DescriberStep::FormatShortStepMarkup(const StepTextContext& context, std::string* out) {
  out->clear();
  AppendOpeningTag(out);
  RenderText(this, context, out);
  *out += "</step>";
}

// The destination hooks write nothing unless a subclass overrides them, so the result may be
// empty; ProduceStepTexts passes over empty voice texts.
void DescriberStep::DestinationApproachMarkup(const StepTextContext& context, std::string* out) {
  out->clear();
  DestinationApproachText(context, out);
}

void DescriberStep::DestinationArrivalMarkup(const StepTextContext& context, std::string* out) {
  out->clear();
  DestinationArrivalText(context, out);
}

void DescriberStep::DestinationTitleMarkup(const StepTextContext& context, std::string* out) {
  out->clear();
  DestinationTitleText(context, out);
}

// Replaces whatever `out` held, extra components first and the sign record last. The sign
// component points into this step, so it must not be used after the step is gone.
void DescriberStep::CollectComponents(std::vector<StepComponent>* out) const {
  *out = extra_components_;
  StepComponent signs;
  signs.kind = kSignRecordComponent;
  signs.signs = &sign_record_;
  out->push_back(signs);
}

// These four maneuvers get fixed values whatever their turn type; for the others the turn type's
// number is the severity. A fork with turn type 3 thus reports 8, while an ordinary turn of that
// type reports 3.
uint32_t DescriberStep::TurnSeverity() const {
  switch (attributes_.maneuver_type()) {
    case ManeuverAttributes::UTURN:
      return 5;
    case ManeuverAttributes::FORK:
      return 8;
    case ManeuverAttributes::MERGE:
      return 7;
    case ManeuverAttributes::STRAIGHT:
      return 6;
    default:
      return static_cast<uint32_t>(attributes_.turn_type());
  }
}

// Needs the step's length, notes and sides to be set already, since the results are stored and
// later changes don't reach them.
void DescriberStep::ProduceStepTexts(const StepTextContext& context,
                                     const LanguageSpecificFixup* fixup, bool with_voice,
                                     bool with_notes) {
  FormatStepMarkup(WithKindAndMode(context, kFullText, context.mode), with_notes,
                   &instruction_markup_);
  FormatShortStepMarkup(WithKindAndMode(context, kShortText, context.mode),
                        &short_instruction_markup_);
  if (with_voice) {
    // Voice texts are made without notes, even when the display text has them.
    FormatStepMarkup(WithKindAndMode(context, kFullText, kVoiceMode), false, &voice_instruction_);
    FormatShortStepMarkup(WithKindAndMode(context, kShortText, kVoiceMode),
                          &short_voice_instruction_);
    if (GetManeuver() == kManeuverDestination) {
      const StepTextContext voice = WithKindAndMode(context, kFullText, kVoiceMode);
      DestinationApproachMarkup(voice, &destination_approach_voice_);
      DestinationArrivalMarkup(voice, &destination_arrival_voice_);
      DestinationTitleMarkup(voice, &destination_title_voice_);
    }
  }
  // An empty short text means that it equals the full one. The comparison comes before the fixup,
  // while both are still as rendered, and saves fixing the same text twice.
  if (short_instruction_markup_ == instruction_markup_) short_instruction_markup_.clear();
  if (fixup != nullptr) {
    fixup->FixupStepText(&instruction_markup_, false);
    if (!short_instruction_markup_.empty()) fixup->FixupStepText(&short_instruction_markup_, false);
    if (with_voice) {
      // Both voice texts are still unfixed here. Fixing the full one first would make equal texts
      // look different and keep the duplicate.
      if (short_voice_instruction_ == voice_instruction_) {
        short_voice_instruction_.clear();
      } else {
        fixup->FixupStepText(&short_voice_instruction_, true);
      }
      fixup->FixupStepText(&voice_instruction_, true);
    }
  }
  // Comes after the fixup, which may need these tags to find the names, and also runs when there
  // is no fixup. The display texts keep their other markup; only the voice texts below become
  // plain text.
  StripNameFixupTags(&instruction_markup_);
  if (!short_instruction_markup_.empty()) StripNameFixupTags(&short_instruction_markup_);
  for (std::string* voice :
       {&voice_instruction_, &short_voice_instruction_, &destination_approach_voice_,
        &destination_arrival_voice_, &destination_title_voice_}) {
    if (!voice->empty()) MarkupToPlainText(voice);
  }
  texts_done_ = true;
}

// The stable sort after each insertion keeps equal types in the order they were added: adding
// types 4, 1 and 4 gives 1, 4, 4, with the earlier 4 still ahead.
void DescriberStep::AddNote(uint32_t type, bool important, uint32_t side, const std::string& text) {
  if (notes_ == nullptr) notes_ = std::make_unique<std::vector<StepNote>>();
  StepNote note;
  note.type = type;
  note.important = important;
  note.side = side;
  note.text = text;
  notes_->push_back(std::move(note));
  std::stable_sort(notes_->begin(), notes_->end(),
                   [](const StepNote& a, const StepNote& b) { return a.type < b.type; });
}

// Stores only the pointer, so `names` must live as long as the step's components are read.
void DescriberStep::AddExtraComponent(const SegmentNameSet* names, uint32_t kind) {
  StepComponent component;
  component.kind = kind;
  component.names = names;
  extra_components_.push_back(component);
}

std::string DescriberStep::ExitOrdinalText() const {
  const int32_t exit = attributes_.exit_number();
  std::string out;
  // Exit 3 takes entry 2, Message(40). Exit 0 or 6 falls outside the table and leaves the text
  // empty.
  if (exit >= 1 && exit <= 5) AppendMessage(kExitOrdinals[exit - 1], {}, &out);
  return out;
}

std::string DescriberStep::RoadTextOf(const SegmentNameSet& names,
                                      const StepTextContext& context) const {
  return RoadText(names, localization_, context);
}

std::string DescriberStep::SignpostText(const RoadNameSet& signpost,
                                        const StepTextContext& context) const {
  return signpost.names.empty() ? std::string()
                                : IntersectionList(signpost, localization_, context);
}

// The guard and the selection mode belong together: mode 0 goes with names without flag 8, mode 1
// in DestinationSignText with names that have it, and mode 2 takes both.
std::string DescriberStep::RouteSignText(const StepTextContext& context) const {
  return HasNameWithoutFlag8(sign_record_) ? SignpostList(sign_record_, localization_, context, 0)
                                           : std::string();
}

std::string DescriberStep::DestinationSignText(const StepTextContext& context) const {
  return HasNameWithFlag8(sign_record_) ? SignpostList(sign_record_, localization_, context, 1)
                                        : std::string();
}

std::string DescriberStep::AllSignText(const StepTextContext& context) const {
  return IsEmpty(sign_record_) ? std::string()
                               : SignpostList(sign_record_, localization_, context, 2);
}

// The local name check comes first so that two unnamed roads, whose chosen names could both be
// empty, don't count as the same road.
bool DescriberStep::StaysOn(const SegmentNameSet& from, const SegmentNameSet& to) const {
  return !HasNoLocalName(from) && ChosenNamesEqual(from, localization_, to);
}

bool DescriberStep::HasPlainName(const SegmentNameSet& names) const {
  return !ChooseNames(names, LanguageOf(localization_), kExitNumbersOnly, nullptr).empty();
}

void DescriberStep::AddNamesComponent(const SegmentNameSet* names, uint32_t kind,
                                      std::vector<StepComponent>* out) const {
  StepComponent component;
  component.kind = kind;
  component.names = names;
  out->push_back(component);
}

void DescriberStep::AddSignpostComponent(const RoadNameSet* signpost,
                                         std::vector<StepComponent>* out) const {
  StepComponent component;
  component.kind = kSignpostComponent;
  component.intersection = signpost;
  out->push_back(component);
}

// Turn types 1 to 3 have a base angle of 135, 90 or 45, which is mirrored to 360 minus that angle
// when side and driving side disagree. With turn type 2 and `driving_side` true, a right turn
// gives 90 and any other side 270. The value 361 lies outside the circle, so it can't be confused
// with the 360 of type 5.
int32_t ComputeExitAngle(const ManeuverAttributes& attributes, bool driving_side) {
  const int t = static_cast<int>(attributes.turn_type());
  const bool r = (attributes.side() == ManeuverAttributes::SIDE_RIGHT) == driving_side;
  switch (t) {
    case 0:
    case 6:
      return 180;
    case 1:
      return r ? 135 : 225;
    case 2:
      return r ? 90 : 270;
    case 3:
      return r ? 45 : 315;
    case 5:
      return 360;
    default:  // 4 and anything above 6
      return 361;
  }
}

// The 5 is the length of the searched text, so the attribute lands directly behind the tag name
// and must bring its own leading space. Markup without a turn tag stays unchanged.
void InsertTurnAttribute(const std::string& attribute, std::string* markup) {
  const size_t at = markup->find("<turn");
  if (at != std::string::npos) markup->insert(at + 5, attribute);
}

uint32_t HeadingOfBearing(double bearing_radians) {
  // Exact comparison works because the marker is a constant that is passed on unchanged; a full
  // turn of exactly 2π therefore also reads as unknown.
  if (bearing_radians == kNoBearing) return 0;
  const double degrees = bearing_radians * 57.29577951308232;
  // The added 22.5 centers each 45 degree sector on its heading, and the 360 lifts small negative
  // bearings above zero before truncation. The cast applies to the sum, then the integer division:
  // 350 degrees gives 732 / 45 = 16, sector 0, heading 1 (north); 90 degrees gives 472 / 45 = 10,
  // sector 2, heading 3 (east).
  int32_t sector = static_cast<int32_t>(degrees + 22.5 + 360) / 45 % 8;
  // The remainder of a negative number is negative or zero in C++, so bearings far below zero need
  // this to stay within 1 to 8.
  if (sector < 0) sector += 8;
  return static_cast<uint32_t>(sector) + 1;
}

// Heading 0 gives HEADING_UNKNOWN with no word inside; a value above 8 leaves both the attribute
// and the word empty.
void AppendHeadingMarkup(Localization* localization, uint32_t heading, std::string* out) {
  *out += "<direction dir='";
  if (heading <= 8) *out += kHeadingNames[heading];
  *out += "'>";
  if (heading >= 1 && heading <= 8) *out += MessageText(localization, kHeadingWords[heading - 1]);
  *out += "</direction>";
}

// Without a formatter the element still carries its meters and only its text is empty, so the
// result itself is never empty. TollZoneDescriberText relies on that to tell a given distance from
// none.
std::string DistanceMarkup(DistanceFormatter* formatter, int32_t meters) {
  std::string text;
  if (formatter != nullptr) formatter->FormatDistanceText(meters, &text);
  return "<distance meters='" + std::to_string(meters) + "'>" + text + "</distance>";
}

// Takes all kinds of names and localizes exits among them, unlike the exit and interchange lists
// below, which choose exit numbers only and differ from each other just in their tags.
std::string RoadList(const SegmentNameSet& names, Localization* localization,
                     const StepTextContext& context) {
  return NameList(ChooseNames(names, LanguageOf(localization), kAllNames, &context), "roadlist",
                  "road", true, localization, context);
}

std::string ExitList(const SegmentNameSet& names, Localization* localization,
                     const StepTextContext& context) {
  return NameList(ChooseNames(names, LanguageOf(localization), kExitNumbersOnly, &context),
                  "exitlist", "exit", false, localization, context);
}

std::string InterchangeList(const SegmentNameSet& names, Localization* localization,
                            const StepTextContext& context) {
  return NameList(ChooseNames(names, LanguageOf(localization), kExitNumbersOnly, &context),
                  "interchangelist", "interchange", false, localization, context);
}

std::string IntersectionList(const RoadNameSet& names, Localization* localization,
                             const StepTextContext& context) {
  NameSet chosen;
  ChooseRoadNames(names, localization, &chosen);
  return NameList(chosen, "intersectionlist", "intersection", false, localization, context);
}

// Builds its own formatter instead of using NameList, so the exit setting stays at the formatter's
// default. Modes 0, 1 and 2 stand for route, destination and all entries.
std::string SignpostList(const StepNameSet& signs, Localization* localization,
                         const StepTextContext& context, int mode) {
  RoadNameFormatter formatter(localization, context);
  formatter.set_escape(true);
  std::string out;
  FormatNameListMarkup(formatter, "signlist", "sign",
                       SelectNames(signs, LanguageOf(localization), mode), &out);
  return out;
}

std::string RoadText(const SegmentNameSet& names, Localization* localization,
                     const StepTextContext& context) {
  return HasNoLocalName(names) ? std::string() : RoadList(names, localization, context);
}

// A distance below 1 meter counts as none, and then the road isn't considered in choosing the
// message. On entering, 500 meters with a named road selects Message(12326), 500 meters without
// one Message(12324), and 0 meters Message(12325). Both arguments are passed in every case, so the
// distance is always the first and the road the second, even when empty.
void TollZoneDescriberText::Instruction(const StepTextContext& context, std::string* out) {
  const std::string road = RoadText(names_, localization_, context);
  const std::string distance = distance_meters_ >= 1
                                   ? DistanceMarkup(context.distance_formatter, distance_meters_)
                                   : std::string();
  const DescriberMessage* message;
  if (distance.empty()) {
    message = entering_ ? &kEnteringTollZone : &kLeavingTollZone;
  } else if (!road.empty()) {
    message = entering_ ? &kEnteringTollZoneInAt : &kLeavingTollZoneInAt;
  } else {
    message = entering_ ? &kEnteringTollZoneIn : &kLeavingTollZoneIn;
  }
  *out += FormatMessage(MessageText(localization_, *message), {distance, road});
}

}  // namespace wendric
