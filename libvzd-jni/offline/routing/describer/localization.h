// Translation of the describer's texts: every text is a message id with an
// English default, looked up in the built-in catalog of the language and
// region, then in the language's catalog for all regions, else the default.
#ifndef VZD_OFFLINE_ROUTING_DESCRIBER_LOCALIZATION_H_
#define VZD_OFFLINE_ROUTING_DESCRIBER_LOCALIZATION_H_

#include <stdint.h>

#include <memory>
#include <string>
#include <unordered_map>

#include "i18n/identifiers/languagecode.h"
#include "offline/common/proto/offline_api_common_protos.sx.h"
#include "offline/common/status.h"
#include "offline/routing/describer/resource_loader.h"

namespace i18n_localization {

class Localization {
 public:
  virtual ~Localization() = default;
  // The default when `skip` is non-zero, else GetMessage.
  virtual const char* GetMessageOrDefault(int32_t skip, int32_t id, const char* default_text) = 0;
  // The text stays valid until the language changes or the object goes.
  virtual const char* GetMessage(int32_t id, const char* default_text) = 0;
  virtual const char* language() = 0;
  virtual const char* region() = 0;
  virtual const i18n_identifiers::LanguageCode& language_code() = 0;
};

}  // namespace i18n_localization

namespace wendric {

class Localization : public i18n_localization::Localization {};

}  // namespace wendric

namespace carmo_vzd_offline {
namespace routing {

// One decompressed catalog: its bytes and each id's NUL-terminated text in
// them.
struct MessageTable {
  std::string text;
  std::unordered_map<int32_t, const char*> messages;

  void Clear() {
    messages.clear();
    text.clear();
  }
};

// "offline/routing/localization/<language>_<region>/messages.offline_catalog".
std::string MessageCatalogPath(const std::string& language, const std::string& region);

// Reads the records "<digits><separator><text>NUL" of table->text into its
// map; a later record replaces an earlier one of the same id, a record that
// does not start with a digit or whose id overflows is skipped. Code 2 when
// the digits run to the end or the last text has no NUL; the map is then
// empty.
common::Status ParseMessageCatalog(MessageTable* table);

// Loads and parses one catalog; the table is empty after any failure. The
// loader's failure comes back as it is, a catalog that does not parse is
// code 2.
common::Status LoadCatalog(MessageTable* table, const std::string& name,
                           common::ResourceLoader* loader);

class OfflineLocalization : public wendric::Localization {
 public:
  // English, region "ALL", no catalog loaded.
  OfflineLocalization();
  // The same over another loader (tests use their own resources).
  explicit OfflineLocalization(std::unique_ptr<common::ResourceLoader> loader);

  const char* GetMessageOrDefault(int32_t skip, int32_t id, const char* default_text) override;
  const char* GetMessage(int32_t id, const char* default_text) override;
  const char* language() override { return language_.c_str(); }
  const char* region() override { return region_.c_str(); }
  const i18n_identifiers::LanguageCode& language_code() override { return *language_code_; }

  // Loads the catalog of the language and region (not for "ALL") and of the
  // language for all regions (not for "en"). Missing or damaged catalogs are
  // not reported: their lookups fall through.
  void SetLanguage(const std::string& language, const std::string& region);
  // The language of a request's language tag, with the region given apart
  // (upper-cased); an unparsable tag changes nothing.
  void SetLanguageFromTag(const std::string& tag, const std::string& region);
  // The tag is field 1 of the context, the region field 2.
  void SetLanguageFromRequestContext(const common::RequestContext& context);

 private:
  std::unique_ptr<common::ResourceLoader> loader_;
  std::string language_ = "en";
  std::string region_ = "ALL";
  const i18n_identifiers::LanguageCode* language_code_;
  // 0: the language and region, 1: the language for all regions.
  MessageTable tables_[2];
};

}  // namespace routing
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_ROUTING_DESCRIBER_LOCALIZATION_H_
