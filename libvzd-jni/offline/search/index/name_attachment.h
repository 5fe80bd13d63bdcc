// The name attachment: a hit rank per document. Its section in a list of n
// documents: one flag bit, 0 when no document has a code (the section ends
// there); else the set code (gamma header) of the ranks, from 1, of the
// documents that have one, then their stored codes in rank order.
#ifndef VZD_OFFLINE_SEARCH_INDEX_NAME_ATTACHMENT_H_
#define VZD_OFFLINE_SEARCH_INDEX_NAME_ATTACHMENT_H_

#include <memory>

#include "offline/common/statusor.h"
#include "offline/search/index/token_attachment.h"
#include "wireless/qestral/proto/search_index_encodings.sx.h"

namespace carmo_vzd_offline {
namespace search {

// num_bits outside 0 to 30 is refused with code 2.
common::StatusOr<std::unique_ptr<TokenAttachment>> MakeMinFixedNameAttachment(
    const HitRankEncodingProto_MinFixed& params);

// The most documents with a code that one merge holds: stored data cannot
// make a merge take memory out of proportion to its input.
constexpr size_t kMaxMergedNameCodes = size_t{1} << 22;

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_INDEX_NAME_ATTACHMENT_H_
