/*
 * Implements attachments for lists that carry documents only: the section takes no bits, so
 * encoding writes nothing, decoding leaves the token as it was and merging keeps no state.
 */
#include "offline/search/index/token_attachment.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

class EmptyDecoderImpl : public TokenAttachment::Decoder {
 public:
  void Decode(uint32_t, DocumentProto_Token*) override {}
};

class EmptyMergerImpl : public TokenAttachment::Merger {
 public:
  // The empty section ends where it starts; a reader that had already failed is still reported as
  // damage, with null.
  const char* Add(const BitReader& reader, DocRangeSet*) override {
    return reader.ok() ? reader.EndPosition() : nullptr;
  }
  common::Status Encode(DocRangeSet*, BitEncoder*) override { return common::Status(); }
};

class EmptyTokenAttachmentImpl : public TokenAttachment {
 public:
  std::unique_ptr<Decoder> NewDecoder(const BitReader&, uint32_t) const override {
    return std::make_unique<EmptyDecoderImpl>();
  }
  void EncodeToken(const DocumentProto_Token&, BitEncoder*) const override {}
  BitReader SkipAttachments(const BitReader& reader, uint32_t) const override { return reader; }
  std::unique_ptr<Merger> NewMerger() const override { return std::make_unique<EmptyMergerImpl>(); }
};

}  // namespace

std::unique_ptr<TokenAttachment> MakeEmptyTokenAttachment() {
  return std::make_unique<EmptyTokenAttachmentImpl>();
}

}  // namespace search
}  // namespace carmo_vzd_offline
