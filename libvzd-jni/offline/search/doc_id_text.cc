#include "offline/search/doc_id_text.h"

namespace carmo_vzd_offline {
namespace search {

std::string DocIdText(DocId doc) {
  return std::to_string(doc >> 48) + ":" + std::to_string((doc >> 32) & 0xFFFF) + ":" +
         std::to_string(LocalDocIdOf(doc));
}

}  // namespace search
}  // namespace carmo_vzd_offline
