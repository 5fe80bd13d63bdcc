#include "research/sorvik/learning/nelvo/testing/test_models.h"

#include "research/sorvik/learning/nelvo/testing/model_builder.h"

namespace sorvik {
namespace nelvo {
namespace testing {
namespace {

// A global average over a size x size image.
void GlobalAverage(GraphBuilder* g, const std::string& in, const std::string& out, int32_t size) {
  Local2DConnection* conn = g->Op("AveragePool", {in}, {out})->MutableExtension(Local2DConnection::ext);
  conn->set_ksize(size);
  conn->set_padding(Local2DConnection::VALID);
}

}  // namespace

ComputeGraphProto Colour3Graph() {
  GraphBuilder g;
  g.Input(kImageInput).Output("prob");
  g.InlineParam(PlainTensor("conv_w", {3, 1, 1, 3}, {1, 0, 0, 0, 1, 0, 0, 0, 1}));
  g.InlineParam(PlainTensor("conv_b", {1, 1, 1, 3}, {0, 0, 0}));
  g.InlineParam(PlainTensor("fc_w", {3, 1, 1, 3}, {4, 0, 0, 0, 4, 0, 0, 0, 4}));
  g.Op("Conv", {kImageInput, "conv_w", "conv_b"}, {"conv"})
      ->MutableExtension(Local2DConnection::ext)
      ->set_padding(Local2DConnection::VALID);
  g.Op("Relu", {"conv"}, {"relu"});
  GlobalAverage(&g, "relu", "pool", 8);
  g.Op("Gemm", {"pool", "fc_w"}, {"logits"});
  g.Op("SoftmaxActivation", {"logits"}, {"prob"});
  return g.graph();
}

ComputeGraphProto FixedOutputGraph(const std::vector<float>& values, int32_t size) {
  const int32_t n = static_cast<int32_t>(values.size());
  GraphBuilder g;
  g.Input(kImageInput).Output("out");
  g.InlineParam(PlainTensor("zero_w", {n, 1, 1, 3}, std::vector<float>(size_t(n) * 3, 0.0f)));
  g.InlineParam(PlainTensor("values", {1, 1, 1, n}, values));
  GlobalAverage(&g, kImageInput, "pool", size);
  g.Op("Gemm", {"pool", "zero_w", "values"}, {"out"});
  return g.graph();
}

}  // namespace testing
}  // namespace nelvo
}  // namespace sorvik
