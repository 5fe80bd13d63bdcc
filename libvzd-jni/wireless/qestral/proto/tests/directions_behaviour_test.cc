// What the directions, place, search and suggest schema files add beyond
// their field tables: required fields reached through nested messages,
// extension numbers among the known and unknown fields, the canned-message
// oneof, pass-through lane guidance, two words of has-bits, defaults read
// through unset sub-messages, and arena placement of the waypoint messages.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "wire_bytes.h"
#include "orvane/log_capture.h"
#include "serix/arena.h"
#include "serix/io/coded_stream.h"
#include "wireless/qestral/proto/directions_step.sx.h"
#include "wireless/qestral/proto/directions_trip.sx.h"
#include "wireless/qestral/proto/directions_wrappers.sx.h"
#include "wireless/qestral/proto/location_details.sx.h"
#include "wireless/qestral/proto/place.sx.h"
#include "wireless/qestral/proto/place_details_request.sx.h"
#include "wireless/qestral/proto/place_details_response.sx.h"
#include "wireless/qestral/proto/search.sx.h"
#include "wireless/qestral/proto/suggest.sx.h"
#include "wireless/qestral/proto/waypoints.sx.h"

namespace {

namespace cd = ::carmo_tarvex::directions;
namespace vd = ::vzd::directions;
using ::zentrik::serix::Arena;
using ::zentrik::serix::MessageLite;

using ::orv_schema_testing::Key;
using ::orv_schema_testing::LengthDelimited;
using ::orv_schema_testing::ParsePartial;
using ::orv_schema_testing::VarintField;

// ---------------------------------------------------------------------------
// Required fields below the top: a guidance event without its kind, a
// suggestion without its display text, an event id without its third value.

// A trip with one path, group and step whose second guidance event lacks
// its kind; returns that event.
cd::GuidanceEventProto* AddTripWithIncompleteEvent(cd::Trip* trip) {
  // Each add call returns the element it appended, so this one chain creates the path, the group
  // and the step.
  cd::Step* step = trip->add_paths()->add_step_groups()->add_steps();
  step->mutable_summary()->set_title("Main Street");
  // The first event is complete, so a check that looked only at the first element of the list
  // would miss the fault. KIND_0 counts as given because a required field asks for presence, not
  // for a particular value.
  step->add_guidance_events()->set_kind(cd::GuidanceEventProto::KIND_0);
  // The trip owns the event. The pointer serves the caller only while the trip lives and is not
  // cleared.
  cd::GuidanceEventProto* event = step->add_guidance_events();
  event->set_text("Turn right");
  return event;
}

// Supplies the one field that AddTripWithIncompleteEvent leaves out; once it is set, the whole
// enclosing message must count as initialized.
void CompleteEvent(cd::GuidanceEventProto* event) { event->set_kind(cd::GuidanceEventProto::KIND_2); }

// Logging parameters whose click-tracking event id lacks its third value.
EventIdMessage* SetIncompleteLogging(carmo_tarvex::LoggingParams* params) {
  // The mutable calls create the levels on the way down, so the event id is present in the message
  // and its required fields are asked for. Without them an absent event id would leave nothing to
  // complain about.
  EventIdMessage* id = params->mutable_click_tracking()->mutable_client_event_id()->mutable_event_id();
  id->set_time_usec(1700000000000000);
  // Two values are given and the third is left out, so the fault is a partly filled id and not an
  // empty one.
  id->set_value_2(7);
  return id;
}

// The value itself does not matter to the check, only that the field is now set.
void CompleteEventId(EventIdMessage* id) { id->set_value_3(9); }

// The mutable accessors create the two levels on first use and return the same objects later, so a
// case may call this several times in a row and still fill one message.
vd::DirectionsProto* DirectionsOf(vd::TarvexDirectionsResponseProto* response) {
  return response->mutable_directions_response()->mutable_directions();
}

// One way to leave a required field out. The test calls make for an empty message, break_it to
// fill it, and at the end the action that break_it returned. That action holds a plain pointer
// into the message, so the message must outlive it and must not be cleared in between.
struct RequiredCase {
  const char* name;
  // Builds the message with one required field missing deep inside, and
  // returns the action that supplies it.
  std::function<std::function<void()>(MessageLite*)> break_it;
  // Called twice for a case: once for the message that is broken and once for the one that parses
  // its bytes.
  std::function<std::unique_ptr<MessageLite>()> make;
};

// Hides the message type M behind MessageLite, so that cases for different types fit into one
// vector.
template <typename M>
RequiredCase Required(const char* name, std::function<std::function<void()>(M*)> break_it) {
  // The cast down to M holds because the make function in the same case creates an M; a message of
  // another type must not be passed to break_it.
  return RequiredCase{
      name,
      [break_it](MessageLite* m) { return break_it(static_cast<M*>(m)); },
      [] { return std::unique_ptr<MessageLite>(new M()); }};
}

// The cases reach a missing field through lists, single sub-messages, wrappers and entries nested
// in entries. Each name spells the path from the outer message to the incomplete one, and exactly
// one field is missing, so a single completing action is enough.
std::vector<RequiredCase> RequiredCases() {
  using std::function;
  return {
      Required<cd::StepGroup>("step group > step > guidance event",
          [](cd::StepGroup* g) -> function<void()> {
            // The returned action captures the pointer by value, since the local variable is gone
            // by the time the action runs.
            cd::GuidanceEventProto* e = g->add_steps()->add_guidance_events();
            return [e] { CompleteEvent(e); };
          }),
      Required<cd::Trip>("trip > path > group > step > guidance event",
          [](cd::Trip* t) -> function<void()> {
            auto* e = AddTripWithIncompleteEvent(t);
            return [e] { CompleteEvent(e); };
          }),
      Required<cd::Directions>("directions > second trip > ... > guidance event",
          [](cd::Directions* d) -> function<void()> {
            // The first trip has nothing missing, so the search for unset required fields has to
            // go on to the second.
            d->add_trips()->mutable_summary()->set_title("first");
            auto* e = AddTripWithIncompleteEvent(d->add_trips());
            // Added after the broken trip: a later part that is in order must not cover up the
            // earlier fault.
            d->add_waypoint_results()->mutable_waypoint_location()->mutable_waypoint_query()->set_query("a");
            return [e] { CompleteEvent(e); };
          }),
      Required<vd::TarvexDirectionsResponseProto>("response wrapper > response > directions > trip > ... > event",
          [](vd::TarvexDirectionsResponseProto* r) -> function<void()> {
            r->set_kind_20(vd::TarvexDirectionsResponseProto::KIND20_2);
            DirectionsOf(r)->set_status(cd::DIRECTIONS_STATUS_OK);
            // One latitude difference without a longitude is no obstacle here. The required-field
            // check does not compare the lists, so this message parses once the event has its
            // kind.
            DirectionsOf(r)->add_compact_polylines()->add_lat_deltas_e7(1);
            auto* e = AddTripWithIncompleteEvent(DirectionsOf(r)->add_trips());
            return [e] { CompleteEvent(e); };
          }),
      Required<::vzd::TarvexSearchResponseProto>("search response > directions response > ... > event",
          [](::vzd::TarvexSearchResponseProto* r) -> function<void()> {
            // A neighbouring field with content, so that the byte comparisons in the test cover
            // more than the path to the fault.
            r->add_places()->set_title("Cafe");
            auto* e = AddTripWithIncompleteEvent(DirectionsOf(r->mutable_directions_response())->add_trips());
            return [e] { CompleteEvent(e); };
          }),
      Required<::vzd::TarvexSuggestResponseProto>("suggest response > entry > entry > entry > suggestion",
          [](::vzd::TarvexSuggestResponseProto* r) -> function<void()> {
            ::vzd::SuggestionEntryProto* top = r->mutable_suggestion_contents()->add_suggestion_entries();
            // The top entry's own suggestion is complete; the fault lies two levels of entries
            // further down, which the check reaches only by recursion.
            top->mutable_suggestion()->set_display_text("top");
            ::vzd::SuggestionEntryProto* deep =
                top->add_suggestion_entries()->add_suggestion_entries();
            ::vzd::SuggestionProto* s = deep->mutable_suggestion();
            // The suggestion has content, yet still lacks the display text, the one field that is
            // required.
            s->set_secondary_text("no display text");
            return [s] { s->set_display_text("deep"); };
          }),
      Required<::vzd::SuggestionEntryProto>("entry > first of two suggestions",
          [](::vzd::SuggestionEntryProto* e) -> function<void()> {
            ::vzd::SuggestionProto* s = e->add_suggestions();
            // Here the incomplete element comes first and a complete one follows, so keeping only
            // the answer for the last element would be wrong. The action still uses s afterwards,
            // so the list must leave its elements in place as it grows.
            e->add_suggestions()->set_display_text("second");
            return [s] { s->set_display_text("first"); };
          }),
      Required<::vzd::SuggestionEntryProto>("entry > search response > directions response > ... > event",
          [](::vzd::SuggestionEntryProto* e) -> function<void()> {
            // The longest of the event paths: entry, search response, response wrapper, response,
            // directions, and then down the trip.
            auto* ev = AddTripWithIncompleteEvent(
                DirectionsOf(e->mutable_search_response()->mutable_directions_response())->add_trips());
            return [ev] { CompleteEvent(ev); };
          }),
      Required<vd::TarvexDirectionsRequestProto>("request wrapper > request > logging > click tracking > event id",
          [](vd::TarvexDirectionsRequestProto* r) -> function<void()> {
            r->mutable_directions_request()->add_waypoint_queries()->set_query("home");
            // The logging parameters sit in the inner request, not in the wrapper, so the wrapper
            // has to pass the question on.
            auto* id = SetIncompleteLogging(r->mutable_directions_request()->mutable_logging_params());
            return [id] { CompleteEventId(id); };
          }),
      Required<::vzd::TarvexSearchRequestProto>("search request > logging > ... > event id",
          [](::vzd::TarvexSearchRequestProto* r) -> function<void()> {
            r->set_query("cafe");
            auto* id = SetIncompleteLogging(r->mutable_logging_params());
            return [id] { CompleteEventId(id); };
          }),
      Required<::vzd::TarvexSearchRequestProto>("search request > directions request > ... > event id",
          [](::vzd::TarvexSearchRequestProto* r) -> function<void()> {
            // The two calls of the same name are different levels: the first gives the request
            // wrapper, the second the request inside it.
            auto* id = SetIncompleteLogging(
                r->mutable_directions_request()->mutable_directions_request()->mutable_logging_params());
            return [id] { CompleteEventId(id); };
          }),
      Required<::vzd::TarvexSuggestRequestProto>("suggest request > logging > ... > event id",
          [](::vzd::TarvexSuggestRequestProto* r) -> function<void()> {
            auto* id = SetIncompleteLogging(r->mutable_logging_params());
            return [id] { CompleteEventId(id); };
          }),
      Required<::vzd::TarvexPlaceDetailsRequestProto>("place details request > logging > ... > event id",
          [](::vzd::TarvexPlaceDetailsRequestProto* r) -> function<void()> {
            r->set_feature_id("0x0:0x1f");
            auto* id = SetIncompleteLogging(r->mutable_logging_params());
            return [id] { CompleteEventId(id); };
          }),
      Required<::vzd::TarvexLocationDetailsRequestProto>("location details request > logging > ... > event id",
          [](::vzd::TarvexLocationDetailsRequestProto* r) -> function<void()> {
            auto* id = SetIncompleteLogging(r->mutable_logging_params());
            return [id] { CompleteEventId(id); };
          }),
      Required<::vzd::SuggestionEntryProto>("entry > place details request > logging > ... > event id",
          [](::vzd::SuggestionEntryProto* e) -> function<void()> {
            // The same fault as in the place details case above, one level deeper, because an
            // entry can carry a whole request.
            auto* id = SetIncompleteLogging(e->mutable_place_details_request()->mutable_logging_params());
            return [id] { CompleteEventId(id); };
          }),
      Required<::vzd::SuggestionEntryProto>("entry > search request > logging > ... > event id",
          [](::vzd::SuggestionEntryProto* e) -> function<void()> {
            auto* id = SetIncompleteLogging(e->mutable_search_request()->mutable_logging_params());
            return [id] { CompleteEventId(id); };
          }),
  };
}

TEST(RequiredFieldTest, AMissingFieldDeepInsideFailsTheWholeMessage) {
  for (const RequiredCase& c : RequiredCases()) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<MessageLite> message = c.make();
    // Breaks the message now and keeps the repair for the second half of the test.
    std::function<void()> complete = c.break_it(message.get());
    EXPECT_FALSE(message->IsInitialized());
    // Serializing does not insist on the required fields, which gives the test the bytes of an
    // incomplete message.
    const std::string partial = message->SerializeAsString();
    // Empty bytes would make the comparisons below pass without testing anything, so the case
    // stops here.
    ASSERT_FALSE(partial.empty());

    // A partial parse takes everything; the checking entry point fails and logs.
    std::unique_ptr<MessageLite> parsed = c.make();
    ASSERT_TRUE(ParsePartial(parsed.get(), partial));
    // The fault has to be found in the parsed message too, and the next check shows that no field
    // was dropped or added on the way.
    EXPECT_FALSE(parsed->IsInitialized());
    EXPECT_EQ(parsed->SerializeAsString(), partial);
    // Empties the log, so that the count below covers only the parse that follows.
    orvane_platform::TakeLogRecords();
    EXPECT_FALSE(parsed->ParseFromString(partial));
    const auto records = orvane_platform::TakeLogRecords();
    // Stops the case when there is no record, because the next line reads records[0].
    ASSERT_EQ(records.size(), 1u);
    // The record names the outermost type, the one that was parsed, and not the nested message
    // that lacks the field.
    EXPECT_NE(records[0].text.find(message->GetTypeName()), std::string::npos) << records[0].text;

    complete();
    EXPECT_TRUE(message->IsInitialized());
    const std::string whole = message->SerializeAsString();
    // parsed still holds the content of the earlier parses, so this call has to start from a
    // cleared message. If it merged instead, the lists would hold their elements twice and the
    // bytes compared below would differ.
    ASSERT_TRUE(parsed->ParseFromString(whole));
    EXPECT_TRUE(parsed->IsInitialized());
    EXPECT_EQ(parsed->SerializeAsString(), whole);
  }
}

// ---------------------------------------------------------------------------
// Extension numbers without a registered extension: their fields are kept
// with the unknown fields, in the order read, after the known fields.

struct PassThroughCase {
  const char* name;
  std::function<std::unique_ptr<MessageLite>()> make;
  // Fields in deliberately mixed order; the expected output is known followed by unknown.
  std::string input;
  std::string known;    // the known fields of the input, in number order
  std::string unknown;  // the other fields, in input order
};

// Gives a function that creates a new M on each call, for tables whose rows have different message
// types.
template <typename M>
std::function<std::unique_ptr<MessageLite>()> Maker() {
  return [] { return std::unique_ptr<MessageLite>(new M()); };
}

std::vector<PassThroughCase> PassThroughCases() {
  // Field 1000 appears as a varint, as bytes and as a 64-bit value, because an unregistered field
  // must be kept whatever its wire type.
  const std::string ext_varint = VarintField(1000, 7);
  const std::string ext_bytes = LengthDelimited(1000, "xy");
  // Wire type 1 has no length prefix: the key is followed by exactly eight bytes, which the
  // explicit string length guarantees.
  const std::string ext_fixed64 = Key(1000, 1) + std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8);
  const std::string unknown_30 = VarintField(30, 1);
  // In the first case the fields arrive as 1000, 30, 2, 1 and leave as 1, 2, 1000, 30: known
  // fields are sorted, the others keep their order. A known enum field with an undeclared number,
  // such as field 20 with 3, joins the unknown ones. An empty sub-message such as field 1 with no
  // content is present and is written again.
  return {
      {"place details request: extension, then unknown 30", Maker<::vzd::TarvexPlaceDetailsRequestProto>(),
       ext_varint + unknown_30 + LengthDelimited(2, "q") + LengthDelimited(1, "id"),
       LengthDelimited(1, "id") + LengthDelimited(2, "q"), ext_varint + unknown_30},
      {"place details request: unknown 30, then extension", Maker<::vzd::TarvexPlaceDetailsRequestProto>(),
       unknown_30 + VarintField(14, 0) + ext_bytes,
       VarintField(14, 0), unknown_30 + ext_bytes},
      {"place details response", Maker<::vzd::TarvexPlaceDetailsResponseProto>(),
       ext_bytes + LengthDelimited(1, LengthDelimited(3, "Cafe")) + unknown_30,
       LengthDelimited(1, LengthDelimited(3, "Cafe")), ext_bytes + unknown_30},
      {"directions request wrapper", Maker<vd::TarvexDirectionsRequestProto>(),
       ext_fixed64 + VarintField(9, 1) + unknown_30 + LengthDelimited(1, ""),
       LengthDelimited(1, "") + VarintField(9, 1), ext_fixed64 + unknown_30},
      {"directions response wrapper, with an undefined field 20 value", Maker<vd::TarvexDirectionsResponseProto>(),
       VarintField(20, 3) + ext_varint + LengthDelimited(1, LengthDelimited(5, "ev")),
       LengthDelimited(1, LengthDelimited(5, "ev")), VarintField(20, 3) + ext_varint},
      {"directions request: field 2 among fields 1 and 3", Maker<vd::DirectionsRequest>(),
       LengthDelimited(3, "") + VarintField(2, 5) + VarintField(99, 1) + LengthDelimited(1, LengthDelimited(1, "home")),
       LengthDelimited(1, LengthDelimited(1, "home")) + LengthDelimited(3, ""), VarintField(2, 5) + VarintField(99, 1)},
      {"trip: field 1000 of another wire type after field 33, among string lists", Maker<cd::Trip>(),
       LengthDelimited(12, "z") + LengthDelimited(7, "a") + ext_fixed64 + LengthDelimited(12, "y") +
           VarintField(33, 4) + LengthDelimited(11, "c") + LengthDelimited(7, "b") +
           LengthDelimited(12, "z") + LengthDelimited(11, "c") + LengthDelimited(7, "a"),
       // Each list keeps the order and the duplicates of its input.
       LengthDelimited(7, "a") + LengthDelimited(7, "b") + LengthDelimited(7, "a") +
           LengthDelimited(11, "c") + LengthDelimited(11, "c") + LengthDelimited(12, "z") +
           LengthDelimited(12, "y") + LengthDelimited(12, "z") + VarintField(33, 4),
       ext_fixed64},
  };
}

TEST(ExtensionNumberTest, UnregisteredFieldsFollowTheKnownFieldsInReadOrder) {
  for (const PassThroughCase& c : PassThroughCases()) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<MessageLite> m = c.make();
    ASSERT_TRUE(m->ParseFromString(c.input));
    EXPECT_EQ(m->SerializeAsString(), c.known + c.unknown);
    // Writing only reorders the fields. No input repeats a field that holds a single value, so
    // nothing is merged away and the size stays that of the input.
    EXPECT_EQ(m->ComputeByteSize(), c.input.size());
    // A copy carries them too; Clear drops them.
    std::unique_ptr<MessageLite> copy(m->New());
    // The copy starts empty, so merging alone has to bring over both the known and the unknown
    // fields.
    copy->MergeFromMessage(*m);
    EXPECT_EQ(copy->SerializeAsString(), c.known + c.unknown);
    m->Clear();
    EXPECT_EQ(m->SerializeAsString(), "");
  }
}

TEST(ExtensionNumberTest, DirectionsRequestKeepsItsFieldsAroundTheExtensionNumber) {
  // Field 2 lies between two declared fields but is not declared itself. The input order 3, 2, 1
  // makes the parser meet it in the middle, and the fields on both sides must still be read.
  vd::DirectionsRequest request;
  ASSERT_TRUE(request.ParseFromString(LengthDelimited(3, "") + VarintField(2, 5) + LengthDelimited(1, LengthDelimited(1, "home"))));
  ASSERT_EQ(request.waypoint_queries_size(), 1);
  EXPECT_EQ(request.waypoint_queries(0).query(), "home");
  // Field 3 came with no content, and that alone makes the camera present.
  EXPECT_TRUE(request.has_camera());
  EXPECT_EQ(request.unknown_fields(), VarintField(2, 5));
}

// ---------------------------------------------------------------------------
// The canned message's oneof.

TEST(CannedMessageTest, TheLastMemberReadIsTheOneKept) {
  // The input holds member 1 and then member 3 of the oneof. Reading the second discards the
  // first, so neither its presence nor its bytes remain.
  cd::CannedMessage message;
  ASSERT_TRUE(message.ParseFromString(LengthDelimited(1, VarintField(1, 12)) + LengthDelimited(3, LengthDelimited(4, "turn"))));
  EXPECT_EQ(message.message_case(), cd::CannedMessage::kPredefinedMessage);
  EXPECT_FALSE(message.has_maneuver_message());
  EXPECT_EQ(message.predefined_message().text(), "turn");
  EXPECT_EQ(message.SerializeAsString(), LengthDelimited(3, LengthDelimited(4, "turn")));

  // The same member twice merges.
  ASSERT_TRUE(message.ParseFromString(LengthDelimited(2, VarintField(3, 200)) + LengthDelimited(2, "")));
  EXPECT_EQ(message.message_case(), cd::CannedMessage::kDistanceMessage);
  // Field 2 arrives first with distance 200 and then empty. Merging leaves the 200 in place, where
  // replacing the member would bring back 0.
  EXPECT_EQ(message.distance_message().distance(), 200);

  // Asking for another member to change is enough to switch the oneof, and the distance message is
  // dropped at that moment.
  message.mutable_maneuver_message()->set_maneuver(5);
  EXPECT_EQ(message.message_case(), cd::CannedMessage::kManeuverMessage);
  EXPECT_FALSE(message.has_distance_message());
  // Reading a member that is not active gives its default instance, so the earlier 200 must not
  // shine through.
  EXPECT_EQ(message.distance_message().distance(), 0);

  cd::CannedMessage merged;
  // The target starts with a different member, so the merge has to replace the active one and not
  // merely fill an empty oneof.
  merged.mutable_predefined_message()->set_text("x");
  merged.MergeFrom(message);
  EXPECT_EQ(merged.message_case(), cd::CannedMessage::kManeuverMessage);
  EXPECT_EQ(merged.maneuver_message().maneuver(), 5);

  message.Clear();
  EXPECT_EQ(message.message_case(), cd::CannedMessage::MESSAGE_NOT_SET);
  EXPECT_EQ(message.SerializeAsString(), "");
}

TEST(LaneGuidanceTest, CarriesWhateverItReceivesUnchanged) {
  // Field 1 occurs twice with different values, and field 9 has wire type 5, a key followed by
  // four bytes. Neither the repetition nor the order may be tidied up.
  const std::string input = VarintField(1, 3) + LengthDelimited(2, "lanes") + VarintField(1, 4) +
                            Key(9, 5) + std::string("\x01\x00\x00\x00", 4);
  cd::Step step;
  ASSERT_TRUE(step.ParseFromString(LengthDelimited(13, input) + LengthDelimited(13, "")));
  // The second element has no content and still counts, so it has to be written again as an empty
  // field.
  ASSERT_EQ(step.lane_guidances_size(), 2);
  // The bytes come back through unknown_fields, which shows that not one of these fields was
  // interpreted.
  EXPECT_EQ(step.lane_guidances(0).unknown_fields(), input);
  EXPECT_EQ(step.SerializeAsString(), LengthDelimited(13, input) + LengthDelimited(13, ""));
}

// ---------------------------------------------------------------------------
// The place's has-bits span two words.

TEST(PlaceTest, FieldsOfBothHasBitWordsAreWrittenInNumberOrder) {
  ::vzd::TarvexPlaceProto place;
  // The fields are set in the order 98, 49, 2, 16, so the ascending order expected below has to
  // come from the writing and not from the calls.
  place.set_flag_98(true);
  place.set_kind_49(::vzd::TarvexPlaceProto::KIND49_FOUND);
  place.set_feature_id("0x0:0x1f");
  place.set_flag_16(true);
  const std::string expected = LengthDelimited(2, "0x0:0x1f") + VarintField(16, 1) + VarintField(49, 2) +
                               VarintField(98, 1);
  EXPECT_EQ(place.SerializeAsString(), expected);
  ::vzd::TarvexPlaceProto parsed;
  ASSERT_TRUE(parsed.ParseFromString(expected));
  EXPECT_TRUE(parsed.has_flag_98());
  EXPECT_TRUE(parsed.has_feature_id());
  // Two fields that were not in the input stay unset, which would fail if a presence bit were
  // looked up in the wrong word.
  EXPECT_FALSE(parsed.has_flag_94());
  EXPECT_FALSE(parsed.has_title());

  ::vzd::TarvexPlaceProto merged;
  // Field 94 exists only in the target and must survive the merge; in the output it takes its
  // place between 49 and 98.
  merged.set_flag_94(true);
  merged.MergeFrom(parsed);
  EXPECT_EQ(merged.SerializeAsString(), LengthDelimited(2, "0x0:0x1f") + VarintField(16, 1) +
                                            VarintField(49, 2) + VarintField(94, 1) +
                                            VarintField(98, 1));
  // Clear has to reset both words of presence bits. Were one forgotten, a field would still report
  // itself as set or add to the size.
  merged.Clear();
  EXPECT_FALSE(merged.has_flag_98());
  EXPECT_FALSE(merged.has_feature_id());
  EXPECT_EQ(merged.ComputeByteSize(), 0u);
}

// ---------------------------------------------------------------------------
// Defaults read through unset sub-messages.

TEST(DefaultsTest, ARequestWithoutTravelModeOptionsReadsTravelModeSix) {
  vd::TarvexDirectionsRequestProto request;
  // Field 1 is the request, field 6 in it the options, and field 3 in those a flag set to 0.
  // Everything else stays unset.
  ASSERT_TRUE(request.ParseFromString(LengthDelimited(1, LengthDelimited(6, VarintField(3, 0)))));
  // The reference points into the request, which is only read from here on.
  const vd::Options& options = request.directions_request().options();
  // The default of this flag is true, so false shows that the value was really read.
  EXPECT_FALSE(options.flag_3());
  EXPECT_FALSE(options.has_travel_mode_options());
  // The sub-message was just seen to be unset; the getter answers from its default instance, where
  // the travel mode is not the zero value.
  EXPECT_EQ(options.travel_mode_options().travel_mode(), cd::TRAVEL_MODE_6);
  EXPECT_TRUE(options.driving_options().flag_3());
  EXPECT_TRUE(options.flag_25());
  EXPECT_EQ(request.directions_request().distance_units(), cd::DISTANCE_UNITS_FROM_ROUTE);

  vd::DirectionsProto directions;
  // A message that was never parsed gives the same travel mode, from a field of its own.
  EXPECT_EQ(directions.travel_mode(), cd::TRAVEL_MODE_6);
  EXPECT_EQ(directions.status(), cd::DIRECTIONS_STATUS_OK);
  EXPECT_EQ(directions.offline_info().outcome(), vd::OfflineInfo::OUTCOME_0);
  // What the natives preset is written even though it is not the default.
  directions.set_status(cd::DIRECTIONS_STATUS_NO_ROUTE);
  // Field 4 with the value 4 is the entire output, so reading the travel mode and the offline info
  // above did not make them present.
  EXPECT_EQ(directions.SerializeAsString(), VarintField(4, 4));
}

// Fields whose non-zero default is also the first value the table-driven
// test writes: here they are given another value, so that presence, the
// value written and the default that Clear brings back are all seen.
struct OtherThanDefaultCase {
  const char* name;
  std::function<std::unique_ptr<MessageLite>()> make;
  // Held as an int so that flags and enums share one table; a flag whose default is true has 1
  // here.
  int default_value;
  std::function<void(MessageLite*)> set_other;   // sets the value that is not the default
  std::function<int(const MessageLite&)> value;  // reads the field
  std::function<bool(const MessageLite&)> has;
  std::string written;  // the field as written with the other value
};

// A boolean field whose default is true, set to false.
template <typename M>
OtherThanDefaultCase OtherThanDefault(const char* name, void (M::*set)(bool),
                                      bool (M::*get)() const, bool (M::*has)() const,
                                      int number) {
  // The accessors are kept as member pointers, and the small functions around them cast the
  // message back to the M that the maker creates. False is written as the varint 0.
  return {name,
          Maker<M>(),
          true,
          [set](MessageLite* m) { (static_cast<M*>(m)->*set)(false); },
          [get](const MessageLite& m) { return int((static_cast<const M&>(m).*get)()); },
          [has](const MessageLite& m) { return (static_cast<const M&>(m).*has)(); },
          VarintField(number, 0)};
}

std::vector<OtherThanDefaultCase> OtherThanDefaultCases() {
  using ::vzd::TarvexLocationDetailsRequestProto;
  using ::vzd::TarvexPlaceDetailsRequestProto;
  using ::vzd::TarvexSearchRequestProto;
  using ::vzd::TarvexSearchResponseProto;
  // The number at the end of an entry is the wire number the setter must produce; the accessor
  // names alone would not prove it.
  std::vector<OtherThanDefaultCase> cases = {
      OtherThanDefault("travel mode options field 3", &cd::TravelModeOptions::set_flag_3,
                       &cd::TravelModeOptions::flag_3, &cd::TravelModeOptions::has_flag_3, 3),
      OtherThanDefault("driving options field 3", &cd::DrivingOptions::set_flag_3,
                       &cd::DrivingOptions::flag_3, &cd::DrivingOptions::has_flag_3, 3),
      OtherThanDefault("driving options field 4", &cd::DrivingOptions::set_flag_4,
                       &cd::DrivingOptions::flag_4, &cd::DrivingOptions::has_flag_4, 4),
      OtherThanDefault("driving options field 6", &cd::DrivingOptions::set_flag_6,
                       &cd::DrivingOptions::flag_6, &cd::DrivingOptions::has_flag_6, 6),
      OtherThanDefault("step field 24", &cd::Step::set_flag_24, &cd::Step::flag_24,
                       &cd::Step::has_flag_24, 24),
      OtherThanDefault("options field 3", &vd::Options::set_flag_3, &vd::Options::flag_3,
                       &vd::Options::has_flag_3, 3),
      OtherThanDefault("options field 25", &vd::Options::set_flag_25, &vd::Options::flag_25,
                       &vd::Options::has_flag_25, 25),
      OtherThanDefault("search request field 26", &TarvexSearchRequestProto::set_flag_26,
                       &TarvexSearchRequestProto::flag_26, &TarvexSearchRequestProto::has_flag_26, 26),
      OtherThanDefault("search response has_more_results", &TarvexSearchResponseProto::set_has_more_results,
                       &TarvexSearchResponseProto::has_more_results,
                       &TarvexSearchResponseProto::has_has_more_results, 2),
      OtherThanDefault("place details request field 14", &TarvexPlaceDetailsRequestProto::set_flag_14,
                       &TarvexPlaceDetailsRequestProto::flag_14,
                       &TarvexPlaceDetailsRequestProto::has_flag_14, 14),
      OtherThanDefault("location details request field 13", &TarvexLocationDetailsRequestProto::set_flag_13,
                       &TarvexLocationDetailsRequestProto::flag_13,
                       &TarvexLocationDetailsRequestProto::has_flag_13, 13),
  };
  // The helper above takes only flags, so the enum cases are spelled out. The default is 3 and the
  // value set is 1.
  cases.push_back({"step field 9", Maker<cd::Step>(), 3,
                   [](MessageLite* m) { static_cast<cd::Step*>(m)->set_kind_9(cd::Step::KIND9_1); },
                   [](const MessageLite& m) { return int(static_cast<const cd::Step&>(m).kind_9()); },
                   [](const MessageLite& m) { return static_cast<const cd::Step&>(m).has_kind_9(); },
                   VarintField(9, 1)});
  // The value set is 0, below the default 2: it has to be written all the same, because a reader
  // that missed the field would assume 2.
  cases.push_back({"notice field 1", Maker<cd::Notice>(), 2,
                   [](MessageLite* m) { static_cast<cd::Notice*>(m)->set_kind_1(cd::Notice::KIND1_0); },
                   [](const MessageLite& m) { return int(static_cast<const cd::Notice&>(m).kind_1()); },
                   [](const MessageLite& m) { return static_cast<const cd::Notice&>(m).has_kind_1(); },
                   VarintField(1, 0)});
  return cases;
}

TEST(DefaultsTest, AnotherValueIsWrittenAndClearBringsTheDefaultBack) {
  for (const OtherThanDefaultCase& c : OtherThanDefaultCases()) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<MessageLite> m = c.make();
    // The field reads as its default while not being present, so the two must be told apart.
    EXPECT_FALSE(c.has(*m));
    EXPECT_EQ(c.value(*m), c.default_value);

    c.set_other(m.get());
    EXPECT_TRUE(c.has(*m));
    EXPECT_NE(c.value(*m), c.default_value);
    EXPECT_EQ(m->SerializeAsString(), c.written);
    // Clear has to put back the declared default; zeroing the memory would turn a true flag into
    // false.
    m->Clear();
    EXPECT_FALSE(c.has(*m));
    EXPECT_EQ(c.value(*m), c.default_value);
    EXPECT_EQ(m->SerializeAsString(), "");

    // The same through parsing, and into a message that is then cleared.
    ASSERT_TRUE(m->ParseFromString(c.written));
    // Here presence comes from the parser instead of the setter, for the same bytes.
    EXPECT_TRUE(c.has(*m));
    EXPECT_NE(c.value(*m), c.default_value);
    EXPECT_EQ(m->SerializeAsString(), c.written);
    m->Clear();
    // The second Clear follows a parse, so the default has to return after both ways of filling
    // the field.
    EXPECT_EQ(c.value(*m), c.default_value);
  }
}

TEST(DefaultsTest, UnsetSubMessagesReadAsDefaultInstancesAllTheWayDown) {
  // The message is const, so the getters below can only read and cannot create the sub-messages
  // they pass through.
  const vd::TarvexDirectionsResponseProto response;
  const cd::Step& step = cd::Step::default_instance();
  // Three messages deep with nothing set, the distance still gives its own default unit.
  EXPECT_EQ(step.summary().distance().units(), cd::DISTANCE_UNITS_FROM_ROUTE);
  EXPECT_EQ(step.kind_9(), cd::Step::KIND9_3);
  EXPECT_TRUE(step.flag_24());
  // Comparing addresses shows that the chain ends at the shared instance, not at a copy with equal
  // content.
  EXPECT_EQ(&response.directions_response().directions().offline_info(),
            &vd::OfflineInfo::default_instance());
  EXPECT_EQ(cd::WaypointLocation::default_instance().waypoint_query().entity_kind(),
            cd::ENTITY_KIND_4);
  EXPECT_EQ(::vzd::SuggestionEntryProto::default_instance().search_response().has_more_results(),
            true);
  // A number as default is reached the same way as the enums and flags above.
  EXPECT_EQ(::vzd::SuggestionEntryProto::default_instance().search_request().max_results(), 10);
}

// ---------------------------------------------------------------------------
// Arenas: the waypoint messages live in the arena's memory; the others are
// heap objects that the arena deletes.

TEST(ArenaTest, WaypointMessagesAndTheirPartsLiveOnTheArena) {
  // The arena owns what is created on it below. The test deletes nothing itself, and the pointers
  // end with the arena at the close of the test.
  Arena arena;
  cd::WaypointQuery* query = cd::WaypointQuery::Create(&arena);
  EXPECT_EQ(query->GetArenaPointer(), &arena);
  query->set_query("Main Street 1");
  // The sub-message is created by its parent, which has to hand its arena on; the next line checks
  // that.
  query->mutable_lat_lng()->set_lat_degrees(48.1);
  EXPECT_EQ(query->lat_lng().GetArenaPointer(), &arena);
  EXPECT_EQ(query->entity_kind(), cd::ENTITY_KIND_4);
  // The parse replaces the earlier query text. Field 6 comes twice: 3 is a declared resolution and
  // is stored, while 1 is not, so it goes to the unknown fields and leaves the stored value alone.
  ASSERT_TRUE(query->ParseFromString(LengthDelimited(1, "Elm Road") + VarintField(6, 3) + VarintField(6, 1)));
  EXPECT_EQ(query->resolution(), cd::WaypointQuery::RESOLUTION_FIXED);
  EXPECT_EQ(query->unknown_fields(), VarintField(6, 1));

  cd::Distance* distance = cd::Distance::Create(&arena);
  // Only the meters are set, so the units below still come from the default.
  distance->set_meters(12);
  EXPECT_EQ(distance->units(), cd::DISTANCE_UNITS_FROM_ROUTE);

  // Not arena-enabled: created on the heap and deleted with the arena.
  cd::Step* step = cd::Step::Create(&arena);
  // The nested parts belong to the step, so they go when the arena deletes the step.
  step->mutable_summary()->mutable_distance()->set_meters(3);
  // The event has no kind, which does no harm here because the step is neither parsed nor checked
  // for required fields.
  step->add_guidance_events()->set_text("t");
  EXPECT_EQ(step->summary().distance().meters(), 3);
  ::vzd::TarvexSearchResponseProto* response = ::vzd::TarvexSearchResponseProto::Create(&arena);
  // As with the step, there is no delete for the response or its place; the arena takes care of
  // both when it is destroyed.
  response->add_places()->set_title("Cafe");
}

}  // namespace
