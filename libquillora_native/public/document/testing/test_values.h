// Values that tests of documents and their storage build again and again.
#ifndef PUBLIC_DOCUMENT_TESTING_TEST_VALUES_H_
#define PUBLIC_DOCUMENT_TESTING_TEST_VALUES_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "proto/elements.sx.h"
#include "public/document/storage/document_storage.h"

namespace quillora {
namespace testing {

// A bundle with a uuid, a transform translated by `tx` and an element
// carrying `data`.
inline proto::ElementBundle TestBundle(const std::string& uuid, float tx = 1, uint32_t data = 1) {
  proto::ElementBundle bundle;
  bundle.set_uuid(uuid);
  bundle.mutable_transform()->set_tx(tx);
  bundle.mutable_element()->set_opaque_value(data);
  return bundle;
}

inline proto::SourceDetails EngineSource() {
  proto::SourceDetails source;
  source.set_origin(proto::SourceDetails::ENGINE);
  return source;
}

// Every uuid of the storage bottom first, dead ones marked with a trailing '*'.
inline std::vector<std::string> StorageOrder(DocumentStorage& storage) {
  Bundles all;
  EXPECT_TRUE(storage.GetBundles(BundleParts(), kAll, &all));
  std::vector<std::string> order;
  for (const auto& bundle : all) {
    order.push_back(bundle.uuid() + (storage.IsAlive(bundle.uuid()) ? "" : "*"));
  }
  return order;
}

}  // namespace testing
}  // namespace quillora

#endif  // PUBLIC_DOCUMENT_TESTING_TEST_VALUES_H_
