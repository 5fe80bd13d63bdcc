/*
 * Finds a segment's notes of one stored type and tells which path segments each note spans. The
 * iterator steps through the note list, parses a matching record into note_ and prepares one of
 * two subpaths: one reads node numbers listed in the note, the other derives them by walking arc
 * ordinals outward from the note's segment. Both point at the iterator's single note_, so Next()
 * changes what an earlier subpath() result shows. MatchesPath lays either kind along a path.
 */
#include "offline/routing/store/rgraph_notes.h"

#include <string.h>

#include "offline/routing/store/rgraph_arcs.h"

namespace carmo_vzd_offline {
namespace routing {

namespace {

// Indexed by kind: kind 5 is stored as 6. Kind 0 gives -1, which no record's type byte can equal.
constexpr int kStoredTypeOfKind[] = {-1, 1, 2, 3, 4, 6, 7, 8, 12, 16, 22};
constexpr int kTollKind = 4;

bool SameNode(const NodeRef& a, int64_t index, uint32_t cell_id) {
  // The sign test comes first, as the cast would turn -1 into a huge index.
  return index >= 0 && a.first == static_cast<uint64_t>(index) && a.second == cell_id;
}

}  // namespace

int ToStoredNoteType(int kind) { return kind >= 0 && kind <= 10 ? kStoredTypeOfKind[kind] : kind; }

// Inverse of the table for kinds 1 to 10; a type not listed there, such as 5, gives 0.
int FromStoredNoteType(int type) {
  for (int kind = 1; kind <= 10; ++kind) {
    if (kStoredTypeOfKind[kind] == type) return kind;
  }
  return 0;
}

// ---- The iterator ------------------------------------------------------------------

RGraphNoteIterator::RGraphNoteIterator(const RGraphSegment& segment, int stored_type)
    : segment_(segment), stored_type_(stored_type) {
  // segment_ is handed over by pointer, and all later steps read through it as this call leaves
  // it.
  current_ = segment.GetRelatedSegmentAttribute(stored_type, &segment_, &entry_index_);
  AdvanceToMatch();
}

void RGraphNoteIterator::StepEntry() {
  current_ = segment_.NextNoteListEntry(current_, &entry_index_);
}

void RGraphNoteIterator::AdvanceToMatch() {
  for (; current_ != nullptr; StepEntry()) {
    const uint8_t* end = nullptr;
    const uint8_t* record = segment_.NoteRecordOf(current_, &end);
    // The type byte is compared before parsing, so other types cost no parse; a record that fails
    // to parse is skipped like a mismatch.
    if (record != nullptr && record[0] == stored_type_ &&
        ParseNoteRecord(record, end, &note_).ok()) {
      break;
    }
  }
  if (current_ == nullptr) return;
  if (note_.backward_arc_indices_size() == 0 && note_.forward_arc_indices_size() == 0) {
    simple_.set_note(&note_);
  } else {
    compact_.Init(segment_.cell(), segment_.index(), &note_);
  }
}

void RGraphNoteIterator::Next() {
  if (current_ == nullptr) return;
  StepEntry();
  AdvanceToMatch();
}

RGraphNoteIterator::Subpath* RGraphNoteIterator::subpath() {
  if (note_.backward_arc_indices_size() == 0 && note_.forward_arc_indices_size() == 0) {
    return &simple_;
  }
  return &compact_;
}

uint64_t RGraphNoteIterator::NoteKey(uint32_t delta) const {
  if (current_ == nullptr) return 0;
  const uint64_t e = uint64_t{(LoadWord(current_) & kNoteOffsetMask) + delta};
  const int k = segment_.CountryIndex();
  const uint64_t c = segment_.cell() == nullptr ? kNoCell : segment_.cell()->id();
  // Entry offset on top, then cell id, then country index in the low four bits: offset 5, cell 3,
  // country 2 give 5 * 2^36 + 3 * 16 + 2.
  return ((e << 32) | c) * 16 + static_cast<uint64_t>(k < 0 ? 0 : k);
}

// ---- Subpaths --------------------------------------------------------------------------

bool RGraphNoteIterator::SimpleSubpath::Matches(const RGraphSegment& s, int i, RCell* cell, bool) {
  if (i < 0 || i >= size() || cell == nullptr || s.cell() == nullptr) return false;
  const int32_t v = note_->node_numbers(i);
  if (v == -1) return false;
  const NodeRef a = cell->ResolveNodeRef(static_cast<uint32_t>(v));
  return SameNode(a, s.cell()->CanonicalSegmentIndex(s.index()), s.cell()->id());
}

void RGraphNoteIterator::CompactSubpath::Init(RCell* cell, uint32_t segment,
                                              const wendric::RoutileNote* note) {
  cell_ = cell;
  note_ = note;
  anchor_ = note->backward_arc_indices_size();
  // Backward elements, the anchor, then forward ones: 2 backward and 3 forward indices make 6
  // slots with the anchor at 2. -1 marks a slot as unresolved.
  cache_.assign(size_t(anchor_) + 1 + note->forward_arc_indices_size(), -1);
  cache_[anchor_] = cell->CanonicalSegmentIndex(segment);
}

int64_t RGraphNoteIterator::CompactSubpath::Resolve(int i) {
  if (i < 0 || i >= size()) return -1;
  // The anchor returns here even when it is -1; the loop below starts one past it and would never
  // reach it.
  if (cache_[i] >= 0 || i == anchor_) return cache_[i];
  // Outward from the anchor, one arc per element, each result cached; no
  // recursion, however long the note.
  const bool backwards = i < anchor_;
  const int step = backwards ? -1 : 1;
  int64_t r = cache_[anchor_];
  for (int pos = anchor_ + step;; pos += step) {
    if (cache_[pos] < 0) {
      // Arcs can be walked only from the cell's local nodes, so a node beyond them can only end
      // its side of the subpath.
      if (r < 0 || r >= cell_->local_node_count()) return -1;
      const int64_t from = cell_->CanonicalSegmentIndex(static_cast<uint32_t>(r));
      if (from < 0) return -1;
      // Index 0 is the arc nearest the anchor on either side: with the anchor at 2, slot 1 reads
      // backward 0, slot 0 backward 1 and slot 3 forward 0.
      const int32_t k = backwards ? note_->backward_arc_indices(anchor_ - pos - 1)
                                  : note_->forward_arc_indices(pos - anchor_ - 1);
      if (k < 0) return -1;
      int64_t n = NthPlainArcNeighbor(cell_, static_cast<uint32_t>(from),
                                      backwards ? kIncoming : kOutgoing, static_cast<uint32_t>(k));
      if (n < 0) return -1;
      if (backwards && n < cell_->local_node_count()) {
        n = cell_->CanonicalSegmentIndex(static_cast<uint32_t>(n));
        if (n < 0) return -1;
      }
      // Only successes are stored; a failed element is tried again on the next call.
      cache_[pos] = n;
    }
    r = cache_[pos];
    if (pos == i) return r;
  }
}

int64_t RGraphNoteIterator::CompactSubpath::NodeAt(int i) {
  const int64_t r = Resolve(i);
  // A failure or a node beyond the local ones is returned as it is, since it has no canonical
  // index in this cell.
  if (r < 0 || r >= cell_->local_node_count()) return r;
  return cell_->CanonicalSegmentIndex(static_cast<uint32_t>(r));
}

bool RGraphNoteIterator::CompactSubpath::Matches(const RGraphSegment& s, int i, RCell* cell,
                                                 bool strict) {
  const int64_t r = Resolve(i);
  if (r < 0 || cell == nullptr || s.cell() == nullptr) return false;
  const NodeRef a = cell->ResolveNodeRef(static_cast<uint32_t>(r));
  const uint32_t s_cell = s.cell()->id();
  // Forward elements are cached without being made canonical, so the exact segment is tried before
  // its canonical one.
  if (SameNode(a, s.index(), s_cell)) return true;
  if (a.second != s_cell) return false;
  const int64_t canonical = s.cell()->CanonicalSegmentIndex(s.index());
  const SegmentRecord* own = s.Record();
  if (canonical < 0 || own == nullptr) return false;
  if (strict && !own->has_twin) return false;
  // When the element lies in the reading cell, its record is at hand: strict then asks for the
  // same polyline and equal first four bytes instead of equal canonical indices.
  if (strict && cell->id() == a.second) {
    const SegmentRecord* other = cell->Segment(a.first);
    return other != nullptr && other->polyline_index == own->polyline_index &&
           memcmp(other, own, 4) == 0;
  }
  return SameNode(a, canonical, s_cell);
}

bool RGraphNoteIterator::Subpath::MatchesPath(Subpath* subpath,
                                              const std::vector<RGraphSegment>& path, int position,
                                              int offset, bool partial) {
  const int n = subpath->size();
  // An empty subpath fits anywhere, even at a position outside the path.
  if (n == 0) return true;
  const int64_t count = static_cast<int64_t>(path.size());
  if (position < 0 || position >= count) return false;
  RCell* cell = path[position].cell();
  // Offset -1 with n = 3 becomes 2; at position 5 the subpath then starts at 3 and covers path
  // segments 3 to 5.
  if (offset < 0) offset += n;
  const int64_t start = int64_t{position} - offset;
  if (!partial && (start < 0 || start + n > count)) return false;
  // Element `offset` itself is taken as placed and not checked. Those after it are matched
  // strictly, those before it loosely; with `partial`, elements off either end of the path are
  // left out.
  for (int j = offset + 1; j < n && start + j < count; ++j) {
    if (start + j >= 0 && !subpath->Matches(path[start + j], j, cell, true)) return false;
  }
  for (int j = offset - 1; j >= 0 && start + j >= 0; --j) {
    if (start + j < count && !subpath->Matches(path[start + j], j, cell, false)) return false;
  }
  return true;
}

}  // namespace routing
}  // namespace carmo_vzd_offline

namespace carmo_directions {

bool HasNoteWithValue(const wendric::AbstractSegment& segment, int value, int filter) {
  // -2 is answered by the attribute lookup alone, so it is never compared with a toll_type.
  if (value == -2) return segment.GetAttribute(carmo_vzd_offline::routing::kTollKind, filter);
  std::unique_ptr<wendric::PDataNoteIterator> it = segment.CreateNoteIterator(4, filter);
  for (; !it->AtEnd(); it->Next()) {
    if (it->GetToll().toll_type() == value) return true;
  }
  return false;
}

}  // namespace carmo_directions
