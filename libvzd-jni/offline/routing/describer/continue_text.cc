/*
 * Turns a guidance step into its continue announcement. ContinueForText returns the step's
 * destination title if there is one; otherwise it asks ChooseContinueRoadName for a road, converts
 * the step's length to a spoken distance, and has ContinueMessage pick the pattern for that
 * distance type and for the presence of a name. MessageFormatter then fills the pattern through
 * ICU, and a pattern that fails to format gives empty text. The only shared state is the message
 * table, built once on first use and only read afterwards.
 */
#include "offline/routing/describer/continue_text.h"

#include <math.h>

#include <algorithm>
#include <map>
#include <utility>

#include "base/run_once.h"
#include "i18n/identifiers/iculocaleconverter.h"
#include "offline/routing/describer/parsed_name.h"
#include "offline/routing/describer/step_name_sets.h"
#include "unicode/fmtable.h"
#include "unicode/msgfmt.h"

namespace wendric {
namespace {

using carmo_directions::SpokenDistanceConverter;
using Type = SpokenDistanceConverter::DistanceMessageType;

enum RoadNameAvailability { kRoadNameAvailable = 0, kRoadNameUnavailable = 1 };

using ContinueMessageTable = std::map<std::pair<Type, RoadNameAvailability>, DescriberMessage>;

base::OnceWord table_once;
const ContinueMessageTable* table = nullptr;

// Enters two messages per row, 18 in all, and sets the table pointer only once the map is full.
// The map is never deleted, so lookups stay valid for the life of the process. In each row the id
// without a name comes first, ten above its partner, as in 4319 and 4309 for feet.
void BuildTable() {
  struct Row {
    Type type;
    int32_t without_name;
    int32_t with_name;
  };
  const Row rows[] = {
      {SpokenDistanceConverter::kFeet, 4319, 4309},
      {SpokenDistanceConverter::kMeters, 4317, 4307},
      {SpokenDistanceConverter::kKilometers, 4315, 4305},
      {SpokenDistanceConverter::kMiles, 4310, 4300},
      {SpokenDistanceConverter::kOneAndAHalfKilometers, 4316, 4306},
      {SpokenDistanceConverter::kQuarterMile, 4311, 4301},
      {SpokenDistanceConverter::kHalfMile, 4312, 4302},
      {SpokenDistanceConverter::kThreeQuartersOfAMile, 4313, 4303},
      {SpokenDistanceConverter::kOneAndAHalfMiles, 4314, 4304},
  };
  auto* t = new ContinueMessageTable;
  for (const Row& r : rows) {
    t->emplace(std::make_pair(r.type, kRoadNameUnavailable), Message(r.without_name));
    t->emplace(std::make_pair(r.type, kRoadNameAvailable), Message(r.with_name));
  }
  table = t;
}

struct Candidate {
  const ParsedName* name;
  // Set for names from a kFollowComponent; such a name beats the others that survive filtering.
  bool preferred;
};

// The names one component resolves to, in order.
std::vector<const ParsedName*> NamesOf(const StepComponent& c,
                                       const VehicularGuidanceEventGenerator& generator) {
  Localization* localization = generator.localization();
  if (c.kind == kSignRecordComponent) {
    return c.signs != nullptr ? SelectNames(*c.signs, LanguageOf(localization), 2)
                              : std::vector<const ParsedName*>();
  }
  return c.names != nullptr ? SortedChosenNames(*c.names, localization, generator.text_context())
                            : std::vector<const ParsedName*>();
}

}  // namespace

MessageArgument MessageArgument::Text(std::string name, std::string value) {
  MessageArgument a;
  a.name = std::move(name);
  a.text = std::move(value);
  return a;
}

MessageArgument MessageArgument::Number(std::string name, double value) {
  MessageArgument a;
  a.name = std::move(name);
  a.is_number = true;
  a.number = value;
  return a;
}

MessageFormatter::MessageFormatter(const i18n_identifiers::LanguageCode& language)
    : locale_(i18n_identifiers::IcuLocaleConverter::GetInstance().CreateOther(language)) {}

bool MessageFormatter::FormatNamed(const std::string& pattern,
                                   const std::vector<MessageArgument>& args,
                                   std::string* out) const {
  out->clear();
  // The count is checked before the fixed arrays below are filled, and the locale before it is
  // dereferenced.
  if (args.size() > kMaxArguments || locale_ == nullptr) return false;
  UErrorCode status = U_ZERO_ERROR;
  icu::MessageFormat format(
      i18n_identifiers::Utf8ToUnicodeString(pattern.data(), static_cast<int32_t>(pattern.size())),
      *locale_, status);
  if (U_FAILURE(status)) return false;
  icu::UnicodeString names[kMaxArguments];
  icu::Formattable values[kMaxArguments];
  for (size_t i = 0; i < args.size(); ++i) {
    const MessageArgument& a = args[i];
    names[i] = i18n_identifiers::Utf8ToUnicodeString(a.name.data(),
                                                     static_cast<int32_t>(a.name.size()));
    if (a.is_number) {
      // A plural argument needs a numeric value to select its branch, so numbers are not passed as
      // text.
      values[i].setDouble(a.number);
    } else {
      values[i].setString(i18n_identifiers::Utf8ToUnicodeString(
          a.text.data(), static_cast<int32_t>(a.text.size())));
    }
  }
  icu::UnicodeString result;
  format.format(names, values, static_cast<int32_t>(args.size()), result, status);
  if (U_FAILURE(status)) return false;
  *out = i18n_identifiers::UnicodeStringToUtf8(result);
  return true;
}

DescriberMessage ContinueMessage(Type type, bool with_road_name) {
  base::RunOnce(&table_once, &BuildTable);
  const auto it =
      table->find(std::make_pair(type, with_road_name ? kRoadNameAvailable : kRoadNameUnavailable));
  // Every type a converter gives has an entry; any other says nothing.
  return it != table->end() ? it->second : DescriberMessage{0, ""};
}

RoadListEntry ChooseContinueRoadName(const VehicularGuidanceEventGenerator& generator,
                                     const DescriberStep& step) {
  std::vector<StepComponent> components;
  step.CollectComponents(&components);
  const uint32_t maneuver = step.GetManeuver();
  const bool ramp = maneuver == kManeuverOnRamp || maneuver == kManeuverOffRamp ||
                    maneuver == kManeuverFork;
  std::vector<Candidate> a;
  std::vector<Candidate> b;
  for (const StepComponent& c : components) {
    if (c.kind != kSignRecordComponent && c.kind != kNamesComponent &&
        c.kind != kAfterRampComponent && c.kind != kFollowComponent) {
      continue;
    }
    // On ramps and forks, signs go to list a and road names to list b; for other maneuvers
    // everything goes to a and b stays empty.
    std::vector<Candidate>* list = ramp && c.kind != kSignRecordComponent ? &b : &a;
    for (const ParsedName* n : NamesOf(c, generator)) {
      list->push_back({n, c.kind == kFollowComponent});
    }
  }
  std::vector<Candidate> candidates;
  for (const Candidate& c : a) {
    if ((c.name->flags_ & (4u | 8u)) == 0) candidates.push_back(c);
  }
  for (const Candidate& c : b) {
    // Looks at a before its filtering: on a ramp whose signs gave any name, even one dropped above
    // for its flags, only preferred road names get in. With sign A1, road Main St and preferred
    // road Elm Rd, the candidates are A1 and Elm Rd.
    if ((c.name->flags_ & 4u) == 0 && (a.empty() || c.preferred)) candidates.push_back(c);
  }
  // Names with extra text move ahead, and the stable sort keeps component order among equals. This
  // settles the choice when no candidate is preferred, and otherwise which preferred one is met
  // first.
  std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& x, const Candidate& y) {
    return !x.name->extra_text_.empty() && y.name->extra_text_.empty();
  });
  RoadListEntry entry;
  if (candidates.empty()) return entry;
  const ParsedName* chosen = candidates[0].name;
  for (const Candidate& c : candidates) {
    if (c.preferred) {
      chosen = c.name;
      break;
    }
  }
  StepTextContext context;
  if (generator.text_context() != nullptr) context = *generator.text_context();
  RoadNameFormatter formatter(generator.localization(), context);
  FormatName(formatter, *chosen, &entry);
  return entry;
}

std::string ContinueForText(const VehicularGuidanceEventGenerator& generator,
                            const GuidanceEvent& event) {
  const DescriberStep* s = event.step;
  if (s == nullptr) return std::string();
  // Returned as it stands, with no escaping, road name or distance.
  if (!s->destination_title_voice().empty()) return s->destination_title_voice();
  std::string road_name;
  if (s->follow()) {
    RoadListEntry e = ChooseContinueRoadName(generator, *s);
    if (!e.text.empty()) {
      // Escaping has to precede the markup: done afterwards it would also escape the roadlist and
      // road tags.
      e.text = EscapeHtml(e.text);
      FormatEntryListMarkup("roadlist", "road", {e}, &road_name);
    }
  }
  double amount = 0;
  Type type = SpokenDistanceConverter::kMeters;
  generator.distance_converter()->Convert(static_cast<float>(round(s->length_meters())), &amount,
                                          &type);
  // Keyed on the finished name, not on follow(), so a step with no usable road gets the pattern
  // without a road_name placeholder.
  const DescriberMessage message = ContinueMessage(type, !road_name.empty());
  const char* pattern = MessageText(generator.localization(), message);
  std::string out;
  // The result flag can be ignored because FormatNamed leaves out empty on failure. The road goes
  // in as an argument, not spliced into the pattern, so braces in a name are not parsed as ICU
  // syntax.
  MessageFormatter(generator.localization()->language_code())
      .FormatNamed(pattern, {MessageArgument::Text("road_name", road_name),
                             MessageArgument::Number("number_of_distance_units", amount)},
                   &out);
  return out;
}

}  // namespace wendric
