/*
 * Turns the routiles of a cell, or one snaptile, into encrypted slices in the data sinks and a
 * header that locates them. The public builders fill the header first, because the converter reads
 * the level, cell coordinates and block limits back from it. A modifier dictionary and a segment
 * map are built over the whole cell; then, per table group and block number, one slice buffer is
 * opened, filled by the table encoders and written out. Later tables store record numbers handed
 * out by earlier ones, so the encoding order matters. A failure leaves the header and sinks partly
 * filled.
 */
#include "offline/routing/store/rcell_converter.h"

#include <stdint.h>

#include <algorithm>
#include <map>
#include <utility>

#include "offline/common/compression/compression.h"
#include "offline/common/encryption/key_record.h"
#include "offline/common/encryption/random_key.h"
#include "offline/routing/store/cell_records.h"
#include "offline/routing/store/store_keys.h"

namespace carmo_vzd_offline {
namespace routing {

using common::kUnknown;

namespace {

// The largest uint32 is reserved: it reports an append that did not fit, and in segment records it
// stands for an absent note set. RecordIndexAt therefore never hands it out as a real index.
constexpr uint32_t kNoRecord = 4294967295u;
// WriteSlice casts these numbers straight to RCellSliceProto::Kind, so they have to stay equal to
// that enum's values.
constexpr int kCompressionZlib = 1;
constexpr int kCompressionXz = 2;

// record_size turns byte offsets into record numbers and sets the alignment; -1 marks a kind that
// BeginTable refuses. explicit_count makes EndBlock store the count it is given, for tables whose
// byte length does not tell how many records they hold.
struct KindInfo {
  int header_field;
  int record_size;
  bool explicit_count;
};
// Indexed by kind; kind 11 has no table.
constexpr KindInfo kKinds[kTableKindCount] = {
    {10, 4, false}, {7, 1, true},  {3, 4, false}, {4, 1, true},  {9, 1, false},
    {17, 1, true},  {8, 4, false}, {5, 1, true},  {6, 4, false}, {11, 16, false},
    {12, 1, false}, {0, -1, false}, {19, 1, false}};

// Bit 0 of these masks is an arc's access bit.
constexpr uint8_t kAccessMasks[16] = {0, 31, 15, 7, 3, 1, 30, 14, 6, 2, 28, 12, 4, 24, 8, 16};

// Dictionary size limits for arc classes 0, 1 and 2. A selector below the limit is a dictionary
// index; limit + n means n modifier words stored inline. For class 0, selectors 0 to 29 are
// indexes, 30 means no modifier and 31 one inline word.
constexpr uint32_t kDictionaryLimits[3] = {30, 62, 1016};

// Input whose parts contradict each other, as opposed to Overflow, which reports values too large
// for their encoded field.
Status Inconsistent() { return Status(kUnknown, 2024); }
Status Overflow() { return Status(kUnknown, 2030); }

// What the encoders need of one arc.
struct ArcValues {
  // Bit 0 of the access mask picked by int32_5; second_access is the same for int32_7 and stays
  // false when that field is absent.
  bool first_access = false;
  bool second_access = false;
  int modifiers = 0;
  int64_t cost = 0;            // field 3
  int64_t other_end = 0;       // field 1
  int64_t link = -1;           // -1 for none
  // The smallest arc form whose field widths hold the values; an arc left at -1 is refused later
  // by EncodeArc.
  int dictionary_class = -1;   // -1 for none
};

// Half open: 0 is accepted and bound itself is not. Taking int64 lets a negative int32 fail here
// instead of wrapping to a large unsigned value.
bool InRange(int64_t v, int64_t bound) { return v >= 0 && v < bound; }

// Validates an arc and brings it to the form that both BuildDictionary and EncodeArc use. The
// class tests here must match the kind tests in EncodeArc, or words would be counted for one arc
// form and looked up under the limit of another.
Status ComputeArcValues(const wendric::RoutileArc& arc, ArcValues* v) {
  const int f5 = arc.int32_5();
  if (f5 < 0 || f5 > 15) return Inconsistent();
  v->first_access = kAccessMasks[f5] & 1;
  v->second_access = false;
  if (arc.has_int32_7()) {
    if (arc.int32_7() < 0 || arc.int32_7() > 15) return Inconsistent();
    v->second_access = kAccessMasks[arc.int32_7()] & 1;
  }
  v->modifiers = arc.cost_modifiers_size();
  v->cost = arc.int32_3();
  v->other_end = arc.int32_1();
  // The two fields are alternative sources of one link number, so an arc may carry at most one of
  // them.
  if (arc.has_int32_6() && arc.has_int32_2()) return Inconsistent();
  if (arc.has_int32_6()) {
    if (arc.int32_6() < 1) return Inconsistent();
    // Stored one higher than the link: 1 gives link 0. Values below 1 are refused above, which
    // keeps -1 free to mean no link.
    v->link = int64_t{arc.int32_6()} - 1;
  } else if (arc.has_int32_2()) {
    // Shifted by 255, so int32_2 = -255 gives link 0 and int32_2 = 0 gives link 255. The sum is
    // taken in 64 bits so that a large int32 cannot overflow.
    v->link = int64_t{arc.int32_2()} + 255;
    if (v->link < 0) return Inconsistent();
  } else {
    v->link = -1;
  }
  v->dictionary_class = -1;
  // Tried from narrowest to widest. An arc with cost 300, other end 100, one modifier and no link
  // fails here because 300 is not below 256, and becomes class 1.
  if (v->modifiers <= 1 && v->link == -1 && InRange(v->cost, 256) && InRange(v->other_end, 65536)) {
    v->dictionary_class = 0;
  } else if (v->modifiers <= 1 && v->link < 262143 && InRange(v->cost, 16384) &&
             InRange(v->other_end, 262144)) {
    v->dictionary_class = 1;
  } else if (v->modifiers <= 7 && InRange(v->other_end, 1048576) && v->link <= 2097150 &&
             InRange(v->cost, 1048576)) {
    v->dictionary_class = 2;
  }
  return Status();
}

// The attribute word of a cost modifier.
Status PackModifier(const wendric::RoutileCostModifier& m, uint32_t* word) {
  // The packed word has room for a flag, a type and an integer value only, so a modifier with a
  // float cannot be represented and fails the conversion.
  if (m.has_float_3()) return Status(kUnknown, 0);
  if (!AttributeValueFits(m.int32_2())) return Overflow();
  *word = MakeAttributeWord(m.bool_4() ? 1 : 0, static_cast<uint32_t>(m.int32_1()), m.int32_2());
  return Status();
}

// An empty node: no arcs, values 0.
const wendric::RoutileNode& EmptyNode() { return wendric::RoutileNode::default_instance(); }

// The node data for segment i. Callers loop over segments, and there may be fewer nodes with data
// than segments; the first cost model's int32_1, when there is one, gives that number. Past it the
// shared empty node is returned, so those segments still get a node record with no arcs.
const wendric::RoutileNode& NodeOf(const wendric::Routile& r, int i) {
  const int with_data = r.cost_models_size() > 0 ? r.cost_models(0).int32_1() : r.nodes_size();
  if (i >= with_data || i >= r.nodes_size()) return EmptyNode();
  return r.nodes(i);
}

// Holds the state of one conversion. The dictionary, segment map and running totals accumulate
// over the cell, so an instance serves for a single Convert or ConvertSnaptile call.
class RCellConverter {
 public:
  RCellConverter(int roots_relation, const std::vector<DataSink*>& sinks, RCellHeader* header)
      : roots_relation_(roots_relation), sinks_(sinks), header_(header) {}

  Status Convert(const wendric::RoutilesForCell& routiles, int block_count);
  Status ConvertSnaptile(const wendric::Snaptile& snaptile);

 private:
  // ---- Table writer ----
  Status BeginSlice(int file_index, int compression);
  Status BeginTable(int kind);
  uint32_t AppendBytes(const std::string& bytes, uint32_t records);
  Status EndBlock(uint32_t records);
  Status FinishSlice();
  // Compresses and encrypts *bytes in place, so the caller's buffer no longer holds the plain
  // records afterwards.
  Status WriteSlice(std::string* bytes, int file_index, int compression);
  Status AttachFileKeys();
  uint32_t RecordIndexAt(size_t offset) const;

  // ---- Per-kind encoders ----
  Status EncodeDictionary(const wendric::Routile& r);
  Status EncodeExternalRefs(const wendric::Routile& r);
  Status EncodeArcs(const wendric::Routile& r);
  Status EncodeNodes(const wendric::Routile& r);
  Status EncodeNotes(const wendric::Routile& r);
  Status EncodePolylines(const wendric::Routile& r);
  Status EncodeNoteSets(const wendric::Routile& r);
  Status EncodeSegments(const wendric::Routile& r);
  Status EncodeCountries(const wendric::Routile& r);
  Status EncodeFeatureIds(const wendric::Routile& r);
  Status EncodeRawBytes(const wendric::Routile& r);
  Status RunEncoder(int kind, const wendric::Routile& r);

  Status BuildDictionary(const wendric::RoutilesForCell& routiles);
  Status BuildSegmentMap(const wendric::RoutilesForCell& routiles);
  Status EncodeArc(const wendric::RoutileArc& arc, std::string* out);

  int roots_relation_;
  // A reference to the caller's vector, which must outlive the converter; the header is likewise
  // borrowed.
  const std::vector<DataSink*>& sinks_;
  RCellHeader* header_;

  // The open slice and table.
  bool slice_open_ = false;
  int slice_file_index_ = 0;
  int slice_compression_ = 0;
  // The number the open slice will have in the header. It is taken before the slice is added, so
  // nothing else may add slices between BeginSlice and WriteSlice.
  int slice_index_ = 0;
  std::string buffer_;
  int open_kind_ = -1;
  size_t block_start_ = 0;
  // Records of the open table in its earlier blocks, which makes record numbers run on through the
  // whole cell.
  uint64_t records_before_ = 0;
  bool file_keys_attached_ = false;

  // Cell-wide state.
  int level_ = 0;
  int cell_x_ = 0;
  std::vector<uint32_t> dictionary_;
  std::map<uint32_t, uint32_t> dictionary_index_;
  // (shared segment index, reversed) of each unlinked segment to its cell-wide segment number.
  std::map<std::pair<int32_t, bool>, uint32_t> segment_map_;
  std::string small_data_;
  // Set once a routile has been encoded in the current group. Until then EncodeDictionary and
  // EncodeNotes still have to write the data that appears once per cell.
  bool wrote_once_tables_ = false;
  int shared_segments_ = 0;
  // Compared with shared_segments_ at the end of Convert: feature ids must exist for all shared
  // segments or for none.
  int feature_ids_ = 0;
  // Per routile, filled by the note and note-set encoders.
  std::vector<int64_t> note_records_;
  // First list word of each note set of the current routile, indexed like its note_sets.
  std::vector<uint32_t> note_set_records_;
};

// ---- Table writer -----------------------------------------------------------

Status RCellConverter::BeginSlice(int file_index, int compression) {
  slice_open_ = true;
  slice_file_index_ = file_index;
  slice_compression_ = compression;
  slice_index_ = header_->slices_size();
  buffer_.clear();
  return Status();
}

// Opens a block of table `kind` at the end of the slice buffer. The previous block must have been
// closed with EndBlock, since the loop below pairs each block start with its end.
Status RCellConverter::BeginTable(int kind) {
  if (!slice_open_ || kind < 0 || kind >= kTableKindCount || kKinds[kind].record_size < 0) {
    return Status(kUnknown, 2000);
  }
  const int size = kKinds[kind].record_size;
  // Tables share one buffer, so a table of 4- or 16-byte records may follow one of odd length. The
  // padding goes in before the block start is recorded and so belongs to no block.
  const size_t align = size == 1 ? 1 : size == 2 ? 2 : 4;
  while (buffer_.size() % align != 0) buffer_.push_back('\0');
  if (buffer_.size() > UINT32_MAX) return Overflow();
  MemoryRegionProto* region = MutableTableRegion(header_, kind);
  records_before_ = 0;
  // Counts earlier records from byte lengths. Blocks of 40 and 20 bytes with 4-byte records give
  // 15, so the first record of the new block is number 15.
  for (int i = 0; i < region->block_start_size(); ++i) {
    records_before_ += (region->block_end(i) - region->block_start(i)) / size;
  }
  region->add_block_start(static_cast<uint32_t>(buffer_.size()));
  open_kind_ = kind;
  block_start_ = buffer_.size();
  return Status();
}

// Cell-wide number of the record at a buffer offset. With 15 records before, a block starting at
// 100 and 4-byte records, offset 108 is record 17. For tables of record size 1 the number is a
// byte position.
uint32_t RCellConverter::RecordIndexAt(size_t offset) const {
  const uint64_t index =
      records_before_ + (offset - block_start_) / static_cast<uint64_t>(kKinds[open_kind_].record_size);
  return index >= kNoRecord ? kNoRecord : static_cast<uint32_t>(index);
}

// Appends whole records; the index of the first one.
uint32_t RCellConverter::AppendBytes(const std::string& bytes, uint32_t /*records*/) {
  const uint32_t index = RecordIndexAt(buffer_.size());
  // Both limits are checked before anything is appended, so a refused append leaves the buffer
  // unchanged.
  if (index == kNoRecord || buffer_.size() + bytes.size() > UINT32_MAX) return kNoRecord;
  buffer_.append(bytes);
  return index;
}

// Closes the open block and records its end, its slice and, for kinds that keep one, its count.
// Clearing open_kind_ makes a second EndBlock without BeginTable fail.
Status RCellConverter::EndBlock(uint32_t records) {
  if (open_kind_ < 0) return Status(kUnknown, 2000);
  if (buffer_.size() > UINT32_MAX) return Overflow();
  MemoryRegionProto* region = MutableTableRegion(header_, open_kind_);
  region->add_block_end(static_cast<uint32_t>(buffer_.size()));
  // Sources are written only once a slice other than 0 is involved. If block 0 lies in slice 0 and
  // block 1 in slice 1, the list is empty until block 1 closes; it is then padded with one 0 and
  // becomes 0, 1.
  if (slice_index_ > 0) {
    while (region->block_source_size() < region->block_end_size() - 1) region->add_block_source(0);
    region->add_block_source(slice_index_);
  }
  if (kKinds[open_kind_].explicit_count) region->add_block_count(static_cast<int32_t>(records));
  open_kind_ = -1;
  return Status();
}

Status RCellConverter::FinishSlice() {
  slice_open_ = false;
  // A slice without bytes is not added to the header, so the next BeginSlice gets the same slice
  // number again.
  if (buffer_.empty()) return Status();
  return WriteSlice(&buffer_, slice_file_index_, slice_compression_);
}

// Gives each sink one continuous encryptor and lists the keys in sink order, so that a slice's
// file index also selects its key. Runs before the first slice of a kSameRoot cell; keys already
// present in the header are an error.
Status RCellConverter::AttachFileKeys() {
  if (header_->bytes_16_size() > 0) return Status(kUnknown, 0);
  for (DataSink* sink : sinks_) {
    // A sink that already has an encryptor keeps it, so further cells written to the same sink
    // continue its key stream.
    if (sink->encryptor() == nullptr) {
      auto e = common::MakeRandomKeyCtrEncryptor(common::MakeZeroString(common::kCtrNonceBytes));
      if (!e.ok()) return common::MakeErrorStatus(std::move(e).status());
      // The sink may already hold data. Skipping that many bytes ties the key stream position to
      // the file offset, which WriteSlice checks before each slice.
      VZD_RETURN_IF_ERROR((*e)->Advance(static_cast<int64_t>(sink->size())));
      sink->set_encryptor(std::move(*e));
    }
    header_->add_bytes_16(sink->encryptor()->KeyInfo().key);
  }
  return Status();
}

// The steps depend on their order: compression first, then the checksum over the still unencrypted
// bytes, then encryption, and last the append, whose sink positions become the slice's offsets.
Status RCellConverter::WriteSlice(std::string* bytes, int f, int c) {
  if (f < 0 || f >= static_cast<int>(sinks_.size())) return Status(kUnknown, 2000);
  DataSink* sink = sinks_[f];
  RCellSliceProto* slice = header_->add_slices();
  if (f != 0) slice->set_file_index(f);
  bool compressed = false;
  if (static_cast<double>(bytes->size()) >= kMinCompressedSliceSize) {
    const std::string packed = c == kCompressionZlib
                                   ? common::ZlibCompress(bytes->data(), bytes->size())
                                   : common::XzCompress(bytes->data(), bytes->size(), 0);
    if (packed.empty()) return Status(kUnknown, 0);
    // Compression is kept only if it saves at least 500 bytes and 5 percent. 8000 to 7400 bytes
    // passes both; 20000 to 19200 saves 800 bytes but exceeds 19000, so it is stored uncompressed.
    // The min avoids unsigned wraparound when the packed form is larger.
    if (bytes->size() - std::min(packed.size(), bytes->size()) > 499 &&
        static_cast<double>(packed.size()) <= 0.95 * static_cast<double>(bytes->size())) {
      slice->set_kind(static_cast<RCellSliceProto::Kind>(c));
      // The uncompressed size has to be taken before *bytes is replaced by the packed data.
      slice->set_int64_5(static_cast<int64_t>(bytes->size()));
      *bytes = packed;
      compressed = true;
    }
  }
  // The checksum covers only slices stored uncompressed and is left out for kSeparateRoots.
  if (!compressed && roots_relation_ != kSeparateRoots) {
    slice->set_fixed32_6(common::Crc32(bytes->data(), bytes->size()));
  }
  // Length of what gets encrypted, which is the compressed length if compression was kept.
  const int64_t plain = static_cast<int64_t>(bytes->size());
  if (roots_relation_ == kSameRoot) {
    if (!file_keys_attached_) {
      VZD_RETURN_IF_ERROR(AttachFileKeys());
      file_keys_attached_ = true;
    }
    common::AdvanceableEncryptor* e = sink->encryptor();
    // The encryptor must stand exactly at the sink's end. Bytes appended to the sink without
    // advancing it would shift the key stream against the file offsets, so this is an error.
    if (e == nullptr || e->Position() != static_cast<int64_t>(sink->size())) {
      return Status(kUnknown, 0);
    }
    uint8_t* data = reinterpret_cast<uint8_t*>(&(*bytes)[0]);
    // Encrypts in place without changing the length, so file offsets and key stream positions
    // advance together.
    auto n = e->Encrypt(plain, data, plain, data);
    if (!n.ok()) return common::MakeErrorStatus(std::move(n).status());
    if (*n != plain) return Status(kUnknown, 0);
  } else {
    // The encryptor takes an int32 size, and the tag must fit on top of the data.
    if (plain > INT32_MAX - common::kGcmTagBytes) return Overflow();
    auto e = common::MakeRandomKeyGcmEncryptor(
        common::MakeZeroString(common::kGcmRecordNonceBytes), static_cast<int32_t>(plain));
    if (!e.ok()) return common::MakeErrorStatus(std::move(e).status());
    const int tag = (*e)->TagSize();
    // Makes room for the tag, which follows the encrypted data; `data` is taken after the resize
    // because the string may move.
    bytes->resize(static_cast<size_t>(plain + tag));
    uint8_t* data = reinterpret_cast<uint8_t*>(&(*bytes)[0]);
    auto n = (*e)->Encrypt(plain, data, plain + tag, data);
    if (!n.ok()) return common::MakeErrorStatus(std::move(n).status());
    if (*n != plain + tag) return Status(kUnknown, 0);
    // Here the key belongs to this one slice and is stored in its header entry, not in the
    // per-file key list.
    slice->set_bytes_7((*e)->KeyInfo().key);
  }
  const uint64_t start = sink->size();
  slice->set_start_offset(static_cast<int64_t>(start));
  VZD_RETURN_IF_ERROR(sink->Append(bytes->data(), static_cast<int64_t>(bytes->size())));
  slice->set_end_offset(static_cast<int64_t>(sink->size()));
  if (sink->size() - start != bytes->size()) return Status(kUnknown, 0);
  return Status();
}

// ---- Cell-wide preparation ----------------------------------------------------

Status RCellConverter::BuildDictionary(const wendric::RoutilesForCell& routiles) {
  // Counts how often each single-modifier word occurs, separately for each arc class. Arcs with no
  // modifier or several never use the dictionary and are skipped.
  std::map<uint32_t, uint64_t> counts[3];
  for (const wendric::Routile& r : routiles.routiles()) {
    for (int i = 0; i < r.segments_size(); ++i) {
      const wendric::RoutileNode& node = NodeOf(r, i);
      for (const auto* arcs : {&node.outgoing_arcs(), &node.incoming_arcs()}) {
        for (const wendric::RoutileArc& arc : *arcs) {
          if (arc.cost_modifiers_size() != 1) continue;
          ArcValues v;
          VZD_RETURN_IF_ERROR(ComputeArcValues(arc, &v));
          if (v.dictionary_class < 0) continue;
          uint32_t word = 0;
          VZD_RETURN_IF_ERROR(PackModifier(arc.cost_modifiers(0), &word));
          ++counts[v.dictionary_class][word];
        }
      }
    }
  }
  for (int k = 0; k < 3; ++k) {
    std::vector<std::pair<uint64_t, uint32_t>> by_count;
    for (const auto& c : counts[k]) by_count.emplace_back(c.second, c.first);
    // Most frequent first; equal counts by value.
    std::sort(by_count.begin(), by_count.end(), [](const auto& a, const auto& b) {
      return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    for (const auto& c : by_count) {
      // The limit applies to the whole dictionary, not to one class's share. If class 0 yields 10
      // words, class 1 may add up to 52 more, reaching 62. Short arcs can then also use any word
      // that landed below index 30.
      if (dictionary_.size() >= kDictionaryLimits[k]) break;
      if (dictionary_index_.count(c.second) > 0) continue;
      dictionary_index_[c.second] = static_cast<uint32_t>(dictionary_.size());
      dictionary_.push_back(c.second);
    }
  }
  return Status();
}

// Numbers the segments through all routiles in the order EncodeSegments writes them. If the first
// routile has 3 segments, segment 2 of the second is number 5. Two unlinked segments with the same
// key would make a link ambiguous and are refused.
Status RCellConverter::BuildSegmentMap(const wendric::RoutilesForCell& routiles) {
  uint32_t running = 0;
  for (const wendric::Routile& r : routiles.routiles()) {
    for (const wendric::RoutileSegment& s : r.segments()) {
      if (s.int32_2() == -1) {
        const auto key = std::make_pair(s.shared_segment_index(), s.reversed());
        if (!segment_map_.emplace(key, running).second) return Inconsistent();
      }
      ++running;
    }
  }
  return Status();
}

// ---- Encoders -------------------------------------------------------------------

Status RCellConverter::EncodeDictionary(const wendric::Routile&) {
  // The dictionary goes into the block of the first routile only; later blocks of this table stay
  // empty.
  if (wrote_once_tables_) return Status();
  std::string words;
  for (uint32_t w : dictionary_) AppendWord(&words, w);
  if (AppendBytes(words, static_cast<uint32_t>(dictionary_.size())) == kNoRecord) return Overflow();
  return Status();
}

Status RCellConverter::EncodeExternalRefs(const wendric::Routile& r) {
  std::vector<ExternalRefRecord> refs;
  const int64_t side = int64_t{1} << level_;
  for (const wendric::RoutileExternalRef& ref : r.external_refs()) {
    // The grid wraps in x, so the shorter way round is stored. At level 3 (side 8), from x = 7 to
    // x = 0 the difference -7 becomes 1; from 0 to 7 it is 7, which is at least 4 and becomes -1.
    int64_t dx = ((int64_t{ref.cell_id().x()} - cell_x_) % side + side) % side;
    // At level 0 side / 2 is 0, and without the level test the only possible dx, 0, would turn
    // into -1.
    if (level_ > 0 && dx >= side / 2) dx -= side;
    // No wrapping in y: the difference is stored as it is.
    const int64_t dy = int64_t{ref.cell_id().y()} -
                       header_->routile_cell_header().cell_id().y();
    if (dy < INT32_MIN || dy > INT32_MAX) return Overflow();
    refs.push_back(ExternalRefRecord{static_cast<uint32_t>(ref.node_index()),
                                     static_cast<int32_t>(dx), static_cast<int32_t>(dy)});
  }
  std::string bytes;
  EncodeExternalRefBlock(refs, &bytes);
  if (AppendBytes(bytes, static_cast<uint32_t>(refs.size())) == kNoRecord) return Overflow();
  return Status();
}

Status RCellConverter::EncodeArc(const wendric::RoutileArc& arc, std::string* out) {
  ArcValues v;
  VZD_RETURN_IF_ERROR(ComputeArcValues(arc, &v));
  int64_t dictionary_index = -1;
  if (v.modifiers == 1 && v.dictionary_class >= 0) {
    uint32_t word = 0;
    VZD_RETURN_IF_ERROR(PackModifier(arc.cost_modifiers(0), &word));
    auto it = dictionary_index_.find(word);
    // A word may sit in the dictionary beyond the reach of this arc's form. A class 0 arc whose
    // word has index 40 stores it inline with selector 31, while a class 1 arc uses selector 40.
    if (it != dictionary_index_.end() && it->second < kDictionaryLimits[v.dictionary_class]) {
      dictionary_index = it->second;
    }
  }
  // The selector for an arc form: the dictionary index, or the form's limit plus the number of
  // inline words. A long arc with 3 modifiers gets 1016 + 3 = 1019.
  auto code = [&](uint32_t limit) -> int64_t {
    return dictionary_index >= 0 ? dictionary_index : int64_t{limit} + v.modifiers;
  };
  // These casts may truncate, but the range tests below work on the 64-bit originals, and a record
  // is written only after one of them has passed.
  ArcToWrite w;
  w.other_end = static_cast<uint32_t>(v.other_end);
  w.cost = static_cast<uint32_t>(v.cost);
  w.first_access = v.first_access;
  w.second_access = v.second_access;
  w.shortcut = static_cast<int32_t>(v.link);
  ArcKind kind;
  if (v.modifiers <= 1 && v.link == -1 && InRange(v.cost, 256) && InRange(v.other_end, 65536) &&
      code(30) < 32) {
    kind = ArcKind::kShort;
    w.selector = static_cast<uint32_t>(code(30));
  } else if (v.modifiers <= 1 && v.link < 262143 && InRange(v.cost, 16384) &&
             InRange(v.other_end, 262144) && code(62) < 64) {
    kind = ArcKind::kMedium;
    w.selector = static_cast<uint32_t>(code(62));
  } else if (v.modifiers <= 7 && v.link < 2097151 && InRange(v.cost, 1048576) &&
             InRange(v.other_end, 1048576) && code(1016) < 1024) {
    kind = ArcKind::kLong;
    w.selector = static_cast<uint32_t>(code(1016));
  } else {
    return Overflow();
  }
  // Without a dictionary index the modifier words follow in the record itself, as many as the
  // selector announces.
  if (dictionary_index < 0) {
    for (const wendric::RoutileCostModifier& m : arc.cost_modifiers()) {
      uint32_t word;
      VZD_RETURN_IF_ERROR(PackModifier(m, &word));
      w.inline_words.push_back(word);
    }
  }
  if (!AppendArcRecord(kind, w, out)) return Overflow();
  return Status();
}

// Writes outgoing before incoming arcs, node by node. EncodeNodes stores just the two counts per
// node, so both have to walk the same nodes in the same order.
Status RCellConverter::EncodeArcs(const wendric::Routile& r) {
  std::string bytes;
  for (int i = 0; i < r.segments_size(); ++i) {
    const wendric::RoutileNode& node = NodeOf(r, i);
    for (const wendric::RoutileArc& arc : node.outgoing_arcs()) VZD_RETURN_IF_ERROR(EncodeArc(arc, &bytes));
    for (const wendric::RoutileArc& arc : node.incoming_arcs()) VZD_RETURN_IF_ERROR(EncodeArc(arc, &bytes));
  }
  if (AppendBytes(bytes, 0) == kNoRecord) return Overflow();
  return Status();
}

Status RCellConverter::EncodeNodes(const wendric::Routile& r) {
  std::vector<NodeToWrite> nodes;
  for (int i = 0; i < r.segments_size(); ++i) {
    const wendric::RoutileNode& node = NodeOf(r, i);
    nodes.push_back(NodeToWrite{static_cast<uint32_t>(node.outgoing_arcs_size()),
                                static_cast<uint32_t>(node.incoming_arcs_size()),
                                static_cast<uint32_t>(node.int32_3()), node.int32_4()});
  }
  std::string bytes;
  EncodeNodeBlock(nodes, &bytes);
  if (AppendBytes(bytes, static_cast<uint32_t>(nodes.size())) == kNoRecord) return Overflow();
  return Status();
}

Status RCellConverter::EncodeNotes(const wendric::Routile& r) {
  // The first routile's block starts with the countries of the whole cell, ahead of its own notes.
  if (!wrote_once_tables_) {
    // Written even without countries, so that no note record sits at offset 0.
    if (AppendBytes(small_data_, 0) == kNoRecord) return Overflow();
  }
  note_records_.clear();
  for (const wendric::RoutileNote& note : r.notes()) {
    // A note without bit 0 or without a type is dropped. Its -1 keeps note_records_ aligned with
    // the routile's notes, so that note sets can still index it.
    if ((note.int32_4() & 1) == 0 || !note.has_type()) {
      note_records_.push_back(-1);
      continue;
    }
    std::string record;
    VZD_RETURN_IF_ERROR(EncodeNoteRecord(note, &record));
    const uint32_t index = AppendBytes(record, 1);
    // The number shares a word with the continuation flag in the note lists, so it must fit the
    // mask and not merely 32 bits.
    if (index == kNoRecord || index > kNoteOffsetMask) return Overflow();
    note_records_.push_back(index);
  }
  return Status();
}

// Turns each set into a run of words with kNoteListMore on all but the last. Notes numbered 5, 9
// and 12 become 5 with the flag, 9 with the flag, and 12. Relies on EncodeNotes having run for the
// same routile.
Status RCellConverter::EncodeNoteSets(const wendric::Routile& r) {
  note_set_records_.clear();
  for (const wendric::RoutileNoteSet& set : r.note_sets()) {
    std::vector<uint32_t> notes;
    for (int32_t i : set.note_indices()) {
      if (i < 0 || i >= static_cast<int32_t>(note_records_.size())) return Inconsistent();
      if (note_records_[i] >= 0) notes.push_back(static_cast<uint32_t>(note_records_[i]));
    }
    std::string words;
    // A set that is empty or lost all its notes still gets one word, so it has a record number to
    // refer to.
    if (notes.empty()) AppendWord(&words, kEmptyNoteList);
    for (size_t k = 0; k < notes.size(); ++k) {
      AppendWord(&words, notes[k] | (k + 1 < notes.size() ? kNoteListMore : 0u));
    }
    const uint32_t index = AppendBytes(words, static_cast<uint32_t>(words.size() / 4));
    if (index == kNoRecord) return Overflow();
    note_set_records_.push_back(index);
  }
  return Status();
}

Status RCellConverter::EncodeSegments(const wendric::Routile& r) {
  // Maps a set index of this routile to its cell-wide list number. -1 means no set and is passed
  // on as kNoRecord; any other index outside the routile's sets makes the caller fail.
  auto note_set = [&](int32_t i, uint32_t* out) -> bool {
    if (i == -1) {
      *out = kNoRecord;
      return true;
    }
    if (i < 0 || i >= static_cast<int32_t>(note_set_records_.size())) return false;
    *out = note_set_records_[i];
    return true;
  };
  std::vector<SegmentRecord> records;
  for (const wendric::RoutileSegment& s : r.segments()) {
    int32_t link = -1;
    if (s.int32_2() < -1) return Inconsistent();
    // Only the sign of int32_2 counts here; the partner is found by its key in the segment map. A
    // linked segment may not carry int32_6 itself, because readers take those notes from the
    // partner.
    if (s.int32_2() >= 0) {
      if (s.has_int32_6()) return Status(kUnknown, 0);
      auto it = segment_map_.find(std::make_pair(s.shared_segment_index(), s.reversed()));
      if (it == segment_map_.end()) return Status(kUnknown, 0);
      link = static_cast<int32_t>(it->second);
    }
    uint32_t notes_1, notes_22, notes_other;
    if (!note_set(s.int32_5(), &notes_1) || !note_set(s.int32_6(), &notes_22) ||
        !note_set(s.int32_7(), &notes_other)) {
      return Inconsistent();
    }
    records.push_back(MakeSegmentRecord(s.reversed(), s.bool_8(),
                                        static_cast<uint32_t>(s.shared_segment_index()), link,
                                        notes_1, static_cast<int32_t>(notes_22), notes_other));
  }
  std::string bytes;
  EncodeSegmentBlock(records, &bytes);
  if (AppendBytes(bytes, static_cast<uint32_t>(records.size())) == kNoRecord) return Overflow();
  return Status();
}

Status RCellConverter::EncodePolylines(const wendric::Routile& r) {
  std::vector<const wendric::RoutileMultiPolyline*> groups;
  for (const wendric::RoutileMultiPolyline& g : r.multi_polylines()) groups.push_back(&g);
  std::string bytes;
  EncodePolylineGroupBlock(groups, &bytes);
  if (AppendBytes(bytes, static_cast<uint32_t>(groups.size())) == kNoRecord) return Overflow();
  return Status();
}

Status RCellConverter::EncodeCountries(const wendric::Routile& r) {
  std::string words;
  for (const wendric::RoutileSharedSegment& s : r.shared_segments()) {
    if (s.country_index() < 0 || s.country_index() > 15) return Overflow();
    AppendWord(&words, MakeCountryRecord(static_cast<uint32_t>(s.country_index())));
  }
  // Added up over the routiles for the comparison with feature_ids_ at the end of Convert.
  shared_segments_ += r.shared_segments_size();
  if (AppendBytes(words, 0) == kNoRecord) return Overflow();
  return Status();
}

Status RCellConverter::EncodeFeatureIds(const wendric::Routile& r) {
  std::string bytes;
  for (const wendric::RoutileSharedSegment& s : r.shared_segments()) {
    // Skipping a segment leaves no gap in the table, which would shift the later ids. Convert
    // therefore rejects a cell where just some segments have one.
    if (!s.has_feature_id()) continue;
    for (uint64_t v : {s.feature_id().fixed64_1(), s.feature_id().fixed64_2()}) {
      // Each id is 16 bytes: two 64-bit values, the low word of each first.
      AppendWord(&bytes, static_cast<uint32_t>(v));
      AppendWord(&bytes, static_cast<uint32_t>(v >> 32));
    }
    ++feature_ids_;
  }
  if (AppendBytes(bytes, 0) == kNoRecord) return Overflow();
  return Status();
}

Status RCellConverter::EncodeRawBytes(const wendric::Routile& r) {
  if (AppendBytes(r.bytes_8(), 0) == kNoRecord) return Overflow();
  return Status();
}

Status RCellConverter::RunEncoder(int kind, const wendric::Routile& r) {
  switch (kind) {
    case kArcDictionaryTable: return EncodeDictionary(r);
    case kExternalRefTable: return EncodeExternalRefs(r);
    case kArcTable: return EncodeArcs(r);
    case kNodeTable: return EncodeNodes(r);
    case kNoteByteTable: return EncodeNotes(r);
    case kPolylineGroupTable: return EncodePolylines(r);
    case kNoteListTable: return EncodeNoteSets(r);
    case kSegmentTable: return EncodeSegments(r);
    case kPolylineCountryTable: return EncodeCountries(r);
    case kFeatureIdTable: return EncodeFeatureIds(r);
    case kRawBytesTable: return EncodeRawBytes(r);
    default: return Status(kUnknown, 2000);
  }
}

// The record count of the block just encoded, for the kinds that keep one.
uint32_t BlockRecordCount(int kind, const wendric::Routile* r) {
  // A block number without a routile has empty tables, so its count is 0.
  if (r == nullptr) return 0;
  switch (kind) {
    case kExternalRefTable: return static_cast<uint32_t>(r->external_refs_size());
    // Counts segments, not nodes, because EncodeNodes writes one record per segment, including the
    // empty ones.
    case kNodeTable: return static_cast<uint32_t>(r->segments_size());
    case kPolylineGroupTable: return static_cast<uint32_t>(r->multi_polylines_size());
    case kSegmentTable: return static_cast<uint32_t>(r->segments_size());
    default: return 0;
  }
}

// Tables that are written together into one slice per block number.
struct TableGroup {
  bool core;  // group A: may go to file 1
  std::vector<int> kinds;
};

// Built once on first use.
const std::vector<TableGroup>& LayoutTable() {
  // The order inside a group matters: note bytes come before note lists, and those before
  // segments, since each encoder stores record numbers left by the one before it.
  static const std::vector<TableGroup>* layout = new std::vector<TableGroup>{
      {true, {kArcDictionaryTable, kExternalRefTable, kArcTable, kNodeTable}},
      {false,
       {kNoteByteTable, kNoteListTable, kSegmentTable, kPolylineGroupTable, kPolylineCountryTable,
        kFeatureIdTable, kRawBytesTable}}};
  return *layout;
}

Status RCellConverter::Convert(const wendric::RoutilesForCell& cell, int block_count) {
  if (block_count < 0 || block_count > kMaxBlockCount) return Status(kUnknown, 2000);
  const wendric::RoutileCellHeader& ch = header_->routile_cell_header();
  level_ = ch.level();
  cell_x_ = ch.cell_id().x();
  for (const wendric::Routile& r : cell.routiles()) {
    const int nodes = r.cost_models_size() > 0 ? r.cost_models(0).int32_1() : r.nodes_size();
    // The encoders loop over segments, so nodes beyond them would be dropped without notice.
    if (nodes > r.segments_size()) return Inconsistent();
  }
  VZD_RETURN_IF_ERROR(BuildDictionary(cell));
  RCellSmallData small;
  for (const wendric::Routile& r : cell.routiles()) {
    for (const wendric::RoutileCountry& c : r.countries()) *small.add_countries() = c;
  }
  AppendLengthPrefixedMessage(small, &small_data_);
  VZD_RETURN_IF_ERROR(BuildSegmentMap(cell));

  for (const TableGroup& group : LayoutTable()) {
    int next = 0;
    wrote_once_tables_ = false;
    // Handles every block number, with or without a routile, so that block b of any table belongs
    // to block number b. The routiles must come in rising block_number order; `next` advances only
    // on a match.
    for (int b = 0; b < block_count; ++b) {
      const wendric::Routile* r = nullptr;
      if (next < cell.routiles_size() && cell.routiles(next).header().block_number() == b) {
        r = &cell.routiles(next++);
      }
      // Only core tables of the first second_file_block_count blocks go to file 1. Blocks without
      // a routile produce no bytes, so they stay with file 0.
      const int file = group.core && r != nullptr && b < ch.second_file_block_count() ? 1 : 0;
      VZD_RETURN_IF_ERROR(
          BeginSlice(file, b < ch.zlib_block_count() ? kCompressionZlib : kCompressionXz));
      for (int kind : group.kinds) {
        VZD_RETURN_IF_ERROR(BeginTable(kind));
        if (r != nullptr) VZD_RETURN_IF_ERROR(RunEncoder(kind, *r));
        VZD_RETURN_IF_ERROR(EndBlock(BlockRecordCount(kind, r)));
      }
      if (r != nullptr) wrote_once_tables_ = true;
      VZD_RETURN_IF_ERROR(FinishSlice());
    }
    // Fails if a routile was never reached: its block number is out of order, repeated, or not
    // below block_count.
    if (next != cell.routiles_size()) return Inconsistent();
  }
  if (feature_ids_ > 0 && feature_ids_ != shared_segments_) return Inconsistent();
  // Checks that every cell table ended up with one closed block per block number. The snaptile
  // table is not part of a converted cell and is left out.
  for (int kind = 0; kind <= kRawBytesTable; ++kind) {
    const MemoryRegionProto* region = TableRegion(*header_, kind);
    if (region->block_start_size() != block_count || region->block_end_size() != block_count) {
      return Status(kUnknown, 2000);
    }
  }
  return Status();
}

// Stores the serialized message as a single block in file 0, without dictionary or segment map.
Status RCellConverter::ConvertSnaptile(const wendric::Snaptile& snaptile) {
  VZD_RETURN_IF_ERROR(BeginSlice(0, kCompressionXz));
  VZD_RETURN_IF_ERROR(BeginTable(kSnaptileTable));
  if (AppendBytes(snaptile.SerializeAsString(), 0) == kNoRecord) return Overflow();
  VZD_RETURN_IF_ERROR(EndBlock(0));
  return FinishSlice();
}

// Ids and sinks must pair up one to one, since slices name a file by its index in both lists. The
// header is appended to, so it should arrive empty.
Status PrepareHeader(const std::vector<std::string>& ids, const std::vector<bool>& read_ahead,
                     const std::vector<DataSink*>& sinks, RCellHeader* header) {
  if (header == nullptr || ids.empty() || sinks.size() != ids.size()) return Status(kUnknown, 2000);
  for (DataSink* s : sinks) {
    if (s == nullptr) return Status(kUnknown, 2000);
  }
  for (const std::string& id : ids) header->add_data_file_ids(id);
  for (bool f : read_ahead) header->add_bool_14(f);
  header->set_version(kConvertedCellFormat);
  return Status();
}

}  // namespace

// ---- Table descriptions -----------------------------------------------------------

MemoryRegionProto* MutableTableRegion(RCellHeader* h, int kind) {
  switch (kind) {
    case kArcDictionaryTable: return h->mutable_arc_attribute_table();
    case kExternalRefTable: return h->mutable_external_ref_table();
    case kArcTable: return h->mutable_region_3();
    case kNodeTable: return h->mutable_node_table();
    case kNoteByteTable: return h->mutable_region_9();
    case kPolylineGroupTable: return h->mutable_region_17();
    case kNoteListTable: return h->mutable_region_8();
    case kSegmentTable: return h->mutable_segment_table();
    case kPolylineCountryTable: return h->mutable_region_6();
    case kFeatureIdTable: return h->mutable_region_11();
    case kRawBytesTable: return h->mutable_region_12();
    case kSnaptileTable: return h->mutable_stored_snaptile();
    default: return nullptr;
  }
}

const MemoryRegionProto* TableRegion(const RCellHeader& h, int kind) {
  switch (kind) {
    case kArcDictionaryTable: return &h.arc_attribute_table();
    case kExternalRefTable: return &h.external_ref_table();
    case kArcTable: return &h.region_3();
    case kNodeTable: return &h.node_table();
    case kNoteByteTable: return &h.region_9();
    case kPolylineGroupTable: return &h.region_17();
    case kNoteListTable: return &h.region_8();
    case kSegmentTable: return &h.segment_table();
    case kPolylineCountryTable: return &h.region_6();
    case kFeatureIdTable: return &h.region_11();
    case kRawBytesTable: return &h.region_12();
    case kSnaptileTable: return &h.stored_snaptile();
    default: return nullptr;
  }
}

// Unlike the encoders, accepts any number: -1 comes back both for a kind out of range and for one
// without a table.
int TableRecordSize(int kind) {
  return kind >= 0 && kind < kTableKindCount ? kKinds[kind].record_size : -1;
}
bool TableHasExplicitCount(int kind) {
  return kind >= 0 && kind < kTableKindCount && kKinds[kind].explicit_count;
}

Status BuildRCell(const wendric::RoutilesForCell& routiles, int block_count, int roots_relation,
                  const std::vector<std::string>& ids, const std::vector<bool>& read_ahead,
                  const std::vector<DataSink*>& sinks, RCellHeader* header) {
  VZD_RETURN_IF_ERROR(PrepareHeader(ids, read_ahead, sinks, header));
  if (!routiles.has_header()) return Status(kUnknown, 0);
  *header->mutable_routile_cell_header() = routiles.header();
  const wendric::RoutileCellHeader& h = routiles.header();
  VZD_RETURN_IF_ERROR(CheckCellCoords(h.cell_id().x(), h.cell_id().y(), h.level()));
  // Created only after the routile header has been copied and its coordinates checked, because
  // Convert reads the level, cell position and block limits from `header`.
  RCellConverter converter(roots_relation, sinks, header);
  return converter.Convert(routiles, block_count);
}

Status BuildSnaptileRCell(const wendric::Snaptile& snaptile, int roots_relation,
                          const std::vector<std::string>& ids,
                          const std::vector<bool>& read_ahead,
                          const std::vector<DataSink*>& sinks, RCellHeader* header) {
  VZD_RETURN_IF_ERROR(PrepareHeader(ids, read_ahead, sinks, header));
  if (!snaptile.has_header()) return Status(kUnknown, 0);
  const wendric::SnaptileHeader& s = snaptile.header();
  // A snaptile has no routile header of its own, so one is assembled from its fields. Both block
  // limits are 0 because its single slice uses file 0 and xz.
  wendric::RoutileCellHeader* h = header->mutable_routile_cell_header();
  h->mutable_cell_id()->set_x(s.id().x());
  h->mutable_cell_id()->set_y(s.id().y());
  h->set_level(s.level());
  h->set_coverage_level(s.coverage_level());
  h->set_local_node_count(s.local_node_count());
  h->set_second_file_block_count(0);
  h->set_zlib_block_count(0);
  VZD_RETURN_IF_ERROR(CheckCellCoords(s.id().x(), s.id().y(), s.level()));
  RCellConverter converter(roots_relation, sinks, header);
  return converter.ConvertSnaptile(snaptile);
}

}  // namespace routing
}  // namespace carmo_vzd_offline
