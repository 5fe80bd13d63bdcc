// Which photos exist around the camera and how they link: one answer of Java's
// connectivity service per area (AreaConnectivity), and the store that keeps
// the areas around the camera, follows continuation tokens on demand and
// evicts what is no longer wanted.
#ifndef VZD_RENDER_PHOTO_SWIPE_AREA_CONNECTIVITY_H_
#define VZD_RENDER_PHOTO_SWIPE_AREA_CONNECTIVITY_H_

#include <stdint.h>

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/port/mutex.h"
#include "render/photo/api/request.h"
#include "render/photo/api/services.h"
#include "render/photo/math/camera.h"
#include "render/photo/proto/portable_zaphro_proto.sx.h"

namespace vzd_photo {
namespace swipe {

// A photo and where it stands; the empty node stands at the Earth's centre.
struct PhotoNode {
  math::GeoPoint position{0, 0, -math::kEarthRadius};
  api::PhotoId id;

  bool IsValid() const;
};

// Same id text and exactly the same coordinates.
bool operator==(const PhotoNode& a, const PhotoNode& b);
inline bool operator!=(const PhotoNode& a, const PhotoNode& b) { return !(a == b); }

// (low longitude, low latitude, high longitude, high latitude), edges inside.
struct AreaRect {
  double low_lng = 0, low_lat = 0, high_lng = 0, high_lat = 0;

  static AreaRect From(const api::LatLngRectangle& rect);
  bool Contains(double lng, double lat) const;
};

class AreaConnectivity final
    : public api::Request<api::AreaConnectivityRequest, api::AreaConnectivityResponse> {
 public:
  enum State : uint32_t { kNew = 0, kAccepted = 1, kFailed = 2, kComplete = 3 };
  static constexpr uint32_t kNotFound = 0xFFFFFFFFu;

  // Asks for the area around `point`.
  explicit AreaConnectivity(const math::GeoPoint& point);
  // Asks for the area under `key`.
  explicit AreaConnectivity(const std::string& key);
  ~AreaConnectivity() override { Unwrap(); }

  void OnAccepted() override;
  api::AreaConnectivityRequest GetRequest() const override;
  void OnComplete(std::unique_ptr<api::AreaConnectivityResponse> response) override;

  // Read on the GL thread; a completed answer never changes again.
  State state() const;
  uint32_t VertexCount() const;
  PhotoNode VertexNode(uint32_t i) const;
  std::vector<uint32_t> NeighbourIndices(uint32_t i) const;
  bool IsInterior(uint32_t i) const;
  // By id text only.
  uint32_t FindVertex(const api::PhotoId& id) const;
  uint32_t ContinuationCount() const;
  std::pair<std::string, AreaRect> Continuation(uint32_t j) const;
  const std::string& AreaKey() const;
  AreaRect Rect() const;

 private:
  api::AreaConnectivityRequest request_;
  std::unique_ptr<api::AreaConnectivityResponse> response_;
  std::atomic<uint32_t> state_{kNew};
  // (id text, vertex index), sorted.
  std::vector<std::pair<const std::string*, uint32_t>> index_;
};

class AreaConnectivityStore {
 public:
  enum Availability { kUnavailable = 0, kLoading = 1, kKnown = 2 };

  AreaConnectivityStore() = default;
  AreaConnectivityStore(const AreaConnectivityStore&) = delete;
  AreaConnectivityStore& operator=(const AreaConnectivityStore&) = delete;

  // Once a frame, with the frame camera's location.
  void Update(const math::GeoPoint& camera, api::ConnectivityService* service);
  int Status(const PhotoNode& node);
  // Appends the photo's neighbours; true when some could not be found yet.
  bool Neighbours(const api::PhotoId& id, std::vector<PhotoNode>* out);
  PhotoNode Nearest(const math::GeoPoint& point);

  // For tests and diagnostics.
  const AreaConnectivity* pending() const { return pending_.get(); }
  std::vector<std::string> AreaKeys();

 private:
  struct AreaEntry {
    AreaRect rect;
    std::unique_ptr<AreaConnectivity> area;
    int32_t mark = -1;
  };

  void RequestPending(const math::GeoPoint& p, api::ConnectivityService* service);
  void Refresh(AreaEntry* start, const std::string& start_key, api::ConnectivityService* service);
  // The entry under `key`, made with a new request for it when absent.
  std::map<std::string, AreaEntry>::iterator EntryFor(const std::string& key, const AreaRect& rect);

  std::unique_ptr<AreaConnectivity> pending_;
  double pending_lng_ = 0, pending_lat_ = 0;
  std::map<std::string, AreaEntry> areas_;
  uint32_t generation_ = 0;
  std::map<std::string, uint32_t> wanted_;
  base::Mutex mutex_;
};

}  // namespace swipe
}  // namespace vzd_photo

#endif  // VZD_RENDER_PHOTO_SWIPE_AREA_CONNECTIVITY_H_
