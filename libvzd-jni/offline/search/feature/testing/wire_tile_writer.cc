/*
 * Builds tile bytes for tests and moves them between their forms in memory. A model becomes wire
 * bytes, the grouping stream turns those into a stored tile, and the ungrouping streams read a
 * stored or legacy tile back. The stream wrappers share one drain helper, so a failure reaches the
 * caller as a status instead of as partial output. The legacy form is derived from a stored tile
 * by encrypting part of it in place, so its layout and length stay the same.
 */
#include "offline/search/feature/testing/wire_tile_writer.h"

#include <utility>

#include "offline/common/encryption/aes_ctr.h"
#include "offline/search/feature/grouping_streams.h"
#include "offline/search/index/length_suffixed_block.h"
#include "offline/search/index/testing/wire_index_writer.h"
#include "serix/io/zero_copy_stream_impl_lite.h"
#include "util/coding/varint.h"

namespace carmo_vzd_offline {
namespace search {

using common::Status;
using common::StatusOr;
using zentrik::serix::io::ArrayInputStream;

namespace {

Status Damaged() { return Status(common::kUnknown, 0); }

// A stream can fail while its fill status is still ok; that case becomes Damaged(), so a failed
// drain never returns an ok status.
StatusOr<std::string> Drain(BufferedInputStream* stream) {
  bool failed = false;
  std::string out = DrainStream(stream, &failed);
  if (!failed) return out;
  if (stream->fill_status().ok()) return Damaged();
  return Status(stream->fill_status().code(), stream->fill_status().logged_code());
}

// Little-endian: bytes 01 02 00 00 give 513. The caller must ensure that four bytes exist from
// `at`.
uint32_t LoadWord(const std::string& bytes, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(bytes[at + i]);
  return v;
}

}  // namespace

FeatureSourceDescriptorProto WireTile::UngroupedTileDescriptor() {
  FeatureSourceDescriptorProto descriptor;
  auto* format = descriptor.mutable_format()->mutable_message_feature_source();
  format->mutable_polyline_encoding()->set_encoding(PolylineEncodingProto::VERTICES_E6);
  // Calling the mutable accessor is enough to mark this empty message as present.
  format->mutable_string_source()->mutable_ungrouped();
  return descriptor;
}

std::string WriteWireTile(const WireTile& tile) {
  std::string out;
  const std::string header = tile.header.SerializeAsString();
  PutVarint32(&out, static_cast<uint32_t>(header.size()));
  out += header;
  for (const std::string& s : tile.strings) {
    PutVarint32(&out, static_cast<uint32_t>(s.size()));
    out += s;
  }
  // The marker stands where a string length would and takes five varint bytes. Padding counts from
  // the start of the output: an empty header and no strings make 1 + 5 bytes, so two zeros follow.
  PutVarint32(&out, 0xFFFFFFFF);
  while (out.size() % 4 != 0) out.push_back('\0');
  const std::string descriptor = tile.descriptor.SerializeAsString();
  AppendLengthSuffixedBlock(descriptor, &out);
  return out;
}

StatusOr<std::string> GroupTile(int32_t compression, const std::string& wire, int piece) {
  // The input stream refers to `wire` without copying it, so draining must finish before this
  // returns. A small `piece` makes values straddle buffer boundaries.
  ArrayInputStream input(wire.data(), static_cast<int>(wire.size()), piece);
  FeatureSourceGroupingStream stream(compression, &input);
  return Drain(&stream);
}

StatusOr<std::string> UngroupTile(const std::string& stored, int piece) {
  ArrayInputStream input(stored.data(), static_cast<int>(stored.size()), piece);
  FeatureSourceUngroupingStream stream(&input);
  return Drain(&stream);
}

StatusOr<std::string> UngroupLegacyTile(const std::string& legacy, const common::KeyRecord& key, int piece) {
  ArrayInputStream input(legacy.data(), static_cast<int>(legacy.size()), piece);
  StatusOr<std::unique_ptr<BufferedInputStream>> stream = MakeLegacyFeatureSourceUngroupingStream(&input, key);
  if (!stream.ok()) return std::move(stream).status();
  return Drain(stream.value().get());
}

Status SplitStoredTile(const std::string& stored, std::string* data, FeatureSourceDescriptorProto* descriptor) {
  *data = stored;
  // The descriptor is taken off the end of `data`, which leaves `stored` untouched.
  std::string bytes;
  Status popped = PopLengthSuffixedBlock(data, &bytes);
  if (!popped.ok()) return popped;
  return descriptor->ParseFromString(bytes) ? Status() : Damaged();
}

common::KeyRecord LegacyTestKey() {
  common::KeyRecord key;
  key.key = "0123456789abcdef";
  key.nonce = std::string(12, '\x07');
  key.type = common::kKeyRecordAesCtr;
  return key;
}

StatusOr<std::string> MakeLegacyTile(const std::string& stored, const common::KeyRecord& key) {
  std::string data;
  FeatureSourceDescriptorProto descriptor;
  Status split = SplitStoredTile(stored, &data, &descriptor);
  if (!split.ok()) return split;
  if (data.size() < 8) return Damaged();
  // The last word holds the footer's length in 8-byte units, less one: 2 means 24 bytes, so 100
  // bytes of data have 76 to encrypt. Widening before the addition keeps 0xFFFFFFFF from wrapping
  // to a zero footer.
  const uint64_t footer = (uint64_t{LoadWord(data, data.size() - 4)} + 1) * 8;
  if (footer > data.size()) return Damaged();
  const size_t encrypted = data.size() - static_cast<size_t>(footer);
  StatusOr<std::unique_ptr<common::AdvanceableEncryptor>> encryptor =
      common::MakeAesCtrEncryptor(key.key, key.nonce);
  if (!encryptor.ok()) return std::move(encryptor).status();
  // Starting from a full copy keeps the footer and descriptor readable; only the leading bytes are
  // overwritten.
  std::string out = stored;
  if (encrypted > 0) {
    StatusOr<int32_t> written = encryptor.value()->Encrypt(
        static_cast<int64_t>(encrypted), reinterpret_cast<const uint8_t*>(stored.data()),
        static_cast<int64_t>(encrypted), reinterpret_cast<uint8_t*>(&out[0]));
    if (!written.ok()) return std::move(written).status();
  }
  return out;
}

}  // namespace search
}  // namespace carmo_vzd_offline
