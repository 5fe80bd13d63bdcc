/*
 * Reads, writes and merges posting lists, each a coded set of LocalDocIds followed by an
 * attachment section whose start is known only once the set has been decoded to its end. The
 * format object holds the header coding and the attachment, and makes iterators and mergers from
 * them. Iterators step through the set and ask for a token by the document's rank, while mergers
 * gather document ranges and leave the values to the attachment's own merger. The functions at the
 * end code and walk the header of a term value, which says which tile and section each following
 * list belongs to.
 */
#include "offline/search/index/posting_list_format.h"

#include <algorithm>
#include <tuple>
#include <utility>

#include "offline/search/proto/search_internal_protos.sx.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

common::Status Damaged() { return common::Status(common::kUnknown, 0); }

BitReader ReaderOf(const MemBlock& block) {
  return BitReader(block.data(), block.data() + block.length());
}

template <typename H>
class InterpolativeDocIteratorImpl : public TermDocIterator {
 public:
  InterpolativeDocIteratorImpl(const H& header, std::shared_ptr<MemBlock> block,
                               ShardTile shard_tile, const TokenAttachment* attachment)
      : header_(header), block_(std::move(block)), shard_tile_(shard_tile), attachment_(attachment) {
    const BitReader start = ReaderOf(*block_);
    decoder_.Start(start, header_);
    // A second decoder runs through the whole set at once, because the attachment section begins
    // at the bit where the set ends and its decoder also needs the number of documents. decoder_
    // itself stays on the first document.
    InterpolativeDecoder end;
    end.Start(start, header_);
    end.SkipRange();
    BitReader section = end.reader();
    // After damage the reader does not stand at the end of the set, so it is failed before the
    // attachment decoder gets it.
    if (end.corrupt()) section.Fail();
    attachment_decoder_ = attachment_->NewDecoder(section, end.count());
    Update();
  }

  uint64_t EstimatedCost() const override {
    // The set code opens with its document count in gamma code, so the cost comes from the first
    // number, without decoding any document.
    BitReader r = ReaderOf(*block_);
    return r.ReadGamma();
  }
  // The attachment decoder is not restarted here. GetToken hands it a rank on each call, so it
  // must also take ranks lower than the last one.
  void Reset() override {
    done_ = false;
    decoder_.Start(ReaderOf(*block_), header_);
    Update();
  }
  void Next() override {
    decoder_.Next();
    Update();
  }
  void SkipTo(DocId target) override {
    // A skip to a higher tile sets done_ without moving decoder_, which may still stand on a
    // document. Without this return, a later skip within the tile would bring the iterator back to
    // life.
    if (done_) return;
    // The tile is compared before the LocalDocId. A target in a lower tile changes nothing, since
    // every document here already lies behind it.
    const ShardTile tile = ShardTileOf(target);
    if (tile > shard_tile_) {
      done_ = true;
    } else if (tile == shard_tile_) {
      decoder_.SkipTo(LocalDocIdOf(target));
      Update();
    }
  }
  // Hands over the rest of the list, from the current document on, as runs of consecutive ids, and
  // leaves the iterator done.
  void DrainRuns(const std::function<void(DocId first, uint64_t count)>& take) override {
    while (!done_) {
      uint32_t first, length;
      decoder_.NextRun(&first, &length);
      if (length == 0) {
        // Damage met while finding the run's end: steps would still have
        // given the current document.
        take(doc_id_, 1);
        break;
      }
      take(MakeDocId(shard_tile_, first), length);
      Update();
    }
    // The break above can leave the loop with done_ still false.
    done_ = true;
  }
  double Prescore() override { return 0.0; }
  std::string DebugString() const override { return "Interpolative"; }
  void GetToken(DocumentProto_Token* token) const override {
    // The attachment is keyed by the document's rank in the set, not by its id.
    attachment_decoder_->Decode(decoder_.index(), token);
  }
  // The clone shares the block but starts at the first document, wherever this iterator stands.
  std::unique_ptr<TermDocIterator> CloneTerm() const override {
    return std::make_unique<InterpolativeDocIteratorImpl>(header_, block_, shard_tile_, attachment_);
  }

 private:
  // Must follow each move of decoder_, as done_ and doc_id_ are copies of its state. At the end
  // doc_id_ keeps its last value.
  void Update() {
    done_ = decoder_.Done();
    if (!done_) doc_id_ = MakeDocId(shard_tile_, decoder_.value());
  }

  H header_;
  std::shared_ptr<MemBlock> block_;
  InterpolativeDecoder decoder_;
  ShardTile shard_tile_;
  const TokenAttachment* attachment_;
  // Decoding a token moves the decoder's place in the attachment only.
  mutable std::unique_ptr<TokenAttachment::Decoder> attachment_decoder_;
};

template <typename H>
class InterpolativePostingListMerger : public PostingListFormat::Merger {
 public:
  InterpolativePostingListMerger(const H& header, std::unique_ptr<TokenAttachment::Merger> merger)
      : header_(header), attachment_merger_(std::move(merger)) {}

  common::StatusOr<const char*> Add(const char* data, const char* end) override {
    current_.Clear();
    InterpolativeDecoder d;
    d.Start(BitReader(data, end), header_);
    while (!d.Done()) {
      uint32_t first, length;
      d.NextRun(&first, &length);
      current_.Add(first, length);
    }
    // Damage also ends the loop, so it has to be told apart from a normal end, and before all_
    // takes documents from a broken set.
    if (d.corrupt()) return Damaged();
    all_.AddAll(current_);
    // The section gives values by rank within this one list, and current_ lets the attachment
    // merger turn those ranks into documents. It is passed as mutable, so all_ takes its documents
    // first.
    const char* after = attachment_merger_->Add(d.reader(), &current_);
    if (after == nullptr) return Damaged();
    return after;
  }

  bool IsEmpty() const override { return all_.empty(); }

  common::Status Finish(std::string* out) override {
    // Drops what an earlier failed Finish may have left. The text is built here and reaches out
    // only when both parts are coded, so an error leaves out untouched.
    encoder_ = BitEncoder();
    // Overlapping and touching ranges must be joined before coding: {1,2,3} and {3,4,10} become
    // the runs 1 to 4 and 10.
    if (!all_.normalized()) all_.Normalize();
    scratch_ = all_.ranges();
    VZD_RETURN_IF_ERROR(EncodeRunSet(header_, scratch_, &encoder_));
    // The attachment merger needs all_ to number the merged documents, which is why the ranges are
    // coded from a copy and all_ is cleared last.
    VZD_RETURN_IF_ERROR(attachment_merger_->Encode(&all_, &encoder_));
    encoder_.AppendTo(out);
    all_.Clear();
    return common::Status();
  }

 private:
  H header_;
  std::unique_ptr<TokenAttachment::Merger> attachment_merger_;
  DocRangeSet all_;
  DocRangeSet current_;
  BitEncoder encoder_;
  std::vector<DocRange> scratch_;
};

template <typename H>
class InterpolativePostingListFormat : public PostingListFormat {
 public:
  InterpolativePostingListFormat(const H& header, std::unique_ptr<TokenAttachment> attachment)
      : header_(header), attachment_(std::move(attachment)) {}

  const char* SkipPostingList(const char* data, const char* end) const override {
    BitReader set_end, section_end;
    uint32_t count;
    if (!Measure(data, end, &set_end, &section_end, &count)) return nullptr;
    return section_end.EndPosition();
  }

  std::unique_ptr<TermDocIterator> NewTermIterator(ShardTile shard_tile,
                                                   std::shared_ptr<MemBlock> block) const override {
    return std::make_unique<InterpolativeDocIteratorImpl<H>>(header_, std::move(block), shard_tile,
                                                              attachment_.get());
  }

  void StartDecoder(const char* data, const char* end, InterpolativeDecoder* decoder) const override {
    decoder->Start(BitReader(data, end), header_);
  }

  std::unique_ptr<Merger> NewMerger() const override {
    return std::make_unique<InterpolativePostingListMerger<H>>(header_, attachment_->NewMerger());
  }

  bool EncodeSingleDoc(LocalDocId doc, const DocumentProto_Token& token,
                       std::string* out) const override {
    if (!header_.Accepts(doc)) return false;
    BitEncoder encoder;
    // A set of one document is just the count 1 and the document in the header's coding. For
    // document 1 with the gamma header both are the single bit 1.
    encoder.WriteGamma(1);
    header_.Write(doc, &encoder);
    attachment_->EncodeToken(token, &encoder);
    encoder.AppendTo(out);
    return true;
  }

  bool FillStats(const char* data, const char* end,
                 InvertedIndexStatsProto_PostingList* stats) const override {
    BitReader set_end, section_end;
    uint32_t count;
    if (!Measure(data, end, &set_end, &section_end, &count)) return false;
    stats->set_size_bytes(section_end.EndPosition() - data);
    stats->set_doc_count(count);
    // Counted in bits from the end of the set, so padding between set and section belongs to the
    // attachment, while padding after the section shows only in size_bytes.
    stats->set_attachment_bits(
        static_cast<int64_t>(section_end.bit_address() - set_end.bit_address()));
    return true;
  }

 private:
  // Readers at the end of the set's text and of the attachment section.
  bool Measure(const char* data, const char* end, BitReader* set_end, BitReader* section_end,
               uint32_t* count) const {
    // The set has to be walked in full, since the attachment needs both the bit where it ends and
    // the document count to find its own end.
    InterpolativeDecoder d;
    d.Start(BitReader(data, end), header_);
    d.SkipRange();
    if (d.corrupt()) return false;
    *count = d.count();
    *set_end = d.reader();
    *section_end = attachment_->SkipAttachments(*set_end, *count);
    return section_end->ok();
  }

  H header_;
  std::unique_ptr<TokenAttachment> attachment_;
};

// Calls visit(tile, section) for the pairs of the header, in order, until it
// returns false; the reader after the header, failed when the header is
// damaged. Every pair has a list of at least one byte behind the header, so
// a header with more pairs than the data has bytes is damaged.
template <typename Visit>
BitReader WalkTermValueHeader(const char* data, const char* end, const Visit& visit) {
  const Interpolative::GammaHeader header;
  InterpolativeDecoder tiles;
  tiles.Start(BitReader(data, end), header);
  // One decoder finds the end of the tile set, where the first section set begins, while the other
  // steps through the tiles alongside the section sets.
  InterpolativeDecoder tiles_end = tiles;
  tiles_end.SkipRange();
  BitReader at = tiles_end.reader();
  if (tiles.corrupt() || tiles_end.corrupt()) at.Fail();
  uint64_t pairs_left = static_cast<uint64_t>(end - data);
  for (; at.ok() && !tiles.Done(); tiles.Next()) {
    const uint32_t t = tiles.value();
    InterpolativeDecoder sections;
    sections.Start(at, header);
    for (; !sections.Done(); sections.Next()) {
      const uint32_t s = sections.value();
      // Stored values are one higher than the ids, and the unsigned subtraction turns a stored 0
      // into a huge number that fails the range check too. The budget lets 3 bytes of data give at
      // most 3 pairs; the fourth fails.
      if (t - 1 > 0xFFFF || s - 1 > 0x7FFFFFFF || pairs_left-- == 0) {
        at.Fail();
        return at;
      }
      // After an early stop the reader still stands at the start of this tile's section set, so
      // its position is of use only when visit never returns false.
      if (!visit(static_cast<TileId>(t - 1), static_cast<SectionId>(s - 1))) return at;
    }
    // The next tile's section set follows at the very next bit, without padding.
    at = sections.reader();
    if (sections.corrupt()) at.Fail();
  }
  if (tiles.corrupt()) at.Fail();
  return at;
}

}  // namespace

std::unique_ptr<PostingListFormat> MakeGammaHeaderPostingListFormat(
    std::unique_ptr<TokenAttachment> attachment) {
  return std::make_unique<InterpolativePostingListFormat<Interpolative::GammaHeader>>(
      Interpolative::GammaHeader(), std::move(attachment));
}

common::StatusOr<std::unique_ptr<PostingListFormat>> MakeFixedHeaderPostingListFormat(
    uint32_t width, std::unique_ptr<TokenAttachment> attachment) {
  // The limit also keeps the cast to uint8_t below from cutting the width.
  if (width > 32) return Damaged();
  return std::unique_ptr<PostingListFormat>(
      std::make_unique<InterpolativePostingListFormat<Interpolative::FixedHeader>>(
          Interpolative::FixedHeader{static_cast<uint8_t>(width)}, std::move(attachment)));
}

common::StatusOr<std::string> MergePostingLists(const PostingListFormat& format,
                                                const std::string& data) {
  const char* p = data.data();
  const char* end = p + data.size();
  const char* first_end = format.SkipPostingList(p, end);
  if (first_end == nullptr) return Damaged();
  // A single list is only measured, not coded again. Empty data does not get this far, because the
  // skip fails on it.
  if (first_end == end) return data;
  std::unique_ptr<PostingListFormat::Merger> merger = format.NewMerger();
  while (p < end) {
    VZD_ASSIGN_OR_RETURN(p, merger->Add(p, end));
  }
  std::string out;
  VZD_RETURN_IF_ERROR(merger->Finish(&out));
  return out;
}

void EncodeTermValue(std::vector<TermValuePiece> pieces, std::string* out) {
  out->clear();
  // Sorting puts equal tiles side by side and makes sections rise within a tile, as the sets below
  // need. The bytes decide only between equal pairs, which EncodeSet refuses.
  std::sort(pieces.begin(), pieces.end(), [](const TermValuePiece& a, const TermValuePiece& b) {
    return std::tie(a.tile, a.section, a.posting_list) < std::tie(b.tile, b.section, b.posting_list);
  });
  std::vector<uint32_t> tiles;
  for (const TermValuePiece& piece : pieces) {
    // The tile is widened before 1 is added, so 0xFFFF becomes 0x10000 instead of wrapping to 0.
    if (tiles.empty() || tiles.back() != uint32_t{piece.tile} + 1) tiles.push_back(piece.tile + 1u);
  }
  BitEncoder encoder;
  if (!EncodeSet(tiles, &encoder)) return;
  // Only the inner loop moves k, one tile's group per round. Any return before AppendTo leaves out
  // empty, as it was cleared at the top.
  for (size_t k = 0; k < pieces.size();) {
    std::vector<uint32_t> sections;
    const TileId tile = pieces[k].tile;
    for (; k < pieces.size() && pieces[k].tile == tile; ++k) {
      if (pieces[k].section < 0) return;
      sections.push_back(static_cast<uint32_t>(pieces[k].section) + 1);
    }
    if (!EncodeSet(sections, &encoder)) return;
  }
  encoder.AppendTo(out);
  // No lengths are stored: a reader finds a piece by skipping the lists before it, in the order of
  // the header's pairs.
  for (const TermValuePiece& piece : pieces) *out += piece.posting_list;
}

const char* DecodeTermValueHeader(const char* data, const char* end, std::vector<TileSection>* out) {
  out->clear();
  // The visitor never stops the walk, so the reader ends behind the header. On damage out may
  // still hold the pairs met before it.
  const BitReader after = WalkTermValueHeader(data, end, [out](TileId tile, SectionId section) {
    out->push_back({tile, section});
    return true;
  });
  return after.ok() ? after.EndPosition() : nullptr;
}

bool TermValueHeaderContains(const char* data, const char* end,
                             const std::function<bool(TileId, SectionId)>& predicate) {
  bool found = false;
  WalkTermValueHeader(data, end, [&](TileId tile, SectionId section) {
    // The walk ends at the first match, so found keeps the answer for the last pair visited.
    found = predicate(tile, section);
    return !found;
  });
  return found;
}

}  // namespace search
}  // namespace carmo_vzd_offline
