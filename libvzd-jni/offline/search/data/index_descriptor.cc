#include "offline/search/data/index_descriptor.h"

#include <limits.h>

#include <memory>
#include <utility>

#include "offline/common/encryption/decryptor_factory.h"
#include "offline/common/encryption/encrypted_reader.h"

namespace carmo_vzd_offline {
namespace search {

using common::KeyRecord;
using common::Status;
using common::StatusOr;

bool ResourceNameLess::operator()(StringPiece a, StringPiece b) const { return a < b; }

namespace {

template <typename Message>
StatusOr<Message> ReadMessageFile(const std::string& path, common::FileManager& files,
                                  const KeyRecord& key) {
  StatusOr<std::string> bytes = ReadWholeFile(path, files, key);
  if (!bytes.ok()) return std::move(bytes).status();
  Message message;
  if (!message.ParseFromString(*bytes)) return Status(common::kUnknown, 0);
  return message;
}

// The first position whose name is not less than `id`.
int LowerBound(StringPiece id, const IndexDescriptorProto& descriptor) {
  int low = 0;
  int high = descriptor.resource_metadata_size();
  while (low < high) {
    const int mid = low + (high - low) / 2;
    if (ResourceNameLess()(descriptor.resource_metadata(mid).resource_id(), id)) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  return low;
}

}  // namespace

bool HasEncryptionKey(const KeyRecord& key) {
  return !key.key.empty() && key.type != common::kKeyRecordNone;
}

StatusOr<std::string> ReadWholeFile(const std::string& path, common::FileManager& files,
                                    const KeyRecord& key) {
  std::unique_ptr<common::Reader> reader = files.OpenReader(path);
  if (reader == nullptr) return Status(common::kUnknown, 0);
  if (HasEncryptionKey(key)) {
    common::DecryptorFactory factory;
    StatusOr<std::unique_ptr<common::Decryptor>> decryptor = factory.CreateDecryptor(key);
    if (!decryptor.ok()) return std::move(decryptor).status();
    reader = common::MakeEncryptedReader(std::move(decryptor).value(), std::move(reader));
  }
  const int64_t size = reader->Size();
  // The parser takes an int length.
  if (size < 0 || size > INT_MAX) return Status(common::kUnknown, 0);
  std::string bytes(static_cast<size_t>(size), '\0');
  if (size > 0) VZD_RETURN_IF_ERROR(reader->Read(0, size, &bytes[0]));
  return bytes;
}

StatusOr<IndexDescriptorProto> ReadIndexDescriptor(const std::string& path,
                                                   common::FileManager& files,
                                                   const KeyRecord& key) {
  return ReadMessageFile<IndexDescriptorProto>(path, files, key);
}

StatusOr<IndexDescriptorProto> ReadIndexDescriptor(const std::string& path,
                                                   common::FileManager& files) {
  return ReadIndexDescriptor(path, files, common::MakeEmptyKeyRecord());
}

StatusOr<ShardDescriptorProto> ReadShardDescriptor(const std::string& name,
                                                   common::FileManager& resources,
                                                   const KeyRecord& key) {
  return ReadMessageFile<ShardDescriptorProto>(name, resources, key);
}

int FindResourceIndex(StringPiece id, const IndexDescriptorProto& descriptor) {
  const int at = LowerBound(id, descriptor);
  if (at < descriptor.resource_metadata_size() &&
      StringPiece(descriptor.resource_metadata(at).resource_id()) == id) {
    return at;
  }
  return -1;
}

const ResourceMetadata* FindResource(StringPiece id, const IndexDescriptorProto& descriptor) {
  const int at = FindResourceIndex(id, descriptor);
  return at < 0 ? nullptr : &descriptor.resource_metadata(at);
}

ResourceMetadata* FindResource(StringPiece id, IndexDescriptorProto* descriptor) {
  const int at = FindResourceIndex(id, *descriptor);
  return at < 0 ? nullptr : descriptor->mutable_resource_metadata(at);
}

StatusOr<KeyRecord> GetResourceKey(StringPiece id, const IndexDescriptorProto& descriptor) {
  const ResourceMetadata* entry = FindResource(id, descriptor);
  if (entry == nullptr) return Status(common::kNotFound, 0);
  return GetKeyRecord(*entry);
}

KeyRecord GetKeyRecord(const ResourceMetadata& entry) {
  KeyRecord record;
  record.key = entry.encryption_key();
  record.type = entry.key_type();
  record.chunk_size = entry.chunk_size();
  if (record.type == common::kKeyRecordAesCtr) {
    record.nonce = common::MakeZeroString(common::kCtrNonceBytes);
  } else if (record.type == common::kKeyRecordAesGcmChunked) {
    record.nonce = common::MakeZeroString(common::kGcmRecordNonceBytes);
  }
  return record;
}

Status SetResourceKey(const KeyRecord& key, ResourceMetadata* entry) {
  if (!HasEncryptionKey(key)) {
    entry->clear_encryption_key();
    entry->clear_chunk_size();
    entry->set_key_type(IndexDescriptorProto_ResourceMetadata_KeyType_NO_KEY);
    return Status();
  }
  if (key.nonce.empty() || key.nonce.find_first_not_of('\0') != std::string::npos ||
      !IndexDescriptorProto_ResourceMetadata_KeyType_IsValid(key.type)) {
    return Status(common::kUnknown, 0);
  }
  entry->set_encryption_key(key.key);
  entry->set_key_type(static_cast<IndexDescriptorProto_ResourceMetadata_KeyType>(key.type));
  if (key.chunk_size != 0) entry->set_chunk_size(key.chunk_size);
  return Status();
}

bool RemoveResource(StringPiece id, IndexDescriptorProto* descriptor) {
  const int at = FindResourceIndex(id, *descriptor);
  if (at < 0) return false;
  descriptor->mutable_resource_metadata()->DeleteSubrange(at, 1);
  return true;
}

ResourceMetadata* FindOrAddResource(StringPiece id, IndexDescriptorProto* descriptor) {
  const int at = LowerBound(id, *descriptor);
  auto* table = descriptor->mutable_resource_metadata();
  if (at < table->size() && StringPiece((*table)[at].resource_id()) == id) {
    return table->Mutable(at);
  }
  ResourceMetadata fresh;
  fresh.set_resource_id(id.ToString());
  ResourceMetadata* entry = table->Add();
  entry->CopyFrom(fresh);
  for (int i = table->size() - 1; i > at; --i) table->SwapElements(i, i - 1);
  return table->Mutable(at);
}

}  // namespace search
}  // namespace carmo_vzd_offline
