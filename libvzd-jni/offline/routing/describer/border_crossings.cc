/*
 * Walks a path boundary by boundary and turns the border notes of its segments into a short list
 * of country and province changes. CheckBoundary keeps the last known location in the caller's
 * state, so segments without a note do not interrupt the comparison. It hands each change to
 * AddCrossing, which may merge it into the previous entry or drop entries again. State and list
 * therefore belong to one path, whose boundaries must be checked in ascending order.
 */
#include "offline/routing/describer/border_crossings.h"

#include <string.h>

namespace wendric {
namespace {

constexpr int kBorderNoteKind = 3;
constexpr int kAnyMode = -1;
// Name flags: the preferred name of its language, and a name not to be
// shown in other languages.
constexpr uint32_t kPreferredFlag = 0x1;
constexpr uint32_t kOwnLanguageOnlyFlag = 0x200;

bool SameCountry(const BorderLocation& a, const BorderLocation& b) {
  return SameNameList(a.names.country_names(), b.names.country_names());
}
bool SameProvince(const BorderLocation& a, const BorderLocation& b) {
  return SameNameList(a.names.region_names(), b.names.region_names());
}

// A location without a country is ignored, and a country alone does not erase its known province:
// X after X/P1 leaves X/P1.
void UpdateState(BorderLocation* state, const BorderLocation& x) {
  if (x.names.country_names_size() == 0) return;
  if (SameCountry(x, *state) && x.names.region_names_size() == 0) return;
  *state = x;
}

bool IsCrossing(const BorderLocation& s, const BorderLocation& x) {
  if (s.names.country_names_size() == 0 || x.names.country_names_size() == 0) return false;
  if (!SameCountry(s, x)) return true;
  // Within one country both provinces must be known, since a missing one is no sign of a change.
  if (SameProvince(s, x) || s.names.region_names_size() == 0) return false;
  return x.names.region_names_size() > 0;
}

void AddCrossing(BorderCrossingList* list, std::unique_ptr<BorderCrossing> c) {
  auto& v = list->crossings;
  // After a country change the next crossing extends the last entry: X to Y to Z becomes X>Z at
  // the later boundary. This goes on until the end is back in the starting country; then X/P1>X/P2
  // stays as a province change, while X>X is removed.
  if (list->merge_pending && !v.empty()) {
    BorderCrossing& last = *v.back();
    last.to = c->to;
    last.boundary_index = c->boundary_index;
    if (SameCountry(last.from, last.to)) {
      const bool province_change = !SameProvince(last.from, last.to) &&
                                   last.from.names.region_names_size() > 0 &&
                                   last.to.names.region_names_size() > 0;
      if (!province_change) v.pop_back();
      list->merge_pending = false;
    }
  } else {
    list->merge_pending = !SameCountry(c->from, c->to);
    v.push_back(std::move(c));
  }
  // For P1>P2, P2>P1, P1>P2 the last two entries go, which leaves P1>P2 at the first boundary.
  if (!list->merge_pending && v.size() > 2) {
    const BorderCrossing& a = *v[v.size() - 3];
    const BorderCrossing& b = *v[v.size() - 2];
    const BorderCrossing& cc = *v[v.size() - 1];
    if (SameProvince(a.from, b.to) && SameProvince(b.from, cc.to)) v.resize(v.size() - 2);
  }
}

}  // namespace

bool SameNameList(const ::zentrik::serix::RepeatedPtrField<PDataName>& a,
                  const ::zentrik::serix::RepeatedPtrField<PDataName>& b) {
  if (a.size() != b.size()) return false;
  for (int i = 0; i < a.size(); ++i) {
    if (a.Get(i).SerializeAsString() != b.Get(i).SerializeAsString()) return false;
  }
  return true;
}

bool BorderLocationOfSegment(AbstractSegment* segment, BorderLocation* out) {
  std::unique_ptr<PDataNoteIterator> it = segment->CreateNoteIterator(kBorderNoteKind, kAnyMode);
  if (it == nullptr || it->AtEnd()) return false;
  out->names = it->GetBorderLocationName();
  out->region_code = segment->GetCountryCode();
  return true;
}

void CheckBoundary(BorderCrossingList* list, AbstractPath* path, int i, BorderLocation* state) {
  if (i < 0 || i + 1 >= path->num_segments()) return;
  BorderLocation a;
  BorderLocation b;
  const bool has_a = BorderLocationOfSegment(path->segment(i), &a);
  const bool has_b = BorderLocationOfSegment(path->segment(i + 1), &b);
  if (!has_a && !has_b) return;
  UpdateState(state, a);
  std::unique_ptr<BorderCrossing> crossing;
  // The crossing must copy the state before b is merged into it, or both its ends would be the
  // same place.
  if (IsCrossing(*state, b)) {
    crossing = std::make_unique<BorderCrossing>();
    crossing->from = *state;
    crossing->to = b;
    crossing->boundary_index = i;
  }
  UpdateState(state, b);
  if (crossing != nullptr) AddCrossing(list, std::move(crossing));
}

std::string CountryDisplayName(Localization* localization,
                               const ::zentrik::serix::RepeatedPtrField<PDataName>& names) {
  if (names.size() == 0) return std::string();
  const char* language = localization->language();
  const PDataName* best = &names.Get(0);
  // The first name is the fallback with score 1, even when flagged for its own language only. A
  // tie keeps the earlier name.
  int best_score = 1;
  for (int i = 0; i < names.size(); ++i) {
    const PDataName& n = names.Get(i);
    int score;
    if (n.language() == language) {
      score = (n.flags() & kPreferredFlag) != 0 ? 4 : 3;
    } else {
      if ((n.flags() & kOwnLanguageOnlyFlag) != 0) continue;
      score = 2;
    }
    if (score > best_score) {
      best = &n;
      best_score = score;
    }
  }
  std::string text = best->has_alternate_text() ? best->alternate_text() : best->text();
  if (strcmp(language, "en") == 0 && text == "United States") text = "United States of America";
  return text;
}

}  // namespace wendric
