// The byte formats of the blocks of a stored road-graph cell: decoders (run
// on first use of a block) and the encoders the cell converter writes them
// with. Words are 4 bytes, little-endian; variable-length integers are
// PrefixVarints, signed ones zigzag-coded.
//
// Every decoder takes the end of its input and refuses (false) a block that
// runs past it; it never writes more than the n records it was asked for.
#ifndef VZD_OFFLINE_ROUTING_STORE_CELL_RECORDS_H_
#define VZD_OFFLINE_ROUTING_STORE_CELL_RECORDS_H_

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <utility>
#include <vector>

#include "offline/common/status.h"
#include "serix/message_lite.h"
#include "wendric/offline/client/proto/routile_note.sx.h"
#include "wendric/offline/client/proto/routile_tiles.sx.h"

namespace carmo_vzd_offline {
namespace routing {

using common::Status;

inline uint32_t ZigZagEncode32(int32_t s) {
  return (static_cast<uint32_t>(s) << 1) ^ static_cast<uint32_t>(s >> 31);
}
inline int32_t ZigZagDecode32(uint32_t v) {
  return static_cast<int32_t>((v >> 1) ^ (0u - (v & 1)));
}
inline uint32_t LoadWord(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
void AppendWord(std::string* out, uint32_t word);

// ---- Arc records ----------------------------------------------------------
// Short arc: word 0 bit 0 = 1. Medium: bits 0-1 = 10b. Long: bits 0-1 = 00b.
enum class ArcKind { kShort, kMedium, kLong };

constexpr uint32_t kMediumArcNoShortcut = 0x3FFFF;

// One arc record, decoded.
struct ArcFields {
  ArcKind kind;
  uint32_t other_end;  // a node number of the arc's cell
  uint32_t cost;
  uint32_t selector;   // S: a dictionary index, "no word" or "inline words"
  bool first_access;
  bool second_access;
  // Where the attribute word(s) are: a dictionary index, or inline words.
  bool has_dictionary_word;
  uint32_t dictionary_index;
  const uint8_t* inline_words;  // null when none
  int inline_word_count;
  bool has_shortcut;
  uint32_t shortcut;
  int length;  // bytes of the record
};

// Inline, as the searches decode every arc they walk.
// The record's length from its first word(s); 0 when it does not fit in
// [arc, end).
inline int ArcRecordLength(const uint8_t* arc, const uint8_t* end) {
  if (end - arc < 4) return 0;
  const uint32_t w0 = LoadWord(arc);
  int length;
  if (w0 & 1u) {
    length = ((w0 >> 3) & 31u) == 31 ? 8 : 4;
  } else if (w0 & 2u) {
    length = ((w0 >> 8) & 63u) == 63 ? 12 : 8;
  } else {
    if (end - arc < 8) return 0;
    const uint32_t s = (w0 >> 2) & 1023u;
    const int inline_words = s > 1016 ? static_cast<int>(s - 1016) : 0;
    length = 8 + 4 * inline_words + ((LoadWord(arc + 4) & 1u) ? 4 : 0);
  }
  return end - arc < length ? 0 : length;
}

// The address after the arc record at `arc`, or null when it runs past `end`.
inline const uint8_t* NextArcRecord(const uint8_t* arc, const uint8_t* end) {
  const int length = ArcRecordLength(arc, end);
  return length == 0 ? nullptr : arc + length;
}

// The length test of ArcRecordLength fused with the decoding: each kind's
// branch is taken once.
inline bool DecodeArcRecord(const uint8_t* arc, const uint8_t* end, ArcFields* out) {
  const ptrdiff_t room = end - arc;
  if (room < 4) return false;
  const uint32_t w0 = LoadWord(arc);
  int length;
  uint32_t w1 = 0;
  if (w0 & 1u) {
    length = ((w0 >> 3) & 31u) == 31 ? 8 : 4;
    if (room < length) return false;
  } else if (w0 & 2u) {
    length = ((w0 >> 8) & 63u) == 63 ? 12 : 8;
    if (room < length) return false;
    w1 = LoadWord(arc + 4);
  } else {
    if (room < 8) return false;
    w1 = LoadWord(arc + 4);
    const uint32_t s = (w0 >> 2) & 1023u;
    const int inline_words = s > 1016 ? static_cast<int>(s - 1016) : 0;
    length = 8 + 4 * inline_words + ((w1 & 1u) ? 4 : 0);
    if (room < length) return false;
  }
  // The fields that not every kind sets, as a value-initialised record has them.
  out->has_dictionary_word = false;
  out->dictionary_index = 0;
  out->inline_words = nullptr;
  out->inline_word_count = 0;
  out->has_shortcut = false;
  out->shortcut = 0;
  out->length = length;
  uint32_t no_word, first_inline;
  if (w0 & 1u) {
    out->kind = ArcKind::kShort;
    out->other_end = w0 >> 16;
    out->cost = (w0 >> 8) & 0xFFu;
    out->selector = (w0 >> 3) & 31u;
    out->first_access = (w0 >> 1) & 1u;
    out->second_access = (w0 >> 2) & 1u;
    no_word = 30;
    first_inline = 1;
  } else if (w0 & 2u) {
    out->kind = ArcKind::kMedium;
    out->other_end = w0 >> 14;
    out->cost = w1 >> 18;
    out->selector = (w0 >> 8) & 63u;
    out->first_access = (w0 >> 2) & 1u;
    out->second_access = (w0 >> 3) & 1u;
    out->shortcut = w1 & kMediumArcNoShortcut;
    out->has_shortcut = out->shortcut != kMediumArcNoShortcut;
    no_word = 62;
    first_inline = 2;
  } else {
    out->kind = ArcKind::kLong;
    out->other_end = w0 >> 12;
    out->cost = w1 >> 12;
    out->selector = (w0 >> 2) & 1023u;
    out->first_access = (w1 >> 1) & 1u;
    out->second_access = (w1 >> 2) & 1u;
    no_word = 1016;
    first_inline = 2;
  }
  if (out->selector < no_word) {
    out->has_dictionary_word = true;
    out->dictionary_index = out->selector;
  } else if (out->selector > no_word) {
    out->inline_word_count = static_cast<int>(out->selector - no_word);
    out->inline_words = arc + 4 * first_inline;
  }
  if (out->kind == ArcKind::kLong && (w1 & 1u)) {
    out->has_shortcut = true;
    out->shortcut = LoadWord(arc + 8 + 4 * out->inline_word_count) & 0x1FFFFFu;
  }
  return true;
}

// What the reverse arc index needs of an arc record, without the rest of
// DecodeArcRecord: the other end, and whether the index takes it (every arc
// but a shortcut without its second access bit).
struct ArcIndexFields {
  uint32_t other_end;
  bool indexed;
};
// The record's length (0 when it does not fit in [arc, end), as
// ArcRecordLength) and, when it fits, its fields in `out`.
inline int ReadArcIndexFields(const uint8_t* arc, const uint8_t* end, ArcIndexFields* out) {
  const int length = ArcRecordLength(arc, end);
  if (length == 0) return 0;
  const uint32_t w0 = LoadWord(arc);
  if (w0 & 1u) {
    out->other_end = w0 >> 16;
    out->indexed = true;
  } else if (w0 & 2u) {
    const bool shortcut = (LoadWord(arc + 4) & kMediumArcNoShortcut) != kMediumArcNoShortcut;
    out->other_end = w0 >> 14;
    out->indexed = !shortcut || ((w0 >> 3) & 1u) != 0;
  } else {
    const uint32_t w1 = LoadWord(arc + 4);
    out->other_end = w0 >> 12;
    out->indexed = (w1 & 1u) == 0 || ((w1 >> 2) & 1u) != 0;
  }
  return length;
}

// What the converter writes for one arc. The selector is the dictionary
// index, or (no word / inline words) as the kind's numbering has it.
struct ArcToWrite {
  uint32_t other_end;
  uint32_t cost;
  uint32_t selector;
  bool first_access;
  bool second_access;
  std::vector<uint32_t> inline_words;
  int32_t shortcut;  // -1 for none
};
// Appends the arc in the given kind. False when a value does not fit its bits.
bool AppendArcRecord(ArcKind kind, const ArcToWrite& arc, std::string* out);

// ---- Attribute words --------------------------------------------------------
// Bit 0 a flag, bits 1-4 a kind, bits 5-31 a value.
constexpr uint32_t kCostAdjustmentKind = 15;
inline uint32_t MakeAttributeWord(uint32_t flag, uint32_t kind, int32_t value) {
  return (flag & 1u) | (kind & 15u) << 1 | static_cast<uint32_t>(value) << 5;
}
// Keeps the flag, sets kind 15 with value 0: the arc is impassable.
inline uint32_t MakeBlockingAttributeWord(uint32_t word) {
  return MakeAttributeWord(word & 1u, kCostAdjustmentKind, 0);
}
inline uint32_t AttributeWordValue(uint32_t word) { return word; }
inline uint32_t AttributeWordKind(uint32_t word) { return (word >> 1) & 15u; }
inline int32_t AttributeWordSignedValue(uint32_t word) { return static_cast<int32_t>(word) >> 5; }
// True when `value` survives bits 5-31 read back as a signed value.
inline bool AttributeValueFits(int32_t value) {
  return value >= -(int32_t{1} << 26) && value < (int32_t{1} << 26);
}

// ---- Node records -----------------------------------------------------------
struct NodeRecord {
  const uint8_t* first_outgoing;
  const uint8_t* end_outgoing;  // = first incoming
  const uint8_t* end_incoming;
  uint32_t a;
  int32_t b;
};
static_assert(sizeof(void*) != 8 || sizeof(NodeRecord) == 32, "node records are 32 bytes");

struct NodeToWrite {
  uint32_t outgoing_count;
  uint32_t incoming_count;
  uint32_t a;
  int32_t b;
};
void EncodeNodeBlock(const std::vector<NodeToWrite>& nodes, std::string* out);
// The arcs of the block are [arc_words, arc_end): every node's arcs must lie
// inside them.
bool DecodeNodeBlock(const uint8_t* bytes, const uint8_t* end, uint32_t n,
                     const uint8_t* arc_words, const uint8_t* arc_end, NodeRecord* out);

// ---- Segment records --------------------------------------------------------
struct SegmentRecord {
  uint8_t reversed;
  uint8_t has_twin;
  uint8_t third_flag;
  uint8_t zero;
  uint32_t polyline_index;
  int32_t twin_index;    // -1 without a twin
  uint32_t note_list_1;  // notes of type 1
  int32_t note_list_22;  // notes of type 22; -1 with a twin
  uint32_t note_list_other;
};
static_assert(sizeof(SegmentRecord) == 24, "segment records are 24 bytes");

SegmentRecord MakeSegmentRecord(bool reversed, bool third_flag, uint32_t polyline_index,
                                int32_t twin_index, uint32_t note_list_1, int32_t note_list_22,
                                uint32_t note_list_other);
// The first segment of a block, or one whose polyline differs from the
// previous one's.
inline bool StartsSegmentGroup(const SegmentRecord* records, uint32_t i) {
  return i == 0 || records[i].polyline_index != records[i - 1].polyline_index;
}
void EncodeSegmentBlock(const std::vector<SegmentRecord>& segments, std::string* out);
bool DecodeSegmentBlock(const uint8_t* bytes, const uint8_t* end, uint32_t n,
                        SegmentRecord* out);
// The record of the pair that owns the type-22 notes: for a segment with the
// twin flag, the twin's record (null when the twin lies outside the n records).
const SegmentRecord* CanonicalSegmentRecord(const SegmentRecord* records, uint32_t n,
                                            uint32_t index);

// ---- External references ----------------------------------------------------
struct ExternalRefRecord {
  uint32_t node_index;
  int32_t dx;
  int32_t dy;
};
static_assert(sizeof(ExternalRefRecord) == 12, "external references are 12 bytes");

void EncodeExternalRefBlock(const std::vector<ExternalRefRecord>& refs, std::string* out);
// A block whose groups hold more than n records is refused.
bool DecodeExternalRefBlock(const uint8_t* bytes, const uint8_t* end, uint32_t n,
                            ExternalRefRecord* out);

// ---- Polyline groups --------------------------------------------------------
using LatLngE5 = std::pair<int32_t, int32_t>;

// One group of polylines, decoded on first use.
class PolylineGroup {
 public:
  // c polylines; their counts and points lie in the block.
  PolylineGroup(uint32_t c, const uint8_t* counts, const uint8_t* counts_end,
                const uint8_t* points, const uint8_t* points_end)
      : c_(c), counts_(counts), counts_end_(counts_end), points_(points), points_end_(points_end) {}

  uint32_t size() const { return c_; }
  // Runs once; later calls return at once.
  void Decode();
  // Appends polyline j's points; false when j or its range lies outside the
  // group's points.
  bool AppendPolyline(uint32_t j, std::vector<LatLngE5>* out);
  // Rebuilds the message form: the point bytes and the c - 1 counts.
  void ToMultiPolyline(std::string* point_bytes, std::vector<int32_t>* counts) const;

 private:
  uint32_t c_;
  const uint8_t* counts_;
  const uint8_t* counts_end_;
  const uint8_t* points_;
  const uint8_t* points_end_;
  bool decoded_ = false;
  std::vector<LatLngE5> decoded_points_;
  std::vector<uint32_t> offsets_;
};

// The delta polyline: pairs of zigzag PrefixVarints added to a running
// (lat, lng) in 1e-5 degrees from (0, 0), longitude kept within
// -17999999..18000000. True when the bytes end exactly after a pair; the
// pairs decoded so far stay appended either way.
bool DecodeDeltaPolyline(const std::string& bytes, std::vector<LatLngE5>* out);
bool DecodeDeltaPolyline(const uint8_t* bytes, const uint8_t* end, std::vector<LatLngE5>* out);

void EncodePolylineGroupBlock(const std::vector<const wendric::RoutileMultiPolyline*>& groups,
                              std::string* out);
// n groups. The groups point into [bytes, end), which must outlive them.
bool DecodePolylineGroupBlock(const uint8_t* bytes, const uint8_t* end, uint32_t n,
                              std::vector<PolylineGroup>* out);

// ---- Countries, feature ids, note lists --------------------------------------
inline uint32_t MakeCountryRecord(uint32_t country_index) { return country_index & 15u; }
inline uint32_t CountryIndexOfRecord(uint32_t record) { return record & 15u; }

// Note-list entries: bits 0-30 a note record's offset, bit 31 "another
// follows". 0x7FFFFFFF alone is the empty list.
constexpr uint32_t kEmptyNoteList = 0x7FFFFFFF;
constexpr uint32_t kNoteListMore = 0x80000000u;
constexpr uint32_t kNoteOffsetMask = 0x7FFFFFFF;

// ---- Length-prefixed messages and note records --------------------------------
// PrefixVarint byte size, then the serialized message.
void AppendLengthPrefixedMessage(const zentrik::serix::MessageLite& message, std::string* out);
// A length that runs past `end` or a parse failure: code 2, logged code 0.
Status ParseLengthPrefixedMessage(const uint8_t* bytes, const uint8_t* end,
                                  zentrik::serix::MessageLite* message);
// The type byte (0 to 127), then the note without its type, length-prefixed.
Status EncodeNoteRecord(const wendric::RoutileNote& note, std::string* out);
Status ParseNoteRecord(const uint8_t* record, const uint8_t* end, wendric::RoutileNote* note);

}  // namespace routing
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_ROUTING_STORE_CELL_RECORDS_H_
