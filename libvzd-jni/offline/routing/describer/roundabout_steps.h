// The steps at roundabouts, on ferries and trains, and the arrival at the
// destination.
#ifndef VZD_OFFLINE_ROUTING_DESCRIBER_ROUNDABOUT_STEPS_H_
#define VZD_OFFLINE_ROUTING_DESCRIBER_ROUNDABOUT_STEPS_H_

#include <string>
#include <vector>

#include "offline/routing/describer/describer_step.h"

namespace wendric {

// Holds what the three roundabout steps share: the country's wording and an option that is off at
// first. The option isn't a constructor argument, so it has to be set before the turn tag, side or
// severity is asked for.
class RoundaboutStep : public DescriberStep {
 public:
  // `country_code` of the maneuver segment decides between the roundabout
  // and traffic-circle wordings.
  RoundaboutStep(Localization* localization, const ManeuverAttributes& attributes,
                 const std::string& country_code, const StepNameSet& sign_record);
  bool AllowsSignpostNote() const override { return false; }

  // Read on each call, so it takes effect at once. It lets the exit step and the enter-and-exit
  // step write their turn tag; in the latter it also changes severity and side and makes
  // HasExitAngle true.
  void set_option_flag(bool on) { option_flag_ = on; }
  bool traffic_circle() const { return traffic_circle_; }

 protected:
  // The traffic-circle message of a pair, else the roundabout one.
  const DescriberMessage& Wording(const DescriberMessage (&pair)[2]) const {
    // The parameter is a reference to an array of exactly two, so a pair of another length doesn't
    // compile. The result refers into the pair passed in, which must therefore outlive its use, as
    // the namespace-level constants do.
    return pair[traffic_circle_ ? 0 : 1];
  }
  // Route signs when the record has any, else the road text of `exit_names`.
  std::string RampText(const SegmentNameSet& exit_names, const StepTextContext& context) const;

  bool option_flag_ = false;
  bool traffic_circle_;
};

class RoundaboutEnterStep : public RoundaboutStep {
 public:
  RoundaboutEnterStep(Localization* localization, const std::string& country_code,
                      const SegmentNameSet& approach_names, const SegmentNameSet& roundabout_names,
                      const StepNameSet& sign_record);
  void Instruction(const StepTextContext& context, std::string* out) override;
  uint32_t GetManeuver() const override { return ManeuverAttributes::ROUNDABOUT_ENTER; }
  void CollectComponents(std::vector<StepComponent>* out) const override;

 private:
  // Empty when the roundabout has the approach road's names.
  SegmentNameSet names_;
};

class RoundaboutExitStep : public RoundaboutStep {
 public:
  RoundaboutExitStep(Localization* localization, const std::string& country_code,
                     const SegmentNameSet& exit_names, const StepNameSet& sign_record,
                     const ManeuverAttributes& attributes, bool on_ramp);
  void Instruction(const StepTextContext& context, std::string* out) override;
  void ShortInstruction(const StepTextContext& context, std::string* out) override;
  uint32_t GetManeuver() const override { return ManeuverAttributes::ROUNDABOUT_EXIT; }
  void CollectComponents(std::vector<StepComponent>* out) const override;
  void AppendTurnTag(std::string* out) override;

 private:
  // Checked ahead of the names in both text methods: on a ramp the ramp messages apply even when
  // the exit road has a name.
  bool on_ramp_;
  SegmentNameSet exit_names_;
};

// One step for going in and coming out. It needs the names of both roads, since "stay on" is said
// when the exit road continues the approach road.
class RoundaboutEnterAndExitStep : public RoundaboutStep {
 public:
  RoundaboutEnterAndExitStep(Localization* localization, const std::string& country_code,
                             const SegmentNameSet& approach_names, const SegmentNameSet& exit_names,
                             const ManeuverAttributes& attributes, bool on_ramp,
                             const StepNameSet& sign_record, bool driving_side);
  void Instruction(const StepTextContext& context, std::string* out) override;
  void ShortInstruction(const StepTextContext& context, std::string* out) override;
  uint32_t GetManeuver() const override { return ManeuverAttributes::ROUNDABOUT_ENTER_AND_EXIT; }
  void CollectComponents(std::vector<StepComponent>* out) const override;
  uint32_t TurnSeverity() const override;
  uint32_t TurnSide() const override;
  // The angle itself is set in the constructor; this just tells whether it is to be used.
  bool HasExitAngle() const override { return option_flag_; }
  void AppendTurnTag(std::string* out) override;

 private:
  // Turn type 6: straight across.
  bool straight() const { return turn_type() == 6; }

  SegmentNameSet from_names_;
  SegmentNameSet exit_names_;
  bool on_ramp_;
  // Used twice: for the exit angle at construction and again in TurnSide, which is why it is kept.
  // True stands for the right side there.
  bool driving_side_;
};

class FerryStep : public DescriberStep {
 public:
  // `is_ferry` is false for a train; `destination` is plain text.
  FerryStep(Localization* localization, const SegmentNameSet& names, const StepNameSet& sign_record,
            bool is_ferry, const std::string& destination);
  void Instruction(const StepTextContext& context, std::string* out) override;
  void ShortInstruction(const StepTextContext& context, std::string* out) override;
  uint32_t GetManeuver() const override {
    // A train stays FERRY_TRAIN even if its name contains "ferry"; the name affects the wording of
    // ferries alone.
    return is_ferry_ ? ManeuverAttributes::FERRY : ManeuverAttributes::FERRY_TRAIN;
  }
  void CollectComponents(std::vector<StepComponent>* out) const override;
  bool AllowsSignpostNote() const override { return true; }

 private:
  SegmentNameSet names_;
  bool is_ferry_;
  // A ferry whose shown name already says "ferry".
  bool name_says_ferry_ = false;
  // Kept unescaped, since Instruction escapes it on each use. Text that is already escaped would
  // be escaped twice, and its entities would show up in the output.
  std::string destination_;
};

// The step after the last maneuver; its texts are fixed.
class DestinationStep : public DescriberStep {
 public:
  DestinationStep(Localization* localization, const StepNameSet& sign_record);
  void Instruction(const StepTextContext& context, std::string* out) override;
  // These three append like Instruction and leave what the string already holds in place.
  void DestinationApproachText(const StepTextContext& context, std::string* out) override;
  void DestinationArrivalText(const StepTextContext& context, std::string* out) override;
  void DestinationTitleText(const StepTextContext& context, std::string* out) override;
  uint32_t GetManeuver() const override { return kManeuverDestination; }
  bool AllowsSignpostNote() const override { return true; }
};

}  // namespace wendric

#endif  // VZD_OFFLINE_ROUTING_DESCRIBER_ROUNDABOUT_STEPS_H_
