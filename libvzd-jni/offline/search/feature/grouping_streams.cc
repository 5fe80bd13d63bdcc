/*
 * Rewrites a feature-source tile from wire form to stored form and back, one chunk per Fill call.
 * The done flags pick the stage: grouping goes through header, groups, footer and trailer,
 * ungrouping through header, groups and trailer. The grouping stream gathers cumulative string
 * counts and group offsets on the way, since the footer can be written only after the last group.
 * Both ungrouping streams share the Ungroup helpers. The coded input reads ahead, so it has to be
 * destroyed before the trailer is read from the raw input.
 */
#include "offline/search/feature/grouping_streams.h"

#include <limits>
#include <string_view>
#include <utility>

#include "offline/common/encryption/decryptor_factory.h"
#include "offline/search/feature/group_content.h"
#include "offline/search/feature/grouped_string_source.h"
#include "offline/search/index/length_suffixed_block.h"
#include "util/coding/varint.h"
#include "wireless/qestral/proto/search_index_encodings.sx.h"

namespace carmo_vzd_offline {
namespace search {

using common::Status;
using common::StatusOr;
using group_content::Damaged;
using group_content::kEndMarker;
using zentrik::serix::io::CodedInputStream;
using zentrik::serix::io::ZeroCopyInputStream;

namespace {

// The largest length that still fits the int taken by ReadString and Skip; a larger one would turn
// negative in the cast. The end marker 0xFFFFFFFF lies above it, so a marker can never pass for a
// length.
constexpr uint32_t kMaxLength = static_cast<uint32_t>(std::numeric_limits<int>::max());

// Varint n, then n bytes.
Status ReadLengthDelimited(CodedInputStream* in, std::string* bytes) {
  uint32_t n = 0;
  if (!in->ReadVarint32(&n) || n > kMaxLength || !in->ReadString(bytes, static_cast<int>(n))) {
    return Damaged();
  }
  return Status();
}

void AppendLengthDelimited(std::string_view bytes, std::string* out) {
  PutVarint32(out, static_cast<uint32_t>(bytes.size()));
  out->append(bytes.data(), bytes.size());
}

// The end marker and zero padding so that `position` (where out starts)
// plus out's size is a multiple of 4.
void AppendEndMarker(uint64_t position, std::string* out) {
  // The marker takes 5 bytes as a varint. With position 1 and out empty the size comes to 6, and
  // two zeros bring it to 8.
  PutVarint32(out, kEndMarker);
  while ((position + out->size()) % 4 != 0) out->push_back('\0');
}

Status SkipPadding(CodedInputStream* in) {
  // The outer % 4 turns a padding of 4 into 0: position 6 skips 2 bytes, position 8 skips none.
  const int padding = (4 - in->CurrentPosition() % 4) % 4;
  return in->Skip(padding) ? Status() : Damaged();
}

// Everything left in input; more than `limit` bytes is code 2.
Status ReadRest(ZeroCopyInputStream* input, size_t limit, std::string* rest) {
  const void* data;
  int size;
  while (input->Next(&data, &size)) {
    // rest never grows beyond limit, so the unsigned subtraction cannot wrap around.
    if (static_cast<size_t>(size) > limit - rest->size()) return Damaged();
    rest->append(static_cast<const char*>(data), static_cast<size_t>(size));
  }
  return Status();
}

// The descriptor that must end the input, with nothing else before it.
Status ReadDescriptor(ZeroCopyInputStream* input, std::string* descriptor) {
  std::string rest;
  Status read = ReadRest(input, kMaxLengthSuffixedBlock + 4, &rest);
  if (!read.ok()) return read;
  // The block is taken off the end, so whatever remains in rest stood before the descriptor, where
  // nothing may be.
  if (!PopLengthSuffixedBlock(&rest, descriptor).ok() || !rest.empty()) return Damaged();
  return Status();
}

// The string source of a parsed descriptor, null when it has none.
StringSourceProto* MutableStringSource(FeatureSourceDescriptorProto* descriptor) {
  // The has_ checks come first because the mutable_ calls below create missing messages, which
  // would make an absent string source look present.
  if (!descriptor->has_format() || !descriptor->format().has_message_feature_source() ||
      !descriptor->format().message_feature_source().has_string_source()) {
    return nullptr;
  }
  return descriptor->mutable_format()->mutable_message_feature_source()->mutable_string_source();
}

// The footer check of the ungrouping streams (its group count must equal
// the groups read) and the trailer: the wire descriptor, length-suffixed.
Status UngroupTrailer(ZeroCopyInputStream* input, uint32_t groups_read, std::string* out) {
  // n groups have n cumulative counts and n + 1 offsets of 4 bytes each ahead of the group count:
  // 28 bytes for 3 groups. The 64-bit product cannot overflow before it is compared with
  // kMaxLength.
  const int64_t skip = int64_t{groups_read} * 8 + 4;
  {
    CodedInputStream footer(input);  // gives back what it read ahead when it goes
    uint32_t count = 0;
    if (skip > kMaxLength || !footer.Skip(static_cast<int>(skip)) || !footer.ReadLittleEndian32(&count) ||
        count != groups_read) {
      return Damaged();
    }
  }
  std::string bytes;
  // Has to stay outside the block above: the bytes after the footer are back in input only once
  // that coded stream is gone.
  Status read = ReadDescriptor(input, &bytes);
  if (!read.ok()) return read;
  FeatureSourceDescriptorProto descriptor;
  if (!descriptor.ParseFromString(bytes)) return Damaged();
  StringSourceProto* source = MutableStringSource(&descriptor);
  if (source == nullptr || !source->has_grouped()) return Damaged();
  // The kept copy goes out as it is; serializing a parsed message again might order or encode its
  // fields differently.
  return AppendLengthSuffixedBlock(source->grouped().descriptor_before_grouping(), out);
}

// The wire header kept in the grouped header read from `in`.
Status UngroupHeader(CodedInputStream* in, GroupedStringSourceHeaderProto* grouped, std::string* out) {
  std::string bytes;
  Status read = ReadLengthDelimited(in, &bytes);
  if (!read.ok()) return read;
  // Parsed just to refuse a damaged header; what is written out is the kept bytes.
  UngroupedStringSourceHeaderProto wire;
  if (!grouped->ParseFromString(bytes) || !wire.ParseFromString(grouped->ungrouped_header())) {
    return Damaged();
  }
  AppendLengthDelimited(grouped->ungrouped_header(), out);
  return Status();
}

// One stored group, or the end marker (then *done), back to wire strings.
Status UngroupGroup(CodedInputStream* in, int32_t compression, const transcode::StringDecoder* decoder,
                    bool skip_headers, uint64_t position, std::string* out, bool* done) {
  uint32_t length = 0;
  if (!in->ReadVarint32(&length)) return Damaged();
  // Has to be tested before the range check below, which would refuse the marker as too long.
  if (length == kEndMarker) {
    *done = true;
    // The output is padded by its own position and the input by its own, since the two forms have
    // different lengths up to here.
    AppendEndMarker(position, out);
    return SkipPadding(in);
  }
  std::string compressed;
  if (length > kMaxLength || !in->ReadString(&compressed, static_cast<int>(length))) return Damaged();
  std::string content;
  Status decompressed = group_content::Decompress(compression, compressed, &content);
  if (!decompressed.ok()) return decompressed;
  std::string_view rest(content);
  if (decoder == nullptr) {
    group_content::PlainList list;
    Status parsed = list.Parse(rest);
    if (!parsed.ok()) return parsed;
    list.ForEach([out](std::string_view s) { AppendLengthDelimited(s, out); });
    return Status();
  }
  // The partitions serve no purpose when the strings are read in order, but the header has to be
  // taken off rest or it would be decoded as strings.
  if (skip_headers) {
    SkipHeaderProto header;
    Status skipped = group_content::ReadSkipHeader(&rest, &header);
    if (!skipped.ok()) return skipped;
  }
  std::string value;
  while (!rest.empty()) {
    const size_t before = rest.size();
    value.clear();
    Status decoded = decoder->Decode(&rest, &value);
    if (!decoded.ok()) return decoded;
    if (rest.size() == before) return Damaged();  // no progress: the content would never end
    AppendLengthDelimited(value, out);
  }
  return Status();
}

}  // namespace

// The input is not owned and must outlive this stream: coded_ reads ahead from it and, when
// destroyed, backs up the bytes it did not use.
FeatureSourceGroupingStream::FeatureSourceGroupingStream(int32_t compression, ZeroCopyInputStream* input,
                                                         uint64_t position_limit)
    : input_(input),
      coded_(new CodedInputStream(input)),
      compression_(compression),
      position_limit_(position_limit) {}

FeatureSourceGroupingStream::~FeatureSourceGroupingStream() = default;

// Each call runs one stage. The header, footer and trailer stages set their flag on entry, so a
// failed one is not run again, while FillGroup repeats until the end marker has set strings_done_.
Status FeatureSourceGroupingStream::Fill(std::string* out) {
  out->clear();
  if (!header_done_) return FillHeader(out);
  if (!strings_done_) return FillGroup(out);
  if (!footer_done_) return FillFooter(out);
  if (!trailer_done_) return FillTrailer(out);
  return Damaged();
}

Status FeatureSourceGroupingStream::FillHeader(std::string* out) {
  header_done_ = true;
  if (compression_ != group_content::kZipkoCompression && compression_ != group_content::kZlibCompression) {
    return Damaged();
  }
  std::string bytes;
  Status read = ReadLengthDelimited(coded_.get(), &bytes);
  if (!read.ok()) return read;
  UngroupedStringSourceHeaderProto wire;
  if (!wire.ParseFromString(bytes)) return Damaged();
  // How many bytes a group gathers before it closes. Without a group_size in the header this is
  // the default of the schema.
  target_ = wire.group_size();
  GroupedStringSourceHeaderProto grouped;
  // The bytes as read, not wire serialized anew, so that ungrouping can give back the same header.
  grouped.set_ungrouped_header(bytes);
  grouped.set_compression(static_cast<GroupedStringSourceHeaderProto_Compression>(compression_));
  // encoder_ stays null without a string format, and FillGroup then writes plain lists.
  if (wire.has_string_format()) {
    grouped.set_transcoded(true);
    grouped.set_skip_headers(wire.skip_headers());
    skip_headers_ = wire.skip_headers();
    StatusOr<std::unique_ptr<transcode::StringEncoder>> encoder =
        transcode::MakeStringEncoder(wire.string_format());
    if (!encoder.ok()) return std::move(encoder).status();
    encoder_ = std::move(encoder).value();
  } else if (wire.skip_headers()) {
    return Damaged();  // skip headers need a string format
  }
  AppendLengthDelimited(grouped.SerializeAsString(), out);
  return Status();
}

StatusOr<bool> FeatureSourceGroupingStream::ReadWireString(std::string* value) {
  uint32_t n = 0;
  if (!coded_->ReadVarint32(&n)) return Damaged();
  if (n == kEndMarker) {
    strings_done_ = true;
    return false;
  }
  if (n > kMaxLength || !coded_->ReadString(value, static_cast<int>(n))) return Damaged();
  // Counts over the whole tile; FillGroup compares it before and after to see whether a group got
  // any strings.
  ++strings_read_;
  return true;
}

Status FeatureSourceGroupingStream::PlainGroup(std::string* content) {
  // Lengths and strings are gathered apart because the content is the count, then all lengths,
  // then all strings, and the count is known only when the group closes.
  std::string lengths, strings, value;
  uint32_t count = 0;
  int64_t sum = 0;
  // The string that reaches the target still belongs to the group. The count test gives a group
  // one string even when the target is 0.
  while (sum < target_ || count == 0) {
    StatusOr<bool> more = ReadWireString(&value);
    if (!more.ok()) return std::move(more).status();
    if (!more.value()) break;
    PutVarint32(&lengths, static_cast<uint32_t>(value.size()));
    strings += value;
    ++count;
    // A string costs its bytes plus its length varint. With target 10, strings of 4 bytes cost 5
    // each and the group closes after two; with target 11 it takes a third.
    sum += static_cast<int64_t>(value.size()) + zentrik::serix::io::CodedOutputStream::VarintSize32(static_cast<uint32_t>(value.size()));
  }
  PutVarint32(content, count);
  *content += lengths;
  *content += strings;
  return Status();
}

Status FeatureSourceGroupingStream::CodedGroup(std::string* content) {
  std::string coded, value;
  SkipHeaderProto skip_header;
  size_t partition_start = 0;
  uint32_t partition_count = 0;
  // The condition comes last so that a target of 0 still takes one string.
  do {
    StatusOr<bool> more = ReadWireString(&value);
    if (!more.ok()) return std::move(more).status();
    if (!more.value()) break;
    // Checked only once a further string has arrived, so the last partition of a group is never
    // recorded. With strings coded in 700 bytes, three make 2100, above 2048, and the fourth then
    // records a partition of 3 strings and 2100 bytes.
    if (skip_headers_ && coded.size() - partition_start > partition_limit_) {
      SkipHeaderProto_Partition* partition = skip_header.add_partitions();
      partition->set_num_strings(static_cast<int32_t>(partition_count));
      partition->set_num_bytes(static_cast<int32_t>(coded.size() - partition_start));
      partition_start = coded.size();
      partition_count = 0;
    }
    const size_t before = coded.size();
    Status encoded = encoder_->Encode(value, &coded);
    if (!encoded.ok()) return encoded;
    // A string coded in no bytes could not be found again when the group
    // is decoded to its end.
    if (coded.size() == before) return Damaged();
    ++partition_count;
  } while (static_cast<int64_t>(coded.size()) < target_);
  // Written even when no partition was closed, because the reader expects a skip header in each
  // group once the flag is set.
  if (skip_headers_) AppendLengthDelimited(skip_header.SerializeAsString(), content);
  *content += coded;
  return Status();
}

Status FeatureSourceGroupingStream::AppendOffset(uint64_t position) {
  // With the default limit of 2^32 the cast below loses nothing: 4294967295 is stored, 4294967296
  // is refused.
  if (position >= position_limit_) return Damaged();
  group_offsets_.push_back(static_cast<uint32_t>(position));
  return Status();
}

Status FeatureSourceGroupingStream::FillGroup(std::string* out) {
  const uint32_t before = strings_read_;
  std::string content;
  Status built = encoder_ == nullptr ? PlainGroup(&content) : CodedGroup(&content);
  if (!built.ok()) return built;
  // The bytes handed out so far, which is where this chunk starts in the stored form.
  const uint64_t position = static_cast<uint64_t>(ByteCount());
  // False when the end marker came first: the content built then holds no strings and is dropped.
  if (strings_read_ > before) {
    std::string compressed;
    Status compressed_ok = group_content::Compress(compression_, content, &compressed);
    if (!compressed_ok.ok()) return compressed_ok;
    // The end of a group is recorded when the next one starts, and the last at the end marker.
    // Groups of 2, 2 and 1 strings add 2, then 4, then 5.
    if (before > 0) group_ends_.push_back(before);
    Status offset = AppendOffset(position);
    if (!offset.ok()) return offset;
    AppendLengthDelimited(compressed, out);
  }
  if (!strings_done_) return Status();
  if (strings_read_ > 0) group_ends_.push_back(strings_read_);
  // The marker gets an offset too, so that the last group also ends where the next offset begins.
  // It has to be taken before the marker is appended.
  Status offset = AppendOffset(position + out->size());
  if (!offset.ok()) return offset;
  AppendEndMarker(position, out);
  return SkipPadding(coded_.get());
}

Status FeatureSourceGroupingStream::FillFooter(std::string* out) {
  footer_done_ = true;
  auto put = [out](uint32_t v) {
    for (int i = 0; i < 4; ++i) out->push_back(static_cast<char>((v >> (8 * i)) & 0xff));
  };
  // n ends, n + 1 offsets and the count, as little-endian words, make 8 * (n + 1) bytes. With the
  // count last, a reader can find the start of the footer from its end.
  for (uint32_t end : group_ends_) put(end);
  for (uint32_t offset : group_offsets_) put(offset);
  put(static_cast<uint32_t>(group_ends_.size()));
  return Status();
}

Status FeatureSourceGroupingStream::FillTrailer(std::string* out) {
  trailer_done_ = true;
  // Destroying the coded stream returns its unread bytes to input_, from which the descriptor is
  // read next.
  coded_.reset();  // the input continues just after the padding
  std::string bytes;
  Status read = ReadDescriptor(input_, &bytes);
  if (!read.ok()) return read;
  FeatureSourceDescriptorProto descriptor;
  if (!descriptor.ParseFromString(bytes)) return Damaged();
  StringSourceProto* source = MutableStringSource(&descriptor);
  if (source == nullptr || !source->has_ungrouped()) return Damaged();
  source->clear_ungrouped();
  StringSourceProto_Grouped* grouped = source->mutable_grouped();
  grouped->set_descriptor_before_grouping(bytes);
  grouped->set_compression(static_cast<StringSourceProto_Grouped_Compression>(compression_));
  return AppendLengthSuffixedBlock(descriptor.SerializeAsString(), out);
}

FeatureSourceUngroupingStream::FeatureSourceUngroupingStream(ZeroCopyInputStream* input)
    : input_(input), coded_(new CodedInputStream(input)) {}

FeatureSourceUngroupingStream::~FeatureSourceUngroupingStream() = default;

Status FeatureSourceUngroupingStream::Fill(std::string* out) {
  out->clear();
  if (!header_done_) {
    header_done_ = true;
    GroupedStringSourceHeaderProto grouped;
    Status read = UngroupHeader(coded_.get(), &grouped, out);
    if (!read.ok()) return read;
    compression_ = grouped.compression();
    // Only coded groups start with a skip header; a plain list has none to take off.
    skip_headers_ = grouped.transcoded() && grouped.skip_headers();
    StatusOr<std::unique_ptr<transcode::StringDecoder>> decoder = MakeGroupStringDecoder(grouped);
    if (!decoder.ok()) return std::move(decoder).status();
    decoder_ = std::move(decoder).value();
    return Status();
  }
  if (!groups_done_) {
    Status group = UngroupGroup(coded_.get(), compression_, decoder_.get(), skip_headers_,
                                static_cast<uint64_t>(ByteCount()), out, &groups_done_);
    // The call that meets the end marker read no group. Counting it would make the check against
    // the footer count fail.
    if (group.ok() && !groups_done_) ++groups_read_;
    return group;
  }
  if (!trailer_done_) {
    trailer_done_ = true;
    coded_.reset();
    return UngroupTrailer(input_, groups_read_, out);
  }
  return Damaged();
}

// decrypting_ is declared before coded_, so it exists when coded_ is built on it and outlives it
// in the destructor, where coded_ still backs up into it.
LegacyFeatureSourceUngroupingStream::LegacyFeatureSourceUngroupingStream(
    std::unique_ptr<common::Decryptor> decryptor, ZeroCopyInputStream* input)
    : input_(input),
      decrypting_(new common::LegacyEncryptedInputStream(std::move(decryptor), input)),
      coded_(new CodedInputStream(decrypting_.get())) {}

LegacyFeatureSourceUngroupingStream::~LegacyFeatureSourceUngroupingStream() = default;

Status LegacyFeatureSourceUngroupingStream::Fill(std::string* out) {
  out->clear();
  if (!header_done_) {
    header_done_ = true;
    GroupedStringSourceHeaderProto grouped;  // groups are plain lists whatever it says
    Status read = UngroupHeader(coded_.get(), &grouped, out);
    if (!read.ok()) return read;
    compression_ = grouped.compression();
    return Status();
  }
  if (!groups_done_) {
    // The null decoder makes UngroupGroup read plain lists, and no skip header is looked for.
    Status group = UngroupGroup(coded_.get(), compression_, nullptr, false, static_cast<uint64_t>(ByteCount()),
                                out, &groups_done_);
    if (group.ok() && !groups_done_) ++groups_read_;
    return group;
  }
  if (!trailer_done_) {
    trailer_done_ = true;
    // The coded input gives back to the decrypting stream what it read
    // ahead, and that gives it back to the input; a failure on the way
    // leaves the input at an unknown place.
    coded_.reset();
    // Read after coded_ has given its bytes back, so that it covers that step, and before the
    // decrypting stream is gone.
    const bool failed = decrypting_->failed();
    decrypting_.reset();
    if (failed) return Damaged();
    return UngroupTrailer(input_, groups_read_, out);
  }
  return Damaged();
}

StatusOr<std::unique_ptr<BufferedInputStream>> MakeLegacyFeatureSourceUngroupingStream(
    ZeroCopyInputStream* input, const common::KeyRecord& key) {
  common::DecryptorFactory factory;
  // Errors of the factory keep their own codes, unlike the Damaged result for a chunked key.
  StatusOr<std::unique_ptr<common::Decryptor>> decryptor = factory.CreateDecryptor(key);
  if (!decryptor.ok()) return std::move(decryptor).status();
  // The decrypting stream works in counter mode only.
  if (decryptor.value()->IsChunked()) return Damaged();
  return std::unique_ptr<BufferedInputStream>(
      new LegacyFeatureSourceUngroupingStream(std::move(decryptor).value(), input));
}

}  // namespace search
}  // namespace carmo_vzd_offline
