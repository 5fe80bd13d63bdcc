// The files that describe the offline search index, and the resource table
// of the index descriptor: `resource_metadata`, sorted by resource id, which
// records how every stored resource is encrypted. Only key, key type and
// chunk size are stored; the nonce is all zero bytes and is rebuilt from the
// type when a record is read back.
#ifndef VZD_OFFLINE_SEARCH_DATA_INDEX_DESCRIPTOR_H_
#define VZD_OFFLINE_SEARCH_DATA_INDEX_DESCRIPTOR_H_

#include <string>

#include "offline/common/encryption/key_record.h"
#include "offline/common/io/file_manager.h"
#include "offline/common/statusor.h"
#include "offline/search/proto/search_api_protos.sx.h"
#include "offline/search/proto/search_internal_protos.sx.h"
#include "ovra/strings/stringpiece.h"

namespace carmo_vzd_offline {
namespace search {

using ResourceMetadata = IndexDescriptorProto_ResourceMetadata;

// The descriptor's file name in the secure root.
constexpr char kIndexDescriptorFileName[] = "index_descriptor";

// Byte-wise order of unsigned bytes; a prefix sorts before its extensions.
struct ResourceNameLess {
  bool operator()(StringPiece a, StringPiece b) const;
};

// Whether `key` encrypts anything: a key and a type other than none.
bool HasEncryptionKey(const common::KeyRecord& key);

// The whole file `path` of `files`, decrypted when `key` has a key and a
// type. No reader or an unknown size: (2, 0); errors of the decryptor and of
// the read are passed on.
common::StatusOr<std::string> ReadWholeFile(const std::string& path, common::FileManager& files,
                                            const common::KeyRecord& key);
// The whole file `path` of `files` parsed; decrypted first when `key` has a
// key and a type. No reader or bytes that do not parse: (2, 0); errors of the
// decryptor and of the read are passed on.
common::StatusOr<IndexDescriptorProto> ReadIndexDescriptor(const std::string& path,
                                                           common::FileManager& files,
                                                           const common::KeyRecord& key);
// The same, unencrypted.
common::StatusOr<IndexDescriptorProto> ReadIndexDescriptor(const std::string& path,
                                                           common::FileManager& files);
common::StatusOr<ShardDescriptorProto> ReadShardDescriptor(const std::string& name,
                                                           common::FileManager& resources,
                                                           const common::KeyRecord& key);

// The position of `id` in the table, or -1.
int FindResourceIndex(StringPiece id, const IndexDescriptorProto& descriptor);
const ResourceMetadata* FindResource(StringPiece id, const IndexDescriptorProto& descriptor);
ResourceMetadata* FindResource(StringPiece id, IndexDescriptorProto* descriptor);
// (5, 0) when the table has no entry of that name.
common::StatusOr<common::KeyRecord> GetResourceKey(StringPiece id,
                                                   const IndexDescriptorProto& descriptor);
common::KeyRecord GetKeyRecord(const ResourceMetadata& entry);
// Stores the key of `key` in `entry`: none when it has no key or type 0;
// otherwise its nonce must be non-empty and all zero (else (2, 0), entry
// unchanged), and a chunk size of 0 leaves the stored one.
common::Status SetResourceKey(const common::KeyRecord& key, ResourceMetadata* entry);
// Whether an entry was removed; the others keep their order.
bool RemoveResource(StringPiece id, IndexDescriptorProto* descriptor);
// The entry of `id`, inserted at its sorted place when missing. A new entry
// holds only its id (so its key type reads 1 and legacy grouping true).
ResourceMetadata* FindOrAddResource(StringPiece id, IndexDescriptorProto* descriptor);

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_DATA_INDEX_DESCRIPTOR_H_
