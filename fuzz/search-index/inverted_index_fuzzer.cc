// Arbitrary bytes as a stored index file: every lookup with the terms of the
// seeds, iterators and in-place term walks a bounded number of steps,
// documents and statistics. Matching DocIds ascend and carry the index's
// shard; the in-place walks give the documents of the term iterators.
#include <stddef.h>
#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "offline/common/io/string_reader.h"
#include "offline/search/index/inverted_index.h"

namespace {

using carmo_vzd_offline::search::DocId;
using carmo_vzd_offline::search::DocumentProto_Token;
using carmo_vzd_offline::search::InvertedIndex;
using carmo_vzd_offline::search::InvertedIndexStats;
using carmo_vzd_offline::search::TermDocs;

constexpr uint16_t kShard = 3;
constexpr int kMaxSteps = 512;

void Walk(std::vector<InvertedIndex::Match>* matches) {
  for (InvertedIndex::Match& m : *matches) {
    DocId previous = 0;
    for (int step = 0; step < kMaxSteps && !m.iterator->done(); ++step, m.iterator->Next()) {
      const DocId doc = m.iterator->doc_id();
      if ((doc >> 48) != kShard || (step > 0 && doc <= previous)) __builtin_trap();
      previous = doc;
      DocumentProto_Token token;
      m.iterator->GetToken(&token);
    }
    m.iterator->CloneTerm()->SkipTo(previous + 7);
  }
  matches->clear();
}

// The documents of one term in one section, read in place: they ascend,
// carry the shard, and are those the base class finds through the term
// iterators, through the same steps and skips.
void WalkTermDocs(const InvertedIndex& index, const std::string& term, const std::string& section) {
  TermDocs docs;
  if (!index.GetTermDocs(term, section, &docs)) return;
  TermDocs general;
  if (!index.InvertedIndex::GetTermDocs(term, section, &general) || general.present() != docs.present()) {
    __builtin_trap();
  }
  // After a step the document is past the one before; after a skip, at or
  // past both it and the target.
  DocId previous = 0;
  DocId target = 0;
  docs.Start();
  general.Start();
  for (int step = 0; step < kMaxSteps && !docs.done(); ++step) {
    const DocId doc = docs.doc_id();
    if ((doc >> 48) != kShard || doc < target || (target == 0 && step > 0 && doc <= previous)) __builtin_trap();
    if (general.done() || general.doc_id() != doc) __builtin_trap();
    previous = doc;
    target = 0;
    if (step % 2 == 1) {
      // Skips to where it is, just past it, further on, early in the next
      // tile and to the same number in a later tile.
      const DocId next_tile = (doc >> 32 << 32) + (DocId{1} << 32);
      const DocId targets[] = {doc, doc + 1, doc + 5, next_tile + 1, next_tile + 3, doc + (DocId{1} << 32)};
      target = targets[(step / 2) % 6];
      docs.SkipTo(target);
      general.SkipTo(target);
    } else {
      docs.Next();
      general.Next();
    }
  }
  if (docs.done() && !general.done()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto index = carmo_vzd_offline::search::MakeInvertedIndexFromReader(
      kShard, std::make_unique<carmo_vzd_offline::common::StringReader>(std::make_unique<StringDataMemBlock>(
                  std::string(reinterpret_cast<const char*>(data), size))));
  if (!index.ok()) return 0;
  const std::string terms[] = {"", "a", "ab", "abc", "abd", "main", "ma", "oak"};
  const std::vector<std::string> section_lists[] = {{}, {"street"}, {"name", "x"}};
  std::vector<InvertedIndex::Match> out, more;
  for (const std::vector<std::string>& sections : section_lists) {
    for (const std::string& term : terms) {
      (*index)->GetTermIterators(term, sections, &out);
      Walk(&out);
      (*index)->GetPrefixIterators(term, sections, &out);
      Walk(&out);
      (*index)->GetTermAndPrefixIterators(term, term, sections, &out, &more);
      Walk(&out);
      Walk(&more);
      (*index)->GetTermAndPrefixIterators(term, "a", sections, &out, &more);
      Walk(&out);
      Walk(&more);
      for (const std::string& section : sections) WalkTermDocs(**index, term, section);
    }
  }
  const DocId doc = static_cast<DocId>(kShard) << 48 | static_cast<DocId>(1) << 32 | 4;
  (*index)->GetDocument(doc);
  (*index)->GetDocument(doc - 3);
  InvertedIndexStats stats;
  (*index)->AddStats(&stats);
  return 0;
}
