/*
 * Turns the columns of a WireInvertedIndex chunk into bit-coded stored lists, and stored lists
 * back into columns. WirePostingListIteratorImpl cuts one list's ranges out of the columns, and
 * DiskPostingListIteratorImpl decodes them, checks the numbers and encodes them into a buffer it
 * reuses. AppendWireColumns goes the other way over the same layout: the run set, then name codes
 * in the same bit stream or relation triples as bytes after it. A layout change on one side has to
 * be made on the other. TriePostingListIterator walks an index file's stored lists and reports
 * damage through ok() instead of a status.
 */
#include "offline/search/index/posting_list_iterators.h"

#include <limits>
#include <utility>
#include <vector>

#include "offline/common/compression/compression.h"
#include "offline/search/index/bit_stream.h"
#include "offline/search/index/hit_rank_coder.h"
#include "offline/search/index/interpolative.h"
#include "offline/search/index/inverted_index_layout.h"
#include "offline/search/index/prefix_varint.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

common::Status Damaged() { return common::Status(common::kUnknown, 0); }

// The unread part of one column.
class Cursor {
 public:
  Cursor() = default;
  explicit Cursor(const std::string& column)
      : p_(column.data()), end_(column.data() + column.size()) {}

  bool empty() const { return p_ == end_; }
  bool Read(uint32_t* value) {
    // The parse stops at end_, and p_ moves only when a whole value was read.
    const char* after = PrefixVarint::Parse32WithLimit(p_, end_, value);
    if (after == nullptr) return false;
    p_ = after;
    return true;
  }
  bool TakeBytes(uint32_t n, StringPiece* out) {
    // Compares the bytes left with n before any pointer is formed, so p_ + n cannot pass the end
    // of the column.
    if (static_cast<uint64_t>(end_ - p_) < n) return false;
    *out = StringPiece(p_, n);
    p_ += n;
    return true;
  }
  // The next m whole values, undecoded.
  bool TakeValues(uint64_t m, StringPiece* out) {
    // Steps over the values by the length that each first byte gives. p_ moves only after all m
    // were found, and m = 0 yields an empty range.
    const char* q = p_;
    for (uint64_t i = 0; i < m; ++i) {
      // The test for end_ comes first because Length32 needs a first byte to look at.
      if (q == end_ || end_ - q < PrefixVarint::Length32(static_cast<uint8_t>(*q))) return false;
      q += PrefixVarint::Length32(static_cast<uint8_t>(*q));
    }
    *out = StringPiece(p_, static_cast<size_t>(q - p_));
    p_ = q;
    return true;
  }

 private:
  const char* p_ = nullptr;
  const char* end_ = nullptr;
};

// Reads values of a range that holds whole values only.
class ValueReader {
 public:
  explicit ValueReader(StringPiece range) : p_(range.data()) {}
  uint32_t Next() {
    uint32_t value;
    // Parses without a limit. The range must come from Cursor::TakeValues, and Next() may be
    // called no more often than the number of values taken there.
    p_ = PrefixVarint::Parse32(p_, &value);
    return value;
  }

 private:
  const char* p_;
};

// Keeps one cursor per column and moves them in step, list by list. The cursors and the ranges
// handed out point into the chunk's strings, so the chunk must not change during the walk.
class WirePostingListIteratorImpl : public IteratorWithStatus<WirePostingList> {
 public:
  WirePostingListIteratorImpl(const InvertedIndexDescriptorProto& descriptor,
                              const WireInvertedIndex& chunk)
      : descriptor_(descriptor),
        term_lengths_(chunk.term_lengths()),
        terms_(chunk.terms()),
        tile_ids_(chunk.tile_ids()),
        section_ids_(chunk.section_ids()),
        run_counts_(chunk.doc_range_counts()),
        gaps_high_(chunk.doc_range_gaps_high()),
        gaps_low_(chunk.doc_range_gaps_low()),
        run_lengths_(chunk.doc_range_lengths()),
        name_codes_(chunk.name_attachment_codes()),
        rel_counts_(chunk.rel_range_counts()),
        rel_value_deltas_(chunk.rel_value_deltas()),
        rel_start_deltas_(chunk.rel_start_deltas()),
        rel_lengths_(chunk.rel_range_lengths()) {}

  common::StatusOr<bool> Next(WirePostingList* out) override {
    // Each list has exactly one entry in the term length column, so that column alone decides
    // where the walk ends.
    if (term_lengths_.empty()) {
      // Column bytes that no list takes would be lost in the stored form.
      for (const Cursor* c : {&terms_, &tile_ids_, &section_ids_, &run_counts_, &gaps_high_,
                              &gaps_low_, &run_lengths_, &name_codes_, &rel_counts_,
                              &rel_value_deltas_, &rel_start_deltas_, &rel_lengths_}) {
        if (!c->empty()) return Damaged();
      }
      return true;
    }
    uint32_t term_length, tile, section;
    if (!term_lengths_.Read(&term_length) || !terms_.TakeBytes(term_length, &out->term) ||
        !tile_ids_.Read(&tile) || !section_ids_.Read(&section) ||
        !run_counts_.Read(&out->run_count)) {
      return Damaged();
    }
    // Both indexes are checked before they are cast or used to look up the section below; the tile
    // also has to fit in 16 bits.
    if (tile >= static_cast<uint32_t>(descriptor_.tile_size()) || tile > 0xFFFF ||
        section >= static_cast<uint32_t>(descriptor_.section_size())) {
      return Damaged();
    }
    out->tile = static_cast<TileId>(tile);
    out->section = static_cast<SectionId>(section);
    // A run_count of 0 passes here with empty ranges; DiskPostingListIteratorImpl::ReadRuns is
    // what rejects it.
    if (!gaps_high_.TakeValues(out->run_count, &out->gaps_high) ||
        !gaps_low_.TakeValues(out->run_count, &out->gaps_low) ||
        !run_lengths_.TakeValues(out->run_count, &out->run_lengths)) {
      return Damaged();
    }
    // A caller may reuse out, and ranges of another attachment kind then keep what an earlier list
    // left there. Readers have to go by attachment_kind before they touch them.
    out->attachment_kind = descriptor_.section(out->section).attachment_type();
    if (out->attachment_kind == NAME_ATTACHMENT) {
      // There is one code per document, so runs of lengths 3 and 2 take 5 codes. The sum of 32-bit
      // lengths over a 32-bit count fits in 64 bits.
      uint64_t n = 0;
      ValueReader lengths(out->run_lengths);
      for (uint32_t i = 0; i < out->run_count; ++i) n += lengths.Next();
      if (!name_codes_.TakeValues(n, &out->name_codes)) return Damaged();
    } else if (out->attachment_kind == REL_ATTACHMENT) {
      // The three ranges are taken with the same count, which lets WriteRelations read them side
      // by side without further checks on their length.
      if (!rel_counts_.Read(&out->rel_count) ||
          !rel_value_deltas_.TakeValues(out->rel_count, &out->rel_value_deltas) ||
          !rel_start_deltas_.TakeValues(out->rel_count, &out->rel_start_deltas) ||
          !rel_lengths_.TakeValues(out->rel_count, &out->rel_lengths)) {
        return Damaged();
      }
    }
    return false;
  }

 private:
  const InvertedIndexDescriptorProto& descriptor_;
  Cursor term_lengths_, terms_, tile_ids_, section_ids_, run_counts_, gaps_high_, gaps_low_,
      run_lengths_, name_codes_, rel_counts_, rel_value_deltas_, rel_start_deltas_, rel_lengths_;
};

// Calls f with the set-code header of the tile's lists: a gamma header
// unless the tile's format asks for a fixed width.
template <typename F>
common::Status WithTileHeader(const InvertedIndexDescriptorProto_Tile& tile, F f) {
  // The two headers are different types, so f has to be a generic callable. Encoding and decoding
  // both choose through here and thus agree on the header of a tile.
  if (!tile.has_posting_list_format() || tile.posting_list_format().gamma_header()) {
    return f(Interpolative::GammaHeader());
  }
  // The limit of 32 also keeps the width within the uint8_t it is cast to below.
  if (!tile.posting_list_format().has_fixed_header_bits() ||
      tile.posting_list_format().fixed_header_bits() > 32) {
    return Damaged();
  }
  return f(Interpolative::FixedHeader{
      static_cast<uint8_t>(tile.posting_list_format().fixed_header_bits())});
}

// Maps 0, 1, 2, 3 to 0, -1, 1, -2: the low bit becomes a mask of all zeros or all ones that flips
// the remaining bits.
int32_t ZigzagDecode(uint32_t u) { return static_cast<int32_t>((u >> 1) ^ (~(u & 1) + 1)); }

// Each call to Next() rebuilds the scratch buffers below, which are members so that their memory
// can be used again for the next list.
class DiskPostingListIteratorImpl : public IteratorWithStatus<DiskPostingList> {
 public:
  DiskPostingListIteratorImpl(const InvertedIndexDescriptorProto& descriptor,
                              std::unique_ptr<IteratorWithStatus<WirePostingList>> wire)
      : descriptor_(descriptor), wire_iterator_(std::move(wire)) {}

  common::StatusOr<bool> Next(DiskPostingList* out) override {
    VZD_ASSIGN_OR_RETURN(const bool done, wire_iterator_->Next(&wire_));
    if (done) return true;
    out->term.assign(wire_.term.data(), wire_.term.size());
    out->tile = wire_.tile;
    out->section = wire_.section;
    uint64_t n = 0;
    // Has to run first: it fills runs_ for the set encoder and counts the documents in n, the
    // limit for both kinds of attachment.
    VZD_RETURN_IF_ERROR(ReadRuns(&n));
    const InvertedIndexDescriptorProto_Tile& tile = descriptor_.tile(wire_.tile);
    bits_ = BitEncoder();
    VZD_RETURN_IF_ERROR(WithTileHeader(
        tile, [this](const auto& header) { return EncodeRunSet(header, runs_, &bits_); }));
    output_.clear();
    // Names still belong to the bit stream and are written before it is closed into output_.
    // Relation triples are plain bytes and can only be added after that.
    if (wire_.attachment_kind == NAME_ATTACHMENT) {
      VZD_RETURN_IF_ERROR(WriteNames(tile, n));
    }
    bits_.AppendTo(&output_);
    if (wire_.attachment_kind == REL_ATTACHMENT) {
      VZD_RETURN_IF_ERROR(WriteRelations(n));
    }
    // The list points into output_, so the next call overwrites what the caller sees.
    out->data = output_.data();
    out->size = output_.size();
    return false;
  }

 private:
  common::Status ReadRuns(uint64_t* n) {
    runs_.clear();
    if (wire_.run_count == 0) return Damaged();
    // Gaps are rebuilt as (high << 7) + low from the end of the previous run. With high 0 and 2,
    // low 1 and 44 and lengths 1 and 1, the first run starts at 1 and ends before 2, and the
    // second starts at 2 + 256 + 44 = 302.
    ValueReader high(wire_.gaps_high), low(wire_.gaps_low), lengths(wire_.run_lengths);
    uint64_t end = 0;
    *n = 0;
    for (uint32_t i = 0; i < wire_.run_count; ++i) {
      const uint64_t h = high.Next(), l = low.Next(), length = lengths.Next();
      // A low part above 127 would give the same gap a second spelling, and an empty run would
      // hold no document.
      if (l > 127 || length == 0) return Damaged();
      const uint64_t start = end + (h << 7) + l;
      // Only the first run can start at 0, since later ones start at or after the end of a run.
      // The sum is 64 bits wide, so a run past the last 32-bit id is seen before the casts below.
      // A gap of 0 between runs is accepted.
      if (start == 0 || start + length > (uint64_t{1} << 32)) return Damaged();
      runs_.push_back({static_cast<uint32_t>(start), static_cast<uint32_t>(length)});
      end = start + length;
      *n += length;
    }
    return common::Status();
  }

  // The flag, the positions (from 1) of the documents with a code and their
  // codes less 1 in the tile's bits.
  common::Status WriteNames(const InvertedIndexDescriptorProto_Tile& tile, uint64_t n) {
    VZD_ASSIGN_OR_RETURN(const MinFixedHitRankCoder coder,
                         MinFixedHitRankCoder::Create(tile.name_attachment_format().min_fixed()));
    // Takes the width from the tile's own format; AppendNameCodes builds the same coder to read
    // the codes back.
    const int bits = coder.bits();
    positions_.clear();
    codes_ = BitEncoder();
    ValueReader values(wire_.name_codes);
    for (uint64_t position = 1; position <= n; ++position) {
      const uint32_t code = values.Next();
      if (code == 0) continue;
      // Code 0 means none, so the stored value is one less. With 3 bits, codes 1 to 8 are stored
      // as 0 to 7, and 9 is rejected because 8 >> 3 is not 0.
      if (((code - 1) >> bits) != 0) return Damaged();
      // Neighbouring positions grow the last run, which leaves positions_ as ordered runs that do
      // not touch.
      if (!positions_.empty() && positions_.back().end() == position) {
        ++positions_.back().length;
      } else {
        positions_.push_back({static_cast<uint32_t>(position), 1});
      }
      // Codes are collected apart because the position set comes before them in the stream and is
      // complete only after the loop.
      codes_.Write(code - 1, bits);
    }
    // Without any code the list ends with a single 0 bit; neither a set nor codes follow.
    if (positions_.empty()) {
      bits_.Write(0, 1);
      return common::Status();
    }
    bits_.Write(1, 1);
    VZD_RETURN_IF_ERROR(EncodeRunSet(Interpolative::GammaHeader(), positions_, &bits_));
    bits_.Append(codes_);
    return common::Status();
  }

  // The byte length, then the absolute triples (first rank, count, value).
  common::Status WriteRelations(uint64_t n) {
    rel_bytes_.clear();
    ValueReader values(wire_.rel_value_deltas), starts(wire_.rel_start_deltas),
        lengths(wire_.rel_lengths);
    // The first rank may go down from one triple to the next, so it is signed, while the value
    // only grows. Start deltas 10 and 3 decode to 5 and -2 and give the first ranks 5 and 3.
    int64_t first = 0;
    uint64_t value = 0;
    for (uint32_t i = 0; i < wire_.rel_count; ++i) {
      value += values.Next();
      first += ZigzagDecode(starts.Next());
      const uint32_t count = lengths.Next();
      // Ranks count from 0 within the list, so first + count may equal n but not exceed it. The
      // 64-bit value shows a sum that no longer fits the 32-bit field.
      if (value > std::numeric_limits<uint32_t>::max() || first < 0 ||
          static_cast<uint64_t>(first) + count > n) {
        return Damaged();
      }
      PrefixVarint::Append32(&rel_bytes_, static_cast<uint32_t>(first));
      PrefixVarint::Append32(&rel_bytes_, count);
      PrefixVarint::Append32(&rel_bytes_, static_cast<uint32_t>(value));
    }
    if (rel_bytes_.size() > std::numeric_limits<uint32_t>::max()) return Damaged();
    // The byte length lets AppendRelations find the end of the triples, since no count of them is
    // stored.
    PrefixVarint::Append32(&output_, static_cast<uint32_t>(rel_bytes_.size()));
    output_.append(rel_bytes_);
    return common::Status();
  }

  const InvertedIndexDescriptorProto& descriptor_;
  WirePostingList wire_;
  // Holds the bytes that DiskPostingList::data points to.
  std::string output_;
  std::unique_ptr<IteratorWithStatus<WirePostingList>> wire_iterator_;
  std::vector<DocRange> runs_;
  // Runs of positions within the list, counted from 1, and not of document ids.
  std::vector<DocRange> positions_;
  std::string rel_bytes_;
  BitEncoder bits_;
  BitEncoder codes_;
};

// Walks two levels: the keys of the trie and, within one key, the (tile, section) entries whose
// lists lie one after another in the key's value. Value() has a meaning only while Done() is
// false.
class TriePostingListIterator : public SequenceIterator<DiskPostingList> {
 public:
  TriePostingListIterator(std::unique_ptr<Trie> trie, std::unique_ptr<InvertedIndexLayout> layout)
      : trie_(std::move(trie)), layout_(std::move(layout)), iterator_(trie_->NewIterator("")) {
    // Done() looks at ok_ before it touches iterator_, so a null iterator is never followed.
    if (iterator_ == nullptr) {
      ok_ = false;
      return;
    }
    LoadKey();
  }

  void Next() override {
    if (Done()) return;
    // The next list starts at the byte where the current one ends, so current_ must still describe
    // the previous entry at this point.
    if (++entry_ < entries_.size()) return LoadEntry(current_.data + current_.size);
    iterator_->Next();
    LoadKey();
  }
  bool Done() const override { return !ok_ || iterator_->Done(); }
  const DiskPostingList& Value() const override { return current_; }
  bool ok() const override { return ok_; }

 private:
  void LoadKey() {
    if (iterator_->Done()) return;
    const StringPiece value = iterator_->value();
    // Kept for all entries of the key. It and current_.data point into the trie iterator's value,
    // so they are of use only until iterator_ moves.
    value_end_ = value.data() + value.size();
    const char* p = DecodeTermValueHeader(value.data(), value_end_, &entries_);
    if (p == nullptr || entries_.empty()) return Fail();
    // All pairs are checked before the first list is loaded, because LoadEntry asks the layout for
    // the format of a pair without a check of its own.
    for (const TileSection& e : entries_) {
      if (!layout_->IsKnown(e.tile, e.section)) return Fail();
    }
    current_.term = iterator_->key();
    entry_ = 0;
    LoadEntry(p);
  }

  // The last entry's list runs to the end of the value.
  void LoadEntry(const char* p) {
    const TileSection& e = entries_[entry_];
    const char* end = value_end_;
    // Lists carry no stored size here, so the end of one that has a successor is found by skipping
    // over it in its own format.
    if (entry_ + 1 < entries_.size()) {
      end = layout_->Format(e.tile, e.section).SkipPostingList(p, value_end_);
      if (end == nullptr) return Fail();
    }
    current_.tile = e.tile;
    current_.section = e.section;
    current_.data = p;
    current_.size = static_cast<size_t>(end - p);
  }

  // ok_ never becomes true again, so Done() stays true after the first damage.
  void Fail() { ok_ = false; }

  // Declared before iterator_, which the constructor makes from it; members are also destroyed in
  // reverse order, so the iterator goes before its trie.
  std::unique_ptr<Trie> trie_;
  std::unique_ptr<InvertedIndexLayout> layout_;
  std::unique_ptr<Trie::Iterator> iterator_;
  std::vector<TileSection> entries_;
  size_t entry_ = 0;
  const char* value_end_ = nullptr;
  DiskPostingList current_;
  bool ok_ = true;
};

// Keeps its own copy of the descriptor but only borrows the reader, which has to outlive it.
class InvertedIndexBlobIteratorImpl : public InvertedIndexBlobIterator {
 public:
  InvertedIndexBlobIteratorImpl(common::Reader* reader, const InvertedIndexDescriptorProto& descriptor)
      : reader_(reader), descriptor_(descriptor) {}

  bool Done() const override { return next_ >= descriptor_.format().blob_size(); }

  common::StatusOr<StringPiece> Next() override {
    if (Done()) return Damaged();
    // The index moves on before the checks, so a call after a failed one goes to the blob that
    // follows.
    const InvertedIndexDescriptorProto_Format_Blob& blob = descriptor_.format().blob(next_++);
    const int64_t size = blob.size();
    // Subtracts instead of adding offset and size, which could overflow. An offset beyond the data
    // makes the difference negative, and any size is then too large.
    if (blob.offset() < 0 || size < 0 || size > reader_->Size() - blob.offset()) return Damaged();
    // Plain blobs are read straight into output_. Compressed ones go through raw_ and are inflated
    // into output_, so the returned piece points to output_ either way.
    std::string* target = blob.compressed() ? &raw_ : &output_;
    target->resize(static_cast<size_t>(size));
    if (size > 0) VZD_RETURN_IF_ERROR(reader_->Read(blob.offset(), size, &(*target)[0]));
    if (blob.compressed() && !common::InflateLengthPrefixed(raw_.data(), raw_.size(), &output_)) {
      return Damaged();
    }
    return StringPiece(output_);
  }

 private:
  common::Reader* reader_;
  const InvertedIndexDescriptorProto descriptor_;
  int next_ = 0;
  std::string raw_;
  std::string output_;
};

}  // namespace

namespace {

// The inverse of ZigzagDecode: 5 becomes 10 and -2 becomes 3, so small steps in either direction
// stay small numbers.
uint32_t ZigzagEncode(int32_t d) {
  return (static_cast<uint32_t>(d) << 1) ^ static_cast<uint32_t>(d >> 31);
}

// The stored document set as maximal runs; the reader is left after the set.
template <typename Header>
common::Status DecodeRuns(const Header& header, BitReader* reader, std::vector<DocRange>* runs) {
  InterpolativeDecoder d;
  d.Start(*reader, header);
  runs->clear();
  while (!d.Done()) {
    uint32_t first, length;
    d.NextRun(&first, &length);
    // Checked before first and length are used, as they may not hold a run once the decoder is
    // corrupt.
    if (d.corrupt()) break;
    // The decoder may hand out touching pieces: {1, 3} and {4, 2} are joined to {1, 5}.
    if (!runs->empty() && runs->back().end() == first) {
      runs->back().length += length;
    } else {
      runs->push_back({first, length});
    }
  }
  if (d.corrupt() || runs->empty()) return Damaged();
  *reader = d.reader();
  return common::Status();
}

// Every document's code: 0, or the stored value plus 1 at the positions of
// the set that follows the flag.
common::Status AppendNameCodes(const InvertedIndexDescriptorProto_Tile& tile, BitReader reader,
                               uint64_t n, uint64_t max_column_bytes, std::string* column) {
  // Each document takes at least one byte in the column, so this is tested before anything is
  // appended.
  if (column->size() + n > max_column_bytes) return Damaged();
  const uint32_t flag = reader.ReadBits(1);
  if (!reader.ok()) return Damaged();
  if (flag == 0) {
    column->append(static_cast<size_t>(n), '\0');
    return common::Status();
  }
  VZD_ASSIGN_OR_RETURN(const MinFixedHitRankCoder coder,
                       MinFixedHitRankCoder::Create(tile.name_attachment_format().min_fixed()));
  InterpolativeDecoder positions;
  positions.Start(reader, Interpolative::GammaHeader());
  // A second decoder skips the set to find where the codes begin. Positions and codes are then
  // read side by side, without storing the positions.
  InterpolativeDecoder set_end = positions;
  set_end.SkipRange();
  if (set_end.corrupt()) return Damaged();
  BitReader codes = set_end.reader();
  uint64_t last = 0;
  for (; !positions.Done(); positions.Next()) {
    const uint64_t position = positions.value();
    if (position > n) break;
    // Documents between two coded ones get a zero byte each. For n = 4, position 2 and stored
    // value 4 this writes 00 05, and the append after the loop adds 00 00.
    column->append(static_cast<size_t>(position - last - 1), '\0');
    PrefixVarint::Append32(column, codes.ReadBits(coder.bits()) + 1);
    last = position;
  }
  // Leaving the loop at a position above n means the set is not done, which is caught here
  // together with codes that ran past the end of the stream.
  if (positions.corrupt() || !positions.Done() || !codes.ok()) return Damaged();
  column->append(static_cast<size_t>(n - last), '\0');
  return common::Status();
}

// The triples that follow the bit stream, as deltas.
common::Status AppendRelations(const char* p, const char* end, WireInvertedIndex* chunk) {
  uint32_t length;
  p = PrefixVarint::Parse32WithLimit(p, end, &length);
  if (p == nullptr || static_cast<uint64_t>(end - p) < length) return Damaged();
  const char* const triples_end = p + length;
  uint32_t count = 0, previous_first = 0, previous_value = 0;
  while (p < triples_end) {
    uint32_t first, ranks, value;
    // Each parse is limited by triples_end, so a triple cannot run over the stated length. A
    // falling value is refused because its delta is written unsigned.
    if ((p = PrefixVarint::Parse32WithLimit(p, triples_end, &first)) == nullptr ||
        (p = PrefixVarint::Parse32WithLimit(p, triples_end, &ranks)) == nullptr ||
        (p = PrefixVarint::Parse32WithLimit(p, triples_end, &value)) == nullptr ||
        value < previous_value) {
      return Damaged();
    }
    PrefixVarint::Append32(chunk->mutable_rel_value_deltas(), value - previous_value);
    // The unsigned difference wraps and the cast turns it into a signed step: 3 after 5 gives -2,
    // written as 3.
    PrefixVarint::Append32(chunk->mutable_rel_start_deltas(),
                           ZigzagEncode(static_cast<int32_t>(first - previous_first)));
    PrefixVarint::Append32(chunk->mutable_rel_range_lengths(), ranks);
    previous_first = first;
    previous_value = value;
    ++count;
  }
  // Written even when there are no triples, because the wire iterator reads one count for every
  // relation list.
  PrefixVarint::Append32(chunk->mutable_rel_range_counts(), count);
  return common::Status();
}

}  // namespace

common::Status AppendWireColumns(const InvertedIndexDescriptorProto& descriptor,
                                 const DiskPostingList& list, uint64_t max_column_bytes,
                                 WireInvertedIndex* chunk) {
  if (list.tile >= descriptor.tile_size() || list.section < 0 ||
      list.section >= descriptor.section_size() || list.term.size() > 0xFFFFFFFFu) {
    return Damaged();
  }
  const InvertedIndexDescriptorProto_Tile& tile = descriptor.tile(list.tile);
  const char* const end = list.data + list.size;
  BitReader reader(list.data, end);
  std::vector<DocRange> runs;
  // The set is decoded before the first append, so a list whose set is damaged leaves the chunk as
  // it was. Damage found later, in the attachments, leaves this list's other columns already
  // appended.
  VZD_RETURN_IF_ERROR(WithTileHeader(
      tile, [&](const auto& header) { return DecodeRuns(header, &reader, &runs); }));
  PrefixVarint::Append32(chunk->mutable_term_lengths(), static_cast<uint32_t>(list.term.size()));
  chunk->mutable_terms()->append(list.term);
  PrefixVarint::Append32(chunk->mutable_tile_ids(), list.tile);
  PrefixVarint::Append32(chunk->mutable_section_ids(), static_cast<uint32_t>(list.section));
  PrefixVarint::Append32(chunk->mutable_doc_range_counts(), static_cast<uint32_t>(runs.size()));
  uint64_t previous_end = 0, n = 0;
  for (const DocRange& run : runs) {
    // Runs {1, 1} and {302, 1} give the gaps 1 and 300; 300 is split into 2 and 44, as 2 * 128 +
    // 44 = 300.
    const uint64_t gap = run.start - previous_end;
    PrefixVarint::Append32(chunk->mutable_doc_range_gaps_high(), static_cast<uint32_t>(gap >> 7));
    PrefixVarint::Append32(chunk->mutable_doc_range_gaps_low(), static_cast<uint32_t>(gap & 127));
    PrefixVarint::Append32(chunk->mutable_doc_range_lengths(), run.length);
    previous_end = run.end();
    n += run.length;
  }
  // The reader now stands right behind the run set. Names go on from that bit, while relations
  // start at the byte position where the bit stream ends.
  switch (descriptor.section(list.section).attachment_type()) {
    case NAME_ATTACHMENT:
      return AppendNameCodes(tile, reader, n, max_column_bytes, chunk->mutable_name_attachment_codes());
    case REL_ATTACHMENT:
      return AppendRelations(reader.EndPosition(), end, chunk);
    default:
      return common::Status();
  }
}

std::unique_ptr<IteratorWithStatus<WirePostingList>> MakeWirePostingListIterator(
    const InvertedIndexDescriptorProto& descriptor, const WireInvertedIndex& chunk) {
  return std::make_unique<WirePostingListIteratorImpl>(descriptor, chunk);
}

std::unique_ptr<IteratorWithStatus<DiskPostingList>> MakeDiskPostingListIterator(
    const InvertedIndexDescriptorProto& descriptor, const WireInvertedIndex& chunk) {
  return std::make_unique<DiskPostingListIteratorImpl>(descriptor,
                                                       MakeWirePostingListIterator(descriptor, chunk));
}

common::StatusOr<std::unique_ptr<SequenceIterator<DiskPostingList>>>
PostingListIteratorFactoryImpl::Create(std::unique_ptr<common::Reader> reader,
                                       InvertedIndexDescriptorProto* descriptor) {
  // This call fills the descriptor that the layout is made from, so the two steps cannot be
  // swapped.
  VZD_ASSIGN_OR_RETURN(std::unique_ptr<Trie> trie, OpenIndexFile(std::move(reader), descriptor));
  VZD_ASSIGN_OR_RETURN(std::unique_ptr<InvertedIndexLayout> layout,
                       MakeInvertedIndexLayout(*descriptor));
  // The constructor already loads the first key. Damage it meets there shows in the walk's ok()
  // and not in the status returned here.
  std::unique_ptr<SequenceIterator<DiskPostingList>> walk =
      std::make_unique<TriePostingListIterator>(std::move(trie), std::move(layout));
  return walk;
}

std::unique_ptr<InvertedIndexBlobIterator> MakeInvertedIndexBlobIterator(
    common::Reader* reader, const InvertedIndexDescriptorProto& descriptor) {
  return std::make_unique<InvertedIndexBlobIteratorImpl>(reader, descriptor);
}

}  // namespace search
}  // namespace carmo_vzd_offline
