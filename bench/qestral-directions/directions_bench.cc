// Throughput of the directions and place messages against a hand-written
// codec of the same bytes (the floor of the wire format) and memcpy of them:
// serializing a directions response of 3 trips with 500 steps each, parsing
// a search response of 10 places with their details; and the compact
// polyline codec writing and reading 100,000 points.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "benchmark/benchmark.h"
#include "copy_baseline.h"
#include "wire_tree.h"
#include "wireless/qestral/proto/compact_polyline.h"
#include "wireless/qestral/proto/directions_wrappers.sx.h"
#include "wireless/qestral/proto/search.sx.h"

namespace {

namespace cd = ::carmo_tarvex::directions;
namespace vd = ::vzd::directions;

// Fills one step with text, cues and a guidance event. The index i varies the numbers and the
// instruction text, so the steps are not byte-for-byte copies of each other and their varints
// differ in length.
void FillStep(int i, cd::Step* step) {
  cd::Summary* summary = step->mutable_summary();
  summary->mutable_distance()->set_meters(120 + i);
  summary->mutable_distance()->set_units(cd::DISTANCE_UNITS_1);
  // The remainder keeps durations between 15 and 74, so step 59 gets 74 and step 60 starts again
  // at 15.
  summary->mutable_duration()->set_value(15 + i % 60);
  summary->add_renderable_components()->set_kind(cd::RenderableComponent::KIND_INSTRUCTION);
  // Index 0 is the component added on the line before; the add has to come first.
  summary->mutable_renderable_components(0)->mutable_component_text_box()->set_text(
      "Turn right onto Main Street " + std::to_string(i));
  // One step in ten carries a notice, which makes 50 of the 500 steps in a trip.
  if (i % 10 == 0) summary->add_notices()->set_text("Toll road");
  step->set_maneuver(static_cast<cd::Step::Maneuver>(i % 31));
  // Ten points per step spread 500 steps over the 5,000 points of the trip's polyline: the last
  // step, 499, points at 4990, which is still in range.
  step->set_polyline_point_index(i * 10);
  step->set_kind_21(cd::Step::KIND21_1);
  step->mutable_spoken_text()->set_text("Turn right onto Main Street");
  cd::DirectionsStepCueProto* cue = step->add_step_cues();
  cue->set_kind(cd::DirectionsStepCueProto::KIND_2);
  cue->set_text_2("Main Street");
  cd::GuidanceEventProto* event = step->add_guidance_events();
  event->set_kind(cd::GuidanceEventProto::KIND_1);
  event->set_value_2(-i);
  event->set_text("In 200 meters, turn right");
  cd::GuidanceEventProto::GuidanceWithDistance* variant = event->add_guidance_with_distances();
  variant->set_value_1(200);
  cd::GuidanceEventProto::GuidanceSpokenText* spoken = variant->mutable_guidance_spoken_text();
  spoken->set_text("In 200 meters, turn right");
  spoken->add_canned_messages()->mutable_distance_message()->set_distance(200);
  spoken->add_canned_messages()->mutable_maneuver_message()->set_maneuver(i % 31);
}

// Builds the response to be serialized: three trips, each with one path, one step group of 500
// steps and a polyline of 5,000 points. The polylines sit beside the trips in the directions
// message rather than inside them.
vd::TarvexDirectionsResponseProto MakeDirectionsResponse() {
  vd::TarvexDirectionsResponseProto response;
  response.set_kind_20(vd::TarvexDirectionsResponseProto::KIND20_2);
  vd::DirectionsProto* directions = response.mutable_directions_response()->mutable_directions();
  directions->set_status(cd::DIRECTIONS_STATUS_OK);
  directions->set_travel_mode(cd::TRAVEL_MODE_0);
  for (int t = 0; t < 3; ++t) {
    cd::Trip* trip = directions->add_trips();
    trip->mutable_summary()->set_title("Main Street and High Street");
    trip->mutable_summary()->mutable_distance()->set_meters(60000);
    // Each pass of the loop adds one trip and one polyline, so polyline t belongs to trip t.
    // Adding a polyline anywhere else would shift these indices.
    trip->set_compact_polyline_index(t);
    // The token is 64 copies of the byte t. The count constructor keeps the zero bytes of the
    // first trip as content, where a C string would end at once.
    trip->set_trip_update_token(std::string(64, static_cast<char>(t)));
    cd::StepGroup* group = trip->add_paths()->add_step_groups();
    for (int i = 0; i < 500; ++i) FillStep(i, group->add_steps());
    vd::CompactPolylineProto* polyline = directions->add_compact_polylines();
    vd::StartDescribedPolyline(polyline);
    vd::CompactPolylineWriter writer(polyline);
    // Each trip's line starts 0.001 degrees of longitude beyond the one before and then advances
    // by the same small steps, so the three polylines have different starts but nearly equal
    // deltas.
    for (int p = 0; p < 5000; ++p) writer.AddDegrees(48.1 + p * 1e-5, 11.5 + t * 1e-3 + p * 2e-5);
  }
  return response;
}

::vzd::TarvexSearchResponseProto MakeTenPlaces() {
  ::vzd::TarvexSearchResponseProto response;
  // Each place gets its own id, title, address and position from i, while the event id, token and
  // time zone repeat.
  for (int i = 0; i < 10; ++i) {
    ::vzd::TarvexPlaceProto* place = response.add_places();
    place->mutable_location()->set_lat_degrees(48.13 + i * 1e-3);
    place->mutable_location()->set_lng_degrees(11.57 - i * 1e-3);
    // The number goes in as decimal digits after the prefix, from 0x0:0x1000000007 for the first
    // place to 0x0:0x1000000016 for the last.
    place->set_feature_id("0x0:0x" + std::to_string(1000000007 + i));
    place->set_title("Cafe number " + std::to_string(i));
    place->add_address_lines("Main Street " + std::to_string(i));
    place->add_address_lines("80331 Munich");
    // Reads the title back, so it must come after set_title above; the map label further down
    // depends on the same order.
    place->set_name_and_address(place->title() + ", Main Street " + std::to_string(i));
    place->set_address("Main Street " + std::to_string(i) + ", 80331 Munich");
    place->mutable_camera()->mutable_location()->set_lat_degrees(48.13);
    place->mutable_camera()->set_fov_degrees(30.0f);
    place->set_flag_16(true);
    place->set_flag_39(true);
    place->set_kind_49(::vzd::TarvexPlaceProto::KIND49_FOUND);
    place->set_time_zone("Europe/Berlin");
    ::vzd::TarvexEstablishmentInfoProto* info = place->mutable_establishment_info();
    // Adds five entries to each of two repeated fields, ten short strings per place.
    for (int e = 0; e < 5; ++e) {
      info->add_texts_1("Entry " + std::to_string(e));
      info->add_texts_23("Detail " + std::to_string(e));
    }
    info->mutable_rating()->set_value(4.5f);
    info->mutable_rating()->set_value_9(120 + i);
    info->mutable_editorial_summaries()->mutable_summary_quote()->set_text(
        "A small cafe with a garden and home-made cakes.");
    place->mutable_click_tracking_info()->set_event_id("CgIIAQ:12");
    place->mutable_click_tracking_info()->set_click_tracking_token(std::string(40, 'x'));
    place->mutable_map_label()->set_title(place->title());
    place->mutable_rating()->set_value(4.5f);
  }
  response.set_has_more_results(false);
  response.set_event_id("CgIIAQ:12");
  return response;
}

// Builds the response on the first call and hands the same object to each later caller, so the
// benchmarks serialize identical bytes and pay for the construction once. The object is never
// deleted, so no destructor runs at exit.
const vd::TarvexDirectionsResponseProto& DirectionsResponse() {
  static const auto* response = new vd::TarvexDirectionsResponseProto(MakeDirectionsResponse());
  return *response;
}

// Built once and kept for the life of the process, like the directions response above; the floor,
// the generated parser and the memcpy baseline all take their bytes from it.
const ::vzd::TarvexSearchResponseProto& TenPlaces() {
  static const auto* response = new ::vzd::TarvexSearchResponseProto(MakeTenPlaces());
  return *response;
}

// Which fields of the messages are messages, as the schemas declare them.
namespace shapes {
using orv_bench::wire::Shape;
// Shapes point at one another by address, so each inner shape is declared before the outer shapes
// that name it, and all of them live as long as the program. This one lists no nested messages and
// serves wherever a message field has nothing further to descend into.
const Shape kLeaf;
const Shape kDuration, kLatLng, kLocation;
const Shape kCamera{{{1, &kLocation}, {2, &kLeaf}, {3, &kLeaf}}, {}};
const Shape kTextBox{{{7, &kDuration}}, {}};
const Shape kRenderable{{{2, &kTextBox}}, {}};
const Shape kNotice{{{10, &kLatLng}, {11, &kLatLng}, {20, &kRenderable}, {21, &kRenderable},
                     {24, &kRenderable}, {26, &kRenderable}},
                    {}};
const Shape kDrivingSummary{{{1, &kDuration}, {4, &kDuration}, {6, &kDuration}}, {}};
// Shared by the trip, path, step group and step shapes below, so a change here reaches all four
// levels.
const Shape kSummary{{{3, &kLeaf}, {4, &kDuration}, {10, &kNotice}, {11, &kDrivingSummary},
                      {15, &kRenderable}},
                     {}};
const Shape kCannedMessage{{{1, &kLeaf}, {2, &kLeaf}, {3, &kLeaf}}, {}};
const Shape kSpokenGuidance{{{1, &kCannedMessage}}, {}};
const Shape kGuidanceWithDistance{{{2, &kSpokenGuidance}}, {}};
const Shape kGuidanceEvent{{{9, &kGuidanceWithDistance}}, {}};
const Shape kStep{{{1, &kSummary}, {12, &kLeaf}, {13, &kLeaf}, {15, &kGuidanceEvent},
                   {19, &kLeaf}, {22, &kLeaf}},
                  {}};
const Shape kStepGroup{{{1, &kSummary}, {2, &kStep}}, {}};
const Shape kDestination{{{1, &kLeaf}, {4, &kNotice}}, {}};
const Shape kPath{{{1, &kSummary}, {2, &kStepGroup}, {5, &kDestination}, {6, &kLatLng}}, {}};
const Shape kTrip{{{1, &kSummary}, {2, &kPath}, {10, &kDuration}, {14, &kDuration},
                   {15, &kDuration}, {16, &kNotice}},
                  {}};
// Lists no message fields; its fields 1 and 2 go into the second list, which the other shapes
// leave empty.
const Shape kCompactPolyline{{}, {1, 2}};
const Shape kDirections{{{1, &kLeaf}, {2, &kTrip}, {5, &kLeaf}, {8, &kCompactPolyline},
                         {23, &kLeaf}, {26, &kNotice}},
                        {}};
const Shape kDirectionsResponse{{{1, &kDirections}, {3, &kCamera}}, {}};
const Shape kDirectionsResponseProto{{{1, &kDirectionsResponse}}, {}};

// Refers to itself, since field 4 of a quote is another quote. The name is already in scope in its
// own initializer and only its address is taken, so one shape describes any depth of nesting.
const Shape kSummaryQuote{{{4, &kSummaryQuote}}, {}};
const Shape kEditorialSummaries{{{1, &kSummaryQuote}, {2, &kSummaryQuote}, {3, &kSummaryQuote}},
                                {}};
const Shape kEstablishmentInfo{{{3, &kLeaf}, {9, &kLeaf}, {12, &kEditorialSummaries}}, {}};
const Shape kPlace{{{1, &kLocation}, {6, &kEstablishmentInfo}, {15, &kCamera}, {19, &kLeaf},
                    {25, &kLeaf}, {32, &kLeaf}, {61, &kLeaf}, {80, &kLeaf},
                    {83, &kEditorialSummaries}},
                   {}};
// Covers more than the sample sets: field 17 leads into the whole directions shape, although the
// ten places carry no directions.
const Shape kSearchResponse{{{1, &kPlace}, {3, &kCamera}, {17, &kDirectionsResponseProto},
                             {18, &kCamera}},
                            {}};
}  // namespace shapes

// The tree of the message's fields and its flattened form, checked to write
// the same bytes back.
bool TreeOf(benchmark::State& state, const std::string& bytes, const orv_bench::wire::Shape& shape,
            std::vector<orv_bench::wire::Field>* fields, orv_bench::wire::FlatMessage* flat) {
  // Stays empty if parsing fails, so the single comparison below catches both a failed parse and a
  // round trip that writes different bytes.
  std::string again;
  if (orv_bench::wire::ParseFields(orv_bench::wire::Reader(bytes.data(), bytes.size()), shape,
                                   fields)) {
    orv_bench::wire::Flatten(*fields, flat);
    orv_bench::wire::SerializeFlat(*flat, &again);
  }
  // The floor only means something if it handles exactly the same bytes. On a mismatch the
  // benchmark is marked as skipped, and the false result makes the caller return before its timing
  // loop.
  if (again != bytes) {
    state.SkipWithError("the hand-written codec does not match the message's bytes");
    return false;
  }
  return true;
}

// The field tree is parsed, flattened and checked before the loop, so only writing the flat form
// is timed. This is the lower bound to hold the generated serializer against.
void BM_WireFloorSerializeDirections3Trips500Steps(benchmark::State& state) {
  std::vector<orv_bench::wire::Field> fields;
  orv_bench::wire::FlatMessage flat;
  if (!TreeOf(state, DirectionsResponse().SerializeAsString(), shapes::kDirectionsResponseProto,
              &fields, &flat)) {
    return;
  }
  std::string out;
  for (auto _ : state) {
    // Clearing keeps the string's capacity in practice, so after the first pass the loop measures
    // writing rather than allocation.
    out.clear();
    orv_bench::wire::SerializeFlat(flat, &out);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * out.size());
}

// Keeps the serialized bytes in a local for the whole run, because the reader is given only a
// pointer and a length. The tree left by the check is passed in again on each pass.
void BM_WireFloorParseTenPlaceResponse(benchmark::State& state) {
  const std::string bytes = TenPlaces().SerializeAsString();
  std::vector<orv_bench::wire::Field> fields;
  orv_bench::wire::FlatMessage flat;
  if (!TreeOf(state, bytes, shapes::kSearchResponse, &fields, &flat)) return;
  for (auto _ : state) {
    benchmark::DoNotOptimize(orv_bench::wire::ParseFields(
        orv_bench::wire::Reader(bytes.data(), bytes.size()), shapes::kSearchResponse, &fields));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes.size());
}

// The generated counterpart of the floor above, with the same message and the same reuse of the
// output string, so the two throughputs compare directly.
void BM_SerializeDirections3Trips500Steps(benchmark::State& state) {
  const auto& response = DirectionsResponse();
  std::string out;
  for (auto _ : state) {
    out.clear();
    response.SerializeToString(&out);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * out.size());
}
void BM_MemcpyDirections3Trips500Steps(benchmark::State& state) {
  orv_bench::CopyBaseline(state, DirectionsResponse().SerializeAsString());
}

// Parses into one message object over and over, so the time is that of refilling an existing
// message rather than of building and destroying one on each pass.
void BM_ParseTenPlaceResponse(benchmark::State& state) {
  const std::string bytes = TenPlaces().SerializeAsString();
  ::vzd::TarvexSearchResponseProto parsed;
  for (auto _ : state) {
    benchmark::DoNotOptimize(parsed.ParseFromString(bytes));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes.size());
}
void BM_MemcpyTenPlaceResponse(benchmark::State& state) {
  orv_bench::CopyBaseline(state, TenPlaces().SerializeAsString());
}

// Sets both the length of the track and the item count reported, so the points per second stay
// right if it changes.
constexpr int kPolylinePoints = 100000;

// A winding track that crosses the antimeridian back and forth.
std::vector<std::pair<double, double>> TrackDegrees() {
  std::vector<std::pair<double, double>> track;
  track.reserve(kPolylinePoints);
  for (int i = 0; i < kPolylinePoints; ++i) {
    // The longitude drifts east by 0.000003 degrees a point while a sine swings it by 0.02 either
    // way. Point 1571 comes to about 180.0147 and is wrapped to -179.9853; point 4712 is back at
    // about 179.9841. Beyond roughly point 10,000 the drift outweighs the swing and the track
    // stays past the line. The largest value is below 180.32, so a single subtraction is enough.
    double lng = 179.99 + i * 3e-6 + 0.02 * std::sin(i * 1e-3);
    if (lng > 180.0) lng -= 360.0;
    // Pairs hold latitude first and longitude second, the order in which AddDegrees is called
    // below.
    track.emplace_back(-16.5 + 1e-3 * std::cos(i * 1e-3) + i * 1e-7, lng);
  }
  return track;
}

void BM_WriteCompactPolyline100kPoints(benchmark::State& state) {
  const auto track = TrackDegrees();
  vd::CompactPolylineProto polyline;
  for (auto _ : state) {
    // The message is emptied before a new writer is attached, so each pass encodes the whole track
    // from its first point instead of adding to the previous pass.
    polyline.Clear();
    vd::CompactPolylineWriter writer(&polyline);
    for (const auto& p : track) writer.AddDegrees(p.first, p.second);
    benchmark::DoNotOptimize(polyline.lat_deltas_e7_size());
  }
  // Counts points rather than bytes, so the writing and reading rates can be compared with each
  // other.
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kPolylinePoints);
}

void BM_ReadCompactPolyline100kPoints(benchmark::State& state) {
  const auto track = TrackDegrees();
  vd::CompactPolylineProto polyline;
  // The track is encoded once before the loop; only decoding is timed.
  vd::CompactPolylineWriter writer(&polyline);
  for (const auto& p : track) writer.AddDegrees(p.first, p.second);
  for (auto _ : state) {
    // The result is made afresh and destroyed on every pass, so its allocation is part of the
    // time.
    const auto points = vd::ReadCompactPolyline(polyline);
    benchmark::DoNotOptimize(points.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kPolylinePoints);
}

// Benchmarks run in the order they are registered, so each message's floor, generated code and
// memcpy results have to be matched by name.
BENCHMARK(BM_WireFloorSerializeDirections3Trips500Steps);
BENCHMARK(BM_WireFloorParseTenPlaceResponse);
BENCHMARK(BM_SerializeDirections3Trips500Steps);
BENCHMARK(BM_MemcpyDirections3Trips500Steps);
BENCHMARK(BM_ParseTenPlaceResponse);
BENCHMARK(BM_MemcpyTenPlaceResponse);
BENCHMARK(BM_WriteCompactPolyline100kPoints);
BENCHMARK(BM_ReadCompactPolyline100kPoints);

}  // namespace
