#include "offline/search/index/name_attachment.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "offline/search/index/hit_rank_coder.h"
#include "offline/search/index/index_ids.h"
#include "offline/search/proto/search_internal_protos.sx.h"
#include "quality/scoring/viewport/viewport_math.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

const Interpolative::GammaHeader kRanksHeader;

// Every document of the list has code 0: the hit rank is min_rank itself.
class ConstDecoder : public TokenAttachment::Decoder {
 public:
  explicit ConstDecoder(float value) : value_(value) {}
  void Decode(uint32_t, DocumentProto_Token* token) override {
    token->mutable_name_attachment()->set_hit_rank(value_);
  }

 private:
  float value_;
};

class MinFixedDecoder : public TokenAttachment::Decoder {
 public:
  MinFixedDecoder(const BitReader& ranks, const BitReader& codes, const MinFixedHitRankCoder* coder)
      : ranks_(ranks), codes_(codes), coder_(coder) {
    decoder_.Start(ranks_, kRanksHeader);
    last_rank_ = decoder_.value();
  }

  // Ranks asked in increasing order cost one pass over the ranks set;
  // asking backwards starts it again.
  void Decode(uint32_t rank, DocumentProto_Token* token) override {
    const uint32_t t = rank + 1;
    if (t < last_rank_) decoder_.Start(ranks_, kRanksHeader);
    decoder_.SkipTo(t);
    last_rank_ = t;
    float hit_rank = coder_->min_rank();
    if (!decoder_.Done() && decoder_.value() == t) {
      BitReader codes = codes_;
      codes.Skip(uint64_t{decoder_.index()} * static_cast<uint64_t>(coder_->bits()));
      const uint32_t stored = codes.ReadBits(coder_->bits());
      if (codes.ok()) hit_rank = coder_->Decode(stored + 1);
    }
    token->mutable_name_attachment()->set_hit_rank(hit_rank);
  }

 private:
  BitReader ranks_;
  BitReader codes_;
  const MinFixedHitRankCoder* coder_;
  InterpolativeDecoder decoder_;
  uint32_t last_rank_ = 0;
};

class MinFixedMerger : public TokenAttachment::Merger {
 public:
  explicit MinFixedMerger(int bits) : bits_(bits) {}

  const char* Add(const BitReader& reader, DocRangeSet* docs) override {
    BitReader r = reader;
    const uint32_t flag = r.ReadBits(1);
    if (!r.ok()) return nullptr;
    if (flag == 0) return r.EndPosition();
    const size_t old_size = entries_.size();
    if (!AddEntries(r, docs)) {
      entries_.resize(old_size);
      return nullptr;
    }
    if (entries_.size() == old_size) return codes_end_;
    if (old_size > 0 && entries_[old_size].doc > entries_[old_size - 1].doc) {
      segment_ends_.back() = entries_.size();
    } else {
      segment_ends_.push_back(entries_.size());
    }
    return codes_end_;
  }

  common::Status Encode(DocRangeSet* all_docs, BitEncoder* encoder) override {
    if (entries_.empty()) {
      encoder->Write(0, 1);
      return common::Status();
    }
    std::vector<Entry> merged = entries_;
    if (segment_ends_.size() > 1) {
      // Entries of one document from several lists keep the largest code.
      std::stable_sort(merged.begin(), merged.end(),
                       [](const Entry& a, const Entry& b) { return a.doc < b.doc; });
      size_t out = 0;
      for (const Entry& e : merged) {
        if (out > 0 && merged[out - 1].doc == e.doc) {
          merged[out - 1].code = std::max(merged[out - 1].code, e.code);
        } else {
          merged[out++] = e;
        }
      }
      merged.resize(out);
    }
    const std::vector<uint64_t>& ranks = all_docs->ComputeRanks();
    const std::vector<DocRange>& ranges = all_docs->ranges();
    std::vector<DocRange> rank_runs;
    BitEncoder codes;
    size_t k = 0;
    for (const Entry& e : merged) {
      while (k < ranges.size() && e.doc >= ranges[k].end()) ++k;
      if (k == ranges.size() || e.doc < ranges[k].start) return common::Status(common::kUnknown, 0);
      const uint32_t rank = static_cast<uint32_t>(ranks[k] + (e.doc - ranges[k].start) + 1);
      if (!rank_runs.empty() && rank_runs.back().end() == rank) {
        ++rank_runs.back().length;
      } else {
        rank_runs.push_back({rank, 1});
      }
      codes.Write(e.code, bits_);
    }
    encoder->Write(1, 1);
    VZD_RETURN_IF_ERROR(EncodeRunSet(kRanksHeader, rank_runs, encoder));
    encoder->Append(codes);
    entries_.clear();
    segment_ends_.clear();
    return common::Status();
  }

 private:
  struct Entry {
    LocalDocId doc;
    uint32_t code;
  };

  // Reads the ranks set and the codes after the flag; false when damaged.
  bool AddEntries(const BitReader& reader, DocRangeSet* docs) {
    const std::vector<uint64_t>& ranks = docs->ComputeRanks();
    const std::vector<DocRange>& ranges = docs->ranges();
    const uint64_t doc_count = docs->size();
    InterpolativeDecoder d;
    d.Start(reader, kRanksHeader);
    const size_t first_new = entries_.size();
    while (!d.Done()) {
      uint32_t a, m;
      d.NextRun(&a, &m);
      if (d.corrupt() || a == 0 || uint64_t{a} - 1 + m > doc_count) return false;
      if (entries_.size() + m > kMaxMergedNameCodes) return false;
      // The document of rank a - 1, then the m - 1 that follow it.
      size_t k = static_cast<size_t>(std::upper_bound(ranks.begin(), ranks.end(), uint64_t{a} - 1) -
                                     ranks.begin()) - 1;
      uint64_t offset = a - 1 - ranks[k];
      for (uint32_t left = m; left > 0; --left) {
        if (offset == ranges[k].length) {
          ++k;
          offset = 0;
        }
        entries_.push_back({static_cast<LocalDocId>(ranges[k].start + offset), 0});
        ++offset;
      }
    }
    if (d.corrupt()) return false;
    BitReader codes = d.reader();
    for (size_t e = first_new; e < entries_.size(); ++e) entries_[e].code = codes.ReadBits(bits_);
    if (!codes.ok()) return false;
    codes_end_ = codes.EndPosition();
    return true;
  }

  int bits_;
  std::vector<Entry> entries_;
  std::vector<size_t> segment_ends_;  // each segment increases by document
  const char* codes_end_ = nullptr;
};

class MinFixedNameAttachment : public TokenAttachment {
 public:
  explicit MinFixedNameAttachment(MinFixedHitRankCoder coder) : coder_(std::move(coder)) {}

  std::unique_ptr<Decoder> NewDecoder(const BitReader& reader, uint32_t) const override {
    BitReader r = reader;
    if (r.ReadBits(1) == 0 || !r.ok()) return std::make_unique<ConstDecoder>(coder_.min_rank());
    InterpolativeDecoder end;
    end.Start(r, kRanksHeader);
    end.SkipRange();
    return std::make_unique<MinFixedDecoder>(r, end.reader(), &coder_);
  }

  void EncodeToken(const DocumentProto_Token& token, BitEncoder* encoder) const override {
    const uint32_t code = coder_.Code(Clamp01(token.name_attachment().hit_rank()));
    if (code == 0) {
      encoder->Write(0, 1);
      return;
    }
    encoder->Write(1, 1);
    encoder->WriteGamma(1);  // the ranks set {1}
    encoder->WriteGamma(1);
    encoder->Write(code - 1, coder_.bits());
  }

  BitReader SkipAttachments(const BitReader& reader, uint32_t) const override {
    BitReader r = reader;
    if (r.ReadBits(1) == 0) return r;
    InterpolativeDecoder set;
    set.Start(r, kRanksHeader);
    const uint32_t coded = set.count();
    set.SkipRange();
    BitReader after = set.reader();
    if (set.corrupt()) after.Fail();
    after.Skip(uint64_t{coded} * static_cast<uint64_t>(coder_.bits()));
    return after;
  }

  std::unique_ptr<Merger> NewMerger() const override {
    return std::make_unique<MinFixedMerger>(coder_.bits());
  }

 private:
  MinFixedHitRankCoder coder_;
};

}  // namespace

common::StatusOr<std::unique_ptr<TokenAttachment>> MakeMinFixedNameAttachment(
    const HitRankEncodingProto_MinFixed& params) {
  VZD_ASSIGN_OR_RETURN(MinFixedHitRankCoder coder, MinFixedHitRankCoder::Create(params));
  return std::unique_ptr<TokenAttachment>(std::make_unique<MinFixedNameAttachment>(std::move(coder)));
}

}  // namespace search
}  // namespace carmo_vzd_offline
