// The operator set as registered at load: each name makes its class, and the
// operators that do not count their work answer 0.
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "research/sorvik/learning/nelvo/batch_normalization.h"
#include "research/sorvik/learning/nelvo/core_tensor_op.h"
#include "research/sorvik/learning/nelvo/depthwise_conv.h"
#include "research/sorvik/learning/nelvo/gemm_and_conv_default.h"
#include "research/sorvik/learning/nelvo/locally_connected.h"
#include "research/sorvik/learning/nelvo/lstm.h"
#include "research/sorvik/learning/nelvo/settings.h"
#include "research/sorvik/learning/nelvo/tests/operator_harness.h"

namespace sorvik {
namespace nelvo {
namespace {

// Holds the operator registry against a fixed table in both directions: each listed name must
// build an operator of the listed class, and each registered name that does not begin with "Test"
// must be in the table. A row pairs its name with a dynamic_cast check, which looks at the real
// type behind the base reference and would also accept a class derived from the expected one. One
// description, carrying the parameters of several operators at once, serves every row. Rows marked
// as not counting work must also report 0 operations.
template <class Op>
bool IsA(const Operator& op) {
  return dynamic_cast<const Op*>(&op) != nullptr;
}

struct Entry {
  const char* name;
  std::function<bool(const Operator&)> is_class;
  bool counts_work;
};

// A newly registered operator needs a row here and a new expected size in the test below. With
// counts_work true the row skips the NumOperations check, so false is the stricter claim.
const Entry kEntries[] = {
    {"Copy", IsA<Copy>, false},
    {"Dropout", IsA<Dropout>, false},
    {"Relu", IsA<Relu>, false},
    {"Relu6", IsA<Relu6>, false},
    {"Relu1", IsA<Relu1>, false},
    {"LogisticActivation", IsA<LogisticActivation>, false},
    {"TanhActivation", IsA<TanhActivation>, false},
    {"SoftsignActivation", IsA<SoftsignActivation>, false},
    {"Add", IsA<Add>, false},
    {"Sub", IsA<Sub>, false},
    {"Mul", IsA<Mul>, false},
    {"ScaleAndBias", IsA<ScaleAndBias>, false},
    {"BatchNormalization", IsA<BatchNormalization>, true},
    {"SoftmaxActivation", IsA<SoftmaxActivation>, false},
    {"L2Normalization", IsA<L2Normalization>, false},
    {"LocalRespNorm", IsA<LocalRespNorm>, false},
    {"Interp", IsA<Interp>, true},
    {"MaxPool", IsA<MaxPool>, true},
    {"AveragePool", IsA<AveragePool>, false},
    {"L2Pool", IsA<L2Pool>, false},
    {"DepthwiseMax", IsA<DepthwiseMax>, false},
    {"Reshape", IsA<Reshape>, false},
    {"DepthSplit", IsA<DepthSplit>, false},
    {"DepthConcat", IsA<DepthConcat>, false},
    {"DepthwiseConv", IsA<DepthwiseConv>, true},
    {"LocallyConnected", IsA<LocallyConnected>, true},
    {"Gemm", IsA<Gemm>, true},
    {"Conv", IsA<Conv>, true},
    {"LSTM", IsA<LSTM<0>>, false},
};

// A description every constructor accepts.
OperatorProto Buildable(const std::string& type) {
  // The extensions are set whatever the type is, so one function serves the whole table. The two
  // calls without a setter still matter: MutableExtension marks the extension as present, with its
  // default values.
  OperatorProto proto = testing::Description(type);
  proto.MutableExtension(LocalRespNormParam::ext)->set_range(1);
  proto.MutableExtension(InterpParam::ext)->set_zoom_factor(2);
  proto.MutableExtension(DepthwiseMaxParam::ext);
  proto.MutableExtension(OutputShapeParam::ext);
  return proto;
}

TEST(OperatorSetTest, EachNameMakesItsClass) {
  for (const Entry& e : kEntries) {
    SCOPED_TRACE(e.name);
    // The assertion ends the test on a missing name, before CreateOperator is asked for it.
    ASSERT_EQ(Registry::GetRegistry().count(e.name), 1u);
    std::unique_ptr<Operator> op = Registry::CreateOperator(Buildable(e.name));
    EXPECT_TRUE(e.is_class(*op));
    EXPECT_EQ(op->proto().type(), e.name);
    // Only the convolution keeps a table to export, and only with ranges.
    Tensor<float> table;
    EXPECT_FALSE(op->ExportWeights(&table));
    if (!e.counts_work) {
      std::unique_ptr<GenericTensor> in = testing::FloatHolder({1, 2, 2, 3});
      std::unique_ptr<GenericTensor> out = testing::FloatHolder({1, 2, 2, 3});
      EXPECT_EQ(op->NumOperations({in.get()}, {out.get()}), 0);
    }
  }
  // Nothing else but the test operators of this binary ("Test...").
  ASSERT_EQ(std::size(kEntries), 29u);
  for (const auto& named : Registry::GetRegistry()) {
    // rfind with position 0 can only match at the start of the string, so this is a prefix test:
    // "TestFoo" is skipped, "MyTest" is not.
    if (named.first.rfind("Test", 0) == 0) continue;
    bool listed = false;
    for (const Entry& e : kEntries) listed = listed || named.first == e.name;
    EXPECT_TRUE(listed) << named.first;
  }
  // Exact, case-sensitive names only.
  for (const char* other : {"relu", "Relu2", "LocalResponseNorm", "Depthwisemax"}) {
    EXPECT_EQ(Registry::GetRegistry().count(other), 0u) << other;
  }
  EXPECT_TRUE(conv_flag_operators.empty());
}

}  // namespace
}  // namespace nelvo
}  // namespace sorvik
