/*
 * Tests the continue text mostly end to end: the fixture builds a single step from a length, a
 * maneuver and name components, wraps it in an event and runs ContinueForText on it. The lookup by
 * distance type and the ICU formatting also get direct tests, which helps to tell a wrong table
 * entry from a wrong road choice or a formatting failure. FakeLocalization supplies English and
 * overrides of single messages; OfflineLocalization supplies the Russian and German wording.
 */
#include "offline/routing/describer/continue_text.h"

#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "offline/routing/describer/distance_formatter.h"
#include "offline/routing/describer/language_fixup.h"
#include "offline/routing/describer/testing/fake_segment.h"
#include "offline/routing/describer/testing/guidance_step.h"
#include "offline/routing/describer/testing/test_localization.h"

namespace wendric {
namespace {

using carmo_directions::SpokenDistanceConverter;
using carmo_vzd_offline::routing::OfflineLocalization;

class ContinueTextTest : public ::testing::Test {
 protected:
  // The continue text of a step of `meters` with the given components.
  std::string TextOf(Localization* localization, GuidanceStepSpec spec,
                     const std::vector<std::pair<const SegmentNameSet*, uint32_t>>& components = {},
                     bool follow = true, const StepTextContext* context = nullptr) {
    // A test may call this many times, so the old step goes first and steps_[0] is the one just
    // made. Being a member, steps_ keeps the step alive while the generator and event point to it.
    steps_.clear();
    steps_.push_back(MakeGuidanceStep(localization, spec));
    for (const auto& c : components) steps_[0]->AddExtraComponent(c.first, c.second);
    steps_[0]->set_follow(follow);
    VehicularGuidanceEventGenerator generator(&steps_, context != nullptr ? context : &voice_,
                                              localization, 100, 10);
    GuidanceEvent event;
    event.step = steps_[0].get();
    return ContinueForText(generator, event);
  }

  std::string PlainTextOf(Localization* localization, const GuidanceStepSpec& spec,
                          const std::vector<std::pair<const SegmentNameSet*, uint32_t>>& c = {}) {
    std::string text = TextOf(localization, spec, c);
    MarkupToPlainText(&text);
    return text;
  }

  static GuidanceStepSpec Meters(double meters, uint32_t maneuver = 3) {
    GuidanceStepSpec spec;
    spec.meters = meters;
    spec.maneuver = maneuver;
    return spec;
  }

  FakeLocalization english_;
  StepTextContext voice_{kFullText, nullptr, kVoiceMode, false};
  StepList steps_;
  // The sets below call names_.Make in their initializers, and members are initialized in
  // declaration order, so names_ must stay above them.
  TestNames names_;
  SegmentNameSet main_ = NameSetOf({names_.Make("Main St", 1)}, 1);
  SegmentNameSet oak_ = NameSetOf({names_.Make("Oak Ave", 1)}, 2);
  SegmentNameSet elm_ = NameSetOf({names_.Make("Elm Rd", 1)}, 3);
  // The 4 bit marks names that ChooseContinueRoadName filters out for every maneuver, so a step
  // with only this set has no road to name.
  SegmentNameSet exits_ = NameSetOf({names_.Make("12A", 1 | 4), names_.Make("12B", 1 | 4)}, 4);
};

TEST_F(ContinueTextTest, EveryTypeHasItsPatternWithAndWithoutRoadName) {
  using S = SpokenDistanceConverter;
  // The shared start of the plural patterns ends inside the =1 branch, so each row goes on with
  // the text for one and closes that brace itself.
  const std::string plural = "{number_of_distance_units, plural, =0 {Unused plural form}=1 {";
  struct Row {
    S::DistanceMessageType type;
    int32_t without_id;
    std::string without;
    int32_t with_id;
    std::string with;
  };
  // The four plain units carry a plural with # for the amount; the five fractional types spell the
  // amount out and have no number placeholder.
  const Row rows[] = {
      {S::kFeet, 4319, plural + "Continue for one foot}other {Continue for # feet}}", 4309,
       plural + "Continue on {road_name} for one foot}other {Continue on {road_name} for # feet}}"},
      {S::kMeters, 4317, plural + "Continue for one meter}other {Continue for # meters}}", 4307,
       plural +
           "Continue on {road_name} for one meter}other {Continue on {road_name} for # meters}}"},
      {S::kKilometers, 4315,
       plural + "Continue for one kilometer}other {Continue for # kilometers}}", 4305,
       plural + "Continue on {road_name} for one kilometer}other {Continue on {road_name} for # "
                "kilometers}}"},
      {S::kMiles, 4310, plural + "Continue for one mile}other {Continue for # miles}}", 4300,
       plural + "Continue on {road_name} for one mile}other {Continue on {road_name} for # miles}}"},
      {S::kOneAndAHalfKilometers, 4316, "Continue for one and a half kilometers", 4306,
       "Continue on {road_name} for one and a half kilometers"},
      {S::kQuarterMile, 4311, "Continue for a quarter mile", 4301,
       "Continue on {road_name} for a quarter mile"},
      {S::kHalfMile, 4312, "Continue for a half mile", 4302,
       "Continue on {road_name} for a half mile"},
      {S::kThreeQuartersOfAMile, 4313, "Continue for three quarters of a mile", 4303,
       "Continue on {road_name} for three quarters of a mile"},
      {S::kOneAndAHalfMiles, 4314, "Continue for one and a half miles", 4304,
       "Continue on {road_name} for one and a half miles"},
  };
  for (const Row& r : rows) {
    const DescriberMessage without = ContinueMessage(r.type, false);
    const DescriberMessage with = ContinueMessage(r.type, true);
    EXPECT_EQ(r.without_id, without.id) << r.type;
    EXPECT_EQ(r.without, without.text) << r.type;
    EXPECT_EQ(r.with_id, with.id) << r.type;
    EXPECT_EQ(r.with, with.text) << r.type;
  }
}

TEST_F(ContinueTextTest, EnglishMetricTexts) {
  struct Row {
    double meters;
    const char* text;
  };
  // Without components these all use patterns without a road. 4200 m becomes 4 kilometers through
  // the other branch, 1000 m an amount of 1 through =1, and 1580 m has its own message type; even
  // 0 m is spoken as 50 meters.
  const Row rows[] = {
      {0, "Continue for 50 meters"},
      {1000, "Continue for one kilometer"},
      {1580, "Continue for one and a half kilometers"},
      {4200, "Continue for 4 kilometers"},
      {12400, "Continue for 12 kilometers"},
  };
  for (const Row& r : rows) EXPECT_EQ(r.text, TextOf(&english_, Meters(r.meters))) << r.meters;
}

TEST_F(ContinueTextTest, ImperialTextsFollowTheDistanceFormatter) {
  DistanceFormatter imperial(2, icu::Locale("en", "US"), &english_);
  StepTextContext context = voice_;
  // Only the formatter differs from voice_, so the change of units comes from the context. 1000 m
  // is about 0.62 mile and is spoken as a half mile.
  context.distance_formatter = &imperial;
  EXPECT_EQ("Continue for one mile", TextOf(&english_, Meters(1609), {}, true, &context));
  EXPECT_EQ("Continue for a half mile", TextOf(&english_, Meters(1000), {}, true, &context));
  EXPECT_EQ("Continue for 50 feet", TextOf(&english_, Meters(0), {}, true, &context));
}

TEST_F(ContinueTextTest, RoadNameIsRoadListMarkup) {
  EXPECT_EQ(
      "Continue on <roadlist><road lang='en'>Main St</road></roadlist> for one and a half "
      "kilometers",
      TextOf(&english_, Meters(1580), {{&main_, kNamesComponent}}));
  EXPECT_EQ("Continue on Main St for 4 kilometers",
            PlainTextOf(&english_, Meters(4200), {{&main_, kNamesComponent}}));
}

TEST_F(ContinueTextTest, NoRoadName) {
  // Every name an exit number, a cleared follow flag, a component kind that
  // names no road ahead.
  EXPECT_EQ("Continue for 4 kilometers", TextOf(&english_, Meters(4200), {{&exits_, 17}}));
  EXPECT_EQ("Continue for 4 kilometers",
            TextOf(&english_, Meters(4200), {{&main_, kNamesComponent}}, false));
  EXPECT_EQ("Continue for 4 kilometers", TextOf(&english_, Meters(4200), {{&main_, kFromComponent}}));
}

TEST_F(ContinueTextTest, RoadNameChoice) {
  struct Row {
    const char* what;
    uint32_t maneuver;
    std::vector<std::pair<const SegmentNameSet*, uint32_t>> components;
    bool signed_a1;
    const char* road;  // empty: none
  };
  // Kind 19 is the preferred one, so Elm Rd wins although Main St comes first. In the third row A1
  // fills the sign list, Main St is dropped as not preferred, and Elm Rd beats A1; in the fourth,
  // with no preferred road, A1 stays. The fifth has no signs, which lets an ordinary road in.
  const Row rows[] = {
      {"first road", 3, {{&main_, 17}, {&oak_, 152}}, false, "Main St"},
      {"a preferred name wins", 3, {{&main_, 17}, {&elm_, 19}}, false, "Elm Rd"},
      {"ramp: the preferred name of the roads beyond", 5, {{&main_, 17}, {&elm_, 19}}, true,
       "Elm Rd"},
      {"ramp: signs first, only preferred beyond", 6, {{&main_, 17}}, true, "A1"},
      {"ramp without signs: any road beyond", 7, {{&oak_, 152}}, false, "Oak Ave"},
      {"ramp: exit numbers beyond are no road", 5, {{&exits_, 17}}, false, ""},
  };
  for (const Row& r : rows) {
    GuidanceStepSpec spec = Meters(4200, r.maneuver);
    if (r.signed_a1) spec.sign_record = SignRecordOf({names_.Make("A1", 1 | 32)});
    const std::string expected = *r.road == '\0'
                                     ? std::string("Continue for 4 kilometers")
                                     : "Continue on " + std::string(r.road) + " for 4 kilometers";
    EXPECT_EQ(expected, PlainTextOf(&english_, spec, r.components)) << r.what;
  }
}

TEST_F(ContinueTextTest, NamesWithExtraTextComeFirst) {
  // Sets hold names as const pointers, hence the cast. GoogleTest builds a new fixture for each
  // test, so oak_ starts afresh elsewhere.
  ParsedName* oak = const_cast<ParsedName*>(*oak_.names_.begin());
  oak->extra_text_ = "toward Leeds";
  // Both components are of the same kind, so only the extra text moves Oak Ave ahead. The extra
  // text itself is not in the announcement.
  EXPECT_EQ("Continue on Oak Ave for 4 kilometers",
            PlainTextOf(&english_, Meters(4200), {{&main_, 17}, {&oak_, 17}}));
}

TEST_F(ContinueTextTest, DestinationTitleIsReturnedUnchanged) {
  FakeLocalization titled("en", {{25630, "Your destination: <b>Ann's</b> & co"}});
  // The ampersand and apostrophe come back unescaped and no distance is added. With english_ the
  // same maneuver yields no title, so the text falls back to the distance.
  EXPECT_EQ("Your destination: Ann's & co", TextOf(&titled, Meters(0, kManeuverDestination)));
  EXPECT_EQ("Continue for 50 meters", TextOf(&english_, Meters(0, kManeuverDestination)));
}

TEST_F(ContinueTextTest, UnparsablePatternGivesNoText) {
  // 4315 is the pattern for kilometers without a road, which 1000 m selects; its missing closing
  // braces make ICU refuse it.
  FakeLocalization broken("en", {{4315, "{number_of_distance_units, plural, =1 {one"}});
  EXPECT_EQ("", TextOf(&broken, Meters(1000)));
}

TEST_F(ContinueTextTest, RussianPluralForms) {
  OfflineLocalization russian;
  russian.SetLanguage("ru", "RU");
  struct Row {
    double meters;
    const char* text;
  };
  // The amounts cover different Russian plural forms: 3 and 5 take different noun endings, and 21
  // takes the singular noun like 1 but keeps its digits.
  const Row rows[] = {
      {1000, "Продолжайте движение один километр"},
      {3000, "Продолжайте движение 3 километра"},
      {5000, "Продолжайте движение 5 километров"},
      {21000, "Продолжайте движение 21 километр"},
  };
  for (const Row& r : rows) EXPECT_EQ(r.text, TextOf(&russian, Meters(r.meters))) << r.meters;
}

TEST_F(ContinueTextTest, GermanUsesItsCatalog) {
  OfflineLocalization german;
  german.SetLanguage("de", "DE");
  EXPECT_EQ("4 Kilometer geradeaus weiter", TextOf(&german, Meters(4200)));
  EXPECT_EQ("Einen Kilometer weiter auf Main St",
            PlainTextOf(&german, Meters(1000), {{&main_, kNamesComponent}}));
}

TEST(MessageFormatterTest, FormatsNamedArgumentsAndRejectsBadInput) {
  MessageFormatter english(LanguageCodeOf("en"));
  std::string out = "stale";
  EXPECT_TRUE(english.FormatNamed("{n, plural, =1 {one {what}}other {# {what}s}}",
                                  {MessageArgument::Text("what", "apple"),
                                   MessageArgument::Number("n", 1234)},
                                  &out));
  EXPECT_EQ("1,234 apples", out);
  // One closing brace is short, so parsing fails; out still holds the apples text and must come
  // back empty.
  EXPECT_FALSE(english.FormatNamed("{n, plural, other {#}", {MessageArgument::Number("n", 2)},
                                   &out));
  EXPECT_EQ("", out);
  // One more than kMaxArguments. The pattern is valid and out is made stale again, so the count
  // alone causes the refusal, and out has to be cleared even on that early return.
  std::vector<MessageArgument> eleven(11, MessageArgument::Number("n", 1));
  out = "stale";
  EXPECT_FALSE(english.FormatNamed("{n}", eleven, &out));
  EXPECT_EQ("", out);
  MessageFormatter german(LanguageCodeOf("de"));
  EXPECT_TRUE(german.FormatNamed("{n, number}", {MessageArgument::Number("n", 1234.5)}, &out));
  EXPECT_EQ("1.234,5", out);
}

}  // namespace
}  // namespace wendric
