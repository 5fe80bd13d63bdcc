// Tensor shapes, storage and their conversion to and from TensorProto.
#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

#include "base/logging.h"
#include "research/sorvik/learning/nelvo/nelvo.sx.h"
#include "research/sorvik/learning/nelvo/tensor.h"
#include "research/sorvik/learning/nelvo/tensor_memory_pool.h"

namespace sorvik {
namespace nelvo {

const char kTensorStorageSource[] = "research/sorvik/learning/nelvo/tensor_storage";

namespace {

// The bytes of a message field with a signed size, so that it compares
// with element counts as they are.
class ByteField {
 public:
  explicit ByteField(const std::string& bytes) : bytes_(bytes) {}
  int64_t size() const { return static_cast<int64_t>(bytes_.size()); }
  const char* data() const { return bytes_.data(); }

 private:
  // Held by reference, so the message must outlive this object.
  const std::string& bytes_;
};

}  // namespace

// Assembles the float's bits field by field: the sign moves from bit 15 to bit 31, and the 10-bit
// mantissa goes to the top of the 23-bit one.
float HalfToFloat(uint16_t half) {
  const uint32_t sign = static_cast<uint32_t>(half & 0x8000u) << 16;
  const uint32_t exponent = (half >> 10) & 0x1fu;
  uint32_t mantissa = half & 0x3ffu;
  uint32_t bits;
  if (exponent == 0x1f) {
    bits = sign | 0x7f800000u | (mantissa << 13);  // infinity or NaN, payload kept
  } else if (exponent != 0) {
    // The exponent bias changes from 15 to 127, a difference of 112. For 0x3C00 the exponent 15
    // becomes 127, which gives 1.0.
    bits = sign | ((exponent + 112) << 23) | (mantissa << 13);
  } else if (mantissa == 0) {
    // Keeps the sign of zero: 0x8000 becomes -0.0.
    bits = sign;
  } else {
    // Subnormal: mantissa * 2^-24, normalised.
    int32_t e = 113;
    // Shifts until the leading one reaches bit 10, where it becomes implicit; a nonzero mantissa
    // guarantees an end. For 0x0001 ten shifts bring e to 103, and 2^(103 - 127) is 2^-24.
    while ((mantissa & 0x400u) == 0) {
      mantissa <<= 1;
      --e;
    }
    bits = sign | (static_cast<uint32_t>(e) << 23) | ((mantissa & 0x3ffu) << 13);
  }
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

int64_t ElementCountOf(int32_t batch, int32_t height, int32_t width, int32_t depth) {
  constexpr int64_t kAboveInt32 = int64_t{1} << 31;
  int64_t element_count = batch;
  for (const int32_t factor : {height, width, depth}) {
    // 65536 * 65536 is 2^32, held at 2^31 before the next factor: times 0 it gives 0, times 2 it
    // stays too large for int32. No product reaches 2^63.
    element_count = std::min(element_count, kAboveInt32) * factor;
  }
  return element_count;
}

// Stores nothing until all checks have passed. Only the shape changes, so the caller must see that
// the storage or borrowed data covers count() values.
void TensorBase::SetShape(int32_t batch, int32_t height, int32_t width, int32_t depth) {
  CHECK_AT(kTensorStorageSource, 86, batch >= 0);
  CHECK_AT(kTensorStorageSource, 87, height >= 0);
  CHECK_AT(kTensorStorageSource, 88, width >= 0);
  CHECK_AT(kTensorStorageSource, 89, depth >= 0);
  // count() and every byte size derived from it must fit.
  const int64_t element_count = ElementCountOf(batch, height, width, depth);
  CHECK_AT(kTensorStorageSource, 92, element_count <= std::numeric_limits<int32_t>::max())
      << "Tensor of " << batch << " x " << height << " x " << width << " x " << depth
      << " elements is too large.";
  batch_ = batch;
  height_ = height;
  width_ = width;
  depth_ = depth;
  count_ = static_cast<int32_t>(element_count);
}

void TensorBase::Resize(int32_t batch, int32_t height, int32_t width, int32_t depth,
                        bool discard_data) {
  // The shape goes first because it yields the count that sizes the storage.
  SetShape(batch, height, width, depth);
  ResizeStorage(count(), discard_data);
}

// storage_ stays null and storage_count_ 0 for a borrowed tensor, so its destructor has nothing to
// give back to the pool.
template <class T>
Tensor<T>::Tensor(int32_t batch, int32_t height, int32_t width, int32_t depth, T* data)
    : owns_data_(false), data_(data) {
  SetShape(batch, height, width, depth);
}

template <class T>
Tensor<T>::~Tensor() {
  CHECK_AT(kTensorStorageSource, 225, !storage_ || owns_data_);
  TensorMemoryPool::Release(storage_, static_cast<uint64_t>(storage_count_) * sizeof(T));
}

template <class T>
void Tensor<T>::ResizeStorage(int32_t n, bool discard_data) {
  // An unchanged count keeps the block and its values, whatever discard_data says: going from 1 x
  // 2 x 2 x 3 to 1 x 1 x 1 x 12 costs nothing.
  if (n == storage_count_) return;
  if (!owns_data_) {
    ::LogMessageFatal(kTensorStorageSource, 354, ::kLogTag).stream()
        << "Non-owning Tensors can't be resized.";
  }
  // Taken before the old block is released, because kept values are copied from one to the other.
  // For n = 0 it is null.
  T* block = static_cast<T*>(TensorMemoryPool::Allocate(static_cast<uint64_t>(n) * sizeof(T)));
  if (!discard_data) {
    // Growing from 4 to 6 elements copies 4 and zeroes 2; shrinking from 6 to 4 copies 4 and
    // zeroes none.
    const int32_t kept = n < storage_count_ ? n : storage_count_;
    if (kept > 0) std::memcpy(block, storage_, static_cast<size_t>(kept) * sizeof(T));
    if (n > kept) std::memset(block + kept, 0, static_cast<size_t>(n - kept) * sizeof(T));
  }
  TensorMemoryPool::Release(storage_, static_cast<uint64_t>(storage_count_) * sizeof(T));
  storage_ = block;
  data_ = block;
  storage_count_ = n;
}

// Copies from data_ rather than storage_, so a borrowed tensor can be cloned too. The clone's
// scale is the default 1.
template <class T>
std::unique_ptr<TensorBase> Tensor<T>::Clone() const {
  std::unique_ptr<Tensor<T>> copy(new Tensor<T>());
  copy->SetShape(batch_, height_, width_, depth_);
  copy->ResizeStorage(count(), false);
  if (count() > 0) std::memcpy(copy->data_, data_, static_cast<size_t>(count()) * sizeof(T));
  return copy;
}

template <class T>
void Tensor<T>::CopyFrom(const Tensor<T>& source) {
  // Ownership must change before ResizeStorage runs, which is fatal for a borrowed tensor whose
  // count would change.
  if (!owns_data_) {
    // A borrowed tensor never holds pool storage: take storage of its own.
    owns_data_ = true;
    data_ = nullptr;
  }
  scale_ = 1.0f;
  SetShape(source.batch_, source.height_, source.width_, source.depth_);
  ResizeStorage(count(), true);
  data_ = storage_;
  if (count() > 0) std::memcpy(data_, source.data_, static_cast<size_t>(count()) * sizeof(T));
}

// Values of either element type are written as floats to the data field; scale_ is not written.
template <class T>
void Tensor<T>::ToProto(TensorProto* tensor_proto) const {
  tensor_proto->Clear();
  tensor_proto->set_batch(batch_);
  tensor_proto->set_height(height_);
  tensor_proto->set_width(width_);
  tensor_proto->set_depth(depth_);
  auto* values = tensor_proto->mutable_data();
  values->Reserve(count());
  for (int32_t i = 0; i < count(); ++i) values->Add(static_cast<float>(data_[i]));
}

template <>
void Tensor<unsigned char>::FromProto(const TensorProto&) {
  ::LogMessageFatal(kTensorStorageSource, 323, ::kLogTag).stream() << "Not implemented.";
}

template <>
void Tensor<float>::FromProto(const TensorProto& tensor_proto) {
  // The shape is set first because the size checks in each case compare against count().
  SetShape(tensor_proto.batch(), tensor_proto.height(), tensor_proto.width(),
           tensor_proto.depth());
  // Each kind of data is checked against the shape before any storage is
  // taken, so that a message cannot ask for memory its data does not cover.
  switch (tensor_proto.compress_mode()) {
    case TensorProto::INT8: {
      const ByteField compressed_data(tensor_proto.compressed_data());
      // One byte per value, with neither a shortfall nor a surplus allowed.
      CHECK_AT(kTensorStorageSource, 80, compressed_data.size() == count());
      ResizeStorage(count(), false);
      const float scale = tensor_proto.compression_scale();
      for (int32_t i = 0; i < count(); ++i) {
        // The cast makes the byte signed even where plain char is unsigned: 0xFF is -1, and with a
        // scale of 0.5 the stored value is -0.5.
        const int8_t code = static_cast<int8_t>(compressed_data.data()[i]);
        data_[i] = static_cast<float>(code) * scale;
      }
      break;
    }
    case TensorProto::FLOAT16: {
      const ByteField compressed_data(tensor_proto.compressed_data());
      const int64_t num_elements = compressed_data.size() / 2;
      // Data may hold more values than the shape needs, so storage_count() can exceed count()
      // after this case.
      CHECK_AT(kTensorStorageSource, 90, num_elements >= count());
      CHECK_AT(kTensorStorageSource, 92, num_elements <= std::numeric_limits<int32_t>::max());
      // Every value of the data is converted, also beyond count().
      ResizeStorage(static_cast<int32_t>(num_elements), false);
      const unsigned char* bytes = reinterpret_cast<const unsigned char*>(compressed_data.data());
      for (int64_t i = 0; i < num_elements; ++i) {
        // Joins the low byte first on any host: bytes 0x00, 0x3C make 0x3C00, which is 1.0.
        const uint16_t half = static_cast<uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
        data_[i] = HalfToFloat(half);
      }
      break;
    }
    // Any mode other than the two above is read as plain floats too.
    default: {  // UNCOMPRESSED
      CHECK_AT(kTensorStorageSource, 70, tensor_proto.data_size() == count());
      ResizeStorage(count(), false);
      // An empty tensor has a null data_, which must not be passed to memcpy.
      if (count() > 0) {
        std::memcpy(data_, tensor_proto.data().data(), static_cast<size_t>(count()) * sizeof(float));
      }
      break;
    }
  }
}

// The template bodies are visible only here, so these instantiations supply the code that the
// header declares extern. Another element type needs its own line in both places and a type tag.
template class Tensor<float>;
template class Tensor<unsigned char>;

}  // namespace nelvo
}  // namespace sorvik
