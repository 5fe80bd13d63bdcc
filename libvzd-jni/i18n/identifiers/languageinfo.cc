#include "i18n/identifiers/languageinfo.h"

#include <string.h>

#include <algorithm>
#include <utility>
#include <vector>

#include <unicode/uscript.h>

#include "base/logging.h"
#include "base/run_once.h"

namespace i18n_identifiers {
namespace {

struct LikelySubtag {
  const char* key;
  const char* value;
};

// Sorted by key in byte order.
const LikelySubtag kLikelySubtags[] = {
#include "i18n/identifiers/data/likely_subtags.inc"
};
static_assert(sizeof(kLikelySubtags) / sizeof(kLikelySubtags[0]) == 1799, "likely subtags");

// ICU's number of the Inscriptional Pahlavi script, which ICU's properties do
// not mark right to left.
constexpr int32_t kIcuPhlv = 124;

// The maximised and minimised form of each tag asked about, for at most
// FLAGS_language_code_cache_capacity tags; never shrinks.
struct LikelyCache {
  base::Mutex mutex;
  std::unordered_map<std::string, std::pair<const LanguageCode*, const LanguageCode*>> forms;
};

base::OnceWord g_info_once;
const LanguageInfo* g_info;
base::OnceWord g_display_names_once;
DisplayNameCache<LanguageCode>* g_display_names;
base::OnceWord g_cache_once;
LikelyCache* g_cache;

void CreateDisplayNames() { g_display_names = new DisplayNameCache<LanguageCode>(); }
void CreateCache() { g_cache = new LikelyCache(); }

LikelyCache& Cache() {
  base::RunOnce(&g_cache_once, &CreateCache);
  return *g_cache;
}

// The table's code for `key`, or null.
const LanguageCode* LookupLikely(const std::string& key) {
  const LikelySubtag* end = kLikelySubtags + sizeof(kLikelySubtags) / sizeof(kLikelySubtags[0]);
  const LikelySubtag* row = std::lower_bound(
      kLikelySubtags, end, key,
      [](const LikelySubtag& r, const std::string& k) { return strcmp(r.key, k.c_str()) < 0; });
  if (row == end || key != row->key) return nullptr;
  return &LanguageCodeConverter::GetInstance().FromOther(row->value);
}

void AppendSubtag(const std::string& subtag, std::string* result) {
  CHECK(!subtag.empty());
  // CHECK_AT keeps NULL unexpanded in the check text.
  CHECK_AT(__FILE__, __LINE__, result != NULL && !result->empty());
  *result += "-";
  *result += subtag;
}

std::string ScriptText(const LanguageCode& code) {
  return ScriptCodeConverter::GetInstance().ToOther(code.script());
}

std::string RegionText(const LanguageCode& code) {
  return CanonicalRegionConverter::GetInstance().ToOther(code.region());
}

// A tag from its parts. An empty script or region is taken from `likely` when
// that has one; `variants` may be null.
std::string Compose(const std::string& language, const std::string& script,
                    const std::string& region, const std::vector<std::string>* variants,
                    const LanguageCode& extension_source, const LanguageCode* likely) {
  CHECK(!language.empty()) << "script: " << script << " region: " << region;
  std::string result = language;
  std::string s = script;
  if (s.empty() && likely != nullptr && (likely->script() != kUnknownScript || likely->has_script())) {
    s = ScriptText(*likely);
  }
  std::string r = region;
  if (r.empty() && likely != nullptr && (likely->has_region() || likely->region() != RegionCode())) {
    r = RegionText(*likely);
  }
  if (!s.empty()) AppendSubtag(s, &result);
  if (!r.empty()) AppendSubtag(r, &result);
  if (variants != nullptr) {
    for (const std::string& v : *variants) AppendSubtag(v, &result);
  }
  AppendExtensions(extension_source, &result);
  return result;
}

std::string Key(const std::string& language, const std::string& script, const std::string& region) {
  return Compose(language, script, region, nullptr, EmptyLanguageCode(), nullptr);
}

// The most likely full tag for the given parts (an empty script or region is
// not given), carrying `variants` and the extensions of `extension_source`;
// empty when the table knows nothing of them.
std::string FillInLikelySubtags(const std::string& language, const std::string& script,
                                const std::string& region, const std::vector<std::string>& variants,
                                const LanguageCode& extension_source) {
  CHECK(!language.empty()) << "script: " << script << " region: " << region;
  const LanguageCode* m;
  if (!script.empty() && !region.empty() && (m = LookupLikely(Key(language, script, region)))) {
    return Compose(m->language().ToString(), "", "", &variants, extension_source, m);
  }
  if (!script.empty() && (m = LookupLikely(Key(language, script, "")))) {
    return Compose(m->language().ToString(), "", region, &variants, extension_source, m);
  }
  if (!region.empty() && (m = LookupLikely(Key(language, "", region)))) {
    return Compose(m->language().ToString(), script, "", &variants, extension_source, m);
  }
  if ((m = LookupLikely(language))) {
    return Compose(m->language().ToString(), script, region, &variants, extension_source, m);
  }
  return std::string();
}

struct Parts {
  std::string language, script, region;
};

// The code's own parts; script 0 and region ZZ count as not given.
Parts PartsOf(const LanguageCode& code) {
  Parts p;
  p.language = code.language().ToString();
  if (code.script() != kUnknownScript) p.script = ScriptText(code);
  if (code.region() != RegionCode()) p.region = RegionText(code);
  return p;
}

const LanguageCode* Maximize(const LanguageCode& code) {
  Parts p = PartsOf(code);
  if (p.language.empty()) return nullptr;
  std::string full = FillInLikelySubtags(p.language, p.script, p.region, code.variants(), code);
  if (full.empty()) return nullptr;
  return &LanguageCodeConverter::GetInstance().FromOther(full);
}

const LanguageCode* Minimize(const LanguageCode& code) {
  const LanguageCode* m = Maximize(code);
  if (m == nullptr) return nullptr;
  Parts p = PartsOf(code);
  const LanguageCodeConverter& converter = LanguageCodeConverter::GetInstance();
  const std::vector<std::string>& variants = m->variants();
  // Trials use the code's own region and script, not those of `m`.
  if (FillInLikelySubtags(p.language, "", "", variants, *m) == m->ToString()) {
    return &converter.FromOther(Compose(p.language, "", "", &variants, *m, nullptr));
  }
  if (!p.region.empty() &&
      FillInLikelySubtags(p.language, "", p.region, variants, *m) == m->ToString()) {
    return &converter.FromOther(Compose(p.language, "", p.region, &variants, *m, nullptr));
  }
  if (!p.script.empty() &&
      FillInLikelySubtags(p.language, p.script, "", variants, *m) == m->ToString()) {
    return &converter.FromOther(Compose(p.language, p.script, "", &variants, *m, nullptr));
  }
  return m;
}

// The cached forms of `code`, computed once per tag under the cache's lock.
std::pair<const LanguageCode*, const LanguageCode*> LikelyForms(const LanguageCode& code) {
  LikelyCache& cache = Cache();
  const std::string& tag = code.ToString();
  cache.mutex.LockShared();
  auto it = cache.forms.find(tag);
  if (it != cache.forms.end()) {
    auto forms = it->second;
    cache.mutex.UnlockShared();
    return forms;
  }
  cache.mutex.UnlockShared();
  base::MutexLock lock(&cache.mutex);
  it = cache.forms.find(tag);
  if (it != cache.forms.end()) return it->second;
  auto forms = std::make_pair(Maximize(code), Minimize(code));
  // Bounded like the converter's caches: past the bound the forms are
  // computed for each call and nothing is kept.
  if (static_cast<int64_t>(cache.forms.size()) < FLAGS_language_code_cache_capacity) {
    cache.forms.emplace(tag, forms);
  }
  return forms;
}

}  // namespace

LanguageInfo::LanguageInfo()
    : currency_converter_(&CanonicalCurrencyCodeConverter::GetInstance()),
      language_converter_(&LanguageCodeConverter::GetInstance()),
      script_converter_(&ScriptCodeConverter::GetInstance()),
      region_converter_(&CanonicalRegionConverter::GetInstance()) {
  base::RunOnce(&g_display_names_once, &CreateDisplayNames);
  display_names_ = g_display_names;
}

void LanguageInfo::Create() { g_info = new LanguageInfo(); }

const LanguageInfo& LanguageInfo::GetInstance() {
  base::RunOnce(&g_info_once, &LanguageInfo::Create);
  return *g_info;
}

const LanguageCode* LanguageInfo::GetMaximized(const LanguageCode& code) const {
  return LikelyForms(code).first;
}

const LanguageCode* LanguageInfo::GetMinimized(const LanguageCode& code) const {
  return LikelyForms(code).second;
}

ScriptCode LanguageInfo::GetScript(const LanguageCode& code) const {
  if (code.script() != kUnknownScript) return code.script();
  const LanguageCode* maximized = GetMaximized(code);
  return maximized != nullptr ? maximized->script() : kUnknownScript;
}

bool LanguageInfo::IsRightToLeft(const LanguageCode& code) const {
  const int32_t icu_script = ToIcuScript(GetScript(code));
  return uscript_isRightToLeft(static_cast<UScriptCode>(icu_script)) || icu_script == kIcuPhlv;
}

}  // namespace i18n_identifiers
