/*
 * Turns model posting lists into the bytes of an index download. MakeWireChunk spreads the lists
 * over parallel columns, WriteWireIndex cuts them into chunks behind a leading descriptor chunk,
 * and FrameWireChunk puts a length before each. Columns do not mark where a list ends, so all are
 * filled in the same posting order. DrainStream collects what a stream yields.
 */
#include "offline/search/index/testing/wire_index_writer.h"

#include <algorithm>

#include "offline/search/index/posting_list_iterators.h"
#include "offline/search/index/prefix_varint.h"

namespace carmo_vzd_offline {
namespace search {

WireInvertedIndex MakeWireChunk(const InvertedIndexDescriptorProto& descriptor,
                                const std::vector<WirePosting>& postings) {
  std::string columns[16];
  for (const WirePosting& p : postings) {
    PrefixVarint::Append32(&columns[3], static_cast<uint32_t>(p.term.size()));
    columns[4] += p.term;
    PrefixVarint::Append32(&columns[5], p.tile);
    PrefixVarint::Append32(&columns[6], static_cast<uint32_t>(p.section));
    PrefixVarint::Append32(&columns[7], static_cast<uint32_t>(p.runs.size()));
    uint64_t end = 0;
    for (const DocRange& run : p.runs) {
      // Each gap runs from the end of the previous run, so runs must ascend or the subtraction
      // wraps. A first run starting at 300 gives high 2 and low 44, as 2 * 128 + 44 = 300.
      const uint64_t gap = run.start - end;
      PrefixVarint::Append32(&columns[8], static_cast<uint32_t>(gap >> 7));
      PrefixVarint::Append32(&columns[9], static_cast<uint32_t>(gap & 127));
      PrefixVarint::Append32(&columns[10], run.length);
      end = run.end();
    }
    const AttachmentType kind = descriptor.section(p.section).attachment_type();
    if (kind == NAME_ATTACHMENT) {
      // No count is written with the codes, so there must be exactly one per document of the runs.
      for (uint32_t code : p.name_codes) PrefixVarint::Append32(&columns[11], code);
    } else if (kind == REL_ATTACHMENT) {
      PrefixVarint::Append32(&columns[12], static_cast<uint32_t>(p.relations.size()));
      uint32_t value = 0, first = 0;
      for (const WireRelation& r : p.relations) {
        // First ranks may fall between relations, so their difference is zigzag coded: from 5 to 2
        // is -3, written as 5. Values are plain differences and must not decrease, or they wrap.
        const int32_t d = static_cast<int32_t>(r.first_rank - first);
        PrefixVarint::Append32(&columns[13], r.value - value);
        PrefixVarint::Append32(&columns[14],
                               (static_cast<uint32_t>(d) << 1) ^ static_cast<uint32_t>(d >> 31));
        PrefixVarint::Append32(&columns[15], r.count);
        value = r.value;
        first = r.first_rank;
      }
    }
  }
  WireInvertedIndex chunk;
  if (!postings.empty()) chunk.set_posting_list_count(static_cast<uint32_t>(postings.size()));
  chunk.set_term_lengths(columns[3]);
  chunk.set_terms(columns[4]);
  chunk.set_tile_ids(columns[5]);
  chunk.set_section_ids(columns[6]);
  chunk.set_doc_range_counts(columns[7]);
  chunk.set_doc_range_gaps_high(columns[8]);
  chunk.set_doc_range_gaps_low(columns[9]);
  chunk.set_doc_range_lengths(columns[10]);
  chunk.set_name_attachment_codes(columns[11]);
  chunk.set_rel_range_counts(columns[12]);
  chunk.set_rel_value_deltas(columns[13]);
  chunk.set_rel_start_deltas(columns[14]);
  chunk.set_rel_range_lengths(columns[15]);
  ClearEmptyWireColumns(&chunk);
  return chunk;
}

std::string FrameWireChunk(const WireInvertedIndex& chunk) {
  const std::string message = chunk.SerializeAsString();
  std::string framed;
  // A message of 300 bytes gets 0x2c 0x01 and six zero bytes. Widening to 64 bits keeps the shift
  // by 56 defined where size_t is narrower.
  for (int i = 0; i < 8; ++i) framed.push_back(static_cast<char>(uint64_t{message.size()} >> (8 * i)));
  return framed + message;
}

std::string WriteWireIndex(const InvertedIndexDescriptorProto& descriptor,
                           const std::vector<WirePosting>& postings, size_t lists_per_chunk) {
  WireInvertedIndex first;
  first.set_descriptor(descriptor.SerializeAsString());
  std::string download = FrameWireChunk(first);
  // lists_per_chunk must be above 0, or the loop does not advance. Five lists at two per chunk
  // make chunks of 2, 2 and 1; no lists leave the descriptor chunk alone.
  for (size_t i = 0; i < postings.size(); i += lists_per_chunk) {
    const size_t end = std::min(postings.size(), i + lists_per_chunk);
    const std::vector<WirePosting> part(postings.begin() + static_cast<std::ptrdiff_t>(i),
                                        postings.begin() + static_cast<std::ptrdiff_t>(end));
    download += FrameWireChunk(MakeWireChunk(descriptor, part));
  }
  return download;
}

// Bytes received before a failure are returned too, so only *failed tells a cut stream from a
// complete one.
std::string DrainStream(BufferedInputStream* stream, bool* failed) {
  std::string out;
  const void* data;
  int size;
  while (stream->Next(&data, &size)) out.append(static_cast<const char*>(data), static_cast<size_t>(size));
  *failed = stream->failed();
  return out;
}

}  // namespace search
}  // namespace carmo_vzd_offline
