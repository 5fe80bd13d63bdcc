// The depth maximum and the shape operators: their cases, and each check.
#include <algorithm>
#include <functional>
#include <vector>

#include "Eigen/Core"
#include "gtest/gtest.h"
#include "research/sorvik/learning/nelvo/testing/fatal_pattern.h"
#include "research/sorvik/learning/nelvo/tests/operator_harness.h"

namespace sorvik {
namespace nelvo {
namespace {

using testing::Dims;
using testing::OperatorCall;
using testing::Shape;

// Each test builds a description with one of the small helpers, hands it to an OperatorCall, adds
// inputs, runs Compute and reads the outputs back. Inputs are mostly ramps, where a value equals
// its own index, so an element that lands in the wrong place is visible in the expected list. A
// helper flag or a bare description leaves parameters unset to reach the defaults. The closing
// death test uses the same path with shapes that break one check at a time, and matches the source
// line and text of the failure.
OperatorProto DepthMax(int pool_size, bool set = true) {
  OperatorProto proto = testing::Description("DepthwiseMax");
  DepthwiseMaxParam* p = proto.MutableExtension(DepthwiseMaxParam::ext);
  if (set) p->set_pool_size(pool_size);
  return proto;
}

OperatorProto Split(int groups) {
  OperatorProto proto = testing::Description("DepthSplit");
  proto.MutableExtension(DepthSplitParam::ext)->set_groups(groups);
  return proto;
}

OperatorProto Concat(bool flatten) {
  OperatorProto proto = testing::Description("DepthConcat");
  proto.MutableExtension(DepthConcatParam::ext)->set_flatten(flatten);
  return proto;
}

// Only height, width and depth are given; the batch comes from the input.
OperatorProto ReshapeTo(int h, int w, int d) {
  OperatorProto proto = testing::Description("Reshape");
  OutputShapeParam* p = proto.MutableExtension(OutputShapeParam::ext);
  p->set_height(h);
  p->set_width(w);
  p->set_depth(d);
  return proto;
}

std::vector<float> Ramp(int n) {
  std::vector<float> v(n);
  for (int i = 0; i < n; ++i) v[i] = float(i);
  return v;
}

TEST(DepthwiseMaxTest, RunsOfChannelsBecomeTheirMaximum) {
  const std::vector<float> x = {1, 5, 2, 2, 9, 0};
  const struct {
    OperatorProto proto;
    std::vector<float> out;
  } cases[] = {{DepthMax(2), {5, 2, 9}},
               {DepthMax(3), {5, 9}},
               {DepthMax(6), {9}},
               {DepthMax(1), x},
               {DepthMax(0, false), {5, 2, 9}}};  // the default pool size is 2
  for (const auto& c : cases) {
    OperatorCall call(c.proto);
    call.In({1, 1, 1, 6}, x);
    call.Compute();
    EXPECT_EQ(call.OutValues(), c.out);
  }
  // Batch, height and width pass through; the Eigen column maxima of the
  // runs.
  const std::vector<float> r = testing::RandomValues(2 * 3 * 2 * 8, -5, 5, 81);
  OperatorCall call(DepthMax(4));
  call.In({2, 3, 2, 8}, r);
  call.Compute();
  EXPECT_EQ(Dims(call.output(0)), (std::vector<int32_t>{2, 3, 2, 2}));
  // The input has 2 * 3 * 2 * 8 = 96 values, and runs of 4 leave 24 maxima.
  std::vector<float> model(24);
  // Eigen matrices are column-major by default, so a 4 by 24 map puts each run of four consecutive
  // floats into one column. The column maxima then come out in the operator's output order.
  Eigen::Map<Eigen::RowVectorXf>(model.data(), 24) =
      Eigen::Map<const Eigen::MatrixXf>(r.data(), 4, 24).colwise().maxCoeff();
  EXPECT_EQ(call.OutValues(), model);
  // Checks the Eigen model itself against a plain maximum over the same four values, so a wrong
  // mapping cannot pass unnoticed.
  for (int i = 0; i < 24; ++i) EXPECT_EQ(model[i], *std::max_element(&r[i * 4], &r[i * 4 + 4]));
  // An empty input, and depth 0 with pool size 0, give empty outputs.
  for (const auto& c : {std::make_pair(DepthMax(2), Shape{0, 1, 1, 6}),
                        std::make_pair(DepthMax(0), Shape{1, 2, 2, 0})}) {
    OperatorCall empty(c.first);
    empty.In(c.second);
    empty.Compute();
    EXPECT_TRUE(empty.OutValues().empty());
  }
}

// Each batch item holds 1 * 3 * 4 = 12 values, which become a depth of 12, and the values keep
// their order in memory.
TEST(ShapeOpsTest, ReshapeKeepsTheBatchAndTheOrder) {
  OperatorCall call(ReshapeTo(1, 1, 12));
  call.In({2, 1, 3, 4}, Ramp(24));
  call.Compute();
  EXPECT_EQ(Dims(call.output(0)), (std::vector<int32_t>{2, 1, 1, 12}));
  EXPECT_EQ(call.OutValues(), Ramp(24));
}

// The opposite direction: a flat depth of 24 is spread over 3 * 2 * 4, again separately for both
// batch items.
TEST(ShapeOpsTest, ReshapeOfTwentyFourPerItem) {
  OperatorCall call(ReshapeTo(3, 2, 4));
  call.In({2, 1, 1, 24}, Ramp(48));
  call.Compute();
  EXPECT_EQ(Dims(call.output(0)), (std::vector<int32_t>{2, 3, 2, 4}));
  EXPECT_EQ(call.OutValues(), Ramp(48));
}

TEST(ShapeOpsTest, DepthSplitCutsEqualGroupsAndLeavesFurtherOutputs) {
  // Three groups but four outputs: more outputs than groups is allowed, and the extra one must
  // stay as it was.
  OperatorCall call(Split(3), 4);
  // The fourth output is filled beforehand, so the test can tell an untouched tensor from one that
  // was cleared or resized.
  call.output(3).GetMutableTensor<float>()->Resize(1, 1, 1, 1, false);
  call.output(3).GetMutableTensor<float>()->data()[0] = 42;
  call.In({1, 1, 2, 6}, Ramp(12));
  call.Compute();
  // Depth 6 in three groups gives 2 channels each. The two pixels hold 0 to 5 and 6 to 11, so the
  // first group takes 0, 1 from one and 6, 7 from the other.
  EXPECT_EQ(call.OutValues(0), (std::vector<float>{0, 1, 6, 7}));
  EXPECT_EQ(call.OutValues(1), (std::vector<float>{2, 3, 8, 9}));
  EXPECT_EQ(call.OutValues(2), (std::vector<float>{4, 5, 10, 11}));
  EXPECT_EQ(Dims(call.output(2)), (std::vector<int32_t>{1, 1, 2, 2}));
  EXPECT_EQ(call.OutValues(3), (std::vector<float>{42}));

  // With no parameters set there is one group, so the first output equals the input and the second
  // never receives a tensor.
  OperatorCall whole("DepthSplit", 2);
  whole.In({2, 1, 1, 3}, Ramp(6));
  whole.Compute();
  EXPECT_EQ(whole.OutValues(0), Ramp(6));
  EXPECT_EQ(whole.output(1).tensor(), nullptr);

  // An empty input gives empty groups of its shape.
  OperatorCall empty(Split(2), 2);
  empty.In({0, 1, 1, 4});
  empty.Compute();
  // The depth is still divided, 4 / 2 = 2, although batch 0 means there is nothing to copy.
  EXPECT_EQ(Dims(empty.output(1)), (std::vector<int32_t>{0, 1, 1, 2}));

  // No groups on depth 0: nothing written, no remainder by zero.
  OperatorCall none(Split(0), 1);
  none.In({1, 1, 1, 0});
  none.Compute();
  EXPECT_EQ(none.output(0).tensor(), nullptr);
}

TEST(ShapeOpsTest, DepthConcatJoinsAlongDepthOrWholeBlocks) {
  OperatorCall depth(Concat(false));
  // At each pixel the 3 channels of the first input are followed by the 1 channel of the second:
  // 0, 1, 2, 100, then 3, 4, 5, 101.
  depth.In({1, 2, 2, 3}, Ramp(12)).In({1, 2, 2, 1}, {100, 101, 102, 103});
  depth.Compute();
  EXPECT_EQ(Dims(depth.output(0)), (std::vector<int32_t>{1, 2, 2, 4}));
  EXPECT_EQ(depth.OutValues(),
            (std::vector<float>{0, 1, 2, 100, 3, 4, 5, 101, 6, 7, 8, 102, 9, 10, 11, 103}));

  // A single input without parameters comes through unchanged.
  OperatorCall one("DepthConcat");
  one.In({2, 1, 2, 2}, Ramp(8));
  one.Compute();
  EXPECT_EQ(one.OutValues(), Ramp(8));

  OperatorCall flat(Concat(true));
  // Flattening joins whole items, so heights and widths may differ and only the batches must
  // agree. Each item gets 2 * 2 * 1 = 4 values, then 3, then none from the input of height 0, for
  // a depth of 7.
  flat.In({2, 2, 2, 1}, Ramp(8)).In({2, 1, 1, 3}, {50, 51, 52, 60, 61, 62}).In({2, 0, 1, 1});
  flat.Compute();
  EXPECT_EQ(Dims(flat.output(0)), (std::vector<int32_t>{2, 1, 1, 7}));
  // The inputs alternate per batch item: 0 to 3 and 50 to 52 for the first item, then 4 to 7 and
  // 60 to 62 for the second.
  EXPECT_EQ(flat.OutValues(),
            (std::vector<float>{0, 1, 2, 3, 50, 51, 52, 4, 5, 6, 7, 60, 61, 62}));

  // An empty block of batch 0 ahead of the first batched input passes.
  OperatorCall lead(Concat(true));
  lead.In({0, 0, 1, 1}).In({1, 1, 1, 2}, {7, 8});
  lead.Compute();
  EXPECT_EQ(lead.OutValues(), (std::vector<float>{7, 8}));
}

TEST(ShapeOpsDeathTest, EachCheckStopsWithItsMessage) {
  auto call = [](OperatorProto proto, int outputs, std::vector<Shape> inputs) {
    // The returned closure runs after this outer lambda has returned, so it must copy the
    // description, the output count and the shapes. Capturing by reference would leave them
    // dangling.
    return [=] {
      // The operator is built inside the closure, so a check in its constructor also fails within
      // the statement that is expected to die.
      OperatorCall c(proto, outputs);
      for (const Shape& s : inputs) c.In(s);
      c.Compute();
    };
  };
  // Each row gives a label, the call, the line of the check and its text. Reshape counts include
  // the batch: {2, 2, 3, 4} holds 48 values, while batch 2 with depth 12 asks for 24. Three
  // outputs do not satisfy -1 groups because the comparison with size() is unsigned, which turns
  // -1 into a huge number. Moving code in the operator source means updating the line numbers
  // here.
  testing::ExpectEachFatal("core_tensor_op", {
      {"depthwise max without parameters",
       [] { OperatorCall c(testing::Description("DepthwiseMax")); }, 853,
       "Check failed: proto.HasExtension(DepthwiseMaxParam::ext) "},
      {"depthwise max inputs", call(DepthMax(2), 1, {}), 862, "Check failed: in.size() == 1 "},
      {"depthwise max outputs", call(DepthMax(2), 2, {{1, 1, 1, 2}}), 863,
       "Check failed: out->size() == 1 "},
      {"depth 6 by 4", call(DepthMax(4), 1, {{1, 1, 1, 6}}), 875,
       "Check failed: in_depth % pool_size_ == 0 "},
      {"pool size 0", call(DepthMax(0), 1, {{1, 1, 1, 6}}), 875,
       "Check failed: in_depth % pool_size_ == 0 "},
      {"reshape without parameters", [] { OperatorCall c(testing::Description("Reshape")); },
       460, "Check failed: proto.HasExtension(OutputShapeParam::ext) "},
      {"reshape inputs", call(ReshapeTo(1, 1, 1), 1, {}), 467, "Check failed: in.size() == 1 "},
      {"reshape 12 of 48", call(ReshapeTo(1, 1, 12), 1, {{2, 2, 3, 4}}), 474,
       "Check failed: tensor_in.count() == tensor_out->count() "},
      {"reshape outputs", call(ReshapeTo(1, 1, 1), 0, {{1, 1, 1, 1}}), 468,
       "Check failed: out->size() == 1 "},
      {"reshape 48 of 24", call(ReshapeTo(1, 1, 24), 1, {{2, 1, 3, 4}}), 474,
       "Check failed: tensor_in.count() == tensor_out->count() "},
      {"split inputs", call(Split(1), 1, {}), 435, "Check failed: in.size() == 1 "},
      {"two groups, one output", call(Split(2), 1, {{1, 1, 1, 4}}), 436,
       "Check failed: out->size() >= param_.groups() "},
      {"negative groups", call(Split(-1), 3, {{1, 1, 1, 4}}), 436,
       "Check failed: out->size() >= param_.groups() "},
      {"4 groups of depth 6", call(Split(4), 4, {{1, 1, 1, 6}}), 438,
       "Check failed: tensor_in.depth() % param_.groups() == 0 "},
      {"no groups of depth 6", call(Split(0), 1, {{1, 1, 1, 6}}), 438,
       "Check failed: tensor_in.depth() % param_.groups() == 0 "},
      {"concat without inputs", call(Concat(false), 1, {}), 353, "Check failed: in.size() >= 1 "},
      {"concat outputs", call(Concat(false), 2, {{1, 1, 1, 1}}), 354,
       "Check failed: out->size() == 1 "},
      {"flattened batches", call(Concat(true), 1, {{2, 1, 1, 1}, {3, 2, 2, 2}}), 363,
       "Check failed: current.batch() == in_batch "},
      {"flattened batch 0 with values", call(Concat(true), 1, {{0, 1, 1, 2}, {1, 1, 1, 1}}), 363,
       "Check failed: current.batch() == in_batch "},
      {"batches", call(Concat(false), 1, {{1, 2, 2, 1}, {2, 2, 2, 1}}), 391,
       "Check failed: current.batch() == in_batch "},
      {"heights", call(Concat(false), 1, {{1, 2, 2, 1}, {1, 3, 2, 1}}), 392,
       "Check failed: current.height() == in_height "},
      {"widths", call(Concat(false), 1, {{1, 2, 2, 1}, {1, 2, 1, 1}}), 393,
       "Check failed: current.width() == in_width "},
      {"depth 0", call(Concat(false), 1, {{1, 2, 2, 0}}), 395,
       "Check failed: current.depth() > 0 "},
  });
}

}  // namespace
}  // namespace nelvo
}  // namespace sorvik
