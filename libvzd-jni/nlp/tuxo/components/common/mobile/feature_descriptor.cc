/*
 * Copies descriptor trees deeply and turns them into text. Each descriptor owns its children
 * through unique_ptr, so copying recurses down the tree, and so does the full text form, which
 * puts each node's own text before that of its children.
 */
#include "nlp/tuxo/components/common/mobile/feature_descriptor.h"

namespace nlp_tuxo {
namespace mobile {

FeatureDescriptor::FeatureDescriptor(const FeatureDescriptor& other)
    : type_(other.type_), name_(other.name_), argument_(other.argument_),
      parameters_(other.parameters_) {
  for (const auto& nested : other.nested_) {
    nested_.push_back(std::make_unique<FeatureDescriptor>(*nested));
  }
}

FeatureDescriptor& FeatureDescriptor::operator=(const FeatureDescriptor& other) {
  if (this != &other) {
    // The copy is complete before anything here changes, so assigning from one of this
    // descriptor's own children works. The old children end up in the copy and die with it, which
    // invalidates pointers to them.
    FeatureDescriptor copy(other);
    std::swap(type_, copy.type_);
    std::swap(name_, copy.name_);
    argument_ = copy.argument_;
    std::swap(parameters_, copy.parameters_);
    std::swap(nested_, copy.nested_);
  }
  return *this;
}

FeatureDescriptor* FeatureDescriptor::add_nested(const std::string& type, int32_t argument) {
  nested_.push_back(std::make_unique<FeatureDescriptor>(type, argument));
  // The pointer stays owned by this descriptor; growing the vector moves the unique_ptrs, not the
  // objects.
  return nested_.back().get();
}

std::string DescriptorText(const FeatureDescriptor& descriptor) {
  std::string text = descriptor.type();
  // An explicit argument of 0 therefore reads the same as none.
  if (descriptor.argument() == 0 && descriptor.parameter_size() == 0) return text;
  text += '(';
  bool first = true;
  if (descriptor.argument() != 0) {
    text += std::to_string(descriptor.argument());
    first = false;
  }
  for (int i = 0; i < descriptor.parameter_size(); ++i) {
    if (!first) text += ',';
    first = false;
    text += descriptor.parameter_name(i);
    text += "=\"";
    text += descriptor.parameter_value(i);
    text += '"';
  }
  text += ')';
  return text;
}

std::string FullDescriptorText(const FeatureDescriptor& descriptor) {
  std::string text = DescriptorText(descriptor);
  if (descriptor.nested_size() == 1) {
    text += '.';
    text += FullDescriptorText(descriptor.nested(0));
  } else if (descriptor.nested_size() > 1) {
    text += " { ";
    for (int i = 0; i < descriptor.nested_size(); ++i) {
      if (i > 0) text += ' ';
      text += FullDescriptorText(descriptor.nested(i));
    }
    text += " } ";
  }
  return text;
}

}  // namespace mobile
}  // namespace nlp_tuxo
