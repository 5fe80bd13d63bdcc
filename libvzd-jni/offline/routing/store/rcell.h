// A loaded road-graph cell: ten tables split into blocks, each block read
// (through the graph's slice cache) and decoded the first time one of its
// records is asked for.
#ifndef VZD_OFFLINE_ROUTING_STORE_RCELL_H_
#define VZD_OFFLINE_ROUTING_STORE_RCELL_H_

#include <stdint.h>

#include <array>
#include <memory>
#include <utility>
#include <vector>

#include "offline/routing/proto/routing_protos.sx.h"
#include "offline/routing/store/cell_records.h"

namespace carmo_vzd_offline {
namespace routing {

class GlobalRGraph;
class RCell;

// The packed id of "no cell": slot 3, x = y = 0.
constexpr uint32_t kNoCell = 0xC0000000u;
constexpr uint32_t kNone32 = 0xFFFFFFFFu;

inline uint32_t PackCellId(uint32_t slot, int32_t x, int32_t y) {
  return slot << 30 | (static_cast<uint32_t>(y) & 0x7FFF) << 15 |
         (static_cast<uint32_t>(x) & 0x7FFF);
}
inline uint32_t CellSlot(uint32_t id) { return id >> 30; }
inline int32_t CellX(uint32_t id) { return static_cast<int32_t>(id & 0x7FFF); }
inline int32_t CellY(uint32_t id) { return static_cast<int32_t>((id >> 15) & 0x7FFF); }

// (node index, packed cell id).
using NodeRef = std::pair<uint32_t, uint32_t>;

// One table of a cell, split into the blocks of its MemoryRegionProto.
class LazyBlockTable {
 public:
  // Turns a block's bytes into its records; null when they do not decode.
  // A table without a decoder uses its bytes as stored.
  using Decoder = const void* (*)(RCell* cell, const uint8_t* bytes, uint32_t length,
                                  uint32_t count, uint32_t block);

  // `unit` divides a block's bytes into records when the region has no
  // count for it; `stride` is the size of one decoded record.
  LazyBlockTable(RCell* cell, const MemoryRegionProto& region, uint32_t unit, uint32_t stride,
                 Decoder decoder);

  uint32_t block_count() const { return static_cast<uint32_t>(blocks_.size()); }
  // Records in blocks 0 to b.
  uint32_t cumulative(uint32_t b) const { return blocks_[b].second; }
  uint32_t records_before(uint32_t b) const { return b == 0 ? 0 : blocks_[b - 1].second; }
  uint32_t block_records(uint32_t b) const { return cumulative(b) - records_before(b); }
  uint32_t record_count() const { return blocks_.empty() ? 0 : blocks_.back().second; }
  // The first block whose cumulative count exceeds i; block_count() when none.
  uint32_t BlockOf(uint32_t i) const {
    if (block_shift_ >= 0) return i < record_count() ? i >> block_shift_ : block_count();
    // Searches touch the records of a few blocks in turn: try the last one.
    const uint32_t hint = last_block_;
    if (hint < blocks_.size() && i < blocks_[hint].second && i >= records_before(hint)) return hint;
    return FindBlock(i);
  }
  const MemoryRegionProto& region() const { return *region_; }

  // The decoded records of block b, or null.
  const void* GetBlock(uint32_t b);
  // Record i when its block is decoded already, else null; never loads.
  const void* Peek(uint32_t i) const {
    const uint32_t b = BlockOf(i);
    if (b >= blocks_.size() || blocks_[b].first == nullptr) return nullptr;
    return static_cast<const uint8_t*>(blocks_[b].first) + size_t{i - records_before(b)} * stride_;
  }
  // Record i, or null. For tables used as stored, *block_end (when given)
  // is the end of the record's block bytes.
  const void* Get(uint32_t i, const uint8_t** block_end = nullptr) {
    // The common case inline: a record of a decoded block, found by a shift
    // or else the block looked up last.
    if (block_end == nullptr) {
      const uint32_t b = block_shift_ >= 0 ? BlockOf(i) : last_block_;
      if (b < blocks_.size() && blocks_[b].first != nullptr && i < blocks_[b].second &&
          i >= records_before(b)) {
        return static_cast<const uint8_t*>(blocks_[b].first) +
               size_t{i - records_before(b)} * stride_;
      }
    }
    return GetAnyBlock(i, block_end);
  }
  const uint8_t* GetRecord1(uint32_t i, const uint8_t** block_end = nullptr) {
    return static_cast<const uint8_t*>(Get(i, block_end));
  }
  uint32_t GetWord(uint32_t i, uint32_t missing) {
    const uint8_t* p = GetRecord1(i);
    return p == nullptr ? missing : LoadWord(p);
  }
  // Forgets block b's decoded pointer; the cell keeps decoded blocks.
  void Forget(uint32_t b) { blocks_[b].first = nullptr; }

 private:
  uint32_t FindBlock(uint32_t i) const;
  void SetBlockShift();
  const void* GetAnyBlock(uint32_t i, const uint8_t** block_end);

  RCell* cell_;
  const MemoryRegionProto* region_;
  uint32_t stride_;
  mutable uint32_t last_block_ = 0;
  // log2 of the records per block when every block but the last holds that
  // many (a power of two) and the last at most as many, else -1: the block
  // of a record is then a shift away.
  int block_shift_ = -1;
  Decoder decoder_;
  std::vector<std::pair<const void*, uint32_t>> blocks_;
  // Per block: its bytes lie past its slice, or its count exceeds them.
  std::vector<bool> bad_;
};

struct ReverseArcEntry {
  uint32_t next;
  uint32_t owner;
  const uint8_t* arc;  // checked to lie inside the owner's arcs when indexed
};

class RCell {
 public:
  RCell(const RCellHeader* header, GlobalRGraph* graph, uint32_t slot);
  RCell(const RCell&) = delete;
  RCell& operator=(const RCell&) = delete;

  const RCellHeader& header() const { return *header_; }
  GlobalRGraph* graph() const { return graph_; }
  uint32_t id() const { return id_; }
  int tiling_level() const { return tiling_level_; }
  uint32_t local_node_count() const { return local_node_count_; }
  int leading_node_blocks() const { return leading_node_blocks_; }
  uint32_t slot() const { return slot_; }
  uint32_t prefetch_position(int stream) const { return prefetch_[stream]; }
  void set_prefetch_position(int stream, uint32_t p) { prefetch_[stream] = p; }

  // The coverage level; a cell without one covers its own square.
  int GetLevel() const;
  // (x, y) at the dataset's tiling level.
  bool ContainsGridPoint(int32_t x, int32_t y) const;
  bool GetRegionBlob(int i, int* kind, const uint8_t** begin, const uint8_t** end);
  bool GetHeaderBlob(const uint8_t** begin, const uint8_t** end);
  const RCellSmallData& GetSmallData();
  // A node number of this cell as (node index, packed cell id); an external
  // reference that cannot be read or leaves the grid gives (-1, kNoCell).
  NodeRef ResolveNodeRef(uint32_t node_number);

  const NodeRecord* Node(uint32_t i) { return static_cast<const NodeRecord*>(nodes_.Get(i)); }
  // Starts fetching what walking the arcs of node i reads first (its record
  // and reverse-index heads) when that is loaded already; loads nothing.
  void PrefetchNode(uint32_t i) const {
    const void* record = nodes_.Peek(i);
    if (record == nullptr) return;
    __builtin_prefetch(record);
    if (const std::array<uint32_t, 2>* heads = ReverseHeads(i)) __builtin_prefetch(heads);
  }
  const SegmentRecord* Segment(uint32_t i) {
    return static_cast<const SegmentRecord*>(segments_.Get(i));
  }
  // The pair member that owns the type-22 notes: the twin for a segment with
  // the twin flag, else the segment itself; -1 when it cannot be read.
  int64_t CanonicalSegmentIndex(uint32_t i);
  // Appends polyline p's points; nothing when it cannot be read.
  void FindPolyline(uint32_t p, std::vector<LatLngE5>* points);

  // Reverse arc index: arcs stored at nodes of blocks 0..b naming nodes of
  // the blocks first covered now. The lists of a covered block are laid out
  // when that block is asked for, so that blocks the index covers but no
  // walk reaches cost only the reading of their arcs.
  void BuildReverseIndex(uint32_t b) {
    if (b < reverse_laid_out_.size() && reverse_laid_out_[b] != 0) return;
    GrowReverseIndex(b);
  }
  // The first entry naming `node` that a walk in `direction` takes: arcs
  // stored as incoming at their owner for direction 0, as outgoing for 1.
  // Each direction has a list of its own, so that a walk never visits the
  // entries of the other (and never reads their owners' records). Answers
  // for the nodes of blocks asked of BuildReverseIndex.
  uint32_t ReverseHead(uint32_t node, uint32_t direction) const {
    const std::array<uint32_t, 2>* heads = ReverseHeads(node);
    return heads != nullptr ? (*heads)[direction & 1] : kNone32;
  }
  const ReverseArcEntry& ReverseEntry(uint32_t e) const { return reverse_entries_[e]; }

  LazyBlockTable& attribute_words() { return attribute_words_; }
  LazyBlockTable& arc_words() { return arc_words_; }
  LazyBlockTable& nodes() { return nodes_; }
  LazyBlockTable& note_bytes() { return note_bytes_; }
  LazyBlockTable& note_lists() { return note_lists_; }
  LazyBlockTable& segments() { return segments_; }
  LazyBlockTable& polyline_countries() { return polyline_countries_; }
  LazyBlockTable& external_refs() { return external_refs_; }
  LazyBlockTable& feature_ids() { return feature_ids_; }
  LazyBlockTable& polyline_groups() { return polyline_groups_; }

  // Keeps the first failure in the graph.
  void KeepError(int code, int logged_code);

 private:
  static const void* DecodeNodes(RCell* cell, const uint8_t* bytes, uint32_t length, uint32_t count,
                                 uint32_t block);
  static const void* DecodeSegments(RCell* cell, const uint8_t* bytes, uint32_t length,
                                    uint32_t count, uint32_t block);
  static const void* DecodeExternalRefs(RCell* cell, const uint8_t* bytes, uint32_t length,
                                        uint32_t count, uint32_t block);
  static const void* DecodePolylineGroups(RCell* cell, const uint8_t* bytes, uint32_t length,
                                          uint32_t count, uint32_t block);
  // False (and code 2 kept) when block b has no slot in the decoded arrays.
  bool HasDecodedSlot(uint32_t b);
  // Block b's records in `slots`, decoded by `decode` on first use.
  template <typename Record, typename Decode>
  const void* DecodeOnce(std::vector<std::unique_ptr<Record[]>>* slots, uint32_t b, uint32_t count,
                         Decode decode);
  // Block i of `region` as a byte range of its slice.
  bool BlobOf(const MemoryRegionProto& region, int i, const uint8_t** begin, const uint8_t** end);

  const RCellHeader* header_;
  GlobalRGraph* graph_;
  uint32_t id_;
  int tiling_level_;
  uint32_t local_node_count_;
  int leading_node_blocks_;
  uint32_t slot_;
  uint32_t prefetch_[2] = {0, 0};

  LazyBlockTable attribute_words_;
  LazyBlockTable arc_words_;
  LazyBlockTable nodes_;
  LazyBlockTable note_bytes_;
  LazyBlockTable note_lists_;
  LazyBlockTable segments_;
  LazyBlockTable polyline_countries_;
  LazyBlockTable external_refs_;
  LazyBlockTable feature_ids_;
  LazyBlockTable polyline_groups_;

  std::unique_ptr<RCellSmallData> small_data_;

  // An arc of a read node block naming a node the index does not cover yet:
  // its list within the named node's block, (node - block start) * 2 + walk
  // direction, its owner and its record.
  struct PendingReverseArc {
    uint32_t list;
    uint32_t owner;
    const uint8_t* arc;
  };
  // Covers blocks up to b when they are not yet, then lays out b's lists.
  void GrowReverseIndex(uint32_t b);
  // Adds the arcs of `block` naming nodes from `first_uncovered` on to the
  // pending arcs of their blocks; false when the block cannot be read.
  bool ReadPendingReverseArcs(uint32_t block, uint32_t first_uncovered);
  // Lays out the lists of covered block b from its pending arcs.
  void LayOutReverseLists(uint32_t b);

  // The heads of `node`, or null when it has none: indexed by node while the
  // heads are dense, else through the base of its block.
  const std::array<uint32_t, 2>* ReverseHeads(uint32_t node) const {
    if (reverse_heads_dense_) return node < reverse_heads_.size() ? &reverse_heads_[node] : nullptr;
    const uint32_t b = nodes_.BlockOf(node);
    if (b >= reverse_head_base_.size() || reverse_head_base_[b] == kNone32) return nullptr;
    return &reverse_heads_[reverse_head_base_[b] + (node - nodes_.records_before(b))];
  }

  uint32_t reverse_progress_ = 0;
  // Nodes of the covered blocks 0 .. reverse_progress_ - 1, as their counts
  // name them.
  uint32_t reverse_covered_ = 0;
  std::vector<ReverseArcEntry> reverse_entries_;
  // Per node block: whether its arcs have been read (each block's arcs are
  // decoded once however far the index grows), the arcs naming its nodes
  // that are not laid out yet (in the order read), and whether its lists
  // are laid out. A block's pending arcs stop growing once it is covered.
  std::vector<bool> reverse_block_read_;
  std::vector<std::vector<PendingReverseArc>> pending_reverse_arcs_;
  std::vector<uint8_t> reverse_laid_out_;
  // LayOutReverseLists' list starts, kept from block to block.
  std::vector<uint32_t> reverse_list_starts_;
  // Per node, the head of its list for each walk direction; a list's
  // entries lie one after the other. The heads of block b start at
  // reverse_head_base_[b] (kNone32 until b is laid out). While the covered
  // blocks that do not decode name at most kMaxUnbackedHeads nodes, the heads
  // are dense: one per covered node, at the node's own index. Past that the
  // header names nodes no block holds, and the heads of each block laid out
  // from then on are appended: only blocks whose records decoded are laid
  // out, so the heads never outgrow the nodes the blocks hold (plus the
  // dense slack), whatever counts the header names.
  static constexpr uint32_t kOutgoingWalk = 0;
  static constexpr uint32_t kIncomingWalk = 1;
  static constexpr uint32_t kMaxUnbackedHeads = 1 << 16;
  std::vector<std::array<uint32_t, 2>> reverse_heads_;
  std::vector<uint32_t> reverse_head_base_;
  bool reverse_heads_dense_ = true;

  // One slot per block of the arc-word region, filled on first decode.
  size_t decoded_slots_ = 0;
  std::vector<std::unique_ptr<NodeRecord[]>> decoded_nodes_;
  std::vector<std::unique_ptr<SegmentRecord[]>> decoded_segments_;
  std::vector<std::unique_ptr<ExternalRefRecord[]>> decoded_external_refs_;
  // A polyline-group block's groups and, per group, the number of polylines
  // up to and including it, so that a lookup finds its group by bisection.
  struct DecodedPolylineGroups {
    std::vector<PolylineGroup> groups;
    std::vector<uint64_t> ends;
  };
  std::vector<std::unique_ptr<DecodedPolylineGroups>> decoded_polyline_groups_;
};

// The square a cell covers on the level-15 grid, half open.
struct CellRect {
  int32_t x0 = 0;
  int32_t y0 = 0;
  int32_t x1 = 0;
  int32_t y1 = 0;
  static CellRect FromCellId(const RCell& cell);
  bool operator==(const CellRect& o) const {
    return x0 == o.x0 && y0 == o.y0 && x1 == o.x1 && y1 == o.y1;
  }
};

}  // namespace routing
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_ROUTING_STORE_RCELL_H_
