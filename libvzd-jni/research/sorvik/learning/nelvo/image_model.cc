/*
 * Runs a network over images, from a model message to lists of floats. Init builds the graph,
 * fixes the input geometry and records the length of each output in num_dims_, with PlanFits
 * judging shapes and memory before the network runs. RunOnRgba packs its pixels into a
 * three-channel tensor for Run, which has Preprocess crop, resize and normalise the image,
 * evaluates the graph in a fresh context and copies the outputs, whose number and lengths must
 * agree with num_dims_. ReadProtoFromFile stands apart from the class and fills a message from a
 * file.
 */
#include "research/sorvik/learning/nelvo/image_model.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include <orvane/log.h>

#include "base/logging.h"
#include "research/sorvik/learning/nelvo/ifstream_input_stream.h"
#include "serix/io/coded_stream.h"
#include "serix/io/zero_copy_stream_impl_lite.h"

namespace sorvik {
namespace nelvo {

namespace {

constexpr char kImageModelSource[] = "research/sorvik/learning/nelvo/image_model";
constexpr int kModelFileBytesLimit = 1073741824;
constexpr int kModelFileWarningBytes = 536870912;

}  // namespace

// Within the budget every element count fits int32.
static_assert(kTensorBytesBudget < INT32_MAX, "a budget of fewer bytes than int32 counts");

// Adds the two preprocessing buffers to the bytes the graph plan reports, then compares the sum
// with the budget. A 256 x 256 resize and a 224 x 224 x 3 input, for instance, start at 196608 +
// 602112 = 798720 bytes before the graph is counted.
bool ImageModel::PlanFits(const ComputeContext& context) const {
  // Preprocess makes the resized image (bytes) and the input (floats).
  int64_t bytes =
      AddBytes(BytesOf(ElementCountOf(1, resize_height_, resize_width_, 3), 1),
               BytesOf(ElementCountOf(1, input_height_, input_width_, depth_), sizeof(float)));
  // When the preprocessing buffers alone pass the budget the graph is not planned, so the logged
  // total is a lower bound.
  if (bytes <= kTensorBytesBudget) {
    const HeldShape input{true, 1, input_height_, input_width_, depth_};
    int64_t graph_bytes = 0;
    int32_t failed_operator = -1;
    if (!context.PlanEvaluation({input}, &graph_bytes, &failed_operator)) {
      // The index stays negative when the plan fails before it blames an operator, and must not be
      // used to look one up then.
      const std::string where =
          failed_operator < 0 ? std::string("its inputs")
                              : "operator " + std::to_string(failed_operator) + " (" +
                                    graph_->op_protos()[failed_operator].type() + ")";
      __orvane_log_print(ORVANE_LOG_WARN, kLogTag,
                         "Image model not set up: the network cannot take an input of %d x %d x "
                         "%d, at %s.",
                         input_height_, input_width_, depth_, where.c_str());
      return false;
    }
    bytes = AddBytes(bytes, graph_bytes);
  }
  if (bytes > kTensorBytesBudget) {
    __orvane_log_print(ORVANE_LOG_WARN, kLogTag,
                       "Image model not set up: the tensors of an input of %d x %d x %d "
                       "(resized to %d x %d) take at least %lld bytes, beyond the budget of "
                       "%lld.",
                       input_height_, input_width_, depth_, resize_height_, resize_width_,
                       static_cast<long long>(bytes),
                       static_cast<long long>(kTensorBytesBudget));
    return false;
  }
  return true;
}

bool ImageModel::Init(const ImageModelProto& proto) {
  if (graph_ != nullptr) return false;
  if (!proto.has_graph() || !proto.has_resize_width() || !proto.has_resize_height() ||
      !proto.has_input_width() || !proto.has_input_height() ||
      (proto.depth() != 1 && proto.depth() != 3)) {
    return false;
  }
  if (proto.graph().outputs_size() == 0) return false;
  if (proto.resize_width() < 1 || proto.resize_height() < 1 || proto.input_width() < 1 ||
      proto.input_height() < 1) {
    __orvane_log_print(ORVANE_LOG_WARN, kLogTag,
                       "Image model not set up: a size below 1 (resize %d x %d, input %d x %d).",
                       proto.resize_height(), proto.resize_width(), proto.input_height(),
                       proto.input_width());
    return false;
  }
  // From here on a false return leaves the graph in place, so a further Init is refused and the
  // null checks in Run and Preprocess no longer stop a call. After a failure the caller should
  // drop the object.
  graph_.reset(new ComputeGraph(proto.graph()));
  resize_width_ = proto.resize_width();
  resize_height_ = proto.resize_height();
  input_width_ = proto.input_width();
  input_height_ = proto.input_height();
  depth_ = proto.depth();
  mean_ = proto.mean();
  std_ = proto.std();
  center_square_crop_ = proto.center_square_crop();
  // Preprocess cuts the input out of the resized image, so the resize has to cover it on both
  // axes; otherwise the crop checks there would be fatal.
  if (resize_width_ < input_width_ || resize_height_ < input_height_) return false;
  std::unique_ptr<ComputeContext> context = graph_->CreateContext();
  // Planning comes before the dry run because it needs an unused context, and because the dry run
  // would already allocate the tensors being judged.
  if (!PlanFits(*context)) return false;
  // Sizes given in the message save the dry run. They are not compared with the graph here: Run
  // does that, and a wrong one is fatal there.
  if (proto.output_sizes_size() > 0) {
    for (int32_t size : proto.output_sizes()) num_dims_.push_back(size);
  } else {
    // Only the element counts of the outputs are kept from this evaluation; the computed values
    // are dropped.
    GenericTensor zeros;
    zeros.GetMutableTensor<float>()->Resize(1, input_height_, input_width_, depth_, false);
    context->ComputeWithTensor({&zeros});
    for (size_t j = 0; j < graph_->output_names().size(); ++j) {
      const GenericTensor* generic_tensor = context->GetOutput(static_cast<int32_t>(j));
      CHECK_AT(kImageModelSource, 219, generic_tensor != nullptr);
      num_dims_.push_back(generic_tensor->GetTensor<float>().count());
    }
  }
  const size_t class_count = graph_->class_names().size();
  if (class_count == 0) return true;
  // The first output needs a value for each class name: 1000 names pass with 1001 values and fail
  // with 999. Raising a negative size to 0 keeps the cast from turning it into a huge unsigned
  // number.
  return !num_dims_.empty() && static_cast<size_t>(std::max(num_dims_[0], 0)) >= class_count;
}

bool ImageModel::RunOnRgba(const uint8_t* pixels, int32_t stride, int32_t width, int32_t height,
                           std::vector<std::vector<float>>* outputs) const {
  if (graph_ == nullptr) return false;
  GenericTensor holder;
  Tensor<unsigned char>* image = holder.GetMutableTensor<unsigned char>();
  if (image == nullptr) {
    ::LogMessageFatal(kImageModelSource, 144, ::kLogTag).stream() << "'tensor' Must be non NULL";
  }
  image->Resize(1, height, width, 3, true);
  unsigned char* out = image->data();
  for (int32_t y = 0; y < height; ++y) {
    // Rows are found by stride, not by width, since a row may end in padding: with a stride of
    // 2048, row 2 starts at byte 4096 even if its 500 pixels fill just 2000 bytes. The product is
    // taken in 64 bits.
    const uint8_t* row = pixels + static_cast<int64_t>(y) * stride;
    for (int32_t x = 0; x < width; ++x) {
      // Takes three of the four bytes of a pixel: x = 5 reads bytes 20 to 22 and leaves byte 23,
      // the alpha.
      std::memcpy(out, row + 4 * static_cast<int64_t>(x), 3);
      out += 3;
    }
  }
  return Run(*image, outputs);
}

// The context and the tensors are local to the call, so nothing from one image carries over to the
// next through the model's members.
bool ImageModel::Run(const Tensor<unsigned char>& image,
                     std::vector<std::vector<float>>* outputs) const {
  if (graph_ == nullptr) return false;
  GenericTensor input;
  Tensor<float>* input_tensor = input.GetMutableTensor<float>();
  input_tensor->Resize(1, input_height_, input_width_, depth_, true);
  if (!Preprocess(image, 0, input_tensor)) return false;
  std::unique_ptr<ComputeContext> context = graph_->CreateContext();
  context->ComputeWithTensor({&input});
  outputs->resize(num_dims_.size());
  for (size_t i = 0; i < num_dims_.size(); ++i) {
    std::vector<float>& list = (*outputs)[i];
    list.resize(static_cast<size_t>(std::max(num_dims_[i], 0)));
    const GenericTensor* output = context->GetOutput(static_cast<int32_t>(i));
    CHECK_AT(kImageModelSource, 270, output != nullptr);
    const Tensor<float>& values = output->GetTensor<float>();
    // The list was sized from num_dims_, so a longer output would be written past its end and a
    // shorter one would leave a tail of zeros or old values.
    if (values.count() != num_dims_[i]) {
      ::LogMessageFatal(kImageModelSource, 272, ::kLogTag).stream()
          << "Check failed: data.size() == num_dims_[i] ";
    }
    // The sum of squares serves only to detect NaN. One NaN value makes the whole sum NaN, while
    // infinities leave it infinite because squares cannot cancel out.
    float sumsqr = 0.0f;
    for (int32_t v = 0; v < values.count(); ++v) {
      list[v] = values.data()[v];
      sumsqr = std::fma(list[v], list[v], sumsqr);
    }
    // Only a NaN differs from itself.
    if (sumsqr != sumsqr) {
      // A NaN output: no answer rather than a stopped host process.
      outputs->clear();
      return false;
    }
  }
  return true;
}

// Does not resize the input tensor: the caller must have given it the input layer's shape, with
// more than batch_index items.
bool ImageModel::Preprocess(const Tensor<unsigned char>& image, int32_t batch_index,
                            Tensor<float>* input) const {
  if (graph_ == nullptr) return false;
  CHECK_AT(kImageModelSource, 430, image.depth() == 3);
  const Tensor<unsigned char>* source = &image;
  // Declared outside the crop branch because the source pointer may refer to it until the resize
  // is done.
  Tensor<unsigned char> square;
  if (center_square_crop_) {
    const int32_t h = image.height();
    const int32_t w = image.width();
    // The longer side loses equal margins: an image 640 wide and 480 high gives side 480, top 0
    // and left 80. An odd surplus leaves the extra row or column at the bottom or right.
    const int32_t side = std::min(h, w);
    const int32_t top = w < h ? (h - w) / 2 : 0;
    const int32_t left = w < h ? 0 : (w - h) / 2;
    const int32_t d = image.depth();
    square.Resize(1, side, side, d, true);
    for (int32_t y = 0; y < side; ++y) {
      const unsigned char* from =
          image.data() + ((static_cast<int64_t>(top) + y) * w + left) * d;
      std::memcpy(square.data() + static_cast<int64_t>(y) * side * d, from,
                  static_cast<size_t>(side) * d);
    }
    source = &square;
  }
  Tensor<unsigned char> resized;
  ResizeImageBilinear(*source, resize_width_, resize_height_, &resized);
  // The crop is centred, rounding down: a resize to 256 for an input of 224 starts at 16, and so
  // does one to 257.
  const int32_t x2 = (resize_width_ - input_width_) / 2;
  const int32_t y2 = (resize_height_ - input_height_) / 2;
  CHECK_AT(kImageModelSource, 442, x2 + input_width_ <= resize_width_);
  CHECK_AT(kImageModelSource, 443, y2 + input_height_ <= resize_height_);
  float* out = input->data() + static_cast<int64_t>(batch_index) * input_height_ * input_width_ *
                                   depth_;
  // The step between pixels is the image's own depth of 3, even when the network takes a single
  // grey channel.
  const int32_t rd = resized.depth();
  for (int32_t y = 0; y < input_height_; ++y) {
    for (int32_t x = 0; x < input_width_; ++x) {
      const unsigned char* p =
          resized.data() + ((static_cast<int64_t>(y) + y2) * resize_width_ + x + x2) * rd;
      const float r = p[0], g = p[1], b = p[2];
      // With a mean and a deviation of 128, byte 0 becomes -1 and byte 255 becomes 0.9921875.
      if (depth_ == 3) {
        *out++ = (r - mean_) / std_;
        *out++ = (g - mean_) / std_;
        *out++ = (b - mean_) / std_;
      } else if (depth_ == 1) {
        // The weighted sum is kept in double and narrowed once. The weights add up to 0.9999, so
        // pure white gives about 254.97 rather than 255.
        double grey = static_cast<double>(g) * 0.587;
        grey = std::fma(static_cast<double>(r), 0.2989, grey);
        grey = std::fma(static_cast<double>(b), 0.114, grey);
        *out++ = (static_cast<float>(grey) - mean_) / std_;
      } else {
        ::LogMessageFatal(kImageModelSource, 465, ::kLogTag).stream()
            << "Unsupported input layer depth: " << depth_;
      }
    }
  }
  return true;
}

// Output position x samples the source at x * src / new, with no half-pixel shift, so the first
// pixels of both images coincide. Going from width 4 to 8, x = 3 falls on 1.5 and mixes columns 1
// and 2 equally.
void ResizeImageBilinear(const Tensor<unsigned char>& src, int32_t new_width, int32_t new_height,
                         Tensor<unsigned char>* dst) {
  const int32_t src_height = src.height();
  const int32_t src_width = src.width();
  const int32_t depth = src.depth();
  dst->Resize(src.batch(), new_height, new_width, depth, true);
  const float y_scale = static_cast<float>(src_height) / static_cast<float>(new_height);
  const float x_scale = static_cast<float>(src_width) / static_cast<float>(new_width);
  const unsigned char* s = src.data();
  unsigned char* d = dst->data();
  if (src_height <= 0 || src_width <= 0) {
    // Nothing to sample: a black image rather than reads outside the source.
    std::fill(d, d + dst->count(), static_cast<unsigned char>(0));
    return;
  }
  auto pixel = [&](int32_t y, int32_t x, int32_t c) {
    return static_cast<float>(s[(static_cast<int64_t>(y) * src_width + x) * depth + c]);
  };
  for (int32_t y = 0; y < new_height; ++y) {
    const float fy = static_cast<float>(y) * y_scale;
    const int32_t y0 = static_cast<int32_t>(std::floor(fy));
    // Near the far edge the upper neighbour would lie outside the source: from height 4 to 8, y =
    // 7 falls on 3.5, whose ceiling 4 is brought back to row 3.
    const int32_t y1 = std::min(static_cast<int32_t>(std::ceil(fy)), src_height - 1);
    const float dy = fy - static_cast<float>(y0);
    for (int32_t x = 0; x < new_width; ++x) {
      const float fx = static_cast<float>(x) * x_scale;
      const int32_t x0 = static_cast<int32_t>(std::floor(fx));
      const int32_t x1 = std::min(static_cast<int32_t>(std::ceil(fx)), src_width - 1);
      const float dx = fx - static_cast<float>(x0);
      for (int32_t c = 0; c < depth; ++c) {
        // Blends along x in both rows, then along y. With 10 and 20 above 30 and 41, and both
        // fractions 0.5, top is 15, bottom 35.5 and the value 25.25, stored as 25. The weights add
        // up to 1, so the result stays within a byte.
        const float top = std::fma(pixel(y0, x0, c), 1.0f - dx, pixel(y0, x1, c) * dx);
        const float bottom = std::fma(pixel(y1, x0, c), 1.0f - dx, pixel(y1, x1, c) * dx);
        const float value = std::fma(top, 1.0f - dy, bottom * dy);
        d[(static_cast<int64_t>(y) * new_width + x) * depth + c] =
            static_cast<unsigned char>(std::round(value));
      }
    }
  }
}

bool ReadProtoFromFile(const std::string& path, ::zentrik::serix::MessageLite* message) {
  // The adaptor takes ownership below and deletes the stream when the function returns. Until then
  // this pointer stays valid, which the final read_failed() call needs; that call must follow the
  // parse, since it reports on the reads made there.
  IfstreamInputStream* file = new IfstreamInputStream(path);
  ::zentrik::serix::io::CopyingInputStreamAdaptor adaptor(file);
  adaptor.SetOwnsSource(true);
  // An empty stream parses as an empty message: a file that is not there
  // must not.
  if (!file->is_open()) return false;
  ::zentrik::serix::io::CodedInputStream coded(&adaptor);
  // Has to be set before parsing starts, as it bounds how many bytes the parser will take from the
  // stream.
  coded.SetTotalBytesLimit(kModelFileBytesLimit, kModelFileWarningBytes);
  // A read error looks like the end of the file to the parser, and the bytes
  // before it (none, for a directory) may well parse.
  return message->ParseFromCodedStream(&coded) && !file->read_failed();
}

}  // namespace nelvo
}  // namespace sorvik
