// One time step of a peephole LSTM cell over a batch of sequences, with
// optional clipping of the cell state and an optional output projection.
// The state is the operator's two outputs, h (0) and c (1): they hold the
// previous step's values when Compute starts and the new ones when it
// returns. Inputs by position: 0 x; 3-6 input gate (W_ix, b_i, W_ih, w_ic);
// 7-10 forget gate; 11-13 candidate (W_cx, b_c, W_ch); 14-17 output gate
// (W_ox, b_o, W_oh, w_oc); with exactly 20 inputs, 18 W_p and 19 b_p.
#ifndef RESEARCH_SORVIK_LEARNING_NELVO_LSTM_H_
#define RESEARCH_SORVIK_LEARNING_NELVO_LSTM_H_

#include <memory>
#include <vector>

#include "research/sorvik/learning/nelvo/operator.h"

namespace sorvik {
namespace nelvo {

template <int kVariant>
class LSTM : public Operator {
 public:
  explicit LSTM(const OperatorProto& proto);
  void Compute(const std::vector<const GenericTensor*>& in,
               std::vector<GenericTensor*>* out) override;
  bool InferShapes(const std::vector<HeldShape>& in, std::vector<HeldShape>* out,
                   int64_t* scratch_bytes) const override;

  static std::unique_ptr<Operator> Create(const OperatorProto& proto);

 private:
  float clip_lstm_c_ = 0.0f;
};

}  // namespace nelvo
}  // namespace sorvik

#endif  // RESEARCH_SORVIK_LEARNING_NELVO_LSTM_H_
