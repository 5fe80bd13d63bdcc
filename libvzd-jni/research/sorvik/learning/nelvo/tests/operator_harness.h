// Running one operator of the set on hand-made tensors, and the tolerances
// of results checked against double-precision models.
#ifndef RESEARCH_SORVIK_LEARNING_NELVO_TESTS_OPERATOR_HARNESS_H_
#define RESEARCH_SORVIK_LEARNING_NELVO_TESTS_OPERATOR_HARNESS_H_

#include <cfloat>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "research/sorvik/learning/nelvo/registry.h"
#include "research/sorvik/learning/nelvo/testing/fatal_pattern.h"
#include "research/sorvik/learning/nelvo/testing/model_builder.h"
#include "research/sorvik/learning/nelvo/tests/test_operators.h"

namespace sorvik {
namespace nelvo {
namespace testing {

inline OperatorProto Description(const std::string& type) {
  OperatorProto proto;
  proto.set_type(type);
  return proto;
}

// A holder of a float tensor of `shape` holding `values` (zeros if empty).
inline std::unique_ptr<GenericTensor> FloatHolder(Shape shape, const std::vector<float>& values = {}) {
  std::unique_ptr<GenericTensor> holder(new GenericTensor());
  Tensor<float>* t = holder->GetMutableTensor<float>();
  t->Resize(shape.batch, shape.height, shape.width, shape.depth, false);
  for (int32_t i = 0; i < t->count(); ++i) {
    t->data()[i] = values.empty() ? 0.0f : values[static_cast<size_t>(i)];
  }
  return holder;
}

inline std::vector<int32_t> Dims(const GenericTensor& holder) {
  const TensorBase* t = holder.tensor();
  return {t->batch(), t->height(), t->width(), t->depth()};
}

inline std::vector<float> RandomValues(size_t n, float lo, float hi, uint32_t seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<float> dist(lo, hi);
  std::vector<float> v(n);
  for (float& x : v) x = dist(gen);
  return v;
}

// An operator made through the registry with its own input and output
// holders.
class OperatorCall {
 public:
  explicit OperatorCall(const OperatorProto& proto, int outputs = 1)
      : op_(Registry::CreateOperator(proto)), outputs_(static_cast<size_t>(outputs)) {
    for (auto& o : outputs_) o.reset(new GenericTensor());
  }
  explicit OperatorCall(const std::string& type, int outputs = 1)
      : OperatorCall(Description(type), outputs) {}

  OperatorCall& In(Shape shape, const std::vector<float>& values = {}) {
    inputs_.push_back(FloatHolder(shape, values));
    return *this;
  }
  OperatorCall& InHolder(std::unique_ptr<GenericTensor> holder) {
    inputs_.push_back(std::move(holder));
    return *this;
  }
  void Compute() {
    std::vector<const GenericTensor*> in;
    for (auto& h : inputs_) in.push_back(h.get());
    std::vector<GenericTensor*> out;
    for (auto& h : outputs_) out.push_back(h.get());
    op_->Compute(in, &out);
  }
  int32_t NumOperations() const {
    std::vector<const GenericTensor*> in;
    for (auto& h : inputs_) in.push_back(h.get());
    std::vector<GenericTensor*> out;
    for (auto& h : outputs_) out.push_back(h.get());
    return op_->NumOperations(in, out);
  }
  GenericTensor& input(size_t i) { return *inputs_[i]; }
  GenericTensor& output(size_t i) { return *outputs_[i]; }
  std::vector<float> OutValues(size_t i = 0) const { return Values(*outputs_[i]); }
  Operator& op() { return *op_; }

 private:
  std::unique_ptr<Operator> op_;
  std::vector<std::unique_ptr<GenericTensor>> inputs_;
  std::vector<std::unique_ptr<GenericTensor>> outputs_;
};

// Distance between floats in units of the spacing at `reference`.
inline double Ulp(double reference) {
  const float r = static_cast<float>(std::fabs(reference));
  if (!std::isfinite(r)) return FLT_MAX;
  return static_cast<double>(std::nextafter(r, INFINITY) - r);
}

// A single computed value: within max(4 ulp, 4 FLT_EPSILON) of the exact one.
inline ::testing::AssertionResult NearValue(double exact, float got) {
  const double bound = std::fmax(4 * Ulp(exact), 4 * static_cast<double>(FLT_EPSILON));
  if (std::fabs(static_cast<double>(got) - exact) <= bound) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << got << " is not within " << bound << " of " << exact;
}

// A value reduced over n terms whose magnitudes sum to `scale`: within
// (n + 4) FLT_EPSILON of it, relative to that scale.
inline ::testing::AssertionResult NearReduction(double exact, float got, int64_t n, double scale) {
  const double bound = (n + 4) * static_cast<double>(FLT_EPSILON) * std::fmax(scale, std::fabs(exact));
  if (std::fabs(static_cast<double>(got) - exact) <= bound) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << got << " is not within " << bound << " of " << exact;
}

// A call that must stop with `text` at `line` of the test's source.
struct FatalCase {
  const char* what;
  std::function<void()> call;
  int line;
  std::string text;
};

inline void ExpectEachFatal(const std::string& base_name, const std::vector<FatalCase>& cases) {
  for (const FatalCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_DEATH(c.call(), FatalPattern(base_name, c.line, c.text));
  }
}

// Bit equality that treats every NaN alike.
inline bool SameFloat(float a, float b) {
  if (std::isnan(a) && std::isnan(b)) return true;
  return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace testing
}  // namespace nelvo
}  // namespace sorvik

#endif  // RESEARCH_SORVIK_LEARNING_NELVO_TESTS_OPERATOR_HARNESS_H_
