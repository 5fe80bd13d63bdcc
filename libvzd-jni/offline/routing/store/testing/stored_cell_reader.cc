/*
 * Reads a slice or a single table block of a converted cell back as plain bytes. ReadBlockForTest
 * finds the block's slice and byte range, and ReadSliceForTest loads the data file, cuts the slice
 * out, decrypts it and decodes it. Nothing is cached, so each slice read loads the whole file
 * again.
 */
#include "offline/routing/store/testing/stored_cell_reader.h"

#include "offline/common/encryption/aes_ctr.h"
#include "offline/common/encryption/aes_gcm.h"
#include "offline/common/io/file_util.h"
#include "offline/routing/store/rcell_converter.h"
#include "offline/routing/store/slice_payload.h"
#include "offline/routing/store/routing_db.h"

namespace carmo_vzd_offline {
namespace routing {
namespace testing_support {

using common::kUnknown;
using common::Status;

Status ReadSliceForTest(const RCellHeader& header, int index, const std::string& data_dir,
                        std::string* plain) {
  if (index < 0 || index >= header.slices_size()) return Status(kUnknown, 1);
  const RCellSliceProto& slice = header.slices(index);
  const int file = slice.file_index();
  if (file < 0 || file >= header.data_file_ids_size()) return Status(kUnknown, 2);
  std::string data;
  VZD_RETURN_IF_ERROR(common::ReadFileToString(
      common::DefaultSyscalls(), RGraphDataPath(header.data_file_ids(file), data_dir), &data));
  const int64_t start = slice.start_offset(), end = slice.end_offset();
  // The end is exclusive and may equal the file size: in a 100-byte file 90 to 100 passes, 90 to
  // 101 gives code 3.
  if (start < 0 || end < start || end > static_cast<int64_t>(data.size())) {
    return Status(kUnknown, 3);
  }
  std::string bytes = data.substr(start, end - start);
  uint8_t* p = reinterpret_cast<uint8_t*>(&bytes[0]);
  const int64_t length = static_cast<int64_t>(bytes.size());
  if (!slice.bytes_7().empty()) {
    auto d = common::MakeAesGcmDecryptor(slice.bytes_7(), common::MakeZeroString(8),
                                         static_cast<int32_t>(length));
    if (!d.ok()) return std::move(d).status();
    const int64_t plain_length = length - (*d)->TagSize();
    VZD_RETURN_IF_ERROR((*d)->Decrypt(0, plain_length, length, p, p));
    // Dropping the tag's length matters because DecodeSlicePayload takes the whole string as its
    // input.
    bytes.resize(plain_length);
  } else {
    // Without a key of its own, a slice uses the key at its file's index, so bytes_16 runs
    // parallel to data_file_ids.
    if (file >= header.bytes_16_size()) return Status(kUnknown, 4);
    auto d = common::MakeAesCtrDecryptor(header.bytes_16(file), common::MakeZeroString(12));
    if (!d.ok()) return std::move(d).status();
    // The counter stream depends on position, hence the slice's offset in the file here, where the
    // GCM branch passes 0.
    VZD_RETURN_IF_ERROR((*d)->Decrypt(start, length, length, p, p));
  }
  VZD_RETURN_IF_ERROR(DecodeSlicePayload(slice, &bytes));
  *plain = std::move(bytes);
  return Status();
}

Status ReadBlockForTest(const RCellHeader& header, int kind, int block, const std::string& data_dir,
                        std::string* bytes, uint32_t* count) {
  const MemoryRegionProto* region = TableRegion(header, kind);
  if (region == nullptr || block < 0 || block >= region->block_start_size() ||
      block >= region->block_end_size()) {
    return Status(kUnknown, 7);
  }
  *count = block < region->block_count_size() ? static_cast<uint32_t>(region->block_count(block)) : 0;
  const uint32_t start = region->block_start(block), end = region->block_end(block);
  bytes->clear();
  // An empty block succeeds without touching the data file; count is already set.
  if (start == end) return Status();
  // A block with no source entry is taken from slice 0.
  const int slice = block < region->block_source_size() ? region->block_source(block) : 0;
  std::string plain;
  VZD_RETURN_IF_ERROR(ReadSliceForTest(header, slice, data_dir, &plain));
  // Block offsets count within the decoded slice, so they can be checked only now: 40 to 100 in 90
  // plain bytes gives code 8.
  if (end < start || end > plain.size()) return Status(kUnknown, 8);
  *bytes = plain.substr(start, end - start);
  return Status();
}

}  // namespace testing_support
}  // namespace routing
}  // namespace carmo_vzd_offline
