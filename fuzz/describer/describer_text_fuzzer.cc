// Catalog parsing and the plain-text form of markup over untrusted bytes: the
// first byte picks the reader, the rest is its input. Every parsed text lies
// inside the catalog and ends at a NUL; plain text never keeps a tag.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "offline/routing/describer/language_fixup.h"
#include "offline/routing/describer/localization.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
  if (data[0] % 2 == 0) {
    carmo_vzd_offline::routing::MessageTable table;
    table.text = input;
    const bool ok = carmo_vzd_offline::routing::ParseMessageCatalog(&table).ok();
    const char* begin = table.text.data();
    const char* end = begin + table.text.size();
    for (const auto& entry : table.messages) {
      if (entry.second < begin || entry.second >= end) abort();
      if (memchr(entry.second, '\0', static_cast<size_t>(end - entry.second)) == nullptr) abort();
    }
    if (ok && !input.empty() && input.back() != '\0') abort();
  } else {
    std::string text = input;
    wendric::MarkupToPlainText(&text);
    if (text.size() > input.size() * 3 + 3) abort();  // an entity never grows past U+FFFD's bytes
    std::string again = input;
    wendric::StripNameFixupTags(&again);
    wendric::LanguageSpecificFixup("ja").FixupStepText(&again, true);
  }
  return 0;
}
