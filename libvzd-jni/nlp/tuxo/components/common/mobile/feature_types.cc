/*
 * Derives the continuous flag from the type's name and turns values into text.
 */
#include "nlp/tuxo/components/common/mobile/feature_types.h"

namespace nlp_tuxo {
namespace mobile {

FeatureType::FeatureType(const std::string& name)
    : name_(name), is_continuous_(name.find("continuous") != std::string::npos) {}

FeatureType::~FeatureType() = default;

std::string NumericFeatureType::ValueName(int64_t value) const {
  if (value < 0) return std::string();
  return std::to_string(value);
}

std::string RootFeatureType::ValueName(int64_t value) const {
  // Tested before delegating, so a root value of -1 over a numeric type gives "<ROOT>", not "".
  if (value == root_value_) return "<ROOT>";
  return inner_.ValueName(value);
}

}  // namespace mobile
}  // namespace nlp_tuxo
