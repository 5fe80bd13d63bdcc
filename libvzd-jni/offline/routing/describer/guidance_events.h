// Spoken guidance of a described route: for every step an announcement
// before its maneuver, one at it and a continue-for announcement after it,
// then merged, silenced and adapted for maneuvers that follow closely, long
// stretches before exits and roundabouts.
#ifndef VZD_OFFLINE_ROUTING_DESCRIBER_GUIDANCE_EVENTS_H_
#define VZD_OFFLINE_ROUTING_DESCRIBER_GUIDANCE_EVENTS_H_

#include <stdint.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "offline/routing/describer/describer_step.h"
#include "offline/routing/describer/localization.h"
#include "offline/routing/describer/spoken_distance.h"
#include "offline/routing/describer/step_text_context.h"

namespace wendric {

// Maneuver kinds the guidance rules name; the others are in describer_step.h.
constexpr uint32_t kManeuverTurn = 3;
constexpr uint32_t kManeuverUTurn = 4;
constexpr uint32_t kManeuverOnRamp = 5;
constexpr uint32_t kManeuverOffRamp = 6;
constexpr uint32_t kManeuverFork = 7;
constexpr uint32_t kManeuverMerge = 8;
constexpr uint32_t kManeuverRoundaboutEnter = 9;
constexpr uint32_t kManeuverRoundaboutExit = 10;
constexpr uint32_t kManeuverRoundaboutEnterAndExit = 11;
constexpr uint32_t kManeuverStraight = 12;
constexpr uint32_t kManeuverFerry = 13;
constexpr uint32_t kManeuverFerryTrain = 14;

using GuidanceEventType = int32_t;
constexpr GuidanceEventType kPrepare = 0;
constexpr GuidanceEventType kExecute = 1;
constexpr GuidanceEventType kContinue = 2;

struct GuidanceEvent {
  bool is_combined = false;  // an execute event that absorbed the next maneuver
  int32_t trigger_distance_meters = 0;
  int32_t trigger_time_seconds = 0;
  int32_t offset_meters = 0;  // negative before the maneuver
  GuidanceEventType type = kPrepare;
  const DescriberStep* step = nullptr;
  int32_t step_index = 0;  // in the route's step list
  bool has_text = false;
  std::string text;
};

using StepList = std::vector<std::unique_ptr<DescriberStep>>;

// DESTINATION for no step, FORK for a keep turn, else the step's maneuver.
uint32_t EffectiveManeuver(const DescriberStep* step);
// The code of the event's maneuver that the client announces; -1 for none.
int32_t ManeuverCode(const GuidanceEvent& event);

class GuidanceEventGenerator {
 public:
  virtual ~GuidanceEventGenerator() = default;
  // `region_codes`: the countries the route passes through.
  virtual std::vector<GuidanceEvent> Generate(const std::set<std::string>& region_codes) = 0;
  virtual int32_t ReservedValue() const = 0;
};

class VehicularGuidanceEventGenerator : public GuidanceEventGenerator {
 public:
  // Nothing is owned. The context's distance formatter picks the unit
  // system; a context without one speaks metric distances.
  VehicularGuidanceEventGenerator(const StepList* steps, const StepTextContext* text_context,
                                  Localization* localization, int32_t execute_distance_meters,
                                  int32_t execute_time_seconds);

  std::vector<GuidanceEvent> Generate(const std::set<std::string>& region_codes) override;
  int32_t ReservedValue() const override { return 30; }

  const StepTextContext* text_context() const { return text_context_; }
  Localization* localization() const { return localization_; }
  const carmo_directions::SpokenDistanceConverter* distance_converter() const {
    return distance_converter_;
  }

 private:
  bool IsShortStep(int32_t duration, int32_t distance, uint32_t maneuver) const;
  void AddStepEvents(int32_t i, const std::set<std::string>& region_codes,
                     std::vector<GuidanceEvent>* events) const;

  const StepList* steps_;
  const StepTextContext* text_context_;
  Localization* localization_;
  int32_t execute_distance_meters_;
  int32_t execute_time_seconds_;
  const carmo_directions::SpokenDistanceConverter* distance_converter_;
};

class DrivingGuidanceEventGenerator : public VehicularGuidanceEventGenerator {
 public:
  DrivingGuidanceEventGenerator(const StepList* steps, const StepTextContext* text_context,
                                Localization* localization, int32_t execute_time_seconds)
      : VehicularGuidanceEventGenerator(steps, text_context, localization, 100,
                                        execute_time_seconds) {}
};

}  // namespace wendric

#endif  // VZD_OFFLINE_ROUTING_DESCRIBER_GUIDANCE_EVENTS_H_
