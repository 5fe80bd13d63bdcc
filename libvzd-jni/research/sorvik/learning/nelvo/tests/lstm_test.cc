// The LSTM step, run as a graph whose h and c are RNN states, against a
// naive double-precision model of the cell fed with the state the graph
// carried into each step.
#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "research/sorvik/learning/nelvo/compute_graph.h"
#include "research/sorvik/learning/nelvo/testing/fatal_pattern.h"
#include "research/sorvik/learning/nelvo/tests/operator_harness.h"

namespace sorvik {
namespace nelvo {
namespace {

using testing::GraphBuilder;
using testing::OperatorCall;
using testing::PlainTensor;

constexpr double kEps = FLT_EPSILON;

// The cell's parameters, by input position (3 .. 19); x, h and c are
// batch-major runs of I, P and N values.
struct Cell {
  // P is the width of h. Without a projection it equals N, and the hidden argument is ignored,
  // which is why the tests pass 0 for it.
  int I, N, P;
  bool projected;
  std::vector<std::vector<float>> p;  // p[k] is input position k (3 .. 19)

  Cell(int inputs, int cells, int hidden, bool projection, uint32_t seed, float scale = 0.5f)
      : I(inputs), N(cells), P(projection ? hidden : cells), projected(projection), p(20) {
    // Weights are stored row by row, one row per cell. The groups starting at 3, 7 and 14 hold
    // input weights, bias, recurrent weights and peephole weights. The group at 11 has no
    // peephole, so it is one entry shorter. Positions 18 and 19 are the projection and its bias.
    const int sizes[20] = {0, 0, 0, N * I, N, N * P, N, N * I, N, N * P, N,
                           N * I, N, N * P, N * I, N, N * P, N, P * N, P};
    // Positions 18 and 19 stay empty without a projection, and LstmGraph relies on that to tell
    // real parameters from filler. Adding k to the seed gives each parameter its own values.
    for (int k = 3; k < (projected ? 20 : 18); ++k) {
      p[k] = testing::RandomValues(sizes[k], -scale, scale, seed + k);
    }
  }
  std::string Name(int k) const { return "p" + std::to_string(k); }
};

struct Step {
  std::vector<double> h, c;
  std::vector<double> h_bound, c_bound;  // per value
};

double Sigmoid(double v) { return 1 / (1 + std::exp(-v)); }

// One step in double precision, with the bound on the float step's error
// derived from the product bound of mode 0 (4 k eps sum |a||b| for k terms)
// and a few roundings for each element-wise stage.
Step Model(const Cell& m, int batch, const std::vector<float>& x, const std::vector<float>& h,
           const std::vector<float>& c, float clip) {
  const int I = m.I, N = m.N, P = m.P;
  Step s;
  s.c.resize(size_t(batch) * N);
  s.c_bound.resize(s.c.size());
  std::vector<double> mo(size_t(batch) * N), mo_bound(mo.size());
  for (int j = 0; j < batch; ++j) {
    for (int r = 0; r < N; ++r) {
      // Forms the sum that goes into one gate: input, bias, recurrent and, if asked, peephole
      // terms, starting at parameter position first. mag adds up the sizes of the terms, because
      // rounding error scales with them and not with a sum that may cancel.
      auto pre = [&](int first, bool peephole, double cell, double cell_bound, double* bound) {
        double v = 0, mag = 0;
        for (int k = 0; k < I; ++k) {
          v += double(m.p[first][r * I + k]) * x[j * I + k];
          mag += std::fabs(double(m.p[first][r * I + k]) * x[j * I + k]);
        }
        v += m.p[first + 1][r];
        mag += std::fabs(m.p[first + 1][r]);
        for (int k = 0; k < P; ++k) {
          v += double(m.p[first + 2][r * P + k]) * h[j * P + k];
          mag += std::fabs(double(m.p[first + 2][r * P + k]) * h[j * P + k]);
        }
        double extra = 0;
        if (peephole) {
          v += double(m.p[first + 3][r]) * cell;
          mag += std::fabs(m.p[first + 3][r] * cell);
          // An error already present in the cell value reaches the sum multiplied by the peephole
          // weight, so it is added apart from the rounding term.
          extra = std::fabs(m.p[first + 3][r]) * cell_bound;
        }
        *bound = 4 * (I + P + 4) * kEps * mag + extra;
        return v;
      };
      // The old cell value is the very float the graph carried, so the gates that read it get a
      // cell error of 0. Errors of earlier steps therefore do not pile up in the bounds.
      const double cp = c[j * N + r];
      double bi, bf, bg, bo;
      const double i = Sigmoid(pre(3, true, cp, 0, &bi));
      const double f = Sigmoid(pre(7, true, cp, 0, &bf));
      const double g = std::tanh(pre(11, false, 0, 0, &bg));
      // In the bound, the error of f is scaled by |cp|. i and g are at most 1 in size, so each
      // passes the other's error on without enlarging it.
      double cn = f * cp + i * g;
      // sigma' <= 1/4, tanh' <= 1; each stage adds a few roundings.
      double cb = std::fabs(cp) * (bf / 4 + 8 * kEps) + (bi / 4 + 8 * kEps) + (bg + 8 * kEps) +
                  8 * kEps * (std::fabs(cp) + 1);
      // A clip of 0 stands for no clipping. Clamping cannot move two values further apart, so cb
      // still holds afterwards. It must come before the output gate and the tanh below, as both
      // read the clipped cell.
      if (clip != 0) {
        cn = std::fmax(std::fmin(double(clip), cn), -double(clip));
      }
      s.c[j * N + r] = cn;
      s.c_bound[j * N + r] = cb;
      // The output gate looks at the new cell, not the old one, so this time the peephole carries
      // the error cb.
      const double o = Sigmoid(pre(14, true, cn, cb, &bo));
      mo[j * N + r] = o * std::tanh(cn);
      // Both factors are at most 1 in size. The error is thus at most that of the gate plus that
      // of the tanh, which is no more than cb, plus roundings.
      mo_bound[j * N + r] = (bo / 4 + 8 * kEps) + cb + 8 * kEps;
    }
  }
  s.h.resize(size_t(batch) * P);
  s.h_bound.resize(s.h.size());
  for (int j = 0; j < batch; ++j) {
    for (int r = 0; r < P; ++r) {
      // Without a projection P equals N, so the cell outputs become h one for one.
      if (!m.projected) {
        s.h[j * P + r] = mo[j * N + r];
        s.h_bound[j * P + r] = mo_bound[j * N + r];
        continue;
      }
      // With a projection, each h value is a row of N weights times the cell outputs, plus a bias.
      // Nothing is applied after the sum, so h may exceed 1 here. carried brings the errors of the
      // cell outputs through the weights.
      double v = m.p[19][r], mag = std::fabs(m.p[19][r]), carried = 0;
      for (int n = 0; n < N; ++n) {
        v += double(m.p[18][r * N + n]) * mo[j * N + n];
        mag += std::fabs(m.p[18][r * N + n] * mo[j * N + n]);
        carried += std::fabs(m.p[18][r * N + n]) * mo_bound[j * N + n];
      }
      s.h[j * P + r] = v;
      s.h_bound[j * P + r] = 4 * (N + 4) * kEps * mag + carried;
    }
  }
  return s;
}

// The graph of one LSTM node: x in, h and c as RNN states and outputs.
GraphBuilder LstmGraph(const Cell& m, int input_count, const OperatorProto* param,
                       const std::vector<float>& h0, const std::vector<float>& c0) {
  GraphBuilder g;
  g.Input("x").Output("h").Output("c");
  // The initial states are a single row each. The test repeats that row for every batch entry in
  // its own copy, which is what the graph is expected to do at the first step.
  g.RnnInitState(PlainTensor("h", {1, 1, 1, m.P}, h0));
  g.RnnInitState(PlainTensor("c", {1, 1, 1, m.N}, c0));
  // Positions 1 and 2 only need some tensor to keep the parameters at their places, and x serves
  // as that filler.
  std::vector<std::string> inputs = {"x", "x", "x"};
  for (int k = 3; k < input_count; ++k) {
    const int n = int(k < 20 && !m.p[k].empty() ? m.p[k].size() : 1);
    // With 19 inputs the cell has no projection, so p[18] is empty and x takes position 18. The
    // results must still match the plain model, so one extra input alone must not switch the
    // projection on.
    if (k < 20 && !m.p[k].empty()) {
      g.InlineParam(PlainTensor(m.Name(k), {1, 1, 1, n}, m.p[k]));
      inputs.push_back(m.Name(k));
    } else {
      inputs.push_back("x");  // beyond the table: ignored
    }
  }
  OperatorProto* op = g.Op("LSTM", inputs, {"h", "c"});
  if (param != nullptr) op->MergeFrom(*param);
  // Setting the type after the merge keeps it LSTM whatever type param may carry.
  op->set_type("LSTM");
  return g;
}

OperatorProto Clip(float clip) {
  OperatorProto proto;
  proto.MutableExtension(LSTMParam::ext)->set_clip_lstm_c(clip);
  return proto;
}

void ExpectWithin(const std::vector<float>& got, const std::vector<double>& exact,
                  const std::vector<double>& bound, const std::string& what) {
  ASSERT_EQ(got.size(), exact.size()) << what;
  for (size_t i = 0; i < got.size(); ++i) {
    ASSERT_TRUE(std::isfinite(got[i])) << what << " " << i;
    // The small absolute term leaves room for roundings where the computed bound is close to zero.
    EXPECT_LE(std::fabs(got[i] - exact[i]), bound[i] + 4 * kEps) << what << " " << i;
  }
}

TEST(LstmTest, StepsOfTheGraphMatchTheDoubleModel) {
  const struct {
    int inputs, batch, hidden;
    float clip;
  } cases[] = {{18, 1, 0, 0}, {19, 3, 0, 0}, {20, 3, 3, 0}, {18, 3, 0, 0.5f}, {20, 1, 2, 0.5f}};
  for (const auto& t : cases) {
    SCOPED_TRACE(::testing::Message() << t.inputs << " inputs, batch " << t.batch << ", clip "
                                      << t.clip);
    // The projection goes with 20 inputs only. The wide weight scale of 1.5 drives the cells far
    // enough for a clip of 0.5 to take effect.
    const Cell m(6, 5, t.hidden, t.inputs == 20, 100 + t.inputs + t.batch, 1.5f);
    const std::vector<float> h0 = testing::RandomValues(m.P, -0.5f, 0.5f, 7);
    const std::vector<float> c0 = testing::RandomValues(m.N, -2, 2, 8);
    OperatorProto clip = Clip(t.clip);
    // The clip message is passed only when it is nonzero, because a clip that is set to 0 is
    // fatal, as the death test below shows.
    ComputeGraph graph(LstmGraph(m, t.inputs, t.clip != 0 ? &clip : nullptr, h0, c0).graph());
    std::unique_ptr<ComputeContext> context = graph.CreateContext();
    std::vector<float> h, c;
    for (int j = 0; j < t.batch; ++j) {
      h.insert(h.end(), h0.begin(), h0.end());
      c.insert(c.end(), c0.begin(), c0.end());
    }
    bool clipped = false;
    for (int step = 0; step < 4; ++step) {
      const std::vector<float> x = testing::RandomValues(size_t(t.batch) * m.I, -2, 2, 30 + step);
      std::unique_ptr<GenericTensor> xin = testing::FloatHolder({t.batch, 1, 1, m.I}, x);
      context->ComputeWithTensor({xin.get()});
      // The model has to run before h and c are overwritten by the next two lines, since it needs
      // the state from before this step. Taking the graph's own outputs as the next state checks
      // each step by itself.
      const Step want = Model(m, t.batch, x, h, c, t.clip);
      h = testing::Values(*context->GetOutput(0));
      c = testing::Values(*context->GetOutput(1));
      ExpectWithin(h, want.h, want.h_bound, "h step " + std::to_string(step));
      ExpectWithin(c, want.c, want.c_bound, "c step " + std::to_string(step));
      for (float v : c) {
        if (t.clip != 0) {
          EXPECT_LE(std::fabs(v), t.clip);
        }
        // Clamped values equal the limit exactly, as 0.5 is exact in float, so plain equality
        // detects them.
        clipped = clipped || std::fabs(v) == t.clip;
      }
    }
    // The clip took effect at least once (the cells are driven hard).
    if (t.clip != 0) {
      EXPECT_TRUE(clipped);
    }
  }
}

TEST(LstmTest, UnreadInputsAndABatchOfNoneChangeNothing) {
  const Cell m(3, 4, 0, false, 9);
  const std::vector<float> h0 = testing::RandomValues(4, -1, 1, 1);
  const std::vector<float> c0 = testing::RandomValues(4, -1, 1, 2);
  const std::vector<float> x = testing::RandomValues(3, -1, 1, 3);
  std::vector<std::vector<float>> results;
  for (int variant = 0; variant < 2; ++variant) {
    OperatorCall call("LSTM", 2);
    call.In({1, 1, 1, 3}, x);
    // Inputs 1 and 2 are never read: an 8-bit tensor or none.
    call.InHolder(std::unique_ptr<GenericTensor>(new GenericTensor()));
    if (variant == 0) {
      call.InHolder(std::unique_ptr<GenericTensor>(new GenericTensor()));
    } else {
      std::unique_ptr<GenericTensor> bytes(new GenericTensor());
      bytes->GetMutableTensor<unsigned char>()->Resize(1, 1, 1, 9, false);
      call.InHolder(std::move(bytes));
    }
    for (int k = 3; k < 18; ++k) call.In({1, 1, 1, int(m.p[k].size())}, m.p[k]);
    // The output holders double as the state: the step reads the old h and c from them and leaves
    // the new ones there. The FloatHolder temporary dies at the end of the statement, so the
    // holder is given a clone.
    call.output(0).Reset(testing::FloatHolder({1, 1, 1, 4}, h0)->GetMutableTensor<float>()->Clone());
    call.output(1).Reset(testing::FloatHolder({1, 1, 1, 4}, c0)->GetMutableTensor<float>()->Clone());
    call.Compute();
    results.push_back(call.OutValues(0));
    // Batch 0: nothing is computed, the state stays.
    const std::vector<float> h1 = call.OutValues(0), c1 = call.OutValues(1);
    // The state still has batch 1, a mismatch that is fatal for a nonempty input. An empty batch
    // must therefore return before the state sizes are checked.
    call.input(0).GetMutableTensor<float>()->Resize(0, 1, 1, 3, false);
    call.Compute();
    EXPECT_EQ(call.OutValues(0), h1);
    EXPECT_EQ(call.OutValues(1), c1);
  }
  // Both variants differ only in input 2, so the results must be equal to the bit, with no
  // tolerance.
  EXPECT_EQ(results[0], results[1]);

  // Empty state holders stay empty float tensors.
  OperatorCall empty("LSTM", 2);
  empty.In({1, 1, 1, 3}, x).In({1, 1, 1, 1}).In({1, 1, 1, 1});
  for (int k = 3; k < 18; ++k) empty.In({1, 1, 1, int(m.p[k].size())}, m.p[k]);
  empty.Compute();
  EXPECT_TRUE(empty.output(0).tensor()->IsOfType<float>());
  EXPECT_EQ(empty.output(1).tensor()->count(), 0);
}

TEST(LstmTest, LargePreActivationsSaturateWithoutNaN) {
  Cell m(4, 4, 0, false, 11);
  for (int k = 3; k < 18; ++k) {
    // Alternating signs push the gates to both extremes. The largest product is about 1e3 * 1e30 =
    // 1e33, well below the float maximum, so the sums stay finite and any NaN would come from the
    // sigmoid or tanh.
    for (size_t i = 0; i < m.p[k].size(); ++i) m.p[k][i] = (i % 2 ? 1e30f : -1e30f);
  }
  OperatorCall call("LSTM", 2);
  call.In({2, 1, 1, 4}, {1, -1, 0.5f, 3, -2, 2, 1e3f, -1e3f}).In({1, 1, 1, 1}).In({1, 1, 1, 1});
  for (int k = 3; k < 18; ++k) call.In({1, 1, 1, int(m.p[k].size())}, m.p[k]);
  call.output(0).Reset(testing::FloatHolder({2, 1, 1, 4})->GetMutableTensor<float>()->Clone());
  call.output(1).Reset(
      testing::FloatHolder({2, 1, 1, 4}, {1, -1, 2, -2, 0, 3, -3, 1})->GetMutableTensor<float>()->Clone());
  for (int step = 0; step < 3; ++step) {
    call.Compute();
    // Without a projection, h is a sigmoid times a tanh and cannot exceed 1 in size. The cell can
    // grow by up to 1 per step, so it is only required to be finite.
    for (float v : call.OutValues(0)) EXPECT_TRUE(std::isfinite(v) && std::fabs(v) <= 1) << v;
    for (float v : call.OutValues(1)) EXPECT_TRUE(std::isfinite(v)) << v;
  }
}

TEST(LstmDeathTest, ConstructionAndSizeChecks) {
  // NaN belongs here because it fails clip > 0, whereas a test for clip <= 0 would let it pass.
  // Construction alone has to die, as Compute is never called.
  for (float clip : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
    OperatorProto proto = Clip(clip);
    proto.set_type("LSTM");
    EXPECT_DEATH(OperatorCall call(proto, 2),
                 testing::FatalPattern("lstm_base", 86,
                                       "Check failed: clip_lstm_c_ > 0 clip_lstm_c should be "
                                       "positive if set."));
  }
  OperatorProto no_field = testing::Description("LSTM");
  // Asking for the mutable extension makes it present although no field is set. A present but
  // empty LSTMParam is thus fatal too, while leaving the extension out means no clipping.
  no_field.MutableExtension(LSTMParam::ext);
  EXPECT_DEATH(OperatorCall call(no_field, 2),
               testing::FatalPattern("lstm_base", 86, "Check failed: clip_lstm_c_ > 0 "));

  const Cell plain(3, 4, 0, false, 13), projected(3, 4, 2, true, 13);
  // A call with `inputs` inputs (position `bad` one value short) and
  // `outputs` state holders of batch `state_batch`.
  auto call = [&](int inputs, int outputs, int bad, int state_batch, int hidden) {
    const Cell& m = inputs == 20 ? projected : plain;
    // The closure runs after call has returned, so the arguments are captured by value. m refers
    // to plain or projected, which live until the end of the test.
    return [=, &m] {
      OperatorCall c("LSTM", outputs);
      c.In({1, 1, 1, 3}).In({1, 1, 1, 1}).In({1, 1, 1, 1});
      for (int k = 3; k < inputs; ++k) {
        // A bad of -1 matches no position, so every parameter keeps its full size. With bad 3, the
        // 4 x 3 input weight has 11 values instead of 12.
        const int n = int(m.p[k < 20 ? k : 3].size()) - (k == bad ? 1 : 0);
        c.In({1, 1, 1, n});
      }
      for (int o = 0; o < outputs; ++o) {
        c.output(o).Reset(testing::FloatHolder({state_batch, 1, 1, o == 0 ? hidden : 4})
                              ->GetMutableTensor<float>()
                              ->Clone());
      }
      c.Compute();
    };
  };
  // Weight matrices must have exactly the expected size, while biases and peepholes may be longer
  // but not shorter. The projection cases pass hidden 2 to agree with the projected cell, so that
  // only the shortened parameter is wrong.
  testing::ExpectEachFatal("lstm_base", {
      {"17 inputs", call(17, 2, -1, 1, 4), 100, "Check failed: in.size() >= 18 "},
      {"one output", call(18, 1, -1, 1, 4), 101, "Check failed: out->size() == 2 "},
      {"state of batch 2", call(18, 2, -1, 2, 4), 106, "Check failed: h->batch() == batch "},
      {"h of other size without projection", call(18, 2, -1, 1, 2), 109,
       "Check failed: projected || hidden == cells "},
      {"short input weight", call(18, 2, 3, 1, 4), 112,
       "Check failed: w.count() == rows * k LSTM input 3 holds 11 values, not 12."},
      {"short recurrent weight", call(18, 2, 13, 1, 4), 112,
       "Check failed: w.count() == rows * k LSTM input 13 holds 15 values, not 16."},
      {"short peephole", call(18, 2, 17, 1, 4), 119,
       "Check failed: v.count() >= n LSTM input 17 holds 3 values, fewer than 4."},
      {"short projection", call(20, 2, 18, 1, 2), 112,
       "Check failed: w.count() == rows * k LSTM input 18 holds 7 values, not 8."},
      {"short projection bias", call(20, 2, 19, 1, 2), 119,
       "Check failed: v.count() >= n LSTM input 19 holds 1 values, fewer than 2."},
  });
}

}  // namespace
}  // namespace nelvo
}  // namespace sorvik
