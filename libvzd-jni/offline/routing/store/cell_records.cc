#include "offline/routing/store/cell_records.h"

#include <algorithm>

#include "offline/search/index/prefix_varint.h"

namespace carmo_vzd_offline {
namespace routing {


void AppendWord(std::string* out, uint32_t word) {
  const char b[4] = {static_cast<char>(word), static_cast<char>(word >> 8),
                     static_cast<char>(word >> 16), static_cast<char>(word >> 24)};
  out->append(b, 4);
}

namespace {

// Reads one varint into *v, advancing *p; false when it runs past `end`.
bool Read(const uint8_t** p, const uint8_t* end, uint32_t* v) {
  const uint8_t* next = PrefixVarint::Parse32WithLimit(*p, end, v);
  if (next == nullptr) return false;
  *p = next;
  return true;
}
bool ReadSigned(const uint8_t** p, const uint8_t* end, int32_t* v) {
  uint32_t u;
  if (!Read(p, end, &u)) return false;
  *v = ZigZagDecode32(u);
  return true;
}
void AppendSigned(std::string* out, int32_t v) { PrefixVarint::Append32(out, ZigZagEncode32(v)); }

}  // namespace

// ---- Arc records ----------------------------------------------------------

bool AppendArcRecord(ArcKind kind, const ArcToWrite& arc, std::string* out) {
  const uint32_t n = static_cast<uint32_t>(arc.inline_words.size());
  const uint32_t a1 = arc.first_access ? 1 : 0;
  const uint32_t a2 = arc.second_access ? 1 : 0;
  switch (kind) {
    case ArcKind::kShort:
      if (arc.other_end > 0xFFFF || arc.cost > 0xFF || arc.selector > 31 || arc.shortcut != -1 ||
          n != (arc.selector == 31 ? 1u : 0u)) {
        return false;
      }
      AppendWord(out, 1u | a1 << 1 | a2 << 2 | arc.selector << 3 | arc.cost << 8 |
                          arc.other_end << 16);
      break;
    case ArcKind::kMedium: {
      if (arc.other_end > 0x3FFFF || arc.cost > 0x3FFF || arc.selector > 63 ||
          arc.shortcut < -1 || arc.shortcut >= static_cast<int32_t>(kMediumArcNoShortcut) ||
          n != (arc.selector == 63 ? 1u : 0u)) {
        return false;
      }
      const uint32_t shortcut =
          arc.shortcut < 0 ? kMediumArcNoShortcut : static_cast<uint32_t>(arc.shortcut);
      AppendWord(out, 2u | a1 << 2 | a2 << 3 | arc.selector << 8 | arc.other_end << 14);
      AppendWord(out, shortcut | arc.cost << 18);
      break;
    }
    case ArcKind::kLong:
      if (arc.other_end > 0xFFFFF || arc.cost > 0xFFFFF || arc.selector > 1023 ||
          arc.shortcut < -1 || arc.shortcut > 0x1FFFFF ||
          n != (arc.selector > 1016 ? arc.selector - 1016 : 0u)) {
        return false;
      }
      AppendWord(out, arc.selector << 2 | arc.other_end << 12);
      AppendWord(out, (arc.shortcut >= 0 ? 1u : 0u) | a1 << 1 | a2 << 2 | arc.cost << 12);
      break;
  }
  for (uint32_t w : arc.inline_words) AppendWord(out, w);
  if (kind == ArcKind::kLong && arc.shortcut >= 0) AppendWord(out, static_cast<uint32_t>(arc.shortcut));
  return true;
}

// ---- Node records -----------------------------------------------------------

void EncodeNodeBlock(const std::vector<NodeToWrite>& nodes, std::string* out) {
  for (const NodeToWrite& n : nodes) {
    PrefixVarint::Append32(out, n.outgoing_count);
    PrefixVarint::Append32(out, n.incoming_count);
  }
  uint32_t a = 0;
  int32_t b = 0;
  for (const NodeToWrite& n : nodes) {
    if (n.a == a && n.b == b) {
      out->push_back(0);
      continue;
    }
    PrefixVarint::Append32(out, n.a + 1);
    AppendSigned(out, n.b);
    a = n.a;
    b = n.b;
  }
}

namespace {
// Walks `count` arc records from *p; false when one runs past `end`.
bool SkipArcs(const uint8_t** p, const uint8_t* end, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* next = NextArcRecord(*p, end);
    if (next == nullptr) return false;
    *p = next;
  }
  return true;
}
}  // namespace

bool DecodeNodeBlock(const uint8_t* bytes, const uint8_t* end, uint32_t n,
                     const uint8_t* arc_words, const uint8_t* arc_end, NodeRecord* out) {
  const uint8_t* p = bytes;
  const uint8_t* arc = arc_words;
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t outgoing, incoming;
    if (!Read(&p, end, &outgoing) || !Read(&p, end, &incoming)) return false;
    out[i].first_outgoing = arc;
    if (!SkipArcs(&arc, arc_end, outgoing)) return false;
    out[i].end_outgoing = arc;
    if (!SkipArcs(&arc, arc_end, incoming)) return false;
    out[i].end_incoming = arc;
  }
  uint32_t a = 0;
  int32_t b = 0;
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t k;
    if (!Read(&p, end, &k)) return false;
    if (k != 0) {
      a = k - 1;
      if (!ReadSigned(&p, end, &b)) return false;
    }
    out[i].a = a;
    out[i].b = b;
  }
  return true;
}

// ---- Segment records --------------------------------------------------------

SegmentRecord MakeSegmentRecord(bool reversed, bool third_flag, uint32_t polyline_index,
                                int32_t twin_index, uint32_t note_list_1, int32_t note_list_22,
                                uint32_t note_list_other) {
  SegmentRecord r;
  r.reversed = reversed ? 1 : 0;
  r.has_twin = twin_index >= 0 ? 1 : 0;
  r.third_flag = third_flag ? 1 : 0;
  r.zero = 0;
  r.polyline_index = polyline_index;
  r.twin_index = twin_index >= 0 ? twin_index : -1;
  r.note_list_1 = note_list_1;
  r.note_list_22 = twin_index >= 0 ? -1 : note_list_22;
  r.note_list_other = note_list_other;
  return r;
}

void EncodeSegmentBlock(const std::vector<SegmentRecord>& s, std::string* out) {
  const uint32_t n = static_cast<uint32_t>(s.size());
  for (const SegmentRecord& r : s) {
    out->push_back(static_cast<char>((r.reversed & 1) | (r.has_twin & 1) << 1 |
                                     (r.third_flag & 1) << 2));
  }
  uint32_t previous = 0;
  for (const SegmentRecord& r : s) {
    AppendSigned(out, static_cast<int32_t>(r.polyline_index - previous));
    previous = r.polyline_index;
  }
  for (const SegmentRecord& r : s) {
    if (r.has_twin) PrefixVarint::Append32(out, static_cast<uint32_t>(r.twin_index));
  }
  for (uint32_t i = 0; i < n; ++i) {
    if (StartsSegmentGroup(s.data(), i)) PrefixVarint::Append32(out, s[i].note_list_1);
  }
  for (uint32_t i = 0; i < n; ++i) {
    if (StartsSegmentGroup(s.data(), i)) PrefixVarint::Append32(out, s[i].note_list_other);
  }
  for (const SegmentRecord& r : s) {
    if (!r.has_twin) PrefixVarint::Append32(out, static_cast<uint32_t>(r.note_list_22));
  }
  for (uint32_t i = 0; i < n; ++i) {
    if (!StartsSegmentGroup(s.data(), i)) {
      AppendSigned(out, static_cast<int32_t>(s[i].note_list_1 - s[i - 1].note_list_1));
    }
  }
  for (uint32_t i = 0; i < n; ++i) {
    if (!StartsSegmentGroup(s.data(), i)) {
      AppendSigned(out, static_cast<int32_t>(s[i].note_list_other - s[i - 1].note_list_other));
    }
  }
}

bool DecodeSegmentBlock(const uint8_t* bytes, const uint8_t* end, uint32_t n,
                        SegmentRecord* out) {
  if (static_cast<uint64_t>(end - bytes) < n) return false;
  const uint8_t* p = bytes;
  for (uint32_t i = 0; i < n; ++i) {
    const uint8_t flags = *p++;
    out[i] = SegmentRecord();
    out[i].reversed = flags & 1;
    out[i].has_twin = (flags >> 1) & 1;
    out[i].third_flag = (flags >> 2) & 1;
  }
  uint32_t polyline = 0;
  for (uint32_t i = 0; i < n; ++i) {
    int32_t delta;
    if (!ReadSigned(&p, end, &delta)) return false;
    polyline += static_cast<uint32_t>(delta);
    out[i].polyline_index = polyline;
  }
  for (uint32_t i = 0; i < n; ++i) {
    out[i].twin_index = -1;
    uint32_t v;
    if (out[i].has_twin) {
      if (!Read(&p, end, &v)) return false;
      out[i].twin_index = static_cast<int32_t>(v);
    }
  }
  for (uint32_t i = 0; i < n; ++i) {
    if (StartsSegmentGroup(out, i) && !Read(&p, end, &out[i].note_list_1)) return false;
  }
  for (uint32_t i = 0; i < n; ++i) {
    if (StartsSegmentGroup(out, i) && !Read(&p, end, &out[i].note_list_other)) return false;
  }
  for (uint32_t i = 0; i < n; ++i) {
    out[i].note_list_22 = -1;
    uint32_t v;
    if (!out[i].has_twin) {
      if (!Read(&p, end, &v)) return false;
      out[i].note_list_22 = static_cast<int32_t>(v);
    }
  }
  for (uint32_t i = 0; i < n; ++i) {
    int32_t delta;
    if (StartsSegmentGroup(out, i)) continue;
    if (!ReadSigned(&p, end, &delta)) return false;
    out[i].note_list_1 = out[i - 1].note_list_1 + static_cast<uint32_t>(delta);
  }
  for (uint32_t i = 0; i < n; ++i) {
    int32_t delta;
    if (StartsSegmentGroup(out, i)) continue;
    if (!ReadSigned(&p, end, &delta)) return false;
    out[i].note_list_other = out[i - 1].note_list_other + static_cast<uint32_t>(delta);
  }
  return true;
}

const SegmentRecord* CanonicalSegmentRecord(const SegmentRecord* records, uint32_t n,
                                            uint32_t index) {
  if (index >= n) return nullptr;
  const SegmentRecord& r = records[index];
  if (!r.has_twin) return &r;
  if (r.twin_index < 0 || static_cast<uint32_t>(r.twin_index) >= n) return nullptr;
  return &records[r.twin_index];
}

// ---- External references ----------------------------------------------------

void EncodeExternalRefBlock(const std::vector<ExternalRefRecord>& refs, std::string* out) {
  size_t i = 0;
  while (i < refs.size()) {
    size_t j = i + 1;
    while (j < refs.size() && refs[j].dx == refs[i].dx && refs[j].dy == refs[i].dy) ++j;
    AppendSigned(out, refs[i].dx);
    AppendSigned(out, refs[i].dy);
    PrefixVarint::Append32(out, static_cast<uint32_t>(j - i - 1));
    uint32_t previous = 0;
    for (size_t k = i; k < j; ++k) {
      AppendSigned(out, static_cast<int32_t>(refs[k].node_index - previous));
      previous = refs[k].node_index;
    }
    i = j;
  }
}

bool DecodeExternalRefBlock(const uint8_t* bytes, const uint8_t* end, uint32_t n,
                            ExternalRefRecord* out) {
  const uint8_t* p = bytes;
  uint32_t written = 0;
  while (written < n) {
    int32_t dx, dy;
    uint32_t m_minus_1;
    if (!ReadSigned(&p, end, &dx) || !ReadSigned(&p, end, &dy) || !Read(&p, end, &m_minus_1)) {
      return false;
    }
    if (m_minus_1 >= n - written) return false;  // more records than the block has
    uint32_t node = 0;
    for (uint32_t k = 0; k <= m_minus_1; ++k) {
      int32_t delta;
      if (!ReadSigned(&p, end, &delta)) return false;
      node += static_cast<uint32_t>(delta);
      out[written++] = ExternalRefRecord{node, dx, dy};
    }
  }
  return true;
}

// ---- Polyline groups --------------------------------------------------------

void PolylineGroup::Decode() {
  if (decoded_) return;
  decoded_ = true;
  DecodeDeltaPolyline(points_, points_end_, &decoded_points_);  // a damaged tail keeps what decoded
  offsets_.push_back(0);
  const uint8_t* p = counts_;
  uint64_t sum = 0;
  for (uint32_t i = 0; i + 1 < c_; ++i) {
    uint32_t count = 0;
    if (!Read(&p, counts_end_, &count)) count = 0;
    sum += count;
    offsets_.push_back(static_cast<uint32_t>(std::min<uint64_t>(sum, UINT32_MAX)));
  }
  offsets_.push_back(static_cast<uint32_t>(decoded_points_.size()));
}

bool PolylineGroup::AppendPolyline(uint32_t j, std::vector<LatLngE5>* out) {
  Decode();
  if (j >= c_) return false;
  const uint32_t from = offsets_[j];
  const uint32_t to = offsets_[j + 1];
  if (from > to || to > decoded_points_.size()) return false;
  out->insert(out->end(), decoded_points_.begin() + from, decoded_points_.begin() + to);
  return true;
}

void PolylineGroup::ToMultiPolyline(std::string* point_bytes, std::vector<int32_t>* counts) const {
  point_bytes->assign(reinterpret_cast<const char*>(points_), points_end_ - points_);
  counts->clear();
  const uint8_t* p = counts_;
  for (uint32_t i = 0; i + 1 < c_; ++i) {
    uint32_t count;
    if (!Read(&p, counts_end_, &count)) break;
    counts->push_back(static_cast<int32_t>(count));
  }
}

void EncodePolylineGroupBlock(const std::vector<const wendric::RoutileMultiPolyline*>& groups,
                              std::string* out) {
  std::vector<std::string> count_lists;
  for (const wendric::RoutileMultiPolyline* g : groups) {
    std::string counts;
    for (int32_t c : g->int32_2()) PrefixVarint::Append32(&counts, static_cast<uint32_t>(c));
    PrefixVarint::Append32(out, static_cast<uint32_t>(g->int32_2_size()));
    PrefixVarint::Append32(out, static_cast<uint32_t>(g->bytes_1().size()));
    PrefixVarint::Append32(out, static_cast<uint32_t>(counts.size()));
    count_lists.push_back(std::move(counts));
  }
  for (const std::string& c : count_lists) out->append(c);
  for (const wendric::RoutileMultiPolyline* g : groups) out->append(g->bytes_1());
}

bool DecodePolylineGroupBlock(const uint8_t* bytes, const uint8_t* end, uint32_t n,
                              std::vector<PolylineGroup>* out) {
  // No bytes means no groups, whatever count the block table gives.
  if (bytes == end) return true;
  struct Sizes {
    uint32_t c, p, q;
  };
  std::vector<Sizes> sizes;
  const uint8_t* p = bytes;
  uint64_t total = 0;
  for (uint32_t i = 0; i < n; ++i) {
    Sizes s;
    uint32_t c_minus_1;
    if (!Read(&p, end, &c_minus_1) || !Read(&p, end, &s.p) || !Read(&p, end, &s.q)) return false;
    // c - 1 counts take at least c - 1 bytes: a larger c is not a block (and
    // would make Decode build offsets far beyond its input).
    if (c_minus_1 > s.q) return false;
    s.c = c_minus_1 + 1;
    total += uint64_t{s.p} + s.q;
    if (total > static_cast<uint64_t>(end - p)) return false;
    sizes.push_back(s);
  }
  const uint8_t* counts = p;
  uint64_t q_total = 0;
  for (const Sizes& s : sizes) q_total += s.q;
  const uint8_t* points = p + q_total;
  for (const Sizes& s : sizes) {
    out->emplace_back(s.c, counts, counts + s.q, points, points + s.p);
    counts += s.q;
    points += s.p;
  }
  return true;
}

bool DecodeDeltaPolyline(const uint8_t* p, const uint8_t* end, std::vector<LatLngE5>* out) {
  int32_t lat = 0, lng = 0;
  while (p < end) {
    uint32_t a, b;
    const uint8_t* q = PrefixVarint::Parse32WithLimit(p, end, &a);
    if (q == nullptr || q >= end) return false;
    q = PrefixVarint::Parse32WithLimit(q, end, &b);
    if (q == nullptr) return false;
    p = q;
    lat = static_cast<int32_t>(static_cast<uint32_t>(lat) + static_cast<uint32_t>(ZigZagDecode32(a)));
    lng = static_cast<int32_t>(static_cast<uint32_t>(lng) + static_cast<uint32_t>(ZigZagDecode32(b)));
    if (lng < -17999999) {
      lng = static_cast<int32_t>(static_cast<uint32_t>(lng) + 36000000u);
    } else if (lng > 18000000) {
      lng = static_cast<int32_t>(static_cast<uint32_t>(lng) - 36000000u);
    }
    out->emplace_back(lat, lng);
  }
  return true;
}

bool DecodeDeltaPolyline(const std::string& bytes, std::vector<LatLngE5>* out) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(bytes.data());
  return DecodeDeltaPolyline(p, p + bytes.size(), out);
}

// ---- Length-prefixed messages and note records --------------------------------

void AppendLengthPrefixedMessage(const zentrik::serix::MessageLite& message, std::string* out) {
  const std::string bytes = message.SerializeAsString();
  PrefixVarint::Append32(out, static_cast<uint32_t>(bytes.size()));
  out->append(bytes);
}

Status ParseLengthPrefixedMessage(const uint8_t* bytes, const uint8_t* end,
                                  zentrik::serix::MessageLite* message) {
  uint32_t n;
  const uint8_t* p = bytes;
  if (!Read(&p, end, &n) || n > static_cast<uint64_t>(end - p) ||
      !message->ParseFromArray(p, static_cast<int>(n))) {
    return Status(common::kUnknown, 0);
  }
  return Status();
}

Status EncodeNoteRecord(const wendric::RoutileNote& note, std::string* out) {
  if (note.type() < 0 || note.type() > 127) return Status(common::kUnknown, 0);
  wendric::RoutileNote copy(note);
  copy.clear_type();
  out->push_back(static_cast<char>(note.type()));
  AppendLengthPrefixedMessage(copy, out);
  return Status();
}

Status ParseNoteRecord(const uint8_t* record, const uint8_t* end, wendric::RoutileNote* note) {
  if (record >= end) return Status(common::kUnknown, 0);
  VZD_RETURN_IF_ERROR(ParseLengthPrefixedMessage(record + 1, end, note));
  note->set_type(static_cast<wendric::RoutileNote_Type>(*record));
  return Status();
}

}  // namespace routing
}  // namespace carmo_vzd_offline
