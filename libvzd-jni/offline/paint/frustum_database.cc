/*
 * Writes, reads and deletes stored frustum files, each made of a header, compressed tile groups, a
 * trailer with the group offsets and the trailer's length. A read takes the trailer from the cache
 * or the file, finds the group of the wanted tile through it, and inflates just that group. A
 * write streams the download through a regrouping output into a temporary file, which is renamed
 * when all went well; a delta download first gets the stored base turned back into its download
 * form. The mutex guards the metadata cache, which is keyed by file name.
 */
#include "offline/paint/frustum_database.h"

#include <utility>

#include "offline/common/compression/compression.h"
#include "offline/common/encryption/decryptor_factory.h"
#include "offline/common/encryption/encrypted_input_stream.h"
#include "offline/common/encryption/encrypted_reader.h"
#include "offline/common/encryption/encrypted_writer.h"
#include "offline/common/encryption/random_key.h"
#include "offline/common/io/posix_file.h"
#include "offline/common/io/writer_output_stream.h"
#include "offline/paint/file_naming.h"
#include "offline/paint/frustum_streams.h"
#include "util/coding/varint.h"

namespace carmo_vzd_offline {
namespace paint {

using common::Status;
using common::StatusOr;

namespace {

constexpr int kBaseBlockSize = 0x10000;
constexpr int kWriteBlockSize = 0x10000;
// Trailers are inserted at one unit each, so this is the number of trailers kept.
constexpr int kMetadataCacheUnits = 32;

Status Error(int logged_code) { return Status(common::kUnknown, logged_code); }

// A file read front to back through a Reader.
class ReaderCopyingStream : public zentrik::serix::io::CopyingInputStream {
 public:
  // Members are initialised in declaration order, so reader_ is already set when size_ asks it;
  // the parameter is empty by then.
  explicit ReaderCopyingStream(std::unique_ptr<common::Reader> reader)
      : reader_(std::move(reader)), size_(reader_->Size()) {}

  int Read(void* buffer, int size) override {
    // The copying stream contract takes -1 as an error and 0 as the end, so an unknown size must
    // not look like an empty file.
    if (size_ < 0) return -1;
    const int64_t n = std::min<int64_t>(size, size_ - position_);
    if (n <= 0) return 0;
    if (!reader_->Read(position_, n, buffer).ok()) return -1;
    position_ += n;
    return static_cast<int>(n);
  }

 private:
  std::unique_ptr<common::Reader> reader_;
  int64_t size_;
  int64_t position_ = 0;
};

// The chunk size must equal the one WriteFrustum encrypts with, or the stored chunks are cut at
// the wrong places when decrypting.
common::StatusOr<common::KeyRecord> KeyRecordOf(const OfflinePaintFrustumResource& resource) {
  return common::MakeKeyRecord(resource.encryption_key(), resource.key_type(),
                               PaintFrustumDatabase::kGcmChunkSize);
}

}  // namespace

StatusOr<std::unique_ptr<common::Reader>> OpenStoredFrustum(
    common::FileManager& files, const OfflinePaintFrustumResource& resource) {
  // The name comes from stored data: only a plain name under the root is opened.
  if (!common::IsSafePathComponent(resource.file_name())) return Error(1021);
  std::unique_ptr<common::Reader> reader = files.OpenReader(resource.file_name());
  if (reader == nullptr) return Error(1021);
  if (!resource.has_encryption_key()) return reader;
  VZD_ASSIGN_OR_RETURN(const common::KeyRecord record, KeyRecordOf(resource));
  VZD_ASSIGN_OR_RETURN(std::unique_ptr<common::Decryptor> decryptor,
                       common::DecryptorFactory().CreateDecryptor(record));
  return common::MakeEncryptedReader(std::move(decryptor), std::move(reader));
}

// The last 4 bytes give the trailer's length and the trailer lies right before them. In a file of
// 100 plain bytes with length 20, the length is read at 96 and the trailer at 76 to 95.
Status ReadStoredTrailer(common::Reader& reader, OfflineTileFrustumMetadata* out) {
  const int64_t size = reader.Size();
  if (size < 0) return Error(1025);
  if (size < 4) return Error(1020);
  unsigned char length_bytes[4];
  VZD_RETURN_IF_ERROR(reader.Read(size - 4, 4, length_bytes));
  // Low byte first, whatever the machine's byte order: 14 01 00 00 is 0x114, or 276. The casts
  // keep the top byte's shift out of signed int.
  const uint32_t length = static_cast<uint32_t>(length_bytes[0]) |
                          static_cast<uint32_t>(length_bytes[1]) << 8 |
                          static_cast<uint32_t>(length_bytes[2]) << 16 |
                          static_cast<uint32_t>(length_bytes[3]) << 24;
  // Bounds the length before it sizes the string below and before it is subtracted to give a read
  // position, which could otherwise be negative.
  if (length > size - 4) return Error(1020);
  std::string bytes(length, '\0');
  if (length > 0) VZD_RETURN_IF_ERROR(reader.Read(size - 4 - length, length, &bytes[0]));
  if (!out->ParseFromString(bytes)) return Error(1020);
  // Geometry and grouping from the file are checked before any use.
  if (out->group_size() < 1 || !FrustumTileIndex::IsSupported(out->frustum_id())) {
    return Error(1020);
  }
  return Status();
}

PaintFrustumDatabase::PaintFrustumDatabase(common::FileManager* files, bool encrypt_frustums)
    : files_(files), encrypt_frustums_(encrypt_frustums), metadata_cache_(kMetadataCacheUnits) {}

PaintFrustumDatabase::~PaintFrustumDatabase() { ClearMetadataCache(); }

void PaintFrustumDatabase::ClearMetadataCache() {
  base::MutexLock lock(&mutex_);
  metadata_cache_.Clear();
}

StatusOr<std::unique_ptr<common::Reader>> PaintFrustumDatabase::OpenFrustumReader(
    const OfflinePaintFrustumResource& resource) {
  return OpenStoredFrustum(*files_, resource);
}

Status PaintFrustumDatabase::ReadFrustumTrailer(const OfflinePaintFrustumResource& resource,
                                                OfflineTileFrustumMetadata* out) {
  VZD_ASSIGN_OR_RETURN(std::unique_ptr<common::Reader> reader, OpenFrustumReader(resource));
  return ReadStoredTrailer(*reader, out);
}

Status PaintFrustumDatabase::GetFrustumMetadata(const OfflinePaintFrustumResource& resource,
                                                OfflineTileFrustumMetadata* out) {
  // Held across the file read too, so a second caller for the same frustum waits and then finds
  // the entry, while callers for other frustums wait as well.
  base::MutexLock lock(&mutex_);
  const std::string& name = resource.file_name();
  if (OfflineTileFrustumMetadata* cached = metadata_cache_.Lookup(name)) {
    *out = *cached;
    // Lookup pins the entry, so it is copied out first and then released under the same name;
    // without the release it could not be evicted.
    metadata_cache_.Release(name, cached);
    return Status();
  }
  auto metadata = std::make_unique<OfflineTileFrustumMetadata>();
  VZD_RETURN_IF_ERROR(ReadFrustumTrailer(resource, metadata.get()));
  *out = *metadata;
  // Ownership passes to the cache here, so the caller's copy is made beforehand. A failed trailer
  // read returns earlier and caches nothing.
  metadata_cache_.Insert(name, metadata.release(), 1);
  return Status();
}

StatusOr<bool> PaintFrustumDatabase::ReadStoredGroup(const OfflinePaintFrustumResource& resource,
                                                     const carmo_util::TileCoordinateProto& tile,
                                                     const OfflineTileFrustumMetadata& metadata,
                                                     const FrustumTileIndex& index,
                                                     TileGroup* group) {
  group->Clear();
  int32_t g = 0;
  int32_t position = 0;
  if (!index.LocateTile(tile, &g, &position)) return Error(1019);
  // Set before the early returns of false, because LoadTileGroup needs the index to list the tiles
  // of a group without data.
  group->set_group_index(g);
  // The list has one offset more than there are groups, the last being the end of the last group.
  // With offsets 10, 50, 50, 90, group 0 has 40 bytes, group 1 none, group 2 has 40, and group 3
  // lies past the list and counts as unwritten.
  if (g >= metadata.group_offsets_size() - 1) return false;
  const int64_t start = metadata.group_offsets(g);
  // Widened first, so that offsets of opposite sign cannot overflow 32 bits.
  const int64_t length = int64_t{metadata.group_offsets(g + 1)} - start;
  if (length < 0) return Error(1020);
  if (length == 0) return false;
  VZD_ASSIGN_OR_RETURN(std::unique_ptr<common::Reader> reader, OpenFrustumReader(resource));
  // The range comes from the trailer: it must lie inside the file.
  const int64_t size = reader->Size();
  // Testing start against size first keeps size - start from going negative, and subtracting
  // avoids an overflowing sum. With size 100, start 90 and length 20, 20 exceeds 10 and the record
  // is refused.
  if (start < 0 || size < 0 || start > size || length > size - start) return Error(1020);
  std::string record(static_cast<size_t>(length), '\0');
  VZD_RETURN_IF_ERROR(reader->Read(start, length, &record[0]));
  const char* limit = record.data() + record.size();
  uint32_t compressed_length;
  uint32_t group_length;
  // The record begins with two varints, the compressed and the plain length. The first is only
  // stepped over: the stream is taken as all bytes left up to the record's end.
  const char* after_c = Varint::Parse32WithLimit(record.data(), limit, &compressed_length);
  if (after_c == nullptr) return Error(1059);
  const char* stream = Varint::Parse32WithLimit(after_c, limit, &group_length);
  if (stream == nullptr) return Error(1059);
  const size_t stream_length = static_cast<size_t>(limit - stream);
  // InflateExactly makes the same test, but done here an impossible length is reported as 1059 and
  // a stream that fails to inflate as 1022.
  if (group_length > common::MaxInflatedSize(stream_length)) return Error(1059);
  std::string bytes;
  if (!InflateExactly(stream, stream_length, group_length, &bytes)) return Error(1022);
  if (!group->ParseFromString(bytes)) return Error(1003);
  // Parsing replaced the whole message, including the index set above.
  group->set_group_index(g);
  return true;
}

Status PaintFrustumDatabase::LoadTileGroup(const OfflinePaintFrustumResource& resource,
                                           const carmo_util::TileCoordinateProto& tile,
                                           std::vector<TileEntry>* out) {
  OfflineTileFrustumMetadata metadata;
  VZD_RETURN_IF_ERROR(GetFrustumMetadata(resource, &metadata));
  // Without tile counts the groups have one fixed size; with them each group has its own.
  const FrustumTileIndex index =
      metadata.group_tile_counts_size() == 0
          ? FrustumTileIndex(metadata.frustum_id(), metadata.group_size())
          : FrustumTileIndex(metadata.frustum_id(), metadata.group_tile_counts());
  TileGroup group;
  VZD_ASSIGN_OR_RETURN(const bool has_data,
                       ReadStoredGroup(resource, tile, metadata, index, &group));
  // Every tile of the group is handed out, so its size is the work: this
  // database writes no group above kMaxGroupTiles, and a trailer naming one
  // (up to 2^22 tiles in a few bytes) is damaged.
  if (index.GroupSize(group.group_index()) > kMaxGroupTiles) return Error(1020);
  carmo_util::TileCoordinateProto coordinate;
  // The index decides which tiles belong to the group and in what order; TileAt returning false
  // ends the list. Payloads are matched by position, and entries appended before a 1012 stay in
  // the output.
  for (int32_t i = 0; index.TileAt(group.group_index(), i, &coordinate); ++i) {
    if (!has_data) {
      out->emplace_back(coordinate, std::string());
      continue;
    }
    if (i >= group.tiles_size()) return Error(1012);
    out->emplace_back(coordinate, std::move(*group.mutable_tiles(i)));
  }
  return Status();
}

StatusOr<OfflinePaintFrustumResource> PaintFrustumDatabase::WriteFrustum(
    const OfflinePaintFrustumResource* base, const std::string& key,
    common::ResourceInputStream* input) {
  FrustumRegrouperFactory factory;
  if (base != nullptr) {
    if (!common::IsSafePathComponent(base->file_name())) return Error(1021);
    // Opened before the trailer is read, so that a missing base gives 1013 and not the 1021 of
    // OpenFrustumReader.
    std::unique_ptr<common::Reader> base_reader = files_->OpenReader(base->file_name());
    if (base_reader == nullptr) return Error(1013);
    OfflineTileFrustumMetadata base_metadata;
    VZD_RETURN_IF_ERROR(ReadFrustumTrailer(*base, &base_metadata));
    // Each layer reads from the one added before it: file bytes, then decryption if the base has a
    // key, then the stored form turned back into the download form the delta was made against.
    auto chain = std::make_unique<common::StreamChain>();
    auto file = std::make_unique<zentrik::serix::io::CopyingInputStreamAdaptor>(
        new ReaderCopyingStream(std::move(base_reader)), kBaseBlockSize);
    // The adaptor was given a raw pointer and deletes it only when told to; the same holds for the
    // download layer below.
    file->SetOwnsSource(true);
    chain->Add(std::move(file));
    if (base->has_encryption_key()) {
      VZD_ASSIGN_OR_RETURN(const common::KeyRecord record, KeyRecordOf(*base));
      VZD_ASSIGN_OR_RETURN(std::unique_ptr<common::Decryptor> decryptor,
                           common::DecryptorFactory().CreateDecryptor(record));
      chain->Add(std::make_unique<common::EncryptedInputStream>(std::move(decryptor), chain->Top()));
    }
    auto download = std::make_unique<zentrik::serix::io::CopyingInputStreamAdaptor>(
        new FrustumInputStream(&factory, base_metadata, chain->Top()));
    download->SetOwnsSource(true);
    chain->Add(std::move(download));
    input->SetDeltaBase(std::move(chain));
  }
  VZD_RETURN_IF_ERROR(input->status());

  OfflinePaintFrustumResource record;
  record.set_resource_key(key);
  *record.mutable_frustum_id() = input->header().paint_header().frustum_id();
  // An empty key ends the write here with 1010, before a file is created.
  VZD_ASSIGN_OR_RETURN(const std::string name, FileNameForKey(key));
  record.set_file_name(name);

  // Writing under another name leaves an existing file of this key readable until the rename
  // replaces it.
  const std::string temporary = TemporaryName(name);
  std::unique_ptr<common::Writer> writer = files_->OpenWriter(temporary, common::kWriterTruncate);
  if (writer == nullptr) return Error(1015);
  if (encrypt_frustums_) {
    // The zero string is the same for each file, so the key has to be new each time: GCM must not
    // meet the same key and nonce with two different texts.
    VZD_ASSIGN_OR_RETURN(
        std::unique_ptr<common::Encryptor> encryptor,
        common::MakeRandomKeyGcmEncryptor(common::MakeZeroString(common::kGcmRecordNonceBytes),
                                          kGcmChunkSize));
    // Type and key are copied before the encryptor moves into the writer. The record is what
    // OpenStoredFrustum later rebuilds the decryptor from.
    record.set_key_type(
        static_cast<OfflinePaintFrustumResource::FrustumKeyType>(encryptor->KeyInfo().type));
    record.set_encryption_key(encryptor->KeyInfo().key);
    writer = std::make_unique<common::EncryptedWriter>(std::move(encryptor), std::move(writer));
  }
  bool ok;
  {
    // The block ends both streams before the writer they write to is closed, the frustum stream
    // first.
    common::WriterOutputStream stream(writer.get(), kWriteBlockSize);
    FrustumOutputStream frustum(&factory, kMaxGroupTiles, kMaxGroupBytes, &stream);
    ok = CopyStream(input, &frustum);
    // CopyStream returns true on a failed input as well, so the status is asked separately. Each
    // later step runs only if those before it succeeded, and Finished() catches a download that
    // stopped before its last group.
    ok = ok && input->status().ok();
    ok = ok && frustum.FlushFrustum();
    ok = ok && frustum.Finished();
    ok = ok && stream.Flush();
  }
  // Close() stands on the left so that it runs even when ok is already false; a failing close
  // counts as a failed write.
  ok = writer->Close().ok() && ok;
  writer.reset();
  VZD_RETURN_IF_ERROR(
      CommitTemporaryFile(*files_, temporary, name, ok, input->status(), 1016, 1017));
  return record;
}

Status PaintFrustumDatabase::DeleteFrustum(const std::string& key) {
  VZD_ASSIGN_OR_RETURN(const std::string name, FileNameForKey(key));
  {
    // The cached trailer goes first, even if the file then cannot be deleted; a later read simply
    // loads it again. The lock is not held for the file calls.
    base::MutexLock lock(&mutex_);
    metadata_cache_.Remove(name);
  }
  // Deleting a key with no file is a success, so a delete can be repeated.
  if (!files_->Exists(name)) return Status();
  if (!files_->DeleteFile(name)) return Error(1018);
  return Status();
}

}  // namespace paint
}  // namespace carmo_vzd_offline
