/*
 * Checks the cue and guidance event builders by running them on small in-memory messages and
 * reading back the fields. The cue tests call Build directly with hand-made items, then go through
 * AddStepCues to see components, flags and order work together. The event tests share a path of
 * three steps in two groups and check which fields are written, which step receives an event and
 * how the country list gates the whole run. Presence is tested apart from value, since the
 * builders leave out fields that add nothing.
 */
#include "offline/routing/describer/step_cues.h"

#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "offline/routing/describer/testing/fake_segment.h"
#include "offline/routing/describer/testing/guidance_step.h"
#include "offline/routing/describer/testing/test_localization.h"

namespace carmo_vzd_offline {
namespace routing {
namespace {

namespace cd = carmo_tarvex::directions;
using wendric::CueItem;
using wendric::GuidanceEvent;
using wendric::GuidanceStepSpec;

class StepCuesTest : public ::testing::Test {
 protected:
  // Leaves both further texts empty, so text_7 and text_8 appear only where a test fills them in.
  CueItem Item(const wendric::ParsedName* name, uint32_t flags = 0) {
    CueItem item;
    item.name = name;
    item.flags = flags;
    return item;
  }

  wendric::FakeLocalization english_;
  wendric::TestNames names_;
  // Must stay below names_: members are initialized in declaration order, and this one is made by
  // names_.
  const wendric::ParsedName* main_ = names_.Make("Main St", 1);
};

TEST_F(StepCuesTest, CueTypeByRole) {
  struct Row {
    uint32_t role;
    uint32_t flags;
    int type;  // -1: no cue
  };
  // Roles are given as raw numbers, which pins their values as well as the mapping. The pairs with
  // flags 4 and 8 show that each bit matters to one role: 8 turns role 2 from 0 to 1 but leaves
  // role 17 at 0, and 4 turns role 17 from 0 to 3 but leaves roles 2 and 152 at 0.
  const Row rows[] = {{2, 0, 0},    {2, 8, 1},     {2, 4, 0},    {7, 0, 9},  {17, 0, 0},
                      {17, 4, 3},   {17, 8, 0},    {18, 0, 2},   {19, 0, 4}, {20, 0, 5},
                      {21, 0, 8},   {152, 4, 0},   {153, 0, -1}, {1, 0, -1}, {0, 0, -1}};
  for (const Row& r : rows) {
    cd::Step step;
    TarvexStepCueBuilder builder(&english_, true, &step);
    // Two items show that a role with a cue type gives one cue per item, and that a role without
    // one gives none at all.
    builder.Build(r.role, {Item(main_, r.flags), Item(main_, r.flags)});
    if (r.type < 0) {
      EXPECT_EQ(0, step.step_cues_size()) << r.role;
      continue;
    }
    ASSERT_EQ(2, step.step_cues_size()) << r.role;
    EXPECT_EQ(r.type, static_cast<int>(step.step_cues(0).kind())) << r.role << " " << r.flags;
    EXPECT_EQ("Main St", step.step_cues(1).text_2());
  }
}

TEST_F(StepCuesTest, CueTextsAreWrittenOnlyWhenTheyAddSomething) {
  // Make returns pointers to const names, so the cast is needed to set the alternate and spoken
  // texts before rendering.
  wendric::ParsedName* alternate = const_cast<wendric::ParsedName*>(names_.Make("Oak Ave", 1));
  alternate->alternate_text_ = "Oak Avenue";
  wendric::ParsedName* spoken = const_cast<wendric::ParsedName*>(names_.Make("Elm Rd", 1));
  spoken->spoken_text_ = "Elm Road";
  const wendric::ParsedName* interstate = names_.Make("Interstate 405", 1 | 32);
  CueItem further = Item(main_);
  further.destination_text = "toward Leeds";
  further.second_text = "second";

  cd::Step step;
  TarvexStepCueBuilder builder(&english_, true, &step);
  builder.Build(17, {Item(main_), Item(alternate), Item(spoken), Item(interstate), further});
  ASSERT_EQ(5, step.step_cues_size());
  const cd::DirectionsStepCueProto& plain = step.step_cues(0);
  EXPECT_TRUE(plain.has_kind());
  EXPECT_EQ("Main St", plain.text_2());
  // For "Main St" the alternate and spoken forms equal the plain one and the item has no further
  // texts, so kind and text_2 are all that Build writes.
  EXPECT_FALSE(plain.has_text_5() || plain.has_text_6() || plain.has_text_7() ||
               plain.has_text_8() || plain.has_text_3() || plain.has_text_4());
  EXPECT_EQ("Oak Avenue", step.step_cues(1).text_6());
  EXPECT_EQ("Oak Avenue", step.step_cues(1).text_5()) << "speech prefers the alternate";
  EXPECT_FALSE(step.step_cues(2).has_text_6());
  EXPECT_EQ("Elm Road", step.step_cues(2).text_5());
  // No spoken text was set on this name: the voice renderer itself shortens the word and reads 405
  // as "4 o 5", which differs from the plain text.
  EXPECT_EQ("I 4 o 5", step.step_cues(3).text_5());
  EXPECT_EQ("toward Leeds", step.step_cues(4).text_7());
  EXPECT_EQ("second", step.step_cues(4).text_8());

  // The same name gave text_5 above; without the spoken renderer Spoken returns an empty string
  // and the field is left out.
  cd::Step unspoken;
  TarvexStepCueBuilder written(&english_, false, &unspoken);
  written.Build(17, {Item(spoken)});
  ASSERT_EQ(1, unspoken.step_cues_size());
  EXPECT_FALSE(unspoken.step_cues(0).has_text_5());
}

TEST_F(StepCuesTest, StepComponentsInOrder) {
  const wendric::SegmentNameSet toward = wendric::NameSetOf({names_.Make("Oak Ave", 1)}, 1);
  const wendric::SegmentNameSet follow = wendric::NameSetOf({main_}, 2);
  GuidanceStepSpec spec;
  spec.sign_record = wendric::SignRecordOf({names_.Make("A1", 1 | 32), names_.Make("Leeds", 1 | 8)});
  std::unique_ptr<wendric::DescriberStep> step = wendric::MakeGuidanceStep(&english_, spec);
  step->AddExtraComponent(&toward, wendric::kTowardComponent);
  step->AddExtraComponent(nullptr, wendric::kNamesComponent);  // no data: no cues
  step->AddExtraComponent(&follow, wendric::kFollowComponent);
  cd::Step message;
  TarvexStepCueBuilder builder(&english_, true, &message);
  wendric::AddStepCues(&builder, *step);
  std::vector<std::string> cues;
  for (const auto& c : message.step_cues()) {
    cues.push_back(std::to_string(static_cast<int>(c.kind())) + " " + c.text_2());
  }
  // The extra components come first, in the order added, and the sign record after them. Within
  // the sign record, Leeds carries flag 8 and gets type 1, while A1 has flags 33, without that
  // bit, and gets 0.
  EXPECT_EQ(std::vector<std::string>({"2 Oak Ave", "4 Main St", "0 A1", "1 Leeds"}), cues);

  cd::Step bare;
  TarvexStepCueBuilder none(&english_, true, &bare);
  wendric::AddStepCues(&none, *wendric::MakeGuidanceStep(&english_, GuidanceStepSpec()));
  EXPECT_EQ(0, bare.step_cues_size());
}

TEST(GuidanceCountriesTest, WholeCodesOnly) {
  struct Row {
    const char* config;
    std::set<std::string> countries;
    bool allowed;
  };
  // Several rows would pass wrongly under a substring search: "AL" occurs in "ALL,DE", "A" in "AT,
  // DE" and "DE" in "DEU". The others cover blanks around codes, an empty configuration, which
  // allows no country, and an empty country set, which has nothing to refuse.
  const Row rows[] = {
      {"ALL", {"DE", "FR"}, true},   {"DE", {"DE"}, true},        {"DE,FR", {"FR", "DE"}, true},
      {"DE,FR", {"DE", "AT"}, false}, {"DE", {"AT"}, false},      {"ALL,DE", {"AL"}, false},
      {"ALL,DE", {"DE"}, true},       {"AT, DE", {"DE"}, true},   {" AT ,DE ", {"AT", "DE"}, true},
      {"AT, DE", {"A"}, false},       {"", {"DE"}, false},        {"DE", {}, true},
      {"DEU", {"DE"}, false},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(r.allowed, AllCountriesAllowed(r.config, r.countries)) << "'" << r.config << "'";
  }
  // An untouched configuration therefore allows guidance in every country.
  EXPECT_EQ("ALL", wendric::PDataDescriberConfig().guidance_countries());
}

// Counted through the groups, the steps have indexes 0 and 1 in the first group and 2 in the
// second; 3 is the first index past the end.
class GuidanceEventBuilderTest : public ::testing::Test {
 protected:
  // A path of two groups of two and one steps.
  GuidanceEventBuilderTest() {
    cd::StepGroup* first = path_.add_step_groups();
    first->add_steps();
    first->add_steps();
    path_.add_step_groups()->add_steps();
  }

  const cd::Step& StepAt(int group, int step) const {
    return path_.step_groups(group).steps(step);
  }

  cd::Path path_;
  wendric::FakeLocalization english_;
};

TEST_F(GuidanceEventBuilderTest, FieldsWrittenOnlyWhenSet) {
  GuidanceStepSpec left;
  left.side = 1;
  const std::unique_ptr<wendric::DescriberStep> step = wendric::MakeGuidanceStep(&english_, left);
  GuidanceStepSpec plain;
  plain.maneuver = wendric::kManeuverLaneChange;  // no maneuver code
  const std::unique_ptr<wendric::DescriberStep> uncoded = wendric::MakeGuidanceStep(&english_, plain);
  // No event sets step_index, and all five are expected on the first step, in this order.
  std::vector<GuidanceEvent> events(5);
  events[0].type = wendric::kPrepare;
  events[0].step = step.get();
  events[0].trigger_distance_meters = 200;
  events[0].trigger_time_seconds = 30;
  // Negative on purpose: the builder must omit only zero, not values below it.
  events[0].offset_meters = -2400;
  events[1].type = wendric::kExecute;
  events[1].step = step.get();
  events[1].is_combined = true;
  events[1].has_text = true;
  events[1].text = "Turn left";
  events[2].type = wendric::kContinue;
  events[2].step = step.get();
  events[2].has_text = true;  // silent
  events[3].type = wendric::kExecute;
  events[3].step = uncoded.get();
  events[4].type = wendric::kPrepare;  // no step
  TarvexGuidanceEventBuilder(&path_).Build(events);

  const cd::Step& s = StepAt(0, 0);
  ASSERT_EQ(5, s.guidance_events_size());
  const cd::GuidanceEventProto& prepare = s.guidance_events(0);
  EXPECT_EQ(0, static_cast<int>(prepare.kind()));
  // The expected kind is 0, which an unset field would also read as, so presence is checked
  // separately.
  EXPECT_TRUE(prepare.has_kind());
  EXPECT_EQ(200, prepare.value_4());
  EXPECT_EQ(30, prepare.value_3());
  EXPECT_EQ(-2400, prepare.value_2());
  EXPECT_FALSE(prepare.has_flag_5() || prepare.has_text());
  EXPECT_EQ(11, prepare.value_8());
  const cd::GuidanceEventProto& execute = s.guidance_events(1);
  // The second event leaves its distance, time and offset at zero, so none of the three may be
  // present.
  EXPECT_FALSE(execute.has_value_2() || execute.has_value_3() || execute.has_value_4());
  EXPECT_TRUE(execute.flag_5());
  EXPECT_EQ("Turn left", execute.text());
  EXPECT_EQ(11, execute.value_8());
  const cd::GuidanceEventProto& continued = s.guidance_events(2);
  EXPECT_EQ(2, static_cast<int>(continued.kind()));
  // The third event has has_text set with no text: the field must be present yet empty, which
  // differs from the first event, where it is absent.
  EXPECT_TRUE(continued.has_text());
  EXPECT_EQ("", continued.text());
  EXPECT_FALSE(continued.has_value_8()) << "continue events carry no maneuver code";
  EXPECT_FALSE(s.guidance_events(3).has_value_8());
  EXPECT_FALSE(s.guidance_events(4).has_value_8());
}

TEST_F(GuidanceEventBuilderTest, EventsFindTheirStepThroughTheGroups) {
  std::vector<GuidanceEvent> events(4);
  const int32_t indexes[] = {1, 2, 3, 40};
  for (int i = 0; i < 4; ++i) {
    events[i].type = wendric::kContinue;
    events[i].step_index = indexes[i];
    // The distance doubles as a label, so that value_4 tells below which event reached a step.
    events[i].trigger_distance_meters = indexes[i];
  }
  TarvexGuidanceEventBuilder(&path_).Build(events);
  EXPECT_EQ(0, StepAt(0, 0).guidance_events_size());
  ASSERT_EQ(1, StepAt(0, 1).guidance_events_size());
  EXPECT_EQ(1, StepAt(0, 1).guidance_events(0).value_4());
  // Index 2 belongs here by position, while 3 and 40 arrive through the fallback to the last step.
  // Events keep their order, so the label 40 comes last.
  ASSERT_EQ(3, StepAt(1, 0).guidance_events_size()) << "the last step takes the rest";
  EXPECT_EQ(2, StepAt(1, 0).guidance_events(0).value_4());
  EXPECT_EQ(40, StepAt(1, 0).guidance_events(2).value_4());

  // A path without groups has no step to fall back on; the events are dropped and no group is
  // created for them.
  cd::Path empty;
  TarvexGuidanceEventBuilder(&empty).Build(events);
  EXPECT_EQ(0, empty.step_groups_size());
}

TEST_F(GuidanceEventBuilderTest, BuildGuidanceEventsGatedByCountry) {
  wendric::StepList steps;
  GuidanceStepSpec depart;
  depart.maneuver = wendric::kManeuverDepart;
  depart.text = "Head <direction dir='NORTH'>north</direction> on Main &amp; 1st";
  GuidanceStepSpec turn;
  turn.text = "Turn <turn side='LEFT'>left</turn>";
  turn.short_text = "Turn left &amp; go";
  GuidanceStepSpec destination;
  destination.maneuver = wendric::kManeuverDestination;
  for (const GuidanceStepSpec& s : {depart, turn, destination}) {
    steps.push_back(wendric::MakeGuidanceStep(&english_, s));
  }
  const wendric::StepTextContext voice{wendric::kFullText, nullptr, wendric::kVoiceMode, false};
  wendric::PDataDescriberConfig config;
  // One country outside the list is enough to refuse the whole piece: DE is allowed, but AL is
  // not, so neither group may receive an event.
  config.set_guidance_countries("AT,DE");
  BuildGuidanceEvents(steps, voice, &english_, config, {"AL", "DE"}, &path_);
  for (int g = 0; g < 2; ++g) {
    for (const cd::Step& s : path_.step_groups(g).steps()) EXPECT_EQ(0, s.guidance_events_size());
  }
  // Runs on the same path as the refused call. The builder appends, so the exact counts below also
  // depend on that call having written nothing.
  BuildGuidanceEvents(steps, voice, &english_, config, {"AT", "DE"}, &path_);
  ASSERT_EQ(2, StepAt(0, 0).guidance_events_size());
  EXPECT_EQ("Continue for one kilometer", StepAt(0, 0).guidance_events(1).text());
  ASSERT_EQ(3, StepAt(0, 1).guidance_events_size());
  // The expected text is the turn's short_text with its entity decoded, so it shows that markup is
  // converted before the events are written.
  EXPECT_EQ("Turn left & go", StepAt(0, 1).guidance_events(0).text());
  ASSERT_EQ(2, StepAt(1, 0).guidance_events_size());
  EXPECT_EQ("You have arrived", StepAt(1, 0).guidance_events(1).text());
  EXPECT_FALSE(StepAt(1, 0).guidance_events(1).has_value_3()) << "time 0 at the destination";
}

}  // namespace
}  // namespace routing
}  // namespace carmo_vzd_offline
