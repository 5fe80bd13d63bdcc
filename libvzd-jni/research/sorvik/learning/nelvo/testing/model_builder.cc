/*
 * Fills protobuf messages field by field and writes small files to disk. The tensor functions
 * share ShapedTensor for the name and dimensions and differ in how they store the values.
 * GraphBuilder gathers a network in one message; its setters return the builder so that calls
 * chain, while Op hands out the new operator. Value counts are not compared with shapes, nor
 * operator names with declared ones, so the caller has to keep them consistent.
 */
#include "research/sorvik/learning/nelvo/testing/model_builder.h"

#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "base/logging.h"

namespace sorvik {
namespace nelvo {
namespace testing {
namespace {

TensorProto ShapedTensor(const std::string& name, Shape shape) {
  TensorProto t;
  t.set_name(name);
  t.set_batch(shape.batch);
  t.set_height(shape.height);
  t.set_width(shape.width);
  t.set_depth(shape.depth);
  return t;
}

}  // namespace

TensorProto PlainTensor(const std::string& name, Shape shape, const std::vector<float>& values) {
  TensorProto t = ShapedTensor(name, shape);
  for (float v : values) t.add_data(v);
  return t;
}

TensorProto Int8Tensor(const std::string& name, Shape shape, const std::vector<int8_t>& codes,
                       float scale) {
  TensorProto t = ShapedTensor(name, shape);
  t.set_compress_mode(TensorProto::INT8);
  t.set_compression_scale(scale);
  std::string bytes;
  for (int8_t c : codes) bytes.push_back(static_cast<char>(c));
  t.set_compressed_data(bytes);
  return t;
}

// Works on the bits alone, so the result does not depend on the rounding mode. For 1.0 the
// exponent is 0, units is 0x400 and the result 0x3c00.
uint16_t FloatToHalf(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  const uint16_t sign = static_cast<uint16_t>((bits >> 16) & 0x8000u);
  const uint32_t magnitude = bits & 0x7fffffffu;
  if (magnitude > 0x7f800000u) return static_cast<uint16_t>(sign | 0x7e00u);  // NaN
  // 0x477ff000 is 65520, halfway between the largest half, 65504, and 65536. The tie goes to even,
  // hence to infinity; anything below it still rounds to 65504.
  if (magnitude >= 0x477ff000u) return static_cast<uint16_t>(sign | 0x7c00u);  // overflow
  const int exponent = static_cast<int>(magnitude >> 23) - 127;
  // The value in units of the half's last place at its exponent (2^-24 for
  // subnormals), rounded to nearest, ties to even.
  const int shift = exponent < -14 ? 13 + (-14 - exponent) : 13;
  // Here the value is below 2^-25, less than half the smallest subnormal, so it rounds to a signed
  // zero. At a shift of 24 it can still round up to one unit. The return also keeps the shifts
  // below within 32 bits.
  if (shift > 24) return sign;
  const uint32_t mantissa = exponent < -126 ? (magnitude & 0x7fffffu) : ((magnitude & 0x7fffffu) | 0x800000u);
  uint32_t units = mantissa >> shift;
  const uint32_t rest = mantissa & ((1u << shift) - 1);
  const uint32_t half_unit = 1u << (shift - 1);
  if (rest > half_unit || (rest == half_unit && (units & 1u) != 0)) ++units;
  if (exponent < -14) return static_cast<uint16_t>(sign | units);  // subnormal (may round up to normal)
  // units still holds the leading one as 0x400, which is taken off here. If rounding carried it to
  // 0x800, the remaining 0x400 adds one to the exponent: 2 - 2^-12 gives units 0x800 and the
  // result 0x4000, which is 2.0.
  return static_cast<uint16_t>(sign | (((exponent + 15) << 10) + (units - 0x400u)));
}

TensorProto Float16Tensor(const std::string& name, Shape shape,
                          const std::vector<uint16_t>& halves) {
  TensorProto t = ShapedTensor(name, shape);
  t.set_compress_mode(TensorProto::FLOAT16);
  std::string bytes;
  // Splitting by shifts fixes the byte order whatever the host's: 0x3c00 becomes 00 3c.
  for (uint16_t h : halves) {
    bytes.push_back(static_cast<char>(h & 0xff));
    bytes.push_back(static_cast<char>(h >> 8));
  }
  t.set_compressed_data(bytes);
  return t;
}

GraphBuilder& GraphBuilder::Input(const std::string& name) {
  graph_.add_inputs(name);
  return *this;
}

GraphBuilder& GraphBuilder::Output(const std::string& name) {
  graph_.add_outputs(name);
  return *this;
}

GraphBuilder& GraphBuilder::Param(const std::string& name) {
  graph_.add_params(name);
  return *this;
}

// Adds the name to the parameter list itself, so a Param call for the same tensor would list it
// twice. The source is a single field shared with PackParams: whichever is called last decides it.
GraphBuilder& GraphBuilder::InlineParam(const TensorProto& tensor) {
  graph_.add_params(tensor.name());
  graph_.add_param_tensors()->CopyFrom(tensor);
  graph_.set_param_source(ComputeGraphProto::INLINE);
  return *this;
}

GraphBuilder& GraphBuilder::PackParams(const std::string& path) {
  graph_.set_tensor_pack_path(path);
  graph_.set_param_source(ComputeGraphProto::TENSOR_PACK);
  return *this;
}

GraphBuilder& GraphBuilder::RnnInitState(const TensorProto& tensor) {
  graph_.add_rnn_init_states()->CopyFrom(tensor);
  return *this;
}

GraphBuilder& GraphBuilder::ClassNames(const std::vector<std::string>& names) {
  for (const std::string& n : names) graph_.add_class_names(n);
  return *this;
}

GraphBuilder& GraphBuilder::FreeUnusedTensors(bool free) {
  graph_.set_free_unused_tensors(free);
  return *this;
}

OperatorProto* GraphBuilder::Op(const std::string& type, const std::vector<std::string>& inputs,
                                const std::vector<std::string>& outputs) {
  OperatorProto* op = graph_.add_ops();
  op->set_type(type);
  for (const std::string& n : inputs) op->add_inputs(n);
  for (const std::string& n : outputs) op->add_outputs(n);
  return op;
}

std::string LabelFileText(const std::vector<LabelLine>& lines) {
  std::string text;
  for (const LabelLine& l : lines) {
    char numbers[128];
    // Nine significant digits are enough for a float to be read back exactly.
    std::snprintf(numbers, sizeof numbers, ",%.9g,%.9g,%.9g,%.9g\n", l.values[0], l.values[1],
                  l.values[2], l.values[3]);
    text += l.name + numbers;
  }
  return text;
}

ScratchDirectory::ScratchDirectory() {
  const char* tmp = getenv("TMPDIR");
  std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/nelvo.XXXXXX";
  // mkdtemp replaces the X's inside the string's own buffer, so pattern holds the real path only
  // after this call.
  CHECK(mkdtemp(&pattern[0]) != nullptr) << pattern;
  path_ = pattern;
}

ScratchDirectory::~ScratchDirectory() {
  // The error_code overload reports failure without throwing a filesystem error out of the
  // destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string ScratchDirectory::Write(const std::string& name, const std::string& bytes) const {
  const std::string path = PathOf(name);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so the check after it also catches a write that fails late, as on
  // a full disk.
  out.close();
  CHECK(out.good()) << "cannot write " << path;
  return path;
}

}  // namespace testing
}  // namespace nelvo
}  // namespace sorvik
