// SelectCandidatesByArea over 10^6 documents and four areas against
// std::partial_sort of the same prescores; Viewport::Score against a bare
// hash-map lookup of a model key.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "offline/search/query/candidate_selection.h"
#include "offline/search/query/testing/fake_features.h"
#include "offline/search/query/testing/vector_doc_iterator.h"
#include "quality/scoring/viewport/viewport.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

constexpr size_t kDocs = 1000000;

class WalkedQuery : public Query {
 public:
  WalkedQuery(std::vector<DocId> docs, std::vector<double> prescores) : docs_(std::move(docs), std::move(prescores)) {}
  // Hands out the same iterator on each call, so whoever walks it again must rewind it through
  // iterator() first.
  DocIterator* GetDocIterator() override { return &docs_; }
  common::StatusOr<QueryAssignments> GetAssignments(DocId) override { return QueryAssignments(); }
  VectorDocIterator* iterator() { return &docs_; }

 private:
  VectorDocIterator docs_;
};

struct Corpus {
  std::vector<DocId> docs;
  std::vector<double> prescores;
  std::vector<std::unique_ptr<VectorDocIterator>> areas;  // every 2nd, 3rd and 7th document
};

const Corpus& GetCorpus() {
  static const Corpus* corpus = [] {
    auto* c = new Corpus();
    // The fixed seed gives the same prescores on every run. They are multiples of 1/100000 below
    // 1, so a million documents have to share values and ties are common.
    std::mt19937 random(48);
    std::vector<DocId> halves, thirds, sevenths;
    for (size_t i = 0; i < kDocs; ++i) {
      // Ids rise by 3 from 1000, which keeps docs and each area's list in ascending order.
      const DocId doc = 1000 + i * 3;
      c->docs.push_back(doc);
      c->prescores.push_back(static_cast<double>(random() % 100000) / 100000);
      if (i % 2 == 0) halves.push_back(doc);
      if (i % 3 == 0) thirds.push_back(doc);
      if (i % 7 == 0) sevenths.push_back(doc);
    }
    // The sparsest area goes first: 142858 documents for every 7th, then 333334, then 500000.
    // BM_SelectCandidatesByArea pairs areas with counts by this order.
    c->areas.push_back(std::make_unique<VectorDocIterator>(sevenths));
    c->areas.push_back(std::make_unique<VectorDocIterator>(thirds));
    c->areas.push_back(std::make_unique<VectorDocIterator>(halves));
    return c;
  }();
  return *corpus;
}

void BM_SelectCandidatesByArea(benchmark::State& state) {
  const Corpus& c = GetCorpus();
  WalkedQuery query(c.docs, c.prescores);
  for (auto _ : state) {
    // The previous iteration has moved the iterators, so they are rewound before each selection,
    // inside the timing.
    query.iterator()->Reset();
    for (const auto& a : c.areas) a->Reset();
    // The counts 5 + 30 + 30 + 35 add up to 100, the number that BM_PartialSortPrescores keeps.
    benchmark::DoNotOptimize(SelectCandidatesByArea(
        &query, {{c.areas[0].get(), 5}, {c.areas[1].get(), 30}, {c.areas[2].get(), 30}, {nullptr, 35}}));
  }
  state.SetItemsProcessed(state.iterations() * kDocs);
}
BENCHMARK(BM_SelectCandidatesByArea)->Unit(benchmark::kMillisecond);

// The same prescores, the best 100 of them by one partial sort.
void BM_PartialSortPrescores(benchmark::State& state) {
  const Corpus& c = GetCorpus();
  std::vector<std::pair<double, DocId>> pairs(kDocs);
  for (auto _ : state) {
    // Negating the prescore makes the ascending sort put the highest first, and equal prescores
    // fall back to the lower id. The pairs are refilled each time because the sort reorders them.
    for (size_t i = 0; i < kDocs; ++i) pairs[i] = {-c.prescores[i], c.docs[i]};
    std::partial_sort(pairs.begin(), pairs.begin() + 100, pairs.end());
    benchmark::DoNotOptimize(pairs.data());
  }
  state.SetItemsProcessed(state.iterations() * kDocs);
}
BENCHMARK(BM_PartialSortPrescores)->Unit(benchmark::kMillisecond);

void BM_ViewportScore(benchmark::State& state) {
  static const auto* model = carmo::quality::scoring::viewport::LoadCompactModel().release();
  const carmo::quality::scoring::viewport::Viewport viewport(
      model, SpherixLatLngRect::FromCenterSize(SpherixLatLng(0.7, 0.2), SpherixLatLng(0.01, 0.01)));
  // One feature sits at the viewport's centre; the other is 0.02 off in the first coordinate, more
  // than the viewport's whole size of 0.01.
  FakeFeature inside, outside;
  inside.type = 9;
  inside.center = SpherixLatLng(0.7, 0.2);
  outside.type = 0x21;
  outside.center = SpherixLatLng(0.72, 0.21);
  bool flip = false;
  for (auto _ : state) {
    benchmark::DoNotOptimize(viewport.Score((flip = !flip) ? inside : outside));
  }
}
BENCHMARK(BM_ViewportScore);

// A model key looked up in a plain hash map of the same 112 keys.
void BM_ModelKeyHashMapLookup(benchmark::State& state) {
  std::unordered_map<std::string, double> map;
  for (const char* flag : {"c", "f"}) {
    for (const char* category : {"A", "L", "R", "C"}) {
      // Level -1 gives a key without a number, such as "Ac", so there are 2 * 4 * 14 = 112 keys.
      for (int level = -1; level <= 12; ++level) {
        map[(level < 0 ? "" : std::to_string(level)) + category + flag] = level;
      }
    }
  }
  const std::string keys[] = {"7Rc", "7Cc"};
  bool flip = false;
  // Both keys were inserted above, so find never returns end and its result can be read unchecked.
  for (auto _ : state) benchmark::DoNotOptimize(map.find(keys[(flip = !flip) ? 0 : 1])->second);
}
BENCHMARK(BM_ModelKeyHashMapLookup);

}  // namespace
}  // namespace search
}  // namespace carmo_vzd_offline
