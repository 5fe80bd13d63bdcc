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
#ifndef RESEARCH_SORVIK_LEARNING_NELVO_OPERATOR_H_
#define RESEARCH_SORVIK_LEARNING_NELVO_OPERATOR_H_

#include <cstdint>
#include <vector>

#include "research/sorvik/learning/nelvo/nelvo.sx.h"
#include "research/sorvik/learning/nelvo/tensor.h"

namespace sorvik {
namespace nelvo {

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

  const OperatorProto& proto() const { return proto_; }

 protected:
  const OperatorProto proto_;
};

}  // namespace nelvo
}  // namespace sorvik

#endif  // RESEARCH_SORVIK_LEARNING_NELVO_OPERATOR_H_
