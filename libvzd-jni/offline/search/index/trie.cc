/*
 * Gives tries a default exact lookup on top of FindPrefix.
 */
#include "offline/search/index/trie.h"

#include <utility>

namespace carmo_vzd_offline {
namespace search {

bool Trie::FindValue(const std::string& key, std::shared_ptr<MemBlock>* keep, StringPiece* value) const {
  std::string completion;
  std::unique_ptr<MemBlock> found;
  // With abc as the only key, ab is found but completes to c, so it is not an exact match.
  if (!FindPrefix(key, &completion, &found) || !completion.empty() || found == nullptr) return false;
  *value = found->AsStringPiece();
  *keep = std::move(found);
  return true;
}

}  // namespace search
}  // namespace carmo_vzd_offline
