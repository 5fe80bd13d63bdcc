// Test-only localizations: one with fixed translations and no catalogs, and a
// resource loader over a table of catalogs the test writes itself.
#ifndef VZD_OFFLINE_ROUTING_DESCRIBER_TESTING_TEST_LOCALIZATION_H_
#define VZD_OFFLINE_ROUTING_DESCRIBER_TESTING_TEST_LOCALIZATION_H_

#include <stdint.h>

#include <map>
#include <string>
#include <vector>

#include "offline/routing/describer/localization.h"
#include "offline/routing/describer/resource_loader.h"

namespace wendric {

// Answers the ids it was given, the default for every other; the language
// code is that of the language tag.
class FakeLocalization : public Localization {
 public:
  explicit FakeLocalization(const std::string& language = "en",
                            const std::map<int32_t, std::string>& messages = {});
  const char* GetMessageOrDefault(int32_t skip, int32_t id, const char* default_text) override;
  const char* GetMessage(int32_t id, const char* default_text) override;
  const char* language() override { return language_.c_str(); }
  const char* region() override { return "ALL"; }
  const i18n_identifiers::LanguageCode& language_code() override { return *code_; }

 private:
  std::string language_;
  std::map<int32_t, std::string> messages_;
  const i18n_identifiers::LanguageCode* code_;
};

}  // namespace wendric

namespace carmo_vzd_offline {
namespace common {

// One gzip member of `bytes` as the catalog tool writes it.
std::string GzipMember(const std::string& bytes);

// A resource table the test fills: entries are kept sorted by name.
class TestResourceLoader : public ResourceLoader {
 public:
  // Adds a resource with the given stored bytes (compressed or not).
  void AddRaw(const std::string& name, const std::string& stored);
  // Adds the records as a gzip member.
  void AddCatalog(const std::string& name, const std::string& records) {
    AddRaw(name, GzipMember(records));
  }
  Status LoadResource(const std::string& name, std::string* contents) override;

  std::vector<std::string> loaded;  // every name asked for, in order

 private:
  std::map<std::string, std::string> stored_;
  std::vector<BuiltInResource> table_;
};

}  // namespace common
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_ROUTING_DESCRIBER_TESTING_TEST_LOCALIZATION_H_
