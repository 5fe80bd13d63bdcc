// Feature accessors over an arbitrary stored feature. The first byte picks
// the tile's decoders (bit 0: access points, bit 1: conflated addresses,
// bit 2: polyline version, bits 3-7: hit-rank bits of the index names); the
// rest is the FeatureDataProto. Every accessor runs; nothing may crash, and
// decoding twice gives the same answer.
#include <stddef.h>
#include <stdint.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "offline/search/feature/proto_feature.h"

namespace {

using namespace carmo_vzd_offline::search;  // NOLINT

// Serves the input as the string at index 0 and answers every other index with an error, so a
// lookup of any other string takes the failure path. Each call returns a copy of the same bytes,
// which the decode-twice comparisons rely on.
class OneString : public StringSource {
 public:
  explicit OneString(std::string s) : s_(std::move(s)) {}
  carmo_vzd_offline::common::StatusOr<std::string> GetString(uint32_t index) override {
    if (index != 0) return carmo_vzd_offline::common::Status(carmo_vzd_offline::common::kUnknown, 0);
    return s_;
  }

 private:
  std::string s_;
};

// Same answer bit for bit: a stored centre may be NaN, which never equals
// itself, so positions compare by their bytes.
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Walks both maps in step. Equal sizes keep the second iterator from running past its end, and the
// maps' key order makes equal contents line up.
bool SameConflated(const std::map<int32_t, SpherixLatLng>& a, const std::map<int32_t, SpherixLatLng>& b) {
  if (a.size() != b.size()) return false;
  for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
    if (i->first != j->first || !SameBits(i->second.lat(), j->second.lat()) ||
        !SameBits(i->second.lng(), j->second.lng())) {
      return false;
    }
  }
  return true;
}

// Order counts: the same points in a different sequence are not the same answer.
bool SameAccessPoints(const std::vector<AccessPoint>& a, const std::vector<AccessPoint>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (!SameBits(a[i].lat, b[i].lat) || !SameBits(a[i].lng, b[i].lng) || a[i].flags != b[i].flags) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  FeatureDecoders decoders;
  IndexNamesEncodingProto names;
  // The shift leaves 0 to 31 and the modulo folds 31 back to 0, so the width is 0 to 30. A first
  // byte of 0x50 gives 10, and 0xF8 gives 0.
  names.mutable_keyless_trie()->mutable_hit_rank_encoding()->mutable_min_fixed()->set_num_bits((data[0] >> 3) % 31);
  // The value is taken without a status check, so the encoding built above has to be one the
  // factory accepts.
  decoders.index_names = MakeIndexNameDecoder(names).value();
  decoders.viewport = std::make_shared<ViewportDecoderDeltaCenter>();
  decoders.polyline = std::make_shared<PolylineDecoder>((data[0] >> 2) & 1);
  // With a bit clear the decoder stays unset, and the matching accessor below still runs without
  // it.
  if (data[0] & 1) decoders.access_points = std::make_shared<AccessPointsDecoderDeltaCenter>();
  if (data[0] & 2) decoders.conflated_address = std::make_shared<ConflatedAddressDecoderDeltaCenter>();
  // An input of one byte stores an empty string as the feature.
  std::unique_ptr<FeatureSource> source = MakeProtoFeatureSource(
      std::move(decoders), std::make_unique<ProtoAddressDecoder>(),
      std::make_unique<OneString>(std::string(reinterpret_cast<const char*>(data) + 1, size - 1)));
  const DocId doc = MakeDocId(MakeShardTile(1, 2), 1);
  auto feature = source->GetFeature(doc);
  // The address calls come before the status check, so they run even when the feature itself
  // cannot be read.
  source->GetAddresses(doc);
  source->GetAlternativeAddresses(doc);
  source->GetAddressParent(doc);
  if (!feature.ok()) return 0;
  // This reference borrows from the result above, which must stay alive until the last accessor
  // has run.
  const Feature& f = *feature.value();
  f.GetFprint();
  f.GetFeatureType();
  f.GetCenter();
  f.GetViewport();
  f.GetFprintTerm();
  f.GetScore();
  for (int i = 0; i < f.GetOriginalNameCount(); ++i) f.GetOriginalName(i);
  // The flag marks a prefix query. The set covers the empty key both ways, a whole word, a prefix
  // of it, and bytes that are not valid UTF-8.
  for (const IndexNameQuery& q : {IndexNameQuery{"", true}, IndexNameQuery{"", false}, IndexNameQuery{"main", false},
                                  IndexNameQuery{"ma", true}, IndexNameQuery{std::string(3, '\xFF'), true}}) {
    auto first = f.GetIndexNames(q);
    auto second = f.GetIndexNames(q);
    // The statuses are compared first because a value exists only on success. Two failures count
    // as the same answer, whatever their errors.
    if (first.ok() != second.ok() || (first.ok() && first.value() != second.value())) std::abort();
  }
  f.GetNumberRanges();
  // Each argument is a separate call, so this compares two decodes of the same stored bytes.
  if (!SameConflated(f.GetConflatedAddresses(), f.GetConflatedAddresses())) std::abort();
  std::unique_ptr<SpherixPolyline> line = f.GetPolyline();
  // A null line is a valid answer. Otherwise the vertex count may not exceed the input's byte
  // count, so a few bytes cannot yield a huge line.
  if (line != nullptr && line->num_vertices() > static_cast<int>(size)) std::abort();
  f.GetPlacesheetDetails();
  if (!SameAccessPoints(f.GetAccessPoints(), f.GetAccessPoints())) std::abort();
  f.GetLabel();
  return 0;
}
