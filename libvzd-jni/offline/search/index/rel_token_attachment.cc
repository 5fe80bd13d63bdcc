/*
 * Codes, decodes and merges the sections of relation values. Readers of a section go through
 * FindTriples, which bounds it, and then NextTriple; writers collect triples in a string and hand
 * it to WriteSection, since the length comes first. When lists are merged, ranks of each input
 * list are turned into documents and, once all lists are in, into ranks of the merged list.
 */
#include "offline/search/index/rel_token_attachment.h"

#include <map>
#include <string>

#include "offline/search/index/prefix_varint.h"
#include "offline/search/proto/search_internal_protos.sx.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

struct Triple {
  uint32_t first_rank;
  uint32_t count;
  uint32_t value;
};

// The triple bytes of the section at reader: [*begin, *end). False when the
// section does not fit in the buffer.
bool FindTriples(const BitReader& reader, const char** begin, const char** end) {
  if (!reader.ok()) return false;
  uint32_t length = 0;
  const char* p = PrefixVarint::Parse32WithLimit(reader.EndPosition(), reader.end(), &length);
  // Comparing with the bytes left, before p + length is formed, keeps a damaged length from giving
  // a pointer past the buffer.
  if (p == nullptr || length > static_cast<size_t>(reader.end() - p)) return false;
  *begin = p;
  *end = p + length;
  return true;
}

// Reads the triple at *p; false at the end of the bytes or on a cut triple.
bool NextTriple(const char** p, const char* end, Triple* t) {
  // *p moves only after all three numbers are read, so a cut triple leaves the position as it was,
  // though *t may be partly overwritten.
  const char* q = PrefixVarint::Parse32WithLimit(*p, end, &t->first_rank);
  if (q != nullptr) q = PrefixVarint::Parse32WithLimit(q, end, &t->count);
  if (q != nullptr) q = PrefixVarint::Parse32WithLimit(q, end, &t->value);
  if (q == nullptr) return false;
  *p = q;
  return true;
}

// With no triples this still writes the length 0, so that a reader can step over the section.
void WriteSection(const std::string& triples, BitEncoder* encoder) {
  encoder->Write(0, encoder->BitsToByteBoundary());
  std::string section;
  PrefixVarint::Append32(&section, static_cast<uint32_t>(triples.size()));
  section += triples;
  // The cast keeps bytes from 0x80 up from being sign-extended where char is signed.
  for (char c : section) encoder->Write(static_cast<uint8_t>(c), 8);
}

// Points into the reader's buffer, which must outlive the decoder.
class RelTokenAttachmentDecoder : public TokenAttachment::Decoder {
 public:
  RelTokenAttachmentDecoder(const char* begin, const char* end) : begin_(begin), end_(end) {}
  void Decode(uint32_t rank, DocumentProto_Token* token) override {
    const char* p = begin_;
    Triple t;
    // Scans from the start for every rank, as merged triples are ordered by value, not by rank;
    // several may match one document.
    while (NextTriple(&p, end_, &t)) {
      // Subtracting avoids first_rank + count, which could wrap; the first test keeps the
      // difference from going below zero. First 5 and count 3 match ranks 5, 6 and 7.
      if (t.first_rank <= rank && rank - t.first_rank < t.count) {
        token->mutable_rel_attachment()->add_value(t.value);
      }
    }
  }

 private:
  const char* begin_;
  const char* end_;
};

// Add is called for the input lists, then Encode writes the result and empties the merger.
class MergerImpl : public TokenAttachment::Merger {
 public:
  const char* Add(const BitReader& reader, DocRangeSet* docs) override {
    const char* begin;
    const char* end;
    if (!FindTriples(reader, &begin, &end)) return nullptr;
    Triple t;
    // Testing for the end here leaves a false NextTriple to mean damage only.
    while (begin < end) {
      // A cut triple, or ranks past the list's documents, are damage.
      if (!NextTriple(&begin, end, &t)) return nullptr;
      DocRangeSet& carriers = docs_by_value_[t.value];
      const size_t before = carriers.ranges().size();
      if (!docs->AddRankRange(t.first_rank, t.count, &carriers)) return nullptr;
      held_ranges_ += carriers.ranges().size() - before;
      if (held_ranges_ > kMaxHeldRanges) return nullptr;
    }
    return end;
  }

  common::Status Encode(DocRangeSet* all_docs, BitEncoder* encoder) override {
    all_docs->ComputeRanks();
    std::string triples;
    for (auto& entry : docs_by_value_) {
      DocRangeSet& docs = entry.second;
      if (!docs.normalized()) docs.Normalize();
      for (const DocRange& r : docs.ranges()) {
        // Only the start is looked up; the length carries over. This needs all_docs to hold every
        // document of the range, so that their ranks are consecutive.
        PrefixVarint::Append32(&triples, static_cast<uint32_t>(all_docs->RankOf(r.start)));
        PrefixVarint::Append32(&triples, r.length);
        PrefixVarint::Append32(&triples, entry.first);
      }
    }
    WriteSection(triples, encoder);
    docs_by_value_.clear();
    held_ranges_ = 0;
    return common::Status();
  }

 private:
  // Triples that each cover many ranges of a list could otherwise make a
  // merge hold ranges out of proportion to its input.
  static constexpr size_t kMaxHeldRanges = size_t{1} << 22;

  std::map<uint32_t, DocRangeSet> docs_by_value_;
  // Ranges held in all sets of docs_by_value_ together.
  size_t held_ranges_ = 0;
};

class RelTokenAttachmentImpl : public RelTokenAttachment {
 public:
  std::unique_ptr<Decoder> NewDecoder(const BitReader& reader, uint32_t) const override {
    const char* begin = nullptr;
    const char* end = nullptr;
    // A damaged section yields a decoder that adds no values; no error is reported here.
    if (!FindTriples(reader, &begin, &end)) begin = end = nullptr;
    return std::make_unique<RelTokenAttachmentDecoder>(begin, end);
  }

  // The token stands for a single document, hence rank 0 and count 1. Values 9 and 300 give 00 01
  // 09 00 01 AC 04, behind the length 7.
  void EncodeToken(const DocumentProto_Token& token, BitEncoder* encoder) const override {
    std::string triples;
    for (uint32_t value : token.rel_attachment().value()) {
      PrefixVarint::Append32(&triples, 0);
      PrefixVarint::Append32(&triples, 1);
      PrefixVarint::Append32(&triples, value);
    }
    WriteSection(triples, encoder);
  }

  // The section tells its own length, so the document count is not needed. Damage is reported
  // through a failed copy of the reader.
  BitReader SkipAttachments(const BitReader& reader, uint32_t) const override {
    const char* begin;
    const char* end;
    if (!FindTriples(reader, &begin, &end)) {
      BitReader failed = reader;
      failed.Fail();
      return failed;
    }
    return BitReader(end, reader.end());
  }

  std::unique_ptr<Merger> NewMerger() const override { return std::make_unique<MergerImpl>(); }
};

}  // namespace

std::unique_ptr<RelTokenAttachment> MakeRelTokenAttachment() {
  return std::make_unique<RelTokenAttachmentImpl>();
}

}  // namespace search
}  // namespace carmo_vzd_offline
