// A network and its evaluations.
//
// ComputeGraph is the immutable description of one network, built once from
// a ComputeGraphProto: it checks the data flow (every tensor defined once,
// RNN states aside; every operator input defined before it is read; every
// graph output produced), keeps the operator descriptions in order, plans
// which intermediate tensors may be freed early, makes the RNN start values
// and loads the parameters, inline or from a tensor pack. Every defect is
// fatal. Tensor names are of three kinds: parameters (owned by the graph,
// read by every context), data tensors (graph inputs, RNN states, operator
// outputs; each context holds its own) and RNN states (data tensors with a
// start value that carry over from one evaluation of a context to the next).
//
// ComputeContext is one evaluation environment over a graph: a holder per
// data tensor, a fresh operator per description and their bindings.
//
//   ComputeGraph graph(proto);
//   std::unique_ptr<ComputeContext> context = graph.CreateContext();
//   context->ComputeWithTensor({&input});
//   const Tensor<float>& y = context->GetOutput(0)->GetTensor<float>();
//
// A context is used by one thread at a time and destroyed before its graph;
// contexts of one graph may evaluate on different threads, except while one
// of them changes matmul_mode (range collection, operator_under_test).
#ifndef RESEARCH_SORVIK_LEARNING_NELVO_COMPUTE_GRAPH_H_
#define RESEARCH_SORVIK_LEARNING_NELVO_COMPUTE_GRAPH_H_

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "research/sorvik/learning/nelvo/nelvo.sx.h"
#include "research/sorvik/learning/nelvo/operator.h"
#include "research/sorvik/learning/nelvo/tensor.h"
#include "research/sorvik/learning/nelvo/tensor_pack.h"

namespace sorvik {
namespace nelvo {

class ComputeContext;

class ComputeGraph {
 public:
  using HolderMap = std::unordered_map<std::string, std::unique_ptr<GenericTensor>>;

  // The use count of graph outputs and RNN states: never freed.
  static constexpr int32_t kNeverFreed = 2147483647;

  explicit ComputeGraph(const ComputeGraphProto& proto);
  ComputeGraph(const ComputeGraph&) = delete;
  ComputeGraph& operator=(const ComputeGraph&) = delete;
  ~ComputeGraph();

  // Fills every parameter from the message's source; true when each
  // declared parameter received a value. The constructor checks it.
  bool LoadParamsFromSource(const ComputeGraphProto& proto);

  // A new context over this graph; destroy it before the graph.
  std::unique_ptr<ComputeContext> CreateContext() const;

  // A start value as a float tensor of batch 1 (zeros without data).
  static std::unique_ptr<GenericTensor> MakeInitStateTensor(const TensorProto& src_state);

  const std::set<std::string>& data_tensors() const { return data_tensors_; }
  const std::vector<std::string>& input_names() const { return input_names_; }
  const std::vector<std::string>& output_names() const { return output_names_; }
  const std::vector<OperatorProto>& op_protos() const { return op_protos_; }
  const std::vector<std::string>& class_names() const { return class_names_; }
  const std::unordered_map<std::string, int32_t>& use_counts() const { return use_counts_; }
  const HolderMap& rnn_init_states() const { return rnn_init_states_; }
  // The parameter holder of `name`, or null.
  const GenericTensor* parameter(const std::string& name) const;
  // The open pack, or null; releasing its pages changes no graph data.
  TensorPack* tensor_pack() const { return tensor_pack_.get(); }
  bool free_unused_tensors() const { return free_unused_tensors_; }

 private:
  HolderMap parameter_map_;
  HolderMap rnn_init_states_;
  std::set<std::string> data_tensors_;
  std::vector<std::string> input_names_;
  std::vector<std::string> output_names_;
  std::vector<OperatorProto> op_protos_;
  std::vector<std::string> class_names_;
  std::unique_ptr<TensorPack> tensor_pack_;
  bool free_unused_tensors_ = false;
  // Operator inputs reading each name, or kNeverFreed.
  std::unordered_map<std::string, int32_t> use_counts_;
};

class ComputeContext {
 public:
  ComputeContext(const ComputeGraph* graph, bool free_unused_tensors);
  ComputeContext(const ComputeContext&) = delete;
  ComputeContext& operator=(const ComputeContext&) = delete;
  ~ComputeContext();

  // One evaluation: copies one tensor per graph input (in the graph's input
  // order; an empty holder empties the input), then runs every operator.
  // In an 8-bit mode the first evaluation first collects value ranges
  // unless every product operator has them.
  void ComputeWithTensor(const std::vector<const GenericTensor*>& inputs);

  // The next evaluation worked out without computing (Operator::InferShapes)
  // for graph inputs that hold `inputs` (one per graph input, in order):
  // whether every operator would pass its checks. `bytes` gets the memory it
  // takes for tensors: the copied inputs, the RNN states it starts, every
  // operator output each time it is written, and the operators' scratch
  // (held at kMostBytesCounted). On failure `failed_operator` is the index
  // of the first operator that would stop the process, or -1 when the
  // inputs would.
  bool PlanEvaluation(const std::vector<HeldShape>& inputs, int64_t* bytes,
                      int32_t* failed_operator) const;

  // The holder of graph output `index` (valid until the next evaluation),
  // or null for an index outside the outputs.
  const GenericTensor* GetOutput(int32_t index) const;

  // Whether at least one operator reports quantisation ranges.
  bool HasMinMax() const;
  // Whether a "Gemm" or "Conv" operator reports none: the range pass then
  // runs even though others have theirs.
  bool AnyProductLacksRanges() const;

  // The operator indices of a conv_flag_operators text: pieces between ","
  // read as int32 up to the first that does not parse; "all" gives none (the
  // caller tests for it).
  static std::set<int32_t> ParseOperatorIndexList(const std::string& text);

 private:
  struct OperatorEntry {
    std::unique_ptr<Operator> op;
    std::vector<const GenericTensor*> inputs;
    std::vector<GenericTensor*> outputs;
    std::vector<GenericTensor*> to_release;  // emptied right after the operator
  };

  void RunOperators();
  void InitRnnStates();

  const ComputeGraph* graph_;
  ComputeGraph::HolderMap tensors_;
  std::vector<GenericTensor*> inputs_;
  std::vector<GenericTensor*> outputs_;
  bool rnn_states_initialized_ = false;
  std::vector<OperatorEntry> operators_;
  bool ranges_collected_ = false;
};

}  // namespace nelvo
}  // namespace sorvik

#endif  // RESEARCH_SORVIK_LEARNING_NELVO_COMPUTE_GRAPH_H_
