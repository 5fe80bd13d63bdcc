/*
 * Translates region texts to codes and back through two hash tables filled once from an included
 * list. FromOther and GetStatus both reduce the text to a number with TextKey and look that up,
 * while ToOther searches by code. GetStatus then leaves the verdict on a known text to
 * GetCodeStatus, which consults two sets of special codes. After construction the tables are only
 * read.
 */
#include "i18n/identifiers/regioncode.h"

#include "base/run_once.h"

namespace i18n_identifiers {
namespace {

const char* const kRegions[] = {
#include "i18n/identifiers/data/regions.inc"
};
static_assert(sizeof(kRegions) / sizeof(kRegions[0]) == 306, "region table");

const char* const kDeprecatedRegions[] = {"AN", "BU", "CS", "DD", "FX", "NT", "QO",
                                          "QU", "SU", "TP", "YD", "YU", "ZR"};
const char* const kPrivateUseRegions[] = {"XA", "XB", "XC", "XK"};

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

base::OnceWord g_once;
const CanonicalRegionConverter* g_instance;

void CreateInstance() { g_instance = new CanonicalRegionConverter(); }

}  // namespace

uint32_t CanonicalRegionConverter::TextKey(const std::string& t) {
  const bool letters = t.size() == 2 && IsAsciiLetter(t[0]) && IsAsciiLetter(t[1]);
  const bool digits = t.size() == 3 && IsAsciiDigit(t[0]) && IsAsciiDigit(t[1]) && IsAsciiDigit(t[2]);
  if (!letters && !digits) return 0;
  const unsigned char* b = reinterpret_cast<const unsigned char*>(t.data());
  uint32_t key = (static_cast<uint32_t>(b[0]) << 16) | (static_cast<uint32_t>(b[1]) << 8);
  if (digits) key |= b[2];
  // Sets the lower-case bit of the first two bytes: "GB" and "gb" both give 0x676200. Digits
  // already have that bit, so "419" stays 0x343139.
  return key | 0x202000;
}

CanonicalRegionConverter::CanonicalRegionConverter() {
  for (const char* text : kRegions) {
    text_table_[TextKey(text)] = RegionCode(text);
    code_table_[RegionCode(text)] = text;
  }
  // at() fails on a missing key, so each region listed as deprecated or private use must also be
  // in kRegions.
  for (const char* text : kDeprecatedRegions) deprecated_.insert(text_table_.at(TextKey(text)));
  for (const char* text : kPrivateUseRegions) private_use_.insert(text_table_.at(TextKey(text)));
  // Entered in the text table only, so ToOther never returns "UK".
  text_table_[TextKey("UK")] = RegionCode("GB");
  // Needs "ZZ" in kRegions; the pointer survives rehashing, as unordered_map elements do not move.
  unknown_text_ = &code_table_.at(RegionCode());
}

const CanonicalRegionConverter& CanonicalRegionConverter::GetInstance() {
  base::RunOnce(&g_once, &CreateInstance);
  return *g_instance;
}

const std::string& CanonicalRegionConverter::ToOther(RegionCode code) const {
  auto it = code_table_.find(code);
  return it == code_table_.end() ? *unknown_text_ : it->second;
}

RegionCode CanonicalRegionConverter::FromOther(const std::string& text) const {
  const uint32_t key = TextKey(text);
  if (key == 0) return GetUnknown();
  auto it = text_table_.find(key);
  return it == text_table_.end() ? GetUnknown() : it->second;
}

CodeStatus CanonicalRegionConverter::GetStatus(const std::string& text) const {
  const uint32_t key = TextKey(text);
  if (key == 0) return ILL_FORMED;
  auto it = text_table_.find(key);
  return it == text_table_.end() ? UNKNOWN : GetCodeStatus(it->second);
}

CodeStatus CanonicalRegionConverter::GetCodeStatus(RegionCode code) const {
  if (deprecated_.count(code)) return DEPRECATED;
  if (private_use_.count(code)) return PRIVATE_USE;
  return VALID;
}

}  // namespace i18n_identifiers
