// One search end to end (tokenize, build, pick candidates, resolve, score,
// filter, prune) over a synthetic region of two shards of two tiles with
// 250000 documents each, against a plain in-memory index of the same terms:
// std::vector posting lists, std::set_intersection and a partial sort.
//
// Every document has the name "n<local id mod 1000>" (section geo) and is
// related to its tile's town (local id 1) under "t<local id mod 10>"
// (rel_geo); the query "n123 t3" reads as a name in a town and matches 1000
// documents.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "offline/search/index/testing/index_files.h"
#include "offline/search/query/candidate_selection.h"
#include "offline/search/query/multi_shard_inverted_index.h"
#include "offline/search/query/query_builder.h"
#include "offline/search/query/query_tokenizer.h"
#include "offline/search/query/testing/fake_features.h"
#include "offline/search/query/testing/query_test_index.h"
#include "quality/scoring/viewport/viewport.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

constexpr uint16_t kShards = 2;
constexpr TileId kTiles = 2;
constexpr LocalDocId kDocsPerTile = 250000;
constexpr int kNames = 1000;
constexpr int kTowns = 10;
// Their places in QuerySections().
constexpr SectionId kGeoSection = 6;
constexpr SectionId kRelGeoSection = 8;

float HitRank(LocalDocId local) { return 0.25f + static_cast<float>(local % 7) / 8; }

// Features made on demand: the document's name, and every town name.
class SyntheticFeatures : public FeatureSource {
 public:
  common::StatusOr<std::shared_ptr<const Feature>> GetFeature(DocId doc) override {
    auto f = std::make_shared<FakeFeature>();
    f->doc_id = doc;
    f->fprint = static_cast<int64_t>(doc);  // results are grouped by feature id
    const LocalDocId local = LocalDocIdOf(doc);
    f->names["n" + std::to_string(local % kNames)] = {HitRank(local)};
    for (int t = 0; t < kTowns; ++t) f->names["t" + std::to_string(t)] = {1.0f};
    f->type = local == 1 ? 0x21 : 0x112;
    f->score = 0.5;
    f->center = SpherixLatLng(0.7 + local * 1e-7, 0.2);
    return std::shared_ptr<const Feature>(f);
  }
  common::StatusOr<SharedAddresses> GetAddresses(DocId) override {
    return std::make_shared<const std::vector<DecodedAddress>>();
  }
  common::StatusOr<SharedAddresses> GetAlternativeAddresses(DocId) override {
    return std::make_shared<const std::vector<DecodedAddress>>();
  }
  common::StatusOr<DocId> GetAddressParent(DocId) override { return DocId{0}; }
};

struct Region {
  std::unique_ptr<InvertedIndex> index;
  // The plain index: posting lists of DocIds by term, and each prescore.
  std::unordered_map<std::string, std::vector<DocId>> plain;
  std::unordered_map<DocId, double> prescores;
};

const Region& GetRegion() {
  static const Region* region = [] {
    auto* r = new Region();
    const InvertedIndexDescriptorProto descriptor = MakeTestDescriptor(QuerySections(), kTiles);
    std::vector<std::unique_ptr<InvertedIndex>> shards;
    for (uint16_t s = 0; s < kShards; ++s) {
      std::vector<TestPosting> postings;
      for (TileId tile = 0; tile < kTiles; ++tile) {
        std::map<int, TestPosting> names, towns;
        for (LocalDocId local = 1; local <= kDocsPerTile; ++local) {
          const int n = static_cast<int>(local % kNames), t = static_cast<int>(local % kTowns);
          auto name = names.emplace(n, TestPosting("n" + std::to_string(n), tile, kGeoSection, {})).first;
          name->second.docs.push_back(local);
          name->second.hit_ranks.push_back(HitRank(local));
          auto town = towns.emplace(t, TestPosting("t" + std::to_string(t), tile, kRelGeoSection, {})).first;
          town->second.docs.push_back(local);
          town->second.related.push_back({1});
          const DocId doc = MakeDocId(MakeShardTile(s, tile), local);
          r->plain[name->second.term].push_back(doc);
          r->plain[town->second.term].push_back(doc);
          r->prescores[doc] = HitRank(local);
        }
        for (auto& p : names) postings.push_back(std::move(p.second));
        for (auto& p : towns) postings.push_back(std::move(p.second));
      }
      std::unique_ptr<InvertedIndex> shard = OpenTestIndex(s, BuildTestIndexFile(descriptor, std::move(postings)));
      if (shard == nullptr) abort();
      shards.push_back(std::move(shard));
    }
    r->index = MakeMultiShardInvertedIndex(std::move(shards));
    return r;
  }();
  return *region;
}

void BM_SearchEndToEnd(benchmark::State& state) {
  const Region& region = GetRegion();
  SyntheticFeatures features;
  static const auto* model = carmo::quality::scoring::viewport::LoadCompactModel().release();
  carmo::quality::scoring::viewport::ModelViewportMaker viewports(model);
  std::unique_ptr<QueryBuilder> builder = MakeQueryBuilder(region.index.get(), &features);
  std::unique_ptr<ScorerFactory> scorers = MakeHitRankScorerFactory(&features, &viewports);
  const std::map<uint16_t, uint64_t> priorities{{0, 1}, {1, 1}};
  std::unique_ptr<ScoredAssignmentsFilter> filter = MakeScoredAssignmentsFilter(&features, &priorities);
  std::unique_ptr<Tokenizer> tokenizer = MakeFliskTokenizer();
  size_t results = 0;
  for (auto _ : state) {
    const TokenizedQuery tokens = tokenizer->Tokenize("n123 t3", false, 0);
    auto query = builder->Build(tokens.tokens, "en", "US", false);
    if (!query.ok()) abort();
    std::unique_ptr<Scorer> scorer =
        scorers->CreateSearchScorer(vzd::TarvexSearchRequestProto(), SpherixLatLngRect::Empty());
    const std::vector<DocId> candidates = SelectCandidatesByArea(query->get(), {{nullptr, 100}});
    auto ranked = ScoreCandidates(query->get(), false, scorer.get(), filter.get(), candidates);
    if (!ranked.ok()) abort();
    results = 0;
    for (ScoredAssignmentIterator* it = ranked->get(); !it->Done(); it->Next()) ++results;
  }
  if (results == 0) abort();
  state.counters["results"] = static_cast<double>(results);
}
BENCHMARK(BM_SearchEndToEnd)->Unit(benchmark::kMillisecond);

// The same two terms intersected in memory, the best 100 by prescore.
void BM_PlainIndexIntersection(benchmark::State& state) {
  const Region& region = GetRegion();
  size_t results = 0;
  for (auto _ : state) {
    const std::vector<DocId>& names = region.plain.at("n123");
    const std::vector<DocId>& towns = region.plain.at("t3");
    std::vector<DocId> both;
    std::set_intersection(names.begin(), names.end(), towns.begin(), towns.end(), std::back_inserter(both));
    std::vector<std::pair<double, DocId>> scored;
    for (DocId d : both) scored.push_back({-region.prescores.at(d), d});
    const size_t top = std::min<size_t>(100, scored.size());
    std::partial_sort(scored.begin(), scored.begin() + top, scored.end());
    results = top;
    benchmark::DoNotOptimize(scored.data());
  }
  state.counters["results"] = static_cast<double>(results);
}
BENCHMARK(BM_PlainIndexIntersection)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace search
}  // namespace carmo_vzd_offline
