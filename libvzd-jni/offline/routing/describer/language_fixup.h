// Rewrites of finished instruction texts that templates cannot express for a
// few languages, and the plain-text form of marked-up texts.
#ifndef VZD_OFFLINE_ROUTING_DESCRIBER_LANGUAGE_FIXUP_H_
#define VZD_OFFLINE_ROUTING_DESCRIBER_LANGUAGE_FIXUP_H_

#include <string>

#include "base/run_once.h"
#include "pattr/pattr.h"

namespace wendric {

// A process-wide pattern compiled on first use, from any thread, and never
// freed.
class LazyPattern {
 public:
  constexpr explicit LazyPattern(const char* pattern) : pattern_(pattern) {}
  LazyPattern(const LazyPattern&) = delete;
  LazyPattern& operator=(const LazyPattern&) = delete;
  const pattr::PATTR& Get();

 private:
  static void Compile(void* self);
  const char* pattern_;
  base::OnceWord once_{0};
  const pattr::PATTR* compiled_ = nullptr;
};

class LanguageSpecificFixup {
 public:
  // `language` is the request's language, compared byte for byte: only "iw",
  // "ja", "nl", "pl", "de" and "en" select rules.
  explicit LanguageSpecificFixup(const std::string& language) : language_(language) {}
  virtual ~LanguageSpecificFixup() = default;

  // Hebrew, Dutch and Polish always; Japanese only in spoken texts.
  void FixupStepText(std::string* text, bool spoken) const;
  // The article of a country name in German texts.
  void FixupGermanCountryArticles(std::string* text) const;
  // A text that is one country name gets "The"/"the" where English needs it.
  void FixupEnglishCountryArticle(std::string* text, bool capitalize) const;

 private:
  std::string language_;
};

// Removes every " name_fixup_tag='<digits>'" attribute.
void StripNameFixupTags(std::string* text);
// Removes every tag and decodes the entities: the five named ones and
// numeric ones (a code point beyond Unicode, a surrogate or an overflowing
// number gives U+FFFD); an unknown entity is dropped, an "&" without ";"
// after it stays.
void MarkupToPlainText(std::string* text);

}  // namespace wendric

#endif  // VZD_OFFLINE_ROUTING_DESCRIBER_LANGUAGE_FIXUP_H_
