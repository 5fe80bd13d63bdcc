// The text form of a document id, for debug output.
#ifndef VZD_OFFLINE_SEARCH_DOC_ID_TEXT_H_
#define VZD_OFFLINE_SEARCH_DOC_ID_TEXT_H_

#include <string>

#include "offline/search/index/index_ids.h"

namespace carmo_vzd_offline {
namespace search {

// Shard, tile and local document id in decimal, joined by ":" ("3:17:42").
std::string DocIdText(DocId doc);

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_DOC_ID_TEXT_H_
