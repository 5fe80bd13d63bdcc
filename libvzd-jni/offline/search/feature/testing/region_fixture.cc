/*
 * Builds a small made-up search region on disk for tests: feature records, an inverted index for
 * each shard and a feature file for each tile, in varied storage forms. RegionBuilder gives a
 * feature its document id, common fields and terms, and the helpers then add the address, terms
 * and details of its kind. RegionFixture::Create checks that the features lie in known tiles, and
 * WriteFiles turns them into files and keeps the unconverted bytes as downloads. The methods that
 * open the region rely on the same file names, keys and tile table, so writing and reading must
 * change together.
 */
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

// The index forms of a name's words: folded as query tokens are.
std::vector<std::string> Words(const std::string& name) {
  std::vector<std::string> words;
  std::string word;
  // The added space closes the last word, and runs of spaces give no empty words. Splitting by
  // bytes works for UTF-8, where the byte of a space is not part of any longer sequence.
  for (char c : name + " ") {
    if (c == ' ') {
      if (!word.empty()) words.push_back(NormalizeQueryToken(word, false));
      word.clear();
    } else {
      word.push_back(c);
    }
  }
  return words;
}

std::string Joined(const std::vector<std::string>& words) {
  std::string out;
  for (const std::string& w : words) out += (out.empty() ? "" : " ") + w;
  return out;
}

// Address terms. Names and references are shown also where the query did
// not match them.
AddressSetProto_Term Lit(const std::string& text) {
  AddressSetProto_Term t;
  t.mutable_literal()->set_text(text);
  t.mutable_literal()->set_language("en");
  t.mutable_literal()->set_flag_b(true);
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
  t.mutable_reference_literal()->set_flag_b(true);
  return t;
}
std::string TermSet(const std::vector<AddressSetProto_Term>& terms) {
  AddressSetProto_TermSet set;
  for (const AddressSetProto_Term& t : terms) *set.add_term() = t;
  return set.SerializeAsString();
}

// Every term gets the same rank and the same related documents, which are local ids in the
// feature's own tile.
void Terms(RegionFeature* f, const std::string& section, const std::vector<std::string>& terms, float rank = 1.0f,
           std::vector<LocalDocId> related = {}) {
  for (const std::string& t : terms) f->terms.push_back({section, t, rank, related});
}



// The "d?" wildcard terms of the decades that numbers lo to hi touch.
std::vector<std::string> Decades(int lo, int hi) {
  std::vector<std::string> out;
  // 1 to 39 gives "0?", "1?", "2?" and "3?"; 100 to 198 gives "10?" to "19?".
  for (int d = lo / 10; d <= hi / 10; ++d) out.push_back(std::to_string(d) + "?");
  return out;
}

// Completes a feature made by Add, which supplies the centre, a name and the extra data entry
// replaced here. Each range must be non-empty and ascending, and lengths needs an entry for each
// range. A locality of 0 means no town.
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
    // Set for a pair of the same parity, as one side of a street has: 1 and 39 differ by 38, so it
    // is set; 1 and 40 would leave it off.
    r->set_flag(ranges[i].size() == 2 && (ranges[i][1] - ranges[i][0]) % 2 == 0);
    r->set_local_doc_id(self);
    r->add_value(0);
    r->add_value(lengths[i]);
    for (const std::string& t : Decades(ranges[i].front(), ranges[i].back())) {
      // The two sides of a street share decades, and a term is wanted once per feature: after 1 to
      // 39 has given "0?" to "3?", 2 to 40 adds just "4?".
      if (std::none_of(f->terms.begin(), f->terms.end(),
                       [&](const RegionTerm& x) { return x.section == "range" && x.term == t; })) {
        Terms(f, "range", {t}, 0.9f);
      }
    }
  }
  const std::vector<std::string> words = Words(d.original_name(0).text());
  // "Main Street" is indexed by its first word and not by the street type.
  Terms(f, "street", {words[0]});
  Terms(f, "street_stem", {words[0]}, 0.9f);
  Terms(f, "tag", {"street_language:en"});
  AddressSetProto set;
  set.set_local_doc_id(locality);
  std::vector<AddressSetProto_Term> tail;
  if (locality != 0) tail = {Line(), Ref(locality)};
  std::vector<AddressSetProto_Term> line = {Lit(long_line)}, alt = {Lit(short_line)};
  line.insert(line.end(), tail.begin(), tail.end());
  alt.insert(alt.end(), tail.begin(), tail.end());
  // The long line becomes term set 0 and the short one 1, the numbers that the address below uses.
  set.add_term_set(TermSet(line));
  set.add_term_set(TermSet(alt));
  AddressSetProto_Address* a = set.add_address();
  a->mutable_term_set_index()->set_index(0);
  a->mutable_alt_term_set_index()->set_index(1);
  a->add_value(self);
  d.set_extra_data(0, set.SerializeAsString());
}

// The street's name as "rel_street" and "rel_street_stem" terms of a
// feature on it, related to the street, with the street's language (for
// street-type words); a house also takes the street's town names as
// "rel_geo".
void OnStreet(RegionFeature* f, const RegionFeature& street, bool house) {
  // self is the street's local id, so the feature must lie in the street's tile. The loop reads
  // street.terms while adding to f->terms, so the two must be different features.
  const LocalDocId self = LocalDocIdOf(street.doc_id);
  for (const RegionTerm& t : street.terms) {
    if (t.section == "street") Terms(f, "rel_street", {t.term}, 1.0f, {self});
    if (t.section == "street_stem") Terms(f, "rel_street_stem", {t.term}, 1.0f, {self});
    if (t.section == "tag" && t.term.rfind("street_language:", 0) == 0) Terms(f, "tag", {t.term});
    // The town terms keep their own related documents, which point to the town and not to the
    // street.
    if (house && t.section == "rel_geo") Terms(f, "rel_geo", {t.term}, 1.0f, t.related);
  }
}

// A house shows "number street" under the street, over the street's town;
// a named place shows its name over those lines, and takes the number as "rel_num" for readings of
// its name with its address. Both forms are the same line (suggestions
// read the alternative one).
void NumberedAddress(RegionFeature* f, const std::string& number, const RegionFeature& street) {
  const LocalDocId parent = LocalDocIdOf(street.doc_id);
  const bool house = f->data.feature_type() == 9;
  AddressSetProto set;
  set.set_local_doc_id(parent);
  std::vector<AddressSetProto_Term> line = {Lit(number), Sep(" "), Ref(parent)};
  // A place reads "Central Tower", new line, "12", space, street; a house starts at the number.
  if (!house) line.insert(line.begin(), {Lit(f->data.original_name(0).text()), Line()});
  AddressSetProto street_address;
  // The town is read back from the address that Street stored, so the street must be finished
  // before its houses. A street without a town, or bytes that do not parse, gives 0 and no town
  // line.
  const LocalDocId town = street_address.ParseFromString(street.data.extra_data(0)) ? street_address.local_doc_id() : 0;
  if (town != 0) line.insert(line.end(), {Line(), Ref(town)});
  set.add_term_set(TermSet(line));
  AddressSetProto_Address* a = set.add_address();
  a->mutable_term_set_index()->set_index(0);
  a->mutable_alt_term_set_index()->set_index(0);
  a->add_value(LocalDocIdOf(f->doc_id));
  f->data.set_extra_data(0, set.SerializeAsString());
  Terms(f, "num", {number});
  if (!house) Terms(f, "rel_num", {number});
  OnStreet(f, street, house);
}

void Premise(RegionFeature* f, const std::string& name, LocalDocId place) {
  AddressSetProto set;
  set.set_local_doc_id(place);
  set.add_term_set(TermSet({Lit(name), Line(), Ref(place)}));
  set.add_address()->mutable_term_set_index()->set_index(0);
  f->data.set_extra_data(0, set.SerializeAsString());
  // The number is the last word of the name: "100" for "Suite 100".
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
  // A first address of the name alone; NumberedAddress, SimpleAddress or KioskAddress may replace
  // it later, so they have to run after this.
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
  // The code is one term and is taken as it stands, without the folding of Words.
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

// Ids stay distinct while a tile has fewer than 100 features and a shard fewer than 10 tiles:
// shard 1, tile 1, local 3 adds 1103 to the base. Larger sets ask Add for its other range.
int64_t Id(uint16_t shard, TileId tile, LocalDocId local) {
  return 0x1234500000LL + shard * 1000 + tile * 100 + local;
}

std::string KioskWord(int n) {
  return {'x', static_cast<char>('a' + n / 100), static_cast<char>('a' + n / 10 % 10), static_cast<char>('a' + n % 10)};
}

std::vector<RegionFeature> MakeFeatures(int extra_places_per_tile) {
  // Local ids are counted from 1 in the order of the Add calls of a tile, and the bare numbers 1
  // and 4 below rely on it. f is used only up to the next Add, which may move the features; what
  // is needed later is kept as a document id.
  RegionBuilder b;
  // Shard 0, tile 0.
  const DocId springfield = b.Locality(39.80, -89.65, {"Springfield"});
  RegionFeature* f = &b.Add(0xB1, 39.801, -89.651, {"Main Street", "Main St"});
  Street(f, 1, {{1, 39}, {2, 40}}, {180, 180}, "Main Street", "Main St");
  Terms(f, "rel_geo", {"springfield"}, 1.0f, {1});
  const DocId main = f->doc_id;
  f = &b.Add(0xB1, 39.799, -89.649, {"Elm Street"});
  Street(f, 1, {{100, 198}}, {250}, "Elm Street", "Elm St");
  Terms(f, "rel_geo", {"springfield"}, 1.0f, {1});
  const DocId elm = f->doc_id;
  f = &b.Add(0x11, 39.8012, -89.6508, {"Central Tower"});
  Place(f, "offices", 0, {"+1 (217) 555-0199"});
  NumberedAddress(f, "12", b.Get(main));
  Terms(f, "full_name_geo", {"central tower"});
  Terms(f, "rel_geo", {"springfield"}, 1.0f, {1});
  EntrancesAndConflated(f);
  // 4 is Central Tower, the fourth feature of this tile after Springfield and its two streets.
  Premise(&b.Add(9, 39.8012, -89.6508, {"Suite 100"}), "Suite 100", 4);
  Premise(&b.Add(9, 39.8012, -89.6508, {"Suite 200"}), "Suite 200", 4);
  PostalCode(&b.Add(0x31, 39.80, -89.65, {"62701"}), 1);
  f = &b.Add(0x112, 39.7995, -89.6505, {"Blue Cup Cafe"});
  Place(f, "cafe", 43, {"+1 (217) 555-0100", "217.555.0101"});
  NumberedAddress(f, "7", b.Get(elm));
  f->data.set_label("Blue Cup");
  Terms(f, "rel_geo", {"springfield"}, 1.0f, {1});
  b.Place(39.8005, -89.6495, 0x112, {"Café Noël"}, "cafe", springfield, elm, "120");
  b.Place(39.7985, -89.6515, 0x119, {"Пекарня Хлеб", "Pekarnya Khleb"}, "bakery", springfield);
  // Shard 0, tile 1.
  b.SetTile(0, 1);
  f = &b.Add(0xB1, 39.81, -89.66, {"Oak Avenue"});
  // The town is 0 because Springfield is in tile 0 and a local id reaches no other tile.
  Street(f, 0, {{1, 51}}, {400}, "Oak Avenue", "Oak Ave");
  const DocId oak = f->doc_id;
  f = &b.Add(0x113, 39.8102, -89.6601, {"Oak Diner"});
  Place(f, "restaurant", 38, {"(217) 555-0142"});
  NumberedAddress(f, "9", b.Get(oak));
  b.House(39.8101, -89.6599, "5", oak);
  Place(&b.Add(0x114, 39.812, -89.662, {"Lincoln Park"}, 1000), "park", 0, {});
  // Shard 1, tile 0.
  b.SetTile(1, 0);
  b.Locality(39.40, -88.80, {"Shelbyville"});
  f = &b.Add(0xB1, 39.401, -88.801, {"Broadway"});
  Street(f, 1, {{1, 99}, {2, 98}}, {500, 495}, "Broadway", "Bway");
  Terms(f, "rel_geo", {"shelbyville"}, 1.0f, {1});
  const DocId broadway = f->doc_id;
  f = &b.Add(0x115, 39.4012, -88.8008, {"Corner Pharmacy"});
  Place(f, "pharmacy", 41, {"+1 217 555 0177"});
  NumberedAddress(f, "20", b.Get(broadway));
  b.House(39.4012, -88.8009, "20", broadway);
  f = &b.Add(0x31, 39.40, -88.80, {"62565"});
  PostalCode(f, 1);
  Terms(f, "rel_geo", {"shelbyville"}, 1.0f, {1});
  // Shard 1, tile 1.
  b.SetTile(1, 1);
  f = &b.Add(0xB1, 39.41, -88.81, {"Lake Road"});
  Street(f, 0, {{10, 90}}, {800}, "Lake Road", "Lake Rd");
  const DocId lake = f->doc_id;
  f = &b.Add(0x116, 39.4105, -88.8102, {"Lakeside Inn"}, 2000);
  Place(f, "hotel", 45, {"+1-217-555-0123"});
  NumberedAddress(f, "30", b.Get(lake));
  Place(&b.Add(0x117, 39.4111, -88.8111, {"Lake School"}), "school", 0, {});
  f = &b.Add(0x118, 39.4095, -88.8095, {"Lake Fuel"});
  Place(f, "fuel", 0, {"555 0188"});
  EntrancesAndConflated(f);
  // Kiosks "Kiosk x<abc>" after each tile's own features, the letters the
  // decimal digits of i mod 1000 ("xbcd" for 123), on a grid of 0.001
  // degrees beside the tile's town.
  for (const RegionTile& t : RegionFixture::Tiles()) {
    b.SetTile(t.shard, t.tile);
    // The grids of a shard's two tiles start 0.3 degree apart and are 200 * 0.001 = 0.2 wide, so
    // they do not overlap.
    const double lat0 = t.shard == 0 ? 39.70 : 39.30, lng0 = (t.shard == 0 ? -89.75 : -88.90) + t.tile * 0.3;
    for (int i = 0; i < extra_places_per_tile; ++i) {
      // -1 asks for the wide id range, since the kiosks may number more than 100 in a tile. From
      // 1000 on the words repeat.
      RegionFeature* kiosk = &b.Add(0x112, lat0 + (i / 200) * 0.001, lng0 + (i % 200) * 0.001,
                                    {"Kiosk " + KioskWord(i % 1000)}, -1);
      Place(kiosk, "cafe", 40, {});
      KioskAddress(kiosk);
    }
  }
  return std::move(b.features());
}

// The postings of one shard, in trie order of their terms, then by tile and
// section.
std::vector<WirePosting> ShardPostings(const std::vector<RegionFeature>& features, uint16_t shard,
                                       const InvertedIndexDescriptorProto& descriptor) {
  std::map<std::string, SectionId> sections;
  for (int i = 0; i < descriptor.section_size(); ++i) sections[descriptor.section(i).name()] = i;
  const MinFixedHitRankCoder coder =
      MinFixedHitRankCoder::Create(descriptor.tile(0).name_attachment_format().min_fixed()).value();
  std::map<SectionId, SectionId> prefix_of;
  for (int i = 0; i < descriptor.section_size(); ++i) {
    const std::string& root = descriptor.section(i).linked_section();
    if (!root.empty()) prefix_of[sections.at(root)] = i;
  }
  // The ordered maps give the postings their tile and section order and the documents ascending
  // local ids, which the runs below need. The pointers lead into features and into prefixes, so
  // neither may change once lists refers to it.
  std::map<std::tuple<std::string, TileId, SectionId>, std::map<LocalDocId, const RegionTerm*>> lists;
  // A document under a short key stands for its terms that extend the key:
  // their best hit rank and all their related documents.
  std::map<std::tuple<std::string, TileId, SectionId>, std::map<LocalDocId, RegionTerm>> prefixes;
  for (const RegionFeature& f : features) {
    if ((ShardTileOf(f.doc_id) >> 16) != shard) continue;
    const TileId tile = static_cast<TileId>(ShardTileOf(f.doc_id) & 0xFFFF);
    const LocalDocId local = LocalDocIdOf(f.doc_id);
    for (const RegionTerm& t : f.terms) {
      const SectionId section = sections.at(t.section);
      lists[{t.term, tile, section}].emplace(local, &t);
      const auto prefix = prefix_of.find(section);
      if (prefix == prefix_of.end()) continue;
      // Proper prefixes only, cut by bytes: "12" gives "1", and a one-byte term gives none.
      for (size_t length = 1; length <= RegionFixture::kMaxPrefixKeyBytes && length < t.term.size(); ++length) {
        // Cup and Cafe of "Blue Cup Cafe" share their first letter, so the document enters that
        // key once: the first term is copied and the second merged into the copy.
        auto made = prefixes[{t.term.substr(0, length), tile, prefix->second}].emplace(local, t);
        RegionTerm& into = made.first->second;
        if (made.second) continue;
        into.hit_rank = std::max(into.hit_rank, t.hit_rank);
        for (LocalDocId r : t.related) {
          if (std::find(into.related.begin(), into.related.end(), r) == into.related.end()) into.related.push_back(r);
        }
      }
    }
  }
  for (const auto& list : prefixes) {
    for (const auto& doc : list.second) lists[list.first][doc.first] = &doc.second;
  }
  std::vector<WirePosting> postings;
  for (const auto& list : lists) {
    WirePosting p;
    p.term = std::get<0>(list.first);
    p.tile = std::get<1>(list.first);
    p.section = std::get<2>(list.first);
    const AttachmentType kind = descriptor.section(p.section).attachment_type();
    // Position of the document within this posting, from 0; relations name documents by it and not
    // by local id.
    uint32_t rank = 0;
    for (const auto& doc : list.second) {
      // Neighbouring ids extend the last run: 1, 2, 3, 5 become the runs (1, 3) and (5, 1) of
      // start and length.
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
    // Sorted by related document; being stable, the sort leaves equal values in ascending rank.
    std::stable_sort(p.relations.begin(), p.relations.end(),
                     [](const WireRelation& a, const WireRelation& b) { return a.value < b.value; });
    postings.push_back(std::move(p));
  }
  // The map has a key before its extensions, while trie order has it after them, so the terms are
  // sorted again. The sort must be stable to keep tile and section order within a term.
  std::stable_sort(postings.begin(), postings.end(),
                   [](const WirePosting& a, const WirePosting& b) { return TrieOrderLess(a.term, b.term); });
  return postings;
}

StatusOr<std::string> ToDisk(const std::string& download) {
  zentrik::serix::io::ArrayInputStream input(download.data(), static_cast<int>(download.size()));
  VZD_ASSIGN_OR_RETURN(std::unique_ptr<BufferedInputStream> stream, MakeWireToDiskStream(&input));
  bool failed = false;
  // A failed stream may leave some bytes in file, so the flag decides and not the contents.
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

// The terms are the id in hex and two residues modulo 2251. The second residue comes from the
// first odd multiplier, 3 to 19, that gives a value other than r0; products wrap at 64 bits. An id
// above 2250 puts its hex form first, which cannot coincide with a residue, as these stop at 2250.
// A smaller id gets its hex form only when no multiplier works: for 0 every product is 0, all
// residues equal r0 and the result is just "0".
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

void RegionBuilder::SetTile(uint16_t shard, TileId tile) { tile_ = MakeShardTile(shard, tile); }

RegionFeature& RegionBuilder::Add(uint32_t type, double lat, double lng, const std::vector<std::string>& names,
                                  int64_t fprint) {
  // Counting goes on per tile, so a tile can be taken up again later. Numbers start at 1, which
  // leaves 0 to mean no document, and have no gaps, which WriteFiles checks.
  const LocalDocId local = ++last_local_[tile_];
  const uint16_t shard = static_cast<uint16_t>(tile_ >> 16);
  const TileId tile = static_cast<TileId>(tile_ & 0xFFFF);
  if (fprint == 0) fprint = Id(shard, tile, local);
  // 20 bits are left for the local number: shard 0, tile 1, local 7 gives 0x5000100007.
  if (fprint == -1) fprint = 0x5000000000LL + (static_cast<int64_t>(tile_) << 20) + local;
  RegionFeature f;
  f.doc_id = MakeDocId(MakeShardTile(shard, tile), local);
  FeatureDataProto& d = f.data;
  d.set_fprint(fprint);
  d.set_feature_type(type);
  d.mutable_center()->set_lat(static_cast<float>(lat));
  d.mutable_center()->set_lng(static_cast<float>(lng));
  // Offsets are taken from the centre as stored, in floats, and not from lat and lng: decoding
  // starts from the stored value, and the rounding would otherwise shift the viewport.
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
      // A word that comes twice in one name is listed once, because the name numbers must strictly
      // increase. In "Main Street" and "Main St" the shared first word gets names 0 and 1.
      if (e.names.empty() || e.names.back() != i) e.names.push_back(static_cast<uint32_t>(i));
    }
  }
  // The coder is built from default encodings, as is the tile descriptor in WriteFiles; the two
  // must change together.
  d.set_names(EncodeKeylessTrie(index_names, IndexNamesCoder()));
  // An empty address set holds place 0, because the helpers replace that entry by index and do not
  // add one.
  d.add_extra_data(AddressSetProto().SerializeAsString());
  for (const std::string& t : FprintTerms(fprint)) Terms(&f, "fprint", {t});
  const SpherixCellId leaf = SpherixCellId::FromPoint(centre.ToPoint());
  // One cell term for each level, from level 0 down, so a search by cells of any of these levels
  // can find the feature.
  for (int level = 0; level <= ViewportTokenizer::kMaxLevel; ++level) {
    Terms(&f, "spherix", {CellToken(leaf.parent(level).id())});
  }
  Terms(&f, "tag", {"country:US"});
  features_.push_back(std::move(f));
  return features_.back();
}

RegionFeature& RegionBuilder::Get(DocId doc) {
  for (RegionFeature& f : features_) {
    if (f.doc_id == doc) return f;
  }
  // An unknown id does not stop the build; ok_ records it and the caller gets the shared none_.
  ok_ = false;
  return none_;
}

// Returns 0 for no document without a check. A document of another tile clears ok_, since its
// local id would mean another feature here.
LocalDocId RegionBuilder::Local(DocId doc) {
  if (doc == 0) return 0;
  if (ShardTileOf(doc) != tile_) ok_ = false;
  return LocalDocIdOf(doc);
}

DocId RegionBuilder::Locality(double lat, double lng, const std::vector<std::string>& names) {
  RegionFeature& f = Add(0x21, lat, lng, names);
  // The qualifier is needed: inside the class the plain name is the method itself.
  search::Locality(&f);
  return f.doc_id;
}

DocId RegionBuilder::Street(double lat, double lng, const std::string& name, const std::string& short_name,
                            DocId town, const std::vector<std::vector<int32_t>>& ranges) {
  const LocalDocId town_local = Local(town);
  // Copied before Add, which may move the town's record that Get returns.
  const std::vector<std::string> town_words =
      town_local == 0 ? std::vector<std::string>() : Words(Get(town).data.original_name(0).text());
  RegionFeature& f = Add(0xB1, lat, lng, {name, short_name});
  search::Street(&f, town_local, ranges, std::vector<int32_t>(ranges.size(), 250), name, short_name);
  // Without a town the word list is empty, so no term with a related 0 is added.
  Terms(&f, "rel_geo", town_words, 1.0f, {town_local});
  return f.doc_id;
}

DocId RegionBuilder::House(double lat, double lng, const std::string& number, DocId street) {
  // Called for its check that the street is in the current tile; the result is not needed.
  Local(street);
  const std::string street_name = Get(street).data.original_name(0).text();
  RegionFeature& f = Add(9, lat, lng, {number + " " + street_name});
  NumberedAddress(&f, number, Get(street));
  return f.doc_id;
}

DocId RegionBuilder::Place(double lat, double lng, uint32_t type, const std::vector<std::string>& names,
                           const std::string& category, DocId town, DocId street, const std::string& number) {
  const LocalDocId town_local = Local(town);
  Local(street);
  const std::vector<std::string> town_words =
      town_local == 0 ? std::vector<std::string>() : Words(Get(town).data.original_name(0).text());
  RegionFeature& f = Add(type, lat, lng, names);
  search::Place(&f, category, 40, {});
  // The whole name is one term with spaces, beside the single words of the first name that go to
  // "geo".
  for (const std::string& name : names) Terms(&f, "full_name_geo", {Joined(Words(name))});
  Terms(&f, "rel_geo", town_words, 1.0f, {town_local});
  // A street outranks the town, which NumberedAddress takes from the street's own address. With
  // neither, the name alone stays as the address.
  if (street != 0) {
    NumberedAddress(&f, number, Get(street));
  } else if (town_local != 0) {
    SimpleAddress(&f, {Lit(names[0]), Line(), Ref(town_local)}, town_local);
  }
  return f.doc_id;
}

const std::vector<RegionTile>& RegionFixture::Tiles() {
  // Never deleted, so the list can still be read while other static objects are destroyed. Writing
  // and opening both go by this table.
  static const std::vector<RegionTile>* tiles = new std::vector<RegionTile>{
      {0, 0, 0, false, TileStorage::kPlain},
      {0, 1, 1, true, TileStorage::kEncryptedWhole},
      {1, 0, 1, false, TileStorage::kLegacy},
      {1, 1, 0, true, TileStorage::kPlain},
  };
  return *tiles;
}

InvertedIndexDescriptorProto RegionFixture::IndexDescriptor() {
  std::vector<TestSection> sections = {{"geo", "", NAME_ATTACHMENT},
                                       {"full_name_geo", "", NAME_ATTACHMENT},
                                       {"rel_geo", "", REL_ATTACHMENT},
                                       {"street", "", NAME_ATTACHMENT},
                                       {"street_stem", "", NAME_ATTACHMENT},
                                       {"num", "", NAME_ATTACHMENT},
                                       {"range", "", NAME_ATTACHMENT},
                                       {"tag"},
                                       {"cat", "", NAME_ATTACHMENT},
                                       {"fprint"},
                                       {"spherix"},
                                       {"rel_street", "", REL_ATTACHMENT},
                                       {"rel_street_stem", "", REL_ATTACHMENT},
                                       {"rel_num"}};
  // Completion: the names and house numbers, not the wildcards, tags, ids
  // and cells.
  const size_t roots = sections.size();
  // Bounded by the first count, as the loop itself appends: 10 of the 14 sections get a "_prefix"
  // section, linked back by name, which ShardPostings fills.
  for (size_t i = 0; i < roots; ++i) {
    const std::string name = sections[i].name;
    if (name == "range" || name == "tag" || name == "fprint" || name == "spherix") continue;
    sections.push_back({name + "_prefix", name, sections[i].attachment});
  }
  return MakeTestDescriptor(sections, kTilesPerShard);
}

// Encrypts in WriteFiles and goes into TileEntries for opening, so both sides have the same
// record.
common::KeyRecord RegionFixture::WholeFileKey() {
  return common::MakeKeyRecord(std::string(16, '\x5a'), common::kKeyRecordAesCtr, 0).value();
}

common::KeyRecord RegionFixture::LegacyKey() { return LegacyTestKey(); }

// The names must be the ones that WriteFiles writes: "index", and "tile" with the tile number.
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
  // The position is the tile number. A plain tile keeps the default entry, and a legacy one needs
  // group_decryption besides its key.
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
  return Create(MakeFeatures(extra_places_per_tile));
}

StatusOr<std::unique_ptr<RegionFixture>> RegionFixture::Create(std::vector<RegionFeature> features) {
  std::unique_ptr<RegionFixture> fixture(new RegionFixture());
  if (fixture->dir_.path().empty()) return Damaged();
  // The tile loop of WriteFiles goes through the known tiles only and would silently leave out a
  // feature of another tile, so it is refused here.
  for (const RegionFeature& f : features) {
    if (std::none_of(Tiles().begin(), Tiles().end(), [&](const RegionTile& t) {
          return ShardTileOf(f.doc_id) == MakeShardTile(t.shard, t.tile);
        })) {
      return Damaged();
    }
  }
  fixture->features_ = std::move(features);
  VZD_RETURN_IF_ERROR(fixture->WriteFiles());
  return fixture;
}

Status RegionFixture::WriteFiles() {
  const InvertedIndexDescriptorProto descriptor = IndexDescriptor();
  common::PosixFileManager root(dir_.path());
  // This loop also makes the shard directories, which the tile loop after it writes into.
  for (uint16_t shard = 0; shard < kShards; ++shard) {
    VZD_RETURN_IF_ERROR(root.CreateDirectories("shard" + std::to_string(shard)));
    std::unique_ptr<common::FileManager> files = ShardFiles(shard);
    const std::string download = WriteWireIndex(descriptor, ShardPostings(features_, shard, descriptor), 16);
    VZD_ASSIGN_OR_RETURN(std::string index, ToDisk(download));
    VZD_RETURN_IF_ERROR(WriteAll(files.get(), "index", index));
    // The bytes before conversion are kept for WriteDownloadedResources; tile -1 marks an index.
    downloads_.push_back({"shard" + std::to_string(shard) + "-index", shard, -1, download});
  }
  for (const RegionTile& t : Tiles()) {
    std::vector<std::string> strings;
    for (const RegionFeature& f : features_) {
      if (ShardTileOf(f.doc_id) != MakeShardTile(t.shard, t.tile)) continue;
      // The nth string must belong to local id n: after two strings the next feature must be 3. A
      // gap, a duplicate or a wrong order is an error.
      if (LocalDocIdOf(f.doc_id) != strings.size() + 1) return Damaged();
      strings.push_back(f.data.SerializeAsString());
    }
    const FeatureSourceDescriptorProto tile_descriptor = FeatureTileDescriptor();
    const std::string wire = MakeWireFeatureTile(strings, tile_descriptor, t.string_format);
    VZD_ASSIGN_OR_RETURN(std::string stored, GroupTile(t.compression, wire));
    // Encryption comes last, over the grouped tile, while the download keeps the plain wire form.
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
  // The file manager ends with this statement, so the reader has to work without it.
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
  // Each call builds new caches, so two results share no decoded strings.
  return std::make_unique<FeatureSourceCache>(
      std::make_unique<FeatureSourceFactory>(std::make_unique<StringSourceCache>(kStringCacheUnits)),
      std::make_unique<ShardTileLRUCache>(), std::move(mapper));
}

carmo_shared::geom::Camera SpringfieldCamera() { return CameraOver(39.80, -89.65); }

carmo_shared::geom::Camera CameraOver(double lat, double lng) {
  carmo_shared::geom::Camera camera;
  camera.mutable_location()->set_lat_degrees(lat);
  camera.mutable_location()->set_lng_degrees(lng);
  camera.mutable_location()->set_altitude_meters(5000);
  camera.mutable_size()->set_width(1024);
  camera.mutable_size()->set_height(768);
  camera.set_fov_degrees(13.1f);
  return camera;
}

// Writes two files for each download, the resource and its verification data. The caller's header
// gets its checksum before the resource is built from it. downloads_ is filled during Create, so
// any finished fixture can do this.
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
