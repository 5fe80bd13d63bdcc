// Building networks (each defect of a malformed graph, parameters inline and
// from a pack, the free plan) and evaluating them in a context (inputs,
// freeing, RNN states, the operator settings, range collection).
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "research/sorvik/learning/nelvo/compute_graph.h"
#include "research/sorvik/learning/nelvo/settings.h"
#include "research/sorvik/learning/nelvo/testing/fatal_pattern.h"
#include "research/sorvik/learning/nelvo/testing/model_builder.h"
#include "research/sorvik/learning/nelvo/testing/pack_writer.h"
#include "research/sorvik/learning/nelvo/tests/test_operators.h"

namespace sorvik {
namespace nelvo {
namespace {

using testing::FatalPattern;
using testing::GraphBuilder;
using testing::OperatorRun;
using testing::OperatorRuns;
using testing::PlainTensor;
using testing::ScratchDirectory;
using testing::Values;

// Builds networks with GraphBuilder, turns them into a ComputeGraph and evaluates them in contexts
// made by CreateContext(). The test operators append what they saw to the global OperatorRuns()
// list, which the tests read back to learn the order, inputs, modes and holders of a run.
// Evaluation is also steered by global settings such as matmul_mode, so a test that changes one
// has to put it back. Malformed graphs and inputs are tried in death tests, whose child process
// keeps the failure away from the rest.
struct MalformedGraph {
  const char* what;
  // Fills an empty builder with a graph that has this one defect.
  std::function<void(GraphBuilder*)> build;
  // Where the failing check stands in the graph's source; it has to follow when the check moves.
  int line;
  const char* text;
};

TEST(ComputeGraphDeathTest, EachDefectStopsWithItsMessage) {
  const MalformedGraph cases[] = {
      {"state twice",
       [](GraphBuilder* g) {
         // Both definitions are equal in shape and value, so the repeated name alone is the
         // defect.
         g->RnnInitState(PlainTensor("s", {1, 1, 1, 1}, {0}));
         g->RnnInitState(PlainTensor("s", {1, 1, 1, 1}, {0}));
       },
       117, "Check failed: 0 == rnn_init_states_.count(name) Rnn state s defined twice."},
      {"parameter named like an input",
       [](GraphBuilder* g) { g->Input("x").InlineParam(PlainTensor("x", {1, 1, 1, 1}, {0})); },
       123,
       "Check failed: 0 == data_tensors_.count(param_str) Parameter x also defined as a normal "
       "data tensor. This should not happen: a tensor can only be defined once."},
      {"parameter twice", [](GraphBuilder* g) { g->Param("w").Param("w"); }, 128,
       "Check failed: 0 == parameter_map_.count(param_str) Parameter w defined twice."},
      {"input produced later",
       [](GraphBuilder* g) {
         // Operators are resolved in the order they are listed. h is written by the second
         // operator, so the first one cannot find it, although the graph as a whole does produce
         // it.
         g->Input("x");
         g->Op("TestCopy", {"h"}, {"y"});
         g->Op("TestCopy", {"x"}, {"h"});
       },
       139,
       "Check failed: data_tensors_.count(input_str) == 1 || parameter_map_.count(input_str) == "
       "1 Input h does not exist."},
      {"tensor written twice",
       [](GraphBuilder* g) {
         // An ordinary tensor has a single writer. Only an RNN state may be written again, as
         // BuildsTheWellFormedEdgeCases does with s.
         g->Input("x");
         g->Op("TestCopy", {"x"}, {"h"});
         g->Op("TestCopy", {"x"}, {"h"});
       },
       146,
       "Check failed: data_tensors_.count(output_str) == 0 || "
       "rnn_init_states_.count(output_str) == 1 Output h already exists, and is not an RNN "
       "state."},
      {"graph input written",
       [](GraphBuilder* g) {
         // A graph input counts as a tensor that already exists, so an operator cannot write its
         // result over it.
         g->Input("x");
         g->Op("TestCopy", {"x"}, {"x"});
       },
       146,
       "Check failed: data_tensors_.count(output_str) == 0 || "
       "rnn_init_states_.count(output_str) == 1 Output x already exists, and is not an RNN "
       "state."},
      {"output not produced", [](GraphBuilder* g) { g->Input("x").Output("z"); }, 157,
       "Check failed: 1 == data_tensors_.count(output_str) Output not found: z"},
      {"no parameter source", [](GraphBuilder* g) { g->Param("w"); }, 174,
       "Check failed: LoadParamsFromSource(proto) "},
      {"parameter source OTHER",
       [](GraphBuilder* g) {
         // The parameter is declared as usual; the source kind is what loading refuses, with the
         // same check as for no source at all.
         g->Param("w");
         g->mutable_graph()->set_param_source(ComputeGraphProto::OTHER);
       },
       174, "Check failed: LoadParamsFromSource(proto) "},
      {"a parameter without value",
       [](GraphBuilder* g) { g->InlineParam(PlainTensor("w", {1, 1, 1, 1}, {1})).Param("v"); },
       174, "Check failed: LoadParamsFromSource(proto) "},
      {"inline tensor without name",
       [](GraphBuilder* g) {
         // InlineParam supplies a complete tensor first, and the name is then removed from it, so
         // the name check stops before any lookup by name.
         g->InlineParam(PlainTensor("w", {1, 1, 1, 1}, {1}));
         g->mutable_graph()->mutable_param_tensors(0)->clear_name();
       },
       262, "Check failed: tensor.has_name() "},
      {"inline tensor of no parameter",
       [](GraphBuilder* g) {
         // The valid w lets loading begin. Adding q straight to the proto gives a tensor without
         // declaring a parameter of that name.
         g->InlineParam(PlainTensor("w", {1, 1, 1, 1}, {1}));
         g->mutable_graph()->add_param_tensors()->CopyFrom(PlainTensor("q", {1, 1, 1, 1}, {1}));
       },
       275, "Found unused or duplicate parameter: q"},
      {"inline parameter twice",
       [](GraphBuilder* g) {
         // The second tensor for w holds another value (2, not 1). It must stop the load and
         // neither replace the first value nor be ignored.
         g->InlineParam(PlainTensor("w", {1, 1, 1, 1}, {1}));
         g->mutable_graph()->add_param_tensors()->CopyFrom(PlainTensor("w", {1, 1, 1, 1}, {2}));
       },
       275, "Found unused or duplicate parameter: w"},
      {"start value of batch 2",
       [](GraphBuilder* g) { g->RnnInitState(PlainTensor("s", {2, 1, 1, 1}, {0, 0})); }, 308,
       "Check failed: src_state.batch() == 1 The initialization state has to have batch size 1."},
      {"start value of the wrong size",
       [](GraphBuilder* g) { g->RnnInitState(PlainTensor("s", {1, 1, 1, 3}, {0, 0})); }, 314,
       "Check failed: float_state->count() == src_state.data_size() Source state has incorrect "
       "size of data."},
  };
  // Each case gets its own builder, so nothing of one defect leaks into the next.
  for (const MalformedGraph& c : cases) {
    SCOPED_TRACE(c.what);
    GraphBuilder g;
    c.build(&g);
    // The constructor does all the checking, so declaring the graph is the whole statement under
    // test.
    EXPECT_DEATH(ComputeGraph graph(g.graph()), FatalPattern("compute_graph", c.line, c.text));
  }
}

TEST(ComputeGraphDeathTest, PackTensorOfNoParameter) {
  ScratchDirectory dir;
  testing::PackWriter pack;
  // w is what the graph asks for; stray has no parameter. A pack must match the declared
  // parameters exactly, as inline tensors must, but its check is a different one.
  pack.Add("w", {1, 1, 1, 1}, {1}).Add("stray", {1, 1, 1, 1}, {2});
  GraphBuilder g;
  g.Param("w").PackParams(dir.Write("p.pack", pack.Bytes()));
  EXPECT_DEATH(ComputeGraph graph(g.graph()),
               FatalPattern("compute_graph", 286, "Check failed: 1 == parameter_map_.count(key) "));
}

TEST(ComputeGraphTest, BuildsTheWellFormedEdgeCases) {
  {  // no parameters: the pack is never opened
    GraphBuilder g;
    // The path does not exist, so an attempt to open it would show. The output is the input
    // itself, with no operator between them.
    g.Input("x").Output("x").PackParams("/nonexistent/params.pack");
    ComputeGraph graph(g.graph());
    EXPECT_EQ(graph.tensor_pack(), nullptr);
    EXPECT_EQ(graph.output_names(), std::vector<std::string>{"x"});
  }
  {  // two operators write one state; an input listed twice is one tensor
    GraphBuilder g;
    // The start value has a shape of two values and no data, which is accepted. Data of another
    // size, such as two values for a shape of three, is fatal.
    g.Input("x").Input("x").RnnInitState(PlainTensor("s", {1, 1, 1, 2}, {})).Output("s");
    // Writing s twice is allowed because it is a state; the second operator even reads and writes
    // it in one step.
    g.Op("TestCopy", {"x"}, {"s"});
    g.Op("TestAddOne", {"s"}, {"s"});
    ComputeGraph graph(g.graph());
    // The list of names keeps the repetition, while the set of tensors below holds x once.
    EXPECT_EQ(graph.input_names(), (std::vector<std::string>{"x", "x"}));
    EXPECT_EQ(graph.data_tensors(), (std::set<std::string>{"s", "x"}));
    // A start value without data is zeros.
    EXPECT_EQ(Values(*graph.rnn_init_states().at("s")), (std::vector<float>{0, 0}));
  }
}

// The plan gives the number of reads after which a tensor can be freed. Outputs and states get a
// count that stands for never, because they are needed after the last operator.
TEST(ComputeGraphTest, TheFreePlanCountsReadersAndKeepsOutputsAndStates) {
  GraphBuilder g;
  g.Input("x").InlineParam(PlainTensor("w", {1, 1, 1, 1}, {2})).Output("y");
  g.RnnInitState(PlainTensor("s", {1, 1, 1, 1}, {0}));
  // x is listed twice in one operator and counts as two reads, so a plan that counted operators
  // would free it too early.
  g.Op("TestSum", {"x", "w", "x"}, {"h"});
  g.Op("TestSum", {"h", "s"}, {"y"});
  // No operator reads this result, so it has no entry in the expected plan.
  g.Op("TestCopy", {"h"}, {"unread"});
  ComputeGraph graph(g.graph());
  EXPECT_EQ(ComputeGraph::kNeverFreed, 2147483647);
  // h is read by the second and third operators, hence 2. The parameter w is counted as well,
  // though FreesIntermediatesAndReadInputsAfterTheirLastReader shows that its values stay.
  const std::unordered_map<std::string, int32_t> want = {
      {"x", 2}, {"w", 1}, {"h", 2}, {"y", ComputeGraph::kNeverFreed},
      {"s", ComputeGraph::kNeverFreed}};
  EXPECT_EQ(graph.use_counts(), want);
}

TEST(ComputeGraphTest, LoadsParametersInlineAndAsViewsOfAPack) {
  GraphBuilder inline_graph;
  inline_graph.InlineParam(PlainTensor("w", {1, 1, 2, 1}, {0.5f, 2.0f}));
  ComputeGraph built(inline_graph.graph());
  EXPECT_EQ(Values(*built.parameter("w")), (std::vector<float>{0.5f, 2.0f}));
  // An unknown name gives null and does not stop the process.
  EXPECT_EQ(built.parameter("x"), nullptr);

  ScratchDirectory dir;
  testing::PackWriter pack;
  // Shapes are batch, height, width, depth, so a holds 1 x 2 x 1 x 3 = 6 values; the four checks
  // below would catch two swapped dimensions.
  pack.Add("a", {1, 2, 1, 3}, {1, 2, 3, 4, 5, 6}).Add("b", {2, 1, 1, 1}, {7, 8});
  GraphBuilder g;
  g.Param("a").Param("b").PackParams(dir.Write("p.pack", pack.Bytes()));
  ComputeGraph graph(g.graph());
  // Has to hold before the pack is dereferenced for the pointer comparison.
  ASSERT_NE(graph.tensor_pack(), nullptr);
  const Tensor<float>& a = graph.parameter("a")->GetTensor<float>();
  EXPECT_EQ(a.batch(), 1);
  EXPECT_EQ(a.height(), 2);
  EXPECT_EQ(a.width(), 1);
  EXPECT_EQ(a.depth(), 3);
  // The tensor is a view: the pack owned by the graph holds the memory, so the view must not be
  // used after the graph is gone.
  EXPECT_FALSE(a.owns_data());
  EXPECT_EQ(a.data(), graph.tensor_pack()->GetTensor("a")->data());  // the file's bytes in place
  EXPECT_EQ(Values(*graph.parameter("a")), (std::vector<float>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(Values(*graph.parameter("b")), (std::vector<float>{7, 8}));
}

// Gives each test an empty run list and default settings, since both are global and outlive a
// single test.
class ComputeContextTest : public ::testing::Test {
 protected:
  void SetUp() override { OperatorRuns().clear(); }
  // gtest calls this even after a failed ASSERT, so a changed mode cannot reach the next test. The
  // values are the defaults: mode 0, no operator under test (negative) and no listed operators.
  void TearDown() override {
    matmul_mode = 0;
    operator_under_test = -1.0;
    conv_flag_operators.clear();
  }

  // Replaces the holder's contents with a float tensor of the given shape and values. The proto's
  // name stays empty, as only shape and data are wanted.
  static void Fill(GenericTensor* holder, testing::Shape shape, const std::vector<float>& values) {
    holder->GetMutableTensor<float>()->FromProto(PlainTensor("", shape, values));
  }
};

// x -> h -> y, with a state s read beside h and an unread side output.
GraphBuilder FreeingGraph(bool free_unused) {
  GraphBuilder g;
  g.Input("x").InlineParam(PlainTensor("w", {1, 1, 1, 2}, {10, 20})).Output("y");
  g.RnnInitState(PlainTensor("s", {1, 1, 1, 2}, {1, 1}));
  g.FreeUnusedTensors(free_unused);
  // With x = {1, 2} this gives h = {11, 22}; adding the state {1, 1} makes y = {12, 23}, which
  // side copies.
  g.Op("TestSum", {"x", "w"}, {"h"});
  g.Op("TestSum", {"h", "s"}, {"y"});
  g.Op("TestCopy", {"y"}, {"side"});
  return g;
}

TEST_F(ComputeContextTest, FreesIntermediatesAndReadInputsAfterTheirLastReader) {
  // The same graph runs with freeing on and off. The values must agree and only the emptied
  // holders may differ.
  for (bool free_unused : {true, false}) {
    SCOPED_TRACE(free_unused);
    OperatorRuns().clear();
    ComputeGraph graph(FreeingGraph(free_unused).graph());
    std::unique_ptr<ComputeContext> context = graph.CreateContext();
    GenericTensor x;
    Fill(&x, {1, 1, 1, 2}, {1, 2});
    context->ComputeWithTensor({&x});
    const std::vector<OperatorRun>& runs = OperatorRuns();
    ASSERT_EQ(runs.size(), 3u);
    // The runs keep pointers to the holders, and these are inspected after the evaluation. A freed
    // tensor shows as a holder with a null tensor(); the holder itself remains as long as the
    // context does.
    const GenericTensor* x_holder = runs[0].inputs[0];
    const GenericTensor* h_holder = runs[1].inputs[0];
    const GenericTensor* s_holder = runs[1].inputs[1];
    // One expectation covers both settings: the tensor is gone exactly when freeing is on.
    EXPECT_EQ(x_holder->tensor() == nullptr, free_unused);
    EXPECT_EQ(h_holder->tensor() == nullptr, free_unused);
    // s was read as an input just like h, yet a state has to survive for the next evaluation.
    EXPECT_EQ(Values(*s_holder), (std::vector<float>{1, 1}));
    EXPECT_EQ(Values(*runs[2].outputs[0]), (std::vector<float>{12, 23}));  // never read: kept
    EXPECT_EQ(Values(*context->GetOutput(0)), (std::vector<float>{12, 23}));
    EXPECT_EQ(Values(*graph.parameter("w")), (std::vector<float>{10, 20}));
    // The caller's tensor was copied, not taken.
    EXPECT_EQ(Values(x), (std::vector<float>{1, 2}));
  }
}

TEST_F(ComputeContextTest, StatesStartFromTheirValueForEachItemAndCarryOver) {
  GraphBuilder g;
  g.Input("x").RnnInitState(PlainTensor("s", {1, 1, 1, 2}, {0.5f, 1.5f})).Output("s");
  // The state is both input and output, so each evaluation adds one to what the previous one left.
  g.Op("TestAddOne", {"s"}, {"s"});
  ComputeGraph graph(g.graph());
  std::unique_ptr<ComputeContext> context = graph.CreateContext();
  GenericTensor x;
    // Only the batch of 3 matters here; no operator reads x. It decides how many copies of the
    // start value the state gets.
    Fill(&x, {3, 1, 1, 1}, {0, 0, 0});
  context->ComputeWithTensor({&x});
  // No reset in between: the second evaluation must go on from the values of the first.
  context->ComputeWithTensor({&x});
  ASSERT_EQ(OperatorRuns().size(), 2u);
  // These are the values at the time of the run, which matters because the state is overwritten in
  // place. The first run sees {0.5, 1.5} for each of three items, the second sees one more.
  EXPECT_EQ(OperatorRuns()[0].input, (std::vector<float>{0.5f, 1.5f, 0.5f, 1.5f, 0.5f, 1.5f}));
  EXPECT_EQ(OperatorRuns()[1].input, (std::vector<float>{1.5f, 2.5f, 1.5f, 2.5f, 1.5f, 2.5f}));
  const Tensor<float>& s = context->GetOutput(0)->GetTensor<float>();
  EXPECT_EQ(s.batch(), 3);
  EXPECT_EQ(Values(*context->GetOutput(0)),
            (std::vector<float>{2.5f, 3.5f, 2.5f, 3.5f, 2.5f, 3.5f}));
  // The graph's start value is untouched.
  EXPECT_EQ(Values(*graph.rnn_init_states().at("s")), (std::vector<float>{0.5f, 1.5f}));
}

TEST_F(ComputeContextTest, GetOutputOutsideTheOutputsIsNone) {
  GraphBuilder g;
  g.Input("x").Output("y").Output("x");
  g.Op("TestCopy", {"x"}, {"y"});
  ComputeGraph graph(g.graph());
  std::unique_ptr<ComputeContext> context = graph.CreateContext();
  // Two outputs make 0 and 1 the valid indices; -1 and 2 lie just outside and give null.
  EXPECT_EQ(context->GetOutput(-1), nullptr);
  EXPECT_EQ(context->GetOutput(2), nullptr);
  // A valid index always has a holder, even before evaluation, so a caller must test the holder's
  // tensor() as well.
  ASSERT_NE(context->GetOutput(1), nullptr);
  EXPECT_EQ(context->GetOutput(1)->tensor(), nullptr);  // before any evaluation
}

TEST(ComputeContextDeathTest, InputsAndStatesThatCannotBeUsed) {
  GraphBuilder two;
  two.Input("a").Input("b").Output("y");
  two.Op("TestSum", {"a", "b"}, {"y"});
  ComputeGraph graph(two.graph());
  std::unique_ptr<ComputeContext> context = graph.CreateContext();
  GenericTensor a;
  a.GetMutableTensor<float>()->Resize(1, 1, 1, 1, false);
  // One tensor for two inputs. The failure happens in the child process, so this context can be
  // used again for the next case.
  EXPECT_DEATH(context->ComputeWithTensor({&a}),
               FatalPattern("compute_graph", 380, "Check failed: inputs.size() == inputs_.size() "));
  // An empty holder empties the input; the operator reading it stops.
  GenericTensor empty;
  EXPECT_DEATH(context->ComputeWithTensor({&a, &empty}),
               FatalPattern("tensor", 84, "Check failed: tensor_ != nullptr Tensor not initialized."));

  GraphBuilder state;
  state.Input("x").RnnInitState(PlainTensor("s", {1, 1, 1, 1}, {0})).Output("s");
  // The operator does not read x at all; the evaluation still needs its first input to learn the
  // batch of the state.
  state.Op("TestAddOne", {"s"}, {"s"});
  ComputeGraph state_graph(state.graph());
  std::unique_ptr<ComputeContext> state_context = state_graph.CreateContext();
  EXPECT_DEATH(state_context->ComputeWithTensor({&empty}),
               FatalPattern("compute_graph", 420,
                            "Check failed: !inputs_.empty() && inputs_[0]->tensor() != nullptr "
                            "RNN states take their batch from the first graph input, which is "
                            "missing."));
}

// PlanEvaluation takes only the shapes the inputs would have and tells whether an evaluation would
// succeed, how many bytes its tensors take and which operator would fail. An index of -1 means
// that no operator is to blame.
TEST_F(ComputeContextTest, PlansForetellEvaluationsWithoutRunningAndCountTheirTensors) {
  // A shape starts with whether the holder has a tensor, then batch, height, width and depth. The
  // default stands for an empty holder.
  const HeldShape pair{true, 1, 1, 1, 2}, one{true, 1, 1, 1, 1}, nothing;
  int64_t bytes = 0;
  int32_t failed_operator = 0;
  // The expected bytes are the same for both settings: the plan adds up all tensors and takes
  // nothing off for those freed on the way.
  for (bool free_unused : {true, false}) {
    ComputeGraph graph(FreeingGraph(free_unused).graph());
    std::unique_ptr<ComputeContext> context = graph.CreateContext();
    EXPECT_TRUE(context->PlanEvaluation({pair}, &bytes, &failed_operator));
    EXPECT_EQ(failed_operator, -1);
    // The copy of x, the state s, h, y and side: two floats each.
    EXPECT_EQ(bytes, 5 * 8);
    // The sum of x and w needs as many values in both.
    EXPECT_FALSE(context->PlanEvaluation({one}, &bytes, &failed_operator));
    // Operator 0 adds w with its two values to an x of one value.
    EXPECT_EQ(failed_operator, 0);
  }

  // The cases of InputsAndStatesThatCannotBeUsed.
  GraphBuilder two;
  two.Input("a").Input("b").Output("y");
  two.Op("TestSum", {"a", "b"}, {"y"});
  ComputeGraph graph(two.graph());
  std::unique_ptr<ComputeContext> context = graph.CreateContext();
  EXPECT_FALSE(context->PlanEvaluation({one}, &bytes, &failed_operator));
  // The number of inputs is wrong, which fails before any operator, hence -1.
  EXPECT_EQ(failed_operator, -1);
  EXPECT_FALSE(context->PlanEvaluation({one, nothing}, &bytes, &failed_operator));
  // The count is right this time, so the empty b is found only by operator 0, which reads it.
  EXPECT_EQ(failed_operator, 0);
  EXPECT_TRUE(context->PlanEvaluation({one, one}, &bytes, &failed_operator));
  // a, b and y take one float of four bytes each.
  EXPECT_EQ(bytes, 3 * 4);

  GraphBuilder state;
  state.Input("x").RnnInitState(PlainTensor("s", {1, 1, 1, 1}, {0})).Output("s");
  state.Op("TestAddOne", {"s"}, {"s"});
  ComputeGraph state_graph(state.graph());
  std::unique_ptr<ComputeContext> state_context = state_graph.CreateContext();
  EXPECT_FALSE(state_context->PlanEvaluation({nothing}, &bytes, &failed_operator));
  // Without a batch from x the state cannot be set up, and that too comes before operator 0.
  EXPECT_EQ(failed_operator, -1);
  // Three items: three start values, then the state written in place.
  EXPECT_TRUE(state_context->PlanEvaluation({{true, 3, 1, 1, 1}}, &bytes, &failed_operator));
  // The first 12 bytes are the copy of x. The state counts twice, once for its start values and
  // once for the operator's output, though both have one name.
  EXPECT_EQ(bytes, 3 * 4 + 3 * 4 + 3 * 4);
  // Nothing was recorded, so no plan has run an operator.
  EXPECT_TRUE(OperatorRuns().empty());
}

// Parsing stops at the first entry that is not a number and keeps what came before: "2,x,5" gives
// {2}, and ",4" gives nothing because its first entry is empty. "all" also gives the empty set, so
// this result alone does not tell it from an empty list.
TEST_F(ComputeContextTest, OperatorIndexLists) {
  const struct {
    const char* text;
    std::set<int32_t> want;
  } cases[] = {
      {"all", {}}, {"", {}}, {"2,5", {2, 5}}, {"2,x,5", {2}}, {"7,", {7}}, {" 3 , -1", {3, -1}},
      {",4", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ComputeContext::ParseOperatorIndexList(c.text), c.want) << '"' << c.text << '"';
  }
}

// Four copies in a row, with the operator indices 0 to 3 that the settings refer to.
GraphBuilder ChainOfFour() {
  GraphBuilder g;
  g.Input("x").Output("d");
  g.Op("TestCopy", {"x"}, {"a"});
  g.Op("TestCopy", {"a"}, {"b"});
  g.Op("TestCopy", {"b"}, {"c"});
  g.Op("TestCopy", {"c"}, {"d"});
  return g;
}

TEST_F(ComputeContextTest, OnlyConvOperatorsReceiveTheFlag) {
  ComputeGraph graph(ChainOfFour().graph());
  std::unique_ptr<ComputeContext> context = graph.CreateContext();
  GenericTensor x;
    Fill(&x, {1, 1, 1, 1}, {1});
  // Both forms name every operator of the chain, yet none is a Conv, so none may see the flag.
  for (const char* text : {"all", "0,1,2,3"}) {
    conv_flag_operators = text;
    context->ComputeWithTensor({&x});
  }
  // Two evaluations of four operators. The count also keeps the loop below from passing on an
  // empty list.
  ASSERT_EQ(OperatorRuns().size(), 8u);
  for (const OperatorRun& run : OperatorRuns()) EXPECT_FALSE(run.flag) << run.output;
}

TEST_F(ComputeContextTest, OperatorUnderTestRunsAloneInTheConfiguredMode) {
  ComputeGraph graph(ChainOfFour().graph());
  std::unique_ptr<ComputeContext> context = graph.CreateContext();
  GenericTensor x;
    Fill(&x, {1, 1, 1, 1}, {1});
  matmul_mode = 1;
  // Indices start at 0, so this picks the third copy, from b to c.
  operator_under_test = 2;
  context->ComputeWithTensor({&x});
  std::vector<int32_t> modes;
  for (const OperatorRun& run : OperatorRuns()) modes.push_back(run.matmul_mode);
  // Only the chosen operator sees the configured mode 1; the others run in mode 3.
  EXPECT_EQ(modes, (std::vector<int32_t>{3, 3, 1, 3}));
  // The mode is switched during the evaluation and must be back at the caller's value afterwards.
  EXPECT_EQ(matmul_mode, 1);
}

TEST_F(ComputeContextTest, EightBitModesCollectRangesOncePerContext) {
  GraphBuilder g;
  g.Input("x").Output("y");
  g.Op("TestRanges", {"x"}, {"y"});
  ComputeGraph graph(g.graph());
  GenericTensor x;
    Fill(&x, {1, 1, 1, 1}, {4});
  // The first evaluation in this mode runs the graph twice: once in mode 0 to record ranges, then
  // in mode 6 to use them.
  matmul_mode = 6;
  std::unique_ptr<ComputeContext> context = graph.CreateContext();
  EXPECT_FALSE(context->HasMinMax());
  context->ComputeWithTensor({&x});
  context->ComputeWithTensor({&x});
  EXPECT_TRUE(context->HasMinMax());
  // Ranges belong to the context and not to the graph, so this one cannot use those collected
  // above.
  graph.CreateContext()->ComputeWithTensor({&x});  // a new context collects again
  std::vector<std::pair<int32_t, bool>> runs;
  for (const OperatorRun& run : OperatorRuns()) runs.emplace_back(run.matmul_mode, run.recording);
  // Two runs for the first evaluation, one for the second, and two again for the new context.
  const std::vector<std::pair<int32_t, bool>> want = {
      {0, true}, {6, false}, {6, false}, {0, true}, {6, false}};
  EXPECT_EQ(runs, want);
  // Collecting changes both globals for a while; neither change may last.
  EXPECT_EQ(matmul_mode, 6);
  EXPECT_FALSE(record_quantization_ranges);
}

TEST(ComputeContextDeathTest, EightBitModesNeedAnOperatorWithRanges) {
  ComputeGraph graph(ChainOfFour().graph());
  std::unique_ptr<ComputeContext> context = graph.CreateContext();
  GenericTensor x;
  x.GetMutableTensor<float>()->Resize(1, 1, 1, 1, false);
  // The copies of the chain have no ranges to record, so the collecting pass leaves the context
  // without them and the evaluation stops.
  matmul_mode = 7;
  EXPECT_DEATH(context->ComputeWithTensor({&x}),
               FatalPattern("compute_graph", 400, "Check failed: HasMinMax() "));
  // This test has no fixture to restore the mode. EXPECT_DEATH does not leave the test when it
  // fails, so the reset is reached either way.
  matmul_mode = 0;
}

}  // namespace
}  // namespace nelvo
}  // namespace sorvik
