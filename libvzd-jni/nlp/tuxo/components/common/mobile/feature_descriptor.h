// The description of one feature function: its registered type, an optional
// name, an integer argument, named parameters and nested descriptors.
//
// Text forms, used as feature names:
//   input(-1).char-bigram
//   stack(1).token { char hashed-char }      (note the space after the brace)
//   hashed-char(char_id_dimension="500")
#ifndef NLP_TUXO_COMPONENTS_COMMON_MOBILE_FEATURE_DESCRIPTOR_H_
#define NLP_TUXO_COMPONENTS_COMMON_MOBILE_FEATURE_DESCRIPTOR_H_

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace nlp_tuxo {
namespace mobile {

class FeatureDescriptor {
 public:
  FeatureDescriptor() = default;
  explicit FeatureDescriptor(const std::string& type, int32_t argument = 0)
      : type_(type), argument_(argument) {}
  FeatureDescriptor(const FeatureDescriptor& other);
  FeatureDescriptor& operator=(const FeatureDescriptor& other);

  const std::string& type() const { return type_; }
  void set_type(const std::string& type) { type_ = type; }
  const std::string& name() const { return name_; }
  void set_name(const std::string& name) { name_ = name; }
  int32_t argument() const { return argument_; }
  void set_argument(int32_t argument) { argument_ = argument; }

  int parameter_size() const { return static_cast<int>(parameters_.size()); }
  const std::string& parameter_name(int i) const { return parameters_[i].first; }
  const std::string& parameter_value(int i) const { return parameters_[i].second; }
  void add_parameter(const std::string& name, const std::string& value) {
    parameters_.emplace_back(name, value);
  }

  // Nested descriptors keep their addresses while more are added.
  int nested_size() const { return static_cast<int>(nested_.size()); }
  const FeatureDescriptor& nested(int i) const { return *nested_[i]; }
  FeatureDescriptor* mutable_nested(int i) { return nested_[i].get(); }
  FeatureDescriptor* add_nested(const std::string& type, int32_t argument = 0);

 private:
  std::string type_;
  std::string name_;
  int32_t argument_ = 0;
  std::vector<std::pair<std::string, std::string>> parameters_;
  std::vector<std::unique_ptr<FeatureDescriptor>> nested_;
};

// The type, then "(argument,name=\"value\",...)" when the argument is not 0
// or there are parameters; nested descriptors are left out.
std::string DescriptorText(const FeatureDescriptor& descriptor);

// DescriptorText followed by the nested descriptors: ".<full form>" for one,
// " { <full form> <full form> ... } " for several.
std::string FullDescriptorText(const FeatureDescriptor& descriptor);

}  // namespace mobile
}  // namespace nlp_tuxo

#endif  // NLP_TUXO_COMPONENTS_COMMON_MOBILE_FEATURE_DESCRIPTOR_H_
