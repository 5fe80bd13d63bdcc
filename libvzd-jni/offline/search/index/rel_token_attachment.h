// The relative-token attachment: relation values per document. Its section
// is byte-aligned: zero bits up to the next byte, a prefix varint L, then L
// bytes of triples (first rank, count, value), each a prefix varint: the
// documents of ranks first .. first + count - 1 (from 0) carry the value.
// The list ends with the L bytes.
#ifndef VZD_OFFLINE_SEARCH_INDEX_REL_TOKEN_ATTACHMENT_H_
#define VZD_OFFLINE_SEARCH_INDEX_REL_TOKEN_ATTACHMENT_H_

#include <memory>

#include "offline/search/index/token_attachment.h"

namespace carmo_vzd_offline {
namespace search {

class RelTokenAttachment : public TokenAttachment {};

std::unique_ptr<RelTokenAttachment> MakeRelTokenAttachment();

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_INDEX_REL_TOKEN_ATTACHMENT_H_
