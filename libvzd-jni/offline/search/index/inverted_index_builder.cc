/*
 * Collects posting lists per term into trie values and ends the file with its descriptor. The
 * outer builder passes lists on to the inner one, which holds them until the term changes or
 * Finish comes, then encodes them as one value and adds it to the trie. Blobs skip that buffer and
 * go to the output at once. Trie, blobs and descriptor share one WriteTracker, whose position
 * gives the blob offsets.
 */
#include "offline/search/index/inverted_index_builder.h"

#include <string>
#include <utility>
#include <vector>

#include "offline/common/compression/compression.h"
#include "offline/search/index/block_trie.h"
#include "offline/search/index/length_suffixed_block.h"
#include "offline/search/index/posting_list_format.h"
#include "offline/search/index/write_tracker.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

common::Status Damaged() { return common::Status(common::kUnknown, 0); }

// Groups each term's posting lists into its term value.
class TrieInvertedIndexBuilder : public InvertedIndexBuilder {
 public:
  TrieInvertedIndexBuilder(std::unique_ptr<TrieBuilder> trie, WriteTracker* tracker)
      : trie_(std::move(trie)), tracker_(tracker) {}

  common::Status AddPostingList(const std::string& term, TileId tile, SectionId section,
                                const char* data, size_t size) override {
    if (term != term_) {
      // An error in a term's lists thus surfaces only at the next term's first list or in Finish,
      // not in the call that brought the bad list.
      if (!pending_.empty()) VZD_RETURN_IF_ERROR(FlushTerm());
      term_ = term;
    }
    // The bytes are copied, so the caller may reuse its buffer after the call.
    pending_.push_back({std::string(data, size), section, tile});
    return common::Status();
  }

  common::Status Finish() override {
    if (!pending_.empty()) VZD_RETURN_IF_ERROR(FlushTerm());
    return trie_->Finish();
  }

  common::StatusOr<uint64_t> WriteBlob(const char* data, size_t size) override {
    const uint64_t offset = tracker_->position();
    VZD_RETURN_IF_ERROR(tracker_->Write(data, size));
    return offset;
  }

 private:
  common::Status FlushTerm() {
    value_.clear();
    EncodeTermValue(std::move(pending_), &value_);
    // A moved-from vector is valid but its contents are unspecified; clear makes it surely empty
    // for the next term.
    pending_.clear();
    // An empty value is how a failed encoding shows, for instance when a term has the same tile
    // and section twice.
    if (value_.empty()) return Damaged();
    return trie_->Add(term_, value_.data(), value_.size());
  }

  std::unique_ptr<TrieBuilder> trie_;
  WriteTracker* tracker_;
  std::string term_;
  std::vector<TermValuePiece> pending_;
  std::string value_;
};

// Keeps the descriptor, records the blobs in it and writes it last.
class FooterInvertedIndexBuilder : public InvertedIndexBuilder {
 public:
  FooterInvertedIndexBuilder(const InvertedIndexDescriptorProto& descriptor,
                             std::unique_ptr<InvertedIndexBuilder> inner,
                             std::unique_ptr<WriteTracker> tracker)
      : descriptor_(descriptor), inner_(std::move(inner)), tracker_(std::move(tracker)) {}

  common::Status AddPostingList(const std::string& term, TileId tile, SectionId section,
                                const char* data, size_t size) override {
    return inner_->AddPostingList(term, tile, section, data, size);
  }

  common::Status Finish() override {
    // The trie must be complete first, since the descriptor has to be the last thing in the file.
    VZD_RETURN_IF_ERROR(inner_->Finish());
    return WriteLengthSuffixedBlock(descriptor_.SerializeAsString(), tracker_.get());
  }

  common::StatusOr<uint64_t> WriteBlob(const char* data, size_t size) override {
    InvertedIndexDescriptorProto_Format_Blob* blob = descriptor_.mutable_format()->add_blob();
    // Declared outside the branch because data may point into it until the write below is done.
    std::string compressed;
    if (!common::ZlibCompressLengthPrefixed(data, size, &compressed)) return Damaged();
    const bool smaller = compressed.size() < size;
    if (smaller) {
      data = compressed.data();
      size = compressed.size();
      blob->set_compressed(true);
    }
    VZD_ASSIGN_OR_RETURN(uint64_t offset, inner_->WriteBlob(data, size));
    blob->set_offset(static_cast<int64_t>(offset));
    // The stored length, which for a compressed blob is not the length passed in.
    blob->set_size(static_cast<int64_t>(size));
    return offset;
  }

 private:
  InvertedIndexDescriptorProto descriptor_;
  std::unique_ptr<InvertedIndexBuilder> inner_;
  std::unique_ptr<WriteTracker> tracker_;
};

}  // namespace

common::StatusOr<std::unique_ptr<InvertedIndexBuilder>> MakeInvertedIndexBuilder(
    const InvertedIndexDescriptorProto& descriptor, common::Writer* output,
    uint64_t trie_block_size) {
  auto tracker = std::make_unique<WriteTracker>(output);
  if (!descriptor.format().block_trie()) return Damaged();
  auto trie = std::make_unique<BlockTrieBuilder>(tracker.get(), trie_block_size);
  auto inner = std::make_unique<TrieInvertedIndexBuilder>(std::move(trie), tracker.get());
  // Moving the unique_ptr leaves the tracker at the same address, so the raw pointers already
  // given to the trie and the inner builder stay valid.
  std::unique_ptr<InvertedIndexBuilder> chain = std::make_unique<FooterInvertedIndexBuilder>(
      descriptor, std::move(inner), std::move(tracker));
  return chain;
}

}  // namespace search
}  // namespace carmo_vzd_offline
