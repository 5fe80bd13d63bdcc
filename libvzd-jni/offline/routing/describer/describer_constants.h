// Process-wide constants of the describer: country lists, the missing-angle
// value, the region whose roads list route numbers first and the no-break
// space pattern of formatted numbers.
#ifndef VZD_OFFLINE_ROUTING_DESCRIBER_DESCRIBER_CONSTANTS_H_
#define VZD_OFFLINE_ROUTING_DESCRIBER_DESCRIBER_CONSTANTS_H_

#include <string>

#include "pattr/pattr.h"

namespace wendric {

// Countries whose off-ramps are worded as junctions.
constexpr char kJunctionWordingCountries[] = "GB,IE";
// Countries with their own name selection: the first list drops route-number
// variants, the second chooses names by language.
constexpr char kNameSelectionCountries[] = "IT";
constexpr char kLanguageChoiceCountries[] = "AE,BG,EG,FI,GR,IE,IL,JO,TH,TW";
// Countries whose roundabouts are called traffic circles.
constexpr char kTrafficCircleCountries[] = "US,PR,VI";
// Roads of this region list route numbers before street names.
constexpr char kUnitedStatesRegion[] = "US";
// Marks a missing angle (2π).
constexpr double kNoBearing = 6.283185307179586;

// Whether a country code of exactly two characters occurs in `list`.
bool CountryListContains(const char* list, const std::string& code);

// Matches the no-break spaces that number formatting writes: U+00A0, and
// U+202F, which ICU groups some languages' digits with.
const pattr::PATTR& NoBreakSpacePattern();

}  // namespace wendric

#endif  // VZD_OFFLINE_ROUTING_DESCRIBER_DESCRIBER_CONSTANTS_H_
