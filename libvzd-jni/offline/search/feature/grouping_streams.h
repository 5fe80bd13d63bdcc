// Streams between the two forms of a feature-source tile, converting while
// the data flows; each hands out one chunk per fill.
//
// Wire form (as downloaded): varint H and H bytes of an
// UngroupedStringSourceHeaderProto; each string as varint n and n bytes;
// the end marker varint 0xFFFFFFFF; zero padding to a multiple of 4; the
// serialized FeatureSourceDescriptorProto (string source in ungrouped form)
// followed by its length in 4 bytes.
//
// Stored form (read by the grouped string sources): varint H and H bytes of
// a GroupedStringSourceHeaderProto that keeps the wire header verbatim; each
// group as varint L and L compressed bytes; the end marker; zero padding to
// a multiple of 4; the footer; the descriptor with its string source
// rewritten to the grouped form, which keeps the wire descriptor verbatim.
//
// Grouping then ungrouping gives back a wire tile written with shortest
// varints byte for byte.
#ifndef VZD_OFFLINE_SEARCH_FEATURE_GROUPING_STREAMS_H_
#define VZD_OFFLINE_SEARCH_FEATURE_GROUPING_STREAMS_H_

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "offline/common/encryption/key_record.h"
#include "offline/common/encryption/legacy_encrypted_input_stream.h"
#include "offline/common/statusor.h"
#include "offline/search/index/buffered_input_stream.h"
#include "offline/search/transcode/transcode.h"
#include "serix/io/coded_stream.h"
#include "serix/io/zero_copy_stream.h"

namespace carmo_vzd_offline {
namespace search {

// Stored offsets are 32-bit words: the stored form must end its groups below.
constexpr uint64_t kStoredPositionLimit = uint64_t{1} << 32;
// Bytes of coded strings after which a skip-header partition closes.
constexpr uint32_t kPartitionLimit = 2048;

// Wire form to stored form. Compression 0 is zipko blocks, 1 zlib streams;
// any other is code 2 at the first fill, and so is a group that would start
// at or beyond position_limit.
class FeatureSourceGroupingStream : public BufferedInputStream {
 public:
  FeatureSourceGroupingStream(int32_t compression, zentrik::serix::io::ZeroCopyInputStream* input,
                              uint64_t position_limit = kStoredPositionLimit);
  ~FeatureSourceGroupingStream() override;

 protected:
  bool HasMore() override { return !trailer_done_; }
  common::Status Fill(std::string* out) override;

 private:
  common::Status FillHeader(std::string* out);
  common::Status FillGroup(std::string* out);
  common::Status FillFooter(std::string* out);
  common::Status FillTrailer(std::string* out);
  // One wire string into *value; false (and strings_done_) at the end marker.
  common::StatusOr<bool> ReadWireString(std::string* value);
  common::Status PlainGroup(std::string* content);
  common::Status CodedGroup(std::string* content);
  common::Status AppendOffset(uint64_t position);

  zentrik::serix::io::ZeroCopyInputStream* input_;
  int32_t target_ = 0;
  std::unique_ptr<zentrik::serix::io::CodedInputStream> coded_;
  bool header_done_ = false;
  bool strings_done_ = false;
  bool footer_done_ = false;
  bool trailer_done_ = false;
  uint32_t strings_read_ = 0;
  int32_t compression_;
  std::vector<uint32_t> group_ends_;
  std::vector<uint32_t> group_offsets_;
  std::unique_ptr<transcode::StringEncoder> encoder_;
  uint32_t partition_limit_ = kPartitionLimit;
  bool skip_headers_ = false;
  uint64_t position_limit_;
};

// Stored form back to the wire form.
class FeatureSourceUngroupingStream : public BufferedInputStream {
 public:
  explicit FeatureSourceUngroupingStream(zentrik::serix::io::ZeroCopyInputStream* input);
  ~FeatureSourceUngroupingStream() override;

 protected:
  bool HasMore() override { return !trailer_done_; }
  common::Status Fill(std::string* out) override;

 private:
  zentrik::serix::io::ZeroCopyInputStream* input_;
  std::unique_ptr<zentrik::serix::io::CodedInputStream> coded_;
  int32_t compression_ = 0;
  bool header_done_ = false;
  bool groups_done_ = false;
  bool trailer_done_ = false;
  uint32_t groups_read_ = 0;
  std::unique_ptr<transcode::StringDecoder> decoder_;
  bool skip_headers_ = false;
};

// The older stored form: header and groups (plain lists) encrypted as one
// stream, footer and descriptor in the clear.
class LegacyFeatureSourceUngroupingStream : public BufferedInputStream {
 public:
  LegacyFeatureSourceUngroupingStream(std::unique_ptr<common::Decryptor> decryptor,
                                      zentrik::serix::io::ZeroCopyInputStream* input);
  ~LegacyFeatureSourceUngroupingStream() override;

 protected:
  bool HasMore() override { return !trailer_done_; }
  common::Status Fill(std::string* out) override;

 private:
  zentrik::serix::io::ZeroCopyInputStream* input_;
  std::unique_ptr<common::LegacyEncryptedInputStream> decrypting_;
  std::unique_ptr<zentrik::serix::io::CodedInputStream> coded_;
  int32_t compression_ = 0;
  bool header_done_ = false;
  bool groups_done_ = false;
  bool trailer_done_ = false;
  uint32_t groups_read_ = 0;
};

// The legacy stream over `input` decrypted with `key` (counter mode only: a
// chunked key is code 2); errors of the decryptor factory are passed on.
common::StatusOr<std::unique_ptr<BufferedInputStream>> MakeLegacyFeatureSourceUngroupingStream(
    zentrik::serix::io::ZeroCopyInputStream* input, const common::KeyRecord& key);

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_FEATURE_GROUPING_STREAMS_H_
