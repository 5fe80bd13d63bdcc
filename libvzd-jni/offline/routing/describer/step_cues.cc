/*
 * Turns the components of a finished step into cue messages, and generated guidance events into
 * messages on the steps they belong to. For cues, AddStepCues collects the components, CueItemsOf
 * reads the names out of each, and Build picks a type from the component kind and item flags and
 * writes the rendered texts. For events, BuildGuidanceEvents checks the countries first, then
 * generates, converts markup to plain text and hands the list to the event builder, which finds
 * each step by position. The path must already hold its steps by then, or the events have nowhere
 * to go.
 */
#include "offline/routing/describer/step_cues.h"

#include "offline/routing/describer/language_fixup.h"
#include "offline/routing/describer/parsed_name.h"
#include "offline/routing/describer/step_name_sets.h"

namespace wendric {
namespace {

// Each bit counts for one role only in CueType: bit 2 (value 4) for names, bit 3 (value 8) for
// sign records.
constexpr uint32_t kCueFlagBit2 = 1u << 2;
constexpr uint32_t kCueFlagBit3 = 1u << 3;

// Keeps the order of the names. The items point to the names without owning them, so the names
// must outlive the items; second_text stays empty here.
std::vector<CueItem> ItemsOfNames(const std::vector<const ParsedName*>& names) {
  std::vector<CueItem> items;
  for (const ParsedName* n : names) {
    CueItem item;
    item.name = n;
    item.flags = n->flags_;
    item.destination_text = n->extra_text_;
    items.push_back(item);
  }
  return items;
}

}  // namespace

StepCueBuilder::StepCueBuilder(Localization* localization, bool spoken)
    : localization_(localization),
      plain_renderer_(std::make_unique<RoadNameFormatter>(localization)),
      alternate_renderer_(std::make_unique<RoadNameFormatter>(localization)) {
  // The plain and alternate renderers differ only in this setting, so Build can compare their
  // results to see whether the alternate adds anything.
  alternate_renderer_->set_prefer_alternate(true);
  if (spoken) {
    StepTextContext voice;
    voice.kind = kShortText;
    voice.mode = kVoiceMode;
    spoken_renderer_ = std::make_unique<RoadNameFormatter>(localization, voice);
  }
}

std::string StepCueBuilder::Plain(const ParsedName& name) const {
  return FormatNameText(*plain_renderer_, name);
}

std::string StepCueBuilder::Alternate(const ParsedName& name) const {
  return FormatNameText(*alternate_renderer_, name);
}

std::string StepCueBuilder::Spoken(const ParsedName& name) const {
  return spoken_renderer_ != nullptr ? FormatNameText(*spoken_renderer_, name) : std::string();
}

// Kinds other than the two tested here are read as road names, even those for which CueType has no
// cue; Build drops these later.
std::vector<CueItem> CueItemsOf(const StepComponent& component, Localization* localization) {
  if (component.kind == kSignRecordComponent) {
    return component.signs != nullptr
               ? ItemsOfNames(SelectNames(*component.signs, LanguageOf(localization), 2))
               : std::vector<CueItem>();
  }
  if (component.kind == kSignpostComponent) {
    return component.intersection != nullptr
               ? ItemsOfNames(SortedRoadNames(*component.intersection, localization))
               : std::vector<CueItem>();
  }
  return component.names != nullptr
             ? ItemsOfNames(SortedChosenNames(*component.names, localization, nullptr))
             : std::vector<CueItem>();
}

void AddStepCues(StepCueBuilder* builder, const DescriberStep& step) {
  std::vector<StepComponent> components;
  step.CollectComponents(&components);
  for (const StepComponent& c : components) {
    const std::vector<CueItem> items = CueItemsOf(c, builder->localization());
    // A component without data yields no items, so Build is not called with an empty list from
    // here.
    if (!items.empty()) builder->Build(c.kind, items);
  }
}

}  // namespace wendric

namespace carmo_vzd_offline {
namespace routing {
namespace {

namespace cd = carmo_tarvex::directions;

// The cue type of an item of a component of kind `role`; -1 for none.
int32_t CueType(uint32_t role, uint32_t flags) {
  switch (role) {
    case wendric::kSignRecordComponent:
      return (flags & wendric::kCueFlagBit3) != 0 ? 1 : 0;
    case wendric::kSignpostComponent:
      return 9;
    case wendric::kNamesComponent:
      return (flags & wendric::kCueFlagBit2) != 0 ? 3 : 0;
    case wendric::kTowardComponent:
      return 2;
    case wendric::kFollowComponent:
      return 4;
    case wendric::kFromComponent:
      return 5;
    case wendric::kCrossStreetComponent:
      return 8;
    // Flags are ignored here: an item with flags 4 gets 0, while in a names component it would get
    // 3.
    case wendric::kAfterRampComponent:
      return 0;
    default:
      return -1;
  }
}

std::string Trimmed(const std::string& s) {
  const size_t b = s.find_first_not_of(" \t");
  // A blank string has no first character to keep, and substr would throw when started at npos.
  if (b == std::string::npos) return std::string();
  return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

}  // namespace

void TarvexStepCueBuilder::Build(uint32_t role, const std::vector<wendric::CueItem>& items) {
  for (const wendric::CueItem& item : items) {
    const int32_t type = CueType(role, item.flags);
    // Checked before a cue is added, so no half-filled cue is left behind. Type -1 depends on the
    // role alone, so later items could not get a cue either.
    if (type < 0 || item.name == nullptr) return;
    cd::DirectionsStepCueProto* cue = step_->add_step_cues();
    cue->set_kind(static_cast<cd::DirectionsStepCueProto_Kind>(type));
    const std::string plain = Plain(*item.name);
    cue->set_text_2(plain);
    const std::string alternate = Alternate(*item.name);
    // The further texts are written only when they differ from text_2, so an absent field means
    // that the plain text serves there too.
    if (!alternate.empty() && alternate != plain) cue->set_text_6(alternate);
    const std::string spoken = Spoken(*item.name);
    if (!spoken.empty() && spoken != plain) cue->set_text_5(spoken);
    if (!item.destination_text.empty()) cue->set_text_7(item.destination_text);
    if (!item.second_text.empty()) cue->set_text_8(item.second_text);
  }
}

void TarvexGuidanceEventBuilder::Build(const std::vector<wendric::GuidanceEvent>& events) {
  for (const wendric::GuidanceEvent& e : events) {
    cd::Step* step = nullptr;
    // The index left after the groups already passed. With groups of two and one steps, index 2
    // does not fit the first group, becomes 0 and finds the first step of the second.
    int32_t remaining = e.step_index;
    for (int g = 0; g < path_->step_groups_size() && step == nullptr; ++g) {
      cd::StepGroup* group = path_->mutable_step_groups(g);
      if (remaining >= 0 && remaining < group->steps_size()) {
        step = group->mutable_steps(remaining);
      } else {
        remaining -= group->steps_size();
      }
    }
    if (step == nullptr) {
      // Past the last step: the destination step, the last of the last group.
      for (int g = path_->step_groups_size() - 1; g >= 0 && step == nullptr; --g) {
        cd::StepGroup* group = path_->mutable_step_groups(g);
        // Groups without steps are passed over, so an empty last group does not lose the event.
        if (group->steps_size() > 0) step = group->mutable_steps(group->steps_size() - 1);
      }
    }
    // Reached only when no group of the path has a step; the event is then dropped.
    if (step == nullptr) continue;
    cd::GuidanceEventProto* out = step->add_guidance_events();
    out->set_kind(static_cast<cd::GuidanceEventProto_Kind>(e.type));
    // The flag decides, not the text: an event with has_text and an empty text still writes the
    // field.
    if (e.has_text) out->set_text(e.text);
    if (e.type == wendric::kPrepare || e.type == wendric::kExecute) {
      const int32_t code = wendric::ManeuverCode(e);
      if (code != -1) out->set_value_8(code);
    }
    // Zero stands for unset in these three fields. The test is for nonzero rather than positive,
    // so a negative offset such as -2400 is written.
    if (e.trigger_distance_meters != 0) out->set_value_4(e.trigger_distance_meters);
    if (e.trigger_time_seconds != 0) out->set_value_3(e.trigger_time_seconds);
    if (e.offset_meters != 0) out->set_value_2(e.offset_meters);
    if (e.is_combined) out->set_flag_5(true);
  }
}

bool AllCountriesAllowed(const std::string& guidance_countries,
                         const std::set<std::string>& countries) {
  // Only the whole string counts as the wildcard; in "ALL,DE" the first entry is an ordinary code.
  // An empty set of countries passes with any configuration.
  if (Trimmed(guidance_countries) == "ALL") return true;
  std::set<std::string> allowed;
  size_t start = 0;
  while (start <= guidance_countries.size()) {
    size_t comma = guidance_countries.find(',', start);
    // The last code runs to the end of the string, which puts start one past the size and ends the
    // loop: for "DE", comma is 2 and start becomes 3.
    if (comma == std::string::npos) comma = guidance_countries.size();
    const std::string code = Trimmed(guidance_countries.substr(start, comma - start));
    if (!code.empty()) allowed.insert(code);
    start = comma + 1;
  }
  for (const std::string& c : countries) {
    if (allowed.count(c) == 0) return false;
  }
  return true;
}

void BuildGuidanceEvents(const wendric::StepList& steps,
                         const wendric::StepTextContext& guidance_context,
                         wendric::Localization* localization,
                         const wendric::PDataDescriberConfig& config,
                         const std::set<std::string>& countries,
                         carmo_tarvex::directions::Path* path) {
  if (!AllCountriesAllowed(config.guidance_countries(), countries)) return;
  wendric::DrivingGuidanceEventGenerator generator(&steps, &guidance_context, localization, 10);
  std::vector<wendric::GuidanceEvent> events = generator.Generate(countries);
  // Done before Build, which copies the text as it stands; "Turn left &amp; go" is written as
  // "Turn left & go".
  for (wendric::GuidanceEvent& e : events) wendric::MarkupToPlainText(&e.text);
  TarvexGuidanceEventBuilder(path).Build(events);
}

}  // namespace routing
}  // namespace carmo_vzd_offline
