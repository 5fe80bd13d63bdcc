/*
 * Maps a parameter file read-only and, in one pass during construction, builds a table of float
 * tensors that point straight into the mapping. ReadTensors moves a cursor over the header and
 * records, so the mapping and its length must be set before it runs. Later lookups only consult
 * the table, and the tensors they return are usable only while the pack lives.
 */
#include "research/sorvik/learning/nelvo/tensor_pack.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "base/logging.h"

namespace sorvik {
namespace nelvo {
namespace {

constexpr char kTensorPackSource[] = "research/sorvik/learning/nelvo/tensor_pack";

// Copies the bytes out, so the address need not be aligned for T.
template <class T>
T ReadAt(const uint8_t* p) {
  T value;
  std::memcpy(&value, p, sizeof value);
  return value;
}

}  // namespace

TensorPack::TensorPack(const std::string& path) {
  fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  CHECK_AT(kTensorPackSource, 120, fd_ != -1);
  struct stat sb;
  CHECK_AT(kTensorPackSource, 124, fstat(fd_, &sb) != -1);
  length_ = static_cast<uint64_t>(sb.st_size);
  // An empty file has length 0, which mmap refuses, so it stops at the check below.
  mmapped_array_ = static_cast<uint8_t*>(mmap(nullptr, length_, PROT_READ, MAP_SHARED, fd_, 0));
  CHECK_AT(kTensorPackSource, 132, mmapped_array_ != ((void *)-1));
  CHECK_AT(kTensorPackSource, 134, madvise(mmapped_array_, length_, 1) == 0);
  ReadTensors();
}

// The tensors in the table are destroyed after this body, when their values are already unmapped.
// That works because a borrowed tensor's destructor never touches its data.
TensorPack::~TensorPack() {
  const int errc = munmap(mmapped_array_, length_);
  CHECK_AT(kTensorPackSource, 141, errc == 0);
  mmapped_array_ = nullptr;
  length_ = 0;
  CHECK_AT(kTensorPackSource, 144, close(fd_) == 0);
}

void TensorPack::ReadTensors() {
  const uint8_t* p = mmapped_array_;
  const uint8_t* const end = p + length_;
  // Padding is worked out from addresses below; a base aligned to 16 makes them agree with file
  // offsets.
  if ((reinterpret_cast<uintptr_t>(p) & 0xf) != 0) {
    ::LogMessageFatal(kTensorPackSource, 172, ::kLogTag).stream()
        << "Check failed: reinterpret_cast<uintptr_t>(p) & 0xf == 0 ";
  }
  // Every piece is checked to lie inside the file before it is read.
  CHECK_AT(kTensorPackSource, 38, end - p >= kTensorPackHeaderSize);
  const uint64_t magic_number = ReadAt<uint64_t>(p);
  CHECK_AT(kTensorPackSource, 41, magic_number == kTensorPackHeaderMagic)
      << "Magic number incorrect. Are you reading & writing between "
      << "architectures with different endianness?";
  const uint32_t count = ReadAt<uint32_t>(p + 8);
  p += kTensorPackHeaderSize;
  for (uint32_t i = 0; i < count; ++i) {
    CHECK_AT(kTensorPackSource, 66, end - p >= kTensorRecordHeaderSize);
    {
      const uint32_t magic_number = ReadAt<uint32_t>(p);
      CHECK_AT(kTensorPackSource, 72, magic_number == kTensorHeaderMagic);
    }
    const uint32_t name_length = ReadAt<uint32_t>(p + 4);
    const uint32_t data_size = ReadAt<uint32_t>(p + 8);
    const int32_t batch = ReadAt<int32_t>(p + 12);
    const int32_t height = ReadAt<int32_t>(p + 16);
    const int32_t width = ReadAt<int32_t>(p + 20);
    const int32_t depth = ReadAt<int32_t>(p + 24);
    p += kTensorRecordHeaderSize;
    CHECK_AT(kTensorPackSource, 76, end - p >= name_length);
    std::string name(reinterpret_cast<const char*>(p), name_length);
    p += name_length;
    // The first record starts at offset 12 and its header ends at 40. A 5-byte name then ends at
    // 45, and 45 % 16 = 13 gives 3 bytes of padding and data at 48.
    const uintptr_t misalignment = reinterpret_cast<uintptr_t>(p) % kTensorDataAlignment;
    const int64_t padding = misalignment == 0 ? 0 : kTensorDataAlignment - misalignment;
    CHECK_AT(kTensorPackSource, 79, end - p >= padding);
    p += padding;
    CHECK_AT(kTensorPackSource, 80, end - p >= data_size);
    // The tensor checks the shape (each dimension at least 0, the count
    // within int32); the data must then hold exactly its values.
    std::unique_ptr<Tensor<float>> tensor(new Tensor<float>(
        batch, height, width, depth,
        // The mapping is read-only: parameters are never written.
        reinterpret_cast<float*>(const_cast<uint8_t*>(p))));
    const int64_t element_count = tensor->count();
    // The product is taken in 64 bits, since four times a large valid count exceeds 32 bits. A 1 x
    // 2 x 2 x 3 tensor needs exactly 48 bytes.
    CHECK_AT(kTensorPackSource, 82, data_size == 4 * element_count)
        << "Tensor " << name << " holds " << data_size << " bytes for " << element_count
        << " values.";
    // emplace leaves an existing entry alone, which is how the first record of a name wins; the
    // cursor moves on either way.
    named_tensors_.emplace(std::move(name), std::move(tensor));
    p += data_size;
  }
  // Bytes left after the last counted record are fatal, so a pack with no records must be just its
  // header.
  CHECK_AT(kTensorPackSource, 197, p == mmapped_array_ + length_);
}

std::vector<std::string> TensorPack::GetTensorNames() const {
  std::vector<std::string> names;
  names.reserve(named_tensors_.size());
  for (const auto& entry : named_tensors_) names.push_back(entry.first);
  return names;
}

const Tensor<float>* TensorPack::GetTensor(const std::string& name) const {
  const auto it = named_tensors_.find(name);
  CHECK_AT(kTensorPackSource, 205, it != named_tensors_.end()) << "No tensor " << name << ".";
  return it->second.get();
}

int TensorPack::ReleasePages() {
  // The mapping itself stays in place, so pointers held by the tensors remain valid.
  CHECK_AT(kTensorPackSource, 165, madvise(mmapped_array_, length_, 4) == 0);
  return 0;
}

}  // namespace nelvo
}  // namespace sorvik
