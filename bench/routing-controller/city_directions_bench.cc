// A whole directions request through the routing controller on a city of
// 160 x 160 intersections (about 100k graph nodes), along a staircase route
// that turns at each of its 300 corners, described in English and in
// German. Counters give each phase's share of the request as the flow
// times it (endpoint finding, path search, the response assembly, which
// expands the path and describes it, and the rest: waypoints, graph set-up
// and teardown), and the share of serializing the response.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "offline/routing/controller/directions_flows.h"
#include "offline/routing/controller/routing_controllers.h"
#include "offline/routing/controller/testing/controller_test_support.h"

namespace carmo_vzd_offline {
namespace routing {
namespace {

constexpr int32_t kDataset = 7;
constexpr int kSide = 160;
constexpr int kStairs = 150;

struct City {
  testing_support::TestRoots roots;
  testing_support::PositionResolver resolver;
  std::unique_ptr<OfflineRoutingController> controller;
  // From the middle of the staircase's first street to the middle of its
  // last one.
  vzd::directions::TarvexDirectionsRequestProto request = testing_support::LatLngRequest(
      testing_support::GridCityLatLng(0.5, 0), testing_support::GridCityLatLng(kStairs, kStairs - 0.5));

  City() {
    if (!testing_support::WriteGridCity(roots.first(), roots.second(), kDataset, kSide, kStairs)
             .ok()) {
      abort();
    }
    controller = roots.NewRouting(&resolver, DescribedDirectionsFlows());
    if (controller == nullptr) abort();
  }
};

// Destroyed at exit, which removes its directories.
City& TheCity() {
  static City city;
  return city;
}

void BM_CityDirections(benchmark::State& state, const char* locale) {
  City& city = TheCity();
  common::RequestContext context;
  context.set_locale(locale);
  double total = 0, endpoints = 0, search = 0, assembly = 0, serialize = 0;
  int steps = 0;
  std::string first_turn;
  for (auto _ : state) {
    vzd::directions::TarvexDirectionsResponseProto response;
    GetDirectionsStatsProto stats;
    const auto start = std::chrono::steady_clock::now();
    if (!city.controller->GetDirections(context, city.request, &response, &stats).ok()) {
      state.SkipWithError("directions failed");
      break;
    }
    const auto answered = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(response.SerializeAsString());
    const auto serialized = std::chrono::steady_clock::now();
    total += std::chrono::duration<double, std::milli>(serialized - start).count();
    serialize += std::chrono::duration<double, std::milli>(serialized - answered).count();
    endpoints += stats.endpoint_finding_ms();
    search += stats.path_search_ms();
    assembly += stats.int64_150();
    const auto& d = response.directions_response().directions();
    if (d.status() != 0 || d.trips_size() != 1) {
      state.SkipWithError("no route");
      break;
    }
    steps = 0;
    for (const auto& path : d.trips(0).paths()) {
      for (const auto& group : path.step_groups()) steps += group.steps_size();
    }
    first_turn = d.trips(0).paths(0).step_groups(0).steps(1).summary().renderable_components(0)
                     .component_text_box()
                     .text();
  }
  // The first turn's text shows the language.
  state.SetLabel(first_turn);
  if (total <= 0) return;
  state.counters["steps"] = steps;
  state.counters["endpoints_share"] = endpoints / total;
  state.counters["search_share"] = search / total;
  state.counters["assembly_share"] = assembly / total;
  state.counters["serialize_share"] = serialize / total;
  state.counters["other_share"] = (total - endpoints - search - assembly - serialize) / total;
}
BENCHMARK_CAPTURE(BM_CityDirections, en, "en")->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK_CAPTURE(BM_CityDirections, de, "de")->Unit(benchmark::kMillisecond)->MinTime(0.5);

}  // namespace
}  // namespace routing
}  // namespace carmo_vzd_offline
