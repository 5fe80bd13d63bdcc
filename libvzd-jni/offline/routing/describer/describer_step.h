// The describer's text objects: the base of every text, the non-step texts
// and the step base with the instruction markup it writes around the texts
// of each step kind, its notes and components, headings and the list
// markup of road names, exits, intersections and signs.
//
// Markup: <step maneuver='TURN' meters='124'>...</step> holds the turn tag,
// the instruction, an optional <signpost> and <note type='...'> elements.
// Attribute values are single-quoted; map texts are escaped.
#ifndef VZD_OFFLINE_ROUTING_DESCRIBER_DESCRIBER_STEP_H_
#define VZD_OFFLINE_ROUTING_DESCRIBER_DESCRIBER_STEP_H_

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "offline/routing/describer/distance_formatter.h"
#include "offline/routing/describer/language_fixup.h"
#include "offline/routing/describer/localization.h"
#include "offline/routing/describer/message_format.h"
#include "offline/routing/describer/parsed_name.h"
#include "offline/routing/describer/step_name_sets.h"
#include "offline/routing/describer/step_text_context.h"
#include "wendric/shared/describer/proto/describer_protos.sx.h"

namespace wendric {

// The maneuver a step reports; the values of ManeuverAttributes' maneuver
// type, and these besides.
constexpr uint32_t kManeuverDepart = 1;
constexpr uint32_t kManeuverNameChange = 2;
constexpr uint32_t kManeuverLaneChange = 29;
constexpr uint32_t kManeuverDestination = 30;

// Sides of notes and turns.
constexpr uint32_t kSideLeft = 1;
constexpr uint32_t kSideRight = 2;
constexpr uint32_t kSideNone = 3;

// Component kinds: a step's sign record, its signpost.
constexpr uint32_t kSignRecordComponent = 2;
constexpr uint32_t kSignpostComponent = 7;
// Component kinds of a step's road names: the road the step is on or reaches,
// the road it heads toward, the road it leaves, the crossing road, the road
// reached after a ramp, and the names of a ramp outside the step sequence.
constexpr uint32_t kNamesComponent = 17;
constexpr uint32_t kTowardComponent = 18;
constexpr uint32_t kFollowComponent = 19;  // the road of a continue-to-follow note
constexpr uint32_t kFromComponent = 20;
constexpr uint32_t kCrossStreetComponent = 21;
constexpr uint32_t kAfterRampComponent = 152;
constexpr uint32_t kRampOutOfSequenceComponent = 153;

// Empty for values without a name.
const char* ManeuverName(uint32_t maneuver);
const char* NoteTypeName(uint32_t type);
const char* SideName(uint32_t side);

struct StepNote {
  uint32_t type = 0;
  bool important = false;
  uint32_t side = kSideNone;
  std::string text;  // marked up
};

struct StepComponent {
  uint32_t kind = 0;
  const RoadNameSet* intersection = nullptr;
  const SegmentNameSet* names = nullptr;
  const StepNameSet* signs = nullptr;
};

class DescriberTextBase {
 public:
  explicit DescriberTextBase(Localization* localization) : localization_(localization) {}
  virtual ~DescriberTextBase() = default;

  // Append to `out`.
  virtual void Instruction(const StepTextContext& context, std::string* out) = 0;
  virtual void ShortInstruction(const StepTextContext& context, std::string* out) {
    Instruction(context, out);
  }
  virtual void DestinationApproachText(const StepTextContext&, std::string*) {}
  virtual void DestinationArrivalText(const StepTextContext&, std::string*) {}
  virtual void DestinationTitleText(const StepTextContext&, std::string*) {}
  // Applied to every instruction text right after it is made.
  virtual void FinishText(std::string*) {}

  Localization* localization() const { return localization_; }

 protected:
  // Appends the message's text in the current language with its
  // placeholders filled by `args`, which are already marked up.
  void AppendMessage(const DescriberMessage& message, const std::vector<std::string>& args,
                     std::string* out) const;

  Localization* localization_;
};

// The short instruction for a short context, else the full one; then
// FinishText.
void RenderText(DescriberTextBase* text, const StepTextContext& context, std::string* out);

class DescriberText : public DescriberTextBase {
 public:
  using DescriberTextBase::DescriberTextBase;
  // The full instruction alone in `out`.
  virtual void Render(const StepTextContext& context, std::string* out);
};

class DescriberStep : public DescriberTextBase {
 public:
  DescriberStep(Localization* localization, const ManeuverAttributes& attributes,
                const StepNameSet& sign_record);

  virtual uint32_t GetManeuver() const = 0;
  virtual void FormatStepMarkup(const StepTextContext& context, bool with_notes, std::string* out);
  virtual void FormatShortStepMarkup(const StepTextContext& context, std::string* out);
  virtual void DestinationApproachMarkup(const StepTextContext& context, std::string* out);
  virtual void DestinationArrivalMarkup(const StepTextContext& context, std::string* out);
  virtual void DestinationTitleMarkup(const StepTextContext& context, std::string* out);
  virtual bool UsesExitForm() const { return false; }
  virtual void CollectComponents(std::vector<StepComponent>* out) const;
  virtual uint32_t TurnSeverity() const;
  virtual uint32_t TurnSide() const { return static_cast<uint32_t>(attributes_.side()); }
  virtual bool HasExitAngle() const { return false; }
  virtual int32_t GetExitAngle() const { return exit_angle_; }
  virtual void AppendTurnTag(std::string*) {}
  virtual bool AllowsSignpostNote() const = 0;

  // Makes and stores every text of the step once it is complete.
  void ProduceStepTexts(const StepTextContext& context, const LanguageSpecificFixup* fixup,
                        bool with_voice, bool with_notes);
  // Notes stay sorted by type, in the order added within a type.
  void AddNote(uint32_t type, bool important, uint32_t side, const std::string& text);
  void AddExtraComponent(const SegmentNameSet* names, uint32_t kind);

  const ManeuverAttributes& attributes() const { return attributes_; }
  const StepNameSet& sign_record() const { return sign_record_; }
  double length_meters() const { return length_meters_; }
  void set_length_meters(double meters) { length_meters_ = meters; }
  double duration_seconds() const { return duration_seconds_; }
  void set_duration_seconds(double seconds) { duration_seconds_ = seconds; }
  // Cleared when a maneuver was folded into the step: the road it follows
  // is then no longer named for it.
  bool follow() const { return follow_; }
  void set_follow(bool on) { follow_ = on; }
  uint32_t destination_side() const { return destination_side_; }
  void set_destination_side(uint32_t side) { destination_side_ = side; }
  uint32_t heading() const { return heading_; }
  const std::vector<StepNote>* notes() const { return notes_.get(); }
  void set_junction_wording(bool on) { junction_wording_ = on; }
  void set_in_sequence(bool on) { in_sequence_ = on; }

  // The ordinal markup of the roundabout exit number 1 to 5; empty for any
  // other number.
  std::string ExitOrdinalText() const;

  bool texts_done() const { return texts_done_; }
  const std::string& instruction_markup() const { return instruction_markup_; }
  const std::string& short_instruction_markup() const { return short_instruction_markup_; }
  const std::string& voice_instruction() const { return voice_instruction_; }
  const std::string& short_voice_instruction() const { return short_voice_instruction_; }
  const std::string& destination_approach_voice() const { return destination_approach_voice_; }
  const std::string& destination_arrival_voice() const { return destination_arrival_voice_; }
  const std::string& destination_title_voice() const { return destination_title_voice_; }

 protected:
  void AppendOpeningTag(std::string* out) const;
  int turn_type() const { return static_cast<int>(attributes_.turn_type()); }
  int side() const { return static_cast<int>(attributes_.side()); }

  // Argument texts; each is empty when its source is.
  std::string RoadTextOf(const SegmentNameSet& names, const StepTextContext& context) const;
  std::string SignpostText(const RoadNameSet& signpost, const StepTextContext& context) const;
  // The sign texts of the sign record's route entries, destination entries
  // and all entries.
  std::string RouteSignText(const StepTextContext& context) const;
  std::string DestinationSignText(const StepTextContext& context) const;
  std::string AllSignText(const StepTextContext& context) const;
  // `from` has a local name and is the same road as `to`.
  bool StaysOn(const SegmentNameSet& from, const SegmentNameSet& to) const;
  // The names choose at least one exit number for the language.
  bool HasPlainName(const SegmentNameSet& names) const;
  void AddNamesComponent(const SegmentNameSet* names, uint32_t kind,
                         std::vector<StepComponent>* out) const;
  void AddSignpostComponent(const RoadNameSet* signpost, std::vector<StepComponent>* out) const;

  ManeuverAttributes attributes_;
  uint32_t heading_ = 0;
  int32_t exit_angle_ = -1;
  bool junction_wording_ = false;
  bool in_sequence_ = false;
  StepNameSet sign_record_;
  std::unique_ptr<std::vector<StepNote>> notes_;
  std::vector<StepComponent> extra_components_;
  double length_meters_ = 0;
  double duration_seconds_ = 0;
  bool follow_ = true;
  uint32_t destination_side_ = kSideNone;

 private:
  std::string instruction_markup_;
  std::string short_instruction_markup_;
  std::string voice_instruction_;
  std::string short_voice_instruction_;
  std::string destination_approach_voice_;
  std::string destination_arrival_voice_;
  std::string destination_title_voice_;
  bool texts_done_ = false;
};

// The exit angle of a roundabout in degrees, by the turn type and whether
// the turn side agrees with the driving side; 361 when it has none.
int32_t ComputeExitAngle(const ManeuverAttributes& attributes, bool driving_side);

// Inserts `attribute` right after the first "<turn" of the markup.
void InsertTurnAttribute(const std::string& attribute, std::string* markup);

// Headings: 0 unknown, 1 north, then clockwise to 8 northwest.
uint32_t HeadingOfBearing(double bearing_radians);
void AppendHeadingMarkup(Localization* localization, uint32_t heading, std::string* out);
std::string DistanceMarkup(DistanceFormatter* formatter, int32_t meters);

// List markup of the names chosen for the localization's language; empty when
// nothing is chosen.
std::string RoadList(const SegmentNameSet& names, Localization* localization,
                     const StepTextContext& context);
std::string ExitList(const SegmentNameSet& names, Localization* localization,
                     const StepTextContext& context);
std::string InterchangeList(const SegmentNameSet& names, Localization* localization,
                            const StepTextContext& context);
std::string IntersectionList(const RoadNameSet& names, Localization* localization,
                             const StepTextContext& context);
std::string SignpostList(const StepNameSet& signs, Localization* localization,
                         const StepTextContext& context, int mode);

// The road text of a name set: empty when it has no local name.
std::string RoadText(const SegmentNameSet& names, Localization* localization,
                     const StepTextContext& context);

// The route note of entering or leaving a toll zone.
class TollZoneDescriberText : public DescriberText {
 public:
  TollZoneDescriberText(Localization* localization, bool entering, int32_t distance_meters,
                        const SegmentNameSet& names)
      : DescriberText(localization),
        entering_(entering),
        distance_meters_(distance_meters),
        names_(names) {}
  void Instruction(const StepTextContext& context, std::string* out) override;

 private:
  bool entering_;
  int32_t distance_meters_;
  SegmentNameSet names_;
};

}  // namespace wendric

#endif  // VZD_OFFLINE_ROUTING_DESCRIBER_DESCRIBER_STEP_H_
