/*
 * Tests the result sequences with formatters whose answers are scripted by a match's score, so
 * that a list of scores such as {1, 7, 2} describes the input. MatchesScored builds the matches,
 * the formatters count or record their calls through pointers to the test's locals, and Drain or a
 * loop turns the elements into short strings to compare. ScriptedFormatter handles whole results;
 * its two subclasses override the separate suggestion steps to show which of them run and what
 * record they receive. Other tests move a record by itself and run ResultFormatterImpl over fake
 * features.
 */
#include "offline/search/format/result_sequences.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "offline/search/format/testing/address_terms.h"
#include "offline/search/format/testing/vector_sequence.h"
#include "offline/search/query/testing/fake_features.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

using Matches = VectorSequence<ScoredAssignment>;

// Formats a match by its score: the suggestion lines of `lines`, a place
// with the score as id text; no entry is an error of code 5.
class ScriptedFormatter : public ResultFormatter {
 public:
  // The counter lives in the test and must outlive the formatter, which the sequence owns from
  // then on; through it a test still sees the calls.
  explicit ScriptedFormatter(std::map<double, std::pair<std::string, std::string>> lines, int* calls)
      : lines_(std::move(lines)), calls_(calls) {}

  common::Status FormatSuggestion(const ScoredAssignment& match, const std::string& language_tag,
                                  const std::string& country_code, SuggestResult* out) override {
    // Counted before the lookup, so that matches that fail add to the count too.
    ++*calls_;
    auto it = lines_.find(match.score);
    if (it == lines_.end()) return common::Status(common::kNotFound, 0);
    vzd::SuggestionProto* suggestion = out->entry.mutable_suggestion();
    suggestion->set_display_text(language_tag + country_code);
    suggestion->set_secondary_text(it->second.first);
    // An empty second string leaves the field unset, so {"Main St", ""} has the key "Main St"
    // without a trailing blank.
    if (!it->second.second.empty()) suggestion->set_tertiary_text(it->second.second);
    return common::Status();
  }
  common::Status FormatSearchResult(const ScoredAssignment& match, const std::string& language_tag,
                                    const std::string& country_code, SearchResult* out) override {
    ++*calls_;
    if (lines_.count(match.score) == 0) return common::Status(common::kNotFound, 0);
    // The cast drops the decimals: score 3 becomes "3", where std::to_string of the double would
    // give "3.000000".
    out->place.set_feature_id(std::to_string(static_cast<int>(match.score)));
    out->place.set_title(language_tag + country_code);
    return common::Status();
  }
  common::StatusOr<bool> FormatPlaceDetails(DocId, const std::string&, const std::string&,
                                            vzd::TarvexPlaceProto*) override {
    return common::Status(common::kUnimplemented, 0);
  }
  common::Status FormatWaypoint(const ScoredAssignment& match, const std::string& language_tag,
                                const std::string& country_code, WaypointResponseProto_Place* waypoint) override {
    ++*calls_;
    if (lines_.count(match.score) == 0) return common::Status(common::kNotFound, 0);
    waypoint->set_place_id(std::to_string(static_cast<int>(match.score)));
    waypoint->set_name(language_tag + country_code);
    return common::Status();
  }
  common::StatusOr<bool> FormatWaypointById(DocId, const std::string&, const std::string&,
                                            WaypointResponseProto_Place*) override {
    return common::Status(common::kUnimplemented, 0);
  }

 private:
  std::map<double, std::pair<std::string, std::string>> lines_;
  int* calls_;
};

std::unique_ptr<Matches> MatchesScored(const std::vector<double>& scores, Matches** view = nullptr) {
  auto matches = std::make_unique<Matches>();
  for (double score : scores) {
    ScoredAssignment match;
    match.assignment.terms = {AssignmentTerm::Plain(DOC)};
    match.score = score;
    matches->Add(std::move(match));
  }
  // The raw pointer is taken before ownership passes to the caller; it stays valid as long as the
  // sequence built from the matches keeps them.
  if (view != nullptr) *view = matches.get();
  return matches;
}

// "t:<secondary>" for a value, "e:<code>" for an error, in sequence order.
template <typename T, typename Describe>
std::vector<std::string> Drain(SequenceIterator<common::StatusOr<T>>* sequence, Describe describe) {
  std::vector<std::string> out;
  for (; !sequence->Done(); sequence->Next()) {
    const common::StatusOr<T>& element = sequence->Value();
    out.push_back(element.ok() ? "t:" + describe(*element) : "e:" + std::to_string(element.status().code()));
  }
  return out;
}

std::string Lines(const SuggestResult& result) {
  // The slash keeps apart what the key joins: "Main St/Springfield" and "Main St Springfield/"
  // share one key but differ here.
  return result.entry.suggestion().secondary_text() + "/" + result.entry.suggestion().tertiary_text();
}

// Traced by score: 1 is new, 7 has no lines and fails, 2 repeats 1, 3 is new with its single line,
// 7 fails again, 4 is new, 5 repeats 3, and 6 has the same key as 1. A failed match stores no key,
// so the second 7 is not taken for a repeat of the first.
TEST(ResultSequencesTest, EqualSuggestionLinesAppearOnceAndErrorsPass) {
  const std::map<double, std::pair<std::string, std::string>> lines = {
      {1, {"Main St", "Springfield"}}, {2, {"Main St", "Springfield"}}, {3, {"Main St", ""}},
      {4, {"Main St", "Shelbyville"}}, {5, {"Main St", ""}},            {6, {"Main St Springfield", ""}}};
  int calls = 0;
  auto sequence = MakeSuggestResults(MatchesScored({1, 7, 2, 3, 7, 4, 5, 6}),
                                     std::make_unique<ScriptedFormatter>(lines, &calls), "en", "DE", false);
  // The key joins the lines with a blank, so "Main St" + "Springfield" and
  // the one-line "Main St Springfield" look the same.
  EXPECT_EQ(Drain(sequence.get(), Lines), (std::vector<std::string>{"t:Main St/Springfield", "e:5", "t:Main St/", "e:5",
                                                                     "t:Main St/Shelbyville"}));
  // One call per match, the three skipped and the two failed ones included.
  EXPECT_EQ(calls, 8);
}

// Formats in three steps: the lines as ScriptedFormatter does (without the
// display text), then the display text and then a place for every match,
// each counted; the text is refused (code 9) for the scores in
// `refused_text`, the place (code 12) for those in `refused_place`.
class StepwiseFormatter : public ScriptedFormatter {
 public:
  StepwiseFormatter(std::map<double, std::pair<std::string, std::string>> lines, std::set<double> refused_text,
                    std::set<double> refused_place, int* calls, std::vector<double>* texted,
                    std::vector<double>* placed)
      : ScriptedFormatter(std::move(lines), calls),
        refused_text_(std::move(refused_text)),
        refused_place_(std::move(refused_place)),
        texted_(texted),
        placed_(placed) {}

  common::Status FormatSuggestionLines(const ScoredAssignment& match, const std::string& language_tag,
                                       const std::string& country_code, SuggestionDraft*,
                                       SuggestResult* out) override {
    // The qualified call runs the parent's version directly, which counts the call and fails with
    // code 5 for an unknown score, before either later step.
    VZD_RETURN_IF_ERROR(ScriptedFormatter::FormatSuggestion(match, language_tag, country_code, out));
    // Without this, the "enDE" set by the parent could pass for the work of the text step.
    out->entry.mutable_suggestion()->clear_display_text();
    return common::Status();
  }
  common::Status FormatSuggestionText(const ScoredAssignment& match, const std::string&, const std::string&,
                                      SuggestionDraft*, SuggestResult* out) override {
    // Recorded before the refusal check, so the list shows attempts and not successes.
    texted_->push_back(match.score);
    if (refused_text_.count(match.score) != 0) return common::Status(common::kFailedPrecondition, 0);
    out->entry.mutable_suggestion()->set_display_text("text");
    out->has_place = true;
    return common::Status();
  }
  common::Status FormatSuggestionPlace(const ScoredAssignment& match, const std::string&, const std::string&,
                                       SuggestionDraft*, SuggestResult* out) override {
    placed_->push_back(match.score);
    if (refused_place_.count(match.score) != 0) return common::Status(common::kUnimplemented, 0);
    out->place_result.place.set_title("placed");
    return common::Status();
  }

 private:
  std::set<double> refused_text_;
  std::set<double> refused_place_;
  std::vector<double>* texted_;
  std::vector<double>* placed_;
};

// Scores 1, 3, 4, 5, 8 and 9 bring a key not yet given and reach the text step. 3 then fails at
// its place and 8 at its text, so "Oak Rd" and "Ash" are not stored, and 4 and 9 are given with
// those lines. Both 2s, 6 and the second 1 repeat given keys, and 7 fails at its lines.
TEST(ResultSequencesTest, OnlySuggestionsWithNewLinesGetTheirTextAndPlace) {
  const std::map<double, std::pair<std::string, std::string>> lines = {
      {1, {"Main St", ""}}, {2, {"Main St", ""}}, {3, {"Oak Rd", ""}}, {4, {"Oak Rd", ""}},
      {5, {"Elm", ""}},     {6, {"Elm", ""}},     {8, {"Ash", ""}},    {9, {"Ash", ""}}};
  int calls = 0;
  std::vector<double> texted;
  std::vector<double> placed;
  // The place of 3 and the text of 8 are refused: their errors pass and
  // their lines stay free for 4 and 9.
  auto sequence = MakeSuggestResults(
      MatchesScored({1, 2, 3, 4, 7, 2, 5, 6, 8, 9, 1}),
      std::make_unique<StepwiseFormatter>(lines, std::set<double>{8}, std::set<double>{3}, &calls, &texted, &placed),
      "en", "DE", false);
  std::vector<std::string> got;
  for (; !sequence->Done(); sequence->Next()) {
    const common::StatusOr<SuggestResult>& element = sequence->Value();
    got.push_back(element.ok() ? Lines(*element) + ":" + element->entry.suggestion().display_text() + ":" +
                                     element->place_result.place.title()
                               : "e:" + std::to_string(element.status().code()));
  }
  EXPECT_EQ(got, (std::vector<std::string>{"Main St/:text:placed", "e:12", "Oak Rd/:text:placed", "e:5",
                                           "Elm/:text:placed", "e:9", "Ash/:text:placed"}));
  EXPECT_EQ(texted, (std::vector<double>{1, 3, 4, 5, 8, 9}));
  EXPECT_EQ(placed, (std::vector<double>{1, 3, 4, 5, 9}));
  // The lines are formatted for all eleven matches, as the key cannot be known without them.
  EXPECT_EQ(calls, 11);
}

// True when `result` is what NewSuggestResult(debug) makes.
bool IsFresh(const SuggestResult& result, bool debug) {
  // The two debug records must both exist or both be absent, as `debug` says, and one that exists
  // must have no field set.
  for (const PlaceDebugDataProto* record : {result.debug_data.get(), result.place_result.debug_data.get()}) {
    if ((record != nullptr) != debug || (record != nullptr && !record->SerializeAsString().empty())) return false;
  }
  // A set field shows in the serialized bytes, so an empty string means that nothing is left in
  // the message or those nested in it.
  return result.entry.SerializeAsString().empty() && !result.has_place &&
         result.place_result.place.SerializeAsString().empty() && result.place_result.bounds.IsEmpty() &&
         result.place_result.score == 0;
}

// Writes every field of the record it is handed, after noting whether it
// came fresh; the lines are those of ScriptedFormatter.
class FillingFormatter : public ScriptedFormatter {
 public:
  FillingFormatter(std::map<double, std::pair<std::string, std::string>> lines, bool debug, int* calls,
                   std::vector<bool>* fresh)
      : ScriptedFormatter(std::move(lines), calls), debug_(debug), fresh_(fresh) {}

  common::Status FormatSuggestionLines(const ScoredAssignment& match, const std::string& language_tag,
                                       const std::string& country_code, SuggestionDraft*,
                                       SuggestResult* out) override {
    // Checked before Fill(), since what is written afterwards is what the next match must not see.
    fresh_->push_back(IsFresh(*out, debug_));
    Fill(out);
    // The lines are written over the filled entry, so the keys are still those of the map; score 7
    // fails here with its record already full.
    return ScriptedFormatter::FormatSuggestion(match, language_tag, country_code, out);
  }

  // Dirties each part that ClearSuggestResult resets. Debug records are created even where the
  // request asked for none, so that clearing with debug off has something to drop.
  static void Fill(SuggestResult* out) {
    out->entry.mutable_suggestion()->add_display_text_terms()->set_begin_position(3);
    out->entry.mutable_place_details_request()->set_query("q");
    out->has_place = true;
    out->place_result.place.set_title("t");
    out->place_result.place.add_address_lines("l");
    out->place_result.bounds = SpherixLatLngRect::FromPoint(SpherixLatLng(0.1, 0.2));
    out->place_result.score = 2;
    for (std::unique_ptr<PlaceDebugDataProto>* record : {&out->debug_data, &out->place_result.debug_data}) {
      if (*record == nullptr) record->reset(new PlaceDebugDataProto());
      (*record)->set_score(3);
    }
  }

 private:
  bool debug_;
  std::vector<bool>* fresh_;
};

// The scores put each kind of leftover before another match: 1 and 3 are moved out into the
// current element, 2 is skipped with its record full, and 7 fails with its record full. The record
// must come back fresh after all of these, with debug off and on.
TEST(ResultSequencesTest, EveryMatchIsFormattedIntoAFreshRecord) {
  const std::map<double, std::pair<std::string, std::string>> lines = {
      {1, {"Main St", ""}}, {2, {"Main St", ""}}, {3, {"Oak Rd", ""}}, {4, {"Oak Rd", ""}}};
  for (bool debug : {false, true}) {
    int calls = 0;
    std::vector<bool> fresh;
    auto sequence = MakeSuggestResults(MatchesScored({1, 2, 2, 7, 1, 3, 4}),
                                       std::make_unique<FillingFormatter>(lines, debug, &calls, &fresh), "en", "",
                                       debug);
    EXPECT_EQ(Drain(sequence.get(), Lines), (std::vector<std::string>{"t:Main St/", "e:5", "t:Oak Rd/"})) << debug;
    EXPECT_EQ(fresh, std::vector<bool>(7, true)) << debug;
  }
  // Clears a filled record directly under all four pairs of old and new debug setting. Fill()
  // leaves both debug records in place, so this checks that they are dropped or emptied; the null
  // case comes up in the sequence above, where a moved-out record is used again with debug on.
  for (bool was_debug : {false, true}) {
    for (bool debug : {false, true}) {
      SuggestResult result = NewSuggestResult(was_debug);
      FillingFormatter::Fill(&result);
      ClearSuggestResult(debug, &result);
      EXPECT_TRUE(IsFresh(result, debug)) << was_debug << debug;
    }
  }
}

// Null and empty differ: an unset third line adds nothing, while one set to "" still adds the
// blank.
TEST(ResultSequencesTest, DedupKey) {
  const struct {
    const char* secondary;
    const char* tertiary;  // null: unset
    const char* key;
  } cases[] = {{"Main St", nullptr, "Main St"}, {"Main St", "Springfield", "Main St Springfield"},
               {"Main St", "", "Main St "}, {"", nullptr, ""}};
  for (const auto& c : cases) {
    SuggestResult result;
    result.entry.mutable_suggestion()->set_secondary_text(c.secondary);
    if (c.tertiary != nullptr) result.entry.mutable_suggestion()->set_tertiary_text(c.tertiary);
    EXPECT_EQ(SuggestionDedupKey(result), c.key) << c.secondary;
  }
}

// Watches the call count to see when formatting happens. The constructor formats the first match,
// each Next() one more, and the Next() that reaches the end none, hence 1, 2 and finally 3 calls
// for three matches.
TEST(ResultSequencesTest, FormattedOnlyWhenReached) {
  int calls = 0;
  Matches* matches = nullptr;
  auto sequence = MakeSearchResults(MatchesScored({1, 2, 3}, &matches),
                                    std::make_unique<ScriptedFormatter>(
                                        std::map<double, std::pair<std::string, std::string>>{{1, {}}, {2, {}}, {3, {}}},
                                        &calls),
                                    "en", "DE", false);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(sequence->Value()->place.feature_id(), "1");
  EXPECT_EQ(sequence->Value()->place.title(), "enDE");
  sequence->Next();
  EXPECT_EQ(calls, 2);
  // The source stands on the match whose result is current; nothing is read ahead.
  EXPECT_EQ(matches->position(), 1u);
  EXPECT_EQ(sequence->Value()->place.feature_id(), "2");
  sequence->Next();
  sequence->Next();
  EXPECT_TRUE(sequence->Done());
  EXPECT_EQ(calls, 3);
  EXPECT_TRUE(sequence->ok());
  // Changed through the view after the end: the sequence asks its source each time and does not
  // remember an earlier answer.
  matches->ok_ = false;
  EXPECT_FALSE(sequence->ok());

  calls = 0;
  auto empty = MakeSuggestResults(MatchesScored({}), std::make_unique<ScriptedFormatter>(
                                                         std::map<double, std::pair<std::string, std::string>>{}, &calls),
                                  "en", "", false);
  EXPECT_TRUE(empty->Done());
  EXPECT_EQ(calls, 0);
}

// Each result is lent until the next is formatted: taking its messages
// leaves the later ones, and the skipping of repeated lines, as they were.
TEST(ResultSequencesTest, TheCurrentResultIsLent) {
  int calls = 0;
  const std::map<double, std::pair<std::string, std::string>> lines = {{1, {"a", ""}}, {2, {"a", ""}}, {3, {"b", ""}}};
  auto search =
      MakeSearchResults(MatchesScored({1, 3}), std::make_unique<ScriptedFormatter>(lines, &calls), "en", "", false);
  std::vector<std::string> places;
  for (; !search->Done(); search->Next()) {
    ASSERT_EQ(&search->Value(), search->MutableValue());
    vzd::TarvexPlaceProto taken(std::move((*search->MutableValue())->place));
    places.push_back(taken.feature_id());
  }
  EXPECT_EQ((std::vector<std::string>{"1", "3"}), places);
  EXPECT_EQ(nullptr, search->MutableValue());

  auto suggest = MakeSuggestResults(MatchesScored({1, 2, 3}), std::make_unique<ScriptedFormatter>(lines, &calls),
                                    "en", "", false);
  std::vector<std::string> entries;
  for (; !suggest->Done(); suggest->Next()) {
    ASSERT_EQ(&suggest->Value(), suggest->MutableValue());
    // The key was stored in seen_ as a string of its own before the entry was lent, so taking the
    // entry does not make 2, with its equal line "a", look new.
    vzd::SuggestionEntryProto taken(std::move((*suggest->MutableValue())->entry));
    entries.push_back(taken.suggestion().secondary_text());
  }
  EXPECT_EQ((std::vector<std::string>{"a", "b"}), entries);
  EXPECT_EQ(nullptr, suggest->MutableValue());
}

// ScriptedFormatter touches neither the debug records nor the bounds, so what is seen of them here
// comes from the record made before formatting.
TEST(ResultSequencesTest, DebugRecordsOnlyWhenAsked) {
  for (bool debug : {false, true}) {
    int calls = 0;
    const std::map<double, std::pair<std::string, std::string>> lines = {{1, {"a", ""}}};
    auto search = MakeSearchResults(MatchesScored({1}), std::make_unique<ScriptedFormatter>(lines, &calls), "en", "",
                                    debug);
    ASSERT_TRUE(search->Value().ok());
    EXPECT_EQ(search->Value()->debug_data != nullptr, debug);
    EXPECT_TRUE(search->Value()->bounds.IsEmpty());
    auto suggest = MakeSuggestResults(MatchesScored({1}), std::make_unique<ScriptedFormatter>(lines, &calls), "en",
                                      "", debug);
    ASSERT_TRUE(suggest->Value().ok());
    EXPECT_EQ(suggest->Value()->debug_data != nullptr, debug);
    EXPECT_EQ(suggest->Value()->place_result.debug_data != nullptr, debug);
    EXPECT_FALSE(suggest->Value()->has_place);
  }
}

// Goes through both moves in turn: construction from `from`, then assignment over a record that
// already holds text and has no debug records. The target starts out different so that a field
// left out of the assignment would show.
TEST(ResultRecordsTest, MovingARecordKeepsEveryField) {
  SuggestResult from = NewSuggestResult(true);
  from.entry.mutable_suggestion()->set_secondary_text("Mill Lane");
  from.has_place = true;
  from.place_result.place.set_title("Kiosk");
  from.place_result.bounds = SpherixLatLngRect::FromPoint(SpherixLatLng::FromDegrees(1, 2));
  from.place_result.score = 0.5;
  from.debug_data->set_score(0.25);
  // Taken before the move, which swaps the entry out of `from`.
  const std::string entry_bytes = from.entry.SerializeAsString();

  SuggestResult moved(std::move(from));
  SuggestResult assigned = NewSuggestResult(false);
  assigned.entry.mutable_suggestion()->set_secondary_text("replaced");
  assigned = std::move(moved);
  EXPECT_EQ(entry_bytes, assigned.entry.SerializeAsString());
  EXPECT_TRUE(assigned.has_place);
  EXPECT_EQ("Kiosk", assigned.place_result.place.title());
  EXPECT_EQ(SpherixLatLngRect::FromPoint(SpherixLatLng::FromDegrees(1, 2)), assigned.place_result.bounds);
  EXPECT_EQ(0.5, assigned.place_result.score);
  EXPECT_NE(nullptr, assigned.place_result.debug_data);
  ASSERT_NE(nullptr, assigned.debug_data);
  EXPECT_EQ(0.25, assigned.debug_data->score());
}

// Elements follow the order of the matches, 3 before 1, and not that of the scores; 2 has no entry
// and gives an error in its own position.
TEST(ResultSequencesTest, WaypointsInMatchOrder) {
  int calls = 0;
  const std::map<double, std::pair<std::string, std::string>> lines = {{1, {}}, {3, {}}};
  auto sequence =
      MakeWaypointResults(MatchesScored({3, 2, 1}), std::make_unique<ScriptedFormatter>(lines, &calls), "fr", "FR");
  EXPECT_EQ(Drain(sequence.get(), [](const WaypointResponseProto_Place& place) { return place.place_id() + place.name(); }),
            (std::vector<std::string>{"t:3frFR", "e:5", "t:1frFR"}));
}

// Runs ResultFormatterImpl itself: a match whose terms begin with a plain REL_NUM yields an error
// element of code 2, and the match after it is still formatted, with the title "Main St".
TEST(ResultSequencesTest, KindThreePrimaryTermGivesAnErrorElement) {
  FakeFeatureSource features;
  AddNamedFeature(&features, 10, 0x100, 0x91, "Main St", "en");
  features.addresses[10] = {{{Ref(10, false)}, {10}}};
  auto matches = std::make_unique<Matches>();
  ScoredAssignment relative;
  relative.assignment.terms = {AssignmentTerm::Plain(REL_NUM), DocMatch(10, "main st")};
  matches->Add(relative);
  ScoredAssignment plain;
  plain.assignment.terms = {DocMatch(10, "main st")};
  plain.assignment.result.kind = 1;
  matches->Add(plain);
  auto sequence =
      MakeSearchResults(std::move(matches), std::make_unique<ResultFormatterImpl>(&features), "en", "", false);
  EXPECT_EQ(Drain(sequence.get(), [](const SearchResult& result) { return result.place.title(); }),
            (std::vector<std::string>{"e:2", "t:Main St"}));
}

}  // namespace
}  // namespace search
}  // namespace carmo_vzd_offline
