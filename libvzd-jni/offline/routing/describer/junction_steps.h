// The steps at highway junctions: taking a ramp on or off, passing an
// interchange, keeping to one side or forking, and merging.
#ifndef VZD_OFFLINE_ROUTING_DESCRIBER_JUNCTION_STEPS_H_
#define VZD_OFFLINE_ROUTING_DESCRIBER_JUNCTION_STEPS_H_

#include <string>
#include <vector>

#include "offline/routing/describer/describer_step.h"

namespace wendric {

class RampStep : public DescriberStep {
 public:
  // `far_side`: the ramp leaves on the side away from the usual one; its side
  // then goes into an empty turn element instead of the text.
  RampStep(Localization* localization, const SegmentNameSet& ramp_names,
           const SegmentNameSet& to_names, const ManeuverAttributes& attributes, bool far_side,
           const StepNameSet& sign_record);
  void CollectComponents(std::vector<StepComponent>* out) const override;
  void AppendTurnTag(std::string* out) override;
  bool AllowsSignpostNote() const override { return false; }
  // Puts " type='SLIGHT'" or " type='SHARP'" into the first turn element.
  virtual void DecorateTurnTag(std::string* markup);

  void set_merge_follows(bool on) { merge_follows_ = on; }

 protected:
  // 0 " on the left", 1 " on the right", 2 nothing: the column of the
  // three-entry message tables.
  int SidePhraseIndex() const;
  // The route sign text when no merge follows, else empty.
  std::string RampRouteText(const StepTextContext& context) const;
  // The destination sign text when the record has entries; without them the
  // road reached when no merge follows.
  std::string RampDestinationText(const StepTextContext& context) const;

  SegmentNameSet ramp_names_;
  SegmentNameSet to_names_;
  bool merge_follows_ = false;
  bool far_side_;
};

class OnRampStep : public RampStep {
 public:
  using RampStep::RampStep;
  void Instruction(const StepTextContext& context, std::string* out) override;
  void ShortInstruction(const StepTextContext& context, std::string* out) override;
  uint32_t GetManeuver() const override { return ManeuverAttributes::ON_RAMP; }
  void FormatStepMarkup(const StepTextContext& context, bool with_notes, std::string* out) override;
  void CollectComponents(std::vector<StepComponent>* out) const override;

  void set_signpost(const RoadNameSet& signpost) { signpost_ = signpost; }

 private:
  // The turn phrase index, or -1 for the plain forms.
  int TurnForm() const;

  RoadNameSet signpost_;
};

class OffRampStep : public RampStep {
 public:
  using RampStep::RampStep;
  void Instruction(const StepTextContext& context, std::string* out) override;
  void ShortInstruction(const StepTextContext& context, std::string* out) override;
  uint32_t GetManeuver() const override { return ManeuverAttributes::OFF_RAMP; }
  void FormatStepMarkup(const StepTextContext& context, bool with_notes, std::string* out) override;

  void set_has_exit_number(bool on) { has_exit_number_ = on; }
  void set_stays_on_road(bool on) { stays_on_road_ = on; }

 private:
  // The exit number text N and the junction text J.
  std::string ExitNumberText(const StepTextContext& context) const;

  bool has_exit_number_ = false;
  bool stays_on_road_ = false;
};

class InterchangeStep : public DescriberStep {
 public:
  InterchangeStep(Localization* localization, const SegmentNameSet& interchange_names,
                  const ManeuverAttributes& attributes, const StepNameSet& sign_record);
  void Instruction(const StepTextContext& context, std::string* out) override;
  // Reported as an off-ramp.
  uint32_t GetManeuver() const override { return ManeuverAttributes::OFF_RAMP; }
  bool AllowsSignpostNote() const override { return false; }

 private:
  SegmentNameSet interchange_names_;
  bool has_interchange_name_;
};

class KeepOrForkStep : public DescriberStep {
 public:
  // `on_ramp`: the maneuver's end segment is a ramp.
  KeepOrForkStep(Localization* localization, const ManeuverAttributes& attributes,
                 const SegmentNameSet& from_names, const SegmentNameSet& to_names,
                 const SegmentNameSet& later_names, const StepNameSet& sign_record, bool fork,
                 bool on_ramp);
  void Instruction(const StepTextContext& context, std::string* out) override;
  void ShortInstruction(const StepTextContext& context, std::string* out) override;
  uint32_t GetManeuver() const override {
    return fork_ ? ManeuverAttributes::FORK : ManeuverAttributes::TURN;
  }
  void CollectComponents(std::vector<StepComponent>* out) const override;
  bool AllowsSignpostNote() const override { return false; }

  void set_merge_follows(bool on) { merge_follows_ = on; }

 private:
  // The row of the message tables: fork or keep, left or right; -1 without
  // a side.
  int Form() const;

  SegmentNameSet from_names_;
  SegmentNameSet to_names_;
  SegmentNameSet later_names_;
  bool fork_;
  bool on_ramp_;
  bool merge_follows_ = false;
};

class MergeStep : public DescriberStep {
 public:
  MergeStep(Localization* localization, const SegmentNameSet& names,
            const StepNameSet& sign_record);
  void Instruction(const StepTextContext& context, std::string* out) override;
  uint32_t GetManeuver() const override { return ManeuverAttributes::MERGE; }
  void CollectComponents(std::vector<StepComponent>* out) const override;
  bool AllowsSignpostNote() const override { return true; }

 private:
  SegmentNameSet names_;
};

}  // namespace wendric

#endif  // VZD_OFFLINE_ROUTING_DESCRIBER_JUNCTION_STEPS_H_
