// The base of every network layer. An operator is made from its description
// by the Registry and asked to compute its outputs from its inputs:
//
//   in   one holder per input name of the description, in that order: data
//        tensors of the evaluation or parameters of the graph (shared by
//        every context, never written);
//   out  one holder per output name; each may be empty or hold a tensor left
//        from an earlier run. The operator takes each output through
//        GetMutableTensor<float>() and sizes it with Resize.
//
// Compute first checks the lengths of both lists; every failure is fatal.
// InferShapes answers, without computing, whether Compute would pass its
// checks for inputs of given shapes and what its outputs would then hold, so
// that a network can be refused before it runs.
#ifndef RESEARCH_SORVIK_LEARNING_NELVO_OPERATOR_H_
#define RESEARCH_SORVIK_LEARNING_NELVO_OPERATOR_H_

#include <cstdint>
#include <vector>

#include "research/sorvik/learning/nelvo/nelvo.sx.h"
#include "research/sorvik/learning/nelvo/tensor.h"

namespace sorvik {
namespace nelvo {

// What a tensor holder holds, as far as shapes go: nothing, or a float
// tensor of these dimensions (every holder of a network holds floats).
struct HeldShape {
  bool held = false;
  int32_t batch = 0;
  int32_t height = 0;
  int32_t width = 0;
  int32_t depth = 0;

  // The element count; it fits int32 for every shape a tensor can take.
  int32_t count() const {
    return static_cast<int32_t>(ElementCountOf(batch, height, width, depth));
  }
  // What the holder holds after GetMutableTensor<float>() and a Resize to
  // these dimensions; false where Resize would stop the process.
  bool Resize(int32_t b, int32_t h, int32_t w, int32_t d) {
    if (b < 0 || h < 0 || w < 0 || d < 0) return false;
    if (ElementCountOf(b, h, w, d) > INT32_MAX) return false;
    *this = HeldShape{true, b, h, w, d};
    return true;
  }
};

// What a holder holds now.
inline HeldShape HeldShapeOf(const GenericTensor& holder) {
  const TensorBase* t = holder.tensor();
  if (t == nullptr || !t->IsOfType<float>()) return HeldShape();
  return HeldShape{true, t->batch(), t->height(), t->width(), t->depth()};
}

// Byte counts of shapes are held at 2^50, beyond any memory budget, so that
// adding them up cannot overflow.
constexpr int64_t kMostBytesCounted = int64_t{1} << 50;

// The bytes of `values` values of `value_bytes` bytes each, at most
// kMostBytesCounted.
inline int64_t BytesOf(int64_t values, int64_t value_bytes) {
  return values > kMostBytesCounted / value_bytes ? kMostBytesCounted : values * value_bytes;
}

// a + b for byte counts of at most kMostBytesCounted, held there.
inline int64_t AddBytes(int64_t a, int64_t b) {
  return a + b > kMostBytesCounted ? kMostBytesCounted : a + b;
}

class Operator {
 public:
  explicit Operator(const OperatorProto& proto) : proto_(proto) {}
  Operator(const Operator&) = delete;
  Operator& operator=(const Operator&) = delete;
  virtual ~Operator();

  virtual void Compute(const std::vector<const GenericTensor*>& in,
                       std::vector<GenericTensor*>* out) = 0;
  // An estimate of the work of one Compute on these tensors; 0 unless
  // overridden.
  virtual int32_t NumOperations(const std::vector<const GenericTensor*>& in,
                                const std::vector<GenericTensor*>& out) const;
  // Operators that collected 8-bit ranges replace the four lists with them
  // and return true; the others leave them alone and return false.
  virtual bool GetQuantizationRanges(std::vector<float>* input_mins,
                                     std::vector<float>* input_maxs,
                                     std::vector<float>* output_mins,
                                     std::vector<float>* output_maxs) const;
  // A mode switch that only some operators keep.
  virtual void SetFlag(bool flag);
  // Operators with a table of their own to hand out size `weights` to it,
  // copy it in and return true; the others return false.
  virtual bool ExportWeights(Tensor<float>* weights) const;
  // Whether Compute passes every check for inputs that hold `in` (one per
  // input holder) and what its outputs then hold: `out` comes with what the
  // output holders hold and leaves with what Compute leaves in them.
  // `scratch_bytes` grows by the memory Compute takes beside its outputs.
  // The process-wide settings are read as Compute reads them; value ranges,
  // which a first evaluation may record, are not asked for. The base class
  // knows no shapes: false.
  virtual bool InferShapes(const std::vector<HeldShape>& in, std::vector<HeldShape>* out,
                           int64_t* scratch_bytes) const;

  const OperatorProto& proto() const { return proto_; }

 protected:
  const OperatorProto proto_;
};

}  // namespace nelvo
}  // namespace sorvik

#endif  // RESEARCH_SORVIK_LEARNING_NELVO_OPERATOR_H_
