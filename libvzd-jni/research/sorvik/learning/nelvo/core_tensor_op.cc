// The first registration initialiser of the operator set. It runs before
// every other operator source's (it is the first source of
// vzd_nelvo_operators) and, after its registrations, sets the process-wide
// conv_flag_operators to the empty string.
#include <string>

#include "research/sorvik/learning/nelvo/core_tensor_op.h"
#include "research/sorvik/learning/nelvo/operator_registration.h"
#include "research/sorvik/learning/nelvo/settings.h"

#include <iterator>

namespace sorvik {
namespace nelvo {

const OperatorFactoryEntry kCoreFirstGroup[8] = {
    {"Copy", &NewOperator<Copy>},
    {"SoftsignActivation", &NewOperator<SoftsignActivation>},
    {"Sub", &NewOperator<Sub>},
    {"DepthSplit", &NewOperator<DepthSplit>},
    {"Dropout", &NewOperator<Dropout>},
    {"L2Pool", &NewOperator<L2Pool>},
    {"Interp", &NewOperator<Interp>},
    {"ScaleAndBias", &NewOperator<ScaleAndBias>},
};

namespace {

const OperatorRegistration kRegistration(std::begin(kCoreFirstGroup), std::end(kCoreFirstGroup));

}  // namespace

std::string conv_flag_operators;

}  // namespace nelvo
}  // namespace sorvik
