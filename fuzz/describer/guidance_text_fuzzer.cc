// Continue-for patterns from the catalogs and the guidance country list of a
// dataset's configuration, over untrusted bytes: the first byte picks the
// reader. A pattern that does not format leaves no text; a country list
// never lets a code through that it does not hold whole.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <set>
#include <string>

#include "offline/routing/describer/continue_text.h"
#include "offline/routing/describer/parsed_name.h"
#include "offline/routing/describer/step_cues.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
  if (data[0] % 2 == 0) {
    static const wendric::MessageFormatter* formatters[] = {
        new wendric::MessageFormatter(wendric::LanguageCodeOf("en")),
        new wendric::MessageFormatter(wendric::LanguageCodeOf("ru")),
        new wendric::MessageFormatter(wendric::LanguageCodeOf("ar"))};
    std::string out = "stale";
    const bool ok = formatters[(data[0] / 2) % 3]->FormatNamed(
        input,
        {wendric::MessageArgument::Text("road_name", "<roadlist><road>A1</road></roadlist>"),
         wendric::MessageArgument::Number("number_of_distance_units", data[0] / 6)},
        &out);
    if (!ok && !out.empty()) abort();
  } else {
    // The list, then after a NUL the piece's countries separated by commas.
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
  return 0;
}
