// The operators of the core tensor set: element-wise activations and copies,
// arithmetic, softmax and L2 normalisation, local response normalisation,
// interpolation, pooling, depth maximum and the shape operators. Each is
// made by its class name through the Registry; every failure is fatal and
// logged under kCoreTensorOpSource.
#ifndef RESEARCH_SORVIK_LEARNING_NELVO_CORE_TENSOR_OP_H_
#define RESEARCH_SORVIK_LEARNING_NELVO_CORE_TENSOR_OP_H_

#include <cstdint>
#include <vector>

#include "research/sorvik/learning/nelvo/operator.h"
#include "research/sorvik/learning/nelvo/operator_registration.h"

namespace sorvik {
namespace nelvo {

constexpr char kCoreTensorOpSource[] = "research/sorvik/learning/nelvo/core_tensor_op";

// A fatal check whose logged text is given instead of the condition's own:
// for checks that must not evaluate the expression they are known by (a
// remainder by zero).
#define NELVO_CHECK_TEXT_AT(file, line, condition, text)  \
  VZD_LOG_PREDICT_TRUE(condition)                         \
  ? (void)0                                               \
  : ::LogMessageVoidify() & ::LogMessageFatal(file, line, ::kLogTag).stream() \
                                << "Check failed: " text " "

using TensorInputs = std::vector<const GenericTensor*>;
using TensorOutputs = std::vector<GenericTensor*>;
using ShapeInputs = std::vector<HeldShape>;
using ShapeOutputs = std::vector<HeldShape>;

// InferShapes of the operators of one float input and one output resized
// like it.
inline bool OneOutputLikeTheInput(const ShapeInputs& in, ShapeOutputs* out) {
  if (in.size() != 1 || out->size() != 1 || !in[0].held) return false;
  const HeldShape& x = in[0];
  return (*out)[0].Resize(x.batch, x.height, x.width, x.depth);
}

// Operators without parameters: the class adds nothing to the base.
#define NELVO_PLAIN_OPERATOR(Name)                                          \
  class Name : public Operator {                                            \
   public:                                                                  \
    using Operator::Operator;                                               \
    void Compute(const TensorInputs& in, TensorOutputs* out) override;      \
    bool InferShapes(const ShapeInputs& in, ShapeOutputs* out,              \
                     int64_t* scratch_bytes) const override;                \
  }

NELVO_PLAIN_OPERATOR(Copy);
NELVO_PLAIN_OPERATOR(Dropout);
NELVO_PLAIN_OPERATOR(Relu);
NELVO_PLAIN_OPERATOR(Relu6);
NELVO_PLAIN_OPERATOR(Relu1);
NELVO_PLAIN_OPERATOR(LogisticActivation);
NELVO_PLAIN_OPERATOR(TanhActivation);
NELVO_PLAIN_OPERATOR(SoftsignActivation);
NELVO_PLAIN_OPERATOR(Add);
NELVO_PLAIN_OPERATOR(Sub);
NELVO_PLAIN_OPERATOR(Mul);
NELVO_PLAIN_OPERATOR(ScaleAndBias);
NELVO_PLAIN_OPERATOR(L2Normalization);
#undef NELVO_PLAIN_OPERATOR

class SoftmaxActivation : public Operator {
 public:
  explicit SoftmaxActivation(const OperatorProto& proto);
  void Compute(const TensorInputs& in, TensorOutputs* out) override;
  bool InferShapes(const ShapeInputs& in, ShapeOutputs* out,
                   int64_t* scratch_bytes) const override;

 private:
  float beta_ = 1.0f;
};

class LocalRespNorm : public Operator {
 public:
  explicit LocalRespNorm(const OperatorProto& proto);
  void Compute(const TensorInputs& in, TensorOutputs* out) override;
  bool InferShapes(const ShapeInputs& in, ShapeOutputs* out,
                   int64_t* scratch_bytes) const override;

 private:
  int32_t range_;
  float k_;
  float alpha_;
  float beta_;
  int32_t region_type_;
};

class Interp : public Operator {
 public:
  explicit Interp(const OperatorProto& proto);
  void Compute(const TensorInputs& in, TensorOutputs* out) override;
  bool InferShapes(const ShapeInputs& in, ShapeOutputs* out,
                   int64_t* scratch_bytes) const override;
  int32_t NumOperations(const TensorInputs& in, const TensorOutputs& out) const override;

 private:
  int32_t zoom_factor_;
};

// The three window poolings share the construction and the scatter.
class Pool : public Operator {
 public:
  explicit Pool(const OperatorProto& proto);
  bool InferShapes(const ShapeInputs& in, ShapeOutputs* out,
                   int64_t* scratch_bytes) const override;

 protected:
  Local2DConnection conn_;
};

class MaxPool : public Pool {
 public:
  using Pool::Pool;
  void Compute(const TensorInputs& in, TensorOutputs* out) override;
  int32_t NumOperations(const TensorInputs& in, const TensorOutputs& out) const override;
};

class AveragePool : public Pool {
 public:
  using Pool::Pool;
  void Compute(const TensorInputs& in, TensorOutputs* out) override;
  bool InferShapes(const ShapeInputs& in, ShapeOutputs* out,
                   int64_t* scratch_bytes) const override;
};

class L2Pool : public Pool {
 public:
  using Pool::Pool;
  void Compute(const TensorInputs& in, TensorOutputs* out) override;
};

class DepthwiseMax : public Operator {
 public:
  explicit DepthwiseMax(const OperatorProto& proto);
  void Compute(const TensorInputs& in, TensorOutputs* out) override;
  bool InferShapes(const ShapeInputs& in, ShapeOutputs* out,
                   int64_t* scratch_bytes) const override;

 private:
  int32_t pool_size_;
};

class Reshape : public Operator {
 public:
  explicit Reshape(const OperatorProto& proto);
  void Compute(const TensorInputs& in, TensorOutputs* out) override;
  bool InferShapes(const ShapeInputs& in, ShapeOutputs* out,
                   int64_t* scratch_bytes) const override;

 private:
  OutputShapeParam param_;
};

class DepthSplit : public Operator {
 public:
  explicit DepthSplit(const OperatorProto& proto);
  void Compute(const TensorInputs& in, TensorOutputs* out) override;
  bool InferShapes(const ShapeInputs& in, ShapeOutputs* out,
                   int64_t* scratch_bytes) const override;

 private:
  DepthSplitParam param_;
};

class DepthConcat : public Operator {
 public:
  explicit DepthConcat(const OperatorProto& proto);
  void Compute(const TensorInputs& in, TensorOutputs* out) override;
  bool InferShapes(const ShapeInputs& in, ShapeOutputs* out,
                   int64_t* scratch_bytes) const override;

 private:
  DepthConcatParam param_;
};

// The operators registered first, and again ahead of the rest of the core
// set (constant-initialised, so usable from any initialiser).
extern const OperatorFactoryEntry kCoreFirstGroup[8];

}  // namespace nelvo
}  // namespace sorvik

#endif  // RESEARCH_SORVIK_LEARNING_NELVO_CORE_TENSOR_OP_H_
