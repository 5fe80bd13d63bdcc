// Token attachments: what a posting list carries per document after its
// document set, in the same bit stream (a hit rank, relation values, or
// nothing). Attachments are immutable and shared by every list of a tile;
// decoders belong to one term iterator, mergers to one posting-list merger.
#ifndef VZD_OFFLINE_SEARCH_INDEX_TOKEN_ATTACHMENT_H_
#define VZD_OFFLINE_SEARCH_INDEX_TOKEN_ATTACHMENT_H_

#include <stdint.h>

#include <memory>

#include "offline/common/status.h"
#include "offline/search/index/bit_stream.h"
#include "offline/search/index/interpolative.h"

namespace carmo_vzd_offline {
namespace search {

class DocumentProto_Token;

class TokenAttachment {
 public:
  class Decoder {
   public:
    virtual ~Decoder() = default;
    // Fills token with the attachment of the document of this rank (from 0)
    // within its list.
    virtual void Decode(uint32_t rank, DocumentProto_Token* token) = 0;
  };

  class Merger {
   public:
    virtual ~Merger() = default;
    // Takes the section at reader of a list whose documents are docs; the
    // first byte past the section, or null when the section is damaged.
    virtual const char* Add(const BitReader& reader, DocRangeSet* docs) = 0;
    // Writes the section of the merged list, whose documents are all_docs,
    // and empties the merger. On error the merger keeps what it holds.
    virtual common::Status Encode(DocRangeSet* all_docs, BitEncoder* encoder) = 0;
  };

  virtual ~TokenAttachment() = default;
  // A decoder of the section at reader of a list of count documents.
  virtual std::unique_ptr<Decoder> NewDecoder(const BitReader& reader, uint32_t count) const = 0;
  // Writes the section of a one-document list.
  virtual void EncodeToken(const DocumentProto_Token& token, BitEncoder* encoder) const = 0;
  // The reader just past the section; a failed reader when it is damaged.
  virtual BitReader SkipAttachments(const BitReader& reader, uint32_t count) const = 0;
  virtual std::unique_ptr<Merger> NewMerger() const = 0;
};

// Posting lists that carry documents only: an empty section.
std::unique_ptr<TokenAttachment> MakeEmptyTokenAttachment();

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_INDEX_TOKEN_ATTACHMENT_H_
