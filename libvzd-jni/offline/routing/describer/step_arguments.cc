/*
 * Finds the names a step can refer to: a street crossing the path, and the destination noted for a
 * ferry. FindCrossStreet judges the successors of one segment, and its two variants choose which
 * segments of a path to ask. Ranges run from `first` up to but not including `end`. Nothing is
 * kept between calls except what the caller's NameCache holds.
 */
#include "offline/routing/describer/step_arguments.h"

#include <math.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "offline/routing/describer/path_geometry.h"

namespace wendric {
namespace {

constexpr int kAnyMode = -1;
// Roads closer to straight ahead than this are the same road's continuation.
constexpr double kMinCrossingDegrees = 10.0;
// Larger than any real distance from a right angle, which is at most 90 for turns up to 180
// degrees, so the first usable successor beats it.
constexpr double kNoCandidate = 180.0;
// A first segment covered this little is where the path only touches it.
constexpr double kTouchedMeters = 1.0;
constexpr int kSegmentsAhead = 5;

}  // namespace

bool FindCrossStreet(int name_mode, const AbstractSegment& s, NameCache* cache,
                     SegmentNameSet* out) {
  const SegmentNameSet own = BuildNameSet(s, name_mode, cache);
  const std::vector<std::unique_ptr<AbstractSegment>> leaving = s.GetSuccessors();
  double best = kNoCandidate;
  for (const std::unique_ptr<AbstractSegment>& b : leaving) {
    if (b->GetAttribute(kFerryAttribute, kAnyMode) ||
        b->GetAttribute(kCarTransportAttribute, kAnyMode)) {
      continue;
    }
    SegmentNameSet names = BuildNameSet(*b, name_mode, cache);
    // RemoveNames edits `names` in place, so what may later be moved to `out` is the set after the
    // segment's own names were applied.
    if (HasNoLocalName(names) || !RemoveNames(&names, own)) continue;
    const double a = fabs(TurnAngleBetweenSegments(s, *b));
    if (a == NoTurnAngleDegrees() || a < kMinCrossingDegrees) continue;
    const double d = fabs(90.0 - a);
    // The turn nearest to 90 degrees wins, left or right: 60 degrees is 30 off and loses to 100,
    // which is 10 off. On a tie the earlier successor stays.
    if (d < best) {
      *out = std::move(names);
      best = d;
    }
  }
  // `best` changes only together with `out`, so true means `out` was filled; on false it is
  // untouched.
  return best < kNoCandidate;
}

bool FindCrossStreetAhead(int name_mode, AbstractPath* path, int first, int end, NameCache* cache,
                          SegmentNameSet* out) {
  end = std::min(end, path->num_segments());
  int i = std::max(first, 0);
  // A 50 m segment of which 0.02 is covered counts as 1 m and is skipped. The skip does not use up
  // one of the tries below.
  if (i < end && path->segment(i)->GetLength() * CoveredFraction(*path, i) <= kTouchedMeters) ++i;
  for (int tried = 0; tried < kSegmentsAhead && i < end; ++tried, ++i) {
    // The nearest segment with a cross street ends the search, even if a later one would offer a
    // squarer turn.
    if (FindCrossStreet(name_mode, *path->segment(i), cache, out)) return true;
  }
  return false;
}

bool FindCrossStreetAtEnd(int name_mode, AbstractPath* path, int end, NameCache* cache,
                          SegmentNameSet* out) {
  // `end` is exclusive, so the last segment of the range is `end - 1`, which exists only for 1 up
  // to the segment count.
  if (end < 1 || end > path->num_segments()) return false;
  return FindCrossStreet(name_mode, *path->segment(end - 1), cache, out);
}

std::string FerryRecordText(const AbstractSegment& segment) {
  if (!segment.GetAttribute(kFerryDestinationNote, kAnyMode)) return std::string();
  const std::unique_ptr<PDataNoteIterator> it =
      segment.CreateNoteIterator(kFerryDestinationNote, kAnyMode);
  if (it == nullptr || it->AtEnd()) return std::string();
  const std::string& first = it->GetName().text();
  return first.empty() ? it->GetSecondName().text() : first;
}

std::string FerryDestinationText(AbstractPath* path, int first, int end) {
  const int n = path->num_segments();
  const std::string before =
      first > 0 && first <= n ? FerryRecordText(*path->segment(first - 1)) : std::string();
  const std::string after =
      end >= 0 && end < n ? FerryRecordText(*path->segment(end)) : std::string();
  // The text after the range counts only if it differs from the one before it: "X" then "Y" gives
  // "Y", while "X" on both sides gives nothing.
  return after == before ? std::string() : after;
}

}  // namespace wendric
