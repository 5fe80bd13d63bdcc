/*
 * Looks up a piece of the query in word tries and turns a hit into a fragment that stands on
 * documents. The matchers share VisitWordValues, which finds the stored values and passes them to
 * a callback. Stop words and near-me phrases end that walk at the first value that fits, while
 * special words go through all values and collect places before asking the index cache for terms.
 * A piece that does not match yields an empty list, and an unreadable trie value is an error. A
 * special-word fragment is built in two steps: entries first, then Finish, which gives it its
 * documents.
 */
#include "offline/search/query/word_fragments.h"

#include <functional>
#include <set>
#include <utility>

#include "base/run_once.h"
#include "flisk/jni/core/tokenizer-impl/char_classes.h"
#include "offline/search/index_terms.h"
#include "offline/search/proto/search_internal_protos.sx.h"
#include "pattr/pattr.h"
#include "util/utf8/rune.h"

namespace carmo_vzd_offline {
namespace search {

using common::Status;
using common::StatusOr;
using Fragments = std::vector<std::unique_ptr<QueryFragment>>;

namespace {

// Visits the value of the piece's text when it is a stored key, then, while
// its last token is typed, the value of every stored key that begins with the
// typed text (the text itself skipped when skip_text), until visit answers
// true. Answers whether some visit did.
using ValueVisitor = std::function<StatusOr<bool>(StringPiece value)>;

StatusOr<bool> VisitWordValues(const Trie& trie, const grammar::Query& query, bool skip_text,
                               const ValueVisitor& visit) {
  const std::string text = query.Text();
  std::string completion;
  std::unique_ptr<MemBlock> value;
  // The prefix lookup can succeed without the text being a key; an empty completion together with
  // a value marks the text itself as stored.
  if (trie.FindPrefix(text, &completion, &value) && completion.empty() && value != nullptr) {
    StatusOr<bool> stop = visit(value->AsStringPiece());
    if (!stop.ok() || stop.value()) return stop;
  }
  // Without a prefix token the words are complete, so longer keys do not count.
  if (!query.HasPrefix()) return false;
  std::unique_ptr<Trie::Iterator> it = trie.NewIterator(query.PrefixText());
  if (it == nullptr) return Status(2, 0);
  for (; !it->Done(); it->Next()) {
    // The walk over the prefix can meet the text again, whose value was already offered above.
    // Near-me matching does not skip it, which changes nothing: its callback gives the same answer
    // for the same value.
    if (skip_text && it->key() == text) continue;
    StatusOr<bool> stop = visit(it->value());
    if (!stop.ok() || stop.value()) return stop;
  }
  return false;
}

template <typename Message>
bool ParseValue(StringPiece value, Message* message) {
  return message->ParseFromArray(value.data(), static_cast<int>(value.size()));
}

// The pattern is built at the first use under this guard and then kept for the life of the
// process, so nothing may delete it.
base::OnceWord single_char_once;
const pattr::PATTR* single_non_digit = nullptr;

// One character that is not an ASCII digit, and not a CJK character from
// U+1100 up: punctuation and letters of alphabetic scripts stand alone as
// fillers in every language.
bool IsSingleFillerChar(const std::string& text) {
  base::RunOnce(&single_char_once, [] { single_non_digit = new pattr::PATTR("\\D"); });
  // The pattern has to cover the whole text, so an empty piece or one of several characters ends
  // here, as does a digit such as "7".
  if (!pattr::PATTR::MatchWhole(text, *single_non_digit)) return false;
  Rune rune = 0;
  DecodeRuneBounded(&rune, text.data(), static_cast<int>(text.size()));
  // The range test comes first, so IsCjkChar is asked only from U+1100 up: "é" (U+00E9) passes at
  // once, while U+4E2D depends on the call.
  return rune <= 0x10FF || !flisk::IsCjkChar(rune);
}

constexpr double kStopwordPrescore = -0.5;

class NearMeFragment : public QueryFragment {
 public:
  std::unique_ptr<DocIterator> MakeDocIterator() const override { return MakeAllDocsIterator(0.0); }
  // One empty assignment list means "matches, with nothing assigned"; an Assignments without any
  // list would mean no match.
  StatusOr<Assignments> GetAssignments(DocId) override { return Assignments{AssignmentList()}; }
  std::string DebugString() const override { return "near_me"; }
};

// The trie is borrowed and must outlive the matcher.
class NearMeMatcher : public grammar::TerminalMatcher {
 public:
  NearMeMatcher(const Trie* trie, std::string language)
      : trie_(trie), language_(std::move(language)) {}

  FragmentsOrError Match(const grammar::Query& query) const override {
    StatusOr<bool> accepted =
        VisitWordValues(*trie_, query, false, [this](StringPiece value) -> StatusOr<bool> {
          NearMeLanguagesProto languages;
          if (!ParseValue(value, &languages)) return Status(2, 0);
          for (const std::string& language : languages.language()) {
            // The stored language must be a prefix of the query's: "en" accepts "en-GB", but
            // "en-GB" does not accept "en". An empty stored language accepts any.
            if (language_.compare(0, language.size(), language) == 0) return true;
          }
          return false;
        });
    if (!accepted.ok()) return std::move(accepted).status();
    Fragments fragments;
    // One fragment at most, however many stored phrases would fit, since the walk stops at the
    // first.
    if (accepted.value()) fragments.push_back(std::make_unique<NearMeFragment>());
    return fragments;
  }

 private:
  const Trie* trie_;
  std::string language_;
};

const char* KindName(uint32_t kind) {
  switch (kind) {
    case kVisibleTypeWord:
      return "visible_type";
    case kDirectionalWord:
      return "directional";
    case kPremiseWord:
      return "premise";
    case kStreetNumIdWord:
      return "street_num_id";
    default:
      return "???";
  }
}

}  // namespace

StopwordMatcher::StopwordMatcher(std::unique_ptr<Trie> trie, std::string language,
                                 std::string region)
    : trie_(std::move(trie)), language_(std::move(language)), region_(std::move(region)) {
  // Done once here because Holds compares for equality. Other tags stay whole, so "en-GB" does not
  // meet a constraint for "en".
  if (language_ == "pt-BR") language_ = "pt";
  if (language_ == "zh-CN") language_ = "zh";
}

// Region and language must fit within the same constraint: with (US, en) and (BR, pt) stored, a
// query in "en" from BR is not accepted. A value without constraints accepts nothing.
StatusOr<bool> StopwordMatcher::Holds(StringPiece value) const {
  StopwordConstraintSetProto constraints;
  if (!ParseValue(value, &constraints)) return Status(2, 0);
  for (const StopwordConstraintProto& constraint : constraints.constraint()) {
    if ((constraint.region().empty() || constraint.region() == region_) &&
        (constraint.language().empty() || constraint.language() == language_)) {
      return true;
    }
  }
  return false;
}

FragmentsOrError StopwordMatcher::Match(const grammar::Query& query) const {
  StatusOr<bool> accepted = VisitWordValues(
      *trie_, query, true, [this](StringPiece value) { return Holds(value); });
  // An error from the walk goes out before the single-character test, so a bad trie value is
  // reported even for a piece that would pass as filler.
  if (!accepted.ok()) return std::move(accepted).status();
  Fragments fragments;
  if (accepted.value() || IsSingleFillerChar(query.Text())) {
    fragments.push_back(std::make_unique<StopwordQueryFragment>());
  }
  return fragments;
}

StopwordQueryFragment::StopwordQueryFragment()
    : AllDocsFragment(STOPWORD, kStopwordPrescore, "stopword") {}

std::unique_ptr<grammar::TerminalMatcher> MakeNearMeMatcher(const Trie* trie,
                                                            std::string language) {
  return std::make_unique<NearMeMatcher>(trie, std::move(language));
}

// Takes over both iterators; the word serves DebugString. Entries have to be added before Finish,
// because the joined documents are not rebuilt afterwards.
void SpecialWordQueryFragment::AddEntry(const std::string& country,
                                        std::unique_ptr<TermDocIterator> country_iterator,
                                        const std::string& street_language,
                                        std::unique_ptr<TermDocIterator> language_iterator) {
  std::string word = street_language;
  // The colon stands only between two names: "en" with "AU" gives "en:AU", and "SG" without a
  // language stays "SG".
  if (!word.empty() && !country.empty()) word += ':';
  word += country;
  entries_.push_back({std::move(word), std::move(country_iterator), std::move(language_iterator)});
}

Status SpecialWordQueryFragment::Finish() {
  // cursor_ points into finished_, so joining again would replace the iterator under a live
  // cursor.
  if (finished_ != nullptr) return Status(2, 0);
  std::vector<std::unique_ptr<DocIterator>> alternatives;
  for (const Entry& entry : entries_) {
    std::vector<std::unique_ptr<DocIterator>> terms;
    // Clones go into the join, so the entries keep their own iterators. The terms of one entry
    // must all hold, and a document of any entry is enough for the fragment.
    if (entry.country_iterator != nullptr) terms.push_back(entry.country_iterator->Clone());
    if (entry.language_iterator != nullptr) terms.push_back(entry.language_iterator->Clone());
    alternatives.push_back(MakeAndDocIterator(std::move(terms)));
  }
  finished_ = MakeOrDocIterator(std::move(alternatives));
  cursor_ = std::make_unique<DocCursor>(finished_.get());
  return Status();
}

std::unique_ptr<DocIterator> SpecialWordQueryFragment::MakeDocIterator() const {
  // Each caller gets a clone to walk, which leaves the iterator behind cursor_ where it is.
  return finished_ != nullptr ? finished_->Clone() : MakeEmptyDocIterator();
}

StatusOr<Assignments> SpecialWordQueryFragment::GetAssignments(DocId doc) {
  if (finished_ == nullptr) return Status(2, 0);
  Assignments result;
  // Adds one empty list when the cursor lands on the document; otherwise the result stays empty,
  // meaning no match.
  if (cursor_->MoveTo(doc)) result.emplace_back();
  return result;
}

std::string SpecialWordQueryFragment::DebugString() const {
  std::string text = std::string("special_word:") + KindName(kind_) + ":";
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (i > 0) text += ',';
    text += entries_[i].word;
  }
  return text;
}

SpecialWordMatcher::SpecialWordMatcher(const Trie* trie, InvertedIndexCache* cache, bool before,
                                       uint32_t kind)
    : trie_(trie), cache_(cache), before_(before), kind_(kind) {
  // Registered on construction, ahead of the lookups in this section that Match makes.
  cache_->AddSection("tag");
}

FragmentsOrError SpecialWordMatcher::Match(const grammar::Query& query) const {
  // Different completions can name the same pair; the set keeps one of each, so the fragment gets
  // no duplicate entries, and their order does not depend on the trie's.
  std::set<std::pair<std::string, std::string>> places;  // (country, street language)
  StatusOr<bool> walked =
      VisitWordValues(*trie_, query, true, [this, &places](StringPiece value) -> StatusOr<bool> {
        SpecialWordConstraintSetProto constraints;
        if (!ParseValue(value, &constraints)) return Status(2, 0);
        for (const SpecialWordConstraintProto& constraint : constraints.constraint()) {
          if (before_ ? constraint.before() : constraint.after()) {
            places.insert({constraint.country(), constraint.street_language()});
          }
        }
        // Never stops the walk, since each further value may add places.
        return false;
      });
  if (!walked.ok()) return std::move(walked).status();

  auto fragment = std::make_unique<SpecialWordQueryFragment>(kind_);
  bool any = false;
  for (const auto& place : places) {
    std::unique_ptr<TermDocIterator> iterators[2];
    // Slot 0 is the country and slot 1 the street language. An unnamed one has no term and keeps a
    // null iterator, which does not drop the place.
    const std::string terms[2] = {place.first.empty() ? "" : MakeCountryTerm(place.first),
                                  place.second.empty() ? "" : MakeStreetLanguageTerm(place.second)};
    bool dropped = false;
    for (int i = 0; i < 2 && !dropped; ++i) {
      if (terms[i].empty()) continue;
      StatusOr<std::unique_ptr<TermDocIterator>> found = cache_->GetIterator("tag", terms[i], false);
      if (!found.ok()) return std::move(found).status();
      iterators[i] = std::move(found).value();
      // A named term without an iterator drops the whole pair. Keeping the other half would widen
      // it: ("AU", "en") without "AU" would stand on "en" documents of other countries.
      dropped = iterators[i] == nullptr;
    }
    if (dropped) continue;
    fragment->AddEntry(place.first, std::move(iterators[0]), place.second,
                       std::move(iterators[1]));
    any = true;
  }
  Fragments fragments;
  // With no pair left the piece does not match at all, which is different from a fragment without
  // documents.
  if (!any) return fragments;
  Status finished = fragment->Finish();
  if (!finished.ok()) return finished;
  fragments.push_back(std::move(fragment));
  return fragments;
}

}  // namespace search
}  // namespace carmo_vzd_offline
