// Tensors: four-dimensional arrays of floats or of unsigned 8-bit values,
// stored with depth varying fastest, then width, height and batch, so that
// element (b, y, x, c) is at ((b * height + y) * width + x) * depth + c.
//
// An owning tensor keeps its values in a block of the TensorMemoryPool; a
// borrowed one points at memory owned elsewhere (a tensor pack's mapping)
// and may not be resized. GenericTensor holds one tensor of either type.
#ifndef RESEARCH_SORVIK_LEARNING_NELVO_TENSOR_H_
#define RESEARCH_SORVIK_LEARNING_NELVO_TENSOR_H_

#include <cstdint>
#include <memory>

#include "base/logging.h"

namespace sorvik {
namespace nelvo {

class TensorProto;

// Source names reported by the fatal checks of tensors and holders.
extern const char kTensorStorageSource[];
extern const char kTensorSource[];

// One process-wide object per element type; tensors are told apart by the
// address of their type's tag.
struct TypeTag {
  const char* name;
};
template <class T>
const TypeTag* TypeTagOf();
template <>
const TypeTag* TypeTagOf<float>();
template <>
const TypeTag* TypeTagOf<unsigned char>();

// batch * height * width * depth for dimensions of at least 0, taken in 64
// bits and held at 2^31 between the factors: a zero dimension beside large
// ones gives 0, and nothing overflows. A tensor can have these dimensions
// when the result fits int32.
int64_t ElementCountOf(int32_t batch, int32_t height, int32_t width, int32_t depth);

class TensorBase {
 public:
  TensorBase() = default;
  TensorBase(const TensorBase&) = delete;
  TensorBase& operator=(const TensorBase&) = delete;
  virtual ~TensorBase() = default;

  // A new owning tensor of the same type, shape and first count() values.
  virtual std::unique_ptr<TensorBase> Clone() const = 0;
  virtual void FromProto(const TensorProto& tensor_proto) = 0;
  // Clears the message and writes the shape and the count() values.
  virtual void ToProto(TensorProto* tensor_proto) const = 0;
  virtual const TypeTag* TypeId() const = 0;
  // Makes the storage hold exactly n elements; without discard_data the
  // first values are kept and new ones are zero.
  virtual void ResizeStorage(int32_t n, bool discard_data) = 0;

  // Checks each dimension is at least 0 and the element count fits int32,
  // stores the shape and resizes the storage to it.
  void Resize(int32_t batch, int32_t height, int32_t width, int32_t depth, bool discard_data);

  int32_t batch() const { return batch_; }
  int32_t height() const { return height_; }
  int32_t width() const { return width_; }
  int32_t depth() const { return depth_; }
  // batch * height * width * depth, which every way of setting a shape
  // checks to fit int32 (taken once there: a zero dimension may stand beside
  // others whose product alone would not fit).
  int32_t count() const { return count_; }

  template <class T>
  bool IsOfType() const {
    return TypeId() == TypeTagOf<T>();
  }

 protected:
  // Checks and stores a shape (the checks of Resize).
  void SetShape(int32_t batch, int32_t height, int32_t width, int32_t depth);

  int32_t batch_ = 0;
  int32_t height_ = 0;
  int32_t width_ = 0;
  int32_t depth_ = 0;
  int32_t count_ = 0;
};

template <class T>
class Tensor final : public TensorBase {
 public:
  Tensor() = default;
  // A borrowed tensor of the given shape over `data`, which the caller keeps
  // alive and never frees through the tensor.
  Tensor(int32_t batch, int32_t height, int32_t width, int32_t depth, T* data);
  ~Tensor() override;

  std::unique_ptr<TensorBase> Clone() const override;
  void FromProto(const TensorProto& tensor_proto) override;
  void ToProto(TensorProto* tensor_proto) const override;
  const TypeTag* TypeId() const override { return TypeTagOf<T>(); }
  void ResizeStorage(int32_t n, bool discard_data) override;

  // Makes this tensor an owning copy of `source`: its shape and values in
  // storage of its own (also when this tensor was borrowed), scale 1.
  void CopyFrom(const Tensor<T>& source);

  T* data() { return data_; }
  const T* data() const { return data_; }
  float scale() const { return scale_; }
  bool owns_data() const { return owns_data_; }
  int32_t storage_count() const { return storage_count_; }

 private:
  float scale_ = 1.0f;
  bool owns_data_ = true;
  T* storage_ = nullptr;
  int32_t storage_count_ = 0;
  T* data_ = nullptr;
};

// Floats read every data encoding; 8-bit tensors are never read from
// messages ("Not implemented.").
template <>
void Tensor<float>::FromProto(const TensorProto& tensor_proto);
template <>
void Tensor<unsigned char>::FromProto(const TensorProto& tensor_proto);

extern template class Tensor<float>;
extern template class Tensor<unsigned char>;

// Owns at most one tensor.
class GenericTensor {
 public:
  GenericTensor() = default;
  GenericTensor(const GenericTensor&) = delete;
  GenericTensor& operator=(const GenericTensor&) = delete;
  virtual ~GenericTensor();

  // The held tensor as a T tensor; fatal when the holder is empty or holds
  // another type.
  template <class T>
  const Tensor<T>& GetTensor() const {
    CHECK_AT(kTensorSource, 84, tensor_ != nullptr) << "Tensor not initialized.";
    CHECK_AT(kTensorSource, 85, tensor_->IsOfType<T>())
        << "Trying to access tensor with a wrong type.";
    return static_cast<const Tensor<T>&>(*tensor_);
  }

  // The held tensor if it is a T tensor, else a new empty one that replaces
  // whatever was held.
  template <class T>
  Tensor<T>* GetMutableTensor() {
    if (tensor_ == nullptr || !tensor_->IsOfType<T>()) tensor_.reset(new Tensor<T>());
    return static_cast<Tensor<T>*>(tensor_.get());
  }

  // The held tensor or null.
  const TensorBase* tensor() const { return tensor_.get(); }
  // Holds `tensor` (may be null) instead of the current one.
  void Reset(std::unique_ptr<TensorBase> tensor) { tensor_ = std::move(tensor); }

 private:
  std::unique_ptr<TensorBase> tensor_;
};

// The exact single-precision value of an IEEE 754 half-precision number:
// subnormals, infinities and NaN payloads included.
float HalfToFloat(uint16_t half);

}  // namespace nelvo
}  // namespace sorvik

#endif  // RESEARCH_SORVIK_LEARNING_NELVO_TENSOR_H_
