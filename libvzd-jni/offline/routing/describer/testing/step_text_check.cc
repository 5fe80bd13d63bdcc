/*
 * Compares what a step renders with a message formatted from the expected id, text and arguments.
 * Check makes the step once per localization and builds each expected string with that same
 * localization, so names and lists inside the arguments are worded alike on both sides. Mismatches
 * come back as text, one entry each, and an empty result means a match.
 */
#include "offline/routing/describer/testing/step_text_check.h"

#include <map>

#include "offline/routing/describer/english_defaults.h"
#include "offline/routing/describer/message_format.h"

namespace wendric {
namespace {

constexpr char kIdTemplate[] = "(%1$s;%2$s;%3$s;%4$s)";

// Each known id maps to a text naming it, so message 7 with arguments a, b, c, d reads
// #7(a;b;c;d), and two messages with equal English can still be told apart.
std::map<int32_t, std::string> IdCatalog() {
  std::map<int32_t, std::string> catalog;
  for (const DescriberMessage& m : kEnglishDefaults) {
    catalog[m.id] = "#" + std::to_string(m.id) + kIdTemplate;
  }
  return catalog;
}

std::string Differs(const char* which, const std::string& expected, const std::string& actual) {
  return expected == actual
             ? std::string()
             : std::string(which) + ": expected \"" + expected + "\", got \"" + actual + "\"\n";
}

}  // namespace

StepTextCheck::StepTextCheck() : english_("en"), ids_("en", IdCatalog()) {}

std::string RenderStep(DescriberStep* step, uint32_t kind) {
  StepTextContext context;
  context.kind = kind;
  std::string out;
  RenderText(step, context, &out);
  return out;
}

// Both comparisons run and their results are joined, so a wrong id is reported even when the
// English differs too.
std::string StepTextCheck::Check(const Make& make, uint32_t kind, int32_t id,
                                 const std::string& english, const Args& args) {
  std::unique_ptr<DescriberStep> in_english = make(&english_);
  std::unique_ptr<DescriberStep> by_id = make(&ids_);
  return Differs("English", FormatMessage(english.c_str(), args(&english_)),
                 RenderStep(in_english.get(), kind)) +
         Differs("id", FormatMessage(("#" + std::to_string(id) + kIdTemplate).c_str(), args(&ids_)),
                 RenderStep(by_id.get(), kind));
}

// Holds a reference: the names must outlive the returned function, which reads them when called.
// The same goes for SignArg and SignpostArg.
ArgFn RoadArg(const SegmentNameSet& names) {
  return [&names](Localization* l) { return RoadText(names, l, StepTextContext()); };
}

ArgFn SignArg(const StepNameSet& record, int mode) {
  return
      [&record, mode](Localization* l) { return SignpostList(record, l, StepTextContext(), mode); };
}

ArgFn SignpostArg(const RoadNameSet& signpost) {
  return [&signpost](Localization* l) { return IntersectionList(signpost, l, StepTextContext()); };
}

// The functions are copied in, and their order numbers the arguments: the first one fills %1$s.
StepTextCheck::Args ArgsOf(std::vector<ArgFn> fns) {
  return [fns](Localization* l) {
    std::vector<std::string> args;
    for (const ArgFn& f : fns) args.push_back(f(l));
    return args;
  };
}

ManeuverAttributes MakeAttributes(ManeuverAttributes_ManeuverType type, int turn_type, int side,
                                  int exit_number) {
  ManeuverAttributes a;
  a.set_maneuver_type(type);
  a.set_turn_type(static_cast<ManeuverAttributes_TurnType>(turn_type));
  a.set_side(static_cast<ManeuverAttributes_Side>(side));
  if (exit_number != 0) a.set_exit_number(exit_number);
  return a;
}

const TurnPhrase kTurnPhrases[6] = {
    {1, 1, "Slight <turn side='LEFT' type='SLIGHT'>left</turn>"},
    {1, 2, "Slight <turn side='RIGHT' type='SLIGHT'>right</turn>"},
    {2, 1, "Turn <turn side='LEFT'>left</turn>"},
    {2, 2, "Turn <turn side='RIGHT'>right</turn>"},
    {3, 1, "Sharp <turn side='LEFT' type='SHARP'>left</turn>"},
    {3, 2, "Sharp <turn side='RIGHT' type='SHARP'>right</turn>"},
};

// The id catalog has no empty text, so a message that is empty in English still shows up in the
// second comparison.
std::string StepTextCheck::CheckEmpty(const Make& make, uint32_t kind) {
  std::unique_ptr<DescriberStep> in_english = make(&english_);
  std::unique_ptr<DescriberStep> by_id = make(&ids_);
  return Differs("English", "", RenderStep(in_english.get(), kind)) +
         Differs("id", "", RenderStep(by_id.get(), kind));
}

}  // namespace wendric
