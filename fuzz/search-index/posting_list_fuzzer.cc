// Arbitrary bytes as posting lists of every kind. The first byte picks the
// header (gamma or a fixed width) and the attachment (none, name codes of
// some width, relation values); the rest is the data, read as a list to
// iterate (with skips and token decoding), skip, measure and merge, and as a
// term-value header.
#include <stddef.h>
#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "offline/search/index/name_attachment.h"
#include "offline/search/index/posting_list_format.h"
#include "offline/search/index/rel_token_attachment.h"
#include "offline/search/proto/search_internal_protos.sx.h"

namespace {

using carmo_vzd_offline::search::DocId;
using carmo_vzd_offline::search::DocumentProto_Token;
using carmo_vzd_offline::search::HitRankEncodingProto_MinFixed;
using carmo_vzd_offline::search::InvertedIndexStatsProto_PostingList;
using carmo_vzd_offline::search::PostingListFormat;
using carmo_vzd_offline::search::TileSection;
using carmo_vzd_offline::search::TokenAttachment;

// Bounds the walk: a few bytes can code billions of documents.
constexpr int kMaxSteps = 4096;

std::unique_ptr<PostingListFormat> MakeFormat(uint8_t selector) {
  std::unique_ptr<TokenAttachment> attachment;
  switch (selector & 3) {
    case 0:
      attachment = carmo_vzd_offline::search::MakeEmptyTokenAttachment();
      break;
    case 1:
    case 2: {
      HitRankEncodingProto_MinFixed params;
      params.set_num_bits((selector >> 2) & 7);
      attachment = std::move(carmo_vzd_offline::search::MakeMinFixedNameAttachment(params).value());
      break;
    }
    default:
      attachment = carmo_vzd_offline::search::MakeRelTokenAttachment();
  }
  if ((selector & 0x80) == 0) {
    return carmo_vzd_offline::search::MakeGammaHeaderPostingListFormat(std::move(attachment));
  }
  static const uint32_t kWidths[] = {32, 8, 16, 24};
  auto fixed = carmo_vzd_offline::search::MakeFixedHeaderPostingListFormat(
      kWidths[(selector >> 5) & 3], std::move(attachment));
  return std::move(fixed.value());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::unique_ptr<PostingListFormat> format = MakeFormat(data[0]);
  const std::string list(reinterpret_cast<const char*>(data + 1), size - 1);
  const char* begin = list.data();
  const char* end = begin + list.size();

  format->SkipPostingList(begin, end);
  InvertedIndexStatsProto_PostingList stats;
  format->FillStats(begin, end, &stats);

  auto it = format->NewTermIterator(0x10005, std::make_shared<StringDataMemBlock>(list));
  it->EstimatedCost();
  DocId previous = 0;
  uint32_t skip = 1;
  for (int step = 0; step < kMaxSteps && !it->done(); ++step) {
    if (step > 0 && it->doc_id() <= previous) __builtin_trap();
    previous = it->doc_id();
    DocumentProto_Token token;
    it->GetToken(&token);
    if (step % 3 == 2) {
      skip = skip * 5 + static_cast<uint8_t>(list[step % list.size()]);
      it->SkipTo(it->doc_id() + skip);
    } else {
      it->Next();
    }
  }
  auto clone = it->CloneTerm();
  clone->SkipTo(static_cast<DocId>(0x10005) << 32 | 0xFFFFFFF0u);

  // Drained by runs from the start: the runs ascend and begin with the
  // documents that steps give.
  auto stepped = it->CloneTerm();
  auto drained = it->CloneTerm();
  std::vector<DocId> first_docs;
  DocId run_end = 0;
  drained->DrainRuns([&](DocId first, uint64_t count) {
    if (count == 0 || first < run_end) __builtin_trap();
    run_end = first + count;
    for (uint64_t k = 0; k < count && first_docs.size() < kMaxSteps; ++k) first_docs.push_back(first + k);
  });
  if (!drained->done()) __builtin_trap();
  for (DocId doc : first_docs) {
    if (stepped->done() || stepped->doc_id() != doc) __builtin_trap();
    stepped->Next();
  }
  if (first_docs.size() < kMaxSteps && !stepped->done()) __builtin_trap();

  carmo_vzd_offline::search::MergePostingLists(*format, list);
  carmo_vzd_offline::search::MergePostingLists(*format, list + list);

  std::vector<TileSection> pairs;
  carmo_vzd_offline::search::DecodeTermValueHeader(begin, end, &pairs);
  return 0;
}
