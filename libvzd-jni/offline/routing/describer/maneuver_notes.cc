/*
 * Turns the maneuver notes stored at a path segment into what the describer should say there.
 * CollectManeuverAttributes picks the longest matching subpath and tidies its attributes; the
 * resulting set goes to ManeuverNoteFlags, which may run the collector again on later segments to
 * find the far side of a border. FindManeuverEnd scans the same notes independently. No state is
 * kept between calls.
 */
#include "offline/routing/describer/maneuver_notes.h"

#include <algorithm>
#include <memory>

#include "offline/routing/describer/border_crossings.h"

namespace wendric {
namespace {

// The border location of path segment i; empty names when it has none or
// i is off the path.
BorderLocation LocationAt(AbstractPath* path, int i) {
  BorderLocation l;
  if (i >= 0 && i < path->num_segments()) BorderLocationOfSegment(path->segment(i), &l);
  return l;
}

bool Within(AbstractPath* path, int i) { return i >= 0 && i < path->num_segments(); }

}  // namespace

ManeuverAttributeSet CollectManeuverAttributes(AbstractPath* path, int i, int mode,
                                               uint32_t mask) {
  ManeuverAttributeSet set;
  if (!Within(path, i)) return set;
  int chosen_length = 0;
  std::unique_ptr<PDataNoteIterator> it =
      path->segment(i)->CreateNoteIterator(kManeuverNoteKind, mode);
  for (; it != nullptr && !it->AtEnd(); it->Next()) {
    PDataNoteSubpath* subpath = it->GetSubpath();
    if (subpath == nullptr) continue;
    const int length = subpath->size();
    // Notes as long as the best so far still pass, so their attributes are pooled; shorter ones
    // are dropped before the costlier match.
    if (length < chosen_length || !path->MatchesSubpath(i, subpath, 0, false)) continue;
    for (const ManeuverAttributes& a : it->GetManeuverAttributes()) {
      // Tested before the length takes over, so a longer note without a qualifying attribute
      // cannot displace a shorter one.
      if ((a.travel_mode_mask() & mask) == 0) continue;
      // True only for the first qualifying attribute of a longer note; the note's later ones then
      // have equal length and are appended.
      if (length > chosen_length) {
        chosen_length = length;
        set.segment_ids.clear();
        for (int k = 0; k < length; ++k) {
          set.segment_ids.push_back(static_cast<uint32_t>(subpath->NodeAt(k)));
        }
        set.start_index = i;
        set.attributes.clear();
      }
      set.attributes.push_back(a);
    }
  }
  // Unique drops only neighbours, so sorting comes first; being stable, it keeps the first one
  // read. Offsets 2, 1, 1 of types 6, 7, 8 end as 1:7 and 2:6.
  std::stable_sort(set.attributes.begin(), set.attributes.end(),
                   [](const ManeuverAttributes& a, const ManeuverAttributes& b) {
                     return a.start_offset() < b.start_offset();
                   });
  set.attributes.erase(std::unique(set.attributes.begin(), set.attributes.end(),
                                   [](const ManeuverAttributes& a, const ManeuverAttributes& b) {
                                     return a.start_offset() == b.start_offset();
                                   }),
                       set.attributes.end());
  const int last = static_cast<int>(set.segment_ids.size()) - 1;
  for (ManeuverAttributes& a : set.attributes) {
    // An end offset of 0 counts as absent and becomes the last index, 2 for segments {3, 4, 5}.
    if (a.end_offset() == 0) a.set_end_offset(last);
  }
  return set;
}

uint32_t ManeuverNoteFlags(AbstractPath* path, const ManeuverAttributeSet& set, int index,
                           const SegmentNameSet& group_names, const SegmentNameSet& end_names,
                           int mode, uint32_t mask) {
  if (index < 0 || index >= static_cast<int>(set.attributes.size())) return 0;
  const ManeuverAttributes& a = set.attributes[index];
  uint32_t flags = a.silent() ? 0 : kManeuverNotSilent;
  if (a.grouping() == ManeuverAttributes_Grouping_GROUPING_FOLDED) flags |= kManeuverFolds;

  // The border sides come from attribute 0, whatever `index` is.
  const ManeuverAttributes& first = set.attributes[0];
  if (first.has_near_border_offset()) {
    const BorderLocation from = LocationAt(path, set.start_index + first.near_border_offset());
    BorderLocation to;
    bool found = false;
    if (first.has_far_border_offset()) {
      to = LocationAt(path, set.start_index + first.far_border_offset());
      found = true;
    } else {
      const int last = path->num_segments() - 1;
      // Starts on the subpath's own last segment, where the next note may begin: for {8, 9} the
      // search starts at 9.
      for (int k = set.start_index + static_cast<int>(set.segment_ids.size()) - 1; k < last; ++k) {
        const ManeuverAttributeSet ahead = CollectManeuverAttributes(path, k, mode, mask);
        if (ahead.attributes.empty()) continue;
        if (ahead.attributes[0].has_far_border_offset()) {
          to = LocationAt(path, k + ahead.attributes[0].far_border_offset());
          found = true;
        }
        // Only the nearest note ahead counts; if it has no far side, no border flag is set.
        break;
      }
    }
    if (found && to.names.country_names_size() > 0 &&
        !SameNameList(to.names.country_names(), from.names.country_names())) {
      flags |= kManeuverCrossesCountry;
    }
  }

  if (a.grouping() != ManeuverAttributes_Grouping_GROUPING_ON_NAME_CHANGE ||
      HasNoLocalName(end_names)) {
    return flags;
  }
  if (!SameRoad(group_names, end_names)) flags |= kManeuverFolds;
  return flags;
}

int32_t FindManeuverEnd(AbstractPath* path, int mode, int i, int limit, uint32_t* end_id) {
  // Means "none yet" and also enforces the limit: with limit 3, an end at 4 is not below 4 and is
  // skipped.
  int best = limit + 1;
  if (!Within(path, i)) return -1;
  std::unique_ptr<PDataNoteIterator> it =
      path->segment(i)->CreateNoteIterator(kManeuverNoteKind, mode);
  for (; it != nullptr && !it->AtEnd(); it->Next()) {
    PDataNoteSubpath* subpath = it->GetSubpath();
    if (subpath == nullptr || subpath->size() <= 0) continue;
    const int end = i + subpath->size() - 1;
    if (end >= path->num_segments() || end >= best) continue;
    if (!path->MatchesSubpath(i, subpath, 0, false)) continue;
    bool spoken = false;
    for (const ManeuverAttributes& a : it->GetManeuverAttributes()) spoken = spoken || !a.silent();
    if (!spoken) continue;
    best = end;
    // Written only for an accepted end, so the caller's value stays untouched when the result is
    // -1.
    if (end_id != nullptr) *end_id = static_cast<uint32_t>(subpath->NodeAt(subpath->size() - 1));
  }
  return best > limit ? -1 : best;
}

}  // namespace wendric
