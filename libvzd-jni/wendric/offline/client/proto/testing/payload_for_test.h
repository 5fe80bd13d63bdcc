// Test-only encoding of road-graph tile payloads, done independently of the
// decoder: CTR encryption with counter block nonce || big-endian block index
// from 0, and the plain payload of a message.
#ifndef WENDRIC_OFFLINE_CLIENT_PROTO_TESTING_PAYLOAD_FOR_TEST_H_
#define WENDRIC_OFFLINE_CLIENT_PROTO_TESTING_PAYLOAD_FOR_TEST_H_

#include <string>

#include "wendric/offline/client/proto/routile_road_graph_tile.sx.h"

namespace wendric {
namespace testing_support {

std::string CtrEncryptForTest(const std::string& key, const std::string& nonce,
                              const std::string& in);
// Neither encrypted nor compressed.
RoadGraphTileProto::EncodedPayload PlainPayload(const std::string& bytes);

}  // namespace testing_support
}  // namespace wendric

#endif  // WENDRIC_OFFLINE_CLIENT_PROTO_TESTING_PAYLOAD_FOR_TEST_H_
