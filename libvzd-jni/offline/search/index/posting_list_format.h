// Posting lists: the documents of one tile that carry one term in one
// section, with a token attachment per document. A list is the set code of
// its LocalDocIds followed, in the same bit stream, by the attachment's
// section, closed to whole bytes: the next list starts at the next byte.
//
// Readers take the end of the buffer that holds the data and never read
// past it; damaged lists end iterators early and fail skips, stats and
// merges (code 2).
#ifndef VZD_OFFLINE_SEARCH_INDEX_POSTING_LIST_FORMAT_H_
#define VZD_OFFLINE_SEARCH_INDEX_POSTING_LIST_FORMAT_H_

#include <stdint.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "offline/common/statusor.h"
#include "offline/search/index/index_ids.h"
#include "offline/search/index/interpolative.h"
#include "offline/search/index/token_attachment.h"
#include "offline/search/query/doc_iterator.h"
#include "ovra/strings/memblock.h"

namespace carmo_vzd_offline {
namespace search {

class InvertedIndexStatsProto_PostingList;

// One posting-list coding bound to one token attachment. Immutable; a format
// outlives the iterators made from it (they borrow its attachment).
class PostingListFormat {
 public:
  class Merger {
   public:
    virtual ~Merger() = default;
    // Takes the list at data (the buffer ends at end); the position after it.
    virtual common::StatusOr<const char*> Add(const char* data, const char* end) = 0;
    virtual bool IsEmpty() const = 0;
    // Appends the merged list to out and empties the merger; on error the
    // merger keeps its documents.
    virtual common::Status Finish(std::string* out) = 0;
  };

  virtual ~PostingListFormat() = default;
  // The first byte after the list at data; null when it is damaged.
  virtual const char* SkipPostingList(const char* data, const char* end) const = 0;
  // An iterator over the list that starts the block's bytes; it keeps the
  // block alive.
  virtual std::unique_ptr<TermDocIterator> NewTermIterator(ShardTile shard_tile,
                                                           std::shared_ptr<MemBlock> block) const = 0;
  // Starts the decoder on the documents of the list at data (the buffer
  // ends at end): the LocalDocIds that NewTermIterator's iterator walks.
  virtual void StartDecoder(const char* data, const char* end, InterpolativeDecoder* decoder) const = 0;
  virtual std::unique_ptr<Merger> NewMerger() const = 0;
  // Appends the list of one document; false, appending nothing, when the
  // header cannot hold doc.
  virtual bool EncodeSingleDoc(LocalDocId doc, const DocumentProto_Token& token,
                               std::string* out) const = 0;
  // Sets size_bytes, doc_count and attachment_bits of the list at data;
  // false, leaving stats unchanged, when the list is damaged.
  virtual bool FillStats(const char* data, const char* end,
                         InvertedIndexStatsProto_PostingList* stats) const = 0;
};

std::unique_ptr<PostingListFormat> MakeGammaHeaderPostingListFormat(
    std::unique_ptr<TokenAttachment> attachment);
// Widths above 32 come only from damaged descriptors: code 2.
common::StatusOr<std::unique_ptr<PostingListFormat>> MakeFixedHeaderPostingListFormat(
    uint32_t width, std::unique_ptr<TokenAttachment> attachment);

// Turns posting lists written back to back into one; a single list comes
// back unchanged.
common::StatusOr<std::string> MergePostingLists(const PostingListFormat& format,
                                                const std::string& data);

// A term value starts with the set of its tiles (TileId + 1) and, per tile,
// the set of its sections (SectionId + 1), then the pieces' lists.
struct TermValuePiece {
  std::string posting_list;
  SectionId section;
  TileId tile;
};
struct TileSection {
  TileId tile;
  SectionId section;
};
// out = the header and the lists, sorted by tile, section and bytes; empty
// when the pieces cannot be coded (a pair twice, a negative section).
void EncodeTermValue(std::vector<TermValuePiece> pieces, std::string* out);
// The (tile, section) pairs of the header at data; the first byte after the
// header, or null when it is damaged.
const char* DecodeTermValueHeader(const char* data, const char* end, std::vector<TileSection>* out);
// Whether a pair of the header satisfies the predicate (false when damaged).
bool TermValueHeaderContains(const char* data, const char* end,
                             const std::function<bool(TileId, SectionId)>& predicate);

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_INDEX_POSTING_LIST_FORMAT_H_
