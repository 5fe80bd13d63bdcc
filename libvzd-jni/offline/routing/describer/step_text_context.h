// What every text operation of a step is given.
#ifndef VZD_OFFLINE_ROUTING_DESCRIBER_STEP_TEXT_CONTEXT_H_
#define VZD_OFFLINE_ROUTING_DESCRIBER_STEP_TEXT_CONTEXT_H_

#include <stdint.h>

namespace wendric {

class DistanceFormatter;

// Text kinds and modes.
constexpr uint32_t kFullText = 0;
constexpr uint32_t kShortText = 1;
constexpr uint32_t kVoiceMode = 2;

struct StepTextContext {
  uint32_t kind = kFullText;                        // kFullText, or any other value: the short text
  DistanceFormatter* distance_formatter = nullptr;  // for distance markup
  uint32_t mode = 0;                  // kVoiceMode, or any other value: the display form
  bool cross_language_check = false;  // no effect on the names chosen
};

}  // namespace wendric

#endif  // VZD_OFFLINE_ROUTING_DESCRIBER_STEP_TEXT_CONTEXT_H_
