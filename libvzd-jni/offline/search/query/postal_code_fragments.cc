/*
 * Compiles the per-country pattern tables once and turns them into grammar symbols that read
 * postal codes out of query tokens. PostalCodeTerminal walks a table and adds, per row, a sequence
 * of a shape-guarded geographic name and an inward matcher, then a one-piece matcher where the row
 * has such a pattern. A matcher tests the text against its pattern, asks the cache for the
 * country's term, and wraps the documents it gets in a PostalCodeQueryFragment. Matchers and
 * guards keep raw pointers into the tables, which works because the tables are never freed.
 */
#include "offline/search/query/postal_code_fragments.h"

#include <utility>

#include "base/run_once.h"
#include "offline/search/index_terms.h"

namespace carmo_vzd_offline {
namespace search {

using common::StatusOr;
using Fragments = std::vector<std::unique_ptr<QueryFragment>>;

namespace {

struct PatternRow {
  const char* country;
  const char* first;
  const char* second;
  const char* whole;
};

// The one-piece pattern is the two others joined with no separator. Shapes overlap between
// countries: "12345" fits the one-piece patterns of CZ, GR, PL, SE and SK, while "02345" drops SE,
// whose first digit starts at 1. Row order becomes the order of the alternatives, and the test
// compares rows by position.
constexpr PatternRow kPostalCodeRows[] = {
    {"BR", "[0-9][0-9][0-9][0-9][0-9]", "[0-9][0-9][0-9]", "[0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9]"},
    {"CA", "[a-z][0-9][a-z]", "[0-9][a-z][0-9]", "[a-z][0-9][a-z][0-9][a-z][0-9]"},
    {"CZ", "[0-9]{3}", "[0-9]{2}", "[0-9]{3}[0-9]{2}"},
    {"GB", "[a-z][a-z]?[0-9][a-z0-9]?", "[0-9][abdefghjlnpqrstuwxyz]{2}", "[a-z][a-z]?[0-9][a-z0-9]?[0-9][abdefghjlnpqrstuwxyz]{2}"},
    {"GR", "[0-9]{3}", "[0-9]{2}", "[0-9]{3}[0-9]{2}"},
    {"IE", "[acdefhknprtvwxy][0-9][w0-9]", "[acdefhknprtvwxy0-9]{4}", "[acdefhknprtvwxy][0-9][w0-9][acdefhknprtvwxy0-9]{4}"},
    {"NI", "[0-9]{3}", "[0-9]{3}[ ]?[0-9]", "[0-9]{3}[0-9]{3}[ ]?[0-9]"},
    {"NL", "[1-9][0-9]{3}", "[a-z]{2}", "[1-9][0-9]{3}[a-z]{2}"},
    {"PL", "[0-9]{2}", "[0-9]{3}", "[0-9]{2}[0-9]{3}"},
    {"PT", "[0-9]{4}", "[0-9]{3}", "[0-9]{4}[0-9]{3}"},
    {"SE", "[1-9][0-9]{2}", "[0-9]{2}", "[1-9][0-9]{2}[0-9]{2}"},
    {"SG", "[0-9]{2}", "[0-9]{4}", "[0-9]{2}[0-9]{4}"},
    {"SK", "[0-9]{3}", "[0-9]{2}", "[0-9]{3}[0-9]{2}"},
    {"US", "[0-9]{5}", "[0-9]{4}", "[0-9]{5}[0-9]{4}"},
};

// The empty last text leaves the row without a one-piece pattern, so "627011234" is no reading
// through this table, although the US row above accepts it.
constexpr PatternRow kZipExtensionRows[] = {
    {"US", "[0-9]{5}", "[0-9]{4}", ""},
};

// One word guards both tables: whichever accessor runs first fills both pointers, and they may be
// read only after RunOnce has returned.
base::OnceWord tables_once;
const PostalCodeTable* postal_code_table = nullptr;
const PostalCodeTable* zip_extension_table = nullptr;

// N is deduced from the array, so the reserved room always equals the number of rows. The table is
// deliberately left without an owner.
template <size_t N>
const PostalCodeTable* Compile(const PatternRow (&rows)[N]) {
  auto* table = new PostalCodeTable();
  table->reserve(N);
  for (const PatternRow& row : rows) table->emplace_back(row.first, row.second, row.whole, row.country);
  return table;
}

void CompileTables() {
  postal_code_table = Compile(kPostalCodeRows);
  zip_extension_table = Compile(kZipExtensionRows);
}

// A piece of exactly the pattern's shape, where the index has the country.
class RegexpPostalCodeMatcher : public grammar::TerminalMatcher {
 public:
  // The cache and the pattern are borrowed and must outlive the matcher. Each matcher adds the
  // "tag" section itself, so the section is named before a Match can look up a term in it.
  RegexpPostalCodeMatcher(InvertedIndexCache* cache, const pattr::PATTR* pattern,
                          std::string country, bool whole)
      : cache_(cache), pattern_(pattern), country_(std::move(country)), whole_(whole) {
    cache_->AddSection("tag");
  }

  StatusOr<Fragments> Match(const grammar::Query& query) const override {
    Fragments fragments;
    const std::string text = query.Text();
    // The shape comes first so that a piece costs an index lookup only for the countries it fits.
    // An empty list means no reading here and is not an error.
    if (!pattr::PATTR::MatchWhole(text, *pattern_)) return fragments;
    StatusOr<std::unique_ptr<TermDocIterator>> found =
        cache_->GetIterator("tag", MakeCountryTerm(country_), false);
    if (!found.ok()) return std::move(found).status();
    // A null iterator means no documents for the country, and the row then gives no reading. A
    // failed lookup is different: it has already ended the match with its status.
    if (found.value() != nullptr) {
      fragments.push_back(std::make_unique<PostalCodeQueryFragment>(
          country_ + ":" + text, std::move(found).value(), whole_));
    }
    return fragments;
  }

 private:
  InvertedIndexCache* cache_;
  const pattr::PATTR* pattern_;
  std::string country_;
  bool whole_;
};

}  // namespace

// The null left by an empty one-piece text is what PostalCodeTerminal tests before adding that
// alternative.
PostalCodeRegexp::PostalCodeRegexp(const std::string& first_text, const std::string& second_text,
                                   const std::string& whole_text, std::string country_code)
    : first(std::make_unique<pattr::PATTR>(first_text)),
      second(std::make_unique<pattr::PATTR>(second_text)),
      whole(whole_text.empty() ? nullptr : std::make_unique<pattr::PATTR>(whole_text)),
      country(std::move(country_code)) {}

const PostalCodeTable& PostalCodePatterns() {
  base::RunOnce(&tables_once, &CompileTables);
  return *postal_code_table;
}

const PostalCodeTable& ZipExtensionPatterns() {
  base::RunOnce(&tables_once, &CompileTables);
  return *zip_extension_table;
}

// The callback ignores the document and the iterator, so each document gets the same single list
// with one term. It captures the flag by value because it runs after the constructor has returned.
PostalCodeQueryFragment::PostalCodeQueryFragment(const std::string& name,
                                                 std::unique_ptr<TermDocIterator> iterator,
                                                 bool whole)
    : InvertedIndexQueryFragment(
          (whole ? "regexp_postal_code:" : "high_precision_postal_code:") + name,
          std::move(iterator), [whole](DocId, const TermDocIterator&, Assignments* out) {
            out->push_back(
                {AssignmentTerm::Plain(whole ? REGEXP_POSTAL_CODE : HIGH_PRECISION_POSTAL_CODE)});
          }) {}

// The table must outlive the grammar, as the guards and matchers point at its patterns. The one
// geo symbol is shared by the guards of all rows.
grammar::Symbol PostalCodeTerminal(const PostalCodeTable& table, InvertedIndexCache* cache,
                                   grammar::Symbol geo, grammar::Grammar* grammar) {
  std::vector<grammar::Symbol> alternatives;
  for (const PostalCodeRegexp& row : table) {
    const pattr::PATTR* first = row.first.get();
    // The guard runs before geo is tried, so a text such as "hello", which fits no outward shape,
    // never reaches the geographic lookup.
    const grammar::Symbol outward = grammar->If(
        [first](const grammar::Query& query) {
          return pattr::PATTR::MatchWhole(query.Text(), *first);
        },
        geo);
    const grammar::Symbol inward = grammar->Terminal(
        std::make_unique<RegexpPostalCodeMatcher>(cache, row.second.get(), row.country, false));
    alternatives.push_back(grammar->Seq({outward, inward}));
    if (row.whole != nullptr) {
      alternatives.push_back(grammar->Terminal(
          std::make_unique<RegexpPostalCodeMatcher>(cache, row.whole.get(), row.country, true)));
    }
  }
  return grammar->Or(alternatives);
}

grammar::Symbol PostalCodeSymbol(InvertedIndexCache* cache, grammar::Symbol geo,
                                 grammar::Grammar* grammar) {
  return PostalCodeTerminal(PostalCodePatterns(), cache, geo, grammar);
}

grammar::Symbol ZipExtensionSymbol(InvertedIndexCache* cache, grammar::Symbol geo,
                                   grammar::Grammar* grammar) {
  return PostalCodeTerminal(ZipExtensionPatterns(), cache, geo, grammar);
}

}  // namespace search
}  // namespace carmo_vzd_offline
