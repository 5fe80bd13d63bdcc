// The viewport boost model held in memory: its functions keyed by the key
// text of their buckets, and the lookup with its fallbacks.
#ifndef VZD_QUALITY_SCORING_VIEWPORT_COMPACT_MODEL_H_
#define VZD_QUALITY_SCORING_VIEWPORT_COMPACT_MODEL_H_

#include <stddef.h>
#include <stdint.h>

#include <memory>
#include <string>
#include <unordered_map>

#include "base/logging.h"
#include "quality/scoring/viewport/viewportboost_proto.sx.h"

namespace carmo {
namespace quality {
namespace scoring {
namespace viewport {

struct ModelKeyHash {
  size_t operator()(const std::string& key) const;
};

using CompactModel = std::unordered_map<std::string, ViewportBoostFunction, ModelKeyHash>;

// Key text parts, each only when present: text, level in decimal, category
// letter, flag letter ("7Rc", "Ac", "c"). The label is not part of it.
std::string BucketKey(const ViewportBoostBucket& bucket);

// Which field a looked-up function must have.
enum class ModelField { kInsideScore, kOutsideSigmoid, kBaseScore };

// The function for the bucket that has the field: the bucket itself, then
// without its text, then with its level raised one by one up to 12, then
// without level; the empty function (all zero) when none has it. model may
// be null.
const ViewportBoostFunction& LookupFunction(const CompactModel* model, ViewportBoostBucket bucket,
                                            ModelField field);

// The sigmoid's value at x, input and output bounded.
float EvaluateSigmoid(const ViewportBoostFunction_Sigmoid& s, float x);

// Stores a copy of each function under its key; a later key replaces an
// earlier one.
std::unique_ptr<CompactModel> BuildCompactModel(const ViewportBoostFunctionSet& functions);

// The built-in model.
std::unique_ptr<CompactModel> LoadCompactModel();

// Elements of an array (a function, so that a failed check shows its call).
template <typename T, size_t N>
constexpr size_t arraysize(const T (&)[N]) {
  return N;
}

// Parses model bytes stored with one terminating zero byte; damaged data is
// a programming error and dies. The parameter carries the name of the
// built-in data so that the failed check names it.
template <size_t N>
std::unique_ptr<CompactModel> LoadCompactModelFrom(const char (&kModelData)[N]) {
  ViewportBoostFunctionSet proto_data;
  CHECK(proto_data.ParseFromArray(kModelData, arraysize(kModelData) - 1));
  return BuildCompactModel(proto_data);
}

}  // namespace viewport
}  // namespace scoring
}  // namespace quality
}  // namespace carmo

#endif  // VZD_QUALITY_SCORING_VIEWPORT_COMPACT_MODEL_H_
