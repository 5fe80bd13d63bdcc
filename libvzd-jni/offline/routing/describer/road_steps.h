// The steps of travel along ordinary roads: departing, a road's name
// changing, going straight on, turning and turning back.
#ifndef VZD_OFFLINE_ROUTING_DESCRIBER_ROAD_STEPS_H_
#define VZD_OFFLINE_ROUTING_DESCRIBER_ROAD_STEPS_H_

#include <string>
#include <vector>

#include "offline/routing/describer/describer_step.h"

namespace wendric {

// The index of a (turn type 1 slight, 2 plain, 3 sharp; side 1 left, 2
// right) pair in the six-entry tables of turn messages; -1 for any other.
int TurnPhraseIndex(int turn_type, int side);

// Words a departure from whichever of heading, road and toward name are known. There is no short
// form of its own; the tests expect the same message for both kinds of text.
class DepartStep : public DescriberStep {
 public:
  // `start_angle` is a bearing in radians, kNoBearing when unknown.
  DepartStep(Localization* localization, double start_angle, const SegmentNameSet& names,
             const SegmentNameSet& toward_names, const StepNameSet& sign_record);
  void Instruction(const StepTextContext& context, std::string* out) override;
  uint32_t GetManeuver() const override { return kManeuverDepart; }
  void CollectComponents(std::vector<StepComponent>* out) const override;
  bool AllowsSignpostNote() const override { return true; }

 private:
  // True when the base class's heading_ is not 0. It is assigned in the constructor body rather
  // than the initializer list, so it holds no value before that.
  bool heading_known_;
  SegmentNameSet names_;
  SegmentNameSet toward_names_;
};

// Tells the traveller that the road goes on under another name. The attributes matter to the
// wording: a TURN can make it say that the old road turns and becomes the new one.
class NameChangeStep : public DescriberStep {
 public:
  NameChangeStep(Localization* localization, const SegmentNameSet& from_names,
                 const SegmentNameSet& to_names, const ManeuverAttributes& attributes,
                 const RoadNameSet& signpost, const StepNameSet& sign_record);
  void Instruction(const StepTextContext& context, std::string* out) override;
  // Stays the same even when the attributes passed in hold TURN.
  uint32_t GetManeuver() const override { return kManeuverNameChange; }
  void CollectComponents(std::vector<StepComponent>* out) const override;
  bool AllowsSignpostNote() const override { return true; }

 private:
  // Worked out from from_names by the constructor. When true, the "turns and becomes" wording is
  // ruled out, whatever the attributes say.
  bool from_has_plain_name_;
  SegmentNameSet from_names_;
  SegmentNameSet to_names_;
  RoadNameSet signpost_;
};

// Takes no attributes from the caller; the base class gets default ones.
class StraightStep : public DescriberStep {
 public:
  StraightStep(Localization* localization, const SegmentNameSet& from_names,
               const SegmentNameSet& to_names, const RoadNameSet& signpost,
               const StepNameSet& sign_record);
  void Instruction(const StepTextContext& context, std::string* out) override;
  uint32_t GetManeuver() const override { return ManeuverAttributes::STRAIGHT; }
  void CollectComponents(std::vector<StepComponent>* out) const override;
  bool AllowsSignpostNote() const override { return true; }

 private:
  // Only compared with to_names_, to tell staying on a road from joining another; the text never
  // names it.
  SegmentNameSet from_names_;
  SegmentNameSet to_names_;
  RoadNameSet signpost_;
};

// The only step here with a separate short text. The attributes must hold a turn type of 1 to 3
// and a side of 1 or 2, or both texts stay empty.
class TurnStep : public DescriberStep {
 public:
  TurnStep(Localization* localization, const ManeuverAttributes& attributes,
           const SegmentNameSet& from_names, const SegmentNameSet& to_names,
           const SegmentNameSet& cross_street, const SegmentNameSet& toward_names,
           const RoadNameSet& signpost, const StepNameSet& sign_record);
  void Instruction(const StepTextContext& context, std::string* out) override;
  void ShortInstruction(const StepTextContext& context, std::string* out) override;
  uint32_t GetManeuver() const override { return ManeuverAttributes::TURN; }
  void CollectComponents(std::vector<StepComponent>* out) const override;
  bool AllowsSignpostNote() const override { return true; }

 private:
  SegmentNameSet from_names_;
  SegmentNameSet to_names_;
  // A fallback in the text, used only when neither a signpost nor the road reached has any, yet
  // handed on as a component in every case.
  SegmentNameSet cross_street_;
  SegmentNameSet toward_names_;
  RoadNameSet signpost_;
};

// Takes its side from driving_side and not from the attributes, so attributes without a side still
// give a left or right U-turn.
class UTurnStep : public DescriberStep {
 public:
  // The U-turn is to the left when `driving_side` is set, else to the right.
  UTurnStep(Localization* localization, const ManeuverAttributes& attributes,
            const SegmentNameSet& cross_street, const SegmentNameSet& after_names,
            const RoadNameSet& signpost, const StepNameSet& sign_record, bool driving_side);
  void Instruction(const StepTextContext& context, std::string* out) override;
  uint32_t GetManeuver() const override { return ManeuverAttributes::UTURN; }
  void FormatStepMarkup(const StepTextContext& context, bool with_notes, std::string* out) override;
  void CollectComponents(std::vector<StepComponent>* out) const override;
  // DecorateTurnTag asks here for the side, so an override of this method changes the markup too.
  uint32_t TurnSide() const override { return driving_side_ ? kSideLeft : kSideRight; }
  bool AllowsSignpostNote() const override { return true; }
  // Puts the side into the first turn element.
  virtual void DecorateTurnTag(std::string* markup);

 private:
  SegmentNameSet cross_street_;
  SegmentNameSet after_names_;
  RoadNameSet signpost_;
  bool driving_side_;
};

}  // namespace wendric

#endif  // VZD_OFFLINE_ROUTING_DESCRIBER_ROAD_STEPS_H_
