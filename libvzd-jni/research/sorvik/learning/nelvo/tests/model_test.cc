// Whole networks over the complete operator set: the registry as loaded, the
// colour and trained classifier models in the float and 8-bit modes, and the
// range-collection pass around products that lack ranges.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "research/sorvik/learning/nelvo/compute_graph.h"
#include "research/sorvik/learning/nelvo/image_model.h"
#include "research/sorvik/learning/nelvo/registry.h"
#include "research/sorvik/learning/nelvo/settings.h"
#include "research/sorvik/learning/nelvo/testing/fatal_pattern.h"
#include "research/sorvik/learning/nelvo/testing/model_builder.h"
#include "research/sorvik/learning/nelvo/testing/test_models.h"

namespace sorvik {
namespace nelvo {
namespace {

using testing::GraphBuilder;
using testing::PlainTensor;

// Runs small networks end to end and compares the 8-bit modes 6 and 7 with float mode 0. The mode
// is the global matmul_mode, which the tests set directly and the fixture puts back to 0 after
// each one. Image tests go from MakeImageModel through Scores to a plain vector of class scores,
// while the range tests skip the image step and feed a tensor to a ComputeGraph through Evaluate.
// Expected values come from a closed formula or from the float run of the same graph.
class ModelTest : public ::testing::Test {
 protected:
  // The mode loops end with 7 still set, and TrainedModelInEveryMode builds its float model before
  // it sets a mode, so it relies on this reset.
  void TearDown() override { matmul_mode = 0; }
};

TEST_F(ModelTest, TheLoadedLibraryHoldsExactlyTheOperatorSet) {
  const char* const names[] = {
      "Copy", "Dropout", "Relu", "Relu6", "Relu1", "LogisticActivation", "TanhActivation",
      "SoftsignActivation", "Add", "Sub", "Mul", "ScaleAndBias", "BatchNormalization",
      "SoftmaxActivation", "L2Normalization", "LocalRespNorm", "Interp", "MaxPool",
      "AveragePool", "L2Pool", "DepthwiseMax", "Reshape", "DepthSplit", "DepthConcat",
      "DepthwiseConv", "LocallyConnected", "Gemm", "Conv", "LSTM"};
  // The size and the lookups work together: 29 distinct names that are all present in a registry
  // of 29 entries leave no room for an extra operator.
  EXPECT_EQ(Registry::GetRegistry().size(), 29u);
  for (const char* name : names) EXPECT_EQ(Registry::GetRegistry().count(name), 1u) << name;
}

std::unique_ptr<ImageModel> MakeImageModel(const ComputeGraphProto& graph, int size,
                                           int mean = 0, int std_dev = 255) {
  ImageModelProto proto;
  *proto.mutable_graph() = graph;
  proto.set_resize_width(size);
  proto.set_resize_height(size);
  proto.set_input_width(size);
  proto.set_input_height(size);
  proto.set_mean(float(mean));
  proto.set_std(float(std_dev));
  std::unique_ptr<ImageModel> model(new ImageModel());
  // An ASSERT cannot be used in a function that returns a value, so a failed Init is recorded here
  // and the model is still handed back.
  EXPECT_TRUE(model->Init(proto));
  return model;
}

std::vector<float> Scores(const ImageModel& model, const std::vector<uint8_t>& rgba, int size) {
  std::vector<std::vector<float>> outputs;
  // The rows are tightly packed, so the stride is 4 bytes times the width, 32 for a size of 8.
  EXPECT_TRUE(model.RunOnRgba(rgba.data(), size * 4, size, size, &outputs));
  // An empty result makes the callers' ASSERT on three scores stop the test before they index into
  // the vector.
  return outputs.empty() ? std::vector<float>() : outputs[0];
}

std::vector<uint8_t> Solid(int size, uint8_t r, uint8_t g, uint8_t b) {
  std::vector<uint8_t> rgba;
  for (int i = 0; i < size * size; ++i) rgba.insert(rgba.end(), {r, g, b, 255});
  return rgba;
}

size_t Top1(const std::vector<float>& v) {
  // On a tie the first index wins, and an empty vector gives 0.
  return size_t(std::max_element(v.begin(), v.end()) - v.begin());
}

TEST_F(ModelTest, Colour3AnalyticScores) {
  const double e4 = std::exp(4.0);
  // This is the softmax of the scores 4, 0 and 0: e^4 is about 54.6, so the matching colour gets
  // 54.6 / 56.6 = 0.965 and each of the others 1 / 56.6 = 0.018.
  const double high = e4 / (e4 + 2), low = 1 / (e4 + 2);
  for (int mode : {0, 6, 7}) {
    SCOPED_TRACE(mode);
    matmul_mode = mode;
    std::unique_ptr<ImageModel> model = MakeImageModel(testing::Colour3Graph(), 8);
    const uint8_t colours[3][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    for (int c = 0; c < 3; ++c) {
      const std::vector<float> p = Scores(*model, Solid(8, colours[c][0], colours[c][1], colours[c][2]), 8);
      ASSERT_EQ(p.size(), 3u);
      // Float: a few rounding steps; 8-bit: a few of 256 output levels.
      const double bound = mode == 0 ? 1e-6 : 0.02;
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[size_t(k)], k == c ? high : low, bound) << c << " " << k;
    }
  }
}

TEST_F(ModelTest, TrainedModelInEveryMode) {
  const testing::TrainedModel& trained = testing::TrainStripesModel();
  std::unique_ptr<ImageModel> float_model = MakeImageModel(trained.graph, 16, testing::kSyntheticMean, testing::kSyntheticStd);
  for (int c = 0; c < 3; ++c) {
    for (uint32_t seed : {7u, 8u, 9u}) {
      SCOPED_TRACE(::testing::Message() << "class " << c << " seed " << seed);
      const std::vector<uint8_t> image = testing::SyntheticImage(testing::SyntheticClass(c), seed);
      // The inner loop left mode 7 behind on the previous image, so float has to be selected again
      // before the reference is taken.
      matmul_mode = 0;
      const std::vector<float> reference = Scores(*float_model, image, 16);
      ASSERT_EQ(reference.size(), 3u);
      EXPECT_EQ(Top1(reference), size_t(c));
      // With scores that sum to 1, a winner above 0.6 leaves less than 0.4 for the others, so the
      // shift of 0.05 allowed below cannot change the order.
      EXPECT_GT(reference[size_t(c)], 0.6f);
      for (int mode : {6, 7}) {
        matmul_mode = mode;
        // A new model: every classification collects its ranges first.
        const std::vector<float> p = Scores(*MakeImageModel(trained.graph, 16, testing::kSyntheticMean, testing::kSyntheticStd), image, 16);
        ASSERT_EQ(p.size(), 3u);
        EXPECT_EQ(Top1(p), size_t(c)) << "mode " << mode;
        for (size_t k = 0; k < 3; ++k) EXPECT_NEAR(p[k], reference[k], 0.05) << "mode " << mode;
      }
    }
  }
}

// Evaluates `graph` once on `input` in the current mode.
std::vector<float> Evaluate(const ComputeGraphProto& proto, testing::Shape shape,
                            const std::vector<float>& values) {
  ComputeGraph graph(proto);
  std::unique_ptr<ComputeContext> context = graph.CreateContext();
  GenericTensor input;
  Tensor<float>* t = input.GetMutableTensor<float>();
  t->Resize(shape.batch, shape.height, shape.width, shape.depth, false);
  // The copy has no bounds check: `values` must not hold more elements than the shape.
  std::copy(values.begin(), values.end(), t->data());
  // The context gets a pointer to the local tensor, which lives until the function returns.
  context->ComputeWithTensor({&input});
  const Tensor<float>& out = context->GetOutput(0)->GetTensor<float>();
  // The values are copied out because `out` refers to a tensor reached through the context, which
  // is destroyed on return.
  return std::vector<float>(out.data(), out.data() + out.count());
}

TEST_F(ModelTest, RangePassRunsWhileAProductLacksRanges) {
  // The first Gemm carries its ranges, the second none: the pass still runs
  // and gives the second its ranges.
  GraphBuilder g;
  g.Input("x").Output("z");
  g.InlineParam(PlainTensor("w1", {2, 1, 1, 2}, {1, 0.5f, -0.5f, 1}));
  g.InlineParam(PlainTensor("w2", {1, 1, 1, 2}, {0.75f, -0.25f}));
  OperatorProto* first = g.Op("Gemm", {"x", "w1"}, {"y"});
  // One entry per input, in input order: x lies in [-1, 1] and w1 in [-0.5, 1], its true extremes.
  // A row of w1 then gives at most 1 + 0.5 = 1.5 in size, which is the output range set below.
  for (float v : {-1.0f, -0.5f}) first->add_input_mins(v);
  for (float v : {1.0f, 1.0f}) first->add_input_maxs(v);
  first->add_output_mins(-1.5f);
  first->add_output_maxs(1.5f);
  g.Op("Gemm", {"y", "w2"}, {"z"});
  const std::vector<float> x{0.5f, -0.25f};
  matmul_mode = 0;
  // By hand, y is (0.5 - 0.125, -0.25 - 0.25) = (0.375, -0.5), so z is 0.28125 + 0.125 = 0.40625.
  const float exact = Evaluate(g.graph(), {1, 1, 1, 2}, x)[0];
  for (int mode : {6, 7}) {
    matmul_mode = mode;
    EXPECT_NEAR(Evaluate(g.graph(), {1, 1, 1, 2}, x)[0], exact, 0.02) << mode;
  }
}

TEST_F(ModelTest, RangePassFailures) {
  GraphBuilder relu_only;
  relu_only.Input("x").Output("y");
  relu_only.Op("Relu", {"x"}, {"y"});
  // The statement runs in a child process, so the mode set inside it does not reach the rest of
  // the test. Relu is the sole operator here: the graph holds no product and no ranges.
  EXPECT_DEATH(
      {
        matmul_mode = 6;
        Evaluate(relu_only.graph(), {1, 1, 1, 2}, {1, 2});
      },
      testing::FatalPattern("compute_graph", 400, "Check failed: HasMinMax() "));

  // A locally connected layer completes the float pass, then refuses 8 bits.
  GraphBuilder local;
  local.Input("x").Output("z");
  local.InlineParam(PlainTensor("w", {1, 1, 1, 2}, {1, 1}));
  local.InlineParam(PlainTensor("f", {1, 1, 1, 1}, {2}));
  local.InlineParam(PlainTensor("b", {1, 1, 1, 1}, {0}));
  // This Gemm carries no ranges, so mode 7 has to start with the collection pass before the next
  // operator is asked for 8 bits.
  local.Op("Gemm", {"x", "w"}, {"y"});
  local.Op("LocallyConnected", {"y", "f", "b"}, {"z"});
  EXPECT_DEATH(
      {
        matmul_mode = 7;
        Evaluate(local.graph(), {1, 1, 1, 2}, {1, 2});
      },
      testing::FatalPattern("locally_connected", 139, "Check failed: !PreferEightBitBuffers() "));
}

}  // namespace
}  // namespace nelvo
}  // namespace sorvik
