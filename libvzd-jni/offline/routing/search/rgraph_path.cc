#include "offline/routing/search/rgraph_path.h"

#include <stdint.h>

#include <set>
#include <utility>

#include "offline/routing/store/rgraph_notes.h"

namespace carmo_vzd_offline {
namespace routing {

bool RGraphPath::MatchesSubpath(int i, wendric::PDataNoteSubpath* subpath, int j, bool partial) {
  // Every subpath this graph hands out is one of its own.
  auto* own = dynamic_cast<RGraphNoteIterator::Subpath*>(subpath);
  if (own == nullptr) return false;
  return RGraphNoteIterator::Subpath::MatchesPath(own, segments_, i, j, partial);
}

void RGraphPath::CheckRepeatedSegments(bool* same_value, bool* other_value) const {
  *same_value = false;
  *other_value = false;
  std::set<std::pair<uint32_t, uint8_t>> pairs;
  std::set<uint32_t> keys;
  for (const RGraphSegment& s : segments_) {
    const SegmentRecord* r = s.Record();
    if (r == nullptr) continue;
    // Bytes 4-7 (the shared polyline) key the segment, byte 0 its direction.
    if (!pairs.insert({r->polyline_index, r->reversed}).second) {
      *same_value = true;
    } else if (!keys.insert(r->polyline_index).second) {
      *other_value = true;
    }
  }
}

void RGraphPath::Clear() {
  segments_.clear();
  start_fraction_ = 0.0;
  end_fraction_ = 1.0;
}

}  // namespace routing
}  // namespace carmo_vzd_offline
