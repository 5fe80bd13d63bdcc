// The cues of a step (the names and signs it refers to, shown and spoken by
// the client) and the guidance events written into a piece's steps.
#ifndef VZD_OFFLINE_ROUTING_DESCRIBER_STEP_CUES_H_
#define VZD_OFFLINE_ROUTING_DESCRIBER_STEP_CUES_H_

#include <stdint.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "offline/routing/describer/describer_step.h"
#include "offline/routing/describer/guidance_events.h"
#include "offline/routing/describer/road_name_formatter.h"
#include "wendric/shared/describer/proto/describer_protos.sx.h"
#include "wireless/qestral/proto/directions_step.sx.h"
#include "wireless/qestral/proto/directions_trip.sx.h"

namespace wendric {

// One name a cue shows, with the flags of its source and two further texts
// (each may be empty).
struct CueItem {
  const ParsedName* name = nullptr;
  uint32_t flags = 0;
  std::string destination_text;
  std::string second_text;
};

class StepCueBuilder {
 public:
  // With `spoken` the cues also carry the names as spoken.
  StepCueBuilder(Localization* localization, bool spoken);
  virtual ~StepCueBuilder() = default;

  // `role` is the kind of the step component the items come from.
  virtual void Build(uint32_t role, const std::vector<CueItem>& items) = 0;

  Localization* localization() const { return localization_; }

 protected:
  std::string Plain(const ParsedName& name) const;
  std::string Alternate(const ParsedName& name) const;
  // Empty without the spoken renderer.
  std::string Spoken(const ParsedName& name) const;

 private:
  Localization* localization_;
  std::unique_ptr<RoadNameFormatter> plain_renderer_;
  std::unique_ptr<RoadNameFormatter> alternate_renderer_;
  std::unique_ptr<RoadNameFormatter> spoken_renderer_;
};

// Hands the cue items of every component of the finished step to the
// builder, in component order.
void AddStepCues(StepCueBuilder* builder, const DescriberStep& step);

// The cue items of one component; none when it lacks its data.
std::vector<CueItem> CueItemsOf(const StepComponent& component, Localization* localization);

class GuidanceEventBuilder {
 public:
  virtual ~GuidanceEventBuilder() = default;
  virtual void Build(const std::vector<GuidanceEvent>& events) = 0;
};

}  // namespace wendric

namespace carmo_vzd_offline {
namespace routing {

class TarvexStepCueBuilder : public wendric::StepCueBuilder {
 public:
  // The step is not owned.
  TarvexStepCueBuilder(wendric::Localization* localization, bool spoken,
                       carmo_tarvex::directions::Step* step)
      : StepCueBuilder(localization, spoken), step_(step) {}
  // Appends a cue per item; a role without a cue type ends the list.
  void Build(uint32_t role, const std::vector<wendric::CueItem>& items) override;

 private:
  carmo_tarvex::directions::Step* step_;
};

class TarvexGuidanceEventBuilder : public wendric::GuidanceEventBuilder {
 public:
  // The path is not owned.
  explicit TarvexGuidanceEventBuilder(carmo_tarvex::directions::Path* path) : path_(path) {}
  // Each event goes to the step of its index counted through the step
  // groups; an index past the last step goes to the last step.
  void Build(const std::vector<wendric::GuidanceEvent>& events) override;

 private:
  carmo_tarvex::directions::Path* path_;
};

// Whether guidance is built for a piece through these countries:
// `guidance_countries` is "ALL" or codes separated by commas (blanks around a
// code ignored), and every country must equal one of its codes.
bool AllCountriesAllowed(const std::string& guidance_countries,
                         const std::set<std::string>& countries);

// The piece's guidance events, generated over its finished steps (the
// destination step last) and written into `path`'s steps, when the
// configuration allows every country of the piece. `guidance_context` is the
// describer's voice context for guidance.
void BuildGuidanceEvents(const wendric::StepList& steps,
                         const wendric::StepTextContext& guidance_context,
                         wendric::Localization* localization,
                         const wendric::PDataDescriberConfig& config,
                         const std::set<std::string>& countries,
                         carmo_tarvex::directions::Path* path);

}  // namespace routing
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_ROUTING_DESCRIBER_STEP_CUES_H_
