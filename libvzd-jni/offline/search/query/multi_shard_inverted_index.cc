/*
 * Makes several shard indexes answer as one. An iterator lookup asks the shards in order, collects
 * their matches locally, then groups them by section name and chains the iterators, so the
 * caller's output is written only after each shard has answered. GetTermDocs skips the grouping
 * and passes one TermDocs through the shards in turn. Single documents are routed by the shard
 * number in the DocId.
 */
#include "offline/search/query/multi_shard_inverted_index.h"

#include <map>
#include <string>
#include <utility>

namespace carmo_vzd_offline {
namespace search {
namespace {

using Match = InvertedIndex::Match;

// Joins the matches of all shards, gathered in shard order, per section.
void MergeShardMatches(std::vector<Match> gathered, std::vector<Match>* out) {
  // The ordered map gives the name order of the output, whatever order a shard names its sections
  // in. Within a section the iterators keep the order of gathering, which is shard order; as the
  // shard number fills the top bits of a DocId, the chained lists ascend.
  std::map<std::string, std::vector<std::unique_ptr<TermDocIterator>>> by_section;
  for (Match& m : gathered) by_section[m.section].push_back(std::move(m.iterator));
  for (auto& section : by_section) {
    std::vector<std::unique_ptr<TermDocIterator>>& iterators = section.second;
    // A section found in one shard keeps its own iterator and needs no sequence around it. The
    // vector is never empty here, since an entry is created only together with a push.
    std::unique_ptr<TermDocIterator> iterator =
        iterators.size() == 1 ? std::move(iterators[0])
                              : MakeSequenceDocIterator(std::move(iterators), "");
    out->push_back({section.first, std::move(iterator)});
  }
}

// Moves the matches over; from keeps its size, but its iterators are null afterwards.
void Append(std::vector<Match>* from, std::vector<Match>* to) {
  for (Match& m : *from) to->push_back(std::move(m));
}

class MultiShardInvertedIndex : public InvertedIndex {
 public:
  explicit MultiShardInvertedIndex(std::vector<std::unique_ptr<InvertedIndex>> shards)
      : shards_(std::move(shards)) {}

  bool GetTermIterators(const std::string& term, const std::vector<std::string>& sections,
                        std::vector<Match>* out) const override {
    return Gather(out, [&](const InvertedIndex& shard, std::vector<Match>* one) {
      return shard.GetTermIterators(term, sections, one);
    });
  }

  bool GetPrefixIterators(const std::string& prefix, const std::vector<std::string>& sections,
                          std::vector<Match>* out) const override {
    return Gather(out, [&](const InvertedIndex& shard, std::vector<Match>* one) {
      return shard.GetPrefixIterators(prefix, sections, one);
    });
  }

  bool GetTermAndPrefixIterators(const std::string& term, const std::string& prefix,
                                 const std::vector<std::string>& sections,
                                 std::vector<Match>* term_out,
                                 std::vector<Match>* prefix_out) const override {
    // Each shard fills two lists, which Gather cannot carry, so its steps are repeated here. Both
    // outputs are written only after the loop, so a failure leaves both untouched.
    std::vector<Match> terms, prefixes;
    for (const auto& shard : shards_) {
      std::vector<Match> one_term, one_prefix;
      if (!shard->GetTermAndPrefixIterators(term, prefix, sections, &one_term, &one_prefix)) {
        return false;
      }
      Append(&one_term, &terms);
      Append(&one_prefix, &prefixes);
    }
    MergeShardMatches(std::move(terms), term_out);
    MergeShardMatches(std::move(prefixes), prefix_out);
    return true;
  }

  // Each shard gets out directly, in shard order and without a local copy, so after false the
  // content of out must not be used.
  bool GetTermDocs(const std::string& term, const std::string& section, TermDocs* out) const override {
    for (const auto& shard : shards_) {
      if (!shard->GetTermDocs(term, section, out)) return false;
    }
    return true;
  }

  size_t term_docs_shards() const override { return shards_.size(); }

  bool GetShardTermDocs(size_t shard, const std::string& term, const std::string& section,
                        TermDocs* out) const override {
    // A shard number past the end counts as a shard without the term: true, with out untouched.
    // The || also keeps shards_ from being indexed out of range.
    return shard >= shards_.size() || shards_[shard]->GetTermDocs(term, section, out);
  }

  DocumentProto GetDocument(DocId doc) const override {
    // The top 16 bits pick the shard: 0x0001000000000003 goes to shard 1. The shard gets the whole
    // DocId, with the shard bits still in it.
    const size_t shard = static_cast<size_t>(doc >> 48);
    if (shard >= shards_.size()) return DocumentProto();
    return shards_[shard]->GetDocument(doc);
  }

  void AddStats(InvertedIndexStats* stats) const override {
    for (const auto& shard : shards_) shard->AddStats(stats);
  }

 private:
  // One lookup on every shard, merged; false at the first shard that fails.
  template <typename Lookup>
  bool Gather(std::vector<Match>* out, const Lookup& lookup) const {
    // With no shards the loop does not run and the lookup succeeds without matches.
    std::vector<Match> gathered;
    for (const auto& shard : shards_) {
      std::vector<Match> one;
      if (!lookup(*shard, &one)) return false;
      Append(&one, &gathered);
    }
    MergeShardMatches(std::move(gathered), out);
    return true;
  }

  std::vector<std::unique_ptr<InvertedIndex>> shards_;
};

}  // namespace

// Takes ownership of the shards, none of which may be null, as the lookups dereference them
// unchecked. The vector must follow the shard numbers in the DocIds: GetDocument indexes by that
// number, and joined lists ascend only in that order.
std::unique_ptr<InvertedIndex> MakeMultiShardInvertedIndex(
    std::vector<std::unique_ptr<InvertedIndex>> shards) {
  return std::make_unique<MultiShardInvertedIndex>(std::move(shards));
}

}  // namespace search
}  // namespace carmo_vzd_offline
