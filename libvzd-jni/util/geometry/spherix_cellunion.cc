/*
 * Keeps a region as a list of cell ids and answers queries by binary search over their leaf
 * ranges. Normalize() establishes the sorted, disjoint form that Contains() and Intersects()
 * depend on, while InitRawSwap() and Decode() store ids in the order given. Denormalize() goes the
 * other way and splits cells that are too coarse or off the level grid. The cap and rectangle
 * bounds are built up from the bounds of the single cells.
 */
#include "util/geometry/spherix_cellunion.h"

#include <algorithm>

#include "util/geometry/spherix_cell.h"

namespace {

// Whether four distinct ids are exactly the children of one non-face cell.
bool AreSiblings(SpherixCellId a, SpherixCellId b, SpherixCellId c, SpherixCellId d) {
  // The positions 0, 1, 2 and 3 cancel under XOR, which makes this a cheap first rejection. Two
  // equal pairs would cancel as well, hence the need for distinct ids.
  if ((a.id() ^ b.id() ^ c.id()) != d.id()) return false;
  // All bits but the two child-position bits just above d's level marker.
  uint64_t mask = d.lsb() << 1;
  mask = ~(mask + (mask << 1));
  uint64_t id_masked = d.id() & mask;
  // Equal masked bits also force equal levels. Without the face test, faces 0 to 3 would pass,
  // since they differ only in the two masked bits.
  return (a.id() & mask) == id_masked && (b.id() & mask) == id_masked &&
         (c.id() & mask) == id_masked && !d.is_face();
}

}  // namespace

bool SpherixCellUnion::Normalize(std::vector<SpherixCellId>* ids) {
  std::sort(ids->begin(), ids->end());
  size_t out = 0;
  for (SpherixCellId id : *ids) {
    // Sorting puts related cells side by side, so comparing with the last kept cell is enough.
    // This also drops duplicates.
    if (out > 0 && (*ids)[out - 1].contains(id)) continue;
    while (out > 0 && id.contains((*ids)[out - 1])) --out;
    // Loops because a merged parent may complete a group of four one level up.
    while (out >= 3 && AreSiblings((*ids)[out - 3], (*ids)[out - 2], (*ids)[out - 1], id)) {
      id = id.parent();
      out -= 3;
    }
    (*ids)[out++] = id;
  }
  if (ids->size() == out) return false;
  ids->resize(out);
  return true;
}

void SpherixCellUnion::InitRawSwap(std::vector<SpherixCellId>* ids) {
  cell_ids_.swap(*ids);
  ids->clear();
  // clear() keeps the capacity; swapping with a temporary releases the buffer.
  std::vector<SpherixCellId>().swap(*ids);
}

// The output must not be this union's own list, because it is cleared before the cells are read.
void SpherixCellUnion::Denormalize(int min_level, int level_step,
                                   std::vector<SpherixCellId>* output) const {
  output->clear();
  output->reserve(cell_ids_.size());
  for (SpherixCellId id : cell_ids_) {
    int level = id.level();
    int new_level = std::max(min_level, level);
    if (level_step > 1) {
      // Rounds up to the grid, which works because 30 is divisible by steps 1, 2 and 3. With
      // min_level 1 and step 2, level 2 gets (30 - 1) % 2 = 1 and becomes 3. Rounding can pass 30,
      // so the next line caps it.
      new_level += (SpherixCellId::kMaxLevel - (new_level - min_level)) % level_step;
      new_level = std::min(SpherixCellId::kMaxLevel, new_level);
    }
    if (new_level == level) {
      output->push_back(id);
    } else {
      SpherixCellId end = id.child_end(new_level);
      for (SpherixCellId c = id.child_begin(new_level); c != end; c = c.next()) {
        output->push_back(c);
      }
    }
  }
}

bool SpherixCellUnion::Contains(SpherixCellId id) const {
  // In a normalised union only the first id not below the target, or the one before it, can hold
  // the target.
  auto i = std::lower_bound(cell_ids_.begin(), cell_ids_.end(), id);
  if (i != cell_ids_.end() && i->range_min() <= id) return true;
  return i != cell_ids_.begin() && (i - 1)->range_max() >= id;
}

bool SpherixCellUnion::Intersects(SpherixCellId id) const {
  auto i = std::lower_bound(cell_ids_.begin(), cell_ids_.end(), id);
  if (i != cell_ids_.end() && i->range_min() <= id.range_max()) return true;
  return i != cell_ids_.begin() && (i - 1)->range_max() >= id.range_min();
}

SpherixCellUnion* SpherixCellUnion::Clone() const {
  SpherixCellUnion* copy = new SpherixCellUnion;
  copy->cell_ids_ = cell_ids_;
  return copy;
}

bool SpherixCellUnion::Contains(const SpherixCell& cell) const { return Contains(cell.id()); }

bool SpherixCellUnion::MayIntersect(const SpherixCell& cell) const {
  return Intersects(cell.id());
}

SpherixCap SpherixCellUnion::GetCapBound() const {
  if (cell_ids_.empty()) return SpherixCap::Empty();
  // Weighted centroid of the cells; bounding only the vertices would not do
  // because the cap may cover more than a hemisphere.
  SpherixPoint centroid(0, 0, 0);
  for (SpherixCellId id : cell_ids_) {
    // Weighting by average area lets coarse cells pull the centre harder than fine ones.
    centroid += id.ToPoint() * SpherixCell::AverageArea(id.level());
  }
  if (centroid == SpherixPoint(0, 0, 0)) {
    // A zero sum has no direction. A fixed axis will do, since the centre affects how tight the
    // cap is, not what it covers.
    centroid = SpherixPoint(1, 0, 0);
  } else {
    centroid = centroid.Normalize();
  }
  SpherixCap cap(centroid, SpherixChordAngle::Zero());
  for (SpherixCellId id : cell_ids_) cap.AddCap(SpherixCell(id).GetCapBound());
  return cap;
}

SpherixLatLngRect SpherixCellUnion::GetRectBound() const {
  SpherixLatLngRect bound = SpherixLatLngRect::Empty();
  for (SpherixCellId id : cell_ids_) bound = bound.Union(SpherixCell(id).GetRectBound());
  return bound;
}

void SpherixCellUnion::Encode(ByteEncoder* encoder) const {
  encoder->Ensure(9 + 8 * cell_ids_.size());
  spherix_coding::Put8(encoder, kEncodingVersion);
  spherix_coding::Put64(encoder, cell_ids_.size());
  for (SpherixCellId id : cell_ids_) id.Encode(encoder);
}

bool SpherixCellUnion::Decode(SpherixDecoder* decoder) {
  if (decoder->avail() < 9) return false;
  if (decoder->get8() > kEncodingVersion) return false;
  uint64_t count = decoder->get64();
  // Compared with what is left divided by the record size: no overflow.
  if (count > decoder->avail() / 8) return false;
  // Filled aside and swapped in at the end, so a failed decode leaves the union as it was.
  std::vector<SpherixCellId> ids(count);
  for (SpherixCellId& id : ids) {
    // An id that names no cell would break every later cell operation.
    if (!id.Decode(decoder) || !id.is_valid()) return false;
  }
  cell_ids_.swap(ids);
  return true;
}
