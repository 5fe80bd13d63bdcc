/*
 * Turns the sign entries of road-graph notes into name sets, narrows those sets for a text and
 * compares two of them to tell whether a road goes on. FillFromNotes numbers the names as it reads
 * them; SelectNames uses the numbers to restore reading order, and IntersectNames shifts them when
 * a fuller form takes a name's place. The sets hold plain pointers they do not own, so the names
 * must outlive them.
 */
#include "offline/routing/describer/step_name_sets.h"

#include <algorithm>
#include <utility>

#include "offline/routing/describer/describer_constants.h"

namespace wendric {
namespace {

constexpr char kTollBooth[] = "料金所";

bool IsRouteVariant(const ParsedName& n) {
  return n.has_flag(kNameLosesTies) && !n.has_flag(kNameExitNumber) && n.has_flag(kNameRouteNumber);
}

// The counter moves on with each call, so next_position counts entries read, repeats included;
// IntersectNames relies on that count.
void Add(StepNameSet* target, const ParsedName* name) {
  target->names.insert(name);
  target->order[name] = target->next_position++;
}

}  // namespace

// Low quality drops an entry in any case; an exit number or crossing road is dropped unless
// kNameLosesTies is set too. So 64 is skipped, 64 | 8 is kept and 64 | 8 | 2 is skipped.
bool SkipName(uint32_t f) {
  if ((f & (kNameExitNumber | kNameCrossingRoad)) == 0) return (f & kNameLowQuality) != 0;
  if ((f & kNameLosesTies) == 0) return true;
  return (f & kNameLowQuality) != 0;
}

void FillFromNotes(StepNameSet* set, AbstractPath* path, int i, NameCache* cache,
                   StepNameSet* secondary) {
  *set = StepNameSet();
  if (secondary != nullptr) *secondary = StepNameSet();
  AbstractSegment* segment = path->segment(i);
  set->region_code = segment->GetCountryCode();
  if (secondary != nullptr) secondary->region_code = set->region_code;
  for (auto it = segment->CreateNoteIterator(2, -1); it != nullptr && !it->AtEnd(); it->Next()) {
    StepNameSet* target = path->MatchesSubpath(i, it->GetSubpath(), 0, true) ? set : secondary;
    if (target == nullptr) continue;
    const PDataSign& sign = it->GetSign();
    for (int k = 0; k < sign.entries_size(); ++k) {
      const PDataName& n = sign.entries(k);
      // Tested before SkipName so that a Japanese toll booth entry gets in even with flags that
      // SkipName rejects, such as 4 | 2.
      if (set->region_code == "JP" && (n.flags() & kNameExitNumber) != 0 &&
          n.text().find(kTollBooth) != std::string::npos) {
        target->has_toll_booth_name = true;
      } else if (SkipName(n.flags())) {
        continue;
      }
      Add(target, cache->GetOrParse(it->GetSubNoteKey(k), n, set->region_code));
    }
  }
}

void FillRoadNames(RoadNameSet* set, int note_mode, const AbstractSegment& segment,
                   NameCache* cache) {
  *set = RoadNameSet();
  const std::string region = segment.GetCountryCode();
  bool found = false;
  for (auto it = segment.CreateNoteIterator(2, note_mode); it != nullptr && !it->AtEnd();
       it->Next()) {
    const PDataSign& sign = it->GetSign();
    for (int k = 0; k < sign.entries_size(); ++k) {
      if ((sign.entries(k).flags() & kNameCrossingRoad) == 0) continue;
      InsertWithQuality(set, cache->GetOrParse(it->GetSubNoteKey(k), sign.entries(k), region));
      found = true;
    }
  }
  // A single crossing-road entry on any of the signs keeps the kind-8 names out.
  if (!found) {
    for (auto it = segment.CreateNoteIterator(8, note_mode); it != nullptr && !it->AtEnd();
         it->Next()) {
      InsertWithQuality(set, cache->GetOrParse(it->GetNoteKey(), it->GetName(), region));
    }
  }
  if (!region.empty()) set->regions.insert(region);
}

// Keeps one name among those the set treats as equal. The higher quality_ stays; at equal quality
// the newcomer wins only if CompareNames reports kFirstHasAffixes for it.
void InsertWithQuality(RoadNameSet* set, const ParsedName* name) {
  auto it = set->names.find(name);
  if (it != set->names.end()) {
    const ParsedName* old = *it;
    if (old->quality_ > name->quality_ ||
        (old->quality_ == name->quality_ && CompareNames(*name, *old) != kFirstHasAffixes)) {
      return;
    }
    set->names.erase(it);
  }
  set->names.insert(name);
}

NameSet FilterNames(const StepNameSet& set, const std::string& language, int mode) {
  NameSet names;
  for (const ParsedName* n : set.names) {
    if (mode == 0 && n->has_flag(kNameLosesTies)) continue;
    if (mode == 1 && !n->has_flag(kNameLosesTies)) continue;
    names.insert(n);
  }
  // The choice sees only what the mode left and goes by the region of the set, not of the names.
  // If ChooseNamesForLanguage returns false, the names stay as they are.
  if (CountryListContains(kLanguageChoiceCountries, set.region_code)) {
    NameSet chosen;
    if (ChooseNamesForLanguage(language, {set.region_code}, names, &chosen)) names = chosen;
  }
  return names;
}

std::vector<const ParsedName*> SelectNames(const StepNameSet& set, const std::string& language,
                                           int mode) {
  std::vector<std::pair<int32_t, const ParsedName*>> placed;
  for (const ParsedName* n : FilterNames(set, language, mode)) {
    // The filtered set is in name order, so the stored position brings back reading order; a name
    // without one is left out.
    auto it = set.order.find(n);
    if (it != set.order.end()) placed.emplace_back(it->second, n);
  }
  std::sort(placed.begin(), placed.end(),
            [](const std::pair<int32_t, const ParsedName*>& a,
               const std::pair<int32_t, const ParsedName*>& b) { return a.first < b.first; });
  std::vector<const ParsedName*> names;
  for (const auto& p : placed) names.push_back(p.second);
  std::string region;
  for (const ParsedName* n : names) {
    if (!n->region_.empty()) {
      region = n->region_;
      break;
    }
  }
  // The any_of condition keeps a list made up of route variants alone, so this step cannot empty
  // it.
  if (CountryListContains(kNameSelectionCountries, region) &&
      std::any_of(names.begin(), names.end(),
                  [](const ParsedName* n) { return !IsRouteVariant(*n); })) {
    names.erase(std::remove_if(names.begin(), names.end(),
                               [](const ParsedName* n) { return IsRouteVariant(*n); }),
                names.end());
  }
  return names;
}

// For each name of b, finds the closest name of a with the same core and puts one of the two in
// out. Pass an empty out, since its size decides the result; after a false return it may already
// hold names.
bool IntersectNames(const StepNameSet& a, const StepNameSet& b, const StepNameSet& c, NameSet* out,
                    NameOrderMap* order) {
  if (a.names.empty() || b.names.empty()) return false;
  for (const ParsedName* y : b.names) {
    // Relies on a.names being ordered by core_: the search lands on the first name with y's core,
    // and the loop below stops at the first other core.
    auto it = std::lower_bound(
        a.names.begin(), a.names.end(), y->core_,
        [](const ParsedName* n, const std::string& core) { return n->core_ < core; });
    const ParsedName* x = nullptr;
    int r = 0;
    for (; it != a.names.end(); ++it) {
      const int rel = CompareNames(**it, *y);
      if (!IsSameCore(rel)) break;
      if (x == nullptr || rel < r) {
        x = *it;
        r = rel;
      }
    }
    if (x == nullptr) continue;
    // Equal names keep a's, unless it loses ties and b's does not. Main in a and Main St in b give
    // Main St. With differing affixes a's stays, but if c also holds b's variant the whole
    // comparison fails.
    bool y_goes_in = false;
    if (r == kNamesEqual) {
      y_goes_in = x->has_flag(kNameLosesTies) && !y->has_flag(kNameLosesTies);
    } else if (r == kSecondHasAffixes) {
      y_goes_in = true;
    } else if (r == kAffixesDiffer && c.names.count(y) != 0) {
      return false;
    }
    if (!y_goes_in) {
      out->insert(x);
      continue;
    }
    out->insert(y);
    if (order != nullptr) {
      auto xp = order->find(x);
      if (xp != order->end()) {
        // Copied first, as the loop moves x too. With Oak at 0 and Main at 1, Main St gets 1 and
        // Main goes to 2.
        const int32_t position = xp->second;
        for (auto& entry : *order) {
          if (entry.second >= position) ++entry.second;
        }
        (*order)[y] = position;
      }
    }
  }
  if (out->empty()) return false;
  if (out->size() >= 2) return true;
  // A lone common name is enough only if a read fewer than four entries.
  return a.next_position < 4;
}

// Works on copies, so a is unchanged when the result is false. On success next_position and
// has_toll_booth_name keep a's values.
bool MergeWithNext(StepNameSet* a, const StepNameSet& b, const StepNameSet& c) {
  NameSet result;
  NameOrderMap order = a->order;
  if (!IntersectNames(*a, b, c, &result, &order)) return false;
  a->names = std::move(result);
  a->order = std::move(order);
  a->region_code = b.region_code;
  return true;
}

bool ContinuesInto(const StepNameSet& a, const StepNameSet& b, const StepNameSet& c) {
  NameSet result;
  NameOrderMap order = a.order;
  return IntersectNames(a, b, c, &result, &order);
}

void ChooseRoadNames(const RoadNameSet& set, Localization* localization, NameSet* out) {
  *out = ChooseNames(set.names, LanguageOf(localization), set.regions, MaxLocalQuality(set.names),
                     kAllNames, nullptr);
}

std::vector<const ParsedName*> SortedRoadNames(const RoadNameSet& set, Localization* localization) {
  NameSet chosen;
  ChooseRoadNames(set, localization, &chosen);
  std::vector<const ParsedName*> names(chosen.begin(), chosen.end());
  SortNamesForDisplay(&names);
  return names;
}

bool IsEmpty(const StepNameSet& set) { return set.names.empty(); }

bool HasNameWithoutFlag8(const StepNameSet& set) {
  return std::any_of(set.names.begin(), set.names.end(),
                     [](const ParsedName* n) { return !n->has_flag(kNameLosesTies); });
}

bool HasNameWithFlag8(const StepNameSet& set) {
  return std::any_of(set.names.begin(), set.names.end(),
                     [](const ParsedName* n) { return n->has_flag(kNameLosesTies); });
}

}  // namespace wendric
