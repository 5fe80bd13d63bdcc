/*
 * Gives access by record number to the tables of one stored cell, loading and decoding a block
 * when it is first asked for. LazyBlockTable maps a record to its block, fetches the slice through
 * the graph, checks the bounds and calls a decoder; the decoders are static RCell functions whose
 * results the cell owns in per-block slots. Failures go to the graph through KeepError, and the
 * caller sees null or false. The tables point into the header, which must outlive the cell. On top
 * of the node table, a reverse arc index grows block by block: arcs are first collected as
 * pending, then laid out as linked lists.
 */
#include "offline/routing/store/rcell.h"

#include <algorithm>

#include "offline/routing/store/rgraph.h"
#include "offline/routing/store/store_keys.h"

namespace carmo_vzd_offline {
namespace routing {

using common::kUnknown;
using common::Status;

namespace {

// What an empty block decodes to: a valid address with nothing behind it.
const uint8_t kEmptyBlock[8] = {0};

// Bytes assumed per record when a block states no count: a node block of 320 bytes is then taken
// to hold 10 records. Decoded blocks are not held to this size.
constexpr uint32_t kUnitNodes = 32;
constexpr uint32_t kUnitPolylineGroups = 88;

}  // namespace

// ---- LazyBlockTable ------------------------------------------------------------------

LazyBlockTable::LazyBlockTable(RCell* cell, const MemoryRegionProto& region, uint32_t unit,
                               uint32_t stride, Decoder decoder)
    : cell_(cell), region_(&region), stride_(stride), decoder_(decoder) {
  // Nothing is loaded here, and `cell` is merely stored because it is still being constructed.
  // Inconsistent blocks do not fail the table; they are marked in bad_ and reported when GetBlock
  // asks for them.
  const int n = region.block_start_size();
  blocks_.reserve(n);
  bad_.reserve(n);
  uint64_t total = 0;
  for (int b = 0; b < n; ++b) {
    bool bad = b >= region.block_end_size();
    const uint32_t start = region.block_start(b);
    const uint32_t end = bad ? start : region.block_end(b);
    const int32_t length = static_cast<int32_t>(end - start);
    int64_t count = b < region.block_count_size() ? region.block_count(b) : length / int32_t(unit);
    // A reversed range or negative count contributes no records. Other bad blocks keep their
    // count, so the record numbers of later blocks do not shift.
    if (count < 0 || end < start) {
      count = 0;
      bad = true;
    }
    // Records used as stored must lie inside the block; decoded ones take at
    // least a byte each, which bounds what a decoder allocates.
    const uint64_t need = decoder == nullptr ? uint64_t(count) * unit : uint64_t(count);
    // Five stored records of 4 bytes need 20 bytes, so a 16-byte block is bad; five decoded
    // records need only 5 and pass.
    if (end >= start && need > end - start) bad = true;
    // Saturates instead of wrapping, which keeps the cumulative counts ascending as the binary
    // search in FindBlock requires.
    total = std::min<uint64_t>(total + count, 0xFFFFFFFFu);
    blocks_.emplace_back(nullptr, static_cast<uint32_t>(total));
    bad_.push_back(bad);
  }
  SetBlockShift();
}

// Sets the shift only if every block but the last holds the same power of two of records, so that
// a shift gives the block: with 64, 64 and 10 records the shift is 6, and record 130 lies in block
// 130 >> 6 = 2.
void LazyBlockTable::SetBlockShift() {
  if (blocks_.empty()) return;
  const uint32_t per_block = blocks_[0].second;
  if (per_block == 0 || (per_block & (per_block - 1)) != 0) return;
  const uint32_t last = block_count() - 1;
  for (uint32_t b = 0; b < last; ++b) {
    if (block_records(b) != per_block) return;
  }
  // A larger last block would break the rule: after 64 and 64, record 200 of a block of 100 would
  // shift to block 3, which does not exist.
  if (block_records(last) == 0 || block_records(last) > per_block) return;
  block_shift_ = __builtin_ctz(per_block);
}

// Finds the first block whose cumulative count exceeds i, which passes over empty blocks: with
// counts 10, 10, 25, record 10 is in block 2. For a record past the end it returns the number of
// blocks and leaves last_block_ alone.
uint32_t LazyBlockTable::FindBlock(uint32_t i) const {
  const auto found = std::upper_bound(
      blocks_.begin(), blocks_.end(), i,
      [](uint32_t record, const std::pair<const void*, uint32_t>& block) { return record < block.second; });
  const uint32_t b = static_cast<uint32_t>(found - blocks_.begin());
  if (b < blocks_.size()) last_block_ = b;
  return b;
}

// Null means failure. Only a success is remembered, so a block that failed to load or decode is
// tried again by the next call.
const void* LazyBlockTable::GetBlock(uint32_t b) {
  if (b >= blocks_.size()) return nullptr;
  if (blocks_[b].first != nullptr) return blocks_[b].first;
  if (bad_[b]) {
    cell_->KeepError(kUnknown, 2000);
    return nullptr;
  }
  const uint32_t start = region_->block_start(b), end = region_->block_end(b);
  // An empty block needs no slice, yet must not return null, which callers take for a failure.
  const uint8_t* bytes = kEmptyBlock;
  if (start != end) {
    const int slice =
        b < static_cast<uint32_t>(region_->block_source_size()) ? region_->block_source(b) : 0;
    SliceBuffer* buffer = cell_->graph()->GetSlice(cell_, slice, b);
    if (buffer == nullptr) return nullptr;
    // bad_ has already ruled out end < start, so checking the end against the loaded slice covers
    // the start too.
    if (end > buffer->length) {
      cell_->KeepError(kUnknown, 2000);
      return nullptr;
    }
    bytes = buffer->data() + start;
  }
  const void* decoded =
      decoder_ == nullptr ? bytes : decoder_(cell_, bytes, end - start, block_records(b), b);
  blocks_[b].first = decoded;
  return decoded;
}

// The address of record i. `block_end` is reckoned from the stored length, so it fits the returned
// address only in tables without a decoder, whose records are the stored bytes.
const void* LazyBlockTable::GetAnyBlock(uint32_t i, const uint8_t** block_end) {
  const uint32_t b = BlockOf(i);
  const void* block = GetBlock(b);
  if (block == nullptr) return nullptr;
  if (block_end != nullptr) {
    *block_end =
        static_cast<const uint8_t*>(block) + (region_->block_end(b) - region_->block_start(b));
  }
  return static_cast<const uint8_t*>(block) + size_t{i - records_before(b)} * stride_;
}

// ---- RCell ------------------------------------------------------------------------------

RCell::RCell(const RCellHeader* header, GlobalRGraph* graph, uint32_t slot)
    : header_(header),
      graph_(graph),
      id_(PackCellId(slot & 3, header->routile_cell_header().cell_id().x(),
                     header->routile_cell_header().cell_id().y())),
      tiling_level_(0),
      local_node_count_(static_cast<uint32_t>(header->routile_cell_header().local_node_count())),
      leading_node_blocks_(0),
      slot_(slot),
      attribute_words_(this, header->arc_attribute_table(), 4, 4, nullptr),
      arc_words_(this, header->region_3(), 4, 4, nullptr),
      nodes_(this, header->node_table(), kUnitNodes, sizeof(NodeRecord), &RCell::DecodeNodes),
      note_bytes_(this, header->region_9(), 1, 1, nullptr),
      note_lists_(this, header->region_8(), 4, 4, nullptr),
      segments_(this, header->segment_table(), sizeof(SegmentRecord), sizeof(SegmentRecord),
                &RCell::DecodeSegments),
      polyline_countries_(this, header->region_6(), 4, 4, nullptr),
      external_refs_(this, header->external_ref_table(), sizeof(ExternalRefRecord),
                     sizeof(ExternalRefRecord), &RCell::DecodeExternalRefs),
      feature_ids_(this, header->region_11(), 16, 16, nullptr),
      polyline_groups_(this, header->region_17(), kUnitPolylineGroups, sizeof(PolylineGroup),
                       &RCell::DecodePolylineGroups) {
  // A slot without a dataset entry falls back to the default entry, so the constructor goes on
  // with the default zoom and metadata.
  const DatasetEntry* dataset = graph->Dataset(slot);
  const DatasetEntry& entry = dataset != nullptr ? *dataset : DatasetEntry::default_instance();
  tiling_level_ = entry.grid_zoom();
  leading_node_blocks_ = entry.routile_metadata().tiling_metadata().int32_6();
}

void RCell::KeepError(int code, int logged_code) { graph_->KeepError(Status(code, logged_code)); }

int RCell::GetLevel() const {
  const wendric::RoutileCellHeader& h = header_->routile_cell_header();
  return h.has_coverage_level() ? h.coverage_level() : h.level();
}

// The point is in the grid of the cell's own level. With level 9 and coverage level 7 the span is
// 1 << 2 = 4, so a cell at x = 8 contains columns 8 to 11. A difference out of range leaves the
// span at 1.
bool RCell::ContainsGridPoint(int32_t x, int32_t y) const {
  const wendric::RoutileCellHeader& h = header_->routile_cell_header();
  int64_t span = 1;
  if (h.has_coverage_level()) {
    const int d = h.level() - h.coverage_level();
    if (d >= 0 && d <= kFinestGridLevel) span = int64_t{1} << d;
  }
  const int64_t cx = CellX(id_), cy = CellY(id_);
  return cx <= x && x < cx + span && cy <= y && y < cy + span;
}

// Scales the corner from the tiling level to the finest grid, while the side follows GetLevel(),
// which may be coarser. With a tiling level two below the finest, x = 3 gives x0 = 12. Levels out
// of range give a default rectangle.
CellRect CellRect::FromCellId(const RCell& cell) {
  const int s = kFinestGridLevel - cell.tiling_level();
  const int level = cell.GetLevel();
  if (s < 0 || s > kFinestGridLevel || level < 0 || level > kFinestGridLevel) return CellRect();
  CellRect r;
  r.x0 = CellX(cell.id()) << s;
  r.y0 = CellY(cell.id()) << s;
  const int32_t side = int32_t{1} << (kFinestGridLevel - level);
  r.x1 = r.x0 + side;
  r.y1 = r.y0 + side;
  // The x edges need only differ, whereas y1 must exceed y0: columns wrap around the grid (see
  // ResolveNodeRef), rows do not.
  if (r.x0 == r.x1 || !(r.y0 < r.y1)) return CellRect();
  return r;
}

// The caller must have checked i against both the starts and the ends. An empty blob is a success
// with two null pointers, so callers must look at the result and not at `begin`. Otherwise the
// pointers lead into the slice buffer itself; no copy is made.
bool RCell::BlobOf(const MemoryRegionProto& region, int i, const uint8_t** begin,
                   const uint8_t** end) {
  const uint32_t start = region.block_start(i), stop = region.block_end(i);
  if (start == stop) {
    *begin = *end = nullptr;
    return true;
  }
  const int slice = i < region.block_source_size() ? region.block_source(i) : 0;
  SliceBuffer* buffer = graph_->GetSlice(this, slice, static_cast<uint32_t>(i));
  if (buffer == nullptr) return false;
  if (stop < start || stop > buffer->length) {
    KeepError(kUnknown, 2000);
    return false;
  }
  *begin = buffer->data() + start;
  *end = *begin + (stop - start);
  return true;
}

bool RCell::GetRegionBlob(int i, int* kind, const uint8_t** begin, const uint8_t** end) {
  const MemoryRegionProto& region = header_->region_12();
  if (i < 0 || i >= region.block_start_size() || i >= region.block_end_size()) return false;
  if (kind != nullptr) *kind = 3;
  return BlobOf(region, i, begin, end);
}

bool RCell::GetHeaderBlob(const uint8_t** begin, const uint8_t** end) {
  const MemoryRegionProto& region = header_->stored_snaptile();
  if (region.block_start_size() == 0 || region.block_end_size() == 0) return false;
  return BlobOf(region, 0, begin, end);
}

// Parses the first non-empty block once and keeps the outcome. Unlike GetBlock it does not try
// again: after a failed load or parse, later calls return the same empty message. A cell without
// segments gets an empty one too.
const RCellSmallData& RCell::GetSmallData() {
  if (small_data_ != nullptr) return *small_data_;
  small_data_ = std::make_unique<RCellSmallData>();
  if (segments_.record_count() < 1) return *small_data_;
  for (uint32_t b = 0; b < note_bytes_.block_count(); ++b) {
    if (note_bytes_.block_records(b) == 0) continue;
    const uint8_t* bytes = static_cast<const uint8_t*>(note_bytes_.GetBlock(b));
    // Half-parsed data is no data.
    if (bytes == nullptr ||
        !ParseLengthPrefixedMessage(bytes, bytes + note_bytes_.block_records(b), small_data_.get())
             .ok()) {
      small_data_->Clear();
    }
    break;
  }
  return *small_data_;
}

// Numbers from local_node_count_ on index the external references: with 100 local nodes, 103 means
// reference 3. Both kinds of failure carry kNoCell, but a row outside the grid still gives a node
// index, so test the cell and not the node.
NodeRef RCell::ResolveNodeRef(uint32_t node_number) {
  if (node_number < local_node_count_) return {node_number, id_};
  const ExternalRefRecord* ref =
      static_cast<const ExternalRefRecord*>(external_refs_.Get(node_number - local_node_count_));
  if (ref == nullptr || tiling_level_ < 0 || tiling_level_ > kFinestGridLevel) {
    return {kNone32, kNoCell};
  }
  const int64_t size = int64_t{1} << tiling_level_;
  // Columns wrap around: at tiling level 9 the grid is 512 wide, and x = 511 with dx = 1 gives 512
  // & 511 = 0.
  const int64_t x = (CellX(id_) + int64_t{ref->dx}) & (size - 1);
  const int64_t y = CellY(id_) + int64_t{ref->dy};
  // A row outside the grid is no cell.
  if (y < 0 || y >= size) return {ref->node_index, kNoCell};
  return {ref->node_index, PackCellId(slot_, static_cast<int32_t>(x), static_cast<int32_t>(y))};
}

// The segment's own index, or its twin's if it has one. -1 stands for a segment or twin that
// cannot be read. Reading the twin here also proves that its index lies in the table.
int64_t RCell::CanonicalSegmentIndex(uint32_t i) {
  const SegmentRecord* s = Segment(i);
  if (s == nullptr) return -1;
  if (!s->has_twin) return i;
  if (s->twin_index < 0 || Segment(static_cast<uint32_t>(s->twin_index)) == nullptr) return -1;
  return s->twin_index;
}

// Relies on polyline_countries_ having one record per polyline and sharing its block numbers with
// polyline_groups_. If the polyline is not found, `points` is left as it was.
void RCell::FindPolyline(uint32_t p, std::vector<LatLngE5>* points) {
  const uint32_t b = polyline_countries_.BlockOf(p);
  if (b >= polyline_countries_.block_count()) return;
  const uint32_t j = p - polyline_countries_.records_before(b);
  if (polyline_groups_.GetBlock(b) == nullptr) return;
  // Decoding the block filled its slot.
  DecodedPolylineGroups& block = *decoded_polyline_groups_[b];
  // `ends` holds running totals: groups of 3 and 4 polylines give 3 and 7, so j = 5 falls in group
  // 1 as its polyline 5 - 3 = 2.
  const auto end = std::upper_bound(block.ends.begin(), block.ends.end(), uint64_t{j});
  if (end == block.ends.end()) return;
  const size_t g = static_cast<size_t>(end - block.ends.begin());
  block.groups[g].AppendPolyline(static_cast<uint32_t>(j - (g == 0 ? 0 : block.ends[g - 1])),
                                 points);
}

// ---- Decoders ------------------------------------------------------------------------------

bool RCell::HasDecodedSlot(uint32_t b) {
  // Sizes the four slot vectors alike on first use, so one block number indexes any of them. A
  // block beyond the header's count is an error.
  if (decoded_slots_ == 0) {
    decoded_slots_ = static_cast<size_t>(std::max(0, HeaderTableBlockCount(*header_)));
    decoded_nodes_.resize(decoded_slots_);
    decoded_segments_.resize(decoded_slots_);
    decoded_external_refs_.resize(decoded_slots_);
    decoded_polyline_groups_.resize(decoded_slots_);
  }
  if (b < decoded_slots_) return true;
  KeepError(kUnknown, 2000);
  return false;
}

// Returns the slot's array, decoding it first if the slot is empty. The array enters the slot only
// after a successful decode, so a half-filled one is freed and the next call starts over.
template <typename Record, typename Decode>
const void* RCell::DecodeOnce(std::vector<std::unique_ptr<Record[]>>* slots, uint32_t b,
                              uint32_t count, Decode decode) {
  if (!HasDecodedSlot(b)) return nullptr;
  if ((*slots)[b] != nullptr) return (*slots)[b].get();
  std::unique_ptr<Record[]> out(new Record[count > 0 ? count : 1]);
  if (!decode(out.get())) {
    KeepError(kUnknown, 0);
    return nullptr;
  }
  (*slots)[b] = std::move(out);
  return (*slots)[b].get();
}

const void* RCell::DecodeNodes(RCell* cell, const uint8_t* bytes, uint32_t length, uint32_t count,
                               uint32_t block) {
  return cell->DecodeOnce(&cell->decoded_nodes_, block, count, [&](NodeRecord* out) {
    // The node decoder also needs the arc words of the same block number, so these are loaded
    // first, and a failure there fails the node block too.
    const uint8_t* arcs = static_cast<const uint8_t*>(cell->arc_words_.GetBlock(block));
    const uint32_t words = cell->arc_words_.block_records(block);
    return arcs != nullptr &&
           DecodeNodeBlock(bytes, bytes + length, count, arcs, arcs + size_t{words} * 4, out);
  });
}

const void* RCell::DecodeSegments(RCell* cell, const uint8_t* bytes, uint32_t length,
                                  uint32_t count, uint32_t block) {
  return cell->DecodeOnce(&cell->decoded_segments_, block, count, [&](SegmentRecord* out) {
    return DecodeSegmentBlock(bytes, bytes + length, count, out);
  });
}

const void* RCell::DecodeExternalRefs(RCell* cell, const uint8_t* bytes, uint32_t length,
                                      uint32_t count, uint32_t block) {
  return cell->DecodeOnce(&cell->decoded_external_refs_, block, count, [&](ExternalRefRecord* out) {
    return DecodeExternalRefBlock(bytes, bytes + length, count, out);
  });
}

// Does not go through DecodeOnce because the slot also keeps the running polyline totals that
// FindPolyline searches. The number of groups must equal the table's count, or record numbers
// would not match the groups.
const void* RCell::DecodePolylineGroups(RCell* cell, const uint8_t* bytes, uint32_t length,
                                        uint32_t count, uint32_t block) {
  if (!cell->HasDecodedSlot(block)) return nullptr;
  auto& slot = cell->decoded_polyline_groups_[block];
  if (slot == nullptr) {
    auto decoded = std::make_unique<DecodedPolylineGroups>();
    std::vector<PolylineGroup>& groups = decoded->groups;
    if (!DecodePolylineGroupBlock(bytes, bytes + length, count, &groups) ||
        groups.size() != count) {
      cell->KeepError(kUnknown, 0);
      return nullptr;
    }
    uint64_t polylines = 0;
    decoded->ends.reserve(groups.size());
    for (const PolylineGroup& g : groups) decoded->ends.push_back(polylines += g.size());
    slot = std::move(decoded);
  }
  // data() of an empty vector may be null, which GetBlock's callers would take for a failure.
  return slot->groups.empty() ? static_cast<const void*>(kEmptyBlock) : slot->groups.data();
}

// ---- Reverse arc index -------------------------------------------------------------------

bool RCell::ReadPendingReverseArcs(uint32_t block, uint32_t first_uncovered) {
  // Files each arc of this block under the block of the node it names, not under its owner's.
  // False is returned before anything is filed, so reading the block again later adds no arc
  // twice.
  const NodeRecord* records = static_cast<const NodeRecord*>(nodes_.GetBlock(block));
  if (records == nullptr) return false;
  // Arcs naming nodes past the table (external references) are never
  // indexed, and those naming covered nodes no longer can be.
  const uint32_t blocks = nodes_.block_count();
  const uint32_t local_nodes = nodes_.cumulative(blocks - 1);
  const uint32_t base = nodes_.records_before(block);
  const uint32_t count = nodes_.block_records(block);
  // Most arcs name nodes of their own block: room for as many as its arc
  // words can hold (a record takes 4 bytes at least), so that its list
  // grows without copying what it holds.
  if (count > 0 && records[0].first_outgoing != nullptr &&
      records[count - 1].end_incoming > records[0].first_outgoing) {
    std::vector<PendingReverseArc>& own = pending_reverse_arcs_[block];
    own.reserve(own.size() +
                static_cast<size_t>(records[count - 1].end_incoming - records[0].first_outgoing) / 4);
  }
  // Arcs name nodes of nearby blocks mostly: the last one named is tried first.
  uint32_t named = block;
  for (uint32_t k = 0; k < count; ++k) {
    const NodeRecord& node = records[k];
    ArcIndexFields f;
    int length = 0;
    for (const uint8_t* arc = node.first_outgoing; arc != nullptr && arc < node.end_incoming;
         arc += length) {
      length = ReadArcIndexFields(arc, node.end_incoming, &f);
      // A length of 0 would keep the loop on the same arc forever. The node's remaining arcs are
      // given up, and the next node goes on.
      if (length == 0) break;
      const uint32_t t = f.other_end;
      if (!f.indexed || t < first_uncovered || t >= local_nodes) continue;
      // t lies in the table, so its block is found.
      if (t < nodes_.records_before(named) || t >= nodes_.cumulative(named)) {
        named = nodes_.BlockOf(t);
      }
      // An arc stored as outgoing at its owner comes into t.
      const uint32_t direction = arc < node.end_outgoing ? kIncomingWalk : kOutgoingWalk;
      // Filled in place: a record built aside and copied in whole waits for
      // its narrower stores.
      std::vector<PendingReverseArc>& pending = pending_reverse_arcs_[named];
      pending.emplace_back();
      PendingReverseArc& a = pending.back();
      // Two lists per node, one for each direction: node 70 in a block starting at 64 has lists 12
      // and 13. LayOutReverseLists undoes this with list / 2 and list % 2.
      a.list = (t - nodes_.records_before(named)) * 2 + direction;
      a.owner = base + k;
      a.arc = arc;
    }
  }
  return true;
}

// Makes the lists of block b available, reading all blocks up to b if needed. With blocks of 64
// nodes, a first call for block 2 reads blocks 0 to 2 and covers 192 nodes; a later call for block
// 1 only lays out its pending arcs; one for block 4 reads 3 and 4 and takes only arcs naming nodes
// from 192 on.
void RCell::GrowReverseIndex(uint32_t b) {
  const uint32_t blocks = nodes_.block_count();
  if (blocks == 0) return;
  b = std::min(b, blocks - 1);
  if (reverse_laid_out_.empty()) {
    pending_reverse_arcs_.resize(blocks);
    reverse_block_read_.resize(blocks, false);
    reverse_laid_out_.resize(blocks, 0);
    reverse_head_base_.resize(blocks, kNone32);
  }
  if (b >= reverse_progress_) {
    const uint32_t old_count = reverse_covered_;
    reverse_covered_ = std::max(old_count, nodes_.cumulative(b));
    // A block that cannot be read is tried again by the next growth.
    uint64_t unbacked = 0;
    for (uint32_t block = 0; block <= b; ++block) {
      if (!reverse_block_read_[block] && ReadPendingReverseArcs(block, old_count)) {
        reverse_block_read_[block] = true;
      }
      if (!reverse_block_read_[block]) unbacked += nodes_.block_records(block);
    }
    // Dense heads are indexed by node number and so take room for unread blocks too, whose counts
    // are unproven. Past the limit, heads are appended per block instead, for good; blocks laid
    // out earlier keep their place through reverse_head_base_.
    if (reverse_heads_dense_ && unbacked > kMaxUnbackedHeads) reverse_heads_dense_ = false;
    if (reverse_heads_dense_) reverse_heads_.resize(reverse_covered_, {kNone32, kNone32});
    reverse_progress_ = b + 1;
  }
  if (reverse_laid_out_[b] == 0) LayOutReverseLists(b);
}

void RCell::LayOutReverseLists(uint32_t b) {
  std::vector<PendingReverseArc>& pending = pending_reverse_arcs_[b];
  // Heads only for records that decoded: a block's count is checked against
  // its bytes when it decodes, never before.
  if (nodes_.GetBlock(b) == nullptr) return;
  // Blocks are read in order, except one read again after failing: the
  // entries must follow their owners' block and record order.
  const auto by_owner = [](const PendingReverseArc& x, const PendingReverseArc& y) {
    return x.owner < y.owner;
  };
  // The sort is stable because one owner may have several arcs here, and these must keep their
  // order.
  if (!std::is_sorted(pending.begin(), pending.end(), by_owner)) {
    std::stable_sort(pending.begin(), pending.end(), by_owner);
  }
  // Laid out list by list (a stable counting sort), so that a walk reads
  // consecutive entries; these lists never grow later.
  std::vector<uint32_t>& start = reverse_list_starts_;
  // Two nodes have four lists. Pending arcs for lists 2, 0 and 2 count up to the starts 0, 1, 1,
  // 3, 3: list 0 takes entry 0, list 2 takes entries 1 and 2, the others are empty.
  start.assign(size_t{nodes_.block_records(b)} * 2 + 1, 0);
  for (const PendingReverseArc& a : pending) ++start[a.list + 1];
  for (size_t i = 1; i < start.size(); ++i) start[i] += start[i - 1];
  const uint32_t first = static_cast<uint32_t>(reverse_entries_.size());
  reverse_entries_.resize(first + pending.size());
  ReverseArcEntry* entries = reverse_entries_.data() + first;
  uint32_t base = nodes_.records_before(b);
  if (!reverse_heads_dense_) {
    base = static_cast<uint32_t>(reverse_heads_.size());
    reverse_heads_.resize(size_t{base} + nodes_.block_records(b), {kNone32, kNone32});
  }
  reverse_head_base_[b] = base;
  // Heads and links are set before the entries are filled, because the filling loop moves the
  // starts forward. Links are indices into reverse_entries_, so they survive its growth for later
  // blocks.
  for (uint32_t list = 0; list + 1 < start.size(); ++list) {
    const uint32_t head = start[list], end = start[list + 1];
    if (head == end) continue;
    for (uint32_t e = head; e + 1 < end; ++e) entries[e].next = first + e + 1;
    entries[end - 1].next = kNone32;
    reverse_heads_[base + list / 2][list % 2] = first + head;
  }
  for (const PendingReverseArc& a : pending) {
    ReverseArcEntry& e = entries[start[a.list]++];
    e.owner = a.owner;
    e.arc = a.arc;
  }
  // Swapping with an empty vector gives the memory back, which clear() would keep.
  std::vector<PendingReverseArc>().swap(pending);
  reverse_laid_out_[b] = 1;
}

}  // namespace routing
}  // namespace carmo_vzd_offline
