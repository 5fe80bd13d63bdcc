// The entrypoint over fake generations: requests before any load, the
// stand-by generation, swaps, failed loads, requests during a load and the
// response metadata.
#include "offline/search/service/offline_search_entrypoint.h"

#include <atomic>
#include <deque>
#include <future>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "offline/common/io/file_manager.h"
#include "offline/search/service/empty_search_handler.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

using vzd::directions::TarvexDirectionsRequestProto;
using vzd::directions::TarvexDirectionsResponseProto;

const char kEventId[] = "AQAAAAIDBA:5";

// Holds a load until the test releases it.
struct Gate {
  std::promise<void> entered;
  std::promise<void> release;
};

// One planned generation: its name (written into every answer), the code its
// load ends with, and an optional gate.
struct Plan {
  std::string name;
  int load_code = 0;
  Gate* gate = nullptr;
};

class FakeGeneration : public LoadableSearchHandler {
 public:
  FakeGeneration(Plan plan, std::atomic<int>* destroyed) : plan_(std::move(plan)), destroyed_(destroyed) {}
  ~FakeGeneration() override { ++*destroyed_; }

  common::Status LoadShards(std::unique_ptr<common::FileManager> secure, std::unique_ptr<common::FileManager> bulk,
                            const IndexDescriptorProto& descriptor) override {
    EXPECT_NE(secure, nullptr);
    EXPECT_NE(bulk, nullptr);
    EXPECT_EQ(descriptor.shard_size(), 1);
    if (plan_.gate != nullptr) {
      plan_.gate->entered.set_value();
      plan_.gate->release.get_future().wait();
    }
    return plan_.load_code == 0 ? common::Status() : common::Status(plan_.load_code, 77);
  }
  common::Status Suggest(const common::RequestContext&, const vzd::TarvexSuggestRequestProto&,
                         vzd::TarvexSuggestResponseProto* response, DebugDataProto*) override {
    response->mutable_suggestion_contents()->add_suggestion_entries()->mutable_suggestion()->set_display_text(
        plan_.name);
    return common::Status();
  }
  // A query "fail" is answered with a partly filled response and code 5.
  common::Status Search(const common::RequestContext&, const vzd::TarvexSearchRequestProto& request,
                        vzd::TarvexSearchResponseProto* response, DebugDataProto*) override {
    response->add_places()->set_title(plan_.name);
    return request.query() == "fail" ? common::Status(common::kNotFound, 12) : common::Status();
  }
  common::Status PlaceDetails(const common::RequestContext&, const vzd::TarvexPlaceDetailsRequestProto&,
                              vzd::TarvexPlaceDetailsResponseProto* response) override {
    response->mutable_place()->set_title(plan_.name);
    return common::Status();
  }
  common::Status LocationDetails(const vzd::TarvexLocationDetailsRequestProto&,
                                 vzd::TarvexLocationDetailsResponseProto* response) override {
    response->mutable_place()->set_title(plan_.name);
    return common::Status();
  }
  common::Status ResolveWaypoints(const common::RequestContext&, const WaypointRequestProto& waypoint,
                                  WaypointResponseProto* response, DebugDataProto* debug) override {
    EXPECT_EQ(debug, nullptr);
    auto* place = response->add_places();
    place->set_place_id(waypoint.place_id());
    place->set_name(plan_.name);
    place->add_access_points()->mutable_location()->set_lat_degrees(1.5);
    return common::Status();
  }
  const InvertedIndex& inverted_index() const override { return index_; }
  FeatureSource* feature_source() override { return &features_; }

 private:
  const Plan plan_;
  std::atomic<int>* const destroyed_;
  EmptyInvertedIndex index_;
  EmptyFeatureSource features_;
};

// Hands out the planned generations in order and records what they borrow.
class Generations {
 public:
  void Add(Plan plan) { plans_.push_back(std::move(plan)); }
  SearchHandlerFactory Factory() {
    return [this](Tokenizer* tokenizer, carmo_shared::viewport::CameraGenerator* camera,
                  const carmo::quality::scoring::viewport::CompactModel* model) {
      borrowed_.push_back({tokenizer, camera, model});
      EXPECT_FALSE(plans_.empty());
      Plan plan = plans_.front();
      plans_.pop_front();
      return std::make_unique<FakeGeneration>(std::move(plan), &destroyed);
    };
  }
  std::atomic<int> destroyed{0};
  std::vector<std::vector<const void*>> borrowed_;

 private:
  std::deque<Plan> plans_;
};

common::Status Load(OfflineSearchEntrypoint* entrypoint) {
  IndexDescriptorProto descriptor;
  descriptor.add_shard()->set_name("shard");
  return entrypoint->LoadIndex(std::make_unique<common::PosixFileManager>("/nonexistent/secure"),
                               std::make_unique<common::PosixFileManager>("/nonexistent/bulk"), descriptor);
}

// The generation that answers a search, "" for an empty answer.
std::string SearchedBy(OfflineSearchEntrypoint* entrypoint) {
  vzd::TarvexSearchResponseProto response;
  common::Status status = entrypoint->Search(common::RequestContext(), vzd::TarvexSearchRequestProto(), &response,
                                             nullptr);
  EXPECT_TRUE(status.ok()) << status.code();
  return response.places_size() == 0 ? "" : response.places(0).title();
}

void ExpectCode(const common::Status& status, int code, int logged_code) {
  EXPECT_EQ(status.code(), code);
  EXPECT_EQ(status.logged_code(), logged_code);
}

TarvexDirectionsRequestProto OneWaypointById() {
  TarvexDirectionsRequestProto request;
  request.mutable_directions_request()->add_waypoint_queries()->set_feature_id("0x0:0x2a");
  return request;
}

TEST(OfflineSearchEntrypointTest, RequestsBeforeTheFirstLoadFail) {
  Generations generations;
  OfflineSearchEntrypoint entrypoint(generations.Factory());
  common::RequestContext context;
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
  routing::InternalDirectionsRequestData internal;
  ExpectCode(entrypoint.ResolveWaypoints(context, OneWaypointById(), &directions, &internal), 2, 0);
  EXPECT_EQ(directions.SerializeAsString(), "");
  EXPECT_EQ(internal.waypoints_size(), 0);
}

TEST(OfflineSearchEntrypointTest, AFailedFirstLoadServesEmptyAnswers) {
  Generations generations;
  generations.Add({"broken", common::kNotFound});
  OfflineSearchEntrypoint entrypoint(generations.Factory());
  ExpectCode(Load(&entrypoint), common::kNotFound, 77);
  EXPECT_EQ(generations.destroyed, 1);
  EXPECT_EQ(SearchedBy(&entrypoint), "");
  vzd::TarvexSuggestResponseProto suggest;
  EXPECT_TRUE(entrypoint.Suggest(common::RequestContext(), vzd::TarvexSuggestRequestProto(), &suggest, nullptr).ok());
  EXPECT_EQ(suggest.SerializeAsString(), "");
  // The stand-by generation finds no waypoint.
  TarvexDirectionsResponseProto directions;
  routing::InternalDirectionsRequestData internal;
  ASSERT_TRUE(entrypoint.ResolveWaypoints(common::RequestContext(), OneWaypointById(), &directions, &internal).ok());
  ASSERT_EQ(directions.directions_response().directions().waypoint_results_size(), 1);
  EXPECT_EQ(directions.directions_response().directions().waypoint_results(0).resolution_status(),
            carmo_tarvex::directions::WaypointResult::RESOLUTION_STATUS_NOT_FOUND);
  EXPECT_EQ(internal.waypoints_size(), 1);
}

TEST(OfflineSearchEntrypointTest, LoadsSwapGenerationsAndFailedOnesKeepTheLast) {
  Generations generations;
  generations.Add({"first"});
  generations.Add({"second"});
  generations.Add({"broken", 2});
  generations.Add({"third"});
  OfflineSearchEntrypoint entrypoint(generations.Factory());
  ASSERT_TRUE(Load(&entrypoint).ok());
  EXPECT_EQ(SearchedBy(&entrypoint), "first");
  ASSERT_TRUE(Load(&entrypoint).ok());
  EXPECT_EQ(SearchedBy(&entrypoint), "second");
  EXPECT_EQ(generations.destroyed, 1);
  ExpectCode(Load(&entrypoint), 2, 77);
  EXPECT_EQ(generations.destroyed, 2);
  EXPECT_EQ(SearchedBy(&entrypoint), "second");
  // The waypoint resolver follows the generation in service.
  TarvexDirectionsResponseProto directions;
  routing::InternalDirectionsRequestData internal;
  ASSERT_TRUE(entrypoint.ResolveWaypoints(common::RequestContext(), OneWaypointById(), &directions, &internal).ok());
  EXPECT_EQ(directions.directions_response().directions().waypoint_results(0).waypoint_location().address().text_2(),
            "second");
  ASSERT_TRUE(Load(&entrypoint).ok());
  EXPECT_EQ(SearchedBy(&entrypoint), "third");
  // Every generation borrowed the same long-lived objects.
  ASSERT_EQ(generations.borrowed_.size(), 4u);
  for (const auto& borrowed : generations.borrowed_) {
    EXPECT_EQ(borrowed, generations.borrowed_[0]);
    for (const void* p : borrowed) EXPECT_NE(p, nullptr);
  }
}

TEST(OfflineSearchEntrypointTest, ASearchDuringALoadIsAnsweredByTheOldGeneration) {
  Generations generations;
  Gate gate;
  generations.Add({"old"});
  generations.Add({"new", 0, &gate});
  OfflineSearchEntrypoint entrypoint(generations.Factory());
  ASSERT_TRUE(Load(&entrypoint).ok());
  std::future<common::Status> loading = std::async(std::launch::async, [&] { return Load(&entrypoint); });
  gate.entered.get_future().wait();
  EXPECT_EQ(SearchedBy(&entrypoint), "old");
  gate.release.set_value();
  EXPECT_TRUE(loading.get().ok());
  EXPECT_EQ(SearchedBy(&entrypoint), "new");
  EXPECT_EQ(generations.destroyed, 1);
}

TEST(OfflineSearchEntrypointTest, MetadataOnlyWithAnEventIdAndOnlyAfterSuccess) {
  Generations generations;
  generations.Add({"index"});
  OfflineSearchEntrypoint entrypoint(generations.Factory());
  ASSERT_TRUE(Load(&entrypoint).ok());
  for (bool with_event_id : {false, true}) {
    SCOPED_TRACE(with_event_id);
    common::RequestContext context;
    if (with_event_id) context.set_event_id(kEventId);
    const std::string expected = with_event_id ? kEventId : "";
    vzd::TarvexSuggestResponseProto suggest;
    ASSERT_TRUE(entrypoint.Suggest(context, vzd::TarvexSuggestRequestProto(), &suggest, nullptr).ok());
    EXPECT_EQ(suggest.suggestion_contents().event_id(), expected);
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
  failing.set_query("fail");
  vzd::TarvexSearchResponseProto search;
  ExpectCode(entrypoint.Search(context, failing, &search, nullptr), common::kNotFound, 12);
  ASSERT_EQ(search.places_size(), 1);
  EXPECT_FALSE(search.has_event_id());
  EXPECT_FALSE(search.places(0).has_click_tracking_info());
}

TEST(OfflineSearchEntrypointTest, ResolvesWaypointsForTheRoutingFlows) {
  Generations generations;
  generations.Add({"index"});
  OfflineSearchEntrypoint entrypoint(generations.Factory());
  ASSERT_TRUE(Load(&entrypoint).ok());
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
  EXPECT_EQ(internal.waypoints(0).access_points(0).location().lat_degrees(), 1.5);
  // The internal output must be given.
  ExpectCode(resolver->ResolveWaypoints(common::RequestContext(), OneWaypointById(), &directions, nullptr), 2, 0);
}

// Requests from several threads while loads, good and failing, replace the
// generation; every request is answered by some whole generation.
TEST(OfflineSearchEntrypointTest, RequestsRacingLoadsAreServedWhole) {
  constexpr int kLoads = 20;
  Generations generations;
  for (int i = 0; i < kLoads; ++i) generations.Add({"g" + std::to_string(i), i % 3 == 2 ? 2 : 0});
  OfflineSearchEntrypoint entrypoint(generations.Factory());
  std::atomic<bool> loading{true};
  std::thread loader([&] {
    for (int i = 0; i < kLoads; ++i) Load(&entrypoint);
    loading = false;
  });
  std::vector<std::thread> callers;
  std::atomic<int> answered{0};
  for (int t = 0; t < 3; ++t) {
    callers.emplace_back([&, t] {
      common::RequestContext context;
      context.set_event_id(kEventId);
      for (int n = 0; loading || n < 5; ++n) {
        if (t == 0) {
          vzd::TarvexSearchResponseProto response;
          common::Status status = entrypoint.Search(context, vzd::TarvexSearchRequestProto(), &response, nullptr);
          // Code 2 only before the first load installed a generation.
          if (status.ok()) {
            ++answered;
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
  EXPECT_EQ(SearchedBy(&entrypoint), "g19");
  EXPECT_EQ(generations.destroyed, kLoads - 1);
}

}  // namespace
}  // namespace search
}  // namespace carmo_vzd_offline
