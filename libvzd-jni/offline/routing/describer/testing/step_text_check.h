// Checks of step texts against the message tables: a step is rendered with
// the English defaults and again with a catalog in which every text is
// "#<id>(%1$s;%2$s;%3$s;%4$s)", so that a check sees both the English text
// and which message, with which arguments in which order, made it.
#ifndef VZD_OFFLINE_ROUTING_DESCRIBER_TESTING_STEP_TEXT_CHECK_H_
#define VZD_OFFLINE_ROUTING_DESCRIBER_TESTING_STEP_TEXT_CHECK_H_

#include <stdint.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "offline/routing/describer/describer_step.h"
#include "offline/routing/describer/testing/test_localization.h"

namespace wendric {

class StepTextCheck {
 public:
  using Make = std::function<std::unique_ptr<DescriberStep>(Localization*)>;
  // The argument texts, made for the localization the step was made with.
  using Args = std::function<std::vector<std::string>(Localization*)>;

  StepTextCheck();

  // Empty when the step's full (kFullText) or short text is `english` with
  // the arguments filled in and carries message `id` with those arguments;
  // otherwise what was expected and what came.
  std::string Check(const Make& make, uint32_t kind, int32_t id, const std::string& english,
                    const Args& args);
  // Empty when both texts are empty.
  std::string CheckEmpty(const Make& make, uint32_t kind);

  Localization* english() { return &english_; }
  Localization* ids() { return &ids_; }

 private:
  FakeLocalization english_;
  FakeLocalization ids_;
};

// The text of kind `kind` of a step.
std::string RenderStep(DescriberStep* step, uint32_t kind);

// Argument texts as the steps make them.
using ArgFn = std::function<std::string(Localization*)>;
ArgFn RoadArg(const SegmentNameSet& names);
ArgFn SignArg(const StepNameSet& record, int mode);
ArgFn SignpostArg(const RoadNameSet& signpost);
StepTextCheck::Args ArgsOf(std::vector<ArgFn> fns);

ManeuverAttributes MakeAttributes(ManeuverAttributes_ManeuverType type, int turn_type, int side,
                                  int exit_number = 0);

// The turn phrases of turn types 1 to 3, left and right, in the order of
// the six-entry message tables.
struct TurnPhrase {
  int turn_type;
  int side;
  const char* phrase;
};
extern const TurnPhrase kTurnPhrases[6];

}  // namespace wendric

#endif  // VZD_OFFLINE_ROUTING_DESCRIBER_TESTING_STEP_TEXT_CHECK_H_
