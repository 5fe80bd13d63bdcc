// The operator registry and the base operations of every operator, with
// test operators registered at load as the operator set registers its own.
#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "research/sorvik/learning/nelvo/operator_registration.h"
#include "research/sorvik/learning/nelvo/registry.h"
#include "research/sorvik/learning/nelvo/testing/fatal_pattern.h"

namespace sorvik {
namespace nelvo {
namespace {

// Overrides only Compute: every other operation is the base's.
class Probe : public Operator {
 public:
  explicit Probe(const OperatorProto& proto) : Operator(proto) {}
  void Compute(const std::vector<const GenericTensor*>& in,
               std::vector<GenericTensor*>* out) override {
    CHECK(in.size() == 1);
    CHECK(out->size() == 1);
    Tensor<float>* t = (*out)[0]->GetMutableTensor<float>();
    t->Resize(1, 1, 1, 1, false);
    // The output is the element count of the input, so a caller can tell that Compute ran on the
    // tensor it passed.
    t->data()[0] = static_cast<float>(in[0]->GetTensor<float>().count());
  }
};

// Behaves as Probe does but is a distinct type, so a dynamic_cast shows which factory ran. A cast
// to Probe succeeds for both classes, which is why the tests also cast to Later.
class Later : public Probe {
 public:
  using Probe::Probe;
};

// Objects at namespace scope in one source file are constructed in the order they are written, so
// kFirst registers "Twice" before kSecond does. Swapping the two lines would leave Probe as the
// winner.
const OperatorRegistration kFirst({{"Probe", &NewOperator<Probe>}, {"Twice", &NewOperator<Probe>}});
const OperatorRegistration kSecond({{"Twice", &NewOperator<Later>}});

OperatorProto Description(const std::string& type) {
  OperatorProto p;
  p.set_type(type);
  return p;
}

TEST(RegistryTest, CreatesTheOperatorOfTheTypeNameWithACopyOfItsDescription) {
  OperatorProto d = Description("Probe");
  d.add_inputs("x");
  d.add_outputs("y");
  d.MutableExtension(DepthSplitParam::ext)->set_groups(3);
  std::unique_ptr<Operator> op = Registry::CreateOperator(d);
  ASSERT_NE(dynamic_cast<Probe*>(op.get()), nullptr);
  EXPECT_EQ(dynamic_cast<Later*>(op.get()), nullptr);
  // The caller's description changes after creation; the operator must still report "Probe", which
  // it can do only from a copy of its own.
  d.set_type("changed");
  EXPECT_EQ(op->proto().type(), "Probe");
  EXPECT_EQ(op->proto().inputs(0), "x");
  EXPECT_EQ(op->proto().GetExtension(DepthSplitParam::ext).groups(), 3);

  GenericTensor in, out;
  in.GetMutableTensor<float>()->Resize(1, 2, 3, 1, false);
  std::vector<GenericTensor*> outs = {&out};
  op->Compute({&in}, &outs);
  // A 1x2x3x1 input holds 6 elements, and Probe writes that count.
  EXPECT_EQ(out.GetTensor<float>().data()[0], 6.0f);
}

TEST(RegistryTest, TheLaterRegistrationOfANameWins) {
  std::unique_ptr<Operator> op = Registry::CreateOperator(Description("Twice"));
  EXPECT_NE(dynamic_cast<Later*>(op.get()), nullptr);
  // Two registrations used this name, yet it has a single entry.
  EXPECT_EQ(Registry::GetRegistry().count("Twice"), 1u);
  EXPECT_LE(Registry::GetRegistry().max_load_factor(), 1.0f);
}

TEST(RegistryTest, BaseOperationsAnswerNeutrally) {
  std::unique_ptr<Operator> op = Registry::CreateOperator(Description("Probe"));
  GenericTensor in;
  in.GetMutableTensor<float>()->Resize(2, 2, 2, 2, false);
  EXPECT_EQ(op->NumOperations({&in}, {}), 0);
  std::vector<float> a = {1}, b = {2}, c = {3}, d = {4};
  // A false answer must also leave the ranges alone; the first and last vectors are checked for
  // their old values.
  EXPECT_FALSE(op->GetQuantizationRanges(&a, &b, &c, &d));
  EXPECT_EQ(a, std::vector<float>{1});
  EXPECT_EQ(d, std::vector<float>{4});
  op->SetFlag(true);
  Tensor<float> weights;
  weights.Resize(1, 1, 1, 2, false);
  // The refusal must not resize the tensor either, so it keeps its 2 elements.
  EXPECT_FALSE(op->ExportWeights(&weights));
  EXPECT_EQ(weights.count(), 2);
}

// The message quotes the name unchanged, so the empty name and the one ending in a space both put
// two spaces before "not found.".
TEST(RegistryDeathTest, AnUnregisteredTypeNameIsFatal) {
  for (const std::string name : {"", "relu", "Relu "}) {
    SCOPED_TRACE(name);
    EXPECT_DEATH(Registry::CreateOperator(Description(name)),
                 testing::FatalPattern("registry", 31,
                                       "Check failed: registry_.count(key) != 0 Key " + name +
                                           " not found."));
  }
}

}  // namespace
}  // namespace nelvo
}  // namespace sorvik
