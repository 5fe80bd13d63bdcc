/*
 * Answers queries about one road segment, named by a cell and an index, by looking up its record
 * in the cell's tables. Shape, feature id and country go through the record's polyline index, so
 * segments on the same polyline get the same answers apart from point order. Notes take a longer
 * path: the record names a list, each list entry holds an offset, and the offset leads to the
 * note's bytes. The note queries here start with GetRelatedSegmentAttribute and must go on with
 * the owner and entry index it returns. The length is the one result kept between calls.
 */
#include "offline/routing/store/rgraph_segment.h"

#include <string.h>

#include "offline/routing/store/rgraph.h"
#include "offline/routing/store/rgraph_arcs.h"
#include "offline/routing/store/rgraph_notes.h"
#include "offline/routing/store/store_keys.h"
#include "quality/scoring/viewport/viewport_math.h"
#include "util/geometry/spherix_latlng.h"

namespace carmo_vzd_offline {
namespace routing {

namespace {

constexpr int kFeatureTypeNote = 23;

}  // namespace

void RGraphSegment::GetPolyline(std::vector<std::pair<double, double>>* points) const {
  if (cell_ == nullptr) return;
  std::vector<LatLngE5> e5;
  GlobalRGraph::GetArcPolyline(Record(), cell_, &e5);
  // Points are appended after what the caller already has. Reserving the exact size only for an
  // empty vector leaves normal growth in place when several segments are joined.
  if (points->empty()) points->reserve(e5.size());
  for (const LatLngE5& p : e5) points->emplace_back(E5ToRadians(p.first), E5ToRadians(p.second));
}

// The sum is in metres despite the variable's name, since each step is scaled by the earth radius
// as it is added. Fewer than two points give 0.
double RGraphSegment::ComputePolylineLength(const std::vector<LatLngE5>& points) {
  double angle = 0;
  for (size_t i = 1; i < points.size(); ++i) {
    const SpherixLatLng a(E5ToRadians(points[i - 1].first), E5ToRadians(points[i - 1].second));
    const SpherixLatLng b(E5ToRadians(points[i].first), E5ToRadians(points[i].second));
    angle += a.GetDistance(b).radians() * kEarthRadiusMeters;
  }
  return angle;
}

float RGraphSegment::GetLength() {
  // A negative length_ means not computed yet. A result of 0 is kept like any other and is not
  // computed again.
  if (length_ < 0 && cell_ != nullptr) {
    std::vector<LatLngE5> points;
    GlobalRGraph::GetArcPolyline(Record(), cell_, &points);
    length_ = static_cast<float>(ComputePolylineLength(points));
  }
  return length_;
}

bool RGraphSegment::GetFeatureId(uint64_t out[2]) const {
  const SegmentRecord* record = Record();
  if (record == nullptr) return false;
  const MemoryRegionProto& region = cell_->header().region_11();
  // A region whose blocks are all empty counts as having no ids. On false, out is left untouched.
  bool any = false;
  for (int b = 0; b < region.block_start_size() && b < region.block_end_size(); ++b) {
    any = any || region.block_start(b) != region.block_end(b);
  }
  if (!any) return false;
  const uint8_t* id = cell_->feature_ids().GetRecord1(record->polyline_index);
  if (id == nullptr) return false;
  memcpy(out, id, 16);
  return true;
}

int RGraphSegment::CountryIndex() const {
  const SegmentRecord* record = Record();
  if (record == nullptr) return -1;
  const uint8_t* word = cell_->polyline_countries().GetRecord1(record->polyline_index);
  return word == nullptr ? -1 : static_cast<int>(CountryIndexOfRecord(LoadWord(word)));
}

std::string RGraphSegment::GetCountryCode() const {
  const int k = CountryIndex();
  if (k < 0) return std::string();
  const RCellSmallData& small = cell_->GetSmallData();
  return k < small.countries_size() ? small.countries(k).country_code() : std::string();
}

// The name list index sits from bit 36 up, the cell id from bit 4 and the country in the low four
// bits: list 5 in country 1 gives ((5 << 32) | id) * 16 + 1. An unknown country yields the same
// key as country 0.
uint64_t RGraphSegment::GetNameKey() const {
  const SegmentRecord* record = Record();
  const uint64_t n = record == nullptr ? kNone32 : record->note_list_1;
  const int k = CountryIndex();
  return ((n << 32) | (cell_ == nullptr ? kNoCell : cell_->id())) * 16 +
         static_cast<uint64_t>(k < 0 ? 0 : k);
}

const uint8_t* RGraphSegment::GetRelatedSegmentAttribute(int stored_type, RGraphSegment* owner,
                                                         uint32_t* entry_index) const {
  *owner = *this;
  *entry_index = kNone32;
  const SegmentRecord* record = Record();
  if (record == nullptr) return nullptr;
  uint32_t list = kNone32;
  switch (RelatedSegmentKind(stored_type)) {
    case 0:
      list = record->note_list_1;
      break;
    case 2:
      list = record->note_list_other;
      break;
    default: {
      // These notes are stored once for a twin pair, so a twin reads its canonical segment's list:
      // if segment 3 is the twin of 2, owner becomes 2.
      const int64_t canonical = cell_->CanonicalSegmentIndex(index_);
      if (canonical < 0) return nullptr;
      *owner = RGraphSegment(cell_, static_cast<uint32_t>(canonical));
      const SegmentRecord* c = owner->Record();
      if (c == nullptr || c->has_twin) return nullptr;
      list = static_cast<uint32_t>(c->note_list_22);
    }
  }
  if (list == kNone32) return nullptr;
  const uint8_t* entry = cell_->note_lists().GetRecord1(list);
  // A list can exist and still hold nothing; its first word then equals kEmptyNoteList.
  if (entry == nullptr || LoadWord(entry) == kEmptyNoteList) return nullptr;
  *entry_index = list;
  return entry;
}

const uint8_t* RGraphSegment::NextNoteListEntry(const uint8_t* entry, uint32_t* entry_index) const {
  // The flag in the current entry tells whether another follows directly after it. The index
  // advances only then, so it stays on the last entry at the end of a list.
  if ((LoadWord(entry) & kNoteListMore) == 0) return nullptr;
  return cell_->note_lists().GetRecord1(++*entry_index);
}

const uint8_t* RGraphSegment::NoteRecordOf(const uint8_t* entry, const uint8_t** end) const {
  return cell_->note_bytes().GetRecord1(LoadWord(entry) & kNoteOffsetMask, end);
}

bool RGraphSegment::GetAttribute(int kind, int) const {
  const int type = ToStoredNoteType(kind);
  RGraphSegment owner;
  uint32_t index = 0;
  for (const uint8_t* e = GetRelatedSegmentAttribute(type, &owner, &index); e != nullptr;
       e = owner.NextNoteListEntry(e, &index)) {
    const uint8_t* end = nullptr;
    const uint8_t* record = owner.NoteRecordOf(e, &end);
    // One list may mix types, so each record's first byte is compared. The note is not parsed, so
    // one that would fail to parse still counts here.
    if (record != nullptr && record[0] == type) return true;
  }
  return false;
}

bool RGraphSegment::IsOfFeatureType(int32_t code) const {
  RGraphSegment owner;
  uint32_t index = 0;
  wendric::RoutileNote note;
  for (const uint8_t* e = GetRelatedSegmentAttribute(kFeatureTypeNote, &owner, &index);
       e != nullptr; e = owner.NextNoteListEntry(e, &index)) {
    const uint8_t* end = nullptr;
    const uint8_t* record = owner.NoteRecordOf(e, &end);
    if (record == nullptr || record[0] != kFeatureTypeNote) continue;
    if (!ParseNoteRecord(record, end, &note).ok()) continue;
    // The first type-23 note that parses decides the answer; later ones are not consulted.
    return search::IsFeatureTypeOrSubtype(note.int32_12(), code);
  }
  return false;
}

std::unique_ptr<wendric::PDataNoteIterator> RGraphSegment::CreateNoteIterator(int kind, int) const {
  return std::make_unique<RGraphPDataNoteIterator>(*this, kind);
}

std::vector<std::unique_ptr<wendric::AbstractSegment>> RGraphSegment::GetSuccessors() const {
  std::vector<std::unique_ptr<wendric::AbstractSegment>> out;
  const SegmentRecord* own = Record();
  if (own == nullptr) return out;
  RGraphArcIterator it;
  for (it.Init(cell_, index_, kOutgoing); !it.at_end(); it.Next()) {
    if (it.CurrentIsShortcut()) continue;
    const NodeRef to = cell_->ResolveNodeRef(it.OtherEnd());
    // An arc may end in another cell, where to.first is an index of that cell. If the cell cannot
    // be had, the successor is dropped.
    RCell* cell = to.second == cell_->id() ? cell_ : cell_->graph()->GetCell(to.second);
    if (cell == nullptr) continue;
    const RGraphSegment candidate(cell, to.first);
    const SegmentRecord* r = candidate.Record();
    if (r == nullptr || r->has_twin) continue;
    // The way back along the same road piece.
    if (cell == cell_ && r->polyline_index == own->polyline_index && r->reversed != own->reversed) {
      continue;
    }
    out.push_back(std::make_unique<RGraphSegment>(candidate));
  }
  return out;
}

}  // namespace routing
}  // namespace carmo_vzd_offline
