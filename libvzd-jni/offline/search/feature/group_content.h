// The pieces shared by the readers and writers of grouped strings: group
// compression, the plain-list content of a group, its skip header, and the
// base-128 varints of both tile forms.
#ifndef VZD_OFFLINE_SEARCH_FEATURE_GROUP_CONTENT_H_
#define VZD_OFFLINE_SEARCH_FEATURE_GROUP_CONTENT_H_

#include <stdint.h>

#include <string>
#include <string_view>

#include "offline/common/status.h"
#include "wireless/qestral/proto/search_index_encodings.sx.h"

namespace carmo_vzd_offline {
namespace search {
namespace group_content {

// Ends the strings of a tile in both forms (FF FF FF FF 0F).
constexpr uint32_t kEndMarker = 0xFFFFFFFF;
constexpr int32_t kZipkoCompression = 0;
constexpr int32_t kZlibCompression = 1;

// Code 2, the failure of everything that reads or writes grouped strings.
common::Status Damaged();

// A varint as the message runtime's coded streams read one: up to 10 bytes,
// the low 32 bits kept. Advances input past it.
bool ReadCodedVarint32(std::string_view* input, uint32_t* value);
// A varint of at most 5 bytes whose fifth is at most 15.
bool ReadVarint32(std::string_view* input, uint32_t* value);

// Compression 0 is a zipko block, 1 a varint length and a zlib stream;
// anything else is code 2.
common::Status Compress(int32_t compression, std::string_view content, std::string* out);
common::Status Decompress(int32_t compression, std::string_view compressed, std::string* content);

// A stored group: varint L, then exactly L bytes. Gives the L bytes.
common::Status SplitStoredGroup(std::string_view group, std::string_view* compressed);

// Plain-list content: varint C, C varint lengths, the strings back to back.
// Parse checks that the lengths fit the bytes after them.
class PlainList {
 public:
  common::Status Parse(std::string_view content);
  uint32_t size() const { return count_; }
  // String p (below size()).
  std::string_view Get(uint32_t p) const;
  // Calls visit(string) for every string in order.
  template <typename Visit>
  void ForEach(Visit visit) const {
    std::string_view lengths = lengths_;
    size_t start = 0;
    for (uint32_t i = 0; i < count_; ++i) {
      uint32_t length = 0;
      ReadCodedVarint32(&lengths, &length);
      visit(strings_.substr(start, length));
      start += length;
    }
  }

 private:
  uint32_t count_ = 0;
  std::string_view lengths_;
  std::string_view strings_;
};

// Moves content past its skip header (varint S, S bytes) into *header.
common::Status ReadSkipHeader(std::string_view* content, SkipHeaderProto* header);

}  // namespace group_content
}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_FEATURE_GROUP_CONTENT_H_
