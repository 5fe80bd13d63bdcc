// Test-only (tests, benchmarks, fuzzers): the region fixture opened for
// searching, its shards joined into one index and its features read through
// the cache.
#ifndef VZD_OFFLINE_SEARCH_QUERY_TESTING_REGION_SEARCH_H_
#define VZD_OFFLINE_SEARCH_QUERY_TESTING_REGION_SEARCH_H_

#include <memory>
#include <utility>
#include <vector>

#include "offline/common/statusor.h"
#include "offline/search/feature/testing/region_fixture.h"
#include "offline/search/query/multi_shard_inverted_index.h"

namespace carmo_vzd_offline {
namespace search {

struct RegionSearch {
  std::unique_ptr<RegionFixture> fixture;
  std::unique_ptr<InvertedIndex> index;
  std::unique_ptr<FeatureSourceCache> features;

  // Every member opened, or the first failure.
  static common::StatusOr<RegionSearch> Open() {
    RegionSearch r;
    auto fixture = RegionFixture::Create();
    if (!fixture.ok()) return std::move(fixture).status();
    r.fixture = std::move(*fixture);
    std::vector<std::unique_ptr<InvertedIndex>> shards;
    for (uint16_t s = 0; s < RegionFixture::kShards; ++s) {
      auto index = r.fixture->OpenIndex(s);
      if (!index.ok()) return std::move(index).status();
      shards.push_back(std::move(*index));
    }
    r.index = MakeMultiShardInvertedIndex(std::move(shards));
    auto features = r.fixture->MakeFeatureSourceCache();
    if (!features.ok()) return std::move(features).status();
    r.features = std::move(*features);
    return r;
  }
};

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_QUERY_TESTING_REGION_SEARCH_H_
