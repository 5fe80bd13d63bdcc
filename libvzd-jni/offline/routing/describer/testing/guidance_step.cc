/*
 * MakeGuidanceStep turns a spec into a finished step: it picks the class, sets length and
 * duration, and only then has the texts produced. GuidanceStep's text overrides append strings
 * from its own copy of the spec, so the caller need not keep the spec alive.
 */
#include "offline/routing/describer/testing/guidance_step.h"

#include "offline/routing/describer/roundabout_steps.h"

namespace wendric {

GuidanceStep::GuidanceStep(Localization* localization, const GuidanceStepSpec& spec)
    : DescriberStep(localization, ManeuverAttributes(), spec.sign_record), spec_(spec) {
  attributes_.set_turn_type(static_cast<ManeuverAttributes_TurnType>(spec.turn_type));
  attributes_.set_side(static_cast<ManeuverAttributes_Side>(spec.side));
  // 0 means no exit, and the field then stays unset.
  if (spec.exit_number != 0) attributes_.set_exit_number(spec.exit_number);
  heading_ = spec.heading;
  // Filled into the step's own copy, so ShortInstruction's fallback finds it too. The cast drops
  // the fraction: 1999.9 meters reads 1999.
  if (spec_.text.empty()) {
    spec_.text = std::string(ManeuverName(spec.maneuver)) + " " +
                 std::to_string(static_cast<long long>(spec.meters));
  }
}

void GuidanceStep::Instruction(const StepTextContext&, std::string* out) { *out += spec_.text; }

void GuidanceStep::ShortInstruction(const StepTextContext&, std::string* out) {
  *out += spec_.short_text.empty() ? spec_.text : spec_.short_text;
}

std::unique_ptr<DescriberStep> MakeGuidanceStep(Localization* localization,
                                                const GuidanceStepSpec& spec) {
  std::unique_ptr<DescriberStep> step;
  if (spec.maneuver == kManeuverDestination) {
    step = std::make_unique<DestinationStep>(localization, spec.sign_record);
  } else {
    step = std::make_unique<GuidanceStep>(localization, spec);
  }
  step->set_length_meters(spec.meters);
  step->set_duration_seconds(spec.seconds);
  StepTextContext context;
  step->ProduceStepTexts(context, nullptr, true, false);
  return step;
}

}  // namespace wendric
