// The request viewport scored with the viewport boost model: a base score
// per kind of viewport, plus an inside score, or a sigmoid of the
// log-distance outside.
#ifndef VZD_QUALITY_SCORING_VIEWPORT_VIEWPORT_H_
#define VZD_QUALITY_SCORING_VIEWPORT_VIEWPORT_H_

#include <stdint.h>

#include <array>
#include <atomic>
#include <memory>
#include <string>

#include "offline/search/query/scorer.h"
#include "quality/scoring/viewport/compact_model.h"
#include "shared/common/geom/camera.sx.h"
#include "util/geometry/spherix_latlngrect.h"

namespace carmo {
namespace quality {
namespace scoring {
namespace viewport {

class Viewport : public carmo_vzd_offline::search::Viewport {
 public:
  // The model is borrowed and may be null (every score is then 0). The
  // camera gives the area it shows.
  Viewport(const CompactModel* model, const carmo_shared::geom::Camera& camera);
  Viewport(const CompactModel* model, const SpherixLatLngRect& rect);
  // Null for an empty rectangle.
  static std::unique_ptr<Viewport> Create(const CompactModel* model, const SpherixLatLngRect& rect);

  double Score(const carmo_vzd_offline::search::Feature& feature) const override;
  double DistanceKm(const SpherixLatLng& point) const override;
  const SpherixLatLngRect& rect() const { return rect_; }

 private:
  // What every score reads of the rectangle, computed once.
  void DeriveFromRect();
  // The model's function for a boost category and field. The bucket differs
  // between features only by its category, so each of the few lookups is
  // made once, on first use; concurrent first uses store the same pointer.
  const ViewportBoostFunction& Function(int32_t category, ModelField field) const;

  static constexpr int32_t kCategories = 4;
  static constexpr int32_t kFields = 3;

  const CompactModel* model_;
  SpherixLatLngRect rect_;
  std::string key_text_;  // empty in this system
  int32_t level_ = 0;
  SpherixLatLng center_;
  float log_radius_ = 0;  // LogDistance of the radius of a disc of the rectangle's area
  mutable std::array<std::atomic<const ViewportBoostFunction*>, kCategories * kFields> functions_{};
};

// The finest cell level whose average cell area exceeds half the
// rectangle's; 0 for rectangles larger than that.
int32_t ViewportLevel(const SpherixLatLngRect& rect);

// Logarithm to the base 1.105 of the angle in kilometres; 0 below 1 km.
float LogDistance(double angle);

// 1 with the flag; else 2 for types 1 and 9 and their subtypes, 3 for 33
// and its subtypes, 0 otherwise.
int32_t BoostCategory(bool flag, int32_t type);

// Viewports over one model for the hit-rank scorer factory.
class ModelViewportMaker : public carmo_vzd_offline::search::ViewportMaker {
 public:
  // The model is borrowed and may be null.
  explicit ModelViewportMaker(const CompactModel* model) : model_(model) {}
  bool HasModel() const override { return model_ != nullptr; }
  std::unique_ptr<carmo_vzd_offline::search::Viewport> FromCamera(
      const carmo_shared::geom::Camera& camera) override;
  std::unique_ptr<carmo_vzd_offline::search::Viewport> Create(const SpherixLatLngRect& area) override;

 private:
  const CompactModel* model_;
};

}  // namespace viewport
}  // namespace scoring
}  // namespace quality
}  // namespace carmo

#endif  // VZD_QUALITY_SCORING_VIEWPORT_VIEWPORT_H_
