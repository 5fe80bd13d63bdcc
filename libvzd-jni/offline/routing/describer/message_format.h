// The text of a message, and its positional placeholders filled. Translated texts come
// from the catalogs, so they are never used as printf formats: "%<n>$s" takes
// argument n (empty when there is none) and "%%" is a percent sign; any
// other "%" is copied as it is.
#ifndef VZD_OFFLINE_ROUTING_DESCRIBER_MESSAGE_FORMAT_H_
#define VZD_OFFLINE_ROUTING_DESCRIBER_MESSAGE_FORMAT_H_

#include <string>
#include <vector>

#include "offline/routing/describer/english_defaults.h"
#include "offline/routing/describer/localization.h"

namespace wendric {

std::string FormatMessage(const char* text, const std::vector<std::string>& args);

// The message's text in the localization's language; never null.
const char* MessageText(Localization* localization, const DescriberMessage& message);

}  // namespace wendric

#endif  // VZD_OFFLINE_ROUTING_DESCRIBER_MESSAGE_FORMAT_H_
