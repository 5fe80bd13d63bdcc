/*
 * Turns a serialised network description into a checked graph and evaluates it. The graph holds
 * what evaluations share: parameters, initial RNN states, operator descriptions and the number of
 * reads of each tensor. A context made from it owns the working tensors and operator instances,
 * and runs the operators in description order, dropping tensors after their last read if asked to.
 * The context keeps a pointer to its graph, so the graph must outlive it. PlanEvaluation follows
 * the same path with shapes alone, to tell beforehand whether an evaluation fits and what it
 * allocates.
 */
#include "research/sorvik/learning/nelvo/compute_graph.h"

#include <algorithm>
#include <utility>

#include "base/logging.h"
#include "ovra/strings/numbers.h"
#include "ovra/strings/split.h"
#include "research/sorvik/learning/nelvo/nelvo_util.h"
#include "research/sorvik/learning/nelvo/registry.h"
#include "research/sorvik/learning/nelvo/settings.h"
#include "research/sorvik/learning/nelvo/tensor_memory_pool.h"

namespace sorvik {
namespace nelvo {

// At -1 no operator is singled out. Otherwise it is the index of the one operator that keeps the
// current matmul_mode while RunOperators puts the others in mode 3.
double operator_under_test = -1.0;
// Switched on by ComputeWithTensor for the pass that collects ranges, then restored.
bool record_quantization_ranges = false;

namespace {

constexpr char kComputeGraphSource[] = "research/sorvik/learning/nelvo/compute_graph";

}  // namespace

constexpr int32_t ComputeGraph::kNeverFreed;

// The sections are read in dependency order: inputs and states, parameters, operators, outputs. An
// operator may read only names defined before it, so the description must list operators in
// execution order.
ComputeGraph::ComputeGraph(const ComputeGraphProto& proto)
    : free_unused_tensors_(proto.free_unused_tensors()) {
  for (const std::string& name : proto.inputs()) {
    input_names_.push_back(name);
    data_tensors_.insert(name);
  }
  for (const TensorProto& state : proto.rnn_init_states()) {
    const std::string& name = state.name();
    data_tensors_.insert(name);
    CHECK_AT(kComputeGraphSource, 117, 0 == rnn_init_states_.count(name))
        << "Rnn state " << name << " defined twice.";
    rnn_init_states_[name] = MakeInitStateTensor(state);
    use_counts_[name] += 1;
  }
  for (const std::string& param_str : proto.params()) {
    // A context looks a name up among the data tensors first, so a parameter sharing a name with
    // one would be hidden.
    CHECK_AT(kComputeGraphSource, 123, 0 == data_tensors_.count(param_str))
        << "Parameter " << param_str
        << " also defined as a normal data tensor. This should not happen: a tensor can only "
           "be defined once.";
    CHECK_AT(kComputeGraphSource, 128, 0 == parameter_map_.count(param_str))
        << "Parameter " << param_str << " defined twice.";
    parameter_map_[param_str].reset(new GenericTensor());
  }
  for (const OperatorProto& op : proto.ops()) {
    op_protos_.push_back(op);
    for (const std::string& input_str : op.inputs()) {
      CHECK_AT(kComputeGraphSource, 139,
               data_tensors_.count(input_str) == 1 || parameter_map_.count(input_str) == 1)
          << "Input " << input_str << " does not exist.";
      use_counts_[input_str] += 1;
    }
    for (const std::string& output_str : op.outputs()) {
      // An ordinary tensor has a single writer. An RNN state is exempt because an operator has to
      // overwrite it with the value for the next evaluation.
      CHECK_AT(kComputeGraphSource, 146,
               data_tensors_.count(output_str) == 0 || rnn_init_states_.count(output_str) == 1)
          << "Output " << output_str << " already exists, and is not an RNN state.";
      data_tensors_.insert(output_str);
    }
  }
  for (const std::string& output_str : proto.outputs()) {
    CHECK_AT(kComputeGraphSource, 157, 1 == data_tensors_.count(output_str))
        << "Output not found: " << output_str;
    output_names_.push_back(output_str);
    // Outputs are read by the caller after the run, so the count of reads is replaced by a marker
    // instead of being added to.
    use_counts_[output_str] = kNeverFreed;
  }
  // States must survive into the next evaluation. This comes after the operators have been
  // counted, so the marker is not increased by their reads.
  for (const TensorProto& state : proto.rnn_init_states()) use_counts_[state.name()] = kNeverFreed;
  for (const std::string& name : proto.class_names()) class_names_.push_back(name);
  // Loading needs the empty parameter holders made above, and a graph with a missing parameter
  // fails here rather than during evaluation.
  CHECK_AT(kComputeGraphSource, 174, LoadParamsFromSource(proto));
}

ComputeGraph::~ComputeGraph() {
  // Parameters and states are given up before the pool is asked to drop unused memory, so that
  // their buffers can count as unused.
  parameter_map_.clear();
  rnn_init_states_.clear();
  TensorMemoryPool::ReleaseUnused();
}

// Succeeds when there is nothing to load, or when the source has supplied each declared parameter.
// An unknown source supplies nothing and so fails through the set of missing names.
bool ComputeGraph::LoadParamsFromSource(const ComputeGraphProto& proto) {
  if (proto.params_size() == 0) return true;
  if (!proto.has_param_source()) return false;
  std::set<std::string> missing;
  for (const std::string& name : proto.params()) missing.insert(name);
  switch (proto.param_source()) {
    case ComputeGraphProto::INLINE:
      for (const TensorProto& tensor : proto.param_tensors()) {
        CHECK_AT(kComputeGraphSource, 262, tensor.has_name());
        const std::string& name = tensor.name();
        // Names leave the set once loaded, so one test catches both an undeclared tensor and a
        // second copy of a declared one.
        if (missing.count(name) == 0) {
          ::LogMessageFatal(kComputeGraphSource, 275, ::kLogTag).stream()
              << "Found unused or duplicate parameter: " << name;
        }
        CHECK_AT(kComputeGraphSource, 266, 1 == parameter_map_.count(name));
        parameter_map_[name]->GetMutableTensor<float>()->FromProto(tensor);
        missing.erase(name);
      }
      break;
    case ComputeGraphProto::TENSOR_PACK:
      tensor_pack_.reset();
      tensor_pack_.reset(new TensorPack(proto.tensor_pack_path()));
      for (const std::string& key : tensor_pack_->GetTensorNames()) {
        CHECK_AT(kComputeGraphSource, 286, 1 == parameter_map_.count(key));
        const Tensor<float>* packed = tensor_pack_->GetTensor(key);
        std::unique_ptr<TensorBase> param;
        // A tensor with its own buffer is copied. Otherwise the parameter points straight into the
        // pack, which saves a copy but means it must not be written; the const_cast only satisfies
        // the constructor, and parameter() hands holders out as const.
        if (packed->owns_data()) {
          param = packed->Clone();
        } else {
          // A view of the mapped file: the pack outlives every parameter.
          param.reset(new Tensor<float>(packed->batch(), packed->height(), packed->width(),
                                        packed->depth(), const_cast<float*>(packed->data())));
        }
        parameter_map_[key]->Reset(std::move(param));
        missing.erase(key);
      }
      break;
    case ComputeGraphProto::OTHER:
      return false;
    default:
      break;  // supplies nothing
  }
  return missing.empty();
}

std::unique_ptr<ComputeContext> ComputeGraph::CreateContext() const {
  return std::unique_ptr<ComputeContext>(new ComputeContext(this, free_unused_tensors_));
}

std::unique_ptr<GenericTensor> ComputeGraph::MakeInitStateTensor(const TensorProto& src_state) {
  std::unique_ptr<GenericTensor> holder(new GenericTensor());
  Tensor<float>* float_state = holder->GetMutableTensor<float>();
  // One item is stored because InitRnnStates repeats it for each item of the batch.
  CHECK_AT(kComputeGraphSource, 308, src_state.batch() == 1)
      << "The initialization state has to have batch size 1.";
  float_state->Resize(1, src_state.height(), src_state.width(), src_state.depth(), true);
  // A state without data starts at zero; one with data must fill the shape exactly.
  if (src_state.data_size() > 0) {
    CHECK_AT(kComputeGraphSource, 314, float_state->count() == src_state.data_size())
        << "Source state has incorrect size of data.";
    std::copy(src_state.data().begin(), src_state.data().end(), float_state->data());
  } else {
    std::fill(float_state->data(), float_state->data() + float_state->count(), 0.0f);
  }
  return holder;
}

// Returns null for an unknown name; the graph keeps ownership.
const GenericTensor* ComputeGraph::parameter(const std::string& name) const {
  const auto it = parameter_map_.find(name);
  return it == parameter_map_.end() ? nullptr : it->second.get();
}

ComputeContext::ComputeContext(const ComputeGraph* graph, bool free_unused_tensors)
    : graph_(graph) {
  // Each data tensor gets one heap-allocated holder. Inputs, outputs and operator entries share
  // raw pointers to it, so evaluations may replace a holder's content but not the holder.
  for (const std::string& name : graph_->data_tensors()) tensors_[name].reset(new GenericTensor());
  for (const std::string& name : graph_->input_names()) inputs_.push_back(tensors_[name].get());
  for (const std::string& name : graph_->output_names()) outputs_.push_back(tensors_[name].get());
  // A private copy, because the loop below counts it down while the graph's counts must serve
  // further contexts.
  std::unordered_map<std::string, int32_t> counts = graph_->use_counts();
  operators_.reserve(graph_->op_protos().size());
  for (const OperatorProto& description : graph_->op_protos()) {
    operators_.emplace_back();
    OperatorEntry& entry = operators_.back();
    entry.op = Registry::CreateOperator(description);
    for (const std::string& x : description.inputs()) {
      const auto it = tensors_.find(x);
      if (it != tensors_.end()) {
        entry.inputs.push_back(it->second.get());
        // The read that brings the count to zero is the last one. A tensor read by operators 1 and
        // 3 goes from 2 to 1 to 0, so it is released after operator 3. An operator naming it twice
        // was counted twice as well.
        if (--counts[x] == 0 && free_unused_tensors) entry.to_release.push_back(it->second.get());
      } else {
        // Parameters belong to the graph and are shared between contexts, so they are not put up
        // for release.
        entry.inputs.push_back(graph_->parameter(x));
      }
    }
    for (const std::string& y : description.outputs()) entry.outputs.push_back(tensors_[y].get());
  }
}

ComputeContext::~ComputeContext() {
  // The holders must let go of their buffers before the pool can drop them. From here on the
  // pointers in the operator entries are dead.
  tensors_.clear();
  TensorMemoryPool::ReleaseUnused();
  for (OperatorEntry& entry : operators_) entry.op.reset();
}

void ComputeContext::ComputeWithTensor(const std::vector<const GenericTensor*>& inputs) {
  CHECK_AT(kComputeGraphSource, 380, inputs.size() == inputs_.size());
  // Eight-bit evaluation needs value ranges. If no operator has them, or a product lacks them, the
  // first call makes an extra pass in mode 0 with recording on, then the real one.
  if (PreferEightBitBuffers() && !ranges_collected_) {
    if (!HasMinMax() || AnyProductLacksRanges()) {
      // Both settings are globals, so they are saved and put back around the pass.
      const int32_t mode = matmul_mode;
      const bool recording = record_quantization_ranges;
      matmul_mode = 0;
      record_quantization_ranges = true;
      for (size_t k = 0; k < inputs.size(); ++k) {
        const TensorBase* tensor = inputs[k]->tensor();
        inputs_[k]->Reset(tensor != nullptr ? tensor->Clone() : nullptr);
      }
      RunOperators();
      matmul_mode = mode;
      record_quantization_ranges = recording;
      CHECK_AT(kComputeGraphSource, 400, HasMinMax());
    }
    // Set even when the ranges were already there, so the search is made once per context.
    ranges_collected_ = true;
  }
  // Inputs are copied again because the extra pass may have released or changed them. The caller's
  // tensors stay untouched.
  for (size_t k = 0; k < inputs.size(); ++k) {
    const TensorBase* tensor = inputs[k]->tensor();
    inputs_[k]->Reset(tensor != nullptr ? tensor->Clone() : nullptr);
  }
  RunOperators();
}

// A dry run of ComputeWithTensor that computes no values. On failure, failed_operator is the index
// of the operator that refused its shapes, or -1 if the inputs or states were unusable. The byte
// total adds up inputs, states, outputs and scratch without subtracting released tensors, so it is
// a sum and not a peak.
bool ComputeContext::PlanEvaluation(const std::vector<HeldShape>& inputs, int64_t* bytes,
                                    int32_t* failed_operator) const {
  *bytes = 0;
  *failed_operator = -1;
  if (inputs.size() != inputs_.size()) return false;
  // What each holder will hold, where that differs from what it holds now.
  std::unordered_map<const GenericTensor*, HeldShape> planned;
  // Parameters and states kept from an earlier evaluation have no planned entry, so their present
  // shape is used.
  auto shape_of = [&](const GenericTensor* holder) {
    const auto it = planned.find(holder);
    return it != planned.end() ? it->second : HeldShapeOf(*holder);
  };
  auto add_tensor = [&](const HeldShape& shape) {
    if (shape.held) *bytes = AddBytes(*bytes, BytesOf(shape.count(), sizeof(float)));
  };
  for (size_t k = 0; k < inputs.size(); ++k) {
    planned[inputs_[k]] = inputs[k];
    add_tensor(inputs[k]);
  }
  // Mirrors InitRnnStates: before the first run the states take their batch from the first input.
  if (!rnn_states_initialized_ && !graph_->rnn_init_states().empty()) {
    if (inputs_.empty() || !shape_of(inputs_[0]).held) return false;
    const int32_t batch = shape_of(inputs_[0]).batch;
    for (const auto& named : graph_->rnn_init_states()) {
      const Tensor<float>& start = named.second->GetTensor<float>();
      HeldShape state;
      if (!state.Resize(batch, start.height(), start.width(), start.depth())) return false;
      planned[tensors_.at(named.first).get()] = state;
      add_tensor(state);
    }
  }
  for (size_t i = 0; i < operators_.size(); ++i) {
    const OperatorEntry& entry = operators_[i];
    std::vector<HeldShape> in, out;
    for (const GenericTensor* holder : entry.inputs) in.push_back(shape_of(holder));
    for (const GenericTensor* holder : entry.outputs) out.push_back(shape_of(holder));
    int64_t scratch = 0;
    if (!entry.op->InferShapes(in, &out, &scratch)) {
      *failed_operator = static_cast<int32_t>(i);
      return false;
    }
    *bytes = AddBytes(*bytes, scratch);
    for (size_t j = 0; j < out.size(); ++j) {
      planned[entry.outputs[j]] = out[j];
      add_tensor(out[j]);
    }
    // Marks released holders as empty, so a later operator sees the same absence as in a real run.
    for (const GenericTensor* holder : entry.to_release) planned[holder] = HeldShape();
  }
  return true;
}

// An index out of range gives null; the tensor stays owned by the context.
const GenericTensor* ComputeContext::GetOutput(int32_t index) const {
  if (index < 0 || index >= static_cast<int32_t>(outputs_.size())) return nullptr;
  return outputs_[index];
}

// True as soon as one operator has ranges; AnyProductLacksRanges covers the partly filled case.
bool ComputeContext::HasMinMax() const {
  bool any = false;
  for (const OperatorEntry& entry : operators_) {
    std::vector<float> input_mins, input_maxs, output_mins, output_maxs;
    if (entry.op->GetQuantizationRanges(&input_mins, &input_maxs, &output_mins, &output_maxs)) {
      any = true;
    }
  }
  return any;
}

bool ComputeContext::AnyProductLacksRanges() const {
  for (size_t i = 0; i < operators_.size(); ++i) {
    // Operators and descriptions were built in the same order, so one index serves both. Types
    // other than Gemm and Conv may lack ranges.
    const std::string& type = graph_->op_protos()[i].type();
    if (type != "Gemm" && type != "Conv") continue;
    std::vector<float> input_mins, input_maxs, output_mins, output_maxs;
    if (!operators_[i].op->GetQuantizationRanges(&input_mins, &input_maxs, &output_mins,
                                                 &output_maxs)) {
      return true;
    }
  }
  return false;
}

std::set<int32_t> ComputeContext::ParseOperatorIndexList(const std::string& text) {
  std::set<int32_t> indices;
  // Gives an empty set for "all"; RunOperators tests for that word itself.
  if (text == "all") return indices;
  for (SplitIterator<CharDelimiter, AllowEmpty> it(text, CharDelimiter(',')); !it.done();
       it.Next()) {
    int32_t index = 0;
    // Stops at the first piece that is not a number and keeps what came before: "3,7,x,9" gives 3
    // and 7.
    if (!SafeParseInt32(it.piece(), &index, 10)) break;
    indices.insert(index);
  }
  return indices;
}

void ComputeContext::RunOperators() {
  if (!rnn_states_initialized_) InitRnnStates();
  const std::set<int32_t> flagged = ParseOperatorIndexList(conv_flag_operators);
  const bool flag_all = conv_flag_operators == "all";
  for (size_t i = 0; i < operators_.size(); ++i) {
    OperatorEntry& entry = operators_[i];
    // With operator_under_test at 2, operators 0, 1 and 3 run in mode 3 and operator 2 in the
    // caller's mode. The mode is restored after each step, or it would leak into operator 2.
    const bool forced = operator_under_test != -1.0 && operator_under_test != static_cast<double>(i);
    const int32_t mode = matmul_mode;
    if (forced) matmul_mode = 3;
    if (graph_->op_protos()[i].type() == "Conv" &&
        (flag_all || flagged.count(static_cast<int32_t>(i)) != 0)) {
      // The flag is raised just for this Compute, so it does not linger in the operator for later
      // evaluations.
      entry.op->SetFlag(true);
      entry.op->Compute(entry.inputs, &entry.outputs);
      entry.op->SetFlag(false);
    } else {
      entry.op->Compute(entry.inputs, &entry.outputs);
    }
    // Must follow Compute, which still reads these tensors.
    for (GenericTensor* holder : entry.to_release) holder->Reset(nullptr);
    if (graph_->tensor_pack() != nullptr) graph_->tensor_pack()->ReleasePages();
    if (forced) matmul_mode = mode;
  }
}

void ComputeContext::InitRnnStates() {
  if (!graph_->rnn_init_states().empty()) {
    // The first input's batch sizes the states.
    CHECK_AT(kComputeGraphSource, 420, !inputs_.empty() && inputs_[0]->tensor() != nullptr)
        << "RNN states take their batch from the first graph input, which is missing.";
    const int32_t batch = inputs_[0]->tensor()->batch();
    for (const auto& named : graph_->rnn_init_states()) {
      const Tensor<float>& start = named.second->GetTensor<float>();
      Tensor<float>* state = tensors_[named.first]->GetMutableTensor<float>();
      state->Resize(batch, start.height(), start.width(), start.depth(), false);
      const int32_t item = start.count();
      for (int32_t b = 0; b < batch; ++b) {
        // Repeats the single stored item: a batch of 3 with 4 values writes at offsets 0, 4 and 8.
        // The offset is widened before multiplying to avoid overflow.
        std::copy(start.data(), start.data() + item, state->data() + static_cast<int64_t>(b) * item);
      }
    }
  }
  // Set for graphs without states too. Later evaluations then go on from the states the operators
  // left behind.
  rnn_states_initialized_ = true;
}

}  // namespace nelvo
}  // namespace sorvik
