// Test-only reader of converted cells: reads a slice back from its data
// file (decrypting, decompressing and checking it as the road graph does)
// and cuts a table's block out of it.
#ifndef VZD_OFFLINE_ROUTING_STORE_TESTING_STORED_CELL_READER_H_
#define VZD_OFFLINE_ROUTING_STORE_TESTING_STORED_CELL_READER_H_

#include <stdint.h>

#include <string>

#include "offline/common/status.h"
#include "offline/routing/proto/routing_protos.sx.h"

namespace carmo_vzd_offline {
namespace routing {
namespace testing_support {

// The plain bytes of slice `index` of the cell.
common::Status ReadSliceForTest(const RCellHeader& header, int index, const std::string& data_dir,
                                std::string* plain);

// The bytes of block `block` of table `kind`, and its record count (field 4,
// 0 for kinds without one).
common::Status ReadBlockForTest(const RCellHeader& header, int kind, int block,
                                const std::string& data_dir, std::string* bytes,
                                uint32_t* count);

}  // namespace testing_support
}  // namespace routing
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_ROUTING_STORE_TESTING_STORED_CELL_READER_H_
