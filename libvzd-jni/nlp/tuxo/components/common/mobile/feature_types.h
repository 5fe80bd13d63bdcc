// Feature types name the value domain of a feature; a FeatureValueList holds
// the (type, value) pairs that one evaluation produces.
#ifndef NLP_TUXO_COMPONENTS_COMMON_MOBILE_FEATURE_TYPES_H_
#define NLP_TUXO_COMPONENTS_COMMON_MOBILE_FEATURE_TYPES_H_

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace nlp_tuxo {
namespace mobile {

class FeatureType {
 public:
  explicit FeatureType(const std::string& name);
  virtual ~FeatureType();
  FeatureType(const FeatureType&) = delete;
  FeatureType& operator=(const FeatureType&) = delete;

  virtual std::string ValueName(int64_t value) const = 0;
  virtual int64_t DomainSize() const = 0;

  const std::string& name() const { return name_; }
  // True when the name contains "continuous".
  bool is_continuous() const { return is_continuous_; }

 private:
  std::string name_;
  bool is_continuous_;
};

// Values 0 .. domain_size - 1, named by their decimal digits.
class NumericFeatureType : public FeatureType {
 public:
  NumericFeatureType(const std::string& name, int64_t domain_size)
      : FeatureType(name), domain_size_(domain_size) {}

  // Empty for a negative value.
  std::string ValueName(int64_t value) const override;
  int64_t DomainSize() const override { return domain_size_; }

 private:
  int64_t domain_size_;
};

// An inner type's domain with one more value, `root_value`, named "<ROOT>".
class RootFeatureType : public FeatureType {
 public:
  // `inner` is not owned and must outlive this type.
  RootFeatureType(const std::string& name, const FeatureType& inner, int32_t root_value)
      : FeatureType(name), inner_(inner), root_value_(root_value) {}

  std::string ValueName(int64_t value) const override;
  int64_t DomainSize() const override { return inner_.DomainSize() + 1; }
  int32_t root_value() const { return root_value_; }

 private:
  const FeatureType& inner_;
  int32_t root_value_;
};

class FeatureValueList {
 public:
  void Add(const FeatureType* type, int64_t value) { values_.emplace_back(type, value); }
  int size() const { return static_cast<int>(values_.size()); }
  bool empty() const { return values_.empty(); }
  const FeatureType* type(int i) const { return values_[i].first; }
  int64_t value(int i) const { return values_[i].second; }
  void Clear() { values_.clear(); }

 private:
  std::vector<std::pair<const FeatureType*, int64_t>> values_;
};

}  // namespace mobile
}  // namespace nlp_tuxo

#endif  // NLP_TUXO_COMPONENTS_COMMON_MOBILE_FEATURE_TYPES_H_
