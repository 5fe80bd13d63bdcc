#include "offline/routing/describer/testing/step_text_check.h"

#include <map>

#include "offline/routing/describer/english_defaults.h"
#include "offline/routing/describer/message_format.h"

namespace wendric {
namespace {

constexpr char kIdTemplate[] = "(%1$s;%2$s;%3$s;%4$s)";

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

std::string StepTextCheck::Check(const Make& make, uint32_t kind, int32_t id,
                                 const std::string& english, const Args& args) {
  std::unique_ptr<DescriberStep> in_english = make(&english_);
  std::unique_ptr<DescriberStep> by_id = make(&ids_);
  return Differs("English", FormatMessage(english.c_str(), args(&english_)),
                 RenderStep(in_english.get(), kind)) +
         Differs("id", FormatMessage(("#" + std::to_string(id) + kIdTemplate).c_str(), args(&ids_)),
                 RenderStep(by_id.get(), kind));
}

std::string StepTextCheck::CheckEmpty(const Make& make, uint32_t kind) {
  std::unique_ptr<DescriberStep> in_english = make(&english_);
  std::unique_ptr<DescriberStep> by_id = make(&ids_);
  return Differs("English", "", RenderStep(in_english.get(), kind)) +
         Differs("id", "", RenderStep(by_id.get(), kind));
}

}  // namespace wendric
