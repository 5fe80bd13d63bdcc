// Each operator of the set on small tensors of arbitrary shapes and
// parameters: it either computes (every output within its tensor) or stops
// at a fatal check; it never reads or writes outside its tensors. Its
// InferShapes, asked first, foretells which: true exactly when Compute
// returns, with the shapes Compute leaves in the outputs.
//
// Input: byte 0 picks the operator; byte 1 the number of inputs (0 to 21)
// and byte 2 the number of outputs (0 to 4); then per input and per output
// four dimensions of one byte each (0 to 5, an output's first dimension 6
// leaving its holder empty); then one byte per input value; the rest is an
// OperatorProto whose extensions are the parameters.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "fatal_escape.h"
#include "research/sorvik/learning/nelvo/nelvo.sx.h"
#include "research/sorvik/learning/nelvo/operator.h"
#include "research/sorvik/learning/nelvo/registry.h"

namespace {

using sorvik::nelvo::GenericTensor;
using sorvik::nelvo::HeldShape;
using sorvik::nelvo::Operator;
using sorvik::nelvo::OperatorProto;
using sorvik::nelvo::Registry;
using sorvik::nelvo::Tensor;

const char* const kTypes[] = {
    "Copy",         "Dropout",           "Relu",          "Relu6",          "Relu1",
    "LogisticActivation", "TanhActivation", "SoftsignActivation", "Add",   "Sub",
    "Mul",          "ScaleAndBias",      "BatchNormalization", "SoftmaxActivation",
    "L2Normalization", "LocalRespNorm",  "Interp",        "MaxPool",        "AveragePool",
    "L2Pool",       "DepthwiseMax",      "Reshape",       "DepthSplit",     "DepthConcat",
    "LSTM",         "DepthwiseConv",     "LocallyConnected", "Gemm",        "Conv"};
constexpr size_t kTypeCount = sizeof(kTypes) / sizeof(kTypes[0]);

class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  const uint8_t* rest() const { return data_ + pos_; }
  size_t rest_size() const { return size_ - pos_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

std::unique_ptr<GenericTensor> Holder(Reader* r, bool output) {
  std::unique_ptr<GenericTensor> holder(new GenericTensor());
  int32_t dims[4];
  for (int32_t& d : dims) d = r->Byte() % 7;
  if (output && dims[0] == 6) return holder;
  for (int32_t& d : dims) d %= 6;
  holder->GetMutableTensor<float>()->Resize(dims[0], dims[1], dims[2], dims[3], false);
  Tensor<float>* t = holder->GetMutableTensor<float>();
  for (int32_t i = 0; i < t->count(); ++i) t->data()[i] = 0.0f;
  return holder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader r(data, size);
  const char* type = kTypes[r.Byte() % kTypeCount];
  const size_t n_in = r.Byte() % 22, n_out = r.Byte() % 5;
  std::vector<std::unique_ptr<GenericTensor>> ins, outs;
  for (size_t i = 0; i < n_in; ++i) ins.push_back(Holder(&r, false));
  for (size_t i = 0; i < n_out; ++i) outs.push_back(Holder(&r, true));
  for (auto& h : ins) {
    Tensor<float>* t = h->GetMutableTensor<float>();
    for (int32_t i = 0; i < t->count(); ++i) t->data()[i] = (r.Byte() - 128) / 16.0f;
  }
  OperatorProto proto;
  if (!proto.ParseFromArray(r.rest(), static_cast<int>(r.rest_size()))) return 0;
  proto.set_type(type);
  std::vector<const GenericTensor*> in;
  for (auto& h : ins) in.push_back(h.get());
  std::vector<GenericTensor*> out;
  for (auto& h : outs) out.push_back(h.get());
  std::vector<HeldShape> in_shapes, out_shapes;
  for (const GenericTensor* h : in) in_shapes.push_back(HeldShapeOf(*h));
  for (const GenericTensor* h : out) out_shapes.push_back(HeldShapeOf(*h));
  // Set inside the run, read after a fatal check may have cut it short.
  volatile bool constructed = false, inferred = false, computed = false;
  nelvo_fuzz::RunUntilFatal([&] {
    std::unique_ptr<Operator> op = Registry::CreateOperator(proto);
    constructed = true;
    int64_t scratch_bytes = 0;
    inferred = op->InferShapes(in_shapes, &out_shapes, &scratch_bytes);
    if (scratch_bytes < 0) abort();
    op->Compute(in, &out);
    computed = true;
    op->NumOperations(in, out);
  });
  if (constructed && inferred != computed) abort();
  if (computed) {
    for (size_t i = 0; i < out.size(); ++i) {
      const HeldShape got = HeldShapeOf(*out[i]), want = out_shapes[i];
      if (got.held != want.held || got.batch != want.batch || got.height != want.height ||
          got.width != want.width || got.depth != want.depth) {
        abort();
      }
    }
  }
  return 0;
}
