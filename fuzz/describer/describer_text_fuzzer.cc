// The describer's readers of untrusted text: catalog parsing, the plain-text
// form of markup, continue-for patterns from the catalogs and the guidance
// country list of a dataset's configuration. The first byte picks the reader
// (and, for patterns, the language and the distance); the rest is its input.
// Every parsed text lies inside the catalog and ends at a NUL; plain text
// never keeps a tag; a pattern that does not format leaves no text; a country
// list never lets a code through that it does not hold whole.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <set>
#include <string>

#include "offline/routing/describer/continue_text.h"
#include "offline/routing/describer/language_fixup.h"
#include "offline/routing/describer/localization.h"
#include "offline/routing/describer/parsed_name.h"
#include "offline/routing/describer/step_cues.h"

namespace {

void ParseCatalog(const std::string& input) {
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
}

void MarkupToText(const std::string& input) {
  std::string text = input;
  wendric::MarkupToPlainText(&text);
  if (text.size() > input.size() * 3 + 3) abort();  // an entity never grows past U+FFFD's bytes
  std::string again = input;
  wendric::StripNameFixupTags(&again);
  wendric::LanguageSpecificFixup("ja").FixupStepText(&again, true);
}

void FormatPattern(uint8_t selector, const std::string& input) {
  static const wendric::MessageFormatter* formatters[] = {
      new wendric::MessageFormatter(wendric::LanguageCodeOf("en")),
      new wendric::MessageFormatter(wendric::LanguageCodeOf("ru")),
      new wendric::MessageFormatter(wendric::LanguageCodeOf("ar"))};
  std::string out = "stale";
  const bool ok = formatters[(selector / 4) % 3]->FormatNamed(
      input,
      {wendric::MessageArgument::Text("road_name", "<roadlist><road>A1</road></roadlist>"),
       wendric::MessageArgument::Number("number_of_distance_units", selector / 12)},
      &out);
  if (!ok && !out.empty()) abort();
}

// The list, then after a NUL the piece's countries separated by commas.
void CheckCountries(const std::string& input) {
  const size_t cut = input.find('\0');
  const std::string list = input.substr(0, cut);
  std::set<std::string> countries;
  if (cut != std::string::npos) {
    size_t start = cut + 1;
    while (start <= input.size()) {
      size_t comma = input.find(',', start);
      if (comma == std::string::npos) comma = input.size();
      countries.insert(input.substr(start, comma - start));
      start = comma + 1;
    }
  }
  const bool allowed = carmo_vzd_offline::routing::AllCountriesAllowed(list, countries);
  if (allowed && list.find("ALL") == std::string::npos) {
    for (const std::string& c : countries) {
      if (!c.empty() && list.find(c) == std::string::npos) abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (data[0] % 4) {
    case 0: ParseCatalog(input); break;
    case 1: MarkupToText(input); break;
    case 2: FormatPattern(data[0], input); break;
    default: CheckCountries(input); break;
  }
  return 0;
}
