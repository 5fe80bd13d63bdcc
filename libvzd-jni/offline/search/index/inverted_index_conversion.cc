/*
 * Converts a search index between its download form and its stored file, through two streams whose
 * fills handle one chunk each. Towards disk, the posting lists of a chunk go to an index builder
 * and the rest of its message becomes a blob. Towards the wire, each fill takes one blob and turns
 * as many stored lists as it announces back into columns. Blobs and lists are read back
 * separately, so posting_list_count and their common order are what joins them again. Each stream
 * needs its opening step before the first fill, and the factory functions at the end run it.
 */
#include "offline/search/index/inverted_index_conversion.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "offline/search/index/inverted_index_builder.h"
#include "offline/search/index/inverted_index_layout.h"
#include "offline/search/index/posting_list_iterators.h"
#include "offline/search/proto/search_internal_protos.sx.h"
#include "serix/io/coded_stream.h"
#include "serix/wire_format_lite.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

using zentrik::serix::io::CodedInputStream;
using zentrik::serix::io::ZeroCopyInputStream;

// The one status for refusals made here; errors of builders and iterators are passed on as they
// come.
common::Status Damaged() { return common::Status(common::kUnknown, 0); }

bool HasColumns(WireInvertedIndex* chunk) {
  bool any = false;
  ForEachWireColumn(chunk, [&any](bool has, const std::string&, auto) { any = any || has; });
  return any;
}

// Columns are dropped because the builder already holds their content. The descriptor, the count
// and fields outside the schema stay, and they are what the blob must keep.
void ClearColumns(WireInvertedIndex* chunk) {
  ForEachWireColumn(chunk, [](bool, const std::string&, auto clear) { clear(); });
}

// Whatever the builders write during a fill lands in the fill's buffer.
class ExchangeableStringWriter : public common::Writer {
 public:
  void set_target(std::string* target) { target_ = target; }
  common::Status Write(const void* data, size_t size) override {
    // Without a target no fill is running, so the bytes would have nowhere to go.
    if (target_ == nullptr) return Damaged();
    target_->append(static_cast<const char*>(data), size);
    return common::Status();
  }
  common::Status Close() override { return common::Status(); }

 private:
  std::string* target_ = nullptr;
};

// Works one length ahead: Start reads the length of the first chunk, and each fill converts the
// chunk whose length is known and then reads the next length. That is how HasMore can answer from
// the state alone, without touching the input.
class InvertedIndexWireToDiskStream : public BufferedInputStream {
 public:
  InvertedIndexWireToDiskStream(ZeroCopyInputStream* input, const ChunkReaderLimits& limits)
      : input_(input), limits_(limits) {}

  // Reads the first chunk length; an input without one is code 2.
  common::Status Start() {
    NewChunkReader();
    bool more = false;
    VZD_RETURN_IF_ERROR(ReadChunkLength(&more));
    return more ? common::Status() : Damaged();
  }

 protected:
  bool HasMore() override { return state_ != kFinished; }

  common::Status Fill(std::string* buffer) override {
    writer_.set_target(buffer);
    common::Status status = ConvertChunk();
    // Also reached when the conversion failed, since the buffer belongs to the caller of this
    // fill.
    writer_.set_target(nullptr);
    return status;
  }

 private:
  enum State { kFirstChunk, kConverting, kFinished };

  void NewChunkReader() {
    // The old reader gives its unread bytes back to the input first.
    chunk_reader_.reset();
    chunk_reader_ = std::make_unique<CodedInputStream>(input_);
    // A new reader counts from zero, so the limit applies to each reader and not to the whole
    // input.
    chunk_reader_->SetTotalBytesLimit(limits_.total_bytes_limit, -1);
  }

  // False in *more at the end of the input; an input that ends inside the
  // length, or a reader stopped by its limit, is code 2.
  common::Status ReadChunkLength(bool* more) {
    uint8_t bytes[8];
    // The first byte is read alone to tell a proper end of input from a cut length. A reader at
    // its limit fails in the same way, hence the check of the bytes left before the end is
    // reported.
    if (!chunk_reader_->ReadRaw(bytes, 1)) {
      if (chunk_reader_->BytesUntilTotalBytesLimit() == 0) return Damaged();
      *more = false;
      return common::Status();
    }
    if (!chunk_reader_->ReadRaw(bytes + 1, 7)) return Damaged();
    next_chunk_length_ = 0;
    // Starts at the highest byte: 2C 01 followed by six zero bytes gives 0, then 1, then 1 * 256 +
    // 44 = 300.
    for (int i = 7; i >= 0; --i) next_chunk_length_ = (next_chunk_length_ << 8) | bytes[i];
    *more = true;
    return common::Status();
  }

  // The bytes grow as they arrive: the announced length sizes nothing.
  common::Status ReadChunk() {
    if (next_chunk_length_ > kMaxWireChunkSize) return Damaged();
    chunk_bytes_.clear();
    uint64_t left = next_chunk_length_;
    while (left > 0) {
      // Pieces are at most 1 MiB: a length of 2500000 is read as 1048576, 1048576 and 402848
      // bytes. A false length thus extends the string by no more than one piece past the bytes
      // that came.
      const size_t piece = static_cast<size_t>(std::min<uint64_t>(left, 1 << 20));
      const size_t at = chunk_bytes_.size();
      chunk_bytes_.resize(at + piece);
      if (!chunk_reader_->ReadRaw(&chunk_bytes_[at], static_cast<int>(piece))) return Damaged();
      left -= piece;
    }
    if (!chunk_.ParseFromString(chunk_bytes_)) return Damaged();
    return common::Status();
  }

  common::Status ConvertChunk() {
    VZD_RETURN_IF_ERROR(ReadChunk());
    if (state_ == kFirstChunk) {
      VZD_RETURN_IF_ERROR(StartIndex());
      state_ = kConverting;
    } else {
      VZD_RETURN_IF_ERROR(AddPostingLists());
    }
    // Replaced only between chunks, after the message was copied out and before the next length is
    // read. The comparison is strict: with a restart position of 100, a chunk ending at 100 keeps
    // its reader and one ending at 101 gets a new one.
    if (chunk_reader_->CurrentPosition() > limits_.restart_position) NewChunkReader();
    // Must follow AddPostingLists, which reads the columns from this same message.
    ClearColumns(&chunk_);
    blob_bytes_.clear();
    if (!chunk_.AppendToString(&blob_bytes_)) return Damaged();
    common::StatusOr<uint64_t> offset = builder_->WriteBlob(blob_bytes_.data(), blob_bytes_.size());
    if (!offset.ok()) return std::move(offset).status();
    bool more = false;
    // Looking ahead here lets Finish run within the last chunk's fill, while the writer still has
    // a target for the closing bytes.
    VZD_RETURN_IF_ERROR(ReadChunkLength(&more));
    if (!more) {
      VZD_RETURN_IF_ERROR(builder_->Finish());
      state_ = kFinished;
    }
    return common::Status();
  }

  common::Status StartIndex() {
    if (!chunk_.has_descriptor() || HasColumns(&chunk_) || chunk_.posting_list_count() != 0 ||
        !descriptor_.ParseFromString(chunk_.descriptor())) {
      return Damaged();
    }
    const InvertedIndexDescriptorProto_Format& format = descriptor_.format();
    if (!format.block_trie() || format.disk_format() || format.blob_size() > 0) return Damaged();
    for (int i = 0; i < descriptor_.section_size(); ++i) {
      InvertedIndexDescriptorProto_Section* section = descriptor_.mutable_section(i);
      // Only the stored descriptor is adapted; chunk_ keeps the downloaded bytes, which go into
      // the blob unchanged.
      section->mutable_unknown_fields()->clear();
      // Looks idle but makes the field present: an unset type is written out with its default
      // value.
      section->set_attachment_type(section->attachment_type());
    }
    for (int i = 0; i < descriptor_.tile_size(); ++i) {
      InvertedIndexDescriptorProto_Tile* tile = descriptor_.mutable_tile(i);
      // A tile that names neither header kind gets the gamma header; one with fixed header bits,
      // or without any posting list format, is left as it is.
      if (tile->has_posting_list_format() && !tile->posting_list_format().gamma_header() &&
          !tile->posting_list_format().has_fixed_header_bits()) {
        tile->mutable_posting_list_format()->set_gamma_header(true);
      }
    }
    descriptor_.mutable_format()->set_disk_format(true);
    // A file that the reader would refuse is no index.
    common::StatusOr<std::unique_ptr<InvertedIndexLayout>> layout = MakeInvertedIndexLayout(descriptor_);
    if (!layout.ok()) return std::move(layout).status();
    VZD_ASSIGN_OR_RETURN(builder_, MakeInvertedIndexBuilder(descriptor_, &writer_, kIndexTrieBlockSize));
    return common::Status();
  }

  // Feeds the builder that all chunks share, so a term out of order is noticed across chunk
  // borders too.
  common::Status AddPostingLists() {
    if (chunk_.has_descriptor()) return Damaged();
    std::unique_ptr<IteratorWithStatus<DiskPostingList>> lists =
        MakeDiskPostingListIterator(descriptor_, chunk_);
    DiskPostingList list;
    uint64_t count = 0;
    for (;;) {
      VZD_ASSIGN_OR_RETURN(const bool done, lists->Next(&list));
      if (done) break;
      VZD_RETURN_IF_ERROR(
          builder_->AddPostingList(list.term, list.tile, list.section, list.data, list.size));
      ++count;
    }
    // The way back takes as many lists as the chunk announces.
    return count == chunk_.posting_list_count() ? common::Status() : Damaged();
  }

  ZeroCopyInputStream* input_;
  const ChunkReaderLimits limits_;
  std::unique_ptr<CodedInputStream> chunk_reader_;
  State state_ = kFirstChunk;
  uint64_t next_chunk_length_ = 0;
  std::unique_ptr<InvertedIndexBuilder> builder_;
  InvertedIndexDescriptorProto descriptor_;
  ExchangeableStringWriter writer_;
  WireInvertedIndex chunk_;
  std::string chunk_bytes_;
  std::string blob_bytes_;
};

// The walk reads the file that the stream owns.
class BorrowedReader : public common::Reader {
 public:
  // The iterator factory wants a reader it can own; this one forwards to the file without owning
  // it.
  explicit BorrowedReader(common::Reader* reader) : reader_(reader) {}
  common::Status Read(int64_t offset, int64_t length, void* buffer) override {
    return reader_->Read(offset, length, buffer);
  }
  std::unique_ptr<MemBlock> ReadBlock(int64_t offset, int64_t length) override {
    return reader_->ReadBlock(offset, length);
  }
  int64_t Size() override { return reader_->Size(); }

 private:
  common::Reader* reader_;
};

// Puts the fields of the message that starts at `from` in ascending
// field-number order, keeping the order among fields of one number.
common::Status SortFields(size_t from, std::string* bytes) {
  struct Field {
    uint32_t number;
    int begin;
    int end;
  };
  // Points into *bytes, so it holds only until the replace at the end.
  const uint8_t* data = reinterpret_cast<const uint8_t*>(bytes->data()) + from;
  const int size = static_cast<int>(bytes->size() - from);
  CodedInputStream in(data, size);
  std::vector<Field> fields;
  bool sorted = true;
  for (;;) {
    const int begin = in.CurrentPosition();
    const uint32_t tag = in.ReadTag();
    // Tag 0 means either the end or a broken tag; only at the full size is it the end.
    if (tag == 0) {
      if (begin != size) return Damaged();
      break;
    }
    const uint32_t wire_type = tag & 7;
    if ((tag >> 3) == 0 || wire_type == 3 || wire_type == 4 || wire_type > 5 ||
        !zentrik::serix::internal::WireFormatLite::SkipField(&in, tag)) {
      return Damaged();
    }
    // Comparing neighbours is enough: for fields 1, 16, 2 the step from 16 to 2 clears the flag,
    // and the result is 1, 2, 16.
    if (!fields.empty() && (tag >> 3) < fields.back().number) sorted = false;
    fields.push_back({tag >> 3, begin, in.CurrentPosition()});
  }
  if (sorted) return common::Status();
  // Stable because fields sharing a number may be elements of one repeated field, whose order
  // carries meaning.
  std::stable_sort(fields.begin(), fields.end(),
                   [](const Field& a, const Field& b) { return a.number < b.number; });
  std::string out;
  out.reserve(static_cast<size_t>(size));
  for (const Field& f : fields) {
    out.append(reinterpret_cast<const char*>(data) + f.begin, static_cast<size_t>(f.end - f.begin));
  }
  bytes->replace(from, std::string::npos, out);
  return common::Status();
}

class InvertedIndexDiskToWireStream : public BufferedInputStream {
 public:
  InvertedIndexDiskToWireStream(std::unique_ptr<common::Reader> file, uint64_t max_chunk_size)
      : file_(std::move(file)), max_chunk_size_(max_chunk_size) {}

  common::Status Open() {
    VZD_ASSIGN_OR_RETURN(walk_, PostingListIteratorFactoryImpl().Create(
                                    std::make_unique<BorrowedReader>(file_.get()), &descriptor_));
    // Needs the descriptor that Create has just filled in.
    blobs_ = MakeInvertedIndexBlobIterator(file_.get(), descriptor_);
    if (!descriptor_.format().disk_format() || blobs_->Done()) return Damaged();
    return common::Status();
  }

 protected:
  // Lists left over after the last blob keep this true, so a further fill runs, finds no blob and
  // fails instead of dropping them.
  bool HasMore() override { return !started_ || !walk_->Done() || !blobs_->Done(); }

  common::Status Fill(std::string* buffer) override {
    chunk_.Clear();
    VZD_ASSIGN_OR_RETURN(const StringPiece blob, blobs_->Next());
    if (!chunk_.ParseFromArray(blob.data(), static_cast<int>(blob.size()))) return Damaged();
    uint64_t taken = 0;
    if (started_) {
      // With announced counts of 3 and 2, the second fill takes lists 1 to 3 and the third takes 4
      // and 5. The first blob takes none, so a count in it fails below.
      for (; taken < chunk_.posting_list_count() && !walk_->Done(); ++taken, walk_->Next()) {
        VZD_RETURN_IF_ERROR(AppendWireColumns(descriptor_, walk_->Value(), max_chunk_size_, &chunk_));
      }
    }
    started_ = true;
    // The walk can also end because of damage, so its status is checked besides the number taken.
    if (!walk_->ok() || taken < chunk_.posting_list_count()) return Damaged();
    return Serialize(buffer);
  }

 private:
  // Empty fields and a count of 0 are left out; the length goes first.
  common::Status Serialize(std::string* buffer) {
    if (chunk_.descriptor().empty()) chunk_.clear_descriptor();
    if (chunk_.posting_list_count() == 0) chunk_.clear_posting_list_count();
    ClearEmptyWireColumns(&chunk_);
    // Holds the place of the length, which is known only after the fields are serialized and
    // sorted.
    buffer->assign(8, '\0');
    if (!chunk_.AppendToString(buffer)) return Damaged();
    VZD_RETURN_IF_ERROR(SortFields(8, buffer));
    const uint64_t length = buffer->size() - 8;
    if (length > max_chunk_size_) return Damaged();
    for (int i = 0; i < 8; ++i) (*buffer)[i] = static_cast<char>(length >> (8 * i));
    return common::Status();
  }

  // Declared first: the walk and the blobs read it until they are gone.
  std::unique_ptr<common::Reader> file_;
  std::unique_ptr<SequenceIterator<DiskPostingList>> walk_;
  std::unique_ptr<InvertedIndexBlobIterator> blobs_;
  InvertedIndexDescriptorProto descriptor_;
  WireInvertedIndex chunk_;
  bool started_ = false;
  const uint64_t max_chunk_size_;
};

}  // namespace

// Start runs here, so an input too short for a length is refused before a stream exists.
common::StatusOr<std::unique_ptr<BufferedInputStream>> MakeWireToDiskStream(
    ZeroCopyInputStream* input, const ChunkReaderLimits& limits) {
  auto stream = std::make_unique<InvertedIndexWireToDiskStream>(input, limits);
  VZD_RETURN_IF_ERROR(stream->Start());
  std::unique_ptr<BufferedInputStream> result = std::move(stream);
  return result;
}

common::StatusOr<std::unique_ptr<BufferedInputStream>> MakeDiskToWireStream(
    std::unique_ptr<common::Reader> reader, uint64_t max_chunk_size) {
  auto stream = std::make_unique<InvertedIndexDiskToWireStream>(std::move(reader), max_chunk_size);
  VZD_RETURN_IF_ERROR(stream->Open());
  std::unique_ptr<BufferedInputStream> result = std::move(stream);
  return result;
}

}  // namespace search
}  // namespace carmo_vzd_offline
