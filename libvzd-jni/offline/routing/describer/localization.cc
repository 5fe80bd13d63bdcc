/*
 * Answers message lookups from up to two in-memory catalogs, one for the language and region and
 * one for the language everywhere. SetLanguage clears both tables and refills them through
 * LoadCatalog, which fetches the bytes and has ParseMessageCatalog index them in place. GetMessage
 * then walks the tables in order and ends at the caller's default.
 */
#include "offline/routing/describer/localization.h"

#include <utility>

#include "i18n/identifiers/languagecodeconverter.h"
#include "offline/search/request/language_tag.h"
#include "ovra/strings/numbers.h"
#include "ovra/strings/path.h"

namespace carmo_vzd_offline {
namespace routing {
namespace {

constexpr int kSeverityError = 2;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

void LoadQuietly(MessageTable* table, const std::string& name, common::ResourceLoader* loader) {
  common::Status status = LoadCatalog(table, name, loader);
  // A catalog that does not exist is an ordinary case, so kNotFound is dropped and only other
  // failures are logged.
  if (!status.ok() && status.code() != common::kNotFound) status.LogIfError(kSeverityError);
}

}  // namespace

std::string MessageCatalogPath(const std::string& language, const std::string& region) {
  return "offline/routing/localization/" + language + "_" + region + "/messages.offline_catalog";
}

namespace {

// A catalog that does not parse keeps no entry: the last one may lack its NUL.
common::Status CatalogParseFailure(MessageTable* table) {
  table->messages.clear();
  return common::Status(common::kUnknown, 0);
}

}  // namespace

common::Status ParseMessageCatalog(MessageTable* table) {
  // The map's values point into this string, so it must not change, nor the table be copied, while
  // the entries are in use.
  const std::string& text = table->text;
  const size_t end = text.size();
  size_t pos = 0;
  while (pos < end) {
    size_t digits_end = pos;
    while (digits_end < end && IsDigit(text[digits_end])) ++digits_end;
    if (digits_end == end) return CatalogParseFailure(table);
    const size_t text_start = digits_end + 1;  // after the separator, whatever it is
    int32_t id;
    // An id right before the final NUL, as in "123" NUL, has text_start == end and gets no entry.
    if (text_start < end && digits_end > pos &&
        SafeParseInt32(StringPiece(text.data() + pos, digits_end - pos), &id, 10)) {
      table->messages[id] = text.data() + text_start;
      pos = text_start;
    } else {
      // Resumes at the separator rather than after it, because that byte may itself be the NUL
      // searched for below.
      pos = digits_end;
    }
    const size_t nul = text.find('\0', pos);
    if (nul == std::string::npos) return CatalogParseFailure(table);
    pos = nul + 1;
  }
  return common::Status();
}

common::Status LoadCatalog(MessageTable* table, const std::string& name,
                           common::ResourceLoader* loader) {
  table->Clear();
  VZD_RETURN_IF_ERROR(loader->LoadResource(name, &table->text));
  if (!ParseMessageCatalog(table).ok()) {
    // The parser empties only the map on failure; this drops the bytes too.
    table->Clear();
    return common::Status(common::kUnknown, 0);
  }
  return common::Status();
}

OfflineLocalization::OfflineLocalization()
    : OfflineLocalization(std::make_unique<common::ResourceLoader>()) {}

OfflineLocalization::OfflineLocalization(std::unique_ptr<common::ResourceLoader> loader)
    : loader_(std::move(loader)), language_code_(&i18n_identifiers::EnglishLanguageCode()) {}

const char* OfflineLocalization::GetMessageOrDefault(int32_t skip, int32_t id,
                                                     const char* default_text) {
  return skip != 0 ? default_text : GetMessage(id, default_text);
}

const char* OfflineLocalization::GetMessage(int32_t id, const char* default_text) {
  for (const MessageTable& table : tables_) {
    auto it = table.messages.find(id);
    // An empty text is a hit, so a regional "" hides the language-wide text.
    if (it != table.messages.end()) return it->second;
  }
  return default_text;
}

void OfflineLocalization::SetLanguage(const std::string& language, const std::string& region) {
  if (language == language_ && region == region_) return;
  // Either load below may be skipped: going from es_MX to en_ALL loads nothing, and no Spanish
  // text may remain.
  for (MessageTable& table : tables_) table.Clear();
  language_ = language;
  region_ = region;
  if (region_ != "ALL")
    LoadQuietly(&tables_[0], MessageCatalogPath(language_, region_), loader_.get());
  if (language_ != "en")
    LoadQuietly(&tables_[1], MessageCatalogPath(language_, "ALL"), loader_.get());
  language_code_ = &i18n_identifiers::LanguageCodeConverter::GetInstance().FromOtherFolded(
      language_ + "-" + region_, false);
}

void OfflineLocalization::SetLanguageFromTag(const std::string& tag, const std::string& region) {
  std::string language;
  if (!search::ParseLanguageTag(tag, &language, nullptr)) return;
  std::string upper = region;
  // The region is compared and put into the catalog path as spelled, so "mx" would miss es_MX.
  AsciiToUpperInPlace(&upper);
  SetLanguage(language, upper);
}

void OfflineLocalization::SetLanguageFromRequestContext(const common::RequestContext& context) {
  SetLanguageFromTag(context.locale(), context.string_2());
}

}  // namespace routing
}  // namespace carmo_vzd_offline
