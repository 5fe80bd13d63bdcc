/*
 * Builds the input files for the search resource tests and reads stored results back. A header
 * from SearchHeader goes into WriteDownload, which returns the path and the verification string
 * that a ResourceInputStream needs to open the file. The payload may be a delta from
 * AppendingDelta.
 */
#include "offline/search/data/testing/search_resources.h"

#include <zlib.h>

#include <fstream>

#include "offline/common/io/file_manager.h"
#include "offline/common/resource/resource_file_writer.h"
#include "offline/search/data/index_descriptor.h"
#include "ovra/strings/path.h"

namespace carmo_vzd_offline {
namespace search {
namespace data_testing {

using common::resource_testing::Varint;

ResourceResponseHeader SearchHeader(int32_t kind, int64_t version, int64_t shard_value,
                                    const std::string& delta_base) {
  ResourceResponseHeader header;
  SearchResourceFileHeader* search = header.mutable_search_header();
  search->set_kind(static_cast<SearchResourceFileHeader_Kind>(kind));
  search->mutable_format()->set_format_version(version);
  // Zero and the empty string mean "leave the field out", so a header with an explicit shard value
  // of 0 cannot be made here.
  if (shard_value != 0) search->set_shard_value(shard_value);
  if (!delta_base.empty()) header.set_delta_base_id(delta_base);
  return header;
}

Download WriteDownload(const std::string& dir, const std::string& name,
                       const ResourceResponseHeader& header, const std::string& payload,
                       int chunk) {
  // The checksum is put into the header before the file is assembled around it.
  const common::resource_testing::ResourceFile file = common::resource_testing::MakeResourceFile(
      common::resource_testing::WithHeaderChecksum(header), payload, chunk);
  Download download{dir + "/" + name, file.verification};
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // caller opens it.
  std::ofstream(download.path, std::ios::binary | std::ios::trunc) << file.file;
  return download;
}

std::string AppendingDelta(const std::string& base, const std::string& appended) {
  const std::string output = base + appended;
  // Adler-32 starts from 1. The sum covers the rebuilt output, not the delta, so a wrong base is
  // noticed when the delta is applied.
  const uint32_t sum = static_cast<uint32_t>(adler32(
      1, reinterpret_cast<const Bytef*>(output.data()), static_cast<uInt>(output.size())));
  // Version 1; one window over the whole base: COPY all of it (explicit
  // size, mode 0, address 0), then ADD the appended bytes.
  std::string delta = "\x01";
  delta += Varint(0) + Varint(static_cast<uint32_t>(base.size()));
  // Lowest byte first.
  for (int i = 0; i < 4; ++i) delta.push_back(static_cast<char>(sum >> (8 * i)));
  delta += Varint(static_cast<uint32_t>(appended.size())) + Varint(2) + appended;
  delta += std::string(1, '\x13') + Varint(static_cast<uint32_t>(base.size())) + Varint(0);
  // For the base "base bytes" and "!" the delta is 01, 00 0A, four sum bytes, 01 02 21, 13 0A 00,
  // 01 01. With nothing to append, an ADD of size 0 is still written.
  delta += std::string(1, '\x01') + Varint(static_cast<uint32_t>(appended.size()));
  return delta;
}

common::StatusOr<std::string> ReadStored(const std::string& path, const common::KeyRecord& key) {
  // A separate file manager on the file's own directory, without the fixture's syscalls object.
  common::PosixFileManager files(std::string(PathDirname(path)));
  return ReadWholeFile(path, files, key);
}

}  // namespace data_testing
}  // namespace search
}  // namespace carmo_vzd_offline
