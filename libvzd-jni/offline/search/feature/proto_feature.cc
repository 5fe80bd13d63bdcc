/*
 * Serves map features out of serialized messages held in a StringSource. The source turns a
 * document id into a string index, reads the bytes and parses them into a feature, which keeps the
 * message and decodes its packed fields when a getter is called. Positions are decoded relative to
 * the feature's centre. Addresses take another path: the source hands itself to the address
 * decoder, which can fetch raw address bytes back through GetRawAddress. Nothing is cached here,
 * so repeated calls read or decode again.
 */
#include "offline/search/feature/proto_feature.h"

#include <inttypes.h>
#include <stdio.h>

#include <string>
#include <utility>
#include <vector>

#include "offline/search/proto/search_internal_protos.sx.h"

namespace carmo_vzd_offline {
namespace search {

using common::Status;
using common::StatusOr;

namespace {

// Pi / 180: stored centres are in degrees, and 45 becomes about 0.7854.
constexpr double kRadiansPerDegree = 0.017453292519943295;

Status Damaged() { return Status(common::kUnknown, 0); }

// Passes a failure on unchanged; otherwise moves the list into a shared constant object, so
// holders can share it without copying the addresses.
StatusOr<SharedAddresses> Shared(StatusOr<std::vector<DecodedAddress>> decoded) {
  if (!decoded.ok()) return std::move(decoded).status();
  return std::make_shared<const std::vector<DecodedAddress>>(std::move(decoded).value());
}

// Keeps ASCII digits, '*' and '+' wherever they stand and drops the rest: "(0) 12-3*4" becomes
// "0123*4".
std::string DialNumberOf(const std::string& number) {
  std::string dial;
  for (char c : number) {
    if ((c >= '0' && c <= '9') || c == '*' || c == '+') dial.push_back(c);
  }
  return dial;
}

// A feature backed by one parsed message. Parse must have succeeded before the getters are used;
// after that the message does not change. It holds its own copy of the decoder set instead of
// referring to the source's.
class ProtoFeature : public Feature {
 public:
  ProtoFeature(DocId doc_id, const FeatureDecoders& decoders) : doc_id_(doc_id), decoders_(decoders) {}

  // The message has no move constructor: it is parsed where it stays.
  bool Parse(const std::string& bytes) { return data_.ParseFromString(bytes); }

  DocId GetDocId() const override { return doc_id_; }
  int64_t GetFprint() const override { return data_.fprint(); }
  uint32_t GetFeatureType() const override { return data_.feature_type(); }

  SpherixLatLng GetCenter() const override {
    return SpherixLatLng(static_cast<double>(data_.center().lat()) * kRadiansPerDegree,
                         static_cast<double>(data_.center().lng()) * kRadiansPerDegree);
  }

  SpherixLatLngRect GetViewport() const override { return decoders_.viewport->Decode(GetCenter(), data_.viewport()); }

  std::string GetFprintTerm() const override {
    char hex[24];
    // The cast prints a negative fingerprint as its two's complement, so -1 gives sixteen f
    // digits, which fit the buffer with the final zero. There is no padding: 255 gives
    // "fprint:0xff".
    snprintf(hex, sizeof(hex), "%" PRIx64, static_cast<uint64_t>(data_.fprint()));
    return std::string("fprint:0x") + hex;
  }

  // The default applies when the score is absent; a stored 0 is returned as 0.
  double GetScore() const override { return data_.has_score() ? static_cast<double>(data_.score()) : 0.71; }

  // The index goes straight to the repeated field, so i must be at least 0 and below
  // GetOriginalNameCount().
  std::pair<std::string, std::string> GetOriginalName(int i) const override {
    const FeatureDataProto_OriginalName& name = data_.original_name(i);
    return {name.text(), name.language()};
  }
  int GetOriginalNameCount() const override { return data_.original_name_size(); }

  // The field stays coded until asked for, so damage in it fails this call and leaves the
  // feature's other getters usable.
  StatusOr<IndexNames> GetIndexNames(const IndexNameQuery& query) const override {
    const std::string& names = data_.names();
    return decoders_.index_names->Decode(names.data(), names.size(), query);
  }

  std::vector<NumberRange> GetNumberRanges() const override {
    std::vector<NumberRange> ranges;
    ranges.reserve(static_cast<size_t>(data_.number_range_size()));
    for (const FeatureDataProto_NumberRange& r : data_.number_range()) {
      NumberRange range;
      range.number.assign(r.number().begin(), r.number().end());
      range.flag = r.flag();
      // The message stores just the local part of the id; the tile is taken from this feature's
      // own id.
      range.doc_id = MakeDocId(ShardTileOf(doc_id_), r.local_doc_id());
      range.value.assign(r.value().begin(), r.value().end());
      ranges.push_back(std::move(range));
    }
    return ranges;
  }

  // An empty map can mean no decoder, no stored field or a field that failed to decode; callers
  // cannot tell these apart.
  std::map<int32_t, SpherixLatLng> GetConflatedAddresses() const override {
    if (decoders_.conflated_address == nullptr || !data_.has_conflated_address()) return {};
    StatusOr<std::map<int32_t, SpherixLatLng>> decoded =
        decoders_.conflated_address->Decode(GetCenter(), data_.conflated_address());
    if (!decoded.ok()) return {};
    return std::move(decoded).value();
  }

  std::unique_ptr<SpherixPolyline> GetPolyline() const override {
    if (!data_.has_polyline()) return nullptr;
    StatusOr<std::unique_ptr<SpherixPolyline>> decoded = decoders_.polyline->Decode(data_.polyline(), GetCenter());
    // A damaged line is reported like an absent one, with a null pointer.
    if (!decoded.ok()) return nullptr;
    return std::move(decoded).value();
  }

  PlacesheetDetails GetPlacesheetDetails() const override {
    const FeatureDataProto_PlacesheetDetailsProto& p = data_.placesheet_details();
    PlacesheetDetails details;
    // Stored in tenths, so 43 becomes 4.3. Without a stored rating, the field keeps the default of
    // PlacesheetDetails.
    if (p.has_rating_tenths()) details.rating = static_cast<float>(p.rating_tenths()) / 10.0f;
    details.count = p.count();
    details.data = p.data();
    details.text = p.text();
    FeatureDataProto_PlacesheetDetailsProto_SimplePhonesProto phones;
    // The phones are a serialized message inside a bytes field, hence the second parse. If it
    // fails, the list stays empty and the other details are still returned.
    if (p.has_phones() && phones.ParseFromString(p.phones())) {
      for (const FeatureDataProto_PlacesheetDetailsProto_SimplePhonesProto_SimplePhoneProto& phone : phones.phone()) {
        Phone out;
        out.number = phone.number();
        if (phone.has_label()) out.label = phone.label();
        // A stored dial number wins; otherwise one is derived from the display form.
        out.dial_number = phone.has_dial_number() ? phone.dial_number() : DialNumberOf(phone.number());
        details.phones.push_back(std::move(out));
      }
    }
    if (data_.has_details_code()) details.details_code = static_cast<uint32_t>(data_.details_code());
    return details;
  }

  // With a decoder present the result is never empty: a failed or empty decode is replaced by one
  // point at the feature's centre. Without a decoder the list is empty.
  std::vector<AccessPoint> GetAccessPoints() const override {
    if (decoders_.access_points == nullptr) return {};
    StatusOr<std::vector<AccessPoint>> decoded = decoders_.access_points->Decode(GetCenter(), data_.access_points());
    if (decoded.ok() && !decoded.value().empty()) return std::move(decoded).value();
    const SpherixLatLng centre = GetCenter();
    AccessPoint point;
    point.lat = centre.lat();
    point.lng = centre.lng();
    return {point};
  }

  std::string GetLabel() const override { return data_.label(); }

 private:
  const DocId doc_id_;
  FeatureDataProto data_;
  const FeatureDecoders decoders_;
};

// Plays two roles: callers see a FeatureSource, and the address decoder sees a RawAddressSource.
// The decoder receives the source as an argument on each call.
class ProtoFeatureSource : public FeatureSource, public RawAddressSource {
 public:
  ProtoFeatureSource(FeatureDecoders decoders, std::unique_ptr<AddressDecoder> address_decoder,
                     std::unique_ptr<StringSource> strings)
      : decoders_(std::move(decoders)), address_decoder_(std::move(address_decoder)), strings_(std::move(strings)) {}

  StatusOr<std::shared_ptr<const Feature>> GetFeature(DocId doc_id) override {
    VZD_ASSIGN_OR_RETURN(std::string bytes, ReadFeatureBytes(doc_id));
    // Created in its final place before parsing, because the message cannot be moved afterwards.
    auto feature = std::make_shared<ProtoFeature>(doc_id, decoders_);
    if (!feature->Parse(bytes)) return Damaged();
    return std::shared_ptr<const Feature>(std::move(feature));
  }

  StatusOr<SharedAddresses> GetAddresses(DocId doc_id) override {
    return Shared(address_decoder_->GetAddresses(doc_id, this));
  }
  StatusOr<SharedAddresses> GetAlternativeAddresses(DocId doc_id) override {
    return Shared(address_decoder_->GetAlternativeAddresses(doc_id, this));
  }
  StatusOr<DocId> GetAddressParent(DocId doc_id) override { return address_decoder_->GetAddressParent(doc_id, this); }

  StatusOr<std::string> GetRawAddress(DocId doc_id) override {
    VZD_ASSIGN_OR_RETURN(std::string bytes, ReadFeatureBytes(doc_id));
    FeatureDataProto data;
    if (!data.ParseFromString(bytes)) return Damaged();
    // Exactly one extra_data element is accepted as the address; none, or two and more, counts as
    // damaged.
    if (data.extra_data_size() != 1) return Damaged();
    return std::string(data.extra_data(0));
  }

 private:
  // Local ids start at 1 and strings at 0, so local id 1 reads string 0. Id 0 has no string and is
  // refused before the subtraction. The tile part of the id plays no role in the lookup.
  StatusOr<std::string> ReadFeatureBytes(DocId doc_id) {
    const LocalDocId local = LocalDocIdOf(doc_id);
    if (local == 0) return Damaged();
    return strings_->GetString(local - 1);
  }

  const FeatureDecoders decoders_;
  const std::unique_ptr<AddressDecoder> address_decoder_;
  const std::unique_ptr<StringSource> strings_;
};

}  // namespace

// The source takes over the address decoder and the strings, and both live as long as it does.
std::unique_ptr<FeatureSource> MakeProtoFeatureSource(FeatureDecoders decoders,
                                                      std::unique_ptr<AddressDecoder> address_decoder,
                                                      std::unique_ptr<StringSource> strings) {
  return std::make_unique<ProtoFeatureSource>(std::move(decoders), std::move(address_decoder), std::move(strings));
}

}  // namespace search
}  // namespace carmo_vzd_offline
