// Model bytes through the parser and into tensors: a parsed network writes
// the bytes it reads back identically, and every tensor of it either
// converts or stops at a fatal check before taking memory its data does not
// cover.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fatal_escape.h"
#include "research/sorvik/learning/nelvo/nelvo.sx.h"
#include "research/sorvik/learning/nelvo/tensor.h"

namespace {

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
  return 0;
}
