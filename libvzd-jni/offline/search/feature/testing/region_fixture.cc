#include "offline/search/feature/testing/region_fixture.h"

#include <inttypes.h>
#include <stdio.h>

#include <algorithm>
#include <map>
#include <set>
#include <tuple>
#include <utility>

#include "offline/common/io/file_util.h"
#include "offline/common/resource/resource_file_writer.h"
#include "offline/search/feature/testing/feature_codings.h"
#include "offline/search/feature/testing/feature_tiles.h"
#include "offline/search/feature/testing/wire_tile_writer.h"
#include "offline/search/index/hit_rank_coder.h"
#include "offline/search/index/inverted_index_conversion.h"
#include "offline/search/index/testing/index_files.h"
#include "offline/search/index/testing/wire_index_writer.h"
#include "offline/search/index/trie.h"
#include "offline/search/query/query_tokenizer.h"
#include "serix/io/zero_copy_stream_impl_lite.h"
#include "util/geometry/spherix_cellid.h"

namespace carmo_vzd_offline {
namespace search {

using common::Status;
using common::StatusOr;

namespace {

constexpr double kRad = 0.017453292519943295;

Status Damaged() { return Status(common::kUnknown, 0); }

std::string Hex(uint64_t v) {
  char text[24];
  snprintf(text, sizeof(text), "%" PRIx64, v);
  return text;
}

std::vector<std::string> Words(const std::string& name) {
  std::vector<std::string> words;
  std::string word;
  for (char c : name + " ") {
    if (c == ' ') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
    }
  }
  return words;
}

// Address terms.
AddressSetProto_Term Lit(const std::string& text) {
  AddressSetProto_Term t;
  t.mutable_literal()->set_text(text);
  t.mutable_literal()->set_language("en");
  return t;
}
AddressSetProto_Term Sep(const std::string& text) {
  AddressSetProto_Term t;
  t.mutable_separator()->set_text(text);
  t.mutable_separator()->set_precedence(1);
  return t;
}
AddressSetProto_Term Line() {
  AddressSetProto_Term t;
  t.mutable_new_line()->set_importance(1);
  t.mutable_new_line()->mutable_separator()->set_text(", ");
  return t;
}
AddressSetProto_Term Ref(LocalDocId local) {
  AddressSetProto_Term t;
  t.mutable_reference_literal()->set_local_doc_id(local);
  return t;
}
std::string TermSet(const std::vector<AddressSetProto_Term>& terms) {
  AddressSetProto_TermSet set;
  for (const AddressSetProto_Term& t : terms) *set.add_term() = t;
  return set.SerializeAsString();
}

void Terms(RegionFeature* f, const std::string& section, const std::vector<std::string>& terms, float rank = 1.0f,
           std::vector<LocalDocId> related = {}) {
  for (const std::string& t : terms) f->terms.push_back({section, t, rank, related});
}

class RegionBuilder {
 public:
  explicit RegionBuilder(std::vector<RegionFeature>* out) : out_(out) {}

  RegionFeature& Add(uint16_t shard, TileId tile, LocalDocId local, int64_t fprint, uint32_t type, double lat,
                     double lng, const std::vector<std::string>& names) {
    RegionFeature f;
    f.doc_id = MakeDocId(MakeShardTile(shard, tile), local);
    FeatureDataProto& d = f.data;
    d.set_fprint(fprint);
    d.set_feature_type(type);
    d.mutable_center()->set_lat(static_cast<float>(lat));
    d.mutable_center()->set_lng(static_cast<float>(lng));
    const SpherixLatLng centre(static_cast<double>(d.center().lat()) * kRad, static_cast<double>(d.center().lng()) * kRad);
    d.set_viewport(EncodeViewport(centre, lat - 0.001, lng - 0.0015, lat + 0.001, lng + 0.0015));
    std::map<std::string, KeylessTrieEntry> index_names;
    for (size_t i = 0; i < names.size(); ++i) {
      FeatureDataProto_OriginalName* name = d.add_original_name();
      name->set_text(names[i]);
      name->set_language("en");
      for (const std::string& w : Words(names[i])) {
        KeylessTrieEntry& e = index_names[w];
        e.rank = i == 0 ? 1.0f : 0.8f;
        if (e.names.empty() || e.names.back() != i) e.names.push_back(static_cast<uint32_t>(i));
      }
    }
    d.set_names(EncodeKeylessTrie(index_names, IndexNamesCoder()));
    d.add_extra_data(AddressSetProto().SerializeAsString());
    for (const std::string& t : FprintTerms(fprint)) Terms(&f, "fprint", {t});
    const SpherixCellId leaf = SpherixCellId::FromPoint(centre.ToPoint());
    for (int level = 0; level <= ViewportTokenizer::kMaxLevel; ++level) {
      Terms(&f, "spherix", {CellToken(leaf.parent(level).id())});
    }
    Terms(&f, "tag", {"country:US"});
    out_->push_back(std::move(f));
    return out_->back();
  }

 private:
  std::vector<RegionFeature>* out_;
};


// The "d?" wildcard terms of the decades that numbers lo to hi touch.
std::vector<std::string> Decades(int lo, int hi) {
  std::vector<std::string> out;
  for (int d = lo / 10; d <= hi / 10; ++d) out.push_back(std::to_string(d) + "?");
  return out;
}

void Street(RegionFeature* f, LocalDocId locality, std::vector<std::vector<int32_t>> ranges, std::vector<int32_t> lengths,
            const std::string& long_line, const std::string& short_line) {
  FeatureDataProto& d = f->data;
  const SpherixLatLng centre(static_cast<double>(d.center().lat()) * kRad, static_cast<double>(d.center().lng()) * kRad);
  const double lat = d.center().lat(), lng = d.center().lng();
  d.set_polyline(EncodePolyline(1, centre, {{lat - 0.001, lng - 0.001}, {lat, lng}, {lat + 0.001, lng + 0.0012}}));
  const LocalDocId self = LocalDocIdOf(f->doc_id);
  for (size_t i = 0; i < ranges.size(); ++i) {
    FeatureDataProto_NumberRange* r = d.add_number_range();
    for (int32_t n : ranges[i]) r->add_number(n);
    r->set_flag(ranges[i].size() == 2 && (ranges[i][1] - ranges[i][0]) % 2 == 0);
    r->set_local_doc_id(self);
    r->add_value(0);
    r->add_value(lengths[i]);
    for (const std::string& t : Decades(ranges[i].front(), ranges[i].back())) {
      if (std::none_of(f->terms.begin(), f->terms.end(),
                       [&](const RegionTerm& x) { return x.section == "range" && x.term == t; })) {
        Terms(f, "range", {t}, 0.9f);
      }
    }
  }
  const std::vector<std::string> words = Words(d.original_name(0).text());
  Terms(f, "street", {words[0]});
  Terms(f, "street_stem", {words[0]}, 0.9f);
  Terms(f, "tag", {"street_language:en"});
  AddressSetProto set;
  set.set_local_doc_id(locality);
  std::vector<AddressSetProto_Term> tail;
  if (locality != 0) tail = {Sep(", "), Ref(locality)};
  std::vector<AddressSetProto_Term> line = {Lit(long_line)}, alt = {Lit(short_line)};
  line.insert(line.end(), tail.begin(), tail.end());
  alt.insert(alt.end(), tail.begin(), tail.end());
  set.add_term_set(TermSet(line));
  set.add_term_set(TermSet(alt));
  AddressSetProto_Address* a = set.add_address();
  a->mutable_term_set_index()->set_index(0);
  a->mutable_alt_term_set_index()->set_index(1);
  a->add_value(self);
  d.set_extra_data(0, set.SerializeAsString());
}

// An address line "number street" under the parent; the alternative form
// uses the parent's short line.
void NumberedAddress(RegionFeature* f, const std::string& number, LocalDocId parent) {
  AddressSetProto set;
  set.set_local_doc_id(parent);
  set.add_term_set(TermSet({Lit(number), Sep(" "), Ref(parent)}));
  AddressSetProto_Address* a = set.add_address();
  a->mutable_term_set_index()->set_index(0);
  a->mutable_alt_term_set_index()->set_index(1);
  a->mutable_alt_term_set_index()->set_local_doc_id(0);
  a->add_value(LocalDocIdOf(f->doc_id));
  f->data.set_extra_data(0, set.SerializeAsString());
  Terms(f, "num", {number});
}

void Premise(RegionFeature* f, const std::string& name, LocalDocId place) {
  AddressSetProto set;
  set.set_local_doc_id(place);
  set.add_term_set(TermSet({Lit(name), Line(), Ref(place)}));
  set.add_address()->mutable_term_set_index()->set_index(0);
  f->data.set_extra_data(0, set.SerializeAsString());
  Terms(f, "num", {Words(name).back()});
  Terms(f, "tag", {"sub_premise:after"});
}


void SimpleAddress(RegionFeature* f, const std::vector<AddressSetProto_Term>& terms, LocalDocId parent) {
  AddressSetProto set;
  set.set_local_doc_id(parent);
  set.add_term_set(TermSet(terms));
  set.add_address()->mutable_term_set_index()->set_index(0);
  f->data.set_extra_data(0, set.SerializeAsString());
}

void Place(RegionFeature* f, const std::string& category, uint32_t rating_tenths, std::vector<std::string> phones) {
  FeatureDataProto& d = f->data;
  Terms(f, "cat", {category});
  Terms(f, "geo", Words(d.original_name(0).text()), 0.9f);
  auto* details = d.mutable_placesheet_details();
  if (rating_tenths != 0) details->set_rating_tenths(rating_tenths);
  details->set_text(d.original_name(0).text());
  FeatureDataProto_PlacesheetDetailsProto_SimplePhonesProto list;
  for (const std::string& p : phones) list.add_phone()->set_number(p);
  if (!phones.empty()) details->set_phones(list.SerializeAsString());
  d.set_score(0.8f);
  d.set_details_code(static_cast<int32_t>(d.feature_type()));
  SimpleAddress(f, {Lit(d.original_name(0).text())}, 0);
}

// The name as a line shown also where the query did not match it, in both
// forms (suggestions read the alternative one).
void KioskAddress(RegionFeature* f) {
  AddressSetProto_Term name = Lit(f->data.original_name(0).text());
  name.mutable_literal()->set_flag_b(true);
  AddressSetProto set;
  set.add_term_set(TermSet({name}));
  AddressSetProto_Address* a = set.add_address();
  a->mutable_term_set_index()->set_index(0);
  a->mutable_alt_term_set_index()->set_index(0);
  a->add_value(LocalDocIdOf(f->doc_id));
  f->data.set_extra_data(0, set.SerializeAsString());
}

void Locality(RegionFeature* f) {
  const std::string name = f->data.original_name(0).text();
  Terms(f, "geo", Words(name));
  Terms(f, "full_name_geo", Words(name));
  SimpleAddress(f, {Lit(name)}, 0);
}

void PostalCode(RegionFeature* f, LocalDocId locality) {
  const std::string code = f->data.original_name(0).text();
  Terms(f, "full_name_geo", {code});
  SimpleAddress(f, {Lit(code), Sep(" "), Ref(locality)}, locality);
}

void EntrancesAndConflated(RegionFeature* f) {
  FeatureDataProto& d = f->data;
  const SpherixLatLng centre(static_cast<double>(d.center().lat()) * kRad, static_cast<double>(d.center().lng()) * kRad);
  const double lat = d.center().lat(), lng = d.center().lng();
  d.set_access_points(EncodeAccessPoints(centre, {{lat + 0.0001, lng, 1}, {lat, lng - 0.0001, 6}}));
  d.set_conflated_address(EncodeConflatedAddresses(centre, {{1, {lat + 0.00005, lng + 0.00005}}}, {2}));
}

int64_t Id(uint16_t shard, TileId tile, LocalDocId local) {
  return 0x1234500000LL + shard * 1000 + tile * 100 + local;
}

std::string KioskWord(int n) {
  return {'x', static_cast<char>('a' + n / 100), static_cast<char>('a' + n / 10 % 10), static_cast<char>('a' + n % 10)};
}

std::vector<RegionFeature> MakeFeatures(int extra_places_per_tile) {
  std::vector<RegionFeature> out;
  RegionBuilder b(&out);
  // Shard 0, tile 0.
  Locality(&b.Add(0, 0, 1, Id(0, 0, 1), 0x21, 39.80, -89.65, {"Springfield"}));
  RegionFeature* main = &b.Add(0, 0, 2, Id(0, 0, 2), 0xB1, 39.801, -89.651, {"Main Street", "Main St"});
  Street(main, 1, {{1, 39}, {2, 40}}, {180, 180}, "Main Street", "Main St");
  Terms(main, "rel_geo", {"springfield"}, 1.0f, {1});
  RegionFeature* elm = &b.Add(0, 0, 3, Id(0, 0, 3), 0xB1, 39.799, -89.649, {"Elm Street"});
  Street(elm, 1, {{100, 198}}, {250}, "Elm Street", "Elm St");
  Terms(elm, "rel_geo", {"springfield"}, 1.0f, {1});
  RegionFeature* tower = &b.Add(0, 0, 4, Id(0, 0, 4), 0x11, 39.8012, -89.6508, {"Central Tower"});
  Place(tower, "offices", 0, {"+1 (217) 555-0199"});
  NumberedAddress(tower, "12", 2);
  Terms(tower, "full_name_geo", {"central tower"});
  Terms(tower, "rel_geo", {"springfield"}, 1.0f, {1});
  EntrancesAndConflated(tower);
  Premise(&b.Add(0, 0, 5, Id(0, 0, 5), 9, 39.8012, -89.6508, {"Suite 100"}), "Suite 100", 4);
  Premise(&b.Add(0, 0, 6, Id(0, 0, 6), 9, 39.8012, -89.6508, {"Suite 200"}), "Suite 200", 4);
  PostalCode(&b.Add(0, 0, 7, Id(0, 0, 7), 0x31, 39.80, -89.65, {"62701"}), 1);
  RegionFeature* cafe = &b.Add(0, 0, 8, Id(0, 0, 8), 0x112, 39.7995, -89.6505, {"Blue Cup Cafe"});
  Place(cafe, "cafe", 43, {"+1 (217) 555-0100", "217.555.0101"});
  NumberedAddress(cafe, "7", 3);
  cafe->data.set_label("Blue Cup");
  Terms(cafe, "rel_geo", {"springfield"}, 1.0f, {1});
  // Shard 0, tile 1.
  RegionFeature* oak = &b.Add(0, 1, 1, Id(0, 1, 1), 0xB1, 39.81, -89.66, {"Oak Avenue"});
  Street(oak, 0, {{1, 51}}, {400}, "Oak Avenue", "Oak Ave");
  RegionFeature* diner = &b.Add(0, 1, 2, Id(0, 1, 2), 0x113, 39.8102, -89.6601, {"Oak Diner"});
  Place(diner, "restaurant", 38, {"(217) 555-0142"});
  NumberedAddress(diner, "9", 1);
  NumberedAddress(&b.Add(0, 1, 3, Id(0, 1, 3), 9, 39.8101, -89.6599, {"5 Oak Avenue"}), "5", 1);
  Place(&b.Add(0, 1, 4, 1000, 0x114, 39.812, -89.662, {"Lincoln Park"}), "park", 0, {});
  // Shard 1, tile 0.
  Locality(&b.Add(1, 0, 1, Id(1, 0, 1), 0x21, 39.40, -88.80, {"Shelbyville"}));
  RegionFeature* broadway = &b.Add(1, 0, 2, Id(1, 0, 2), 0xB1, 39.401, -88.801, {"Broadway"});
  Street(broadway, 1, {{1, 99}, {2, 98}}, {500, 495}, "Broadway", "Bway");
  Terms(broadway, "rel_geo", {"shelbyville"}, 1.0f, {1});
  RegionFeature* pharmacy = &b.Add(1, 0, 3, Id(1, 0, 3), 0x115, 39.4012, -88.8008, {"Corner Pharmacy"});
  Place(pharmacy, "pharmacy", 41, {"+1 217 555 0177"});
  NumberedAddress(pharmacy, "20", 2);
  NumberedAddress(&b.Add(1, 0, 4, Id(1, 0, 4), 9, 39.4012, -88.8009, {"20 Broadway"}), "20", 2);
  RegionFeature* shelbyville_code = &b.Add(1, 0, 5, Id(1, 0, 5), 0x31, 39.40, -88.80, {"62565"});
  PostalCode(shelbyville_code, 1);
  Terms(shelbyville_code, "rel_geo", {"shelbyville"}, 1.0f, {1});
  // Shard 1, tile 1.
  RegionFeature* lake = &b.Add(1, 1, 1, Id(1, 1, 1), 0xB1, 39.41, -88.81, {"Lake Road"});
  Street(lake, 0, {{10, 90}}, {800}, "Lake Road", "Lake Rd");
  RegionFeature* inn = &b.Add(1, 1, 2, 2000, 0x116, 39.4105, -88.8102, {"Lakeside Inn"});
  Place(inn, "hotel", 45, {"+1-217-555-0123"});
  NumberedAddress(inn, "30", 1);
  Place(&b.Add(1, 1, 3, Id(1, 1, 3), 0x117, 39.4111, -88.8111, {"Lake School"}), "school", 0, {});
  RegionFeature* fuel = &b.Add(1, 1, 4, Id(1, 1, 4), 0x118, 39.4095, -88.8095, {"Lake Fuel"});
  Place(fuel, "fuel", 0, {"555 0188"});
  EntrancesAndConflated(fuel);
  // Kiosks "Kiosk x<abc>" after each tile's own features, the letters the
  // decimal digits of i mod 1000 ("xbcd" for 123), on a grid of 0.001
  // degrees beside the tile's town.
  const std::vector<RegionFeature> fixed = out;
  for (const RegionTile& t : RegionFixture::Tiles()) {
    LocalDocId next = 1;
    for (const RegionFeature& f : fixed) {
      if (ShardTileOf(f.doc_id) == MakeShardTile(t.shard, t.tile)) next = std::max(next, LocalDocIdOf(f.doc_id) + 1);
    }
    const double lat0 = t.shard == 0 ? 39.70 : 39.30, lng0 = (t.shard == 0 ? -89.75 : -88.90) + t.tile * 0.3;
    for (int i = 0; i < extra_places_per_tile; ++i, ++next) {
      const int64_t fprint = 0x5000000000LL + (static_cast<int64_t>(MakeShardTile(t.shard, t.tile)) << 20) + next;
      RegionFeature* kiosk = &b.Add(t.shard, t.tile, next, fprint, 0x112, lat0 + (i / 200) * 0.001,
                                    lng0 + (i % 200) * 0.001, {"Kiosk " + KioskWord(i % 1000)});
      Place(kiosk, "cafe", 40, {});
      KioskAddress(kiosk);
    }
  }
  return out;
}

// The postings of one shard, in trie order of their terms, then by tile and
// section.
std::vector<WirePosting> ShardPostings(const std::vector<RegionFeature>& features, uint16_t shard,
                                       const InvertedIndexDescriptorProto& descriptor) {
  std::map<std::string, SectionId> sections;
  for (int i = 0; i < descriptor.section_size(); ++i) sections[descriptor.section(i).name()] = i;
  const MinFixedHitRankCoder coder =
      MinFixedHitRankCoder::Create(descriptor.tile(0).name_attachment_format().min_fixed()).value();
  std::map<std::tuple<std::string, TileId, SectionId>, std::map<LocalDocId, const RegionTerm*>> lists;
  for (const RegionFeature& f : features) {
    if ((ShardTileOf(f.doc_id) >> 16) != shard) continue;
    for (const RegionTerm& t : f.terms) {
      lists[{t.term, static_cast<TileId>(ShardTileOf(f.doc_id) & 0xFFFF), sections.at(t.section)}].emplace(
          LocalDocIdOf(f.doc_id), &t);
    }
  }
  std::vector<WirePosting> postings;
  for (const auto& list : lists) {
    WirePosting p;
    p.term = std::get<0>(list.first);
    p.tile = std::get<1>(list.first);
    p.section = std::get<2>(list.first);
    const AttachmentType kind = descriptor.section(p.section).attachment_type();
    uint32_t rank = 0;
    for (const auto& doc : list.second) {
      if (!p.runs.empty() && p.runs.back().end() == doc.first) {
        ++p.runs.back().length;
      } else {
        p.runs.push_back({doc.first, 1});
      }
      if (kind == NAME_ATTACHMENT) p.name_codes.push_back(coder.Code(doc.second->hit_rank));
      if (kind == REL_ATTACHMENT) {
        for (LocalDocId v : doc.second->related) p.relations.push_back(WireRelation{rank, 1, v});
      }
      ++rank;
    }
    std::stable_sort(p.relations.begin(), p.relations.end(),
                     [](const WireRelation& a, const WireRelation& b) { return a.value < b.value; });
    postings.push_back(std::move(p));
  }
  std::stable_sort(postings.begin(), postings.end(),
                   [](const WirePosting& a, const WirePosting& b) { return TrieOrderLess(a.term, b.term); });
  return postings;
}

StatusOr<std::string> ToDisk(const std::string& download) {
  zentrik::serix::io::ArrayInputStream input(download.data(), static_cast<int>(download.size()));
  VZD_ASSIGN_OR_RETURN(std::unique_ptr<BufferedInputStream> stream, MakeWireToDiskStream(&input));
  bool failed = false;
  std::string file = DrainStream(stream.get(), &failed);
  if (failed) return Damaged();
  return file;
}

Status WriteAll(common::FileManager* files, const std::string& name, const std::string& bytes) {
  std::unique_ptr<common::Writer> writer = files->OpenWriter(name, 0);
  if (writer == nullptr) return Damaged();
  VZD_RETURN_IF_ERROR(writer->Write(bytes.data(), bytes.size()));
  return writer->Close();
}

}  // namespace

std::vector<std::string> FprintTerms(int64_t id) {
  const uint64_t u = static_cast<uint64_t>(id);
  std::vector<std::string> terms;
  if (u > 2250) terms.push_back(Hex(u));
  constexpr uint64_t kK = 0x1f78a4f3d9b2a95cULL;
  const uint64_t r0 = (u ^ kK) % 2251;
  for (uint64_t m = 3; m <= 19; m += 2) {
    const uint64_t r = ((m * u) ^ kK) % 2251;
    if (r != r0) {
      terms.push_back(Hex(r0));
      terms.push_back(Hex(r));
      return terms;
    }
  }
  if (u <= 2250) terms.push_back(Hex(u));
  return terms;
}

const std::vector<RegionTile>& RegionFixture::Tiles() {
  static const std::vector<RegionTile>* tiles = new std::vector<RegionTile>{
      {0, 0, 0, false, TileStorage::kPlain},
      {0, 1, 1, true, TileStorage::kEncryptedWhole},
      {1, 0, 1, false, TileStorage::kLegacy},
      {1, 1, 0, true, TileStorage::kPlain},
  };
  return *tiles;
}

InvertedIndexDescriptorProto RegionFixture::IndexDescriptor() {
  return MakeTestDescriptor({{"geo", "", NAME_ATTACHMENT},
                             {"full_name_geo", "", NAME_ATTACHMENT},
                             {"rel_geo", "", REL_ATTACHMENT},
                             {"street", "", NAME_ATTACHMENT},
                             {"street_stem", "", NAME_ATTACHMENT},
                             {"num", "", NAME_ATTACHMENT},
                             {"range", "", NAME_ATTACHMENT},
                             {"tag"},
                             {"cat", "", NAME_ATTACHMENT},
                             {"fprint"},
                             {"spherix"}},
                            kTilesPerShard);
}

common::KeyRecord RegionFixture::WholeFileKey() {
  return common::MakeKeyRecord(std::string(16, '\x5a'), common::kKeyRecordAesCtr, 0).value();
}

common::KeyRecord RegionFixture::LegacyKey() { return LegacyTestKey(); }

ShardDescriptorProto RegionFixture::ShardDescriptor() {
  ShardDescriptorProto d;
  d.mutable_inverted_index()->add_file_name("index");
  for (int t = 0; t < kTilesPerShard; ++t) d.add_feature_source_tile()->add_file_name("tile" + std::to_string(t));
  return d;
}

std::string RegionFixture::ShardPath(uint16_t shard) const { return dir_.Join("shard" + std::to_string(shard)); }

std::unique_ptr<common::FileManager> RegionFixture::ShardFiles(uint16_t shard) const {
  return std::make_unique<common::PosixFileManager>(ShardPath(shard));
}

std::vector<TileFileEntry> RegionFixture::TileEntries(uint16_t shard) const {
  std::vector<TileFileEntry> entries(kTilesPerShard);
  for (const RegionTile& t : Tiles()) {
    if (t.shard != shard) continue;
    if (t.storage == TileStorage::kEncryptedWhole) entries[t.tile].key = WholeFileKey();
    if (t.storage == TileStorage::kLegacy) {
      entries[t.tile].key = LegacyKey();
      entries[t.tile].group_decryption = true;
    }
  }
  return entries;
}

const RegionFeature* RegionFixture::Find(DocId doc_id) const {
  for (const RegionFeature& f : features_) {
    if (f.doc_id == doc_id) return &f;
  }
  return nullptr;
}

StatusOr<std::unique_ptr<RegionFixture>> RegionFixture::Create(int extra_places_per_tile) {
  std::unique_ptr<RegionFixture> fixture(new RegionFixture());
  if (fixture->dir_.path().empty()) return Damaged();
  fixture->features_ = MakeFeatures(extra_places_per_tile);
  VZD_RETURN_IF_ERROR(fixture->WriteFiles());
  return fixture;
}

Status RegionFixture::WriteFiles() {
  const InvertedIndexDescriptorProto descriptor = IndexDescriptor();
  common::PosixFileManager root(dir_.path());
  for (uint16_t shard = 0; shard < kShards; ++shard) {
    VZD_RETURN_IF_ERROR(root.CreateDirectories("shard" + std::to_string(shard)));
    std::unique_ptr<common::FileManager> files = ShardFiles(shard);
    const std::string download = WriteWireIndex(descriptor, ShardPostings(features_, shard, descriptor), 16);
    VZD_ASSIGN_OR_RETURN(std::string index, ToDisk(download));
    VZD_RETURN_IF_ERROR(WriteAll(files.get(), "index", index));
    downloads_.push_back({"shard" + std::to_string(shard) + "-index", shard, -1, download});
  }
  for (const RegionTile& t : Tiles()) {
    std::vector<std::string> strings;
    for (const RegionFeature& f : features_) {
      if (ShardTileOf(f.doc_id) != MakeShardTile(t.shard, t.tile)) continue;
      if (LocalDocIdOf(f.doc_id) != strings.size() + 1) return Damaged();
      strings.push_back(f.data.SerializeAsString());
    }
    const FeatureSourceDescriptorProto tile_descriptor = FeatureTileDescriptor();
    const std::string wire = MakeWireFeatureTile(strings, tile_descriptor, t.string_format);
    VZD_ASSIGN_OR_RETURN(std::string stored, GroupTile(t.compression, wire));
    if (t.storage == TileStorage::kEncryptedWhole) stored = EncryptCtrForTest(WholeFileKey(), stored);
    if (t.storage == TileStorage::kLegacy) {
      VZD_ASSIGN_OR_RETURN(stored, MakeLegacyTile(stored, LegacyKey()));
    }
    if (stored.empty()) return Damaged();
    std::unique_ptr<common::FileManager> files = ShardFiles(t.shard);
    VZD_RETURN_IF_ERROR(WriteAll(files.get(), "tile" + std::to_string(t.tile), stored));
    downloads_.push_back({"shard" + std::to_string(t.shard) + "-tile" + std::to_string(t.tile), t.shard, t.tile, wire});
  }
  return Status();
}

StatusOr<std::unique_ptr<InvertedIndex>> RegionFixture::OpenIndex(uint16_t shard) const {
  std::unique_ptr<common::Reader> reader = ShardFiles(shard)->OpenReader("index");
  if (reader == nullptr) return Damaged();
  return MakeInvertedIndexFromReader(shard, std::move(reader));
}

StatusOr<std::unique_ptr<ShardTileFileMapper>> RegionFixture::MakeTileFileMapper() const {
  auto mapper = std::make_unique<ShardTileFileMapper>();
  for (uint16_t shard = 0; shard < kShards; ++shard) {
    VZD_RETURN_IF_ERROR(mapper->AddShard(shard, ShardFiles(shard), ShardDescriptor(), TileEntries(shard)));
  }
  return mapper;
}

StatusOr<std::unique_ptr<FeatureSourceCache>> RegionFixture::MakeFeatureSourceCache() const {
  VZD_ASSIGN_OR_RETURN(std::unique_ptr<ShardTileFileMapper> mapper, MakeTileFileMapper());
  return std::make_unique<FeatureSourceCache>(
      std::make_unique<FeatureSourceFactory>(std::make_unique<StringSourceCache>(kStringCacheUnits)),
      std::make_unique<ShardTileLRUCache>(), std::move(mapper));
}

carmo_shared::geom::Camera SpringfieldCamera() {
  carmo_shared::geom::Camera camera;
  camera.mutable_location()->set_lat_degrees(39.80);
  camera.mutable_location()->set_lng_degrees(-89.65);
  camera.mutable_location()->set_altitude_meters(5000);
  camera.mutable_size()->set_width(1024);
  camera.mutable_size()->set_height(768);
  camera.set_fov_degrees(13.1f);
  return camera;
}

Status RegionFixture::WriteDownloadedResources(
    common::FileManager* files, const std::function<ResourceResponseHeader(const RegionDownload&)>& header) const {
  for (const RegionDownload& d : downloads_) {
    const common::resource_testing::ResourceFile file = common::resource_testing::MakeResourceFile(
        common::resource_testing::WithHeaderChecksum(header(d)), d.payload);
    VZD_RETURN_IF_ERROR(WriteAll(files, d.name, file.file));
    VZD_RETURN_IF_ERROR(WriteAll(files, d.name + ".verification", file.verification));
  }
  return Status();
}

}  // namespace search
}  // namespace carmo_vzd_offline
