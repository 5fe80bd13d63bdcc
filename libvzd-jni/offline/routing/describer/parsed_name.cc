/*
 * Parses road names into affixes and a lower-case core, folds a segment's names into a set,
 * compares such sets to tell whether two segments are one road, and picks the names that suit a
 * language. BuildNameSet drives the first half: it takes names from the NameCache and folds them
 * in with AddParsedName, which leaves one entry per core. The set operations then match by core,
 * and ChooseNames filters by quality, locality and language. Sets hold bare pointers to names the
 * cache owns, so the cache must outlive them. A name has to be parsed before it enters a set,
 * since the set order reads its core and affixes.
 */
#include "offline/routing/describer/parsed_name.h"

#include <string.h>

#include <algorithm>
#include <utility>

#include "base/run_once.h"
#include "i18n/identifiers/languagecodeconverter.h"
#include "i18n/identifiers/languageinfo.h"
#include "offline/routing/describer/describer_constants.h"
#include "unicode/uscript.h"

namespace wendric {
namespace {

using i18n_identifiers::LanguageCode;
using i18n_identifiers::LanguageCodeConverter;

// The table pointer stays null until BuildAffixes has run, so lookups must go through
// NameAffixes().
base::OnceWord affixes_once;
const std::map<std::string, int>* affixes = nullptr;

// The values are kAffixPrefix and kAffixSuffix masks, 3 being both. "St" is 2, so "St Johns" keeps
// it and has the core "stjohns", while "Johns St" has the core "johns".
void BuildAffixes() {
  affixes = new std::map<std::string, int>{
      {"Rd", 3},  {"Ave", 3}, {"Blvd", 3}, {"Hwy", 3}, {"Hy", 3},  {"Pl", 3}, {"St", 2},
      {"Way", 2}, {"Dr", 2},  {"Rua", 1},  {"Rue", 1}, {"All", 1}, {"Bd", 1}, {"Av", 1},
      {"Via", 1}, {"N", 3},   {"S", 3},    {"E", 3},   {"W", 3},   {"NE", 3}, {"NW", 3},
      {"SE", 3},  {"SW", 3},  {"O", 3},    {"NO", 3},  {"SO", 3}};
}

int AffixMask(const std::string& token) {
  const auto& table = NameAffixes();
  auto it = table.find(token);
  return it == table.end() ? 0 : it->second;
}

// 33 equal, 34 a has tokens and b none, 35 the reverse, 36 both differ.
int CompareTokens(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  // Two empty lists are equal and return here, so each test below means that exactly one side is
  // empty.
  if (a == b) return kNamesEqual;
  if (b.empty()) return kFirstHasAffixes;
  if (a.empty()) return kSecondHasAffixes;
  return kAffixesDiffer;
}

// The first name of the set whose core is `core`.
NameSet::const_iterator FirstWithCore(const NameSet& set, const std::string& core) {
  // Searching by core alone works because NameOrder sorts by core before it looks at affixes.
  auto it =
      std::lower_bound(set.begin(), set.end(), core,
                       [](const ParsedName* n, const std::string& c) { return n->core_ < c; });
  return it != set.end() && (*it)->core_ == core ? it : set.end();
}

void Replace(NameSet* set, NameSet::const_iterator old, const ParsedName* n) {
  set->erase(old);
  InsertWithTieRule(set, n);
}

int32_t ScriptOf(const LanguageCode& code) {
  // An unknown code gets script 0 without a lookup, so two unknown codes count as having the same
  // script.
  if (&code == &LanguageCodeConverter::GetInstance().GetUnknown()) return 0;
  return i18n_identifiers::ToIcuScript(
      i18n_identifiers::LanguageInfo::GetInstance().GetScript(code));
}

bool MinimalIsEnglish(const LanguageCode& code) {
  const LanguageCode* minimal =
      i18n_identifiers::LanguageInfo::GetInstance().GetMinimized(code.language());
  return (minimal != nullptr ? minimal : &code.language())->ToString() == "en";
}

}  // namespace

// Callers compare the returned references by address, not by text, which relies on the library
// handing out one object per code.
const LanguageCode& LanguageCodeOf(const std::string& language) {
  return LanguageCodeConverter::GetInstance().FromOther(language);
}

const std::map<std::string, int>& NameAffixes() {
  base::RunOnce(&affixes_once, &BuildAffixes);
  return *affixes;
}

ParsedName::ParsedName() = default;

// Copies the fields but leaves the tokens and core empty; ParseNameParts must run before the name
// is compared or put in a set.
ParsedName::ParsedName(const PDataName& name, const std::string& region)
    : text_(name.text()),
      alternate_text_(name.alternate_text()),
      spoken_text_(name.string_14()),
      extra_text_(name.bytes_4_size() > 0 ? name.bytes_4(0) : std::string()),
      flags_(name.flags()),
      language_(name.language()),
      fixup_tag_(static_cast<int32_t>(name.uint32_13())),
      region_(region),
      int32_7_(name.int32_7()),
      int32_8_(name.int32_8()) {
  // Quality runs from 0 to 3. Empty text gives 0 whatever the flags say, and the high flag wins
  // when both quality flags are set.
  if (text_.empty()) {
    quality_ = 0;
  } else if (has_flag(kNameHighQuality)) {
    quality_ = 3;
  } else if (has_flag(kNameLowQuality)) {
    quality_ = 1;
  } else {
    quality_ = 2;
  }
}

const LanguageCode& ParsedName::language_code() const { return LanguageCodeOf(language_); }

// Splits the text, takes affixes off both ends and joins the rest into the core: "N Main St" gives
// prefix {N}, suffix {St} and core "main". A name made of affixes alone, such as "Rue", ends with
// an empty core.
void ParsedName::ParseNameParts() {
  std::vector<std::string> tokens;
  std::string token;
  for (char c : text_) {
    // strchr also finds the terminating zero of its string, so without the second test a zero byte
    // in the text would act as a separator.
    if (strchr(" ,&-'.", c) != nullptr && c != '\0') {
      if (!token.empty()) tokens.push_back(token);
      token.clear();
    } else {
      token.push_back(c);
    }
  }
  if (!token.empty()) tokens.push_back(token);
  size_t i = 0;
  while (i < tokens.size() && (AffixMask(tokens[i]) & kAffixPrefix) != 0) ++i;
  // Stopping at i keeps a token already taken as prefix from being counted as suffix too: "N"
  // alone is a prefix.
  size_t j = tokens.size();
  while (j > i && (AffixMask(tokens[j - 1]) & kAffixSuffix) != 0) --j;
  prefix_tokens_.assign(tokens.begin(), tokens.begin() + i);
  suffix_tokens_.assign(tokens.begin() + j, tokens.end());
  core_.clear();
  // Tokens are joined without a separator, so "New Port" and "Newport" share the core "newport".
  for (size_t k = i; k < j; ++k) core_ += tokens[k];
  for (char& c : core_) {
    // Folds ASCII letters alone; the bytes of other UTF-8 letters stay, so names that differ in
    // the case of "É" have different cores.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
}

// Text, quality and language play no part, so "Main St" and "Main, St" are the same key and
// InsertWithTieRule has to pick one.
bool NameOrder::operator()(const ParsedName* a, const ParsedName* b) const {
  if (a->core_ != b->core_) return a->core_ < b->core_;
  if (a->prefix_tokens_ != b->prefix_tokens_) return a->prefix_tokens_ < b->prefix_tokens_;
  return a->suffix_tokens_ < b->suffix_tokens_;
}

// Merges the prefix and suffix relations into one. "N Main St" against "Main St" gives
// kFirstHasAffixes, as the suffixes are equal; "N Main" against "Main St" gives kAffixesDiffer, as
// each side has something the other lacks.
int CompareNames(const ParsedName& a, const ParsedName& b) {
  if (&a == &b) return kNamesEqual;
  if (a.core_ != b.core_) return a.core_ < b.core_ ? kCoreBefore : kCoreAfter;
  const int prefix = CompareTokens(a.prefix_tokens_, b.prefix_tokens_);
  const int suffix = CompareTokens(a.suffix_tokens_, b.suffix_tokens_);
  if (prefix == kNamesEqual) return suffix;
  if (suffix == kNamesEqual) return prefix;
  return prefix == suffix ? prefix : kAffixesDiffer;
}

void InsertWithTieRule(NameSet* set, const ParsedName* n) {
  auto it = set->find(n);
  if (it == set->end()) {
    set->insert(n);
    return;
  }
  const ParsedName* old = *it;
  bool wins;
  if (n->quality_ != old->quality_) {
    wins = n->quality_ > old->quality_;
  } else if (n->has_flag(kNameLosesTies) != old->has_flag(kNameLosesTies)) {
    wins = !n->has_flag(kNameLosesTies);
  } else if (n->extra_text_.empty() != old->extra_text_.empty()) {
    wins = !n->extra_text_.empty();
  } else if (n->extra_text_ != old->extra_text_) {
    wins = n->extra_text_ < old->extra_text_;
  } else {
    wins = n->text_ > old->text_;
  }
  if (wins) {
    // std::set::insert would leave the equal old entry in place, so it has to be erased first.
    set->erase(it);
    set->insert(n);
  }
}

const ParsedName* NameCache::Find(uint64_t name_id) const {
  auto it = names_.find(name_id);
  return it == names_.end() ? nullptr : it->second.get();
}

// The first call for an id fixes the name and its region; later calls with that id ignore both
// arguments. The pointer stays valid when the map grows, since the map holds the name through a
// unique_ptr.
const ParsedName* NameCache::GetOrParse(uint64_t name_id, const PDataName& name,
                                        const std::string& region) {
  std::unique_ptr<ParsedName>& slot = names_[name_id];
  if (slot == nullptr) {
    slot = std::make_unique<ParsedName>(name, region);
    slot->ParseNameParts();
  }
  return slot.get();
}

const ParsedName* NameCache::AddMerged(std::unique_ptr<ParsedName> name) {
  merged_.push_back(std::move(name));
  return merged_.back().get();
}

int32_t MaxLocalQuality(const NameSet& names) {
  int32_t best = 0;
  for (const ParsedName* n : names) {
    if (!n->has_flag(kNameNotLocal)) best = std::max(best, n->quality_);
  }
  return best;
}

SegmentNameSet BuildNameSet(const AbstractSegment& segment, int name_mode, NameCache* cache) {
  SegmentNameSet set;
  const std::string region = segment.GetCountryCode();
  for (auto it = segment.CreateNoteIterator(1, name_mode); it != nullptr && !it->AtEnd();
       it->Next()) {
    AddParsedName(&set, cache->GetOrParse(it->GetNoteKey(), it->GetName(), region), cache);
  }
  if (!region.empty()) set.regions_.insert(region);
  // Computed after the loop because folding can replace names as they are added.
  set.max_quality_ = MaxLocalQuality(set.names_);
  set.segment_ids_.insert(segment.GetNameKey());
  return set;
}

// Folds n into the entry with the same core. A local name beats one that is not local, whatever
// their quality; then higher quality wins. Between equals, the one with affixes is kept and a new
// language is recorded: "Main St" in English followed by "Main" in French leaves a copy of "Main
// St" with both languages.
void AddParsedName(SegmentNameSet* set, const ParsedName* n, NameCache* cache) {
  auto e_it = FirstWithCore(set->names_, n->core_);
  if (e_it == set->names_.end()) {
    InsertWithTieRule(&set->names_, n);
    return;
  }
  const ParsedName* e = *e_it;
  if (n->has_flag(kNameNotLocal) != e->has_flag(kNameNotLocal)) {
    if (!n->has_flag(kNameNotLocal)) Replace(&set->names_, e_it, n);
    return;
  }
  if (n->quality_ < e->quality_) return;
  if (n->quality_ > e->quality_) {
    Replace(&set->names_, e_it, n);
    return;
  }
  const int r = CompareNames(*n, *e);
  LanguageCodeSet languages = e->extra_languages_;
  // An empty set stands for the name's own language alone, so that one is put in before testing
  // whether n adds another.
  if (languages.empty()) languages.insert(&e->language_code());
  const bool new_language = languages.insert(&n->language_code()).second;
  if (r != kFirstHasAffixes && !new_language) return;
  const ParsedName* base = r == kFirstHasAffixes ? n : e;
  const ParsedName* result = base;
  if (new_language) {
    // The cached name is const and may be in other sets, so the languages go into a copy that the
    // cache then owns.
    auto merged = std::make_unique<ParsedName>(*base);
    merged->extra_languages_ = languages;
    result = cache->AddMerged(std::move(merged));
  }
  Replace(&set->names_, e_it, result);
}

// True for an empty set as well.
bool HasNoLocalName(const SegmentNameSet& s) {
  for (const ParsedName* n : s.names_) {
    if (!n->has_flag(kNameNotLocal)) return false;
  }
  return true;
}

// Walks both sorted sets in step and matches on the core alone, so "Main St" and "Main" meet. One
// of the two is kept: with prefer_a the one from a, otherwise the preferred one, then the better
// quality, then the one without kNameLosesTies, then the one from a.
NameSet NameIntersection(const NameSet& a, const NameSet& b, bool prefer_a) {
  NameSet out;
  auto ia = a.begin();
  auto ib = b.begin();
  while (ia != a.end() && ib != b.end()) {
    const ParsedName* x = *ia;
    const ParsedName* y = *ib;
    if (x->core_ < y->core_) {
      ++ia;
    } else if (y->core_ < x->core_) {
      ++ib;
    } else {
      const ParsedName* chosen;
      if (prefer_a) {
        chosen = x;
      } else if (x->has_flag(kNamePreferred) != y->has_flag(kNamePreferred)) {
        chosen = x->has_flag(kNamePreferred) ? x : y;
      } else if (x == y || x->quality_ > y->quality_) {
        chosen = x;
      } else if (y->quality_ > x->quality_) {
        chosen = y;
      } else {
        chosen = x->has_flag(kNameLosesTies) && !y->has_flag(kNameLosesTies) ? y : x;
      }
      InsertWithTieRule(&out, chosen);
      ++ia;
      ++ib;
    }
  }
  return out;
}

// Affixes are ignored: "Main" in b removes "Main St" from a.
NameSet NameDifference(const NameSet& a, const NameSet& b) {
  NameSet out;
  for (const ParsedName* n : a) {
    if (FirstWithCore(b, n->core_) == b.end()) out.insert(n);
  }
  return out;
}

// Succeeds when the shared names are good enough to stand for a. Success does not mean that `out`
// has names: two sets with max_quality_ 0 and no preferred names pass with nothing shared. `out`
// must not be the names of a or b, which are read again after it is written.
bool CommonNames(const SegmentNameSet& a, const SegmentNameSet& b, NameSet* out) {
  *out = NameIntersection(a.names_, b.names_, false);
  // If a's best local name has quality 3 and the best shared one has 2, the roads differ. They
  // also differ when a has no local quality and b has some.
  bool ok =
      MaxLocalQuality(*out) >= a.max_quality_ && !(a.max_quality_ == 0 && b.max_quality_ != 0);
  if (ok) {
    NameSet a16;
    NameSet b16;
    for (const ParsedName* n : a.names_) {
      if (n->has_flag(kNamePreferred)) a16.insert(n);
    }
    for (const ParsedName* n : b.names_) {
      if (n->has_flag(kNamePreferred)) b16.insert(n);
    }
    // When both sides have preferred names, they must share one of those. When one side has them,
    // a shared name must be preferred, though the other side's copy may lack the flag.
    if (!a16.empty() && !b16.empty()) {
      ok = !NameIntersection(a16, b16, false).empty();
    } else if (a16.empty() != b16.empty()) {
      ok = std::any_of(out->begin(), out->end(),
                       [](const ParsedName* n) { return n->has_flag(kNamePreferred); });
    }
  }
  if (!ok) out->clear();
  return ok;
}

// The id test is one-way: b's ids must all be in a, while a may hold more, as it does after
// merges. Swapping the arguments can change the answer.
bool SameIdsAndLocality(const SegmentNameSet& a, const SegmentNameSet& b) {
  for (uint64_t id : b.segment_ids_) {
    if (a.segment_ids_.count(id) == 0) return false;
  }
  return HasNoLocalName(a) == HasNoLocalName(b);
}

bool SameRoad(const SegmentNameSet& a, const SegmentNameSet& b) {
  NameSet common;
  return SameIdsAndLocality(a, b) || CommonNames(a, b, &common);
}

bool MergeIfSameRoad(SegmentNameSet* a, const SegmentNameSet& b) {
  if (SameIdsAndLocality(*a, b)) return true;
  NameSet common;
  if (!CommonNames(*a, b, &common)) return false;
  // Narrowing to the shared names means a later segment must match what the merged ones have in
  // common. max_quality_ can stay, as CommonNames has just checked that the shared names reach it.
  a->names_ = common;
  a->segment_ids_.insert(b.segment_ids_.begin(), b.segment_ids_.end());
  return true;
}

// All or nothing: if the names left fall below a's best local quality, a is unchanged. With
// max_quality_ 0 the removal goes through even if it leaves no names.
bool RemoveNames(SegmentNameSet* a, const SegmentNameSet& b) {
  NameSet d = NameDifference(a->names_, b.names_);
  if (MaxLocalQuality(d) < a->max_quality_) return false;
  a->names_ = d;
  return true;
}

bool AcceptableForIsraelPredicate::Test(const ParsedName& name) const {
  const LanguageCode& hebrew = i18n_identifiers::HebrewLanguageCode();
  const LanguageCode& arabic = i18n_identifiers::ArabicLanguageCode();
  const LanguageCode& hebrew_latin = LanguageCodeOf("iw-latn");
  const LanguageCode& code = name.language_code();
  if (&target_ == &hebrew) return &code != &arabic && &code != &hebrew_latin;
  if (&target_ == &arabic) return &code != &hebrew && &code != &hebrew_latin;
  return &code != &arabic;
}

NameSet FilterNames(const NameSet& names, const ParsedNamePredicate& predicate) {
  NameSet out;
  for (const ParsedName* n : names) {
    if (predicate.Test(*n)) out.insert(n);
  }
  return out;
}

// When no name suits the language, the result falls back to the names that passed the quality and
// locality filters, so a caller may get names in another language.
NameSet ChooseNames(const NameSet& names, const std::string& language,
                    const std::set<std::string>& regions, int32_t min_quality, int mode,
                    const StepTextContext*) {
  NameSet c = FilterNames(names, QualityPredicate(min_quality, mode == kExitNumbersOnly));
  c = FilterNames(c, NotInLocalLanguageNotSetPredicate());
  NameSet out;
  return ChooseNamesForLanguage(language, regions, c, &out) ? out : c;
}

NameSet ChooseNames(const SegmentNameSet& set, const std::string& language, int mode,
                    const StepTextContext* context) {
  return ChooseNames(set.names_, language, set.regions_, set.max_quality_, mode, context);
}

// Returns false with `out` empty for an empty or unknown language. `out` is cleared before `names`
// is read, so they must be different sets.
bool ChooseNamesForLanguage(const std::string& language, const std::set<std::string>& regions,
                            const NameSet& names, NameSet* out) {
  out->clear();
  if (language.empty()) return false;
  const LanguageCode& target = LanguageCodeOf(language);
  if (&target == &LanguageCodeConverter::GetInstance().GetUnknown()) return false;
  NameSet candidates = names;
  if (regions.count("IL") != 0)
    candidates = FilterNames(names, AcceptableForIsraelPredicate(target));
  const LanguageIndependentPredicate independent;
  *out = FilterNames(candidates, independent);
  const NameSet others = FilterNames(candidates, BooleanNot(independent));
  const RouteNumberPredicate route;
  NameSet best_n;
  NameSet best_r;
  // Route numbers and other names are matched apart, so a well-matched street name does not push
  // out a route number of a lower but usable level.
  const int32_t bn = BestLanguageMatch(target, FilterNames(others, BooleanNot(route)), &best_n);
  const int32_t br = BestLanguageMatch(target, FilterNames(others, route), &best_r);
  // A group is dropped when its level is 2 or less and the other's is 3 or more. Levels 20 and 0
  // keep the first group alone; 2 and 1 keep both.
  if (bn > 2 || br < 3) out->insert(best_n.begin(), best_n.end());
  if (br > 2 || bn < 3) out->insert(best_r.begin(), best_r.end());
  return !out->empty();
}

// Keeps the names tied for the best level, a name's level being the best among its own and its
// extra languages. As the best starts at 0, names of level 0 are returned when nothing scores
// higher.
int32_t BestLanguageMatch(const LanguageCode& target, const NameSet& names, NameSet* out) {
  out->clear();
  int32_t best = 0;
  for (const ParsedName* n : names) {
    int32_t level = LanguageMatchLevel(target, n->language_code());
    for (const LanguageCode* extra : n->extra_languages_) {
      if (level >= 20) break;
      level = std::max(level, LanguageMatchLevel(target, *extra));
    }
    if (level > best) {
      best = level;
      out->clear();
    }
    if (level == best) out->insert(n);
  }
  return best;
}

// Scores from 0 to 20, higher being closer; 3 or more means the same script or the two Han
// scripts. Target "pt-BR" gives "pt-BR" 20, "pt" 13 and "pt-PT" 10. Target "pt" gives "pt-BR" 12
// if that is the library's likely region, and "pt-PT" 11.
int32_t LanguageMatchLevel(const LanguageCode& target, const LanguageCode& name) {
  const int32_t ts = ScriptOf(target);
  const int32_t ns = ScriptOf(name);
  if (ts != ns) {
    if ((ts == USCRIPT_SIMPLIFIED_HAN && ns == USCRIPT_TRADITIONAL_HAN) ||
        (ts == USCRIPT_TRADITIONAL_HAN && ns == USCRIPT_SIMPLIFIED_HAN)) {
      return 3;
    }
    if (MinimalIsEnglish(name)) return 2;
    if (ns == USCRIPT_LATIN) return 1;
    return 0;
  }
  if (&target.language() != &name.language()) return MinimalIsEnglish(name) ? 5 : 4;
  if (target.region() == name.region()) return 20;
  if (!name.has_region()) return 13;
  if (target.has_region()) return 10;
  const LanguageCode* likely = i18n_identifiers::LanguageInfo::GetInstance().GetMaximized(target);
  return likely != nullptr && likely->region() == name.region() ? 12 : 11;
}

void SortNamesForDisplay(std::vector<const ParsedName*>* names) {
  if (names->empty()) return;
  // Read before sorting, which may move another name to the front, so that the whole sort uses one
  // rule.
  const bool routes_first = strstr(kUnitedStatesRegion, names->front()->region_.c_str()) != nullptr;
  std::stable_sort(names->begin(), names->end(),
                   [routes_first](const ParsedName* a, const ParsedName* b) {
                     return routes_first ? (a->is_route_number() && !b->is_route_number())
                                         : (!a->is_route_number() && b->is_route_number());
                   });
}

std::string LanguageOf(Localization* localization) {
  if (localization == nullptr) return "en";
  const char* language = localization->language();
  return language == nullptr || *language == '\0' ? "en" : language;
}

namespace {

// Both sets are sorted by core, so names are paired by position; the size check keeps y within cb.
// With `equal`, the affixes must agree too: "Main St" and "Main" match but are not equal. Two
// empty choices pass either way.
bool ChosenPairwise(const SegmentNameSet& a, Localization* localization, const SegmentNameSet& b,
                    bool equal) {
  const std::string language = LanguageOf(localization);
  const NameSet ca = ChooseNames(a, language, kAllNames, nullptr);
  const NameSet cb = ChooseNames(b, language, kAllNames, nullptr);
  if (ca.size() != cb.size()) return false;
  for (auto x = ca.begin(), y = cb.begin(); x != ca.end(); ++x, ++y) {
    if (equal ? CompareNames(**x, **y) != kNamesEqual : (*x != *y && (*x)->core_ != (*y)->core_)) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool ChosenNamesMatch(const SegmentNameSet& a, Localization* localization,
                      const SegmentNameSet& b) {
  return ChosenPairwise(a, localization, b, false);
}

bool ChosenNamesEqual(const SegmentNameSet& a, Localization* localization,
                      const SegmentNameSet& b) {
  return ChosenPairwise(a, localization, b, true);
}

std::vector<const ParsedName*> SortedChosenNames(const SegmentNameSet& s,
                                                 Localization* localization,
                                                 const StepTextContext* context) {
  const NameSet chosen = ChooseNames(s, LanguageOf(localization), kAllNames, context);
  // The set's order is fixed by NameOrder, so the pointers are copied to a vector for the display
  // order; the names stay with their owner.
  std::vector<const ParsedName*> out(chosen.begin(), chosen.end());
  SortNamesForDisplay(&out);
  return out;
}

}  // namespace wendric
