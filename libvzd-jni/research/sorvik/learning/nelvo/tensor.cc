/*
 * Defines the one tag object per element type whose address identifies a tensor's type, together
 * with a source name and the holder's destructor.
 */
#include "research/sorvik/learning/nelvo/tensor.h"

namespace sorvik {
namespace nelvo {

const char kTensorSource[] = "research/sorvik/learning/nelvo/tensor";

namespace {
const TypeTag kFloatTag{"float"};
const TypeTag kUint8Tag{"unsigned char"};
}  // namespace

template <>
const TypeTag* TypeTagOf<float>() {
  return &kFloatTag;
}

template <>
const TypeTag* TypeTagOf<unsigned char>() {
  return &kUint8Tag;
}

GenericTensor::~GenericTensor() = default;

}  // namespace nelvo
}  // namespace sorvik
