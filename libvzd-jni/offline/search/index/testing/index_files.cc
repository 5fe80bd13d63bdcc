/*
 * Helpers that build index files in memory for tests, open them and turn their contents into
 * comparable values. BuildTestIndexFile encodes each posting with EncodeTestPostingList according
 * to its section's attachment type and feeds the lists to an index builder; OpenTestIndex reads
 * the resulting bytes. Failures come back as an empty string or a null pointer, so callers have to
 * check for those.
 */
#include "offline/search/index/testing/index_files.h"

#include <algorithm>
#include <utility>

#include "offline/common/encryption/aes_ctr.h"
#include "offline/common/io/string_reader.h"
#include "offline/search/index/inverted_index_builder.h"
#include "offline/search/index/length_suffixed_block.h"
#include "offline/search/index/name_attachment.h"
#include "offline/search/index/posting_list_format.h"
#include "offline/search/index/rel_token_attachment.h"
#include "offline/search/index/trie.h"

namespace carmo_vzd_offline {
namespace search {

InvertedIndexDescriptorProto MakeTestDescriptor(const std::vector<TestSection>& sections,
                                                int tile_count) {
  InvertedIndexDescriptorProto descriptor;
  descriptor.mutable_format()->set_block_trie(true);
  for (const TestSection& s : sections) {
    InvertedIndexDescriptorProto_Section* section = descriptor.add_section();
    section->set_name(s.name);
    if (!s.linked_section.empty()) section->set_linked_section(s.linked_section);
    section->set_attachment_type(s.attachment);
  }
  for (int i = 0; i < tile_count; ++i) {
    // The 3 bits must agree with the 3 in EncodeTestPostingList, or name attachments would be read
    // with another width than they were written with.
    descriptor.add_tile()->mutable_name_attachment_format()->mutable_min_fixed()->set_num_bits(3);
  }
  return descriptor;
}

// Encodes each document as a list of its own and merges them at the end. hit_ranks and related run
// parallel to docs and may be shorter: with three documents and one rank, the second and third get
// no rank.
std::string EncodeTestPostingList(AttachmentType attachment, const std::vector<LocalDocId>& docs,
                                  const std::vector<float>& hit_ranks,
                                  const std::vector<std::vector<uint32_t>>& related) {
  std::unique_ptr<TokenAttachment> coder;
  if (attachment == NAME_ATTACHMENT) {
    HitRankEncodingProto_MinFixed params;
    params.set_num_bits(3);
    coder = std::move(MakeMinFixedNameAttachment(params).value());
  } else if (attachment == REL_ATTACHMENT) {
    coder = MakeRelTokenAttachment();
  } else {
    coder = MakeEmptyTokenAttachment();
  }
  const std::unique_ptr<PostingListFormat> format = MakeGammaHeaderPostingListFormat(std::move(coder));
  std::string lists;
  for (size_t i = 0; i < docs.size(); ++i) {
    DocumentProto_Token token;
    if (i < hit_ranks.size()) token.mutable_name_attachment()->set_hit_rank(hit_ranks[i]);
    if (i < related.size()) {
      for (uint32_t value : related[i]) token.mutable_rel_attachment()->add_value(value);
    }
    if (!format->EncodeSingleDoc(docs[i], token, &lists)) return std::string();
  }
  common::StatusOr<std::string> merged = MergePostingLists(*format, lists);
  return merged.ok() ? std::move(merged).value() : std::string();
}

std::string BuildTestIndexFile(const InvertedIndexDescriptorProto& descriptor,
                               std::vector<TestPosting> postings, uint64_t trie_block_size) {
  // Callers may give postings in any order; they are sorted here by the trie's own order of terms.
  // The sort is stable, so postings of one term keep the order in which they were given, which
  // makes their tile and section order the caller's business.
  std::stable_sort(postings.begin(), postings.end(), [](const TestPosting& a, const TestPosting& b) {
    return TrieOrderLess(a.term, b.term);
  });
  common::StringWriter out;
  auto builder = MakeInvertedIndexBuilder(descriptor, &out, trie_block_size);
  if (!builder.ok()) return std::string();
  for (const TestPosting& p : postings) {
    // p.section is an index into the descriptor's sections, and it also selects the attachment
    // coder.
    const std::string list = EncodeTestPostingList(
        descriptor.section(p.section).attachment_type(), p.docs, p.hit_ranks, p.related);
    if (!(*builder)->AddPostingList(p.term, p.tile, p.section, list.data(), list.size()).ok()) {
      return std::string();
    }
  }
  if (!(*builder)->Finish().ok()) return std::string();
  return out.TakeContents();
}

std::unique_ptr<InvertedIndex> OpenTestIndex(uint16_t shard, std::string file) {
  auto index = MakeInvertedIndexFromReader(
      shard, std::make_unique<common::StringReader>(std::make_unique<StringDataMemBlock>(std::move(file))));
  return index.ok() ? std::move(index).value() : nullptr;
}

std::string EncryptCtrForTest(const common::KeyRecord& key, const std::string& plain) {
  auto encryptor = common::MakeAesCtrEncryptor(key.key, key.nonce);
  if (!encryptor.ok()) return std::string();
  // Leaves 64 bytes of room beyond the plain text for whatever the encryptor adds; the string is
  // cut to the written length afterwards.
  std::string encrypted(plain.size() + 64, '\0');
  auto written = (*encryptor)->Encrypt(static_cast<int64_t>(plain.size()),
                                       reinterpret_cast<const uint8_t*>(plain.data()),
                                       static_cast<int64_t>(encrypted.size()),
                                       reinterpret_cast<uint8_t*>(&encrypted[0]));
  if (!written.ok()) return std::string();
  encrypted.resize(static_cast<size_t>(*written));
  return encrypted;
}

// Swaps the length-suffixed block at the end of the file for the given descriptor and leaves the
// bytes before it alone. This yields files whose descriptor does not fit their contents.
std::string WithOtherDescriptor(std::string file, const InvertedIndexDescriptorProto& descriptor) {
  std::string old;
  if (!PopLengthSuffixedBlock(&file, &old).ok() ||
      !AppendLengthSuffixedBlock(descriptor.SerializeAsString(), &file).ok()) {
    return std::string();
  }
  return file;
}

std::vector<DocId> AllDocs(DocIterator* iterator) {
  std::vector<DocId> docs;
  // Rewinds first, so an iterator that has already been moved still gives all its documents.
  iterator->Reset();
  for (; !iterator->done(); iterator->Next()) docs.push_back(iterator->doc_id());
  return docs;
}

namespace {

// Prints the low 16 bits of the shard tile and the local id, with the high 16 bits in front only
// if they are not 0: 0x00020001 with id 7 gives 2:1/7, and 0x00000001 gives 1/7.
std::string DocText(DocId doc) {
  const ShardTile st = ShardTileOf(doc);
  std::string text = std::to_string(st & 0xffff) + "/" + std::to_string(LocalDocIdOf(doc));
  return (st >> 16) == 0 ? text : std::to_string(st >> 16) + ":" + text;
}

}  // namespace

// Lists the documents of a full walk, then one line per target. The markers keep a failed
// GetTermDocs apart from a term without a match.
std::vector<std::string> TermDocsWalk(const InvertedIndex& index, const std::string& term,
                                      const std::string& section, const std::vector<DocId>& targets) {
  TermDocs docs;
  if (!index.GetTermDocs(term, section, &docs)) return {"<false>"};
  if (!docs.present()) return {"<absent>"};
  std::vector<std::string> out;
  for (docs.Start(); !docs.done(); docs.Next()) out.push_back(DocText(docs.doc_id()));
  // Starts over for the skips. All targets share this one walk, so each skip goes on from where
  // the one before stopped, and a smaller target does not move back.
  docs.Start();
  for (DocId target : targets) {
    docs.SkipTo(target);
    out.push_back("skip " + DocText(target) + ": " + (docs.done() ? std::string("done") : DocText(docs.doc_id())));
  }
  return out;
}

}  // namespace search
}  // namespace carmo_vzd_offline
