// Inference-time batch normalisation: (x - mean) * multiplier + offset, with
// the three parameters per depth channel or per position and channel.
#ifndef RESEARCH_SORVIK_LEARNING_NELVO_BATCH_NORMALIZATION_H_
#define RESEARCH_SORVIK_LEARNING_NELVO_BATCH_NORMALIZATION_H_

#include <cstdint>
#include <vector>

#include "research/sorvik/learning/nelvo/operator.h"

namespace sorvik {
namespace nelvo {

class BatchNormalization : public Operator {
 public:
  explicit BatchNormalization(const OperatorProto& proto);
  void Compute(const std::vector<const GenericTensor*>& in,
               std::vector<GenericTensor*>* out) override;
  bool InferShapes(const std::vector<HeldShape>& in, std::vector<HeldShape>* out,
                   int64_t* scratch_bytes) const override;
  int32_t NumOperations(const std::vector<const GenericTensor*>& in,
                        const std::vector<GenericTensor*>& out) const override;

 private:
  bool per_depth_;
};

}  // namespace nelvo
}  // namespace sorvik

#endif  // RESEARCH_SORVIK_LEARNING_NELVO_BATCH_NORMALIZATION_H_
