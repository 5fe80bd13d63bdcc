/*
 * Serializes feature messages into a counted in-memory string source, reads them back by doc id
 * and compares the values field by field. MakeSource joins the pieces: decoders made from the test
 * tile descriptor, an address decoder and the strings, while coded fields are written by the
 * matching encoders of the testing helpers. Damage to one coded field is expected to cost only
 * that field's value. A message that does not parse, or a raw address without exactly one extra
 * data element, is expected to give an error status.
 */
#include "offline/search/feature/proto_feature.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "offline/search/feature/testing/feature_codings.h"
#include "offline/search/feature/testing/feature_tiles.h"
#include "offline/search/proto/search_internal_protos.sx.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

// Pi / 180: messages hold degrees, the points read back are in radians, so 48.25 becomes about
// 0.842.
constexpr double kRad = 0.017453292519943295;

// Strings by number; every read is counted.
class VectorStringSource : public StringSource {
 public:
  // `reads` is borrowed and must outlive this source.
  explicit VectorStringSource(std::vector<std::string> strings, std::vector<uint32_t>* reads)
      : strings_(std::move(strings)), reads_(reads) {}
  common::StatusOr<std::string> GetString(uint32_t index) override {
    // Logged before the range check, so a read past the end counts too.
    reads_->push_back(index);
    // The 7 comes back as logged_code(), which lets a test recognise this very error after it
    // passed through the feature source.
    if (index >= strings_.size()) return common::Status(common::kUnknown, 7);
    return strings_[index];
  }

 private:
  std::vector<std::string> strings_;
  std::vector<uint32_t>* reads_;
};

// A flag set to false leaves that decoder null, as in a tile whose descriptor has no such
// encoding.
FeatureDecoders AllDecoders(bool access_points = true, bool conflated = true) {
  const auto format = FeatureTileDescriptor().format().message_feature_source();
  FeatureDecoders d;
  d.index_names = MakeIndexNameDecoder(format.index_names_encoding()).value();
  d.viewport = MakeViewportDecoder(format.viewport_encoding()).value();
  d.polyline = MakePolylineDecoder(format.polyline_encoding()).value();
  if (access_points) d.access_points = MakeAccessPointsDecoder(format.access_points_encoding()).value();
  if (conflated) d.conflated_address = MakeConflatedAddressDecoder(format.conflated_address_encoding()).value();
  return d;
}

// The string source writes to `reads` through a pointer. `reads` is declared first, so it is
// destroyed after `source`.
struct Source {
  std::vector<uint32_t> reads;
  std::unique_ptr<FeatureSource> source;
};

// The feature at position i becomes string i and is therefore read as kTile + i + 1. The struct
// lives on the heap, so the pointer to `reads` stays good when the result is returned.
std::unique_ptr<Source> MakeSource(const std::vector<FeatureDataProto>& features, FeatureDecoders decoders = AllDecoders()) {
  auto s = std::make_unique<Source>();
  std::vector<std::string> strings;
  for (const FeatureDataProto& f : features) strings.push_back(f.SerializeAsString());
  s->source = MakeProtoFeatureSource(std::move(decoders), MakeAddressDecoder([] {
                                       FormattedAddressEncodingProto e;
                                       // Lets `extra_data` carry a serialized AddressSetProto,
                                       // which the raw address test relies on.
                                       e.set_as_address_set(true);
                                       return e;
                                     }()).value(),
                                     std::make_unique<VectorStringSource>(strings, &s->reads));
  return s;
}

// Local id 0 of the tile; adding n gives the doc id with local id n in the same tile.
const DocId kTile = MakeDocId(MakeShardTile(2, 5), 0);

TEST(ProtoFeatureSourceTest, LocalDocIdsNameStringsFromOne) {
  FeatureDataProto first, second;
  first.set_fprint(11);
  second.set_fprint(22);
  auto s = MakeSource({first, second});
  auto feature = s->source->GetFeature(kTile + 1);
  ASSERT_TRUE(feature.ok());
  EXPECT_EQ(11, feature.value()->GetFprint());
  EXPECT_EQ(kTile + 1, feature.value()->GetDocId());
  EXPECT_EQ(22, s->source->GetFeature(kTile + 2).value()->GetFprint());
  // Local ids 1 and 2 read strings 0 and 1, one read per lookup.
  EXPECT_EQ((std::vector<uint32_t>{0, 1}), s->reads);

  s->reads.clear();
  auto none = s->source->GetFeature(kTile);
  ASSERT_FALSE(none.ok());
  EXPECT_EQ(2, none.status().code());
  // Local id 0 has to be refused before the subtraction: 0 - 1 in uint32_t would ask for string
  // 4294967295.
  EXPECT_TRUE(s->reads.empty());
  // The string source's error comes back unchanged.
  EXPECT_EQ(7, s->source->GetFeature(kTile + 3).status().logged_code());
}

TEST(ProtoFeatureSourceTest, AnUnparsableFeatureIsRefused) {
  std::vector<uint32_t> reads;
  auto source = MakeProtoFeatureSource(AllDecoders(), std::make_unique<ProtoAddressDecoder>(),
                                       std::make_unique<VectorStringSource>(std::vector<std::string>{"\x0A\x05"}, &reads));
  EXPECT_EQ(2, source->GetFeature(kTile + 1).status().code());
  // Address lookups need the same message, so they fail with the same code.
  EXPECT_EQ(2, source->GetAddresses(kTile + 1).status().code());
}

TEST(ProtoFeatureTest, PlainFieldsAndTheirDefaults) {
  FeatureDataProto bare, full;
  bare.set_fprint(255);
  // Becomes sixteen f digits in the fprint term, because the term prints the value as unsigned
  // hex.
  full.set_fprint(-1);
  full.set_feature_type(0x11);
  // 48.25, -3.5 and 0.25 are exact in float, so the comparisons after widening to double can be
  // exact.
  full.mutable_center()->set_lat(48.25f);
  full.mutable_center()->set_lng(-3.5f);
  full.set_score(0.25f);
  auto* name = full.add_original_name();
  name->set_text("Gare");
  name->set_language("fr");
  full.add_original_name()->set_text("Station");
  full.set_label("label as it stands");
  auto s = MakeSource({bare, full});
  auto b = s->source->GetFeature(kTile + 1).value();
  auto f = s->source->GetFeature(kTile + 2).value();

  EXPECT_EQ("fprint:0xff", b->GetFprintTerm());
  EXPECT_EQ("fprint:0xffffffffffffffff", f->GetFprintTerm());
  // The default is the double 0.71. A float 0.71f widened to double would not compare equal.
  EXPECT_EQ(0.71, b->GetScore());
  EXPECT_EQ(0.25, f->GetScore());
  EXPECT_EQ(SpherixLatLng(0, 0), b->GetCenter());
  EXPECT_EQ(SpherixLatLng(48.25 * kRad, -3.5 * kRad), f->GetCenter());
  // Without a coded viewport the feature answers with the single point of its centre.
  EXPECT_EQ(SpherixLatLngRect::FromPoint(f->GetCenter()), f->GetViewport());
  EXPECT_EQ(0x11u, f->GetFeatureType());
  EXPECT_EQ(0, b->GetOriginalNameCount());
  ASSERT_EQ(2, f->GetOriginalNameCount());
  EXPECT_EQ(std::make_pair(std::string("Gare"), std::string("fr")), f->GetOriginalName(0));
  // A name without a language gives an empty string for it.
  EXPECT_EQ(std::make_pair(std::string("Station"), std::string()), f->GetOriginalName(1));
  EXPECT_EQ("label as it stands", f->GetLabel());
  EXPECT_EQ("", b->GetLabel());
  EXPECT_EQ(nullptr, b->GetPolyline());
  EXPECT_TRUE(b->GetConflatedAddresses().empty());
  EXPECT_TRUE(b->GetNumberRanges().empty());
  // No names field is an empty result with an ok status; value() depends on that.
  EXPECT_TRUE(b->GetIndexNames({"any", true}).value().empty());
}

TEST(ProtoFeatureTest, AccessPointsFallBackToTheCentre) {
  FeatureDataProto without, with, damaged;
  without.mutable_center()->set_lat(10);
  with.mutable_center()->set_lat(10);
  const SpherixLatLng centre(static_cast<double>(10.0f) * kRad, 0);
  // Access points are coded relative to the centre, so the encoder must get the same centre that
  // the feature later decodes with.
  with.set_access_points(EncodeAccessPoints(centre, {{10.000002, 0.000001, 2}}));
  damaged.mutable_center()->set_lat(10);
  damaged.set_access_points(std::string("\x02\x01", 2));
  auto s = MakeSource({without, with, damaged});
  // The fallback is one point at the centre without flags, used both for a missing field and for a
  // damaged one.
  const std::vector<AccessPoint> at_centre = {{centre.lat(), centre.lng(), {}}};
  EXPECT_EQ(at_centre, s->source->GetFeature(kTile + 1).value()->GetAccessPoints());
  const std::vector<AccessPoint> decoded = s->source->GetFeature(kTile + 2).value()->GetAccessPoints();
  ASSERT_EQ(1u, decoded.size());
  // 10.000002 degrees is 10000002 units of 1e-6 degrees. The factors stand in this order because
  // the doubles are compared exactly.
  EXPECT_EQ(10000002 * 1e-6 * kRad, decoded[0].lat);
  EXPECT_EQ((std::set<int32_t>{2}), decoded[0].flags);
  EXPECT_EQ(at_centre, s->source->GetFeature(kTile + 3).value()->GetAccessPoints());

  auto no_decoder = MakeSource({without, with}, AllDecoders(false, true));
  // Without a decoder there is no fallback to the centre either: the list is empty, even for a
  // feature that has coded points.
  EXPECT_TRUE(no_decoder->source->GetFeature(kTile + 1).value()->GetAccessPoints().empty());
  EXPECT_TRUE(no_decoder->source->GetFeature(kTile + 2).value()->GetAccessPoints().empty());
}

TEST(ProtoFeatureTest, CodedFieldsDecodeAroundTheCentreAndDamageGivesEmptyValues) {
  FeatureDataProto good, damaged;
  good.mutable_center()->set_lat(40);
  good.mutable_center()->set_lng(-75);
  // The message stores floats, so the centre is widened from float to double before scaling, to
  // match the feature's own centre bit for bit.
  const SpherixLatLng centre(static_cast<double>(40.0f) * kRad, static_cast<double>(-75.0f) * kRad);
  good.set_viewport(EncodeViewport(centre, 39.9, -75.1, 40.1, -74.9));
  good.set_polyline(EncodePolyline(1, centre, {{40.001, -75.001}, {40.002, -75.0}}));
  // Id 4 has a location, id 6 is listed without one.
  good.set_conflated_address(EncodeConflatedAddresses(centre, {{4, {40.0001, -75.0001}}}, {6}));
  damaged.mutable_center()->set_lat(40);
  damaged.set_polyline(std::string("\x02", 1));
  damaged.set_conflated_address(std::string("\x0A\x01\x07", 3));
  auto s = MakeSource({good, damaged});
  auto g = s->source->GetFeature(kTile + 1).value();
  // Viewport edges are in units of 1e-7 degrees (39.9 is 399000000), ten times finer than the 1e-6
  // of access points and conflated addresses.
  EXPECT_EQ(399000000 * 1e-7 * kRad, g->GetViewport().lat_lo());
  EXPECT_EQ(-749000000 * 1e-7 * kRad, g->GetViewport().lng_hi());
  ASSERT_NE(nullptr, g->GetPolyline());
  EXPECT_EQ(2, g->GetPolyline()->num_vertices());
  // 40.0001 degrees is 40000100 units. The id without a location still appears, under the
  // unlocated marker coordinates.
  EXPECT_EQ((std::map<int32_t, SpherixLatLng>{{4, SpherixLatLng(40000100 * 1e-6 * kRad, -75000100 * 1e-6 * kRad)},
                                              {6, SpherixLatLng(kUnlocatedLat, kUnlocatedLng)}}),
            g->GetConflatedAddresses());
  auto d = s->source->GetFeature(kTile + 2).value();
  // The damaged fields give null and an empty map, while the feature itself still opens.
  EXPECT_EQ(nullptr, d->GetPolyline());
  EXPECT_TRUE(d->GetConflatedAddresses().empty());

  auto no_decoder = MakeSource({good}, AllDecoders(true, false));
  EXPECT_TRUE(no_decoder->source->GetFeature(kTile + 1).value()->GetConflatedAddresses().empty());
}

TEST(ProtoFeatureTest, NumberRangesJoinTheTileOfTheFeature) {
  FeatureDataProto f;
  auto* range = f.add_number_range();
  range->add_number(2);
  range->add_number(40);
  range->set_flag(true);
  // Only the local part is stored; the tile comes from the feature that holds the range, giving
  // kTile + 9.
  range->set_local_doc_id(9);
  range->add_value(0);
  range->add_value(350);
  // Without a local doc id the range gets local id 0 of the tile, so kTile itself and not doc id
  // 0.
  f.add_number_range()->add_number(7);
  auto s = MakeSource({f});
  EXPECT_EQ((std::vector<NumberRange>{{{2, 40}, true, kTile + 9, {0, 350}}, {{7}, false, kTile, {}}}),
            s->source->GetFeature(kTile + 1).value()->GetNumberRanges());
}

TEST(ProtoFeatureTest, PlacesheetDetailsAndPhones) {
  FeatureDataProto bare, full, bad_phones;
  auto* details = full.mutable_placesheet_details();
  details->set_rating_tenths(43);
  details->set_count(12);
  details->set_data("d");
  details->set_text("t");
  FeatureDataProto_PlacesheetDetailsProto_SimplePhonesProto phones;
  auto* dial = phones.add_phone();
  // No dial number is given, so one is derived by keeping the plus sign and the digits:
  // +15550109999.
  dial->set_number("+1 (555) 010-9999");
  auto* labelled = phones.add_phone();
  labelled->set_number("*21#");
  // Set but empty, which must stay apart from an unset label: the first phone gives nullopt, this
  // one an empty string.
  labelled->set_label("");
  labelled->set_dial_number("given");
  details->set_phones(phones.SerializeAsString());
  // Read back as unsigned: -2 becomes 4294967294. An unset code reads as 4294967295, the value -1
  // would give.
  full.set_details_code(-2);
  // Phones are a message serialized inside the details, so damage there empties only the phone
  // list.
  bad_phones.mutable_placesheet_details()->set_phones("\x0A\x09");
  auto s = MakeSource({bare, full, bad_phones});

  const PlacesheetDetails b = s->source->GetFeature(kTile + 1).value()->GetPlacesheetDetails();
  EXPECT_EQ(-1.0f, b.rating);
  EXPECT_EQ(4294967295u, b.details_code);
  EXPECT_EQ((PlacesheetDetails{-1.0f, 0, "", "", {}, 4294967295u}), b);

  const PlacesheetDetails f = s->source->GetFeature(kTile + 2).value()->GetPlacesheetDetails();
  // The tenths are divided in float: 43 gives 4.3f exactly as the literal rounds.
  EXPECT_EQ(43.0f / 10.0f, f.rating);
  EXPECT_EQ(4.3f, f.rating);
  EXPECT_EQ((PlacesheetDetails{4.3f, 12, "d", "t",
                               {{"+1 (555) 010-9999", std::nullopt, "+15550109999"}, {"*21#", std::string(), "given"}},
                               4294967294u}),
            f);
  EXPECT_TRUE(s->source->GetFeature(kTile + 3).value()->GetPlacesheetDetails().phones.empty());
}

TEST(ProtoFeatureTest, IndexNamesAreSearchedInTheNamesField) {
  FeatureDataProto f;
  const MinFixedHitRankCoder coder = IndexNamesCoder();
  f.set_names(EncodeKeylessTrie({{"main", {1.0f, {0}}}, {"maine", {0.8f, {1, 2}}}}, coder));
  auto s = MakeSource({f});
  auto feature = s->source->GetFeature(kTile + 1).value();
  // Ranks are stored as codes and lose precision, so the expected value goes through the coder as
  // well instead of being 1.0f.
  const float top = coder.Decode(coder.Code(1.0f));
  const float lower = coder.Decode(coder.Code(0.8f));
  EXPECT_EQ((IndexNames{{0, top}}), feature->GetIndexNames({"main", false}).value());
  // The prefix reaches both keys. The order is compared too: names 1 and 2 of the longer key come
  // before name 0. The exact lookup above leaves "maine" out.
  EXPECT_EQ((IndexNames{{1, lower}, {2, lower}, {0, top}}), feature->GetIndexNames({"mai", true}).value());
}

TEST(ProtoFeatureSourceTest, RawAddressesNeedExactlyOneExtraDataElement) {
  AddressSetProto set;
  set.set_local_doc_id(3);
  FeatureDataProto one, two, none;
  one.add_extra_data(set.SerializeAsString());
  two.add_extra_data(set.SerializeAsString());
  two.add_extra_data(set.SerializeAsString());
  auto s = MakeSource({one, two, none});
  EXPECT_EQ(kTile + 3, s->source->GetAddressParent(kTile + 1).value());
  // The set names a parent but holds no address, so the list is empty with an ok status.
  EXPECT_TRUE(s->source->GetAddresses(kTile + 1).value()->empty());
  for (DocId doc : {kTile + 2, kTile + 3}) {
    EXPECT_EQ(2, s->source->GetAddressParent(doc).status().code());
    EXPECT_EQ(2, s->source->GetAddresses(doc).status().code());
    EXPECT_EQ(2, s->source->GetAlternativeAddresses(doc).status().code());
    // Raw addresses are reached through a second interface of the same object, hence the cast.
    auto* raw = dynamic_cast<RawAddressSource*>(s->source.get());
    ASSERT_NE(nullptr, raw);
    EXPECT_EQ(2, raw->GetRawAddress(doc).status().code());
  }
}

}  // namespace
}  // namespace search
}  // namespace carmo_vzd_offline
