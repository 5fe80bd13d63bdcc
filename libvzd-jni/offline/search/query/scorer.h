// Scoring of assignments: the scorer that a request uses, its factory, and
// the request viewports it asks for feature scores and distances.
#ifndef VZD_OFFLINE_SEARCH_QUERY_SCORER_H_
#define VZD_OFFLINE_SEARCH_QUERY_SCORER_H_

#include <stdint.h>

#include <memory>
#include <vector>

#include "offline/common/status.h"
#include "offline/common/statusor.h"
#include "offline/search/feature/feature.h"
#include "offline/search/query/assignment.h"
#include "shared/common/geom/camera.sx.h"
#include "util/geometry/spherix_latlng.h"
#include "util/geometry/spherix_latlngrect.h"
#include "wireless/qestral/proto/place_details_request.sx.h"
#include "wireless/qestral/proto/search.sx.h"
#include "wireless/qestral/proto/suggest.sx.h"

namespace carmo_vzd_offline {
namespace search {

// A view the results are biased toward.
class Viewport {
 public:
  virtual ~Viewport() = default;
  virtual double Score(const Feature& feature) const = 0;
  // Kilometres from the point to the view.
  virtual double DistanceKm(const SpherixLatLng& point) const = 0;
};

// Makes viewports from the viewport scoring model of the search service.
class ViewportMaker {
 public:
  virtual ~ViewportMaker() = default;
  // Whether a model is held; without one no camera viewport is made.
  virtual bool HasModel() const = 0;
  virtual std::unique_ptr<Viewport> FromCamera(const carmo_shared::geom::Camera& camera) = 0;
  // Null for an empty rectangle.
  virtual std::unique_ptr<Viewport> Create(const SpherixLatLngRect& area) = 0;
};

// Distance of a feature when no viewport applies.
constexpr double kNoViewportDistanceKm = 1000000.0;

struct ScoreDetails {
  double total = 0;  // hit_rank_score + viewport_score
  double hit_rank_score = 0;
  double viewport_score = 0;
  double distance_km = kNoViewportDistanceKm;
  // 0 no CAT term; 1 CAT terms alone; 2 CAT terms with a DOC or RANGE term.
  int32_t category_mix = 0;
};

class Scorer {
 public:
  virtual ~Scorer() = default;
  virtual common::StatusOr<ScoreDetails> Score(const Assignment& assignment) = 0;
  // Removes entries and may rewrite the totals of those it keeps. The
  // entries come in candidate order (ascending address) and the kept ones
  // stay in it.
  virtual common::Status Prune(std::vector<ScoreDetails*>* details) = 0;
};

class ScorerFactory {
 public:
  virtual ~ScorerFactory() = default;
  virtual std::unique_ptr<Scorer> CreateSearchScorer(const vzd::TarvexSearchRequestProto& request,
                                                     const SpherixLatLngRect& area) = 0;
  virtual std::unique_ptr<Scorer> CreateSuggestScorer(const vzd::TarvexSuggestRequestProto& request,
                                                      const SpherixLatLngRect& area) = 0;
  virtual std::unique_ptr<Scorer> CreatePlaceDetailsScorer(
      const vzd::TarvexPlaceDetailsRequestProto& request, const SpherixLatLngRect& area) = 0;
};

// Both borrowed; they outlive the factory and its scorers.
std::unique_ptr<ScorerFactory> MakeHitRankScorerFactory(FeatureSource* features, ViewportMaker* viewports);

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_QUERY_SCORER_H_
