// The operator set's last registration initialiser (link order).
#include "research/sorvik/learning/nelvo/lstm.h"

#include <cstdint>

#include "Eigen/Core"
#include "research/sorvik/learning/nelvo/operator_registration.h"

namespace sorvik {
namespace nelvo {
namespace {

constexpr char kLstmSource[] = "research/sorvik/learning/nelvo/lstm_base";

using Matrix = Eigen::MatrixXf;
using ConstView = Eigen::Map<const Eigen::MatrixXf>;
using ConstVector = Eigen::Map<const Eigen::VectorXf>;

// A tensor as K x batch column-major: column j is item j.
ConstView View(const Tensor<float>& t, int64_t k, int64_t items) {
  return ConstView(t.data(), k, items);
}

// The cast comes first so that the whole product is taken in 64 bits: 2000 x 2000 x 1000 is
// 4,000,000,000, past the int32 range.
int64_t ItemSize(const Tensor<float>& t) {
  return static_cast<int64_t>(t.height()) * t.width() * t.depth();
}

// The weight of rows x k, read as rows items of k values.
const Tensor<float>& Weight(const std::vector<const GenericTensor*>& in, int index, int64_t rows,
                            int64_t k) {
  const Tensor<float>& w = in[index]->GetTensor<float>();
  // Only the number of values is compared, not the tensor's own dimensions: with 4 cells and k = 3
  // any shape of exactly 12 values passes.
  CHECK_AT(kLstmSource, 112, w.count() == rows * k) << "LSTM input " << index << " holds "
                                                     << w.count() << " values, not " << rows * k
                                                     << ".";
  return w;
}

// A bias or peephole read as a flat list of at least n values.
ConstVector List(const std::vector<const GenericTensor*>& in, int index, int64_t n) {
  const Tensor<float>& v = in[index]->GetTensor<float>();
  // A longer list is accepted, and the returned map covers its first n values only.
  CHECK_AT(kLstmSource, 119, v.count() >= n) << "LSTM input " << index << " holds " << v.count()
                                             << " values, fewer than " << n << ".";
  return ConstVector(v.data(), n);
}

Eigen::ArrayXXf Sigmoid(const Matrix& v) { return 1.0f / (1.0f + (-v.array()).exp()); }
// Written with one exponential so that both ends saturate: a large v makes the quotient 0 and the
// result 1, a very negative v makes it 2 and the result -1, and v = 0 gives 1 - 2 / 2 = 0.
Eigen::ArrayXXf Tanh(const Eigen::ArrayXXf& v) { return 1.0f - 2.0f / ((2.0f * v).exp() + 1.0f); }

const OperatorRegistration kRegistration({
    {"LSTM", &LSTM<0>::Create},
});

}  // namespace

template <int kVariant>
LSTM<kVariant>::LSTM(const OperatorProto& proto) : Operator(proto) {
  if (proto_.HasExtension(LSTMParam::ext)) {
    clip_lstm_c_ = proto_.GetExtension(LSTMParam::ext).clip_lstm_c();
    // Compute reads 0 as "no clipping", so 0 may only mean that the extension is absent; a
    // parameter that is present must carry a positive bound.
    CHECK_AT(kLstmSource, 86, clip_lstm_c_ > 0) << "clip_lstm_c should be positive if set.";
  }
}

template <int kVariant>
std::unique_ptr<Operator> LSTM<kVariant>::Create(const OperatorProto& proto) {
  return std::unique_ptr<Operator>(new LSTM<kVariant>(proto));
}

// Steps the state in place: input and forget gates from the old cell state, then the new cell
// state, then the output gate from that new state, and h last. The order matters because the
// output gate's peephole and h both need the updated, clipped cells.
template <int kVariant>
void LSTM<kVariant>::Compute(const std::vector<const GenericTensor*>& in,
                             std::vector<GenericTensor*>* out) {
  // Without projection the highest position read is 17, hence 18 inputs at least.
  CHECK_AT(kLstmSource, 100, in.size() >= 18);
  CHECK_AT(kLstmSource, 101, out->size() == 2);
  const Tensor<float>& x = in[0]->GetTensor<float>();
  Tensor<float>* h = (*out)[0]->GetMutableTensor<float>();
  Tensor<float>* c = (*out)[1]->GetMutableTensor<float>();
  // Only a count of exactly 20 turns projection on; 18, 19 or 21 inputs run without it.
  const bool projected = in.size() == 20;
  const int64_t batch = x.batch();
  // Nothing to step: no sequences, or states that hold no values.
  if (batch == 0 || h->count() == 0 || c->count() == 0) return;
  CHECK_AT(kLstmSource, 106, h->batch() == batch);
  CHECK_AT(kLstmSource, 107, c->batch() == batch);
  const int64_t n_in = ItemSize(x), cells = ItemSize(*c), hidden = ItemSize(*h);
  CHECK_AT(kLstmSource, 109, projected || hidden == cells)
      << "Without projection h holds one value per cell.";

  // Every parameter's size is checked before any state is written.
  for (int first : {3, 7, 14}) {
    Weight(in, first, cells, n_in);
    List(in, first + 1, cells);
    Weight(in, first + 2, cells, hidden);
    List(in, first + 3, cells);
  }
  Weight(in, 11, cells, n_in);
  List(in, 12, cells);
  Weight(in, 13, cells, hidden);
  if (projected) {
    Weight(in, 18, hidden, cells);
    List(in, 19, hidden);
  }

  const ConstView xs = View(x, n_in, batch);
  const Matrix h_prev = View(*h, hidden, batch);
  // A map over the tensor's own memory, so assigning to c_state writes the output directly; c_prev
  // is a separate copy that keeps the previous step's values.
  Eigen::Map<Matrix> c_state(c->data(), cells, batch);
  const Matrix c_prev = c_state;

  // ((W_x' x + b) + W_h' h_prev), then the peephole on `peep_c` if any.
  auto gate = [&](int first, bool peephole, const Matrix& peep_c) {
    const Tensor<float>& wx = Weight(in, first, cells, n_in);
    const ConstVector b = List(in, first + 1, cells);
    const Tensor<float>& wh = Weight(in, first + 2, cells, hidden);
    // Weights are stored cell after cell, so a column-major view has one cell's weights per column
    // and must be transposed. With 2 cells, n_in = 3 and batch 4 this is (2 x 3) times (3 x 4),
    // giving 2 x 4.
    Matrix pre = View(wx, n_in, cells).transpose() * xs;
    pre.colwise() += b;
    pre += View(wh, hidden, cells).transpose() * h_prev;
    if (peephole) {
      const ConstVector w = List(in, first + 3, cells);
      // A peephole is elementwise: cell r sees only its own state, times w(r), with the same w for
      // every item of the batch.
      pre += (peep_c.array().colwise() * w.array()).matrix();
    }
    return pre;
  };

  const Eigen::ArrayXXf i = Sigmoid(gate(3, true, c_prev));
  const Eigen::ArrayXXf f = Sigmoid(gate(7, true, c_prev));
  const Matrix g = gate(11, false, c_prev);
  c_state = (f * c_prev.array() + i * Tanh(g.array())).matrix();
  // Clipping comes before c_new is taken, so the output gate and h see the bounded state. With a
  // bound of 3, a cell at 5 becomes 3 and one at -4 becomes -3.
  if (clip_lstm_c_ != 0.0f) {
    c_state = c_state.array().min(clip_lstm_c_).max(-clip_lstm_c_).matrix();
  }
  const Matrix c_new = c_state;
  const Eigen::ArrayXXf o = Sigmoid(gate(14, true, c_new));
  const Eigen::ArrayXXf t = Tanh(c_new.array());
  Eigen::Map<Matrix> h_state(h->data(), hidden, batch);
  if (!projected) {
    h_state = (o * t).matrix();
    return;
  }
  const Tensor<float>& wp = Weight(in, 18, hidden, cells);
  const ConstVector bp = List(in, 19, hidden);
  const Matrix m = (o * t).matrix();
  // Maps cells values per item down to hidden values: with 8 cells and hidden = 2, W_p holds 16
  // values and the product is (2 x 8) times (8 x batch).
  Matrix projection = View(wp, cells, hidden).transpose() * m;
  projection.colwise() += bp;
  h_state = projection;
}

// Repeats Compute's size checks on shapes alone and answers false where Compute would fail a
// check. The two must be changed together. The state shapes are taken from `out` as they stand,
// not derived from the inputs.
template <int kVariant>
bool LSTM<kVariant>::InferShapes(const std::vector<HeldShape>& in, std::vector<HeldShape>* out,
                                 int64_t*) const {
  if (in.size() < 18 || out->size() != 2 || !in[0].held) return false;
  // The state holders hold floats from here on, empty ones without values.
  for (HeldShape& state : *out) state.held = true;
  const HeldShape &x = in[0], &h = (*out)[0], &c = (*out)[1];
  const bool projected = in.size() == 20;
  // Matches Compute's early return, and stands before the batch comparison for the same reason: an
  // empty state is accepted whatever its batch.
  if (x.batch == 0 || h.count() == 0 || c.count() == 0) return true;
  if (h.batch != x.batch || c.batch != x.batch) return false;
  auto item = [](const HeldShape& t) { return int64_t{t.height} * t.width * t.depth; };
  const int64_t n_in = item(x), cells = item(c), hidden = item(h);
  if (!projected && hidden != cells) return false;
  auto weight = [&](int index, int64_t rows, int64_t k) {
    return in[index].held && in[index].count() == rows * k;
  };
  auto list = [&](int index, int64_t n) { return in[index].held && in[index].count() >= n; };
  for (int first : {3, 7, 14}) {
    // The highest index reached is 14 + 3 = 17, within the 18 inputs required above.
    if (!weight(first, cells, n_in) || !list(first + 1, cells) ||
        !weight(first + 2, cells, hidden) || !list(first + 3, cells)) {
      return false;
    }
  }
  if (!weight(11, cells, n_in) || !list(12, cells) || !weight(13, cells, hidden)) return false;
  return !projected || (weight(18, hidden, cells) && list(19, hidden));
}

template class LSTM<0>;

}  // namespace nelvo
}  // namespace sorvik
