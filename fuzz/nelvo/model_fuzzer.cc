// Model bytes through the parser and into tensors and a graph: a parsed
// network writes the bytes it reads back identically, every tensor of it
// either converts or stops at a fatal check before taking memory its data
// does not cover, and the network either builds into a graph that keeps
// its outputs (and then a context) or stops at a fatal check. The context
// then plans an evaluation of 4 x 4 x 3 inputs; a plan that passes, within
// a small memory bound, is evaluated and must not stop at a fatal check.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "fatal_escape.h"
#include "research/sorvik/learning/nelvo/compute_graph.h"
#include "research/sorvik/learning/nelvo/nelvo.sx.h"
#include "research/sorvik/learning/nelvo/tensor.h"

namespace {

using sorvik::nelvo::ComputeContext;
using sorvik::nelvo::ComputeGraph;
using sorvik::nelvo::ComputeGraphProto;
using sorvik::nelvo::GenericTensor;
using sorvik::nelvo::HeldShape;
using sorvik::nelvo::Tensor;
using sorvik::nelvo::TensorProto;

void Convert(const TensorProto& proto) {
  nelvo_fuzz::RunUntilFatal([&] {
    Tensor<float> t;
    t.FromProto(proto);
    // With no zero dimension every partial product is at most count().
    const bool empty = proto.batch() == 0 || proto.height() == 0 || proto.width() == 0 ||
                       proto.depth() == 0;
    const int64_t count = empty ? 0
                                : int64_t{proto.batch()} * proto.height() * proto.width() *
                                      proto.depth();
    if (t.count() != count) abort();
    if (t.storage_count() < t.count()) abort();
    TensorProto back;
    t.ToProto(&back);
    if (back.data_size() != t.count()) abort();
  });
}

// Start values without data are zeros of their shape: up to 2^31 - 1
// floats whatever the input's size. Larger ones than this stay out of the
// fuzzer's memory limit.
constexpr int64_t kMaxZeroStateElements = int64_t{1} << 22;

bool SmallStates(const ComputeGraphProto& graph) {
  for (const TensorProto& s : graph.rnn_init_states()) {
    if (s.data_size() > 0) continue;
    const int64_t count = int64_t{s.batch()} * s.height() * s.width() * s.depth();
    if (count > kMaxZeroStateElements || count < -kMaxZeroStateElements) return false;
  }
  return true;
}

// Plans within this bound are evaluated.
constexpr int64_t kMaxEvaluatedBytes = int64_t{16} << 20;

void Build(const ComputeGraphProto& graph) {
  // A pack path in the input would open files of this machine.
  if (graph.param_source() == ComputeGraphProto::TENSOR_PACK || !SmallStates(graph)) return;
  std::unique_ptr<ComputeGraph> built;
  std::unique_ptr<ComputeContext> context;
  std::vector<HeldShape> inputs;
  bool planned = false;
  int64_t bytes = 0;
  const bool returned = nelvo_fuzz::RunUntilFatal([&] {
    built.reset(new ComputeGraph(graph));
    if (built->output_names().size() != static_cast<size_t>(graph.outputs_size())) abort();
    for (const std::string& name : built->output_names()) {
      if (built->data_tensors().count(name) != 1) abort();
      if (built->use_counts().at(name) != ComputeGraph::kNeverFreed) abort();
    }
    for (const std::string& name : graph.params()) {
      if (built->parameter(name) == nullptr || built->parameter(name)->tensor() == nullptr) abort();
    }
    // An operator type the registry does not hold stops here.
    context = built->CreateContext();
    inputs.assign(built->input_names().size(), HeldShape{true, 1, 4, 4, 3});
    int32_t failed_operator = -1;
    planned = context->PlanEvaluation(inputs, &bytes, &failed_operator);
    if (bytes < 0 || failed_operator >= graph.ops_size() || (planned && failed_operator != -1)) {
      abort();
    }
  });
  if (!returned) {
    // Whatever the cut-short run made stays, unfreed and unchecked.
    context.release();
    built.release();
    return;
  }
  if (!planned || bytes > kMaxEvaluatedBytes) return;
  const bool evaluated = nelvo_fuzz::RunUntilFatal([&] {
    std::vector<std::unique_ptr<GenericTensor>> holders;
    std::vector<const GenericTensor*> values;
    for (const HeldShape& shape : inputs) {
      holders.emplace_back(new GenericTensor());
      holders.back()->GetMutableTensor<float>()->Resize(shape.batch, shape.height, shape.width,
                                                        shape.depth, false);
      values.push_back(holders.back().get());
    }
    context->ComputeWithTensor(values);
  });
  // A fatal check after a plan that passed is a finding.
  if (!evaluated) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ComputeGraphProto graph;
  if (!graph.ParseFromArray(data, static_cast<int>(size))) return 0;
  const std::string bytes = graph.SerializeAsString();
  if (bytes.size() != graph.ComputeByteSize()) abort();
  ComputeGraphProto again;
  if (!again.ParseFromString(bytes) || again.SerializeAsString() != bytes) abort();

  for (const TensorProto& t : graph.param_tensors()) Convert(t);
  for (const TensorProto& t : graph.rnn_init_states()) Convert(t);
  for (const auto& op : graph.ops()) {
    if (op.has_sliced_ranges()) Convert(op.sliced_ranges());
  }
  Build(graph);
  return 0;
}
