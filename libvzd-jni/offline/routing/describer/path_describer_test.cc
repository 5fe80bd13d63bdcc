// Paths described over a stored chain of roads carrying maneuver, name,
// toll and country notes.
#include "offline/routing/describer/path_describer.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "offline/routing/describer/testing/described_piece.h"
#include "offline/routing/describer/testing/road_chain.h"

namespace carmo_vzd_offline {
namespace routing {
namespace {

using carmo_tarvex::directions::Step;
using wendric::ChainManeuver;
using wendric::kChainNodeCost;
using wendric::kChainSegmentE5;
using wendric::kChainTurnCost;
using wendric::ManeuverAttributes;
using wendric::RoadChain;

// The path is taken by value and moved on, so a test can pass a temporary or hand over a copy of
// its own.
std::unique_ptr<DescribedPiece> Describe(const RoadChain& chain, RGraphPath path,
                                         const vzd::directions::Options& options = {}) {
  return DescribePath(chain.graph(), std::move(path), options);
}

// With no maneuver in the notes, the group opened before the walk takes all three segments and
// becomes the only step besides the destination.
TEST(PathDescriberTest, APathWithoutManeuversDepartsAndArrives) {
  RoadChain chain(3);
  chain.Name(0, "Main");
  chain.Name(1, "Main");
  chain.Name(2, "Main");
  ASSERT_TRUE(chain.Commit());
  auto d = Describe(chain, chain.Path(0, 3));
  EXPECT_EQ((std::vector<int>{wendric::kManeuverDepart, wendric::kManeuverDestination}),
            d->Maneuvers());
  const Step& depart = d->group().steps(0);
  const Step& arrive = d->group().steps(1);
  // Three segments of 222 m; three node costs and two turns.
  EXPECT_NEAR(3 * 222.4, d->totals.distance_meters, 1.0);
  EXPECT_DOUBLE_EQ(3.0 * kChainNodeCost + 2 * kChainTurnCost, d->totals.duration_seconds);
  // 3 * 222.4 is 667.2, rounded to 667. The same number has to appear in the step, the group and
  // the path, as the departure step covers the whole route.
  EXPECT_EQ(667, depart.summary().distance().meters());
  EXPECT_EQ(38, depart.summary().duration().value());
  EXPECT_EQ(0, depart.polyline_point_index());
  EXPECT_EQ(667, d->group().summary().distance().meters());
  EXPECT_EQ(667, d->message.summary().distance().meters());
  EXPECT_TRUE(d->group().flag_4());
  // Shared joining points are stored once: four points.
  EXPECT_EQ(4, vzd::directions::CompactPolylinePointCount(d->polyline));
  EXPECT_GE(d->polyline.value_4(), vzd::directions::kDescribedPolylineMinValue4);
  // Presence is checked apart from the value, because an unset field would read as 0 too. The
  // destination step has to write its zeros.
  EXPECT_TRUE(arrive.summary().has_distance());
  EXPECT_EQ(0, arrive.summary().distance().meters());
  EXPECT_TRUE(arrive.summary().duration().has_value());
  EXPECT_EQ(0, arrive.summary().duration().value());
  // The destination sits on the last of the four points, hence index 3.
  EXPECT_EQ(3, arrive.polyline_point_index());
  EXPECT_FALSE(depart.summary().renderable_components(0).component_text_box().text().empty());
}

TEST(PathDescriberTest, DurationsAreDividedByTheCostScale) {
  // No entry reads the defaults (scale 1); a scale of 0 counts as 1.
  const std::pair<int, double> cases[] = {{-1, 1}, {2, 2}, {0, 1}};
  // A negative first value skips SetCostScale, so the chain keeps its default metadata. With scale
  // 2 the same costs give half the duration, while 0 must behave like 1 instead of dividing by
  // zero.
  for (const auto& c : cases) {
    RoadChain chain(3);
    if (c.first >= 0) chain.SetCostScale(c.first);
    ASSERT_TRUE(chain.Commit());
    auto d = Describe(chain, chain.Path(0, 3));
    EXPECT_DOUBLE_EQ((3.0 * kChainNodeCost + 2 * kChainTurnCost) / c.second,
                     d->totals.duration_seconds)
        << c.first;
  }
}

// The chain is there only to supply a graph. The path has no segments, so the walk does nothing
// and both steps come from the calls around it, with no level or cost scale read.
TEST(PathDescriberTest, AnEmptyPathStillDepartsAndArrives) {
  RoadChain chain(1);
  ASSERT_TRUE(chain.Commit());
  auto d = Describe(chain, RGraphPath());
  EXPECT_EQ((std::vector<int>{wendric::kManeuverDepart, wendric::kManeuverDestination}),
            d->Maneuvers());
  EXPECT_EQ(0, d->group().steps(1).polyline_point_index());
  EXPECT_EQ(0, vzd::directions::CompactPolylinePointCount(d->polyline));
}

// The longitudes must still rise by 200 units of 1e-5 degree per segment: 0, 20000, 40000 and
// 60000 in E7. Drawn as stored, the middle segment would not meet its neighbours, its joining
// points would not be skipped as repeats, and more than four points would come out.
TEST(PathDescriberTest, AReversedSegmentContributesItsGeometryReversed) {
  RoadChain chain(3);
  chain.Reverse(1);
  ASSERT_TRUE(chain.Commit());
  auto d = Describe(chain, chain.Path(0, 3));
  const std::vector<vzd::directions::PolylinePointE7> points =
      vzd::directions::ReadCompactPolyline(d->polyline);
  ASSERT_EQ(4u, points.size());
  for (int i = 0; i < 4; ++i) EXPECT_EQ(kChainSegmentE5 * i * 100, points[i].lng_e7) << i;
}

TEST(PathDescriberTest, OneSegmentFromAQuarterToThreeQuartersMeasuresHalf) {
  RoadChain chain(1);
  ASSERT_TRUE(chain.Commit());
  RGraphPath path = chain.Path(0, 1);
  // The segment is 200 units of 1e-5 degree long, so the cuts fall at 50 and 150, or 5000 and
  // 15000 in E7. Length and node cost are scaled by the same covered half, and no turn cost is
  // added as there is no junction.
  path.set_fractions(0.25, 0.75);
  auto d = Describe(chain, path);
  EXPECT_NEAR(222.4 / 2, d->totals.distance_meters, 0.5);
  EXPECT_DOUBLE_EQ(kChainNodeCost / 2.0, d->totals.duration_seconds);
  const auto points = vzd::directions::ReadCompactPolyline(d->polyline);
  ASSERT_EQ(2u, points.size());
  EXPECT_EQ(50 * 100, points[0].lng_e7);
  EXPECT_EQ(150 * 100, points[1].lng_e7);
}

// With equal fractions the trimmed polyline is a single point, which has no direction. The heading
// therefore has to come from the segment itself, in the direction of travel.
TEST(PathDescriberTest, TheDepartureHeadsAlongTheSegmentEvenWhenTheRouteDoesNotMove) {
  // One segment "Main" travelled eastward; heading 3 is east, 0 none.
  struct Case {
    const char* name;
    double start, end;
    bool reversed;
    int length_e5;
    int heading;
    const char* text;
  };
  const Case cases[] = {
      {"moving east", 0.25, 0.75, false, kChainSegmentE5, 3, "Head east on Main"},
      {"standing mid-segment", 0.5, 0.5, false, kChainSegmentE5, 3, "Head east on Main"},
      {"standing at the segment's start", 0.0, 0.0, false, kChainSegmentE5, 3, "Head east on Main"},
      {"standing at the segment's end", 1.0, 1.0, false, kChainSegmentE5, 3, "Head east on Main"},
      // Travelled against its stored geometry: still eastward.
      {"standing on a segment stored reversed", 0.5, 0.5, true, kChainSegmentE5, 3,
       "Head east on Main"},
      {"standing on a segment without length", 0.5, 0.5, false, 0, 0, "Head on Main"},
  };
  for (const Case& c : cases) {
    RoadChain chain(1);
    chain.Name(0, "Main");
    chain.SetLength(0, c.length_e5);
    if (c.reversed) chain.Reverse(0);
    ASSERT_TRUE(chain.Commit()) << c.name;
    RGraphPath path = chain.Path(0, 1);
    path.set_fractions(c.start, c.end);
    auto d = Describe(chain, path);
    ASSERT_EQ(wendric::kManeuverDepart, d->Maneuvers().at(0)) << c.name;
    const Step& depart = d->group().steps(0);
    // Without a direction the field must be left out, not written as 0, and the text drops the
    // compass word but keeps the road name.
    EXPECT_EQ(c.heading != 0, depart.has_kind_10()) << c.name;
    if (c.heading != 0) EXPECT_EQ(c.heading, static_cast<int>(depart.kind_10())) << c.name;
    const std::string& text =
        depart.summary().renderable_components(0).component_text_box().text();
    EXPECT_EQ(c.text, text) << c.name;
  }
}

// A maneuver at the junction of segments 1 and 2 over a chain of five.
struct StepCase {
  const char* name;
  // In the rows below, the third entry is the maneuver type and the fourth its turn type, which is
  // what the expected classes depend on first. Names and borders are switched on separately
  // because they change the outcome: type 8 is a STRAIGHT without names and a MERGE with them.
  ChainManeuver maneuver;
  int expected;         // Step field 7 of the second step; -1: no second step
  bool named = false;   // "Oak" before the maneuver, "Elm" after
  bool border = false;  // country X before, Y after
};

TEST(PathDescriberTest, StepClassesFollowTheManeuver) {
  const StepCase cases[] = {
      {"right turn", {1, {0, 0}, 3, 1}, ManeuverAttributes::TURN},
      {"keep", {1, {0, 0}, 3, 4}, ManeuverAttributes::TURN},
      {"U-turn", {1, {0, 0}, 4}, ManeuverAttributes::UTURN},
      {"on-ramp", {1, {0, 0}, 5}, ManeuverAttributes::ON_RAMP},
      {"off-ramp", {1, {0, 0}, 6}, ManeuverAttributes::OFF_RAMP},
      {"interchange", {1, {0, 0}, 6, 0, false, 1, 1}, ManeuverAttributes::OFF_RAMP},
      {"fork", {1, {0, 0}, 7}, ManeuverAttributes::FORK},
      {"merge without names", {1, {0, 0}, 8}, ManeuverAttributes::STRAIGHT},
      {"roundabout exit", {1, {0, 0}, 10}, ManeuverAttributes::ROUNDABOUT_EXIT},
      {"roundabout enter and exit", {1, {0, 0}, 11}, ManeuverAttributes::ROUNDABOUT_ENTER_AND_EXIT},
      // silent, grouping 2, no names shared: folded into the step before
      // a silent maneuver of grouping 2 opens a step only at a border
      {"silent at a border",
       {1, {0, 0}, 3, 1, true, 2, 0, 0, 0, 1},
       wendric::kManeuverNameChange,
       false,
       true},
      {"silent without names", {1, {0, 0}, 3, 1, true, 2}, -1},
      {"merge with names", {1, {0, 0}, 8}, ManeuverAttributes::MERGE, true},
      {"roundabout enter", {1, {0, 0}, 9}, ManeuverAttributes::ROUNDABOUT_ENTER},
      {"ferry", {1, {0, 0}, 13}, ManeuverAttributes::FERRY},
      {"ferry train", {1, {0, 0}, 14}, ManeuverAttributes::FERRY_TRAIN},
      {"straight", {1, {0, 0}, 12}, ManeuverAttributes::STRAIGHT},
      {"anything else", {1, {0, 0}, 17}, ManeuverAttributes::STRAIGHT},
      // not describable: no step
      {"turn of type 0", {1, {0, 0}, 3, 0}, -1},
      {"straight with a turn type", {1, {0, 0}, 12, 1}, -1},
      // class 0: silent, opening a step, no border: dropped
      {"silent", {1, {0, 0}, 3, 1, true, 1}, -1},
  };
  for (const StepCase& c : cases) {
    RoadChain chain(5);
    chain.AddManeuver(c.maneuver);
    // The switch sits in the loop condition, so cases without names or a border leave the chain
    // bare. Both changes fall between segments 1 and 2, exactly where the maneuver lies.
    for (int i = 0; i < 5 && c.named; ++i) chain.Name(i, i < 2 ? "Oak" : "Elm");
    for (int i = 0; i < 5 && c.border; ++i) chain.Border(i, i < 2 ? "X" : "Y");
    ASSERT_TRUE(chain.Commit()) << c.name;
    auto d = Describe(chain, chain.Path(0, 5));
    // A case expecting -1 adds nothing in the middle, so it checks that the route consists of
    // departure and destination alone.
    std::vector<int> expected = {wendric::kManeuverDepart};
    if (c.expected >= 0) expected.push_back(c.expected);
    expected.push_back(wendric::kManeuverDestination);
    EXPECT_EQ(expected, d->Maneuvers()) << c.name;
    // Two segments before the maneuver give the points 0, 1 and 2, and the new step starts on the
    // shared joint at index 2.
    if (c.expected >= 0) {
      // the second step starts after the maneuver's segment
      EXPECT_EQ(2, d->group().steps(1).polyline_point_index()) << c.name;
    }
  }
}

// The fork passed over in the middle must not stop the walk through the note, or the second turn,
// one segment further on, would be lost.
TEST(PathDescriberTest, ManeuversOfOneNoteAtOneOffsetAreOne) {
  RoadChain chain(6);
  chain.AddManeuverNote(
      {{1, {0, 0, 0}, 3, 1}, {1, {0, 0, 0}, 7}, {1, {0, 0, 0}, 3, 2, false, 1, 0, 1}});
  ASSERT_TRUE(chain.Commit());
  auto d = Describe(chain, chain.Path(0, 6));
  // The turn at segment 1 and the one at segment 2; the fork at the turn's
  // offset is not another step.
  EXPECT_EQ((std::vector<int>{wendric::kManeuverDepart, ManeuverAttributes::TURN,
                              ManeuverAttributes::TURN, wendric::kManeuverDestination}),
            d->Maneuvers());
}

TEST(PathDescriberTest, AFoldedManeuverClearsTheFollowFlag) {
  RoadChain chain(5);
  // grouping 3 and silent: folded into the departure step
  chain.AddManeuver({1, {0, 0}, 3, 1, true, 3});
  ASSERT_TRUE(chain.Commit());
  auto d = Describe(chain, chain.Path(0, 5));
  // The fold opens no step of its own, so only departure and destination remain. The departure
  // must carry the flag explicitly as false, while the destination does not carry it at all.
  ASSERT_EQ(2, d->group().steps_size());
  EXPECT_TRUE(d->group().steps(0).has_flag_24());
  EXPECT_FALSE(d->group().steps(0).flag_24());
  EXPECT_FALSE(d->group().steps(1).has_flag_24());
}

TEST(PathDescriberTest, RoundaboutOptionFlagFollowsOptionField25) {
  for (bool on : {true, false}) {
    RoadChain chain(5);
    chain.AddManeuver({1, {0, 0}, 11, 2});
    ASSERT_TRUE(chain.Commit());
    vzd::directions::Options options;
    options.set_flag_25(on);
    auto d = Describe(chain, chain.Path(0, 5), options);
    // Three steps are expected with the option on and off: it decides about the angle, not about
    // whether the roundabout is a step.
    ASSERT_EQ(3, d->group().steps_size());
    // the exit angle is written only with the option
    EXPECT_EQ(on, d->group().steps(1).has_value_18()) << on;
  }
}

TEST(PathDescriberTest, ARoundaboutExitOntoARampSaysSo) {
  for (bool ramp : {true, false}) {
    RoadChain chain(5);
    // The ramp note goes on segment 2, behind the maneuver, because the describer looks for a ramp
    // on the segment where the maneuver ends.
    if (ramp) {
      wendric::RoutileNote note;
      note.set_type(static_cast<wendric::RoutileNote_Type>(kRampNoteKind));
      chain.Note(2, note);
    }
    chain.AddManeuver({1, {0, 0}, 10});
    ASSERT_TRUE(chain.Commit());
    auto d = Describe(chain, chain.Path(0, 5));
    ASSERT_EQ(3, d->group().steps_size());
    const std::string text =
        d->group().steps(1).summary().renderable_components(0).component_text_box().text();
    // Compares two truth values, so the plain exit is also checked for not mentioning a ramp.
    EXPECT_EQ(ramp, text.find("ramp") != std::string::npos) << text;
  }
}

TEST(PathDescriberTest, OffRampsUseJunctionWordingInGreatBritainOnly) {
  std::map<std::string, std::string> texts;
  // Both rounds build the same names, flags and off-ramp, leaving the country code as the only
  // difference that can explain the wording.
  for (const char* code : {"GB", "FR"}) {
    RoadChain chain(5);
    chain.Country(code, 0, true, 0);
    for (int i = 0; i < 2; ++i) chain.Name(i, "M1");
    for (int i = 2; i < 5; ++i)
      chain.Name(i, "12", wendric::kNameHighQuality | wendric::kNameExitNumber);
    chain.AddManeuver({1, {0, 0}, 6});
    ASSERT_TRUE(chain.Commit());
    auto d = Describe(chain, chain.Path(0, 5));
    ASSERT_EQ(3, d->group().steps_size());
    texts[code] =
        d->group().steps(1).summary().renderable_components(0).component_text_box().text();
  }
  // The first letter is left out of the search so that the word matches with a capital or a small
  // one. For FR the exit number is looked for as well, which shows that the missing word is not
  // due to an empty text.
  EXPECT_NE(std::string::npos, texts["GB"].find("unction")) << texts["GB"];
  EXPECT_NE(std::string::npos, texts["FR"].find("12")) << texts["FR"];
  EXPECT_EQ(std::string::npos, texts["FR"].find("unction")) << texts["FR"];
}

TEST(PathDescriberTest, TollRoadNotesAndTheRouteNotice) {
  struct Case {
    std::vector<int> tolls;
    const char* note;
    const char* notice;
  } cases[] = {
      {{0, 1, 2}, "Toll road", "This route has tolls."},
      {{1}, "Partial toll road", "This route has tolls."},
      {{}, "", ""},
  };
  // Tolls on all three segments give the full note and on one of three the partial note, but the
  // route notice is the same for both. Without tolls both strings stay empty. Notes(0) is the
  // departure, the step that covers the whole chain.
  for (const Case& c : cases) {
    RoadChain chain(3);
    for (int i : c.tolls) chain.Note(i, RoadChain::Toll(0));
    ASSERT_TRUE(chain.Commit());
    auto d = Describe(chain, chain.Path(0, 3));
    EXPECT_EQ(c.note, d->Notes(0));
    EXPECT_EQ(c.notice, d->RouteNotices());
  }
}

// Segment 0 has a country record with an empty code, which ProcessSegment must not insert. The set
// is sorted, so AT comes before DE although the route meets DE first.
TEST(PathDescriberTest, CountriesAreCollectedWithoutEmptyCodes) {
  RoadChain chain(4);
  chain.Country("", 0, true, 0);
  chain.Country("DE", 0, true, 1);
  chain.Country("AT", 0, true, 3);
  ASSERT_TRUE(chain.Commit());
  auto d = Describe(chain, chain.Path(0, 4));
  EXPECT_EQ((std::set<std::string>{"AT", "DE"}), d->countries);
}

// The same field is written for both sides, 2 for right and 1 for left, so the left-hand case
// cannot be mistaken for an unset value.
TEST(PathDescriberTest, DrivingSideComesFromTheCountry) {
  for (bool right : {true, false}) {
    RoadChain chain(2);
    chain.Country("XX", 0, right, 0);
    ASSERT_TRUE(chain.Commit());
    auto d = Describe(chain, chain.Path(0, 2));
    EXPECT_EQ(right ? 2 : 1, d->group().steps(0).kind_21());
  }
}

// A default segment must give the default record without its cell being read. That record is not
// all zeros: bool_3 is true unless set otherwise, so callers get true for an unknown country.
TEST(PathDescriberTest, CountryOfAnUnreadableSegmentIsUnknown) {
  const wendric::RoutileCountry country = CountryOfSegment(RGraphSegment());
  EXPECT_EQ("", country.country_code());
  EXPECT_EQ(0, country.enum_2());
  EXPECT_TRUE(country.bool_3());
}

}  // namespace
}  // namespace routing
}  // namespace carmo_vzd_offline
