/*
 * Scans the parameters in order, so a later duplicate name is never reached and an absent name
 * reads like an empty value.
 */
#include "nlp/tuxo/components/common/mobile/task_parameters.h"

namespace nlp_tuxo {
namespace mobile {

std::string GetTaskParameter(const TaskSpec& spec, const std::string& name) {
  for (int i = 0; i < spec.parameter_size(); ++i) {
    const TaskSpec_Parameter& parameter = spec.parameter(i);
    if (parameter.name() == name) return parameter.value();
  }
  return std::string();
}

}  // namespace mobile
}  // namespace nlp_tuxo
