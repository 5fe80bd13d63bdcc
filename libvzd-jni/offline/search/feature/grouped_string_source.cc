/*
 * Looks up strings by index in data made of compressed groups and returns each as a copy. A
 * factory reads and checks the footer once; a lookup then maps the index to a group and a
 * position, reads and decompresses that one group, and takes the string from a plain list or steps
 * through coded strings to it. The sources keep nothing between lookups, so saving repeated work
 * is left to the optional cache around them. The footer has to come first: the header read relies
 * on its size check, and the legacy form needs it before the reader is wrapped.
 */
#include "offline/search/feature/grouped_string_source.h"

#include <string.h>

#include <string>
#include <utility>

#include "offline/common/encryption/decryptor_factory.h"
#include "offline/common/encryption/encrypted_reader.h"
#include "offline/search/feature/group_content.h"

namespace carmo_vzd_offline {
namespace search {

using common::Status;
using common::StatusOr;
using group_content::Damaged;

namespace {

// The footer as read, its words loaded one by one: the block may lie at any
// address.
class GroupFooter {
 public:
  static StatusOr<GroupFooter> Read(common::Reader* reader) {
    const int64_t size = reader->Size();
    // The smallest footer, for N = 0, is one offset and N itself: 8 bytes.
    if (size < 8) return Damaged();
    uint8_t n_bytes[4];
    Status read = reader->Read(size - 4, 4, n_bytes);
    if (!read.ok()) return read;
    const uint32_t n = Load(n_bytes);
    // N counts, N + 1 offsets and N make 2N + 2 words, so N = 3 takes 32 bytes. Done in 64 bits,
    // as a large N would wrap the product in 32.
    const int64_t footer_size = (static_cast<int64_t>(n) + 1) * 8;
    if (footer_size > size) return Damaged();
    GroupFooter footer;
    footer.n_ = n;
    footer.block_ = reader->ReadBlock(size - footer_size, footer_size);
    // A null or short block would let Word() read past its end.
    if (footer.block_ == nullptr || footer.block_->length() != static_cast<size_t>(footer_size)) {
      return Damaged();
    }
    // Counts and offsets never decrease, and the groups end before the footer.
    for (uint32_t g = 1; g < n; ++g) {
      // Locate() searches by halving and subtracts neighbouring counts, so both need this order.
      // Equal neighbours mean a group without strings.
      if (footer.count(g) < footer.count(g - 1)) return Damaged();
    }
    for (uint32_t g = 1; g <= n; ++g) {
      // A group's length is the difference of two unsigned offsets; a decrease would wrap to a
      // huge length.
      if (footer.offset(g) < footer.offset(g - 1)) return Damaged();
    }
    // The offsets are sorted by now, so testing the last one bounds them all.
    if (footer.offset(n) > size - footer_size) return Damaged();
    return footer;
  }

  uint32_t group_count() const { return n_; }
  uint32_t count(uint32_t g) const { return Word(g); }
  // Valid up to g = N, where it gives the end of the last group.
  uint32_t offset(uint32_t g) const { return Word(n_ + g); }

  // The group holding string i and i's position in it; false past the last.
  bool Locate(uint32_t i, uint32_t* group, uint32_t* position) const {
    // With counts 2, 2, 4 and i = 2: mid is 1, count 2 is not above 2, so low becomes 2; then
    // count(2) = 4 sets high to 2. The result is group 2, position 2 - 2 = 0, and the empty group
    // 1 is passed over.
    uint32_t low = 0, high = n_;  // first g with count(g) > i lies in [low, high]
    while (low < high) {
      const uint32_t mid = low + (high - low) / 2;
      if (count(mid) > i) {
        high = mid;
      } else {
        low = mid + 1;
      }
    }
    // i is at or past the total. For N = 0 the loop does not run and every index ends here.
    if (low == n_) return false;
    *group = low;
    *position = low == 0 ? i : i - count(low - 1);
    return true;
  }

 private:
  static uint32_t Load(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
  }
  uint32_t Word(uint32_t w) const {
    return Load(reinterpret_cast<const uint8_t*>(block_->data()) + size_t{w} * 4);
  }

  // May point into memory of the reader it came from, so whoever holds a footer keeps that reader
  // alive.
  std::unique_ptr<MemBlock> block_;
  uint32_t n_ = 0;
};

// The decompressed content of the group that holds string i, and i's
// position in it.
Status ReadGroupContent(const GroupFooter& footer, int32_t compression, common::Reader* reader, uint32_t i,
                        std::string* content, uint32_t* position) {
  uint32_t g = 0;
  if (!footer.Locate(i, &g, position)) return Damaged();
  const uint32_t length = footer.offset(g + 1) - footer.offset(g);
  // Even a group with empty content stores its length prefix, so zero bytes cannot be a group.
  if (length == 0) return Damaged();
  std::string group(length, '\0');
  Status read = reader->Read(footer.offset(g), length, &group[0]);
  if (!read.ok()) return read;
  // A view, not a copy: group has to live until Decompress() has run.
  std::string_view compressed;
  Status split = group_content::SplitStoredGroup(group, &compressed);
  if (!split.ok()) return split;
  return group_content::Decompress(compression, compressed, content);
}

StatusOr<std::string> PlainListString(std::string_view content, uint32_t p) {
  group_content::PlainList list;
  Status parsed = list.Parse(content);
  if (!parsed.ok()) return parsed;
  // The footer's counts and the list's own size are stored apart and may disagree.
  if (p >= list.size()) return Damaged();
  return std::string(list.Get(p));
}

// Moves content to the start of coded string p of a group.
Status SkipToString(const transcode::StringDecoder& decoder, uint32_t p, bool skip_headers,
                    std::string_view* content) {
  if (skip_headers) {
    SkipHeaderProto header;
    Status read = group_content::ReadSkipHeader(content, &header);
    if (!read.ok()) return read;
    // Whole partitions before p are jumped by their byte count. For p = 5 and partitions of 2
    // strings in 4 bytes and 1 string in 2 bytes, p drops to 3, then 2, content moves on 6 bytes,
    // and the loop below skips the last two strings.
    for (const SkipHeaderProto_Partition& partition : header.partitions()) {
      const uint32_t strings = static_cast<uint32_t>(partition.num_strings());
      if (p < strings) break;
      p -= strings;
      // The cursor stays within the coded strings.
      const int64_t bytes = partition.num_bytes();
      if (bytes < 0 || static_cast<uint64_t>(bytes) > content->size()) return Damaged();
      content->remove_prefix(static_cast<size_t>(bytes));
    }
  }
  // p can be close to 2^32, so the loop must end early once a skip makes no progress.
  for (uint32_t i = 0; i < p; ++i) {
    const size_t before = content->size();
    Status skipped = decoder.Skip(content);
    if (!skipped.ok()) return skipped;
    // A string coded in no bytes: every further skip stays here too.
    if (content->size() == before) break;
  }
  return Status();
}

// Source for the grouped form. A null decoder_ means plain lists; skip_headers_ is then not looked
// at, and MakeGroupStringDecoder() has already refused that pairing.
class GroupedStringSource : public StringSource {
 public:
  GroupedStringSource(int32_t compression, std::unique_ptr<common::Reader> reader, GroupFooter footer,
                      std::unique_ptr<transcode::StringDecoder> decoder, bool skip_headers)
      : compression_(compression),
        reader_(std::move(reader)),
        footer_(std::move(footer)),
        decoder_(std::move(decoder)),
        skip_headers_(skip_headers) {}

  StatusOr<std::string> GetString(uint32_t index) override {
    std::string content;
    uint32_t p = 0;
    Status read = ReadGroupContent(footer_, compression_, reader_.get(), index, &content, &p);
    if (!read.ok()) return read;
    if (decoder_ == nullptr) return PlainListString(content, p);
    // Moves through content, first to string p and then over it. The strings behind it stay
    // undecoded.
    std::string_view rest(content);
    Status skipped = SkipToString(*decoder_, p, skip_headers_, &rest);
    if (!skipped.ok()) return skipped;
    std::string value;
    Status decoded = decoder_->Decode(&rest, &value);
    if (!decoded.ok()) return decoded;
    return value;
  }

 private:
  int32_t compression_;
  // Declared before footer_ and so destroyed after it, as the footer's block may lie in the
  // reader's memory.
  std::unique_ptr<common::Reader> reader_;
  GroupFooter footer_;
  std::unique_ptr<transcode::StringDecoder> decoder_;
  bool skip_headers_;
};

// Source for the legacy form. Decryption happens inside reader_, so the offsets of the clear
// footer are used unchanged.
class LegacyGroupedStringSource : public StringSource {
 public:
  LegacyGroupedStringSource(int32_t compression, std::unique_ptr<common::Reader> reader, GroupFooter footer)
      : compression_(compression), reader_(std::move(reader)), footer_(std::move(footer)) {}

  StatusOr<std::string> GetString(uint32_t index) override {
    std::string content;
    uint32_t p = 0;
    Status read = ReadGroupContent(footer_, compression_, reader_.get(), index, &content, &p);
    if (!read.ok()) return read;
    return PlainListString(content, p);
  }

 private:
  int32_t compression_;
  std::unique_ptr<common::Reader> reader_;  // decrypting
  GroupFooter footer_;
};

StatusOr<GroupedStringSourceHeaderProto> ReadGroupedHeader(common::Reader* reader) {
  const int64_t size = reader->Size();
  // Five bytes are the longest 32-bit varint. They are there to read because GroupFooter::Read()
  // has refused data under 8 bytes.
  char prefix[5];
  Status read = reader->Read(0, sizeof(prefix), prefix);
  if (!read.ok()) return read;
  std::string_view view(prefix, sizeof(prefix));
  uint32_t h = 0;
  if (!group_content::ReadVarint32(&view, &h)) return Damaged();
  // What is left in view tells how long the varint was: for h = 100 it took one byte, 4 of 5 are
  // left and start is 1.
  const int64_t start = static_cast<int64_t>(sizeof(prefix) - view.size());
  // Tested before the string is allocated, so h cannot ask for more memory than the data has
  // bytes.
  if (h > size - start) return Damaged();
  std::string bytes(h, '\0');
  if (h > 0) {
    read = reader->Read(start, h, &bytes[0]);
    if (!read.ok()) return read;
  }
  GroupedStringSourceHeaderProto header;
  if (!header.ParseFromString(bytes)) return Damaged();
  return header;
}

}  // namespace

// Success with a null pointer means plain lists, so callers must tell null from an error. The
// inner header is parsed for plain lists too, and a broken one is refused there as well.
StatusOr<std::unique_ptr<transcode::StringDecoder>> MakeGroupStringDecoder(
    const GroupedStringSourceHeaderProto& header) {
  UngroupedStringSourceHeaderProto ungrouped;
  if (!ungrouped.ParseFromString(header.ungrouped_header())) return Damaged();
  if (!header.transcoded()) {
    if (header.skip_headers()) return Damaged();  // skip headers need a decoder
    return std::unique_ptr<transcode::StringDecoder>();
  }
  if (!ungrouped.has_string_format()) return Damaged();
  return transcode::MakeStringDecoder(ungrouped.string_format());
}

StatusOr<std::unique_ptr<StringSource>> MakeGroupedStringSource(const StringSourceProto_Grouped& grouped,
                                                                std::unique_ptr<common::Reader> reader) {
  StatusOr<GroupFooter> footer = GroupFooter::Read(reader.get());
  if (!footer.ok()) return std::move(footer).status();
  StatusOr<GroupedStringSourceHeaderProto> header = ReadGroupedHeader(reader.get());
  if (!header.ok()) return std::move(header).status();
  StatusOr<std::unique_ptr<transcode::StringDecoder>> decoder = MakeGroupStringDecoder(header.value());
  if (!decoder.ok()) return std::move(decoder).status();
  return std::unique_ptr<StringSource>(new GroupedStringSource(grouped.compression(), std::move(reader),
                                                               std::move(footer).value(),
                                                               std::move(decoder).value(),
                                                               header.value().skip_headers()));
}

StatusOr<std::unique_ptr<StringSource>> MakeLegacyGroupedStringSource(const StringSourceProto_Grouped& grouped,
                                                                      const common::KeyRecord& key,
                                                                      std::unique_ptr<common::Reader> reader) {
  // Read before the reader is moved into the decrypting one, since words that were never encrypted
  // would come out of it garbled.
  StatusOr<GroupFooter> footer = GroupFooter::Read(reader.get());
  if (!footer.ok()) return std::move(footer).status();
  common::DecryptorFactory factory;
  StatusOr<std::unique_ptr<common::Decryptor>> decryptor = factory.CreateDecryptor(key);
  if (!decryptor.ok()) return std::move(decryptor).status();
  std::unique_ptr<common::Reader> decrypting =
      common::MakeEncryptedReader(std::move(decryptor).value(), std::move(reader));
  return std::unique_ptr<StringSource>(
      new LegacyGroupedStringSource(grouped.compression(), std::move(decrypting), std::move(footer).value()));
}

StatusOr<std::unique_ptr<StringSource>> MakeTileStringSource(const StringSourceProto& descriptor,
                                                             const common::KeyRecord* key_record,
                                                             std::unique_ptr<common::Reader> reader,
                                                             StringSourceCache* cache) {
  if (!descriptor.has_grouped()) return Damaged();  // the ungrouped form has no reader
  // This value stays when a key record is given but its key is empty or its type is none: such a
  // tile is refused and not read as an unencrypted one.
  StatusOr<std::unique_ptr<StringSource>> source = Damaged();
  if (key_record == nullptr) {
    source = MakeGroupedStringSource(descriptor.grouped(), std::move(reader));
  } else if (!key_record->key.empty() && key_record->type != common::kKeyRecordNone) {
    source = MakeLegacyGroupedStringSource(descriptor.grouped(), *key_record, std::move(reader));
  }
  if (!source.ok() || cache == nullptr) return source;
  return MakeCachingStringSource(std::move(source).value(), cache);
}

}  // namespace search
}  // namespace carmo_vzd_offline
