// Connectivity answers for tests: areas of vertices with positions and
// neighbour lists, and a service that keeps what it is asked.
#ifndef VZD_RENDER_PHOTO_SWIPE_TESTING_CONNECTIVITY_FIXTURES_H_
#define VZD_RENDER_PHOTO_SWIPE_TESTING_CONNECTIVITY_FIXTURES_H_

#include <memory>
#include <string>
#include <vector>

#include "render/photo/api/request.h"
#include "render/photo/api/services.h"
#include "render/photo/proto/portable_zaphro_proto.sx.h"

namespace vzd_photo {
namespace swipe {

struct TestVertex {
  std::string id;
  double lng, lat, alt;
  std::vector<uint32_t> neighbours;
};

inline void SetRect(api::LatLngRectangle* r, double low_lng, double low_lat, double high_lng,
                    double high_lat) {
  r->mutable_southwest()->set_lng_degrees(low_lng);
  r->mutable_southwest()->set_lat_degrees(low_lat);
  r->mutable_northeast()->set_lng_degrees(high_lng);
  r->mutable_northeast()->set_lat_degrees(high_lat);
}

// An area `key` over the rectangle whose first `interior` vertices are its own.
inline std::unique_ptr<api::AreaConnectivityResponse> MakeArea(
    const std::string& key, double low_lng, double low_lat, double high_lng, double high_lat,
    const std::vector<TestVertex>& vertices, int interior) {
  auto r = std::make_unique<api::AreaConnectivityResponse>();
  r->set_token(key);
  SetRect(r->mutable_bounds(), low_lng, low_lat, high_lng, high_lat);
  r->set_resolved_count(interior);
  for (const TestVertex& t : vertices) {
    api::Vertex* v = r->add_vertices();
    v->mutable_photo_id()->set_id(t.id);
    v->mutable_photo_id()->set_type(api::PhotoId::TYPE_2);
    v->mutable_location()->set_lng_degrees(t.lng);
    v->mutable_location()->set_lat_degrees(t.lat);
    v->mutable_location()->set_altitude_meters(t.alt);
    for (uint32_t n : t.neighbours) v->add_neighbors(n);
  }
  return r;
}

inline void AddContinuation(api::AreaConnectivityResponse* r, const std::string& key,
                            double low_lng, double low_lat, double high_lng, double high_lat) {
  api::ContinuationToken* c = r->add_continuations();
  c->set_token(key);
  SetRect(c->mutable_area(), low_lng, low_lat, high_lng, high_lat);
}

// Wraps every request in a container, as Java does, and keeps it for the test
// to answer.
class KeepingConnectivityService : public api::ConnectivityService {
 public:
  using Container = api::RequestContainer<api::AreaConnectivityRequest, api::AreaConnectivityResponse>;
  void Request(api::Request<api::AreaConnectivityRequest, api::AreaConnectivityResponse>* r) override {
    containers.push_back(std::make_unique<Container>(r));
  }
  void Cancel(const api::AreaConnectivityRequest&) override {}
  // Answers the request asked for `token` (the newest one).
  bool Answer(const std::string& token, std::unique_ptr<api::AreaConnectivityResponse> r) {
    for (auto it = containers.rbegin(); it != containers.rend(); ++it) {
      if ((*it)->RawRequest().token() == token) {
        (*it)->Complete(std::move(r));
        return true;
      }
    }
    return false;
  }
  std::vector<std::unique_ptr<Container>> containers;
};

}  // namespace swipe
}  // namespace vzd_photo

#endif  // VZD_RENDER_PHOTO_SWIPE_TESTING_CONNECTIVITY_FIXTURES_H_
