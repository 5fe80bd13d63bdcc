// Postal-code terminals. A code written in two pieces is an outward part
// that the index knows as a geographic name followed by an inward part of
// the country's shape (a high-precision code); a code in one piece is tested
// by its shape alone. Either restricts the results to the documents of the
// country ("country:" terms of the "tag" section).
#ifndef VZD_OFFLINE_SEARCH_QUERY_POSTAL_CODE_FRAGMENTS_H_
#define VZD_OFFLINE_SEARCH_QUERY_POSTAL_CODE_FRAGMENTS_H_

#include <memory>
#include <string>
#include <vector>

#include "offline/search/query/grammar.h"
#include "offline/search/query/inverted_index_cache.h"
#include "offline/search/query/inverted_index_fragment.h"
#include "pattr/pattr.h"

namespace carmo_vzd_offline {
namespace search {

// One country's patterns, each matched against a whole piece text.
struct PostalCodeRegexp {
  // An empty whole text means the code is never written as one piece.
  PostalCodeRegexp(const std::string& first_text, const std::string& second_text,
                   const std::string& whole_text, std::string country_code);

  std::unique_ptr<pattr::PATTR> first;   // the outward part
  std::unique_ptr<pattr::PATTR> second;  // the inward part
  std::unique_ptr<pattr::PATTR> whole;   // the code as one piece, or null
  std::string country;                   // upper case, e.g. "GB"
};

using PostalCodeTable = std::vector<PostalCodeRegexp>;

// Built once per process and never freed.
const PostalCodeTable& PostalCodePatterns();     // every country, in a fixed order
const PostalCodeTable& ZipExtensionPatterns();  // five digits, then four ("US")

// Or, over the rows in order, of Seq(If(text has the outward shape, geo),
// inward part), then the one-piece code where the row has one.
grammar::Symbol PostalCodeTerminal(const PostalCodeTable& table, InvertedIndexCache* cache,
                                   grammar::Symbol geo, grammar::Grammar* grammar);
grammar::Symbol PostalCodeSymbol(InvertedIndexCache* cache, grammar::Symbol geo,
                                 grammar::Grammar* grammar);
grammar::Symbol ZipExtensionSymbol(InvertedIndexCache* cache, grammar::Symbol geo,
                                   grammar::Grammar* grammar);

// The documents of the country with one term: REGEXP_POSTAL_CODE for a
// one-piece code, HIGH_PRECISION_POSTAL_CODE for an inward part. Text:
// "regexp_postal_code:" or "high_precision_postal_code:", then the name
// (country, ":", matched text).
class PostalCodeQueryFragment : public InvertedIndexQueryFragment {
 public:
  PostalCodeQueryFragment(const std::string& name, std::unique_ptr<TermDocIterator> iterator,
                          bool whole);
};

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_QUERY_POSTAL_CODE_FRAGMENTS_H_
