// A test-only step with the maneuver, distance, duration and spoken texts
// the test gives, for the guidance rules that read only those.
#ifndef VZD_OFFLINE_ROUTING_DESCRIBER_TESTING_GUIDANCE_STEP_H_
#define VZD_OFFLINE_ROUTING_DESCRIBER_TESTING_GUIDANCE_STEP_H_

#include <stdint.h>

#include <memory>
#include <string>

#include "offline/routing/describer/describer_step.h"

namespace wendric {

struct GuidanceStepSpec {
  uint32_t maneuver = 3;
  int turn_type = 2;
  int side = 1;
  int exit_number = 0;
  uint32_t heading = 0;
  double meters = 1000;
  double seconds = 100;
  std::string text;        // full instruction; "<maneuver name> <meters>" when empty
  std::string short_text;  // the full one when empty
  StepNameSet sign_record;
};

class GuidanceStep : public DescriberStep {
 public:
  GuidanceStep(Localization* localization, const GuidanceStepSpec& spec);
  void Instruction(const StepTextContext& context, std::string* out) override;
  void ShortInstruction(const StepTextContext& context, std::string* out) override;
  uint32_t GetManeuver() const override { return spec_.maneuver; }
  bool AllowsSignpostNote() const override { return false; }

 private:
  GuidanceStepSpec spec_;
};

// Made and given its texts; destination steps are real ones.
std::unique_ptr<DescriberStep> MakeGuidanceStep(Localization* localization,
                                                const GuidanceStepSpec& spec);

}  // namespace wendric

#endif  // VZD_OFFLINE_ROUTING_DESCRIBER_TESTING_GUIDANCE_STEP_H_
