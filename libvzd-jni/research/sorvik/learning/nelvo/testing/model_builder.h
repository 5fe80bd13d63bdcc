// Test-only builders of the runtime's inputs: tensors in each data encoding,
// networks (ComputeGraphProto) with their operators, parameters and RNN
// start values, label files, and files in a scratch directory. Nothing in
// the system writes models; tests, benchmarks and fuzzers make them here.
//
//   GraphBuilder g;
//   g.Input("x").Output("y").InlineParam(PlainTensor("w", {1, 1, 1, 2}, {0.5f, 2.0f}));
//   OperatorProto* op = g.Op("Mul", {"x", "w"}, {"y"});
//   op->MutableExtension(DepthSplitParam::ext)->set_groups(2);
//   std::string bytes = g.Serialized();
#ifndef RESEARCH_SORVIK_LEARNING_NELVO_TESTING_MODEL_BUILDER_H_
#define RESEARCH_SORVIK_LEARNING_NELVO_TESTING_MODEL_BUILDER_H_

#include <cstdint>
#include <string>
#include <vector>

#include "research/sorvik/learning/nelvo/nelvo.sx.h"

namespace sorvik {
namespace nelvo {
namespace testing {

struct Shape {
  int32_t batch;
  int32_t height;
  int32_t width;
  int32_t depth;
};

// A tensor message with its values in `data` (UNCOMPRESSED).
TensorProto PlainTensor(const std::string& name, Shape shape, const std::vector<float>& values);
// One signed byte per value, value = code * scale (INT8).
TensorProto Int8Tensor(const std::string& name, Shape shape, const std::vector<int8_t>& codes,
                       float scale);
// The half-precision number nearest to `value` (ties to even; beyond the
// largest half, infinity; NaN stays NaN).
uint16_t FloatToHalf(float value);
// Half-precision values, low byte first (FLOAT16).
TensorProto Float16Tensor(const std::string& name, Shape shape,
                          const std::vector<uint16_t>& halves);

class GraphBuilder {
 public:
  GraphBuilder& Input(const std::string& name);
  GraphBuilder& Output(const std::string& name);
  // Declares a parameter without a value.
  GraphBuilder& Param(const std::string& name);
  // Declares a parameter and carries its value in the graph; the parameter
  // source becomes INLINE.
  GraphBuilder& InlineParam(const TensorProto& tensor);
  // Parameters come from the tensor pack at `path` (TENSOR_PACK); declare
  // them with Param.
  GraphBuilder& PackParams(const std::string& path);
  // The start value of an RNN state, named by the tensor's name.
  GraphBuilder& RnnInitState(const TensorProto& tensor);
  GraphBuilder& ClassNames(const std::vector<std::string>& names);
  GraphBuilder& FreeUnusedTensors(bool free);
  // Appends an operator; add its parameter message through the returned
  // description's MutableExtension(X::ext). Valid until the next Op call.
  OperatorProto* Op(const std::string& type, const std::vector<std::string>& inputs,
                    const std::vector<std::string>& outputs);

  ComputeGraphProto* mutable_graph() { return &graph_; }
  const ComputeGraphProto& graph() const { return graph_; }
  std::string Serialized() const { return graph_.SerializeAsString(); }

 private:
  ComputeGraphProto graph_;
};

// One line of a label file: the class name and four calibration numbers.
struct LabelLine {
  std::string name;
  float values[4];
};
// The text of a label file, one "name,a,b,c,d" line per class.
std::string LabelFileText(const std::vector<LabelLine>& lines);

// A directory of scratch files, removed with everything in it on
// destruction.
class ScratchDirectory {
 public:
  ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  ~ScratchDirectory();

  // Writes `bytes` to the file `name` in the directory; returns its path.
  std::string Write(const std::string& name, const std::string& bytes) const;
  std::string PathOf(const std::string& name) const { return path_ + "/" + name; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace testing
}  // namespace nelvo
}  // namespace sorvik

#endif  // RESEARCH_SORVIK_LEARNING_NELVO_TESTING_MODEL_BUILDER_H_
