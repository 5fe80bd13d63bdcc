// Small helpers of the store's tests: files of a directory, whole-file
// writes, and delta polyline bytes.
#ifndef VZD_OFFLINE_ROUTING_STORE_TESTING_STORE_TEST_FILES_H_
#define VZD_OFFLINE_ROUTING_STORE_TESTING_STORE_TEST_FILES_H_

#include <stdint.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <set>
#include <string>
#include <utility>

#include "offline/routing/store/cell_records.h"
#include "offline/search/index/prefix_varint.h"

namespace carmo_vzd_offline {
namespace routing {
namespace testing_support {

inline std::set<std::string> FileNames(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    names.insert(e.path().filename().string());
  }
  return names;
}

inline void PutFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The delta polyline of the given (lat, lng) steps.
inline std::string DeltaPolylineBytes(std::initializer_list<std::pair<int32_t, int32_t>> deltas) {
  std::string s;
  for (const auto& d : deltas) {
    PrefixVarint::Append32(&s, ZigZagEncode32(d.first));
    PrefixVarint::Append32(&s, ZigZagEncode32(d.second));
  }
  return s;
}

}  // namespace testing_support
}  // namespace routing
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_ROUTING_STORE_TESTING_STORE_TEST_FILES_H_
