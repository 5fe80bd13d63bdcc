// The continue-for announcement after a maneuver ("Continue on <road> for
// one mile"): a plural message chosen by the spoken distance and by whether
// a road name is available, formatted by ICU in the request's language.
#ifndef VZD_OFFLINE_ROUTING_DESCRIBER_CONTINUE_TEXT_H_
#define VZD_OFFLINE_ROUTING_DESCRIBER_CONTINUE_TEXT_H_

#include <memory>
#include <string>
#include <vector>

#include "i18n/identifiers/languagecode.h"
#include "offline/routing/describer/english_defaults.h"
#include "offline/routing/describer/guidance_events.h"
#include "offline/routing/describer/road_name_formatter.h"
#include "offline/routing/describer/spoken_distance.h"
#include "unicode/locid.h"

namespace wendric {

struct MessageArgument {
  static MessageArgument Text(std::string name, std::string value);
  static MessageArgument Number(std::string name, double value);

  std::string name;
  bool is_number = false;
  std::string text;
  double number = 0;
};

// Formats named ICU message patterns in one language.
class MessageFormatter {
 public:
  explicit MessageFormatter(const i18n_identifiers::LanguageCode& language);

  // At most this many arguments are taken.
  static constexpr size_t kMaxArguments = 10;

  // Clears `out`; true with the formatted UTF-8 text there when ICU parses
  // and formats the pattern, false with `out` empty otherwise (also for
  // more than kMaxArguments arguments).
  bool FormatNamed(const std::string& pattern, const std::vector<MessageArgument>& args,
                   std::string* out) const;

 private:
  std::unique_ptr<icu::Locale> locale_;
};

// The message of a spoken distance type with (`with_road_name`) or without
// a road name.
DescriberMessage ContinueMessage(carmo_directions::SpokenDistanceConverter::DistanceMessageType type,
                                 bool with_road_name);

// The spoken road name the continue text of the step names; an empty text
// when none is chosen.
RoadListEntry ChooseContinueRoadName(const VehicularGuidanceEventGenerator& generator,
                                     const DescriberStep& step);

// The continue text of the event's step; empty without a step or when the
// pattern does not format.
std::string ContinueForText(const VehicularGuidanceEventGenerator& generator,
                            const GuidanceEvent& event);

}  // namespace wendric

#endif  // VZD_OFFLINE_ROUTING_DESCRIBER_CONTINUE_TEXT_H_
