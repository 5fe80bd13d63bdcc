/*
 * Streams a received resource through an optional format converter and an encryptor with a fresh
 * random key into a file under the bulk root, and returns the key record needed to read it back.
 * For a delta, the stored base is first reopened as a chain of streams that undoes its encryption
 * and conversion, and that chain is handed to the incoming stream before anything is pulled from
 * it. Both routes end in the same write path, which returns a key only after the file and its
 * directory have been synced.
 */
#include "offline/search/data/resource_processor.h"

#include <utility>

#include "offline/common/encryption/decryptor_factory.h"
#include "offline/common/encryption/encrypted_input_stream.h"
#include "offline/common/encryption/encrypted_reader.h"
#include "offline/common/encryption/encrypted_writer.h"
#include "offline/common/encryption/random_key.h"
#include "offline/common/io/buffered_writer.h"
#include "offline/common/io/posix_file.h"
#include "offline/search/data/index_descriptor.h"
#include "offline/search/feature/grouping_streams.h"
#include "offline/search/index/inverted_index_conversion.h"

namespace carmo_vzd_offline {
namespace search {

using common::KeyRecord;
using common::Status;
using common::StatusOr;
using zentrik::serix::io::ZeroCopyInputStream;

namespace {

constexpr int kDestinationNotOpened = 3016;
constexpr int kBaseNotOpened = 3017;
constexpr int kDeltaBaseRefused = 3018;
constexpr int kConversionFailed = 3019;
constexpr int kFileNotSynced = 3020;
// Encrypted chunks are gathered into writes of this size.
constexpr size_t kWriteBufferSize = 256 << 10;

// The status kind is the same for each failure here; only the logged code tells the steps apart.
// Zero is used where no specific code is assigned.
Status Failure(int logged_code) { return Status(common::kUnknown, logged_code); }

// The storage location alone selects the cipher, and an unlisted location is refused. The nonce is
// the same zero string for each file, so the random key is what keeps two files from sharing a
// keystream; a key must not be reused across calls.
StatusOr<std::unique_ptr<common::Encryptor>> MakeEncryptor(int32_t storage_location) {
  if (storage_location == kBulkIsSecureRoot) {
    auto ctr = common::MakeRandomKeyCtrEncryptor(common::MakeZeroString(common::kCtrNonceBytes));
    if (!ctr.ok()) return std::move(ctr).status();
    return std::unique_ptr<common::Encryptor>(std::move(ctr).value());
  }
  if (storage_location == kBulkElsewhere) {
    return common::MakeRandomKeyGcmEncryptor(common::MakeZeroString(common::kGcmRecordNonceBytes),
                                             kStoredChunkSize);
  }
  return Failure(0);
}

}  // namespace

StatusOr<KeyRecord> ResourceProcessor::WriteResource(const ResourceWriteInfo& info,
                                                     common::ResourceInputStream* stream,
                                                     common::FileManager* bulk) {
  // The id names a file in the bulk root: nothing else may be reached.
  if (!common::IsSafePathComponent(info.resource_id)) return Failure(0);
  std::unique_ptr<common::Writer> file = bulk->OpenWriter(info.resource_id, common::kWriterTruncate);
  if (file == nullptr) return Failure(kDestinationNotOpened);
  // The writer is moved into the call and destroyed by the time it returns, so the deletion below
  // acts on a file no longer held open here. Opening already truncated any earlier content, so a
  // failed write leaves neither the old file nor a partial one.
  StatusOr<KeyRecord> key = WriteData(info, stream, std::move(file), bulk);
  if (!key.ok()) bulk->DeleteFile(info.resource_id);
  return key;
}

StatusOr<KeyRecord> ResourceProcessor::WriteData(const ResourceWriteInfo& info,
                                                 common::ResourceInputStream* stream,
                                                 std::unique_ptr<common::Writer> file,
                                                 common::FileManager* bulk) {
  std::unique_ptr<BufferedInputStream> converter;
  switch (info.conversion_mode) {
    case kStoredAsReceived:
      break;
    case kGroupedFeatureSource:
      converter = std::make_unique<FeatureSourceGroupingStream>(info.grouping_parameter, stream);
      break;
    case kDiskFormInvertedIndex: {
      StatusOr<std::unique_ptr<BufferedInputStream>> disk = MakeWireToDiskStream(stream);
      if (!disk.ok()) return std::move(disk).status();
      converter = std::move(disk).value();
      break;
    }
    // The legacy grouped form lands here too: it can be read as a delta base but is not written.
    default:
      return Failure(0);
  }
  ZeroCopyInputStream* source = stream;
  if (converter != nullptr) source = converter.get();

  StatusOr<std::unique_ptr<common::Encryptor>> encryptor = MakeEncryptor(info.storage_location);
  if (!encryptor.ok()) return std::move(encryptor).status();
  // The key must be copied out now, because the next statement gives the encryptor away.
  const KeyRecord key = (*encryptor)->KeyInfo();
  common::EncryptedWriter writer(
      std::move(encryptor).value(),
      std::make_unique<common::BufferedWriter>(std::move(file), kWriteBufferSize));

  Status copied;
  const void* data = nullptr;
  int size = 0;
  // Next returns false both at the end of input and on an error, hence the status checks after the
  // loop. An empty buffer is legal and does not end the copy. Testing the write status first stops
  // further reads after a failed write.
  while (copied.ok() && source->Next(&data, &size)) {
    if (size > 0) copied = writer.Write(data, static_cast<size_t>(size));
  }
  VZD_RETURN_IF_ERROR(stream->status());
  VZD_RETURN_IF_ERROR(std::move(copied));
  // Up to 256 KiB may still sit in the buffering layer, so closing has to precede the sync by
  // name.
  VZD_RETURN_IF_ERROR(writer.Close());
  // A converter that fails ends its output early: what was written is cut.
  if (converter != nullptr && converter->failed()) return Failure(kConversionFailed);
  // The caller records the key once this returns, so the file's bytes must be
  // durable first: the directory sync below neither reports a failed
  // write-back of this file nor, where it falls back to a global sync,
  // anything at all. The writer sits under the encryption and buffering
  // layers, so the closed file is synced by name.
  if (common::SyncFile(sys_, bulk->Resolve(info.resource_id).c_str()) != 0) {
    return common::MakeErrnoStatus(kFileNotSynced);
  }
  VZD_RETURN_IF_ERROR(bulk->SyncDirectory(""));
  return key;
}

// The destination is opened only after the base has been opened and accepted, so a failure before
// that leaves an existing destination file untouched. The base is decoded by its own mode, while
// the new resource is converted by the mode in its own info.
StatusOr<KeyRecord> ResourceProcessor::WriteDeltaResource(const ResourceWriteInfo& base,
                                                          const KeyRecord& base_key,
                                                          const ResourceWriteInfo& info,
                                                          common::ResourceInputStream* stream,
                                                          common::FileManager* bulk) {
  if (!common::IsSafePathComponent(base.resource_id) ||
      !common::IsSafePathComponent(info.resource_id)) {
    return Failure(0);
  }
  StatusOr<std::unique_ptr<common::StreamChain>> chain = OpenBase(base, base_key, bulk);
  if (!chain.ok()) return std::move(chain).status();
  if (!stream->SetDeltaBase(std::move(chain).value())) return Failure(kDeltaBaseRefused);
  return WriteResource(info, stream, bulk);
}

// Layers are added in the reverse of the write order. A grouped source with a key was grouped,
// then encrypted; here the chain is file, decryption, ungrouping.
StatusOr<std::unique_ptr<common::StreamChain>> ResourceProcessor::OpenBase(
    const ResourceWriteInfo& base, const KeyRecord& base_key, common::FileManager* bulk) {
  const int32_t mode = base.conversion_mode;
  // The branches below have no final else, so without this check an unknown mode would be read as
  // if stored as received.
  if (mode < kStoredAsReceived || mode > kDiskFormInvertedIndex) return Failure(0);
  const std::string path = bulk->Resolve(base.resource_id);
  std::unique_ptr<common::Decryptor> decryptor;
  // The legacy form decrypts itself, group by group.
  if (mode != kLegacyGroupedFeatureSource && HasEncryptionKey(base_key)) {
    common::DecryptorFactory factory;
    StatusOr<std::unique_ptr<common::Decryptor>> made = factory.CreateDecryptor(base_key);
    if (!made.ok()) return std::move(made).status();
    decryptor = std::move(made).value();
  }

  auto chain = std::make_unique<common::StreamChain>();
  // The index conversion takes a random-access style Reader rather than a stream, so decryption
  // wraps the reader and the chain holds just the finished wire stream.
  if (mode == kDiskFormInvertedIndex) {
    std::unique_ptr<common::Reader> reader = common::OpenPosixFileReader(path, sys_);
    if (reader == nullptr) return Failure(0);
    if (decryptor != nullptr) {
      reader = common::MakeEncryptedReader(std::move(decryptor), std::move(reader));
    }
    StatusOr<std::unique_ptr<BufferedInputStream>> wire = MakeDiskToWireStream(std::move(reader));
    if (!wire.ok()) return std::move(wire).status();
    chain->Add(std::move(wire).value());
    return chain;
  }

  auto file = std::make_unique<common::PosixInputStream>(path, kBaseBlockSize, sys_);
  // A constructor cannot return a failure, so the open error is collected here, before any layer
  // is built on the file.
  if (file->error() != 0) return Failure(kBaseNotOpened);
  chain->Add(std::move(file));
  if (decryptor != nullptr) {
    chain->Add(std::make_unique<common::EncryptedInputStream>(std::move(decryptor), chain->Top()));
  }
  if (mode == kGroupedFeatureSource) {
    chain->Add(std::make_unique<FeatureSourceUngroupingStream>(chain->Top()));
  } else if (mode == kLegacyGroupedFeatureSource) {
    // No decryption layer was added for this mode, so the key record is passed on to the
    // ungrouping stream.
    StatusOr<std::unique_ptr<BufferedInputStream>> legacy =
        MakeLegacyFeatureSourceUngroupingStream(chain->Top(), base_key);
    if (!legacy.ok()) return std::move(legacy).status();
    chain->Add(std::move(legacy).value());
  }
  return chain;
}

}  // namespace search
}  // namespace carmo_vzd_offline
