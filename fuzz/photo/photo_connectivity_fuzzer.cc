// Connectivity answers as Java's service hands them over: the input is a
// series of answers, each a 16-bit little-endian length and that many bytes
// (an answer that does not parse counts as a failed fetch). Each answers the
// newest open request of the store; the camera then moves to the answered
// area, and every listed photo is looked up, walked from and graphed.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <cmath>
#include <memory>
#include <vector>

#include "render/photo/overlay/rail_graph.h"
#include "render/photo/swipe/area_connectivity.h"
#include "render/photo/swipe/testing/connectivity_fixtures.h"

namespace {

constexpr int kMaxAnswers = 12;
constexpr int kMaxLookups = 64;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vzd_photo;
  swipe::KeepingConnectivityService service;
  swipe::AreaConnectivityStore store;
  overlay::RailGraph graph(&store, 20);
  math::GeoPoint camera{0, 0, 0};
  size_t answered = 0;
  size_t at = 0;
  for (int n = 0; n < kMaxAnswers && at + 2 <= size; ++n) {
    const size_t length = data[at] | (static_cast<size_t>(data[at + 1]) << 8);
    at += 2;
    const size_t take = std::min(length, size - at);
    auto response = std::make_unique<api::AreaConnectivityResponse>();
    if (!response->ParseFromArray(data + at, static_cast<int>(take))) response.reset();
    at += take;
    const api::AreaConnectivityResponse copy = response != nullptr ? *response : api::AreaConnectivityResponse();

    store.Update(camera, &service);
    if (answered < service.containers.size()) {
      service.containers.back()->Complete(std::move(response));
      answered = service.containers.size();
    }
    store.Update(camera, &service);

    const swipe::AreaRect rect = swipe::AreaRect::From(copy.bounds());
    const double lng = (rect.low_lng + rect.high_lng) / 2, lat = (rect.low_lat + rect.high_lat) / 2;
    if (std::isfinite(lng) && std::isfinite(lat)) camera = {lng, lat, 0};
    for (int i = 0; i < copy.vertices_size() && i < kMaxLookups; ++i) {
      swipe::PhotoNode node;
      node.id = copy.vertices(i).photo_id();
      node.position = math::FromLocation(copy.vertices(i).location());
      std::vector<swipe::PhotoNode> out;
      store.Neighbours(node.id, &out);
      for (const swipe::PhotoNode& o : out) {
        if (o.id.id().empty() && o.IsValid()) abort();
      }
      const int status = store.Status(node);
      if (status < 0 || status > 2) abort();
      store.Nearest(node.position);
      if (i == 0) {
        graph.Update(node);
        if (graph.nodes().size() > 20) abort();
        graph.Contains(node);
        graph.Covers(node);
      }
    }
  }
  return 0;
}
