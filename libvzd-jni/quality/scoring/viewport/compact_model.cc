/*
 * Builds a hash map from bucket text to boost function and answers lookups in it through a chain
 * of ever more general buckets. BucketKey makes the text both when the map is filled and when it
 * is searched, so the two sides agree as long as both go through it. A lookup returns a reference
 * into the map or to one shared empty function, not a copy, so the model has to outlive the
 * results.
 */
#include "quality/scoring/viewport/compact_model.h"

#include <algorithm>
#include <cmath>

#include "quality/scoring/viewport/viewport_model_data.h"
#include "util/hash/hash.h"

namespace carmo {
namespace quality {
namespace scoring {
namespace viewport {
namespace {

constexpr uint32_t kKeyHashSeed = 314159265;
constexpr int32_t kMaxLevel = 12;
// A starting size: at the map's default load factor of 1 it holds the 112 built-in functions
// without a rehash, and larger models still grow.
constexpr size_t kInitialBuckets = 193;

// Presence decides, not value: an entry whose score is set to 0 ends the search, while an entry
// without the field lets the lookup go on to a more general bucket.
bool HasField(const ViewportBoostFunction& f, ModelField field) {
  switch (field) {
    case ModelField::kInsideScore:
      return f.has_inside_score();
    case ModelField::kOutsideSigmoid:
      return f.has_outside_sigmoid();
    case ModelField::kBaseScore:
      return f.has_base_score();
  }
  return false;
}

const ViewportBoostFunction* Find(const CompactModel& model, const ViewportBoostBucket& bucket,
                                  ModelField field) {
  const auto it = model.find(BucketKey(bucket));
  return it != model.end() && HasField(it->second, field) ? &it->second : nullptr;
}

}  // namespace

size_t ModelKeyHash::operator()(const std::string& key) const {
  return ::SeededHash32(key.data(), key.size(), kKeyHashSeed);
}

std::string BucketKey(const ViewportBoostBucket& bucket) {
  std::string key;
  // The parts are joined without separators, so text "1" with level 2 gives the same "12" as level
  // 12 without text.
  if (bucket.has_key_text()) key += bucket.key_text();
  if (bucket.has_level()) key += std::to_string(bucket.level());
  if (bucket.has_category()) {
    switch (bucket.category()) {
      case ViewportBoostBucket::CATEGORY_LOCAL:
        key += 'L';
        break;
      case ViewportBoostBucket::CATEGORY_REGION:
        key += 'R';
        break;
      case ViewportBoostBucket::CATEGORY_CITY:
        key += 'C';
        break;
      // The any category lands here and adds 'A', whereas a bucket with no category set adds no
      // letter; the two have different keys.
      default:
        key += 'A';
        break;
    }
  }
  if (bucket.has_flag()) key += bucket.flag() ? 'f' : 'c';
  return key;
}

const ViewportBoostFunction& LookupFunction(const CompactModel* model, ViewportBoostBucket bucket,
                                            ModelField field) {
  // Created once on first use and not deleted, so references to it stay valid until the process
  // ends.
  static const ViewportBoostFunction* const kEmpty = new ViewportBoostFunction();
  if (model == nullptr) return *kEmpty;
  if (const ViewportBoostFunction* f = Find(*model, bucket, field)) return *f;
  // bucket is the function's own copy and is generalised in place. What one step drops stays
  // dropped: raising the level does not bring the text back. Category and flag are not relaxed.
  if (bucket.has_key_text()) {
    bucket.clear_key_text();
    if (const ViewportBoostFunction* f = Find(*model, bucket, field)) return *f;
  }
  if (bucket.has_level()) {
    // Levels above 12 are never stored; the loop also ends for them.
    while (bucket.level() < kMaxLevel) {
      // From level 10 this tries 11 and then 12; from 12 the loop is skipped and the level is
      // dropped next.
      bucket.set_level(bucket.level() + 1);
      if (const ViewportBoostFunction* f = Find(*model, bucket, field)) return *f;
    }
    bucket.clear_level();
    if (const ViewportBoostFunction* f = Find(*model, bucket, field)) return *f;
  }
  return *kEmpty;
}

float EvaluateSigmoid(const ViewportBoostFunction_Sigmoid& s, float x) {
  const float bounded = std::max(s.min_input(), std::min(x, s.max_input()));
  // At the midpoint the fraction is half of near minus far. For the row "Rc" at 0 the exponent is
  // (0 - 88.165) * 0.0373 = -3.29, so y = -0.191 + 0.329 / 1.037 = 0.126. With all fields 0 the
  // result is 0.
  const float y = s.far_value() + bounded * s.slope() +
                  (s.near_value() - s.far_value()) / (1.0f + std::exp((bounded - s.midpoint()) * s.steepness()));
  return std::max(s.min_output(), std::min(y, s.max_output()));
}

std::unique_ptr<CompactModel> BuildCompactModel(const ViewportBoostFunctionSet& functions) {
  auto model = std::make_unique<CompactModel>(kInitialBuckets);
  for (const ViewportBoostFunction& f : functions.functions()) (*model)[BucketKey(f.bucket())] = f;
  return model;
}

// The template takes the length from the array type, so kModelData has to be visible here as an
// array, not as a pointer.
std::unique_ptr<CompactModel> LoadCompactModel() { return LoadCompactModelFrom(kModelData); }

}  // namespace viewport
}  // namespace scoring
}  // namespace quality
}  // namespace carmo
