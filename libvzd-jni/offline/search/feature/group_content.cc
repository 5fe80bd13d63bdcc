/*
 * Handles the byte layers of a string group: a varint length around compressed bytes, and the skip
 * header or plain list in the content. SplitStoredGroup strips the length, Decompress gives the
 * content, and PlainList::Parse checks the lengths once so that Get can walk them unchecked. The
 * readers that take a pointer to a view advance it past what they consumed, so calls must follow
 * the order of the bytes.
 */
#include "offline/search/feature/group_content.h"

#include <limits>

#include "offline/common/compression/compression.h"
#include "util/coding/varint.h"
#include "zipko/zipko.h"

namespace carmo_vzd_offline {
namespace search {
namespace group_content {

common::Status Damaged() { return common::Status(common::kUnknown, 0); }

bool ReadCodedVarint32(std::string_view* input, uint32_t* value) {
  uint32_t result = 0;
  for (size_t i = 0; i < 10 && i < input->size(); ++i) {
    const uint8_t b = static_cast<uint8_t>((*input)[i]);
    // Bytes AC 02 give 0x2C + (2 << 7) = 300. Of the fifth byte only the low 4 bits survive the
    // shift by 28, and later bytes are skipped.
    if (i < 5) result |= static_cast<uint32_t>(b & 0x7f) << (7 * i);
    if (b < 0x80) {
      input->remove_prefix(i + 1);
      *value = result;
      return true;
    }
  }
  return false;
}

bool ReadVarint32(std::string_view* input, uint32_t* value) {
  const char* end = Varint::Parse32WithLimit(input->data(), input->data() + input->size(), value);
  if (end == nullptr) return false;
  input->remove_prefix(static_cast<size_t>(end - input->data()));
  return true;
}

common::Status Compress(int32_t compression, std::string_view content, std::string* out) {
  switch (compression) {
    case kZipkoCompression:
      zipko::CompressToString(content.data(), content.size(), out);
      return common::Status();
    case kZlibCompression:
      if (!common::ZlibCompressLengthPrefixed(content.data(), content.size(), out)) return Damaged();
      return common::Status();
    default:
      return Damaged();
  }
}

common::Status Decompress(int32_t compression, std::string_view compressed, std::string* content) {
  bool ok = false;
  switch (compression) {
    case kZipkoCompression:
      ok = zipko::UncompressToString(compressed.data(), compressed.size(), content);
      break;
    case kZlibCompression:
      ok = common::InflateLengthPrefixed(compressed.data(), compressed.size(), content);
      break;
    default:
      break;
  }
  return ok ? common::Status() : Damaged();
}

common::Status SplitStoredGroup(std::string_view group, std::string_view* compressed) {
  uint32_t length = 0;
  // The view has already moved past the varint, so length must match everything left: 3 followed
  // by four bytes is refused.
  if (!ReadVarint32(&group, &length) || length != group.size()) return Damaged();
  *compressed = group;
  return common::Status();
}

// Keeps views into content, so those bytes must outlive the list. count_ is set before the checks;
// do not read a list whose Parse failed.
common::Status PlainList::Parse(std::string_view content) {
  if (!ReadCodedVarint32(&content, &count_)) return Damaged();
  const char* lengths_start = content.data();
  // 64 bits wide, since a 32-bit sum could wrap and pass the check below.
  uint64_t total = 0;
  // Each length takes at least one byte, so this loop is bounded by the content.
  for (uint32_t i = 0; i < count_; ++i) {
    uint32_t length = 0;
    if (!ReadCodedVarint32(&content, &length)) return Damaged();
    total += length;
  }
  if (total > content.size()) return Damaged();
  lengths_ = std::string_view(lengths_start, static_cast<size_t>(content.data() - lengths_start));
  strings_ = content;
  return common::Status();
}

// Walks p + 1 lengths from the start. With lengths 2, 3, 1, Get(2) adds 2 and 3 and returns one
// byte at offset 5.
std::string_view PlainList::Get(uint32_t p) const {
  std::string_view lengths = lengths_;
  uint64_t start = 0;
  uint32_t length = 0;
  for (uint32_t i = 0; i <= p; ++i) {
    if (i > 0) start += length;
    ReadCodedVarint32(&lengths, &length);
  }
  return strings_.substr(static_cast<size_t>(start), length);
}

common::Status ReadSkipHeader(std::string_view* content, SkipHeaderProto* header) {
  uint32_t size = 0;
  // ParseFromArray takes an int, so larger sizes are refused before the cast.
  if (!ReadVarint32(content, &size) || size > content->size() ||
      size > static_cast<uint32_t>(std::numeric_limits<int>::max())) {
    return Damaged();
  }
  if (!header->ParseFromArray(content->data(), static_cast<int>(size))) return Damaged();
  content->remove_prefix(size);
  return common::Status();
}

}  // namespace group_content
}  // namespace search
}  // namespace carmo_vzd_offline
