/*
 * Checks the wording of highway junction steps against tables of situations, where a row gives a
 * message id, an English text with numbered slots and the arguments that fill them. A row becomes
 * a lambda that builds the step for a given Localization and a list of argument functions in slot
 * order; both go to the shared checker, whose result must be an empty string. The same row data
 * chooses the step's inputs and the expected text, so the two stay in line. The ramp markup test
 * instead formats whole steps and compares the complete string. The fixture supplies the road
 * names, name sets and sign records that the tests combine.
 */
#include "offline/routing/describer/junction_steps.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "offline/routing/describer/testing/fake_segment.h"
#include "offline/routing/describer/testing/step_text_check.h"

namespace wendric {
namespace {

// The ramp side phrases, and the (turn type, side, far side) that select
// each: left, right, none.
constexpr const char* kSidePhrases[] = {" on the <turn side='LEFT'>left</turn>",
                                        " on the <turn side='RIGHT'>right</turn>", ""};

// `text` with every "{Q}" replaced.
std::string WithQ(std::string text, const std::string& q) {
  // The search restarts at the beginning after each replacement, so the loop ends only if `q`
  // itself holds no "{Q}". A text without the mark comes back unchanged, and an empty `q` just
  // removes the mark: "Take the ramp{Q} to %1$s" becomes "Take the ramp to %1$s".
  for (size_t at; (at = text.find("{Q}")) != std::string::npos;) text.replace(at, 3, q);
  return text;
}

// Google Test builds a new fixture object for each test, so a test can't disturb the names or sets
// of another one.
class JunctionStepsTest : public ::testing::Test {
 protected:
  // Must stay ahead of the members below: their initializers call it, and members are initialized
  // in the order of declaration. For the same reason the sign records come after `route_` and
  // `place_`.
  TestNames names_;
  const ParsedName* route_ = names_.Make("I-5", 1);
  // Apart from its text it differs from the route only in this flag, and the tests expect it as a
  // destination sign (argument 1), not as a route sign (argument 0).
  const ParsedName* place_ = names_.Make("Seattle", 1 | kNameLosesTies);
  SegmentNameSet main_ = NameSetOf({names_.Make("Main St", 1)}, 1);
  // The same road name as `main_`, but in a set of its own with a different last argument. As the
  // to names of a keep step it must still be recognized as the road the driver is already on.
  SegmentNameSet main_again_ = NameSetOf({names_.Make("Main St", 1)}, 2);
  SegmentNameSet oak_ = NameSetOf({names_.Make("Oak Ave", 1)}, 3);
  SegmentNameSet elm_ = NameSetOf({names_.Make("Elm Rd", 1)}, 4);
  // The flag marks the name as an exit number; the off-ramp test expects this set back through
  // ExitList.
  SegmentNameSet exit_ = NameSetOf({names_.Make("12B", 1 | kNameExitNumber)}, 5);
  SegmentNameSet none_;
  StepNameSet routes_and_places_ = SignRecordOf({route_, place_});
  StepNameSet routes_ = SignRecordOf({route_});
  StepNameSet places_ = SignRecordOf({place_});
  // With this empty record a step has to fall back on its to names or leave the sign part out.
  StepNameSet no_signs_;
  RoadNameSet signpost_ = SignpostOf({names_.Make("Pine St", 1)});
  StepTextCheck check_;
};

// Runs 6 turn phrases, 4 sign cases, with and without a merge, with and without a signpost: 96
// steps, each checked in its full and its short text.
TEST_F(JunctionStepsTest, OnRampTurnForms) {
  // The sign situations: the record, the to names, and for a step without
  // and with a merge the variant (0 routes and destinations, 1 routes, 2
  // destinations, 3 neither) with its route and destination texts.
  struct SignCase {
    const StepNameSet* record;
    const SegmentNameSet* to;
    int variant;
    int merge_variant;
  };
  const SignCase cases[] = {
      {&routes_and_places_, &oak_, 0, 2},  // a merge drops the route signs
      {&routes_, &oak_, 1, 3},             // no destination entry: no D from the to names
      {&places_, &oak_, 2, 2},
      {&no_signs_, &oak_, 2, 3},  // the to names are the destination without a merge
  };
  // The index is the variant. A signpost takes slot 1 and moves the others up by one, so the road
  // merged onto is %2$s here and %1$s in kMerge.
  const char* kMergeAt[] = {" at %1$s to merge onto %2$s via the %3$s ramp to %4$s",
                            " at %1$s to merge onto %2$s via the %3$s ramp",
                            " at %1$s to merge onto %2$s toward %3$s",
                            " at %1$s to merge onto %2$s"};
  const char* kMerge[] = {" to merge onto %1$s via the %2$s ramp to %3$s",
                          " to merge onto %1$s via the %2$s ramp",
                          " to merge onto %1$s toward %2$s", " to merge onto %1$s"};
  const char* kRampAt[] = {" at %1$s onto the %2$s ramp to %3$s", " at %1$s onto the %2$s ramp",
                           " at %1$s onto the ramp to %2$s", " at %1$s onto the ramp"};
  const char* kRamp[] = {" onto the %1$s ramp to %2$s", " onto the %1$s ramp",
                         " onto the ramp to %1$s", " onto the ramp"};
  // A row is a turn phrase, a column a variant. The ids don't run on along a row: variants 0 and 1
  // are numbered in pairs, variants 2 and 3 in blocks of six, so row 1 reads 12523, 12524, 12534,
  // 12540 and has to be written out.
  const int32_t kMergeAtIds[6][4] = {{12521, 12522, 12533, 12539}, {12523, 12524, 12534, 12540},
                                     {12525, 12526, 12535, 12541}, {12527, 12528, 12536, 12542},
                                     {12529, 12530, 12537, 12543}, {12531, 12532, 12538, 12544}};
  const int32_t kMergeIds[6][4] = {{11400, 11401, 11412, 11418}, {11402, 11403, 11413, 11419},
                                   {11404, 11405, 11414, 11420}, {11406, 11407, 11415, 11421},
                                   {11408, 11409, 11416, 11422}, {11410, 11411, 11417, 11423}};
  // Without a merge the four variants have consecutive ids, so the first one is enough: phrase 2
  // with variant 3 is 12553 + 3 = 12556.
  const int32_t kRampAtFirst[6] = {12545, 12549, 12553, 12557, 12561, 12565};
  const int32_t kRampFirst[6] = {11436, 11440, 11444, 11448, 11452, 11456};
  // The bound is the row count of the id tables above, and `p` also indexes kTurnPhrases, so a new
  // phrase needs an entry in each of them.
  for (int p = 0; p < 6; ++p) {
    for (const SignCase& c : cases) {
      for (bool merge : {false, true}) {
        for (bool at : {false, true}) {
          // Captures the loop variables by reference, so it may be called only within this
          // iteration.
          auto make = [&](Localization* l) {
            // The ramp names stay empty, as the on-ramp texts expected here draw on the sign
            // record and the to names alone. The far side is false, since a far-side ramp would
            // take a plain form instead of the turn phrase.
            auto step = std::make_unique<OnRampStep>(
                l, none_, *c.to,
                MakeAttributes(ManeuverAttributes::ON_RAMP, kTurnPhrases[p].turn_type,
                               kTurnPhrases[p].side),
                false, *c.record);
            step->set_merge_follows(merge);
            if (at) step->set_signpost(signpost_);
            return step;
          };
          // With a merge the to names are the road merged onto and can't serve as the destination
          // too. With no signs, the variant is therefore 2 without a merge but 3 with one.
          const int v = merge ? c.merge_variant : c.variant;
          // Filled in slot order: signpost, road merged onto, route signs, destination signs.
          // Changing the order would pair the arguments with the wrong slots.
          std::vector<ArgFn> args;
          if (at) {
            args.push_back(SignpostArg(signpost_));
          }
          if (merge) args.push_back(RoadArg(*c.to));
          if (v <= 1) args.push_back(SignArg(*c.record, 0));
          // The to names stand in only when the record has no entries at all. `routes_` has one,
          // so its steps get no destination although Oak Ave is known.
          if (v == 0 || v == 2)
            args.push_back(c.record->names.empty() ? RoadArg(*c.to) : SignArg(*c.record, 1));
          int32_t id;
          const char* suffix;
          if (merge) {
            id = at ? kMergeAtIds[p][v] : kMergeIds[p][v];
            suffix = at ? kMergeAt[v] : kMerge[v];
          } else {
            id = (at ? kRampAtFirst[p] : kRampFirst[p]) + v;
            suffix = at ? kRampAt[v] : kRamp[v];
          }
          EXPECT_EQ("", check_.Check(make, kFullText, id,
                                     std::string(kTurnPhrases[p].phrase) + suffix, ArgsOf(args)))
              << p << " " << v << " merge " << merge << " at " << at;
          // the short form: no signpost, no merge part
          std::vector<ArgFn> short_args;
          // The variant of the short text. Only variant 0 changes: of the two signs the route
          // stays and the destination goes, so phrase 0 with both signs and no merge gives 11436 +
          // 1 = 11437 with I-5 as the one argument.
          int sv = v;
          if (v == 0) {
            sv = 1;
            short_args.push_back(SignArg(*c.record, 0));
          } else if (v == 1) {
            short_args.push_back(SignArg(*c.record, 0));
          } else if (v == 2) {
            short_args.push_back(c.record->names.empty() ? RoadArg(*c.to) : SignArg(*c.record, 1));
          }
          // The ids come from the table without merge or signpost even when both are set. The
          // merge still counts through `v`: `routes_` with a merge has variant 3, so phrase 0
          // gives 11436 + 3 = 11439, "onto the ramp", without an argument.
          EXPECT_EQ(
              "", check_.Check(make, kShortText, kRampFirst[p] + sv,
                               std::string(kTurnPhrases[p].phrase) + kRamp[sv], ArgsOf(short_args)))
              << p << " " << v << " merge " << merge << " at " << at;
        }
      }
    }
  }
}

// Covers on-ramps whose sentence doesn't open with a turn phrase; the side, if it is named at all,
// stands behind the word "ramp".
TEST_F(JunctionStepsTest, OnRampPlainForms) {
  // (turn type, side, far side) giving the side phrase left, right, none;
  // a keep (4) always takes the plain forms, a far-side ramp never names
  // its side.
  struct Plain {
    int turn_type;
    int side;
    bool far_side;
    // Picks both the column of `ids` and the entry of kSidePhrases: 0 left, 1 right, 2 none.
    int q;
  };
  // A turn type alone doesn't make a turn form: the last entry has type 2 but side 3, and takes
  // the plain text without a side.
  const Plain plains[] = {{4, 1, false, 0}, {4, 2, false, 1}, {0, 3, false, 2},
                          {2, 1, true, 2},  {1, 2, true, 2},  {2, 3, false, 2}};
  struct Row {
    bool merge;
    const StepNameSet* record;
    const SegmentNameSet* to;
    const char* english;
    int32_t ids[3];
    const char* args;  // M merge road, R routes, D destinations, T to names
  };
  // With a merge, a destination sign leads to "Merge onto ... via the ramp", while a record with
  // routes only gives "Take the ramp onto" and leaves I-5 unnamed.
  const Row rows[] = {
      {true,
       &places_,
       &oak_,
       "Merge onto %1$s via the ramp{Q} to %2$s",
       {11430, 11431, 11432},
       "MD"},
      {true,
       &routes_and_places_,
       &oak_,
       "Merge onto %1$s via the ramp{Q} to %2$s",
       {11430, 11431, 11432},
       "MD"},
      {true, &routes_, &oak_, "Take the ramp{Q} onto %1$s", {11433, 11434, 11435}, "M"},
      {false,
       &routes_and_places_,
       &oak_,
       "Take the %1$s ramp{Q} to %2$s",
       {11460, 11462, 11464},
       "RD"},
      {false, &routes_, &oak_, "Take the %1$s ramp{Q}", {11461, 11463, 11465}, "R"},
      {false, &places_, &none_, "Take the ramp{Q} to %1$s", {11466, 11468, 11470}, "D"},
      {false, &no_signs_, &oak_, "Take the ramp{Q} to %1$s", {11466, 11468, 11470}, "T"},
      {false, &no_signs_, &none_, "Take the ramp{Q}", {11467, 11469, 11471}, ""},
  };
  for (const Plain& pl : plains) {
    for (const Row& r : rows) {
      auto make = [&](Localization* l) {
        auto step = std::make_unique<OnRampStep>(
            l, none_, *r.to, MakeAttributes(ManeuverAttributes::ON_RAMP, pl.turn_type, pl.side),
            pl.far_side, *r.record);
        step->set_merge_follows(r.merge);
        step->set_signpost(signpost_);  // only the turn forms name it
        return step;
      };
      std::vector<ArgFn> args;
      // The letters stand in slot order. "RD" for a keep to the right expects id 11462, "Take the
      // %1$s ramp on the right to %2$s", with I-5 and then Seattle.
      for (const char* a = r.args; *a != '\0'; ++a) {
        if (*a == 'M' || *a == 'T') args.push_back(RoadArg(*r.to));
        if (*a == 'R') args.push_back(SignArg(*r.record, 0));
        if (*a == 'D') args.push_back(SignArg(*r.record, 1));
      }
      EXPECT_EQ("", check_.Check(make, kFullText, r.ids[pl.q], WithQ(r.english, kSidePhrases[pl.q]),
                                 ArgsOf(args)))
          << r.english << " " << pl.turn_type << " " << pl.side << " " << pl.far_side;
    }
  }
  // short forms
  struct ShortRow {
    const StepNameSet* record;
    const SegmentNameSet* to;
    const char* english;
    int32_t ids[3];
    int arg_mode;  // -1 none, 0 routes, 1 destinations, 2 the to names
  };
  const ShortRow short_rows[] = {
      {&routes_and_places_, &oak_, "Take the %1$s ramp{Q}", {11461, 11463, 11465}, 0},
      {&places_, &oak_, "Take the ramp{Q} to %1$s", {11466, 11468, 11470}, 1},
      {&no_signs_, &oak_, "Take the ramp{Q} to %1$s", {11466, 11468, 11470}, 2},
      {&no_signs_, &none_, "Take the ramp{Q}", {11467, 11469, 11471}, -1},
  };
  // In the short form a route sign comes before a destination sign: the record with both names I-5
  // and drops Seattle.
  for (const Plain& pl : plains) {
    for (const ShortRow& r : short_rows) {
      auto make = [&](Localization* l) {
        return std::make_unique<OnRampStep>(
            l, none_, *r.to, MakeAttributes(ManeuverAttributes::ON_RAMP, pl.turn_type, pl.side),
            pl.far_side, *r.record);
      };
      std::vector<ArgFn> args;
      if (r.arg_mode == 2) args.push_back(RoadArg(*r.to));
      // Modes 0 and 1 double as the index handed to SignArg, so -1 and 2 must not reach this call.
      if (r.arg_mode == 0 || r.arg_mode == 1) args.push_back(SignArg(*r.record, r.arg_mode));
      EXPECT_EQ("", check_.Check(make, kShortText, r.ids[pl.q],
                                 WithQ(r.english, kSidePhrases[pl.q]), ArgsOf(args)))
          << r.english << " " << pl.q;
    }
  }
}

TEST_F(JunctionStepsTest, OffRamp) {
  // Letters present: J junction wording, N exit number, O merge onto the to
  // names, Y stays on the road, S a route sign, D a destination sign.
  struct Row {
    const char* present;
    const char* english;
    int32_t ids[3];
    const char* args;
  };
  // Worked through for "JNOYD" on the left: id 17934, "At junction %1$s, exit on the left to stay
  // on %2$s toward %3$s", filled with 12B, Oak Ave and Seattle. `present` sets up the step, `args`
  // lists what the text shows, so N is missing from `args` where the junction wording already
  // carries the number.
  const Row rows[] = {
      {"JNOYD",
       "At junction %1$s, exit{Q} to stay on %2$s toward %3$s",
       {17934, 17936, 17938},
       "JOD"},
      {"JNOY", "At junction %1$s, exit{Q} to stay on %2$s", {17935, 17937, 17939}, "JO"},
      {"JNOD", "At junction %1$s, exit{Q} onto %2$s toward %3$s", {11500, 11502, 11504}, "JOD"},
      {"JNO", "At junction %1$s, exit{Q} onto %2$s", {11501, 11503, 11505}, "JO"},
      {"JNSD", "At junction %1$s, take the %2$s exit{Q} to %3$s", {11506, 11508, 11510}, "JSD"},
      {"JNS", "At junction %1$s, take the %2$s exit{Q}", {11507, 11509, 11511}, "JS"},
      {"JND", "At junction %1$s, exit{Q} toward %2$s", {11512, 11513, 11514}, "JD"},
      {"JN", "Exit{Q} at junction %1$s", {11515, 11516, 11517}, "J"},
      {"NOYD", "Take exit %1$s{Q} to stay on %2$s toward %3$s", {17940, 17942, 17944}, "NOD"},
      {"NOY", "Take exit %1$s{Q} to stay on %2$s", {17941, 17943, 17945}, "NO"},
      {"NOD", "Take exit %1$s{Q} to merge onto %2$s toward %3$s", {11518, 11520, 11522}, "NOD"},
      {"NO", "Take exit %1$s{Q} to merge onto %2$s", {11519, 11521, 11523}, "NO"},
      {"OYD", "Exit{Q} to stay on %1$s toward %2$s", {17952, 17954, 17956}, "OD"},
      {"OY", "Exit{Q} to stay on %1$s", {17953, 17955, 17957}, "O"},
      {"OD", "Exit{Q} onto %1$s toward %2$s", {11530, 11532, 11534}, "OD"},
      {"O", "Exit{Q} onto %1$s", {11531, 11533, 11535}, "O"},
      {"NSD", "Take exit %1$s{Q} for %2$s toward %3$s", {11536, 11540, 11544}, "NSD"},
      {"NS", "Take exit %1$s{Q} for %2$s", {11537, 11541, 11545}, "NS"},
      {"ND", "Take exit %1$s{Q} toward %2$s", {11538, 11542, 11546}, "ND"},
      {"N", "Take exit %1$s{Q}", {11539, 11543, 11547}, "N"},
      {"SD", "Take the %1$s exit{Q} toward %2$s", {11548, 11550, 11552}, "SD"},
      {"S", "Take the %1$s exit{Q}", {11549, 11551, 11553}, "S"},
      {"D", "Take the exit{Q} toward %1$s", {11554, 11556, 11558}, "D"},
      {"", "Take the exit{Q}", {11555, 11557, 11559}, ""},
      // a junction-wording country without an exit number: the ordinary texts
      {"J", "Take the exit{Q}", {11555, 11557, 11559}, ""},
      {"JS", "Take the %1$s exit{Q}", {11549, 11551, 11553}, "S"},
  };
  // Short: J, else N, else S, else D; nothing at all is "Take the exit"
  // without a side.
  const Row short_rows[] = {
      {"JNOSD", "Exit{Q} at junction %1$s", {11515, 11516, 11517}, "J"},
      {"NSD", "Take exit %1$s{Q}", {11539, 11543, 11547}, "N"},
      {"SD", "Take the %1$s exit{Q}", {11549, 11551, 11553}, "S"},
      {"D", "Take the exit{Q} toward %1$s", {11554, 11556, 11558}, "D"},
      {"", "Take the exit", {11559, 11559, 11559}, ""},
  };
  const StepNameSet with_route_and_place = SignRecordOf({route_, place_});
  for (uint32_t kind : {kFullText, kShortText}) {
    // The two tables differ in length and so in type; copying them into vectors lets one loop
    // serve both.
    const std::vector<Row> table =
        kind == kFullText ? std::vector<Row>(std::begin(rows), std::end(rows))
                          : std::vector<Row>(std::begin(short_rows), std::end(short_rows));
    for (const Row& r : table) {
      const std::string present = r.present;
      const auto has = [&](char c) { return present.find(c) != std::string::npos; };
      // The record holds just the signs the letters ask for, so a row without S and D tests the
      // step with no signs.
      const StepNameSet& record = has('S') && has('D') ? routes_and_places_
                                  : has('S')           ? routes_
                                  : has('D')           ? places_
                                                       : no_signs_;
      // (side, far side) for the side phrases left, right, none (twice).
      const std::pair<int, bool> sides[] = {{1, false}, {2, false}, {3, false}, {2, true}};
      for (int k = 0; k < 4; ++k) {
        // The fourth entry is a right-hand ramp on the far side, which must read like a ramp
        // without a side and so shares column 2.
        const int q = k < 3 ? k : 2;
        auto make = [&](Localization* l) {
          // The exit names are passed for J without N as well, which shows that the exit number
          // flag, not the presence of the names, brings the number into the text. The to names are
          // given only with O; in the other rows they would turn into a destination the row
          // doesn't expect.
          auto step = std::make_unique<OffRampStep>(
              l, has('N') || has('J') ? exit_ : none_, has('O') ? oak_ : none_,
              MakeAttributes(ManeuverAttributes::OFF_RAMP, 2, sides[k].first), sides[k].second,
              record);
          step->set_junction_wording(has('J'));
          step->set_has_exit_number(has('N'));
          step->set_merge_follows(has('O'));
          step->set_stays_on_road(has('Y'));
          return step;
        };
        std::vector<ArgFn> args;
        for (const char* a = r.args; *a != '\0'; ++a) {
          if (*a == 'J' || *a == 'N') {
            // J and N fill their slot with the same exit list; the difference between "junction"
            // and "exit" lies in the message alone.
            args.push_back(
                [this](Localization* l) { return ExitList(exit_, l, StepTextContext()); });
          }
          if (*a == 'O') args.push_back(RoadArg(oak_));
          if (*a == 'S') args.push_back(SignArg(record, 0));
          if (*a == 'D') args.push_back(SignArg(record, 1));
        }
        EXPECT_EQ(
            "", check_.Check(make, kind, r.ids[q], WithQ(r.english, kSidePhrases[q]), ArgsOf(args)))
            << kind << " " << r.present << " " << k;
      }
    }
  }
  // without signs and without a merge the to names are the destination
  auto toward = [&](Localization* l) {
    // The table can't hold this case, because it passes to names only together with a merge. The
    // expected id is the right-hand column of the "D" row, with Oak Ave in place of a sign.
    return std::make_unique<OffRampStep>(
        l, none_, oak_, MakeAttributes(ManeuverAttributes::OFF_RAMP, 2, 2), false, no_signs_);
  };
  EXPECT_EQ("", check_.Check(toward, kFullText, 11556,
                             "Take the exit on the <turn side='RIGHT'>right</turn> toward %1$s",
                             ArgsOf({RoadArg(oak_)})));
}

// Compares complete step elements, because the turn type is an attribute in the markup and not
// part of the wording checked above.
TEST_F(JunctionStepsTest, RampMarkup) {
  struct Row {
    ManeuverAttributes_ManeuverType type;
    int turn_type;
    int side;
    bool far_side;
    const char* markup;
  };
  // Turn types 1 and 4 give SLIGHT, 3 gives SHARP, and 2 adds no type. The order of the attributes
  // matters in the comparison: where the type is put into a side phrase or an empty turn element
  // it stands before `side`, while a turn phrase has it after `side`.
  const Row rows[] = {
      {ManeuverAttributes::ON_RAMP, 4, 1, false,
       "<step maneuver='ON_RAMP' meters='0'>Take the ramp on the "
       "<turn type='SLIGHT' side='LEFT'>left</turn></step>"},
      {ManeuverAttributes::ON_RAMP, 1, 2, true,
       "<step maneuver='ON_RAMP' meters='0'><turn type='SLIGHT' side='RIGHT'/>Take the "
       "ramp</step>"},
      {ManeuverAttributes::ON_RAMP, 3, 1, true,
       "<step maneuver='ON_RAMP' meters='0'><turn type='SHARP' side='LEFT'/>Take the ramp</step>"},
      // a turn form is already marked up; a ramp without a side has no turn
      {ManeuverAttributes::ON_RAMP, 1, 1, false,
       "<step maneuver='ON_RAMP' meters='0'>Slight <turn side='LEFT' type='SLIGHT'>left</turn> "
       "onto the ramp</step>"},
      {ManeuverAttributes::ON_RAMP, 0, 3, false,
       "<step maneuver='ON_RAMP' meters='0'>Take the ramp</step>"},
      {ManeuverAttributes::OFF_RAMP, 3, 2, false,
       "<step maneuver='OFF_RAMP' meters='0'>Take the exit on the "
       "<turn type='SHARP' side='RIGHT'>right</turn></step>"},
      {ManeuverAttributes::OFF_RAMP, 2, 2, false,
       "<step maneuver='OFF_RAMP' meters='0'>Take the exit on the "
       "<turn side='RIGHT'>right</turn></step>"},
      {ManeuverAttributes::OFF_RAMP, 4, 1, true,
       "<step maneuver='OFF_RAMP' meters='0'><turn type='SLIGHT' side='LEFT'/>Take the "
       "exit</step>"},
      {ManeuverAttributes::OFF_RAMP, 5, 3, true,
       "<step maneuver='OFF_RAMP' meters='0'>Take the exit</step>"},
  };
  for (const Row& r : rows) {
    const ManeuverAttributes a = MakeAttributes(r.type, r.turn_type, r.side);
    // Held through the base class so that one FormatStepMarkup call reaches the override of either
    // ramp kind.
    std::unique_ptr<RampStep> step;
    if (r.type == ManeuverAttributes::ON_RAMP) {
      // Names and signs are left empty to keep the sentence at its shortest, so the rows differ
      // only in ramp kind and turn markup.
      step = std::make_unique<OnRampStep>(check_.english(), none_, none_, a, r.far_side, no_signs_);
    } else {
      step =
          std::make_unique<OffRampStep>(check_.english(), none_, none_, a, r.far_side, no_signs_);
    }
    std::string out;
    step->FormatStepMarkup(StepTextContext(), false, &out);
    EXPECT_EQ(r.markup, out);
  }
}

TEST_F(JunctionStepsTest, Interchange) {
  // The flag is what makes this a name for the interchange; a set without it leaves the
  // interchange unnamed.
  const SegmentNameSet interchange =
      NameSetOf({names_.Make("Kennedy Interchange", 1 | kNameExitNumber)}, 7);
  // The null entry stands for no keep phrase, and the code below tests for it before appending.
  const char* kKeeps[] = {"keep <turn side='LEFT' type='KEEP'>left</turn>",
                          "keep <turn side='RIGHT' type='KEEP'>right</turn>", nullptr};
  // [named][side left, right, other][routes and places, routes, places, none]
  const int32_t kIds[2][3][4] = {
      {{13262, 13263, 13264, 25609}, {13265, 13266, 13267, 25610}, {13268, 13269, 13270, 25611}},
      {{25615, 25616, 25617, 25625}, {25618, 25619, 25620, 25626}, {25621, 25622, 25623, 25627}}};
  const StepNameSet* records[] = {&routes_and_places_, &routes_, &places_, &no_signs_};
  // Index 0 is the case with an interchange name and index 1 the one without, in the id table as
  // well as in the conditions below.
  for (int named = 0; named < 2; ++named) {
    for (int s = 0; s < 3; ++s) {
      for (int v = 0; v < 4; ++v) {
        // "At the interchange %1$s, " + KL + " and follow signs for %2$s toward %3$s" ...
        std::string english = named == 0 ? "At the interchange %1$s, " : "At the interchange, ";
        // The interchange name takes slot 1 if there is one, so the signs start at %2$s with it
        // and at %1$s without it.
        const int first = named == 0 ? 2 : 1;
        const std::string a = "%" + std::to_string(first) + "$s";
        const std::string b = "%" + std::to_string(first + 1) + "$s";
        if (kKeeps[s] != nullptr) english += kKeeps[s];
        // After a keep phrase the sign part needs " and"; without one it follows the comma
        // directly. With a name, the left side and both signs the text is "At the interchange
        // %1$s, keep left and follow signs for %2$s toward %3$s", id 13262.
        const char* joint = kKeeps[s] != nullptr ? " and follow signs for " : "follow signs for ";
        if (v == 0) english += joint + a + " toward " + b;
        if (v == 1 || v == 2) english += joint + a;
        // With neither a side nor signs there is nothing else to say; with a side the keep phrase
        // ends the sentence.
        if (v == 3 && kKeeps[s] == nullptr) english += "continue straight";
        std::vector<ArgFn> args;
        if (named == 0) {
          args.push_back(
              [&](Localization* l) { return InterchangeList(interchange, l, StepTextContext()); });
        }
        if (v <= 1) args.push_back(SignArg(*records[v], 0));
        if (v == 0 || v == 2) args.push_back(SignArg(*records[v], 1));
        // Sides 3 and 0 both lead to the text without a keep phrase. The keep step below treats 0
        // differently and gives it the right-hand forms.
        for (int side : s < 2 ? std::vector<int>{s + 1} : std::vector<int>{3, 0}) {
          auto make = [&](Localization* l) {
            // The case without a name passes `main_` rather than an empty set: an ordinary road
            // name must not appear as the name of the interchange.
            return std::make_unique<InterchangeStep>(
                l, named == 0 ? interchange : main_,
                MakeAttributes(ManeuverAttributes::OFF_RAMP, 0, side), *records[v]);
          };
          // An interchange has the same id and text in its short form, signs included.
          for (uint32_t kind : {kFullText, kShortText}) {
            EXPECT_EQ("", check_.Check(make, kind, kIds[named][s][v], english, ArgsOf(args)))
                << named << " " << side << " " << v;
          }
        }
      }
    }
  }
}

// Checks the forms with a side in full and short, then the texts without a side, where being on a
// ramp also changes the wording.
TEST_F(JunctionStepsTest, KeepOrFork) {
  // Forms: right fork, right keep, left fork, left keep, no side.
  struct Form {
    int side;
    bool fork;
    const char* phrase;  // K + F
    // Indexed by `slot`: to names alone, with a merge, with signs, with both. The ids fall as the
    // slot rises.
    int32_t stay_on[4];
    int32_t continue_on[4];
    int32_t without_c[5];  // S, S and M, M, W, none
  };
  const Form forms[] = {
      {2,
       true,
       "Keep <turn side='RIGHT' type='KEEP'>right</turn> at the fork",
       {17921, 17920, 17919, 17918},
       {17925, 17924, 17923, 17922},
       {17304, 17303, 17305, 17306, 17307}},
      {2,
       false,
       "Keep <turn side='RIGHT' type='KEEP'>right</turn>",
       {17929, 17928, 17927, 17926},
       {17933, 17932, 17931, 17930},
       {17309, 17308, 17310, 17311, 17312}},
      {1,
       true,
       "Keep <turn side='LEFT' type='KEEP'>left</turn> at the fork",
       {17905, 17904, 17903, 17902},
       {17909, 17908, 17907, 17906},
       {17294, 17293, 17295, 17296, 17297}},
      {1,
       false,
       "Keep <turn side='LEFT' type='KEEP'>left</turn>",
       {17913, 17912, 17911, 17910},
       {17917, 17916, 17915, 17914},
       {17299, 17298, 17300, 17301, 17302}},
      // side 0 is not left and not "no side": the right forms
      {0,
       false,
       "Keep <turn side='RIGHT' type='KEEP'>right</turn>",
       {17929, 17928, 17927, 17926},
       {17933, 17932, 17931, 17930},
       {17309, 17308, 17310, 17311, 17312}},
  };
  // Letters: C to names (Y: the same road as the from names), S signs, M a
  // merge onto the later names, W the later names.
  struct Row {
    const char* present;
    const char* suffix;
    int slot;  // 0-3: the C rows; 10-14: the rows without C
    const char* args;
  };
  const Row rows[] = {
      {"C", "%V", 0, "C"},
      {"CW", "%V", 0, "C"},
      {"CMW", "%V and merge onto %2$s", 1, "CM"},
      {"CS", "%V, follow signs for %2$s", 2, "CS"},
      {"CSMW", "%V, follow signs for %2$s and merge onto %3$s", 3, "CSM"},
      {"S", ", follow signs for %1$s", 10, "S"},
      {"SMW", ", follow signs for %1$s and merge onto %2$s", 11, "SM"},
      {"MW", " and merge onto %1$s", 12, "M"},
      {"W", " to continue toward %1$s", 13, "W"},
      {"", "", 14, ""},
  };
  // The returned lambda outlives this call, so it and `has` copy the parameters instead of
  // referring to them. The name sets are reached through the fixture, which lives as long as the
  // test.
  auto make_for = [&](int side, bool fork, bool on_ramp, const std::string& present) {
    const auto has = [present](char c) { return present.find(c) != std::string::npos; };
    return [=](Localization* l) {
      // The attributes carry FORK for a keep as well, so the `fork` argument is what has to decide
      // about "at the fork".
      auto step = std::make_unique<KeepOrForkStep>(
          l, MakeAttributes(ManeuverAttributes::FORK, 0, side), main_,
          has('Y')   ? main_again_
          : has('C') ? oak_
                     : none_,
          has('W') ? elm_ : none_, has('S') ? routes_ : no_signs_, fork, on_ramp);
      step->set_merge_follows(has('M'));
      return step;
    };
  };
  auto args_of = [&](const std::string& letters, bool stays) {
    std::vector<ArgFn> args;
    for (char c : letters) {
      if (c == 'C') args.push_back(RoadArg(stays ? main_again_ : oak_));
      // This step has a single slot for signs, taken with index 2, where the ramp tests use 0 for
      // routes and 1 for destinations.
      if (c == 'S') args.push_back(SignArg(routes_, 2));
      // Both letters mean the later names; they differ in whether the text merges onto that road
      // or continues toward it.
      if (c == 'M' || c == 'W') args.push_back(RoadArg(elm_));
    }
    return ArgsOf(args);
  };
  for (const Form& f : forms) {
    for (const Row& r : rows) {
      for (bool stays : {true, false}) {
        // Staying on the road needs to names, so the rows without C run once.
        if (r.slot >= 10 && stays) continue;
        std::string english = std::string(f.phrase) + r.suffix;
        const size_t v = english.find("%V");
        if (v != std::string::npos) {
          english.replace(v, 2, stays ? " to stay on %1$s" : " to continue on %1$s");
        }
        // For the right fork, "CSMW" is slot 3: 17918 when the road stays the same and 17922 when
        // it changes. "SMW" has slot 11, hence `without_c[1]`, 17303.
        const int32_t id =
            r.slot >= 10 ? f.without_c[r.slot - 10] : (stays ? f.stay_on : f.continue_on)[r.slot];
        // The added Y makes the to names another Main St, equal to the from names, in place of Oak
        // Ave.
        const std::string present = std::string(r.present) + (stays ? "Y" : "");
        EXPECT_EQ("", check_.Check(make_for(f.side, f.fork, false, present), kFullText, id, english,
                                   args_of(r.args, stays)))
            << f.phrase << " " << present;
      }
    }
    // short: K + F, or K + F + V with C
    for (const char* present : {"SMW", "CSMW", "CYSMW"}) {
      const bool c = present[0] == 'C';
      // Read by position, so Y has to come directly after C in these strings.
      const bool stays = c && present[1] == 'Y';
      const std::string english =
          std::string(f.phrase) + (c ? (stays ? " to stay on %1$s" : " to continue on %1$s") : "");
      // Signs and merge are dropped from the short text. For the left keep, "CYSMW" gives 17913,
      // "to stay on", and "SMW" gives 17302, the bare keep phrase.
      const int32_t id = !c ? f.without_c[4] : stays ? f.stay_on[0] : f.continue_on[0];
      EXPECT_EQ("", check_.Check(make_for(f.side, f.fork, false, present), kShortText, id, english,
                                 args_of(c ? "C" : "", stays)))
          << f.phrase << " short " << present;
    }
  }
  // Without a side (the fork flag changes nothing there).
  struct NoSideRow {
    const char* present;
    bool on_ramp;
    uint32_t kind;
    int32_t id;
    const char* english;
    const char* args;
  };
  // Without to names or signs, "MW" reads "Continue on the ramp and merge onto" on a ramp but
  // "Continue toward" off it, and a merge without later names leaves no trace. In the short form
  // on a ramp, signs win over the road name: "CSMW" gives 17289, "Follow signs for %1$s".
  const NoSideRow no_side[] = {
      {"CY", false, kFullText, 17897, "Stay on %1$s", "C"},
      {"CYMW", false, kFullText, 17896, "Stay on %1$s and merge onto %2$s", "CM"},
      {"CYS", false, kFullText, 17895, "Stay on %1$s, follow signs for %2$s", "CS"},
      {"CYSMW", false, kFullText, 17894, "Stay on %1$s, follow signs for %2$s and merge onto %3$s",
       "CSM"},
      {"CW", false, kFullText, 17901, "Continue on %1$s", "C"},
      {"CMW", false, kFullText, 17900, "Continue on %1$s and merge onto %2$s", "CM"},
      {"CS", false, kFullText, 17899, "Continue on %1$s, follow signs for %2$s", "CS"},
      {"CSMW", false, kFullText, 17898,
       "Continue on %1$s, follow signs for %2$s and merge onto %3$s", "CSM"},
      {"SMW", true, kFullText, 17288, "Follow signs for %1$s and merge onto %2$s", "SM"},
      {"S", true, kFullText, 17289, "Follow signs for %1$s", "S"},
      {"MW", true, kFullText, 17291, "Continue on the ramp and merge onto %1$s", "M"},
      {"W", true, kFullText, 17290, "Continue toward %1$s", "W"},
      {"MW", false, kFullText, 17290, "Continue toward %1$s", "W"},
      {"", true, kFullText, 17292, "Continue on the ramp", ""},
      {"", false, kFullText, 17893, "Continue", ""},
      {"M", false, kFullText, 17893, "Continue", ""},
      {"CSMW", true, kShortText, 17289, "Follow signs for %1$s", "S"},
      {"MW", true, kShortText, 17290, "Continue toward %1$s", "W"},
      {"M", true, kShortText, 17292, "Continue on the ramp", ""},
      {"M", false, kShortText, 17893, "Continue", ""},
      {"CY", false, kShortText, 17897, "Stay on %1$s", "C"},
      {"CMW", true, kShortText, 17901, "Continue on %1$s", "C"},
  };
  for (const NoSideRow& r : no_side) {
    // Taken from the letters so that the expected road argument is the same set the step was built
    // with.
    const bool stays = std::string(r.present).find('Y') != std::string::npos;
    // Both values must give the same text, as "at the fork" appears only together with a side.
    for (bool fork : {true, false}) {
      EXPECT_EQ("", check_.Check(make_for(3, fork, r.on_ramp, r.present), r.kind, r.id, r.english,
                                 args_of(r.args, stays)))
          << r.present << " " << r.on_ramp << " " << r.kind;
    }
  }
}

TEST_F(JunctionStepsTest, Merge) {
  // Without names the step has a message of its own, "Merge onto the road", with no arguments,
  // instead of a sentence with an empty slot. The short form equals the full one in both cases.
  for (bool named : {true, false}) {
    auto make = [&](Localization* l) {
      return std::make_unique<MergeStep>(l, named ? oak_ : none_, no_signs_);
    };
    for (uint32_t kind : {kFullText, kShortText}) {
      if (named) {
        EXPECT_EQ("", check_.Check(make, kind, 10600, "Merge onto %1$s", ArgsOf({RoadArg(oak_)})));
      } else {
        EXPECT_EQ("", check_.Check(make, kind, 25629, "Merge onto the road", ArgsOf({})));
      }
    }
  }
}

}  // namespace
}  // namespace wendric
