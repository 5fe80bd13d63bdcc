/*
 * Scores a feature against the visible rectangle: a base score for its category, plus an inside
 * score or a sigmoid of how far beyond the view it lies. Both constructors set the rectangle and
 * then derive the level, centre and log-radius that scoring reads later. Model entries are looked
 * up on first use and their addresses kept in atomic slots, which lets the const Score run on
 * several threads at once. The model is borrowed and has to outlive the viewports.
 */
#include "quality/scoring/viewport/viewport.h"

#include <cmath>

#include "quality/scoring/viewport/viewport_math.h"
#include "shared/viewport/camera_generator_impl.h"
#include "util/geometry/spherix_cell.h"

namespace carmo {
namespace quality {
namespace scoring {
namespace viewport {
namespace {

using carmo_vzd_offline::search::IsFeatureTypeOrSubtype;

constexpr double kEarthRadiusKm = 6371.01;
constexpr double kLogBase = 0.0998453522307896;  // ln of the float 1.105
constexpr int32_t kPlaceType = 212;
constexpr double kPi = 3.141592653589793;

}  // namespace

Viewport::Viewport(const CompactModel* model, const carmo_shared::geom::Camera& camera)
    : model_(model), rect_(carmo_shared::viewport::VisibleRect(camera)) {
  DeriveFromRect();
}

Viewport::Viewport(const CompactModel* model, const SpherixLatLngRect& rect) : model_(model), rect_(rect) {
  DeriveFromRect();
}

void Viewport::DeriveFromRect() {
  level_ = ViewportLevel(rect_);
  center_ = rect_.GetCenter();
  // Areas are on the unit sphere, so this radius is an angle. A square of 0.01 by 0.01 radians
  // gives 0.00564, about 36 km, and a log-radius of about 35.9.
  log_radius_ = LogDistance(std::sqrt(rect_.Area() / kPi));
}

std::unique_ptr<Viewport> Viewport::Create(const CompactModel* model, const SpherixLatLngRect& rect) {
  // The constructors do accept an empty rectangle; this path turns it into null, which the caller
  // has to check.
  if (rect.IsEmpty()) return nullptr;
  return std::make_unique<Viewport>(model, rect);
}

const ViewportBoostFunction& Viewport::Function(int32_t category, ModelField field) const {
  std::atomic<const ViewportBoostFunction*>& slot =
      functions_[static_cast<size_t>(category * kFields + static_cast<int32_t>(field))];
  if (const ViewportBoostFunction* known = slot.load(std::memory_order_acquire)) return *known;
  ViewportBoostBucket bucket;
  bucket.set_flag(false);
  bucket.set_category(static_cast<ViewportBoostBucket_Category>(category));
  bucket.set_level(level_);
  bucket.set_key_text(key_text_);
  const ViewportBoostFunction& found = LookupFunction(model_, bucket, field);
  // A miss is kept too, as the address of the shared empty function, so it is not searched again.
  // Null means not looked up yet.
  slot.store(&found, std::memory_order_release);
  return found;
}

double Viewport::Score(const carmo_vzd_offline::search::Feature& feature) const {
  const int32_t type = static_cast<int32_t>(feature.GetFeatureType());
  const SpherixLatLng location = feature.GetCenter();
  const int32_t category = BoostCategory(IsFeatureTypeOrSubtype(type, kPlaceType), type);
  // The parts are narrowed to float before they are added, so the sum has float precision although
  // a double is returned.
  float score = static_cast<float>(Function(category, ModelField::kBaseScore).base_score());
  if (rect_.Contains(location)) {
    score += static_cast<float>(Function(category, ModelField::kInsideScore).inside_score());
  } else {
    const double d = center_.GetDistance(location).radians();
    // A difference of logarithms is the logarithm of a ratio: x counts the factors of 1.105 by
    // which the distance exceeds the viewport's radius.
    float x = LogDistance(d) - log_radius_;
    // A point just outside the middle of a side is nearer to the centre than the radius of the
    // equal-area disc, which makes x negative. The negated test also turns NaN into 0.
    if (!(x > 0)) x = 0;
    score += EvaluateSigmoid(Function(category, ModelField::kOutsideSigmoid).outside_sigmoid(), x);
  }
  return score;
}

double Viewport::DistanceKm(const SpherixLatLng& point) const {
  // An invalid camera shows nothing: no distance to it applies.
  if (rect_.IsEmpty()) return carmo_vzd_offline::search::kNoViewportDistanceKm;
  return rect_.GetDistance(point).radians() * kEarthRadiusKm;
}

int32_t ViewportLevel(const SpherixLatLngRect& rect) {
  const float area = static_cast<float>(rect.Area());
  for (int32_t level = 12; level >= 1; --level) {
    // Cells grow as the level falls, so the first hit is the finest. For an area of 1e-4, level 8
    // averages 3.2e-5, below the half of 5e-5, and level 7 averages 1.28e-4, so the result is 7.
    if (SpherixCell::AverageArea(level) > area * 0.5) return level;
  }
  return 0;
}

float LogDistance(double angle) {
  const float km = static_cast<float>(angle * kEarthRadiusKm);
  // The logarithm would be negative below 1 km; at exactly 1 km it is 0, so there is no jump.
  if (km < 1) return 0;
  return std::log(km) / static_cast<float>(kLogBase);
}

int32_t BoostCategory(bool flag, int32_t type) {
  if (flag) return 1;
  if (IsFeatureTypeOrSubtype(type, 1) || IsFeatureTypeOrSubtype(type, 9)) return 2;
  if (IsFeatureTypeOrSubtype(type, 33)) return 3;
  return 0;
}

std::unique_ptr<carmo_vzd_offline::search::Viewport> ModelViewportMaker::FromCamera(
    const carmo_shared::geom::Camera& camera) {
  // Unlike Create below, this returns a viewport even when the camera shows nothing; DistanceKm
  // handles that case.
  return std::make_unique<Viewport>(model_, camera);
}

std::unique_ptr<carmo_vzd_offline::search::Viewport> ModelViewportMaker::Create(const SpherixLatLngRect& area) {
  return Viewport::Create(model_, area);
}

}  // namespace viewport
}  // namespace scoring
}  // namespace quality
}  // namespace carmo
