/*
 * Runs the cache over a small real index wrapped in a counter, so the tests can check both the
 * documents returned and how many lookups got through. Single-term, prefix and combined lookups
 * are counted apart, which shows the path the cache chose. The wrapper can also be told to fail,
 * to check that errors are passed on and leave nothing behind in the cache.
 */
#include "offline/search/query/inverted_index_cache.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "offline/search/index/testing/index_files.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

using Match = InvertedIndex::Match;

// Counts the lookups that reach the index, and fails them on request.
class CountingIndex : public InvertedIndex {
 public:
  explicit CountingIndex(std::unique_ptr<InvertedIndex> inner) : inner_(std::move(inner)) {}

  bool GetTermIterators(const std::string& term, const std::vector<std::string>& sections,
                        std::vector<Match>* out) const override {
    // Counted before the failure check, so a lookup that fails still counts as one that reached
    // the index.
    ++terms;
    last_sections = sections;
    return !fail && inner_->GetTermIterators(term, sections, out);
  }
  bool GetPrefixIterators(const std::string& prefix, const std::vector<std::string>& sections,
                          std::vector<Match>* out) const override {
    ++prefixes;
    return !fail && inner_->GetPrefixIterators(prefix, sections, out);
  }
  bool GetTermAndPrefixIterators(const std::string& term, const std::string& prefix,
                                 const std::vector<std::string>& sections, std::vector<Match>* t,
                                 std::vector<Match>* p) const override {
    ++both;
    return !fail && inner_->GetTermAndPrefixIterators(term, prefix, sections, t, p);
  }
  DocumentProto GetDocument(DocId doc) const override { return inner_->GetDocument(doc); }
  void AddStats(InvertedIndexStats* stats) const override { inner_->AddStats(stats); }

  // Mutable because the overridden lookups are const.
  mutable int terms = 0;
  mutable int prefixes = 0;
  mutable int both = 0;
  mutable std::vector<std::string> last_sections;
  bool fail = false;

 private:
  std::unique_ptr<InvertedIndex> inner_;
};

class InvertedIndexCacheTest : public ::testing::Test {
 protected:
  // The third value of each posting is the position of its section: 0 is name, 1 street, 2 city.
  // So "oak" has documents 1 and 2 in name and 3 in street, and "oaks" has 4 in street. index_ is
  // declared before cache_, which borrows its address.
  InvertedIndexCacheTest()
      : index_(OpenTestIndex(0, BuildTestIndexFile(
                                    MakeTestDescriptor({{"name"}, {"street"}, {"city"}, {"p", "street"}}, 1),
                                    {{"oak", 0, 0, {1, 2}}, {"oak", 0, 1, {3}}, {"oaks", 0, 1, {4}},
                                     {"elm", 0, 2, {5}}}))),
        cache_(&index_) {}

  CountingIndex index_;
  InvertedIndexCache cache_;
};

TEST_F(InvertedIndexCacheTest, UnregisteredSectionIsAnError) {
  auto it = cache_.GetIterator("name", "oak", false);
  EXPECT_EQ(common::kUnknown, it.status().code());
  EXPECT_EQ(0, it.status().logged_code());
  // The section is checked before the index is asked.
  EXPECT_EQ(0, index_.terms);
}

TEST_F(InvertedIndexCacheTest, OneLookupPerTermUntilANewSection) {
  cache_.AddSection("name");
  cache_.AddSection("street");
  // Registering a name again must neither repeat it in the section list nor reset the caches.
  cache_.AddSection("name");
  auto name = cache_.GetIterator("name", "oak", false);
  auto street = cache_.GetIterator("street", "oak", false);
  ASSERT_TRUE(name.ok());
  ASSERT_TRUE(street.ok());
  // The first call fetched "oak" for both sections, so the street call is served from the cache.
  EXPECT_EQ(1, index_.terms);
  EXPECT_EQ((std::vector<std::string>{"name", "street"}), index_.last_sections);
  EXPECT_EQ((std::vector<DocId>{1, 2}), AllDocs(name->get()));
  EXPECT_EQ((std::vector<DocId>{3}), AllDocs(street->get()));

  // Clones: walking one leaves the next at its start.
  (*name)->Next();
  auto again = cache_.GetIterator("name", "oak", false);
  EXPECT_EQ(1u, (*again)->doc_id());
  EXPECT_EQ(1, index_.terms);

  cache_.AddSection("city");
  ASSERT_TRUE(cache_.GetIterator("name", "oak", false).ok());
  // The new section emptied the cache, so the same term is fetched again, this time for three
  // sections.
  EXPECT_EQ(2, index_.terms);
  EXPECT_EQ((std::vector<std::string>{"name", "street", "city"}), index_.last_sections);
}

TEST_F(InvertedIndexCacheTest, AbsentTermsAreCachedAsNull) {
  cache_.AddSection("name");
  // An absent term is a success holding null, not an error. The second round is answered from the
  // cache, which is why the count stays at 1.
  for (int i = 0; i < 2; ++i) {
    auto it = cache_.GetIterator("name", "pine", false);
    ASSERT_TRUE(it.ok());
    EXPECT_EQ(nullptr, *it);
  }
  EXPECT_EQ(1, index_.terms);
  // The term exists, but not in this section.
  auto elm = cache_.GetIterator("name", "elm", false);
  ASSERT_TRUE(elm.ok());
  EXPECT_EQ(nullptr, *elm);
}

TEST_F(InvertedIndexCacheTest, PrefixesHaveTheirOwnCache) {
  cache_.AddSection("street");
  auto prefix = cache_.GetIterator("street", "oak", true);
  ASSERT_TRUE(prefix.ok());
  // The prefix covers strict extensions only: document 4 from "oaks" is there, document 3 from
  // "oak" itself is not.
  EXPECT_EQ((std::vector<DocId>{4}), AllDocs(prefix->get()));
  auto term = cache_.GetIterator("street", "oak", false);
  EXPECT_EQ((std::vector<DocId>{3}), AllDocs(term->get()));
  ASSERT_TRUE(cache_.GetIterator("street", "oak", true).ok());
  EXPECT_EQ(1, index_.prefixes);
  EXPECT_EQ(1, index_.terms);
}

TEST_F(InvertedIndexCacheTest, TermAndPrefixFetchOnlyWhatIsMissing) {
  cache_.AddSection("street");
  auto both = cache_.GetTermAndPrefixIterator("street", "oak", "oak");
  ASSERT_TRUE(both.ok());
  EXPECT_EQ((std::vector<DocId>{3}), AllDocs(both->first.get()));
  EXPECT_EQ((std::vector<DocId>{4}), AllDocs(both->second.get()));
  // A single combined call rather than one of each kind, as the zero sum below confirms.
  EXPECT_EQ(1, index_.both);
  ASSERT_TRUE(cache_.GetTermAndPrefixIterator("street", "oak", "oak").ok());
  EXPECT_EQ(1, index_.both);
  EXPECT_EQ(0, index_.terms + index_.prefixes);

  // Only the term cached: the prefix alone is fetched, and the other way round.
  auto prefix_missing = cache_.GetTermAndPrefixIterator("street", "oak", "oa");
  ASSERT_TRUE(prefix_missing.ok());
  EXPECT_EQ(1, index_.prefixes);
  // Both "oak" and "oaks" extend "oa", hence documents 3 and 4.
  EXPECT_EQ((std::vector<DocId>{3, 4}), AllDocs(prefix_missing->second.get()));
  auto term_missing = cache_.GetTermAndPrefixIterator("street", "oaks", "oa");
  ASSERT_TRUE(term_missing.ok());
  EXPECT_EQ(1, index_.terms);
  EXPECT_EQ((std::vector<DocId>{4}), AllDocs(term_missing->first.get()));
  EXPECT_EQ(1, index_.both);

  // The section need not be registered.
  auto other = cache_.GetTermAndPrefixIterator("name", "oak", "oak");
  ASSERT_TRUE(other.ok());
  EXPECT_EQ(nullptr, other->first);
  EXPECT_EQ(nullptr, other->second);
}

TEST_F(InvertedIndexCacheTest, FailedLookupsAreErrorsAndNotCached) {
  cache_.AddSection("name");
  index_.fail = true;
  EXPECT_EQ(common::kUnknown, cache_.GetIterator("name", "oak", false).status().code());
  EXPECT_EQ(common::kUnknown, cache_.GetIterator("name", "oak", true).status().code());
  // Uses texts not seen before, so that the combined path is the one that fails.
  EXPECT_EQ(common::kUnknown, cache_.GetTermAndPrefixIterator("name", "elm", "e").status().code());
  index_.fail = false;
  auto it = cache_.GetIterator("name", "oak", false);
  ASSERT_TRUE(it.ok());
  EXPECT_NE(nullptr, *it);
  // One failed and one successful term lookup. The prefix and combined failures go to the other
  // counters.
  EXPECT_EQ(2, index_.terms);
}

}  // namespace
}  // namespace search
}  // namespace carmo_vzd_offline
