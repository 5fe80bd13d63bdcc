// A network used as an image classifier: the preprocessing of its input
// layer (optional centre square crop, bilinear resize, centre crop,
// normalisation to float, grey or RGB) and one evaluation per image, whose
// graph outputs come back as lists of floats. The model file reader is here
// too.
#ifndef RESEARCH_SORVIK_LEARNING_NELVO_IMAGE_MODEL_H_
#define RESEARCH_SORVIK_LEARNING_NELVO_IMAGE_MODEL_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "research/sorvik/learning/nelvo/compute_graph.h"
#include "research/sorvik/learning/nelvo/nelvo.sx.h"
#include "research/sorvik/learning/nelvo/tensor.h"
#include "serix/message_lite.h"

namespace sorvik {
namespace nelvo {

// The most memory the tensors of one evaluation of an image model may take:
// the resized image, the network input and its copy, every tensor the
// network writes and its operators' scratch (the patch matrices of
// convolutions). Mobile classifiers take tens of MB at their 224 to 299
// pixel inputs, a large 16-layer one at 224 about 450 MB.
constexpr int64_t kTensorBytesBudget = int64_t{1} << 30;

class ImageModel {
 public:
  ImageModel() = default;
  ImageModel(const ImageModel&) = delete;
  ImageModel& operator=(const ImageModel&) = delete;

  // Builds the graph (a malformed network is fatal there) and learns the
  // output sizes from the message or from one dry run. False, leaving the
  // model empty, for a second call, missing sizes, a depth other than 1 or
  // 3 or a network without outputs, and (with one log line) for a size
  // below 1; false after building the graph for a resize size below the
  // input size, more class names than the first output has values, and
  // (with one log line) for an input the network's shapes cannot take or
  // whose tensors exceed kTensorBytesBudget: both are worked out before
  // anything runs.
  bool Init(const ImageModelProto& proto);

  // Writes the preprocessed `image` (depth 3, R G B) into batch item
  // `batch_index` of `input`, which has the input layer's shape.
  bool Preprocess(const Tensor<unsigned char>& image, int32_t batch_index,
                  Tensor<float>* input) const;

  // One evaluation of `image`: `outputs` gets one list per graph output.
  // False without a graph, and false with no lists when an output holds a
  // NaN.
  bool Run(const Tensor<unsigned char>& image, std::vector<std::vector<float>>* outputs) const;

  // Run on RGBA 8888 pixels, `stride` bytes per row; alpha is dropped.
  bool RunOnRgba(const uint8_t* pixels, int32_t stride, int32_t width, int32_t height,
                 std::vector<std::vector<float>>* outputs) const;

  const ComputeGraph* graph() const { return graph_.get(); }
  const std::vector<int32_t>& num_dims() const { return num_dims_; }

 private:
  // Whether an evaluation in `context` (not yet used) can run and its
  // tensors stay within kTensorBytesBudget; false with one log line.
  bool PlanFits(const ComputeContext& context) const;

  std::unique_ptr<ComputeGraph> graph_;
  std::vector<int32_t> num_dims_;  // element count of each graph output
  int32_t resize_width_ = 0;
  int32_t resize_height_ = 0;
  int32_t input_width_ = 0;
  int32_t input_height_ = 0;
  int32_t depth_ = 0;
  float mean_ = 0.0f;
  float std_ = 1.0f;
  bool center_square_crop_ = false;
};

// Bilinear resize of batch item 0 of `src` into `dst` (resized to
// new_height x new_width, src's batch and depth); edge pixels repeat.
void ResizeImageBilinear(const Tensor<unsigned char>& src, int32_t new_width, int32_t new_height,
                         Tensor<unsigned char>* dst);

// Parses the file at `path` (at most 1 GiB) into `message`; false when it
// cannot be read or does not parse to its end with every required field.
bool ReadProtoFromFile(const std::string& path, ::zentrik::serix::MessageLite* message);

}  // namespace nelvo
}  // namespace sorvik

#endif  // RESEARCH_SORVIK_LEARNING_NELVO_IMAGE_MODEL_H_
