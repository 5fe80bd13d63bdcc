// A saved place seen through the feature interface, so that code written for
// index features (the viewport scores above all) can take it.
#ifndef VZD_OFFLINE_SEARCH_CACHED_CACHED_PLACE_FEATURE_H_
#define VZD_OFFLINE_SEARCH_CACHED_CACHED_PLACE_FEATURE_H_

#include <stdint.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "offline/search/feature/feature.h"
#include "offline/search/proto/search_api_protos.sx.h"

namespace carmo_vzd_offline {
namespace search {

// The place's position in radians.
SpherixLatLng CachedPlacePosition(const CachedPlaceProto& place);

// Borrows the place; every answer not taken from it is the empty one.
class CachedPlaceFeature : public Feature {
 public:
  explicit CachedPlaceFeature(const CachedPlaceProto* place) : place_(place) {}

  DocId GetDocId() const override { return 0; }
  int64_t GetFprint() const override { return static_cast<int64_t>(place_->feature_id()); }
  // Every saved place counts as an establishment.
  uint32_t GetFeatureType() const override { return 9; }
  SpherixLatLng GetCenter() const override { return CachedPlacePosition(*place_); }
  SpherixLatLngRect GetViewport() const override;
  // The id text that place details carry back.
  std::string GetFprintTerm() const override;
  double GetScore() const override { return 0.0; }
  std::pair<std::string, std::string> GetOriginalName(int) const override { return {}; }
  int GetOriginalNameCount() const override { return 0; }
  // A saved place has no index names: code 2.
  common::StatusOr<IndexNames> GetIndexNames(const IndexNameQuery& query) const override;
  std::vector<NumberRange> GetNumberRanges() const override { return {}; }
  std::map<int32_t, SpherixLatLng> GetConflatedAddresses() const override { return {}; }
  std::unique_ptr<SpherixPolyline> GetPolyline() const override { return nullptr; }
  PlacesheetDetails GetPlacesheetDetails() const override { return {}; }
  std::vector<AccessPoint> GetAccessPoints() const override { return {}; }
  std::string GetLabel() const override { return ""; }

 private:
  const CachedPlaceProto* place_;
};

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_CACHED_CACHED_PLACE_FEATURE_H_
