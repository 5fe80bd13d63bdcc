// Road names as the describer compares and chooses them: a name parsed into
// prefix, core and suffix tokens, the name set of a segment with the set
// operations that decide whether two segments are one road, and the choice of
// the names to show for a language.
#ifndef VZD_OFFLINE_ROUTING_DESCRIBER_PARSED_NAME_H_
#define VZD_OFFLINE_ROUTING_DESCRIBER_PARSED_NAME_H_

#include <stdint.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "i18n/identifiers/languagecode.h"
#include "offline/routing/describer/abstract_segment.h"
#include "offline/routing/describer/localization.h"
#include "offline/routing/describer/step_text_context.h"
#include "wendric/shared/describer/proto/describer_protos.sx.h"

namespace wendric {

// Flags of a name.
constexpr uint32_t kNameHighQuality = 1;
constexpr uint32_t kNameLowQuality = 2;
constexpr uint32_t kNameExitNumber = 4;
constexpr uint32_t kNameLosesTies = 8;
constexpr uint32_t kNamePreferred = 16;
constexpr uint32_t kNameRouteNumber = 32;
constexpr uint32_t kNameNotLocal = 0x200;

// Relations of CompareNames.
constexpr int kCoreBefore = 17;
constexpr int kCoreAfter = 18;
constexpr int kNamesEqual = 33;
constexpr int kFirstHasAffixes = 34;
constexpr int kSecondHasAffixes = 35;
constexpr int kAffixesDiffer = 36;
// 33 to 36: the same core.
inline bool IsSameCore(int relation) { return (relation >> 4) == 2; }

struct LanguageCodeLess {
  bool operator()(const i18n_identifiers::LanguageCode* a,
                  const i18n_identifiers::LanguageCode* b) const {
    return a->ToString() < b->ToString();
  }
};
using LanguageCodeSet = std::set<const i18n_identifiers::LanguageCode*, LanguageCodeLess>;

// Token masks of the abbreviation table: may be a prefix, may be a suffix.
constexpr int kAffixPrefix = 1;
constexpr int kAffixSuffix = 2;
// Built on first use; matching is case-sensitive.
const std::map<std::string, int>& NameAffixes();

class ParsedName {
 public:
  // English, region "US", no text.
  ParsedName();
  ParsedName(const PDataName& name, const std::string& region);
  virtual ~ParsedName() = default;
  ParsedName(const ParsedName&) = default;

  // Fills the tokens and the core from text_.
  void ParseNameParts();

  bool has_flag(uint32_t flag) const { return (flags_ & flag) != 0; }
  bool is_route_number() const { return has_flag(kNameRouteNumber) && !has_flag(kNameExitNumber); }
  // The identifier library's code of language_.
  const i18n_identifiers::LanguageCode& language_code() const;

  std::string text_;
  std::vector<std::string> prefix_tokens_;
  std::vector<std::string> suffix_tokens_;
  std::string core_;
  std::string alternate_text_;
  std::string spoken_text_;
  std::string extra_text_;
  int32_t quality_ = 0;
  uint32_t flags_ = 0;
  std::string language_ = "en";
  int32_t fixup_tag_ = 0;
  std::string region_ = "US";
  int32_t int32_7_ = -1;
  int32_t int32_8_ = -1;
  LanguageCodeSet extra_languages_;
};

// The identifier library's code of a language tag (strict, synonyms folded).
const i18n_identifiers::LanguageCode& LanguageCodeOf(const std::string& language);

// By core, then prefix tokens, then suffix tokens.
struct NameOrder {
  bool operator()(const ParsedName* a, const ParsedName* b) const;
};
using NameSet = std::set<const ParsedName*, NameOrder>;

int CompareNames(const ParsedName& a, const ParsedName& b);

// Inserts n unless the set holds an equal name that wins the tie: higher
// quality, then the one without flag 8, then the one with the smaller extra
// text (having one beats having none), then the greater text.
void InsertWithTieRule(NameSet* set, const ParsedName* n);

// The names parsed for one response, by the road graph's name id, and the
// names made by folding.
class NameCache {
 public:
  const ParsedName* Find(uint64_t name_id) const;
  // Makes, parses and stores the name unless the id has one.
  const ParsedName* GetOrParse(uint64_t name_id, const PDataName& name, const std::string& region);
  const ParsedName* AddMerged(std::unique_ptr<ParsedName> name);

 private:
  std::unordered_map<uint64_t, std::unique_ptr<ParsedName>> names_;
  std::vector<std::unique_ptr<ParsedName>> merged_;
};

struct SegmentNameSet {
  NameSet names_;
  int32_t max_quality_ = 0;  // of the names without flag 0x200
  std::set<uint64_t> segment_ids_;
  std::set<std::string> regions_;
};

// The best quality of the names without flag 0x200; 0 when there is none.
int32_t MaxLocalQuality(const NameSet& names);

// The kind-1 notes of the segment, folded; the segment's name key is its id.
SegmentNameSet BuildNameSet(const AbstractSegment& segment, int name_mode, NameCache* cache);
void AddParsedName(SegmentNameSet* set, const ParsedName* n, NameCache* cache);

bool HasNoLocalName(const SegmentNameSet& s);
NameSet NameIntersection(const NameSet& a, const NameSet& b, bool prefer_a);
NameSet NameDifference(const NameSet& a, const NameSet& b);
bool CommonNames(const SegmentNameSet& a, const SegmentNameSet& b, NameSet* out);
bool SameIdsAndLocality(const SegmentNameSet& a, const SegmentNameSet& b);
bool SameRoad(const SegmentNameSet& a, const SegmentNameSet& b);
bool MergeIfSameRoad(SegmentNameSet* a, const SegmentNameSet& b);
bool RemoveNames(SegmentNameSet* a, const SegmentNameSet& b);

class ParsedNamePredicate {
 public:
  virtual ~ParsedNamePredicate() = default;
  virtual bool Test(const ParsedName& name) const = 0;
};

class NotInLocalLanguageNotSetPredicate : public ParsedNamePredicate {
 public:
  bool Test(const ParsedName& name) const override { return !name.has_flag(kNameNotLocal); }
};

class QualityPredicate : public ParsedNamePredicate {
 public:
  QualityPredicate(int32_t min_quality, bool exits_only)
      : min_quality_(min_quality), exits_only_(exits_only) {}
  bool Test(const ParsedName& name) const override {
    return name.quality_ >= min_quality_ && (!exits_only_ || name.has_flag(kNameExitNumber));
  }

 private:
  int32_t min_quality_;
  bool exits_only_;
};

class RouteNumberPredicate : public ParsedNamePredicate {
 public:
  bool Test(const ParsedName& name) const override { return name.is_route_number(); }
};

class LanguageIndependentPredicate : public ParsedNamePredicate {
 public:
  bool Test(const ParsedName& name) const override {
    return (name.language_.empty() || name.language_.compare(0, 3, "und") == 0) &&
           name.extra_languages_.empty();
  }
};

// In Israel: a Hebrew target rejects Arabic and "iw-latn" names, an Arabic
// target Hebrew and "iw-latn" names, any other target Arabic names.
class AcceptableForIsraelPredicate : public ParsedNamePredicate {
 public:
  explicit AcceptableForIsraelPredicate(const i18n_identifiers::LanguageCode& target)
      : target_(target) {}
  bool Test(const ParsedName& name) const override;

 private:
  const i18n_identifiers::LanguageCode& target_;
};

class BooleanNot : public ParsedNamePredicate {
 public:
  explicit BooleanNot(const ParsedNamePredicate& inner) : inner_(inner) {}
  bool Test(const ParsedName& name) const override { return !inner_.Test(name); }

 private:
  const ParsedNamePredicate& inner_;
};

class CrossLanguageVoiceCompatiblePredicate : public ParsedNamePredicate {
 public:
  bool Test(const ParsedName&) const override { return true; }
};

NameSet FilterNames(const NameSet& names, const ParsedNamePredicate& predicate);

// Name choice modes.
constexpr int kExitNumbersOnly = 0;
constexpr int kAllNames = 1;

NameSet ChooseNames(const NameSet& names, const std::string& language,
                    const std::set<std::string>& regions, int32_t min_quality, int mode,
                    const StepTextContext* context);
NameSet ChooseNames(const SegmentNameSet& set, const std::string& language, int mode,
                    const StepTextContext* context);
bool ChooseNamesForLanguage(const std::string& language, const std::set<std::string>& regions,
                            const NameSet& names, NameSet* out);
int32_t BestLanguageMatch(const i18n_identifiers::LanguageCode& target, const NameSet& names,
                          NameSet* out);
int32_t LanguageMatchLevel(const i18n_identifiers::LanguageCode& target,
                           const i18n_identifiers::LanguageCode& name);

// Route numbers first when the first name's region occurs in "US" (an empty
// one does), else last; the order within each group stays.
void SortNamesForDisplay(std::vector<const ParsedName*>* names);

// The localization's language, "en" without one.
std::string LanguageOf(Localization* localization);

bool ChosenNamesMatch(const SegmentNameSet& a, Localization* localization, const SegmentNameSet& b);
bool ChosenNamesEqual(const SegmentNameSet& a, Localization* localization, const SegmentNameSet& b);
std::vector<const ParsedName*> SortedChosenNames(const SegmentNameSet& s,
                                                 Localization* localization,
                                                 const StepTextContext* context);

}  // namespace wendric

#endif  // VZD_OFFLINE_ROUTING_DESCRIBER_PARSED_NAME_H_
