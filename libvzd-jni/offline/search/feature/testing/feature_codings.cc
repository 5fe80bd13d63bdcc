/*
 * Writes the coded fields of feature records for tests. The trie writer splits a set of keys bit
 * by bit, putting the shape codes in one bit stream and the entry records in a second, in the
 * order the leaves are met, and joins the two at the end. The geometry writers turn degrees into
 * integers first and then store differences, so rounding errors do not add up.
 */
#include "offline/search/feature/testing/feature_codings.h"

#include <algorithm>
#include <cmath>

#include "offline/search/index/bit_stream.h"
#include "offline/search/index/interpolative.h"
#include "offline/search/index/prefix_varint.h"
#include "offline/search/index/trie.h"
#include "offline/search/proto/search_internal_protos.sx.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

// Bits are numbered from the top of the first byte: bit 0 is the 0x80 of byte 0, bit 9 the 0x40 of
// byte 1.
bool Bit(const std::string& key, uint64_t bit) {
  return (static_cast<uint8_t>(key[static_cast<size_t>(bit / 8)]) >> (7 - bit % 8)) & 1;
}

struct TrieWriter {
  const std::map<std::string, KeylessTrieEntry>& entries;
  const HitRankEncoder& ranks;
  BitEncoder nodes;
  BitEncoder records;

  void Entry(const std::string& key) {
    const KeylessTrieEntry& e = entries.at(key);
    ranks.EncodeHitRank(&records, e.rank);
    records.WriteGamma(e.skipped);
    std::vector<uint32_t> values;
    for (uint32_t n : e.names) values.push_back(n + 1);
    EncodeSet(values, &records);
  }

  // Keys share their bits before p.
  void Node(const std::vector<std::string>& keys, uint64_t p) {
    // A single key ends the descent: the rest of its bits is not written, so the trie holds only
    // where keys differ.
    if (keys.size() == 1) {
      nodes.WriteGamma(1);
      Entry(keys[0]);
      return;
    }
    size_t m = keys[0].size();
    for (const std::string& k : keys) m = std::min(m, k.size());
    for (uint64_t b = p; b < 8 * m; ++b) {
      std::vector<std::string> zeros, ones;
      for (const std::string& k : keys) (Bit(k, b) ? ones : zeros).push_back(k);
      if (zeros.empty() || ones.empty()) continue;
      // Codes 1 and 2 are taken, so a split after b - p shared bits is written with 3 added: "a"
      // (0x61) and "b" (0x62) first differ at bit 6, which from p = 0 gives 9.
      nodes.WriteGamma(static_cast<uint32_t>(b - p + 3));
      Node(zeros, b + 1);
      Node(ones, b + 1);
      return;
    }
    // The shortest key is a prefix of all the others.
    std::vector<std::string> longer;
    std::string shortest;
    for (const std::string& k : keys) {
      if (k.size() == m) {
        shortest = k;
      } else {
        longer.push_back(k);
      }
    }
    nodes.WriteGamma(2);
    // Whole bytes from p, rounded up to a byte, to the end of the shortest key, plus 1 because
    // gamma has no code for 0: "ab" and "abc" from p = 0 give 2 - 0 + 1 = 3.
    nodes.WriteGamma(static_cast<uint32_t>(m - (p + 7) / 8 + 1));
    // longer is not empty here, since the keys are distinct. Its records go before the shorter
    // key's, which is the trie order.
    Node(longer, 8 * m);
    Entry(shortest);
  }
};

void AppendZigZag(std::string* out, int32_t v) { PrefixVarint::Append32(out, ZigZagEncode(v)); }

int32_t Units(double deg, double units_per_degree) { return static_cast<int32_t>(std::rint(deg * units_per_degree)); }

}  // namespace

uint32_t ZigZagEncode(int32_t v) {
  // The sign moves to the lowest bit: 0, -1, 1, -2 become 0, 1, 2, 3. v >> 31 is all ones for a
  // negative v.
  return (static_cast<uint32_t>(v) << 1) ^ static_cast<uint32_t>(v >> 31);
}

std::string EncodeKeylessTrie(const std::map<std::string, KeylessTrieEntry>& entries, const HitRankEncoder& ranks) {
  if (entries.empty()) return "";
  std::vector<std::string> keys;
  for (const auto& e : entries) keys.push_back(e.first);
  std::sort(keys.begin(), keys.end(), [](const std::string& a, const std::string& b) { return TrieOrderLess(a, b); });
  TrieWriter writer{entries, ranks, {}, {}};
  writer.Node(keys, 0);
  writer.nodes.Append(writer.records);
  std::string out;
  writer.nodes.AppendTo(&out);
  return out;
}

std::string EncodeViewport(const SpherixLatLng& centre, double lat_lo_deg, double lng_lo_deg, double lat_hi_deg,
                           double lng_hi_deg) {
  const int32_t lat0 = IntegerCoordinate(centre.lat(), 1e7);
  const int32_t lng0 = IntegerCoordinate(centre.lng(), 1e7);
  std::string out;
  AppendZigZag(&out, Units(lat_lo_deg, 1e7) - lat0);
  AppendZigZag(&out, Units(lng_lo_deg, 1e7) - lng0);
  AppendZigZag(&out, Units(lat_hi_deg, 1e7) - lat0);
  AppendZigZag(&out, Units(lng_hi_deg, 1e7) - lng0);
  return out;
}

std::string EncodePolyline(uint32_t version, const SpherixLatLng& centre,
                           const std::vector<std::pair<double, double>>& points_deg) {
  const double scale = version == 0 ? 1e5 : 1e6;
  // The first point is relative to the centre, each later one to the point before it.
  int32_t lat = IntegerCoordinate(centre.lat(), scale);
  int32_t lng = IntegerCoordinate(centre.lng(), scale);
  std::string out;
  for (const auto& point : points_deg) {
    const int32_t next_lat = Units(point.first, scale);
    const int32_t next_lng = Units(point.second, scale);
    AppendZigZag(&out, next_lat - lat);
    AppendZigZag(&out, next_lng - lng);
    lat = next_lat;
    lng = next_lng;
  }
  return out;
}

std::string EncodeAccessPoints(const SpherixLatLng& centre, const std::vector<AccessPointDeg>& points) {
  const int32_t lat0 = IntegerCoordinate(centre.lat(), 1e6);
  const int32_t lng0 = IntegerCoordinate(centre.lng(), 1e6);
  std::string out;
  for (const AccessPointDeg& p : points) {
    AppendZigZag(&out, Units(p.lat, 1e6) - lat0);
    AppendZigZag(&out, Units(p.lng, 1e6) - lng0);
    PrefixVarint::Append32(&out, p.mask);
  }
  return out;
}

std::string EncodeConflatedAddresses(const SpherixLatLng& centre,
                                     const std::vector<std::pair<int32_t, std::pair<double, double>>>& located_deg,
                                     const std::vector<int32_t>& unlocated) {
  const int32_t lat0 = IntegerCoordinate(centre.lat(), 1e6);
  const int32_t lng0 = IntegerCoordinate(centre.lng(), 1e6);
  FeatureDataProto_PackedConflatedAddress packed;
  for (const auto& entry : located_deg) {
    packed.add_located_id(entry.first);
    // Located entry i owns the delta_e6 values 2i and 2i + 1, latitude first; unlocated ids have
    // none.
    packed.add_delta_e6(Units(entry.second.first, 1e6) - lat0);
    packed.add_delta_e6(Units(entry.second.second, 1e6) - lng0);
  }
  for (int32_t id : unlocated) packed.add_unlocated_id(id);
  return packed.SerializeAsString();
}

}  // namespace search
}  // namespace carmo_vzd_offline
