// Depthwise convolution: input channel c is convolved with its own
// depth_multiplier filters, which give output channels c * M .. c * M + M - 1.
// Inputs: 0 the image (B, H, W, C), 1 the filter (1, KH, KW, C * M) with the
// weight of tap (ky, kx) for output channel oc at (ky * KW + kx) * D + oc,
// 2 (optional) a bias of 1 value or at least D, one per output channel. The
// window geometry is the Local2DConnection, its kernel size the filter's.
#ifndef RESEARCH_SORVIK_LEARNING_NELVO_DEPTHWISE_CONV_H_
#define RESEARCH_SORVIK_LEARNING_NELVO_DEPTHWISE_CONV_H_

#include <cstdint>
#include <vector>

#include "research/sorvik/learning/nelvo/operator.h"

namespace sorvik {
namespace nelvo {

class DepthwiseConv : public Operator {
 public:
  explicit DepthwiseConv(const OperatorProto& proto);
  void Compute(const std::vector<const GenericTensor*>& in,
               std::vector<GenericTensor*>* out) override;
  bool InferShapes(const std::vector<HeldShape>& in, std::vector<HeldShape>* out,
                   int64_t* scratch_bytes) const override;
  int32_t NumOperations(const std::vector<const GenericTensor*>& in,
                        const std::vector<GenericTensor*>& out) const override;

 private:
  Local2DConnection conn_;
  int32_t depth_multiplier_;
};

}  // namespace nelvo
}  // namespace sorvik

#endif  // RESEARCH_SORVIK_LEARNING_NELVO_DEPTHWISE_CONV_H_
