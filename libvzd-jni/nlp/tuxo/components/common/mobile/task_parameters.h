// Named parameters of a task spec.
#ifndef NLP_TUXO_COMPONENTS_COMMON_MOBILE_TASK_PARAMETERS_H_
#define NLP_TUXO_COMPONENTS_COMMON_MOBILE_TASK_PARAMETERS_H_

#include <string>

#include "nlp/tuxo/components/common/mobile/task_definition.sx.h"

namespace nlp_tuxo {
namespace mobile {

// The value of the first parameter named `name` (byte for byte), or "".
std::string GetTaskParameter(const TaskSpec& spec, const std::string& name);

}  // namespace mobile
}  // namespace nlp_tuxo

#endif  // NLP_TUXO_COMPONENTS_COMMON_MOBILE_TASK_PARAMETERS_H_
