// The operator set's third registration initialiser (link order): the first
// group again, with the same factories, then the rest of the core set.
#include <iterator>

#include "research/sorvik/learning/nelvo/core_tensor_op.h"
#include "research/sorvik/learning/nelvo/operator_registration.h"

namespace sorvik {
namespace nelvo {
namespace {

// Same translation unit: the first group registers again before the rest.
const OperatorRegistration kFirstAgain(std::begin(kCoreFirstGroup), std::end(kCoreFirstGroup));
const OperatorRegistration kRest({
    {"Relu", &NewOperator<Relu>},
    {"Relu6", &NewOperator<Relu6>},
    {"Relu1", &NewOperator<Relu1>},
    {"SoftmaxActivation", &NewOperator<SoftmaxActivation>},
    {"LogisticActivation", &NewOperator<LogisticActivation>},
    {"TanhActivation", &NewOperator<TanhActivation>},
    {"L2Normalization", &NewOperator<L2Normalization>},
    {"Add", &NewOperator<Add>},
    {"Mul", &NewOperator<Mul>},
    {"DepthConcat", &NewOperator<DepthConcat>},
    {"Reshape", &NewOperator<Reshape>},
    {"MaxPool", &NewOperator<MaxPool>},
    {"AveragePool", &NewOperator<AveragePool>},
    {"LocalRespNorm", &NewOperator<LocalRespNorm>},
    {"DepthwiseMax", &NewOperator<DepthwiseMax>},
});

}  // namespace
}  // namespace nelvo
}  // namespace sorvik
