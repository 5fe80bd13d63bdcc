// The tokens of a search query as the matchers see them.
#ifndef VZD_OFFLINE_SEARCH_QUERY_QUERY_TOKEN_H_
#define VZD_OFFLINE_SEARCH_QUERY_QUERY_TOKEN_H_

#include <stdint.h>

#include <string>
#include <vector>

namespace carmo_vzd_offline {
namespace search {

struct QueryToken {
  uint32_t begin = 0;  // byte offset of the first byte in the query
  uint32_t end = 0;    // one past the last byte
  std::string text;    // normalised token
  std::string prefix;  // for the token at the cursor in prefix mode: what was typed so far
};

struct TokenizedQuery {
  std::vector<QueryToken> tokens;
  std::string query;
};

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_QUERY_QUERY_TOKEN_H_
