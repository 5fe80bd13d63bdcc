/*
 * Checks queries from both ends: typed text goes through the tokenizer and the builder against a
 * test region, and hand-made fragments are turned directly into queries. For the first kind, the
 * fixture opens the region, wraps its index in a recorder and gives the builder raw pointers to
 * the recorder and the feature cache. Build then yields a query, and Walk flattens its candidates
 * into comparable strings. For the second kind, fixed document and assignment lists isolate which
 * lists a query keeps, which it drops and when a call fails. The last test pins the debug texts
 * that Walk's strings are made of.
 */
#include "offline/search/query/query_builder.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "offline/search/doc_id_text.h"
#include "offline/search/query/query_tokenizer.h"
#include "offline/search/query/testing/fake_features.h"
#include "offline/search/query/testing/fixed_query_fragment.h"
#include "offline/search/query/testing/region_search.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

// Forwards to the region's index and records the sections asked for.
class RecordingIndex : public InvertedIndex {
 public:
  // Takes over the index; the lookups below are passed on with unchanged arguments and results, so
  // recording does not alter what a query finds.
  explicit RecordingIndex(std::unique_ptr<InvertedIndex> index) : index_(std::move(index)) {}
  bool GetTermIterators(const std::string& term, const std::vector<std::string>& sections,
                        std::vector<Match>* out) const override {
    Record(sections);
    return index_->GetTermIterators(term, sections, out);
  }
  bool GetPrefixIterators(const std::string& prefix, const std::vector<std::string>& sections,
                          std::vector<Match>* out) const override {
    Record(sections);
    return index_->GetPrefixIterators(prefix, sections, out);
  }
  bool GetTermAndPrefixIterators(const std::string& term, const std::string& prefix,
                                 const std::vector<std::string>& sections, std::vector<Match>* term_out,
                                 std::vector<Match>* prefix_out) const override {
    Record(sections);
    return index_->GetTermAndPrefixIterators(term, prefix, sections, term_out, prefix_out);
  }
  // Document reads and statistics name no sections, so they are passed on without recording.
  DocumentProto GetDocument(DocId doc) const override { return index_->GetDocument(doc); }
  void AddStats(InvertedIndexStats* stats) const override { index_->AddStats(stats); }

  // Mutable because the lookups that fill it are const. It is never cleared: a test sees the union
  // of the sections asked for since SetUp.
  mutable std::set<std::string> sections;

 private:
  // The parameter is called asked so that the name sections still means the member here; in the
  // lookups above, the argument hides it.
  void Record(const std::vector<std::string>& asked) const { sections.insert(asked.begin(), asked.end()); }
  std::unique_ptr<InvertedIndex> index_;
};

class QueryBuilderTest : public testing::Test {
 protected:
  // Runs before each test, so every test starts with a newly opened region and an empty record of
  // sections. The index and the cache are moved out of region_ into members of their own, and both
  // must be in place before the builder is given their raw pointers.
  void SetUp() override {
    auto region = RegionSearch::Open();
    ASSERT_TRUE(region.ok());
    region_ = std::move(*region);
    ASSERT_NE(region_.features, nullptr);
    index_ = std::make_unique<RecordingIndex>(std::move(region_.index));
    features_ = std::move(region_.features);
    builder_ = MakeQueryBuilder(index_.get(), features_.get());
  }

  // Tokenizes without prefix mode, so no token carries a typed prefix, and always builds for "en"
  // and "US". A failed build is reported here and returned as null, which is why callers assert
  // the pointer before using it.
  std::unique_ptr<Query> Build(const std::string& text, bool with_categories = false) {
    const TokenizedQuery tokens = tokenizer_->Tokenize(text, false, 0);
    common::StatusOr<std::unique_ptr<Query>> query = builder_->Build(tokens.tokens, "en", "US", with_categories);
    EXPECT_TRUE(query.ok()) << text;
    return query.ok() ? std::move(*query) : nullptr;
  }

  // Every candidate with the debug texts of its assignments' terms.
  std::vector<std::string> Walk(Query* query) {
    std::vector<std::string> out;
    for (DocIterator* it = query->GetDocIterator(); !it->done(); it->Next()) {
      common::StatusOr<QueryAssignments> assignments = query->GetAssignments(it->doc_id());
      EXPECT_TRUE(assignments.ok());
      EXPECT_EQ(assignments->doc, it->doc_id());
      // One string per assignment, not per document: a candidate with two assignments adds two
      // strings and one without any adds none. A single DOC term gives, for example, "0:0:1:
      // *DOC(0:0:1, springfield)".
      for (const Assignment& a : assignments->assignments) {
        std::string text = DocIdText(it->doc_id()) + ":";
        for (const AssignmentTerm& t : a.terms) text += " " + AssignmentTermDebugString(t);
        out.push_back(text);
      }
    }
    return out;
  }

  // Members are destroyed in reverse order, so the builder goes before the cache and the index it
  // was given pointers to. Keep builder_ declared after both.
  RegionSearch region_;
  std::unique_ptr<RecordingIndex> index_;
  std::unique_ptr<FeatureSourceCache> features_;
  std::unique_ptr<QueryBuilder> builder_;
  std::unique_ptr<Tokenizer> tokenizer_ = MakeFliskTokenizer();
};

TEST_F(QueryBuilderTest, NoTokensOrNoReadingGiveAQueryWithoutDocuments) {
  // The first text has no tokens at all; the second has tokens that the region cannot read. Both
  // must still build successfully and give a query that is merely empty.
  for (const char* text : {"", "qqqq zzzz"}) {
    std::unique_ptr<Query> query = Build(text);
    ASSERT_NE(query, nullptr);
    EXPECT_TRUE(query->GetDocIterator()->done()) << text;
    // Asking an empty query about a document is an error with logged code 0, not a successful
    // answer with no assignments.
    common::StatusOr<QueryAssignments> assignments = query->GetAssignments(1);
    EXPECT_EQ(assignments.status().code(), common::kUnknown) << text;
    EXPECT_EQ(assignments.status().logged_code(), 0);
  }
}

TEST_F(QueryBuilderTest, AreaNameFindsItsDocument) {
  std::unique_ptr<Query> query = Build("springfield");
  ASSERT_NE(query, nullptr);
  const std::vector<std::string> walked = Walk(query.get());
  // Walk may return more entries; only the first one is fixed by this test, so the emptiness check
  // has to come before the index access.
  ASSERT_FALSE(walked.empty());
  EXPECT_EQ(walked[0], "0:0:1: *DOC(0:0:1, springfield)");
}

// The words of `text` repeated `times` times, joined by spaces.
std::string Repeated(const std::string& text, size_t times) {
  std::string out;
  for (size_t i = 0; i < times; ++i) out += (i == 0 ? "" : " ") + text;
  return out;
}

TEST_F(QueryBuilderTest, OnlyTheLeadingTokensAreRead) {
  // One name plus kMaxReadingTokens - 1 filler words uses up the budget exactly, so the next word
  // is the first one that must be ignored.
  const std::string read = "springfield " + Repeated("the", kMaxReadingTokens - 1);
  std::unique_ptr<Query> cut = Build(read);
  ASSERT_NE(cut, nullptr);
  const std::vector<std::string> expected = Walk(cut.get());
  ASSERT_FALSE(expected.empty());
  // rfind with position 0 can only match at the start, which makes this a prefix test. The terms
  // of the filler words follow the name and are not spelled out.
  EXPECT_EQ(expected[0].rfind("0:0:1: *DOC(0:0:1, springfield)", 0), 0u) << expected[0];
  // Words past the budget, however many, change nothing.
  for (const std::string& rest : {std::string("qqqq"), Repeated("qqqq springfield", 2000)}) {
    // "qqqq" would leave the query without documents if it were read, so equal walks show that it
    // was not. The second text adds 4000 words.
    std::unique_ptr<Query> query = Build(read + " " + rest);
    ASSERT_NE(query, nullptr);
    EXPECT_EQ(Walk(query.get()), expected) << rest.size();
  }
  // A word that reads as nothing within the budget still spoils the reading.
  std::unique_ptr<Query> spoiled = Build(Repeated("the", kMaxReadingTokens - 1) + " qqqq springfield");
  ASSERT_NE(spoiled, nullptr);
  EXPECT_TRUE(spoiled->GetDocIterator()->done());
}

TEST_F(QueryBuilderTest, CategoriesAreLookedUpOnlyWhenAllowed) {
  // The build without categories has to come first: the record only grows, so a "cat" left by the
  // other build would make the zero count fail.
  ASSERT_NE(Build("park"), nullptr);
  EXPECT_EQ(index_->sections.count("cat"), 0u);
  std::unique_ptr<Query> query = Build("park", true);
  ASSERT_NE(query, nullptr);
  EXPECT_EQ(index_->sections.count("cat"), 1u);
}

// Stands on every document.
class AllDocsFragment : public QueryFragment {
 public:
  std::unique_ptr<DocIterator> MakeDocIterator() const override { return MakeAllDocsIterator(0.5); }
  common::StatusOr<Assignments> GetAssignments(DocId) override { return Assignments(); }
  std::string DebugString() const override { return "ALL"; }
};

// A fragment standing on every document does not narrow the search, and its query starts out done.
// The fragment listing 3 and 9 is the contrast: its walk starts at 3.
TEST(QueryFromFragmentTest, AReadingOfEveryDocumentWalksNone) {
  FakeFeatureSource features;
  std::unique_ptr<Query> query = MakeQueryFromFragment(std::make_unique<AllDocsFragment>(), &features);
  EXPECT_TRUE(query->GetDocIterator()->done());
  std::unique_ptr<Query> some = MakeQueryFromFragment(
      std::make_unique<FixedQueryFragment>("F", std::vector<DocId>{3, 9}, Assignments()), &features);
  EXPECT_FALSE(some->GetDocIterator()->done());
  EXPECT_EQ(some->GetDocIterator()->doc_id(), 3u);
}

TEST(QueryFromFragmentTest, AListNamingAFeatureTwiceIsDropped) {
  FakeFeatureSource features;
  features.Add(7)->names = {{"a", {1.0f}}, {"b", {1.0f}}};
  features.Add(8)->names = {{"b", {1.0f}}};
  const AssignmentTerm a7 = AssignmentTerm::Doc({7, true, "a", false});
  const AssignmentTerm b7 = AssignmentTerm::Doc({7, false, "b", false});
  const AssignmentTerm b8 = AssignmentTerm::Doc({8, false, "b", false});
  // The first and third lists name feature 7 twice, the third with a stopword in between, so the
  // repeated terms need not be neighbours. Only {a7, b8} names two different features and stays.
  auto fragment = std::make_unique<FixedQueryFragment>(
      "F", std::vector<DocId>{7}, Assignments{{a7, b7}, {a7, b8}, {a7, AssignmentTerm::Plain(STOPWORD), b7}});
  std::unique_ptr<Query> query = MakeQueryFromFragment(std::move(fragment), &features);
  common::StatusOr<QueryAssignments> got = query->GetAssignments(7);
  ASSERT_TRUE(got.ok());
  ASSERT_EQ(got->assignments.size(), 1u);
  EXPECT_EQ(got->assignments[0].terms.size(), 2u);
  // Feature 8 in second place identifies the survivor; the size alone would also fit {a7, b7}.
  EXPECT_EQ(AssignmentTerm::feature_id(got->assignments[0].terms[1]), 8u);
}

TEST(QueryFromFragmentTest, AReadingThatDoesNotResolveIsDroppedButAnUnreadableFeatureFails) {
  FakeFeatureSource features;
  features.Add(7)->names = {{"oak", {1.0f}}};
  const AssignmentTerm oak = AssignmentTerm::Doc({7, true, "oak", false});
  const AssignmentTerm pattern = AssignmentTerm::Plain(REGEXP);
  const AssignmentTerm number = AssignmentTerm::Plain(REL_NUM);
  // A pattern number with no place to anchor it, before and after a reading
  // that resolves.
  auto fragment = std::make_unique<FixedQueryFragment>(
      "F", std::vector<DocId>{7}, Assignments{{pattern, oak}, {oak, number}, {oak, pattern}});
  std::unique_ptr<Query> query = MakeQueryFromFragment(std::move(fragment), &features);
  // The same document is asked for twice, and the second answer must equal the first: dropped
  // lists stay dropped and the good one is still there.
  for (int pass = 0; pass < 2; ++pass) {
    common::StatusOr<QueryAssignments> got = query->GetAssignments(7);
    ASSERT_TRUE(got.ok());
    ASSERT_EQ(got->assignments.size(), 1u);
    EXPECT_EQ(got->assignments[0].result.kind, 4);
    // REL_NUM in second place shows that {oak, number} was kept, and not {oak, pattern}, which
    // also starts with oak.
    EXPECT_EQ(got->assignments[0].terms[1].type, REL_NUM);
  }
  // A term whose feature cannot be read still ends the request.
  auto unreadable = std::make_unique<FixedQueryFragment>(
      "G", std::vector<DocId>{7}, Assignments{{oak, number}, {AssignmentTerm::Doc({99, true, "x", false}), number}});
  // Feature 99 was never added to the source. Although {oak, number} comes first and resolves, the
  // whole call fails instead of returning that list alone.
  std::unique_ptr<Query> failing = MakeQueryFromFragment(std::move(unreadable), &features);
  EXPECT_EQ(failing->GetAssignments(7).status().code(), common::kUnknown);
}

TEST(AssignmentTermDebugStringTest, Texts) {
  const DocId doc = MakeDocId(MakeShardTile(1, 2), 3);
  DocTerm d;
  d.doc_id = doc;
  d.name = "main";
  d.direct = true;
  // Copies the direct term and changes both flags: without direct the leading asterisk goes, and
  // with prefix the name gets "..." after it.
  DocTerm related = d;
  related.direct = false;
  related.prefix = true;
  CategoryTerm c;
  c.doc_id = doc;
  RangeTerm r;
  r.doc_id = doc;
  r.number = -12;
  RangeTerm typed = r;
  typed.prefix = true;
  typed.number = 7;
  // The document prints as shard, tile and number, here 1:2:3. Value 10 lies one past the last
  // enumerator, and its text is empty, whereas AssignmentTermTypeName answers "UNKNOWN" for such a
  // type.
  const std::pair<AssignmentTerm, std::string> cases[] = {
      {AssignmentTerm::Doc(d), "*DOC(1:2:3, main)"},
      {AssignmentTerm::Doc(related), "DOC(1:2:3, main...)"},
      {AssignmentTerm::Category(c), "CAT(1:2:3)"},
      {AssignmentTerm::Range(r), "RANGE(1:2:3, -12)"},
      {AssignmentTerm::Range(typed), "RANGE(1:2:3, 7...)"},
      {AssignmentTerm::Plain(REL_NUM), "REL_NUM"},
      {AssignmentTerm::Plain(REGEXP), "REGEXP"},
      {AssignmentTerm::Plain(HIGH_PRECISION_POSTAL_CODE), "HIGH_PRECISION_POSTAL_CODE"},
      {AssignmentTerm::Plain(REGEXP_POSTAL_CODE), "REGEXP_POSTAL_CODE"},
      {AssignmentTerm::Plain(REGEXP_PREMISE), "REGEXP_PREMISE"},
      {AssignmentTerm::Plain(STOPWORD), "STOPWORD"},
      {AssignmentTerm::Plain(REGEXP_SUB_PREMISE), "REGEXP_SUB_PREMISE"},
      {AssignmentTerm::Plain(static_cast<AssignmentTermType>(10)), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(AssignmentTermDebugString(c.first), c.second);
}

}  // namespace
}  // namespace search
}  // namespace carmo_vzd_offline
