/*
 * Defines four small operators and enters them in the operator registry during static
 * initialisation. Compute in their common base checks that there is input and exactly one output,
 * appends a record of the run to one process-wide list, and only then calls the virtual Run that
 * does the arithmetic. The log therefore holds the input as it was before an in-place operator
 * overwrote it. Nothing here empties the list, so a test that counts runs has to clear it through
 * OperatorRuns() first.
 */
#include "research/sorvik/learning/nelvo/tests/test_operators.h"

#include <algorithm>

#include "base/logging.h"
#include "research/sorvik/learning/nelvo/operator_registration.h"
#include "research/sorvik/learning/nelvo/settings.h"

namespace sorvik {
namespace nelvo {
namespace testing {

namespace {

class LoggedOperator : public Operator {
 public:
  explicit LoggedOperator(const OperatorProto& proto) : Operator(proto) {}
  void SetFlag(bool flag) override { flag_ = flag; }

  void Compute(const std::vector<const GenericTensor*>& in,
               std::vector<GenericTensor*>* out) override {
    CHECK(!in.empty());
    CHECK(out->size() == 1);
    // The holders are logged as plain pointers, usable only while the caller's holders live; the
    // input values are copied.
    OperatorRun run{proto_.outputs(0), matmul_mode, record_quantization_ranges, flag_, {},
                    in, *out};
    // An empty holder leaves `input` empty, because GetTensor stops the process when nothing is
    // held.
    if (in[0]->tensor() != nullptr) run.input = Values(*in[0]);
    OperatorRuns().push_back(run);
    Run(in, out);
  }

  // Every test operator gives out 0 the shape of in 0.
  bool InferShapes(const std::vector<HeldShape>& in, std::vector<HeldShape>* out,
                   int64_t*) const override {
    if (in.empty() || out->size() != 1 || !in[0].held) return false;
    (*out)[0] = in[0];
    return true;
  }

 protected:
  virtual void Run(const std::vector<const GenericTensor*>& in,
                   std::vector<GenericTensor*>* out) = 0;

  // out 0 shaped like `src`, whose values are copied first (in place when
  // they are the same tensor).
  static Tensor<float>* CopyOf(const Tensor<float>& src, GenericTensor* out) {
    Tensor<float>* dst = out->GetMutableTensor<float>();
    // This has to come before the resize: when source and destination are one tensor, a discarding
    // resize could lose the values.
    if (dst == &src) return dst;
    dst->Resize(src.batch(), src.height(), src.width(), src.depth(), true);
    std::copy(src.data(), src.data() + src.count(), dst->data());
    return dst;
  }

  bool flag_ = false;
};

class TestCopy : public LoggedOperator {
 public:
  using LoggedOperator::LoggedOperator;

 protected:
  void Run(const std::vector<const GenericTensor*>& in, std::vector<GenericTensor*>* out) override {
    CopyOf(in[0]->GetTensor<float>(), (*out)[0]);
  }
};

class TestSum : public LoggedOperator {
 public:
  using LoggedOperator::LoggedOperator;
  bool InferShapes(const std::vector<HeldShape>& in, std::vector<HeldShape>* out,
                   int64_t* scratch_bytes) const override {
    for (const HeldShape& x : in) {
      // Compares element counts, not shapes, the same condition Run checks: 2 x 3 and 3 x 2 inputs
      // are both accepted and added by flat position.
      if (!x.held || x.count() != in[0].count()) return false;
    }
    return LoggedOperator::InferShapes(in, out, scratch_bytes);
  }

 protected:
  void Run(const std::vector<const GenericTensor*>& in, std::vector<GenericTensor*>* out) override {
    // Summed in a separate vector because out 0 may be the same holder as a later input, which an
    // earlier CopyOf would overwrite before it was read. CopyOf below serves for the shape alone.
    std::vector<float> sum = Values(*in[0]);
    for (size_t i = 1; i < in.size(); ++i) {
      const Tensor<float>& t = in[i]->GetTensor<float>();
      CHECK(t.count() == static_cast<int32_t>(sum.size()));
      for (size_t v = 0; v < sum.size(); ++v) sum[v] += t.data()[v];
    }
    Tensor<float>* dst = CopyOf(in[0]->GetTensor<float>(), (*out)[0]);
    std::copy(sum.begin(), sum.end(), dst->data());
  }
};

class TestAddOne : public LoggedOperator {
 public:
  using LoggedOperator::LoggedOperator;

 protected:
  void Run(const std::vector<const GenericTensor*>& in, std::vector<GenericTensor*>* out) override {
    Tensor<float>* dst = CopyOf(in[0]->GetTensor<float>(), (*out)[0]);
    for (int32_t v = 0; v < dst->count(); ++v) dst->data()[v] += 1.0f;
  }
};

class TestRanges : public TestCopy {
 public:
  using TestCopy::TestCopy;
  bool GetQuantizationRanges(std::vector<float>*, std::vector<float>*, std::vector<float>*,
                             std::vector<float>*) const override {
    return has_ranges_;
  }

 protected:
  void Run(const std::vector<const GenericTensor*>& in, std::vector<GenericTensor*>* out) override {
    TestCopy::Run(in, out);
    // Once set, this stays set through later runs without recording. GetQuantizationRanges reports
    // it but leaves its four vectors untouched.
    if (record_quantization_ranges) has_ranges_ = true;
  }

 private:
  bool has_ranges_ = false;
};

const OperatorRegistration kTestOperators({{"TestCopy", &NewOperator<TestCopy>},
                                           {"TestSum", &NewOperator<TestSum>},
                                           {"TestAddOne", &NewOperator<TestAddOne>},
                                           {"TestRanges", &NewOperator<TestRanges>}});

}  // namespace

std::vector<OperatorRun>& OperatorRuns() {
  // Never deleted, so the list stays usable while other static objects are destroyed.
  static std::vector<OperatorRun>* runs = new std::vector<OperatorRun>();
  return *runs;
}

std::vector<float> Values(const GenericTensor& holder) {
  const Tensor<float>& t = holder.GetTensor<float>();
  return std::vector<float>(t.data(), t.data() + t.count());
}

}  // namespace testing
}  // namespace nelvo
}  // namespace sorvik
