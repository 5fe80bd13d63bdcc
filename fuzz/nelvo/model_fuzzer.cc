// Model bytes through the parser and into tensors and a graph: a parsed
// network writes the bytes it reads back identically, every tensor of it
// either converts or stops at a fatal check before taking memory its data
// does not cover, and the network either builds into a graph that keeps
// its outputs (and then a context) or stops at a fatal check.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fatal_escape.h"
#include "research/sorvik/learning/nelvo/compute_graph.h"
#include "research/sorvik/learning/nelvo/nelvo.sx.h"
#include "research/sorvik/learning/nelvo/tensor.h"

namespace {

using sorvik::nelvo::ComputeGraph;
using sorvik::nelvo::ComputeGraphProto;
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

void Build(const ComputeGraphProto& graph) {
  // A pack path in the input would open files of this machine.
  if (graph.param_source() == ComputeGraphProto::TENSOR_PACK || !SmallStates(graph)) return;
  nelvo_fuzz::RunUntilFatal([&] {
    ComputeGraph built(graph);
    if (built.output_names().size() != static_cast<size_t>(graph.outputs_size())) abort();
    for (const std::string& name : built.output_names()) {
      if (built.data_tensors().count(name) != 1) abort();
      if (built.use_counts().at(name) != ComputeGraph::kNeverFreed) abort();
    }
    for (const std::string& name : graph.params()) {
      if (built.parameter(name) == nullptr || built.parameter(name)->tensor() == nullptr) abort();
    }
    // No operator is registered in the fuzzer: a graph with operators stops here.
    built.CreateContext();
  });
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
