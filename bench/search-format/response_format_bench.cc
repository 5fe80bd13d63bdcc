// Formatting a 20-place search and a 10-suggestion response from their
// matches (feature lookups, address layout, fields, builder, camera) against
// serializing the finished responses.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "offline/search/format/response_builder.h"
#include "offline/search/format/testing/address_terms.h"
#include "offline/search/format/result_sequences.h"
#include "offline/search/query/candidate_selection.h"
#include "offline/search/query/testing/fake_features.h"
#include "shared/viewport/camera_generator_impl.h"

namespace {

using namespace carmo_vzd_offline::search;  // NOLINT
namespace common = carmo_vzd_offline::common;

// Street ids start at 10 and rise by one, so these two stay clear of them only while a fixture has
// at most 990 streets; the benchmarks use 20 and 10.
constexpr DocId kCity = 1000;
constexpr DocId kCountry = 1001;

// `count` streets in one city, each matched by its name, scores falling.
class Fixture {
 public:
  // Registers the shared city and country first, then adds for each street a feature, its
  // addresses and a match that refers to it by document id.
  explicit Fixture(int count) {
    FakeFeature* city = features_.Add(kCity);
    city->fprint = 0x1000;
    city->type = 0x22;
    city->original_names = {{"Springfield", "en"}};
    FakeFeature* country = features_.Add(kCountry);
    country->fprint = 0x1001;
    country->type = 0x21;
    country->label = "US";
    country->original_names = {{"United States", "en"}};
    for (int i = 0; i < count; ++i) {
      const DocId doc = static_cast<DocId>(10 + i);
      const std::string name = "Street " + std::to_string(i);
      FakeFeature* street = features_.Add(doc);
      street->fprint = 0x100 + i;
      street->type = 0x91;
      street->center = SpherixLatLng::FromDegrees(40 + 0.01 * i, -75);
      street->original_names = {{name, "en"}};
      street->name_numbers = {{name, {0}}};
      street->details.rating = 4.0f;
      street->details.count = 12;
      // The address runs street, city, country with a break between neighbours; the second list
      // names the same three documents in the same order.
      const DecodedAddress address{{Ref(doc, true), Break(5), Ref(kCity, true), Break(5), Ref(kCountry, true)},
                                   {doc, kCity, kCountry}};
      features_.addresses[doc] = {address};
      // The same address is filed under both maps, so a lookup in either one finds it.
      features_.alternative_addresses[doc] = {address};
      ScoredAssignment match;
      DocTerm term;
      term.doc_id = doc;
      term.name = name;
      match.assignment.terms = {AssignmentTerm::Doc(term)};
      match.assignment.result.kind = 1;
      // Scores step down by 0.01 from 1.0, so street 19 of 20 gets 0.81. The matches are thus
      // stored best first, and nothing here sorts them afterwards.
      match.score = 1.0 - 0.01 * i;
      matches_.push_back(match);
    }
  }

  // Every call returns a new iterator, which lets one fixture feed a formatting run per iteration.
  std::unique_ptr<SequenceIterator<ScoredAssignment>> Matches() const {
    return std::make_unique<ScoredAssignmentIterator>(matches_);
  }
  // The formatter is given a pointer to the fixture's own features, so the fixture has to outlive
  // it.
  std::unique_ptr<ResultFormatter> Formatter() { return std::make_unique<ResultFormatterImpl>(&features_); }

 private:
  FakeFeatureSource features_;
  std::vector<ScoredAssignment> matches_;
};

// Makes a new match iterator and a new formatter for each response, so their setup is part of the
// measured cost, while the builder is the caller's and is reused. A failed build aborts the run
// instead of timing a partial response.
vzd::TarvexSearchResponseProto FormatSearch(Fixture* fixture, ResponseBuilder* builder) {
  vzd::TarvexSearchRequestProto request;
  // Equal to the number of streets in the search fixture, so the limit does not cut off any match.
  request.set_max_results(20);
  vzd::TarvexSearchResponseProto response;
  auto results = MakeSearchResults(fixture->Matches(), fixture->Formatter(), "en", "DE", false);
  if (!builder->BuildSearchResponse(request, results.get(), &response, nullptr).ok()) abort();
  return response;
}

vzd::TarvexSuggestResponseProto FormatSuggest(Fixture* fixture, ResponseBuilder* builder) {
  vzd::TarvexSuggestResponseProto response;
  auto results = MakeSuggestResults(fixture->Matches(), fixture->Formatter(), "en", "DE", false);
  // The limit of 10 is passed as an argument beside a default request, and equals the street count
  // of the suggest fixture.
  if (!builder->BuildSuggestResponse(vzd::TarvexSuggestRequestProto(), 10, results.get(), &response, nullptr).ok()) {
    abort();
  }
  return response;
}

// The fixture, camera generator and builder are set up once outside the loop; creating and
// destroying the response is timed.
void BM_FormatSearchResponse(benchmark::State& state) {
  Fixture fixture(20);
  carmo_shared::viewport::CameraGeneratorImpl camera;
  ResponseBuilderImpl builder(&camera);
  for (auto _ : state) {
    vzd::TarvexSearchResponseProto response = FormatSearch(&fixture, &builder);
    benchmark::DoNotOptimize(response.places_size());
  }
}
BENCHMARK(BM_FormatSearchResponse);

void BM_SerializeSearchResponse(benchmark::State& state) {
  Fixture fixture(20);
  carmo_shared::viewport::CameraGeneratorImpl camera;
  ResponseBuilderImpl builder(&camera);
  const vzd::TarvexSearchResponseProto response = FormatSearch(&fixture, &builder);
  // Guards the comparison: with fewer than 20 places the serialization would be measured on a
  // smaller message than the one formatting is meant to produce.
  if (response.places_size() != 20) abort();
  for (auto _ : state) {
    std::string bytes = response.SerializeAsString();
    benchmark::DoNotOptimize(bytes.data());
  }
}
BENCHMARK(BM_SerializeSearchResponse);

void BM_FormatSuggestResponse(benchmark::State& state) {
  Fixture fixture(10);
  carmo_shared::viewport::CameraGeneratorImpl camera;
  ResponseBuilderImpl builder(&camera);
  for (auto _ : state) {
    vzd::TarvexSuggestResponseProto response = FormatSuggest(&fixture, &builder);
    benchmark::DoNotOptimize(response.suggestion_contents().suggestion_entries_size());
  }
}
BENCHMARK(BM_FormatSuggestResponse);

// Formats one response before the loop, so the iterations time serialization into a new string and
// that string's release.
void BM_SerializeSuggestResponse(benchmark::State& state) {
  Fixture fixture(10);
  carmo_shared::viewport::CameraGeneratorImpl camera;
  ResponseBuilderImpl builder(&camera);
  const vzd::TarvexSuggestResponseProto response = FormatSuggest(&fixture, &builder);
  if (response.suggestion_contents().suggestion_entries_size() != 10) abort();
  for (auto _ : state) {
    std::string bytes = response.SerializeAsString();
    benchmark::DoNotOptimize(bytes.data());
  }
}
BENCHMARK(BM_SerializeSuggestResponse);

}  // namespace
