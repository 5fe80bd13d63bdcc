// Test-only: one small shard holding every section that the query terminals
// look up, built with the index tile builders.
#ifndef VZD_OFFLINE_SEARCH_QUERY_TESTING_QUERY_TEST_INDEX_H_
#define VZD_OFFLINE_SEARCH_QUERY_TESTING_QUERY_TEST_INDEX_H_

#include <memory>
#include <vector>

#include "offline/search/index/testing/index_files.h"

namespace carmo_vzd_offline {
namespace search {

// Shard 0, two tiles:
//   street (names):   main 0:{2 (0.95), 5 (0.7)}, maint 1:{3 (0.6)}
//   rel_street (rel): main 0:{4 -> [7, 9], 6 -> []}
//   cat (names):      cafe 0:{3 (0.5)}
//   rel_num:          12 0:{8}
//   range (names):    12? 0:{10 (0.9)}, 123 1:{1 (0.4)}
//   tag:              sub_premise:after 0:{3, 11}
//   street_prefix and range_prefix: the prefix sections of street and range
//   (empty: prefixes are read from the extensions)
//   geo, full_name_geo (names): paris 0:{1} in both; rel_geo: paris 0:{2 -> [5]}
// Every section the query terminals look up, in this order (section ids
// 0 to 10).
inline std::vector<TestSection> QuerySections() {
  return {{"street", "", NAME_ATTACHMENT},
          {"rel_street", "", REL_ATTACHMENT},
          {"cat", "", NAME_ATTACHMENT},
          {"rel_num"},
          {"range", "", NAME_ATTACHMENT},
          {"tag"},
          {"geo", "", NAME_ATTACHMENT},
          {"full_name_geo", "", NAME_ATTACHMENT},
          {"rel_geo", "", REL_ATTACHMENT},
          {"street_prefix", "street", NAME_ATTACHMENT},
          {"range_prefix", "range", NAME_ATTACHMENT}};
}

inline std::unique_ptr<InvertedIndex> OpenQueryTestIndex() {
  const InvertedIndexDescriptorProto descriptor = MakeTestDescriptor(QuerySections(), 2);
  return OpenTestIndex(
      0, BuildTestIndexFile(descriptor, {{"main", 0, 0, {2, 5}, {0.95f, 0.7f}},
                                         {"maint", 1, 0, {3}, {0.6f}},
                                         {"main", 0, 1, {4, 6}, {}, {{7, 9}, {}}},
                                         {"cafe", 0, 2, {3}, {0.5f}},
                                         {"12", 0, 3, {8}},
                                         {"12?", 0, 4, {10}, {0.9f}},
                                         {"123", 1, 4, {1}, {0.4f}},
                                         {"sub_premise:after", 0, 5, {3, 11}},
                                         {"paris", 0, 6, {1}, {1.0f}},
                                         {"paris", 0, 7, {1}, {1.0f}},
                                         {"paris", 0, 8, {2}, {}, {{5}}}}));
}

inline DocId TestDoc(TileId tile, LocalDocId local) {
  return MakeDocId(MakeShardTile(0, tile), local);
}

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_QUERY_TESTING_QUERY_TEST_INDEX_H_
