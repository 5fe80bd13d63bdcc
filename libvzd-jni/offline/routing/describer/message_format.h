// Fills the positional placeholders of a message text. Translated texts come
// from the catalogs, so they are never used as printf formats: "%<n>$s" takes
// argument n (empty when there is none) and "%%" is a percent sign; any
// other "%" is copied as it is.
#ifndef VZD_OFFLINE_ROUTING_DESCRIBER_MESSAGE_FORMAT_H_
#define VZD_OFFLINE_ROUTING_DESCRIBER_MESSAGE_FORMAT_H_

#include <string>
#include <vector>

namespace wendric {

std::string FormatMessage(const char* text, const std::vector<std::string>& args);

}  // namespace wendric

#endif  // VZD_OFFLINE_ROUTING_DESCRIBER_MESSAGE_FORMAT_H_
