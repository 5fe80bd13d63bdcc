// A tensor pack: a file of named float tensors read in place through a
// read-only memory mapping, so that a network's parameters are neither
// copied nor decoded.
//
// File format, integers in the reader's byte order (little-endian on every
// target), offsets from the start of the file:
//   header   8 bytes magic kTensorPackHeaderMagic, 4 bytes record count
//   records  each: 4 bytes magic kTensorHeaderMagic, 4 bytes name length,
//            4 bytes data size, batch, height, width and depth (signed 32-bit),
//            the name, padding up to the next offset that is a multiple of
//            16, then the data: 4 * batch * height * width * depth bytes of
//            floats in tensor element order. The next record follows the
//            data; the last one ends the file.
// The first record of a name wins; later ones are dropped. Every failure is
// fatal: a record that reaches past the end of the file or whose data size
// does not match its shape stops the reader before any value is read.
#ifndef RESEARCH_SORVIK_LEARNING_NELVO_TENSOR_PACK_H_
#define RESEARCH_SORVIK_LEARNING_NELVO_TENSOR_PACK_H_

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "research/sorvik/learning/nelvo/tensor.h"

namespace sorvik {
namespace nelvo {

constexpr uint64_t kTensorPackHeaderMagic = 0xD54D78D841B48D48ull;
constexpr uint32_t kTensorHeaderMagic = 0x858A2B79u;
constexpr int kTensorPackHeaderSize = 12;
constexpr int kTensorRecordHeaderSize = 28;
constexpr int kTensorDataAlignment = 16;

class TensorPack {
 public:
  // Opens, maps and reads the pack at `path`.
  explicit TensorPack(const std::string& path);
  TensorPack(const TensorPack&) = delete;
  TensorPack& operator=(const TensorPack&) = delete;
  ~TensorPack();

  // Every name the pack holds, in no particular order.
  std::vector<std::string> GetTensorNames() const;
  // The tensor of `name`, borrowing the mapped values; the pack keeps it.
  // Fatal for a name the pack does not hold.
  const Tensor<float>* GetTensor(const std::string& name) const;
  // Lets the system drop the resident pages of the mapping; they are read
  // again on the next access. Returns 0.
  int ReleasePages();

 private:
  void ReadTensors();

  std::unordered_map<std::string, std::unique_ptr<Tensor<float>>> named_tensors_;
  int fd_ = -1;
  uint8_t* mmapped_array_ = nullptr;
  uint64_t length_ = 0;
};

}  // namespace nelvo
}  // namespace sorvik

#endif  // RESEARCH_SORVIK_LEARNING_NELVO_TENSOR_PACK_H_
