// A locally connected layer: a sliding-window product like a convolution,
// with its own filter and bias value for every output position p = oy * OW +
// ox and channel oc (filter and bias number p * D + oc). Inputs: 0 the image
// (B, H, W, C), 1 the filters (at least P * D, KH, KW, C), 2 at least P * D
// bias values; D = filter batch / OW / OH. Float only: refused in the 8-bit
// matmul modes.
#ifndef RESEARCH_SORVIK_LEARNING_NELVO_LOCALLY_CONNECTED_H_
#define RESEARCH_SORVIK_LEARNING_NELVO_LOCALLY_CONNECTED_H_

#include <cstdint>
#include <vector>

#include "research/sorvik/learning/nelvo/operator.h"

namespace sorvik {
namespace nelvo {

class LocallyConnected : public Operator {
 public:
  explicit LocallyConnected(const OperatorProto& proto);
  void Compute(const std::vector<const GenericTensor*>& in,
               std::vector<GenericTensor*>* out) override;
  bool InferShapes(const std::vector<HeldShape>& in, std::vector<HeldShape>* out,
                   int64_t* scratch_bytes) const override;
  int32_t NumOperations(const std::vector<const GenericTensor*>& in,
                        const std::vector<GenericTensor*>& out) const override;

 private:
  Local2DConnection conn_;
};

}  // namespace nelvo
}  // namespace sorvik

#endif  // RESEARCH_SORVIK_LEARNING_NELVO_LOCALLY_CONNECTED_H_
