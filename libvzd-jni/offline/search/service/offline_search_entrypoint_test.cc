// The entrypoint over fake generations: requests before any load, the
// stand-by generation, swaps, failed loads, requests during a load and the
// response metadata.
#include "offline/search/service/offline_search_entrypoint.h"

#include <atomic>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "offline/search/service/testing/fake_generations.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

using testing_support::FakeGenerations;
using testing_support::Gate;
using testing_support::OneShardDescriptor;
using testing_support::UnusedFileManager;
using vzd::directions::TarvexDirectionsRequestProto;
using vzd::directions::TarvexDirectionsResponseProto;

const char kEventId[] = "AQAAAAIDBA:5";

// Successive calls take the fake generations in the order in which they were added.
common::Status Load(OfflineSearchEntrypoint* entrypoint) {
  return entrypoint->LoadIndex(UnusedFileManager(), UnusedFileManager(), OneShardDescriptor());
}

// The generation that answers a search, "" for an empty answer.
std::string SearchedBy(OfflineSearchEntrypoint* entrypoint) {
  // Expects success, so it is usable once a first LoadIndex has returned, even a failed one: the
  // stand-by generation then answers with no places, which gives "".
  vzd::TarvexSearchResponseProto response;
  common::Status status = entrypoint->Search(common::RequestContext(), vzd::TarvexSearchRequestProto(), &response,
                                             nullptr);
  EXPECT_TRUE(status.ok()) << status.code();
  return response.places_size() == 0 ? "" : response.places(0).title();
}

// Both codes matter: 2 with 0 is the entrypoint's own refusal, while a failed fake load carries
// logged code 77.
void ExpectCode(const common::Status& status, int code, int logged_code) {
  EXPECT_EQ(status.code(), code);
  EXPECT_EQ(status.logged_code(), logged_code);
}

// A single waypoint, so a successful resolution is expected to yield one result and one internal
// waypoint.
TarvexDirectionsRequestProto OneWaypointById() {
  TarvexDirectionsRequestProto request;
  request.mutable_directions_request()->add_waypoint_queries()->set_feature_id("0x0:0x2a");
  return request;
}

TEST(OfflineSearchEntrypointTest, RequestsBeforeTheFirstLoadFail) {
  FakeGenerations generations;
  OfflineSearchEntrypoint entrypoint(generations.Factory());
  common::RequestContext context;
  // The event id is set on purpose: the empty serialized responses below show that a failed
  // request gets no metadata even when the context asks for it.
  context.set_event_id(kEventId);
  vzd::TarvexSuggestResponseProto suggest;
  ExpectCode(entrypoint.Suggest(context, vzd::TarvexSuggestRequestProto(), &suggest, nullptr), 2, 0);
  EXPECT_EQ(suggest.SerializeAsString(), "");
  vzd::TarvexSearchResponseProto search;
  ExpectCode(entrypoint.Search(context, vzd::TarvexSearchRequestProto(), &search, nullptr), 2, 0);
  EXPECT_EQ(search.SerializeAsString(), "");
  vzd::TarvexPlaceDetailsResponseProto details;
  ExpectCode(entrypoint.PlaceDetails(context, vzd::TarvexPlaceDetailsRequestProto(), &details), 2, 0);
  EXPECT_EQ(details.SerializeAsString(), "");
  vzd::TarvexLocationDetailsResponseProto location;
  ExpectCode(entrypoint.LocationDetails(context, vzd::TarvexLocationDetailsRequestProto(), &location), 2, 0);
  EXPECT_EQ(location.SerializeAsString(), "");
  TarvexDirectionsResponseProto directions;
  // Passed as a real object, so the error comes from the missing generation and not from the check
  // for a null `internal`.
  routing::InternalDirectionsRequestData internal;
  ExpectCode(entrypoint.ResolveWaypoints(context, OneWaypointById(), &directions, &internal), 2, 0);
  EXPECT_EQ(directions.SerializeAsString(), "");
  EXPECT_EQ(internal.waypoints_size(), 0);
}

TEST(OfflineSearchEntrypointTest, AFailedFirstLoadServesEmptyAnswers) {
  FakeGenerations generations;
  generations.Add({"broken", common::kNotFound});
  OfflineSearchEntrypoint entrypoint(generations.Factory());
  ExpectCode(Load(&entrypoint), common::kNotFound, 77);
  // The failed generation is already destroyed when LoadIndex returns. The stand-by is not one of
  // the fakes and is not counted here.
  EXPECT_EQ(generations.destroyed, 1);
  EXPECT_EQ(SearchedBy(&entrypoint), "");
  vzd::TarvexSuggestResponseProto suggest;
  EXPECT_TRUE(entrypoint.Suggest(common::RequestContext(), vzd::TarvexSuggestRequestProto(), &suggest, nullptr).ok());
  EXPECT_EQ(suggest.SerializeAsString(), "");
  // The stand-by generation finds no waypoint.
  TarvexDirectionsResponseProto directions;
  routing::InternalDirectionsRequestData internal;
  ASSERT_TRUE(entrypoint.ResolveWaypoints(common::RequestContext(), OneWaypointById(), &directions, &internal).ok());
  // An unresolved waypoint is a result of its own, not an error: the request succeeds, the
  // waypoint is reported as not found, and the internal data still gets its entry.
  ASSERT_EQ(directions.directions_response().directions().waypoint_results_size(), 1);
  EXPECT_EQ(directions.directions_response().directions().waypoint_results(0).resolution_status(),
            carmo_tarvex::directions::WaypointResult::RESOLUTION_STATUS_NOT_FOUND);
  EXPECT_EQ(internal.waypoints_size(), 1);
}

TEST(OfflineSearchEntrypointTest, LoadsSwapGenerationsAndFailedOnesKeepTheLast) {
  FakeGenerations generations;
  generations.Add({"first"});
  generations.Add({"second"});
  generations.Add({"broken", 2});
  generations.Add({"third"});
  OfflineSearchEntrypoint entrypoint(generations.Factory());
  ASSERT_TRUE(Load(&entrypoint).ok());
  EXPECT_EQ(SearchedBy(&entrypoint), "first");
  ASSERT_TRUE(Load(&entrypoint).ok());
  EXPECT_EQ(SearchedBy(&entrypoint), "second");
  // Running count: "second" replaced "first", so one is gone. The failed "broken" below makes it
  // two, while "second" must stay alive.
  EXPECT_EQ(generations.destroyed, 1);
  ExpectCode(Load(&entrypoint), 2, 77);
  EXPECT_EQ(generations.destroyed, 2);
  EXPECT_EQ(SearchedBy(&entrypoint), "second");
  // The waypoint resolver follows the generation in service.
  TarvexDirectionsResponseProto directions;
  routing::InternalDirectionsRequestData internal;
  ASSERT_TRUE(entrypoint.ResolveWaypoints(common::RequestContext(), OneWaypointById(), &directions, &internal).ok());
  // The fake puts its name into the address, which shows that the waypoint search was rebuilt over
  // the new handler and does not point to the replaced one.
  EXPECT_EQ(directions.directions_response().directions().waypoint_results(0).waypoint_location().address().text_2(),
            "second");
  ASSERT_TRUE(Load(&entrypoint).ok());
  EXPECT_EQ(SearchedBy(&entrypoint), "third");
  // Every generation borrowed the same long-lived objects.
  ASSERT_EQ(generations.borrowed.size(), 4u);
  for (const auto& borrowed : generations.borrowed) {
    EXPECT_EQ(borrowed, generations.borrowed[0]);
    for (const void* p : borrowed) EXPECT_NE(p, nullptr);
  }
  // The built-in viewport boost model, loaded whole.
  EXPECT_EQ(generations.model_loaded, std::vector<bool>(4, true));
}

TEST(OfflineSearchEntrypointTest, ASearchDuringALoadIsAnsweredByTheOldGeneration) {
  FakeGenerations generations;
  Gate gate;
  generations.Add({"old"});
  generations.Add({"new", 0, &gate});
  OfflineSearchEntrypoint entrypoint(generations.Factory());
  ASSERT_TRUE(Load(&entrypoint).ok());
  // The load needs a thread of its own, since it blocks at the gate until the test releases it.
  std::future<common::Status> loading = std::async(std::launch::async, [&] { return Load(&entrypoint); });
  // Waits until the load is under way, so the search below surely falls inside it. If LoadIndex
  // held the mutex while loading, that search would wait for the load, the load for `release`, and
  // the test would hang here.
  gate.entered.get_future().wait();
  EXPECT_EQ(SearchedBy(&entrypoint), "old");
  gate.release.set_value();
  EXPECT_TRUE(loading.get().ok());
  EXPECT_EQ(SearchedBy(&entrypoint), "new");
  // The old generation is destroyed by the swap, not earlier: it was still needed to answer the
  // search made during the load.
  EXPECT_EQ(generations.destroyed, 1);
}

TEST(OfflineSearchEntrypointTest, MetadataOnlyWithAnEventIdAndOnlyAfterSuccess) {
  FakeGenerations generations;
  generations.Add({"index"});
  OfflineSearchEntrypoint entrypoint(generations.Factory());
  ASSERT_TRUE(Load(&entrypoint).ok());
  // Context and responses are made anew in each round, so nothing from one can leak into the
  // other.
  for (bool with_event_id : {false, true}) {
    SCOPED_TRACE(with_event_id);
    common::RequestContext context;
    if (with_event_id) context.set_event_id(kEventId);
    // An unset proto string field reads as "", so one comparison covers both rounds: no metadata
    // without an id, and the unchanged id with one.
    const std::string expected = with_event_id ? kEventId : "";
    vzd::TarvexSuggestResponseProto suggest;
    ASSERT_TRUE(entrypoint.Suggest(context, vzd::TarvexSuggestRequestProto(), &suggest, nullptr).ok());
    EXPECT_EQ(suggest.suggestion_contents().event_id(), expected);
    // Just the presence of the token is compared, not its value.
    EXPECT_EQ(suggest.suggestion_contents().suggestion_entries(0).suggestion().has_click_tracking_token(),
              with_event_id);
    vzd::TarvexSearchResponseProto search;
    ASSERT_TRUE(entrypoint.Search(context, vzd::TarvexSearchRequestProto(), &search, nullptr).ok());
    EXPECT_EQ(search.event_id(), expected);
    EXPECT_EQ(search.places(0).click_tracking_info().event_id(), expected);
    vzd::TarvexPlaceDetailsResponseProto details;
    ASSERT_TRUE(entrypoint.PlaceDetails(context, vzd::TarvexPlaceDetailsRequestProto(), &details).ok());
    EXPECT_EQ(details.place().click_tracking_info().event_id(), expected);
    // The handler is asked without the context; the metadata comes from it.
    vzd::TarvexLocationDetailsResponseProto location;
    ASSERT_TRUE(entrypoint.LocationDetails(context, vzd::TarvexLocationDetailsRequestProto(), &location).ok());
    EXPECT_EQ(location.place().title(), "index");
    EXPECT_EQ(location.place().click_tracking_info().event_id(), expected);
    EXPECT_EQ(location.place().click_tracking_info().has_click_tracking_token(), with_event_id);
  }
  // A failed request comes back unchanged, partly filled, without metadata.
  common::RequestContext context;
  context.set_event_id(kEventId);
  vzd::TarvexSearchRequestProto failing;
  // This query makes the fake fail with logged code 12 after it has already added a place, which
  // gives the partly filled response that must come back without metadata.
  failing.set_query("fail");
  vzd::TarvexSearchResponseProto search;
  ExpectCode(entrypoint.Search(context, failing, &search, nullptr), common::kNotFound, 12);
  ASSERT_EQ(search.places_size(), 1);
  EXPECT_FALSE(search.has_event_id());
  EXPECT_FALSE(search.places(0).has_click_tracking_info());
}

TEST(OfflineSearchEntrypointTest, ResolvesWaypointsForTheRoutingFlows) {
  FakeGenerations generations;
  generations.Add({"index"});
  OfflineSearchEntrypoint entrypoint(generations.Factory());
  ASSERT_TRUE(Load(&entrypoint).ok());
  // Called through the interface that the routing flows use, which also makes the compiler check
  // that the entrypoint implements it.
  routing::WaypointResolverInterface* resolver = &entrypoint;
  TarvexDirectionsResponseProto directions;
  routing::InternalDirectionsRequestData internal;
  ASSERT_TRUE(resolver->ResolveWaypoints(common::RequestContext(), OneWaypointById(), &directions, &internal).ok());
  const auto& results = directions.directions_response().directions().waypoint_results();
  ASSERT_EQ(results.size(), 1);
  EXPECT_EQ(results.Get(0).resolution_status(), carmo_tarvex::directions::WaypointResult::RESOLUTION_STATUS_FOUND);
  EXPECT_EQ(results.Get(0).waypoint_location().waypoint_query().feature_id(), "0x0:0x2a");
  ASSERT_EQ(internal.waypoints_size(), 1);
  ASSERT_EQ(internal.waypoints(0).access_points_size(), 1);
  // The request carries a feature id and no position, so this latitude can come only from the
  // generation.
  EXPECT_EQ(internal.waypoints(0).access_points(0).location().lat_degrees(), 1.5);
  // The internal output must be given.
  ExpectCode(resolver->ResolveWaypoints(common::RequestContext(), OneWaypointById(), &directions, nullptr), 2, 0);
}

// Requests from several threads while loads, good and failing, replace the
// generation; every request is answered by some whole generation.
TEST(OfflineSearchEntrypointTest, RequestsRacingLoadsAreServedWhole) {
  constexpr int kLoads = 20;
  FakeGenerations generations;
  // Every third load fails, at i = 2, 5, 8, 11, 14 and 17: 6 failures and 14 good loads. The first
  // one, g0, is good, so the stand-by generation is never installed.
  for (int i = 0; i < kLoads; ++i) generations.Add({"g" + std::to_string(i), i % 3 == 2 ? 2 : 0});
  OfflineSearchEntrypoint entrypoint(generations.Factory());
  std::atomic<bool> loading{true};
  std::thread loader([&] {
    // The status is ignored because some of these loads are meant to fail.
    for (int i = 0; i < kLoads; ++i) Load(&entrypoint);
    loading = false;
  });
  std::vector<std::thread> callers;
  std::atomic<int> answered{0};
  for (int t = 0; t < 3; ++t) {
    // `t` is captured by value because the loop changes it while the threads run. It picks the
    // kind of request: 0 searches, 1 suggests, 2 resolves a waypoint.
    callers.emplace_back([&, t] {
      common::RequestContext context;
      context.set_event_id(kEventId);
      // Runs while loads go on and for at least five calls, so a caller that starts after the last
      // load still makes some requests.
      for (int n = 0; loading || n < 5; ++n) {
        if (t == 0) {
          vzd::TarvexSearchResponseProto response;
          common::Status status = entrypoint.Search(context, vzd::TarvexSearchRequestProto(), &response, nullptr);
          // Code 2 only before the first load installed a generation.
          if (status.ok()) {
            ++answered;
            // One place means that a fake generation answered in full; the stand-by would have
            // returned none.
            EXPECT_EQ(response.places_size(), 1);
            EXPECT_EQ(response.event_id(), kEventId);
          }
        } else if (t == 1) {
          vzd::TarvexSuggestResponseProto response;
          if (entrypoint.Suggest(context, vzd::TarvexSuggestRequestProto(), &response, nullptr).ok()) ++answered;
        } else {
          TarvexDirectionsResponseProto response;
          routing::InternalDirectionsRequestData internal;
          if (entrypoint.ResolveWaypoints(context, OneWaypointById(), &response, &internal).ok()) {
            ++answered;
            EXPECT_EQ(internal.waypoints_size(), 1);
          }
        }
      }
    });
  }
  loader.join();
  for (std::thread& caller : callers) caller.join();
  EXPECT_GT(answered, 0);
  // 19 % 3 is 1, so the last load is a good one and must be the one in service.
  EXPECT_EQ(SearchedBy(&entrypoint), "g19");
  // The 6 failed generations and the 13 replaced ones make 19 of 20; g19 is still alive.
  EXPECT_EQ(generations.destroyed, kLoads - 1);
}

}  // namespace
}  // namespace search
}  // namespace carmo_vzd_offline
