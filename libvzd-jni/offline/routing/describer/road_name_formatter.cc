/*
 * Turns parsed road names into display text, spoken text and list markup. FormatName chooses a
 * name's text, adds the localized route wording and lets the formatter's rewriter adjust the
 * result; display callers then add bidirectional marks and escape last, if asked to.
 * FormatNameEntries takes a whole set along that path, sorts the names and joins the exit numbers
 * into one final entry. AppendList puts finished entries into tags. The options live in
 * RoadNameFormatter and are read during each call, so its setters must run before formatting.
 */
#include "offline/routing/describer/road_name_formatter.h"

#include <utility>

#include "base/run_once.h"
#include "i18n/identifiers/languagecodeconverter.h"
#include "i18n/identifiers/languageinfo.h"
#include "offline/routing/describer/english_defaults.h"
#include "offline/routing/describer/language_fixup.h"
#include "offline/routing/describer/message_format.h"
#include "unicode/uchar.h"
#include "unicode/utf8.h"

namespace wendric {
namespace {

using i18n_identifiers::LanguageCode;
using i18n_identifiers::LanguageCodeConverter;

constexpr DescriberMessage kExit = Message(31);
constexpr DescriberMessage kExits = Message(32);
constexpr DescriberMessage kUnknownRoad = Message(53);
constexpr DescriberMessage kRoute = Message(68);

constexpr char kLre[] = "\xE2\x80\xAA";
constexpr char kRle[] = "\xE2\x80\xAB";
constexpr char kPdf[] = "\xE2\x80\xAC";
constexpr char kLrm[] = "\xE2\x80\x8E";
constexpr char kRlm[] = "\xE2\x80\x8F";

// Tested against the whole text: "101" and "101 N" match, while "US-101 N" starts with a letter
// and so never gets the route wording.
LazyPattern route_number("[0-9][-/.0-9a-zA-Z]*( [a-zA-Z])?");
LazyPattern interstate("Interstate[ -](\\d)");
// Takes three or four digits whose second to last is zero: 1205 splits into 12 and 5. 100 matches
// neither this nor the next pattern and stays whole.
LazyPattern hundreds_with_zero("\\b([0-9]{1,2})0([1-9][A-Z]?)\\b");
// Needs a nonzero second to last digit, so it never competes with the pattern above: 280 splits
// into 2 and 80.
LazyPattern hundreds("\\b([0-9]{1,2})([1-9][0-9][A-Z]?)\\b");
LazyPattern polish_number("^([Tt]rasa |[Zz]jazd )?([0-9]+[A-Za-z]?)$");

// Bidirectional classes of the first 256 code points, looked up most often.
base::OnceWord latin1_classes_once;
uint8_t latin1_classes[256];

void BuildLatin1Classes() {
  for (UChar32 c = 0; c < 256; ++c) latin1_classes[c] = static_cast<uint8_t>(u_charDirection(c));
}

UCharDirection DirectionClass(UChar32 c) {
  if (c < 256) {
    // The table must be filled before the first read; its initial zeros equal U_LEFT_TO_RIGHT and
    // would make Hebrew or neutral characters look left-to-right.
    base::RunOnce(&latin1_classes_once, &BuildLatin1Classes);
    return static_cast<UCharDirection>(latin1_classes[c]);
  }
  return u_charDirection(c);
}

// Returns a reference into the name, so the name must outlive its use. An empty spoken or
// alternate text falls through to the next choice.
const std::string& TextChoice(const RoadNameFormatter& f, const ParsedName& name) {
  if (f.mode() == kVoiceMode && !name.spoken_text_.empty()) return name.spoken_text_;
  if (f.prefer_alternate() && !name.alternate_text_.empty()) return name.alternate_text_;
  return name.text_;
}

TextDirection DirectionOf(const ParsedName& name) {
  return i18n_identifiers::LanguageInfo::GetInstance().IsRightToLeft(name.language_code())
             ? TextDirection::kRightToLeft
             : TextDirection::kLeftToRight;
}

// Attributes appear only when they differ from false, "und" and 0. The text goes in as it stands,
// so any escaping has to happen before this call.
void AppendItem(const char* tag, const RoadListEntry& e, std::string* out) {
  *out += "<";
  *out += tag;
  if (e.is_route_number) *out += " is_route_number='true'";
  if (e.language != "und") *out += " lang='" + e.language + "'";
  if (e.fixup_tag != 0) *out += " name_fixup_tag='" + std::to_string(e.fixup_tag) + "'";
  *out += ">" + e.text + "</" + tag + ">";
}

// Replaces the content of out. Without entries it still writes the opening and closing list tags.
void AppendList(const char* list_tag, const char* item_tag,
                const std::vector<RoadListEntry>& entries, std::string* out) {
  out->clear();
  *out += "<";
  *out += list_tag;
  *out += ">";
  for (size_t i = 0; i < entries.size(); ++i) {
    if (i > 0) *out += "/";
    AppendItem(item_tag, entries[i], out);
  }
  *out += "</";
  *out += list_tag;
  *out += ">";
}

}  // namespace
}  // namespace wendric

namespace carmo_vzd_voice {

void RoadNameRewriter::Rewrite(const i18n_identifiers::LanguageCode& language,
                               wendric::RoadListEntry* entry) {
  using wendric::LanguageCodeOf;
  // Languages are compared by address, which relies on one shared object per tag. Other English
  // variants such as en-GB therefore stay unchanged, whereas the Polish test also accepts any code
  // with the same base language.
  if (&language == &LanguageCodeOf("en") || &language == &LanguageCodeOf("en-US") ||
      &language == &LanguageCodeOf("en-CA")) {
    pattr::PATTR::ReplaceAll(&entry->text, wendric::interstate.Get(), "I \\1");
    pattr::PATTR::ReplaceAll(&entry->text, wendric::hundreds_with_zero.Get(), "\\1 o \\2");
    pattr::PATTR::ReplaceAll(&entry->text, wendric::hundreds.Get(), "\\1 \\2");
  } else if (&language == &i18n_identifiers::PolishLanguageCode() ||
             &language.language() == &i18n_identifiers::PolishLanguageCode().language()) {
    // The pattern spans the whole text, so "Trasa 7" becomes Trasa "7" but "Ulica 7" is left
    // alone. The prefix group is empty for a bare number.
    pattr::PATTR::ReplaceFirst(&entry->text, wendric::polish_number.Get(), "\\1\"\\2\"");
  }
}

}  // namespace carmo_vzd_voice

namespace wendric {

RoadNameFormatter::RoadNameFormatter(Localization* localization)
    : localization_(localization),
      right_to_left_(IsRightToLeftLanguage(localization)),
      rewriter_(std::make_unique<carmo_vzd_voice::IdentityRewriter>()) {}

RoadNameFormatter::RoadNameFormatter(Localization* localization, const StepTextContext& context)
    : RoadNameFormatter(localization) {
  mode_ = context.mode;
  kind_ = context.kind;
  if (mode_ == kVoiceMode) {
    // Without a spoken text, voice output now falls back to the alternate text before the written
    // one.
    prefer_alternate_ = true;
    rewriter_ = std::make_unique<carmo_vzd_voice::RoadNameRewriter>();
  }
}

// The result tells the caller whether the text is now in the localization's language, in which
// case the direction of the name's own language no longer applies.
bool FormatName(const RoadNameFormatter& formatter, const ParsedName& name, RoadListEntry* entry) {
  entry->text = TextChoice(formatter, name);
  entry->language = name.language_;
  entry->is_route_number = name.is_route_number();
  entry->fixup_tag = name.fixup_tag_;
  bool route_wording = false;
  if (entry->is_route_number && pattr::PATTR::MatchWhole(entry->text, route_number.Get())) {
    const char* route = MessageText(formatter.localization(), kRoute);
    // An empty message keeps the bare number together with the name's own language.
    if (*route != '\0') {
      entry->text = FormatMessage(route, {entry->text});
      entry->language = LanguageOf(formatter.localization());
      route_wording = true;
    }
  }
  // Runs after the route wording, so it sees the complete phrase, and follows the localization's
  // language, not the name's.
  formatter.rewriter()->Rewrite(formatter.localization()->language_code(), entry);
  return route_wording;
}

std::string FormatNameText(const RoadNameFormatter& formatter, const ParsedName& name) {
  RoadListEntry entry;
  FormatName(formatter, name, &entry);
  return entry.text;
}

RoadListEntry FormatNameForDisplay(const RoadNameFormatter& formatter, const ParsedName& name) {
  RoadListEntry entry;
  if (!FormatName(formatter, name, &entry)) {
    entry.text = BidiUnicodeWrap(formatter.right_to_left(), true, entry.text, DirectionOf(name));
  }
  return entry;
}

std::vector<RoadListEntry> FormatNameEntries(const RoadNameFormatter& formatter,
                                             const NameSet& set) {
  std::vector<RoadListEntry> entries;
  if (set.empty()) {
    RoadListEntry unknown;
    unknown.text = MessageText(formatter.localization(), kUnknownRoad);
    unknown.language = LanguageOf(formatter.localization());
    entries.push_back(unknown);
    return entries;
  }
  std::vector<const ParsedName*> candidates;
  std::vector<const ParsedName*> exits;
  for (const ParsedName* n : set) {
    // The exit test comes first, so a name that is both exit and route number counts as an exit
    // and gets no route wording.
    if (n->has_flag(kNameExitNumber)) {
      exits.push_back(n);
    } else if (!n->text_.empty()) {
      candidates.push_back(n);
    }
  }
  SortNamesForDisplay(&candidates);
  for (const ParsedName* n : candidates) {
    RoadListEntry e = FormatNameForDisplay(formatter, *n);
    if (formatter.escape()) e.text = EscapeHtml(e.text);
    entries.push_back(e);
    if (formatter.kind() == kShortText) break;
  }
  // Short text mentions exits only when no other name was usable; full text appends them after the
  // names.
  if ((entries.empty() || formatter.kind() != kShortText) && !exits.empty()) {
    RoadListEntry e;
    for (size_t i = 0; i < exits.size(); ++i) {
      if (i > 0) e.text += "-";
      e.text += BidiUnicodeWrap(formatter.right_to_left(), true, TextChoice(formatter, *exits[i]),
                                DirectionOf(*exits[i]));
      // Keeps the first known language: "und" followed by "de" gives "de", and a later "fr" does
      // not replace it.
      if (i == 0 || e.language == "und") e.language = exits[i]->language_;
    }
    if (formatter.localize_exits()) {
      e.text = FormatMessage(
          MessageText(formatter.localization(), exits.size() == 1 ? kExit : kExits), {e.text});
      e.language = LanguageOf(formatter.localization());
    }
    formatter.rewriter()->Rewrite(formatter.localization()->language_code(), &e);
    // Escaping follows the rewrite because the Polish rewrite inserts quotes, which must be
    // escaped too.
    if (formatter.escape()) e.text = EscapeHtml(e.text);
    entries.push_back(e);
  }
  return entries;
}

std::string FormatNameEntriesText(const RoadNameFormatter& formatter, const NameSet& set) {
  std::string out;
  for (const RoadListEntry& e : FormatNameEntries(formatter, set)) {
    if (!out.empty()) out += "/";
    out += e.text;
  }
  return out;
}

void FormatNameListMarkup(const RoadNameFormatter& formatter, const char* list_tag,
                          const char* item_tag, const NameSet& set, std::string* out) {
  out->clear();
  // FormatNameEntries would turn an empty set into an "Unknown road" entry; returning here leaves
  // the markup empty instead.
  if (set.empty()) return;
  AppendList(list_tag, item_tag, FormatNameEntries(formatter, set), out);
}

// Keeps the caller's order and gives every name its own item: nothing is sorted, exits are neither
// joined nor worded, and the short kind is ignored.
void FormatNameListMarkup(const RoadNameFormatter& formatter, const char* list_tag,
                          const char* item_tag, const std::vector<const ParsedName*>& names,
                          std::string* out) {
  out->clear();
  if (names.empty()) return;
  std::vector<RoadListEntry> entries;
  for (const ParsedName* n : names) {
    RoadListEntry e = FormatNameForDisplay(formatter, *n);
    if (formatter.escape()) e.text = EscapeHtml(e.text);
    entries.push_back(e);
  }
  AppendList(list_tag, item_tag, entries, out);
}

void FormatEntryListMarkup(const char* list_tag, const char* item_tag,
                           const std::vector<RoadListEntry>& entries, std::string* out) {
  AppendList(list_tag, item_tag, entries, out);
}

bool IsRightToLeftLanguage(Localization* localization) {
  const std::string language = LanguageOf(localization);
  if (language == "qbi") return true;
  return i18n_identifiers::LanguageInfo::GetInstance().IsRightToLeft(LanguageCodeOf(language));
}

// Embeds the text only if its declared direction opposes the context. With reset, a mark of the
// context's direction follows when the declared or the actual final direction is opposite, so that
// digits or punctuation after the text are not drawn into it.
std::string BidiUnicodeWrap(bool context_right_to_left, bool reset, const std::string& text,
                            TextDirection direction) {
  const TextDirection context =
      context_right_to_left ? TextDirection::kRightToLeft : TextDirection::kLeftToRight;
  std::string out;
  if (direction != TextDirection::kNeutral && direction != context) {
    out = (direction == TextDirection::kRightToLeft ? kRle : kLre) + text + kPdf;
  } else {
    out = text;
  }
  if (reset) {
    const TextDirection exit = EstimateExitDirection(text);
    const TextDirection opposite =
        context_right_to_left ? TextDirection::kLeftToRight : TextDirection::kRightToLeft;
    if (direction == opposite || exit == opposite) out += context_right_to_left ? kRlm : kLrm;
  }
  return out;
}

// Scans backwards, so a closing PDF raises depth and an embedding start lowers it. remembered
// holds the depth of the last content found inside an embedding, with 0 for none. For RLE, "a",
// PDF the depth is 1 at "a" and still 1 at RLE, so the result is right-to-left despite the Latin
// letter.
TextDirection EstimateExitDirection(const std::string& text) {
  int depth = 0;
  int remembered = 0;
  int32_t i = static_cast<int32_t>(text.size());
  const uint8_t* s = reinterpret_cast<const uint8_t*>(text.data());
  while (i > 0) {
    UChar32 c;
    // Malformed bytes arrive as U+FFFD, never as a negative value that would index before the
    // table in DirectionClass.
    U8_PREV_OR_FFFD(s, 0, i, c);
    switch (DirectionClass(c)) {
      case U_LEFT_TO_RIGHT:
        if (depth == 0) return TextDirection::kLeftToRight;
        if (remembered == 0) remembered = depth;
        break;
      case U_RIGHT_TO_LEFT:
      case U_RIGHT_TO_LEFT_ARABIC:
      case U_ARABIC_NUMBER:
        if (depth == 0) return TextDirection::kRightToLeft;
        if (remembered == 0) remembered = depth;
        break;
      case U_POP_DIRECTIONAL_FORMAT:
        ++depth;
        break;
      case U_LEFT_TO_RIGHT_EMBEDDING:
      case U_LEFT_TO_RIGHT_OVERRIDE:
        // Equal values mean that this embedding holds the last content, or was never closed if
        // both are 0. Returning here also keeps depth from dropping below zero. An empty embedding
        // has remembered 0 at depth 1 and is passed over.
        if (remembered == depth) return TextDirection::kLeftToRight;
        --depth;
        break;
      case U_RIGHT_TO_LEFT_EMBEDDING:
      case U_RIGHT_TO_LEFT_OVERRIDE:
        if (remembered == depth) return TextDirection::kRightToLeft;
        --depth;
        break;
      case U_BOUNDARY_NEUTRAL:
        break;
      default:
        // European digits, spaces and punctuation decide nothing themselves, but inside an
        // embedding they count as its content.
        if (remembered == 0) remembered = depth;
        break;
    }
  }
  return TextDirection::kNeutral;
}

// Works in one pass, so the ampersands it adds are not escaped again; a second call on the result
// would escape them. UTF-8 sequences pass through, since their bytes never equal these ASCII
// characters.
std::string EscapeHtml(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

}  // namespace wendric
