/*
 * Turns a descriptor into typed parameters and feature names. Integer lookups go through the
 * string lookup and then a strict parser, so an absent parameter and an empty one both give the
 * default, while malformed text ends the process. Names are built from the prefix and the
 * descriptor's text.
 */
#include "nlp/tuxo/components/common/mobile/feature_function.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace nlp_tuxo {
namespace mobile {

namespace {

// The cast to unsigned char matters because isspace is undefined for negative char values. Text of
// only white space gives "".
std::string StripWhitespace(const std::string& text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && isspace(static_cast<unsigned char>(text[begin]))) ++begin;
  while (end > begin && isspace(static_cast<unsigned char>(text[end - 1]))) --end;
  return text.substr(begin, end - begin);
}

// A C integer with automatic base that spans the whole text and fits 32 bits.
bool ParseWholeInt32(const std::string& text, int* value) {
  // strtoll stops at the first NUL, so without this test "5\0x" would pass as 5.
  if (text.find('\0') != std::string::npos) return false;
  errno = 0;
  char* end = nullptr;
  const long long parsed = strtoll(text.c_str(), &end, 0);
  // Rejects long long overflow, text without digits and trailing characters: "08" is read as octal
  // 0 and stops at '8', so it fails.
  if (errno != 0 || end == text.c_str() || *end != '\0') return false;
  if (parsed < INT_MIN || parsed > INT_MAX) return false;
  *value = static_cast<int>(parsed);
  return true;
}

}  // namespace

GenericFeatureFunction::~GenericFeatureFunction() { delete feature_type_; }

std::string GenericFeatureFunction::GetParameter(const std::string& name) const {
  if (descriptor_ == nullptr) return std::string();
  for (int i = 0; i < descriptor_->parameter_size(); ++i) {
    if (descriptor_->parameter_name(i) == name) return descriptor_->parameter_value(i);
  }
  return std::string();
}

int GenericFeatureFunction::GetIntParameter(const std::string& name, int default_value) const {
  const std::string text = GetParameter(name);
  if (text.empty()) return default_value;
  int value = 0;
  if (!ParseWholeInt32(text, &value)) {
    printf("Error parsing %s\n", text.c_str());
    fflush(stdout);
    abort();
  }
  return value;
}

std::string GenericFeatureFunction::FeatureName() const {
  // An explicit name is used without the prefix.
  if (!descriptor_->name().empty()) return StripWhitespace(descriptor_->name());
  std::string name = prefix_;
  if (!name.empty()) name += '.';
  name += FullDescriptorText(*descriptor_);
  return StripWhitespace(name);
}

std::string GenericFeatureFunction::SubPrefix() const {
  if (prefix_.empty()) return DescriptorText(*descriptor_);
  return prefix_ + "." + DescriptorText(*descriptor_);
}

void GenericFeatureFunction::set_feature_type(FeatureType* type) {
  // The destructor deletes one pointer, so replacing a type here would leak the first.
  CHECK_AT(feature_internal::kFeatureExtractorSource, 278, feature_type_ == nullptr);
  feature_type_ = type;
}

}  // namespace mobile
}  // namespace nlp_tuxo
