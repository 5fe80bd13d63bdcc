// The saved places as the app hands them over: the input is the serialized
// place list. Each place's carried text, its name and its address are asked
// as queries, typed and whole, and each place is looked up by its id, over
// an index that holds one twin; every match is formatted as the app gets it.
// What comes back points into the list, suggests at most two places, covers
// at most the name, a definitive answer is one place, and formatting
// succeeds; a list that the app may store (every place on the earth) shows
// its places on the earth.
#include <stddef.h>
#include <stdint.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "offline/search/cached/cached_places_handler.h"
#include "offline/search/format/cached_places_result_formatter.h"
#include "offline/search/index/testing/index_files.h"
#include "offline/search/query/positions.h"
#include "offline/search/query/testing/fake_features.h"

using namespace carmo_vzd_offline::search;

namespace {

constexpr uint64_t kTwinId = 0x5001;

struct Fixture {
  std::unique_ptr<Tokenizer> tokenizer = MakeFliskTokenizer();
  CachedPlacesResultFormatter formatter;
  std::unique_ptr<InvertedIndex> index;
  FakeFeatureSource features;
};

Fixture* Open() {
  auto* f = new Fixture();
  f->index = OpenTestIndex(0, BuildTestIndexFile(MakeTestDescriptor({{"fprint"}}, 1),
                                                 {{HexFprintTerm(kTwinId), 0, 0, {1}}}));
  if (f->index == nullptr) abort();
  f->features.Add(MakeDocId(MakeShardTile(0, 0), 1))->center = SpherixLatLng::FromDegrees(48.2, 16.37);
  return f;
}

void Check(bool condition) {
  if (!condition) abort();
}

bool Owned(const CachedPlacesHandler& handler, const CachedPlace& record) {
  for (const CachedPlaceProto& place : handler.places().places()) {
    if (&place == record.place) return true;
  }
  return false;
}

void Ask(const CachedPlacesHandler& handler, Fixture* f, const std::string& text) {
  const TokenizedQuery typed = f->tokenizer->Tokenize(text, true, static_cast<int32_t>(text.size()));
  auto suggested = handler.Suggest(typed, nullptr);
  Check(suggested.ok() && suggested->size() <= 2);
  for (const CachedPlace& record : *suggested) {
    Check(Owned(handler, record) && record.indexed_feature == nullptr);
    Check(record.matched_length >= 0 &&
          static_cast<size_t>(record.matched_length) <= record.place->name().size());
    SuggestResult suggestion;
    Check(f->formatter.FormatSuggestion(record, "en", "US", &suggestion).ok() && suggestion.has_place);
    Check(static_cast<size_t>(suggestion.entry.suggestion().display_text_terms(0).end_position()) <=
          record.place->name().size());
  }
  const TokenizedQuery whole = f->tokenizer->Tokenize(text, false, 0);
  for (bool waypoints : {false, true}) {
    auto found = waypoints ? handler.ResolveWaypoints(whole, nullptr) : handler.Search(whole, nullptr);
    if (!found.ok()) continue;  // a twin the fake source lacks
    Check(!found->definitive || found->places.size() == 1);
    for (const CachedPlace& record : found->places) {
      Check(Owned(handler, record));
      SearchResult result;
      WaypointResponseProto_Place waypoint;
      Check(f->formatter.FormatSearchResult(record, "en", "US", &result).ok());
      Check(f->formatter.FormatWaypoint(record, "en", "US", &waypoint).ok());
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Fixture* fixture = Open();
  auto places = std::make_unique<CachedPlacesProto>();
  if (!places->ParseFromArray(data, static_cast<int>(size))) return 0;
  const CachedPlacesHandler handler(std::move(places), fixture->tokenizer.get(), fixture->index.get(),
                                    &fixture->features);
  bool on_earth = true;
  for (const CachedPlaceProto& place : handler.places().places()) {
    on_earth = on_earth && IsValidPosition(place.latitude_degrees(), place.longitude_degrees());
  }
  for (const CachedPlaceProto& place : handler.places().places()) {
    std::string address;
    for (const std::string& line : place.address_lines()) address += (address.empty() ? "" : " ") + line;
    for (const std::string& text : {place.extra_text(), place.name(), address}) {
      Ask(handler, fixture, text);
    }
    auto details = handler.PlaceDetails(place.feature_id());
    if (!details.ok()) continue;
    Check(*details != nullptr && Owned(handler, **details));
    vzd::TarvexPlaceProto shown;
    Check(fixture->formatter.FormatPlaceDetails(**details, &shown).ok());
    Check(!on_earth || IsValidPosition(shown.location().lat_degrees(), shown.location().lng_degrees()));
  }
  return 0;
}
