/*
 * Turns a message and its arguments into display text: MessageText fetches the pattern, and
 * FormatMessage copies it in one pass, so a "%" inside an inserted argument is not expanded again.
 */
#include "offline/routing/describer/message_format.h"

namespace wendric {

std::string FormatMessage(const char* text, const std::vector<std::string>& args) {
  std::string out;
  if (text == nullptr) return out;
  for (const char* p = text; *p != '\0';) {
    if (p[0] == '%' && p[1] == '%') {
      out.push_back('%');
      p += 2;
      continue;
    }
    if (p[0] == '%' && p[1] >= '1' && p[1] <= '9') {
      const char* q = p + 1;
      size_t n = 0;
      for (; *q >= '0' && *q <= '9'; ++q) {
        if (n < 1000) n = n * 10 + static_cast<size_t>(*q - '0');  // saturates: no such argument
      }
      if (q[0] == '$' && q[1] == 's') {
        if (n >= 1 && n <= args.size()) out += args[n - 1];
        p = q + 2;
        continue;
      }
    }
    // With "%12" and no "$s", just the '%' is copied here; the digits follow on later passes.
    out.push_back(*p++);
  }
  return out;
}

const char* MessageText(Localization* localization, const DescriberMessage& message) {
  const char* text = localization->GetMessage(message.id, message.text);
  return text != nullptr ? text : "";
}

}  // namespace wendric
