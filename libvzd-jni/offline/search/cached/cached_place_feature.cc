/*
 * Turns a saved place's degrees into a radian position, which serves as the feature's centre, as
 * its viewport and as the place's side of the handler's distance check.
 */
#include "offline/search/cached/cached_place_feature.h"

#include "wireless/qestral/proto/feature_id_text.h"

namespace carmo_vzd_offline {
namespace search {

namespace {
constexpr double kRadiansPerDegree = 0.017453292519943295;
}  // namespace

SpherixLatLng CachedPlacePosition(const CachedPlaceProto& place) {
  return SpherixLatLng(place.latitude_degrees() * kRadiansPerDegree, place.longitude_degrees() * kRadiansPerDegree);
}

// The rectangle has no extent: both corners are the centre.
SpherixLatLngRect CachedPlaceFeature::GetViewport() const { return SpherixLatLngRect::FromPoint(GetCenter()); }

std::string CachedPlaceFeature::GetFprintTerm() const { return vzd::FeatureIdText(place_->feature_id()); }

common::StatusOr<IndexNames> CachedPlaceFeature::GetIndexNames(const IndexNameQuery&) const {
  return common::Status(common::kUnknown, 0);
}

}  // namespace search
}  // namespace carmo_vzd_offline
