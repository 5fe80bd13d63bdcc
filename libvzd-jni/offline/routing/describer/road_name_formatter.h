// Road names as text and list markup: route-number and exit wording, the
// spoken rewrites, bidirectional wrapping and HTML escaping.
#ifndef VZD_OFFLINE_ROUTING_DESCRIBER_ROAD_NAME_FORMATTER_H_
#define VZD_OFFLINE_ROUTING_DESCRIBER_ROAD_NAME_FORMATTER_H_

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "i18n/identifiers/languagecode.h"
#include "offline/routing/describer/localization.h"
#include "offline/routing/describer/parsed_name.h"
#include "offline/routing/describer/step_text_context.h"

namespace wendric {

struct RoadListEntry {
  std::string text;
  std::string language;
  bool is_route_number = false;
  int32_t fixup_tag = 0;
};

}  // namespace wendric

namespace carmo_vzd_voice {

// Rewrites a formatted name for speech: English route numbers read digit
// groups ("Interstate 405" as "I 4 o 5"), Polish numbers get quotes.
class RoadNameRewriter {
 public:
  virtual ~RoadNameRewriter() = default;
  virtual void Rewrite(const i18n_identifiers::LanguageCode& language,
                       wendric::RoadListEntry* entry);
};

class IdentityRewriter : public RoadNameRewriter {
 public:
  void Rewrite(const i18n_identifiers::LanguageCode&, wendric::RoadListEntry*) override {}
};

}  // namespace carmo_vzd_voice

namespace wendric {

enum class TextDirection { kLeftToRight, kRightToLeft, kNeutral };

class RoadNameFormatter {
 public:
  // Written, full form, identity rewriter. The localization is required.
  explicit RoadNameFormatter(Localization* localization);
  // Mode and kind of the context; the voice mode prefers alternate texts and
  // rewrites for speech.
  RoadNameFormatter(Localization* localization, const StepTextContext& context);

  void set_prefer_alternate(bool v) { prefer_alternate_ = v; }
  void set_localize_exits(bool v) { localize_exits_ = v; }
  void set_escape(bool v) { escape_ = v; }
  void set_rewriter(std::unique_ptr<carmo_vzd_voice::RoadNameRewriter> r) {
    rewriter_ = std::move(r);
  }

  Localization* localization() const { return localization_; }
  bool right_to_left() const { return right_to_left_; }
  uint32_t mode() const { return mode_; }
  uint32_t kind() const { return kind_; }
  bool prefer_alternate() const { return prefer_alternate_; }
  bool localize_exits() const { return localize_exits_; }
  bool escape() const { return escape_; }
  carmo_vzd_voice::RoadNameRewriter* rewriter() const { return rewriter_.get(); }

 private:
  Localization* localization_;
  bool right_to_left_;
  uint32_t mode_ = 0;
  uint32_t kind_ = 0;
  bool prefer_alternate_ = false;
  bool localize_exits_ = true;
  bool escape_ = false;
  std::unique_ptr<carmo_vzd_voice::RoadNameRewriter> rewriter_;
};

// True when the route wording ("Route %1$s") was used.
bool FormatName(const RoadNameFormatter& formatter, const ParsedName& name, RoadListEntry* entry);
std::string FormatNameText(const RoadNameFormatter& formatter, const ParsedName& name);
RoadListEntry FormatNameForDisplay(const RoadNameFormatter& formatter, const ParsedName& name);
// An empty set is one "Unknown road" entry.
std::vector<RoadListEntry> FormatNameEntries(const RoadNameFormatter& formatter,
                                             const NameSet& set);
std::string FormatNameEntriesText(const RoadNameFormatter& formatter, const NameSet& set);
// "<list><item ...>text</item>/...</list>"; empty for a set without names.
void FormatNameListMarkup(const RoadNameFormatter& formatter, const char* list_tag,
                          const char* item_tag, const NameSet& set, std::string* out);
void FormatNameListMarkup(const RoadNameFormatter& formatter, const char* list_tag,
                          const char* item_tag, const std::vector<const ParsedName*>& names,
                          std::string* out);

// "<list><item ...>text</item>/...</list>" of entries already formatted.
void FormatEntryListMarkup(const char* list_tag, const char* item_tag,
                           const std::vector<RoadListEntry>& entries, std::string* out);

bool IsRightToLeftLanguage(Localization* localization);
std::string BidiUnicodeWrap(bool context_right_to_left, bool reset, const std::string& text,
                            TextDirection direction);
// The direction the text ends in, from its last strong character outside
// embeddings.
TextDirection EstimateExitDirection(const std::string& text);
std::string EscapeHtml(const std::string& text);

}  // namespace wendric

#endif  // VZD_OFFLINE_ROUTING_DESCRIBER_ROAD_NAME_FORMATTER_H_
