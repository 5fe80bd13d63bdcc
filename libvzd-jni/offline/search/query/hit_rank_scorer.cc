// The hit-rank scorer: per-term weights (the index hit ranks of matched
// names, fixed weights for numbers, postal codes, premises and stop words),
// corrected by the main feature's static rank, plus the viewport scores.
#include <string.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "offline/search/query/scorer.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

// The weights are the doubles of 0.51 - 0.5, 0.51 - 0.1 and 0.51 - 0.4.
constexpr double kFullWeight = 0.51;
constexpr double kSlightWeight = 0.010000000000000009;
constexpr double kHighPrecisionPostalWeight = 0.41000000000000003;
constexpr double kRegexpPostalWeight = 0.10999999999999999;
// Premise weights are negative, so such a term lowers the sum instead of adding to it.
constexpr double kPremiseWeight = -0.09;
constexpr double kSubPremiseWeight = -0.39;
constexpr double kViewportFactor = 1.15;
constexpr double kAreaViewportFactor = 0.45;
constexpr double kCategoryRescoreFactor = 0.25;
constexpr double kCategoryCutKm = 50.0;
// The single-precision 0.05, widened.
constexpr double kPruneMargin = 0.05000000074505806;
constexpr size_t kPruneLeaders = 5;

common::Status Refused() { return common::Status(common::kUnknown, 0); }

// The base depends on exactness and the deduction on quality; a quality outside 0 to 2 keeps the
// full base. An exact range of quality 0 gives 0.51 - 0.4 = 0.11, an inexact one 0.01 - 0.4 =
// -0.39.
double RangeWeight(const RangeMatch& range) {
  double weight = range.inexact ? kSlightWeight : kFullWeight;
  if (range.quality == 0) {
    weight -= 0.4;
  } else if (range.quality == 1) {
    weight -= 0.2;
  } else if (range.quality == 2) {
    weight -= 0.15;
  }
  return weight;
}

class HitRankScorer : public Scorer {
 public:
  // Either viewport may be null and is then left out of the score. The suggest flag turns off the
  // margin cut in Prune.
  HitRankScorer(FeatureSource* features, std::unique_ptr<Viewport> viewport,
                std::unique_ptr<Viewport> area_viewport, bool suggest)
      : features_(features),
        viewport_(std::move(viewport)),
        area_viewport_(std::move(area_viewport)),
        suggest_(suggest) {}

  common::StatusOr<ScoreDetails> Score(const Assignment& assignment) override {
    ScoreDetails details;
    bool has_cat = false, has_doc_or_range = false;
    for (const AssignmentTerm& term : assignment.terms) {
      has_cat |= term.type == CAT;
      has_doc_or_range |= term.type == DOC || term.type == RANGE;
    }
    // 0 means no category term, 1 a category without a name or range, 2 a category together with
    // one. Prune counts the values 1 and 2 among the leaders.
    details.category_mix = has_cat ? (has_doc_or_range ? 2 : 1) : 0;

    const AssignmentTerm& primary = assignment.terms.at(static_cast<size_t>(assignment.primary_term));
    const DocId main_id = AssignmentTerm::feature_id(primary);
    common::StatusOr<std::shared_ptr<const Feature>> main = features_->GetFeature(main_id);
    if (!main.ok()) return std::move(main).status();
    const double rank = (*main)->GetScore();

    double sum = 0;
    for (const AssignmentTerm& term : assignment.terms) {
      common::StatusOr<double> weight = Weight(term, assignment.result, main_id, **main);
      if (!weight.ok()) return std::move(weight).status();
      sum += *weight;
    }
    // One copy of the static rank is taken off for each term after the first. With weights 0.9,
    // 0.8 and 0.7 and a rank of 0.5, the result is 2.4 - 2 * 0.5 = 1.4; a single term is not
    // corrected. The size cannot be zero here, as at() above would have thrown.
    details.hit_rank_score = sum - static_cast<double>(assignment.terms.size() - 1) * rank;

    const SpherixLatLng location = (*main)->GetCenter();
    if (viewport_ != nullptr) {
      details.viewport_score = kViewportFactor * viewport_->Score(**main);
      details.distance_km = viewport_->DistanceKm(location);
    }
    // The two viewport scores add up, each with its own factor, while the distance is the smaller
    // of the two.
    if (area_viewport_ != nullptr) {
      details.viewport_score += kAreaViewportFactor * area_viewport_->Score(**main);
      details.distance_km = std::min(details.distance_km, area_viewport_->DistanceKm(location));
    }
    details.total = details.hit_rank_score + details.viewport_score;
    return details;
  }

  common::Status Prune(std::vector<ScoreDetails*>* details) override {
    // Sorting works on a copy of the pointers, so the caller's order is untouched. The entries
    // themselves are shared, and a change to total reaches the caller.
    std::vector<ScoreDetails*> leaders(*details);
    const size_t n = std::min(kPruneLeaders, leaders.size());
    std::partial_sort(leaders.begin(), leaders.begin() + static_cast<std::ptrdiff_t>(n), leaders.end(),
                      [](const ScoreDetails* a, const ScoreDetails* b) { return a->total > b->total; });
    int c1 = 0, c2 = 0;
    for (size_t i = 0; i < n; ++i) {
      c1 += leaders[i]->category_mix == 1;
      c2 += leaders[i]->category_mix == 2;
    }
    // At least four of the top five must contain a category; with fewer than four results this
    // branch cannot be taken.
    if (c1 + c2 >= 4) {
      if (c1 > c2) {
        // The hit rank drops to a quarter so that the viewport decides more: 0.8 + 1.0 = 1.8
        // becomes 0.2 + 1.0 = 1.2. All entries are rescored, not just the leaders.
        for (ScoreDetails* d : *details) d->total = kCategoryRescoreFactor * d->hit_rank_score + d->viewport_score;
        // Only measured distances are cut: without a viewport there is none.
        EraseIf(details, [](const ScoreDetails* d) {
          return d->distance_km > kCategoryCutKm && d->distance_km < kNoViewportDistanceKm;
        });
      }
      // Leaves before the margin cut, even when c1 does not exceed c2. With 2 and 2, for example,
      // the list stays as it was.
      return common::Status();
    }
    // The emptiness test must come before the first element is read below.
    if (suggest_ || details->empty()) return common::Status();
    double best = (*details->begin())->total;
    for (const ScoreDetails* d : *details) best = std::max(best, d->total);
    // With a best total of 1.50, an entry at 1.46 stays (1.51) and one at 1.44 goes (1.49).
    EraseIf(details, [best](const ScoreDetails* d) { return d->total + kPruneMargin < best; });
    return common::Status();
  }

 private:
  // Survivors keep their relative order. Only pointers are erased; the details they point to are
  // not freed.
  template <typename Predicate>
  static void EraseIf(std::vector<ScoreDetails*>* details, Predicate remove) {
    details->erase(std::remove_if(details->begin(), details->end(), remove), details->end());
  }

  // `main` is the assignment's main feature, read already as `main_id`.
  common::StatusOr<double> Weight(const AssignmentTerm& term, const AssignmentResult& result, DocId main_id,
                                  const Feature& main) {
    switch (term.type) {
      case DOC:
        return NameWeight(term.doc, main_id, main);
      case CAT: {
        float value;
        // Takes the bytes of the field as a float without converting a number, and without the
        // aliasing trouble of a pointer cast.
        memcpy(&value, &term.category.value, sizeof(value));
        return static_cast<double>(value);
      }
      case RANGE:
        // The range is read only when the result's kind is 3; otherwise the error makes Score fail
        // as a whole.
        if (result.kind != 3) return Refused();
        return RangeWeight(result.range);
      case REL_NUM:
        return kFullWeight;
      case REGEXP:
        return kSlightWeight;
      case HIGH_PRECISION_POSTAL_CODE:
        return kHighPrecisionPostalWeight;
      case REGEXP_POSTAL_CODE:
        return kRegexpPostalWeight;
      case REGEXP_PREMISE:
        return kPremiseWeight;
      case STOPWORD:
        return kSlightWeight;
      case REGEXP_SUB_PREMISE:
        return kSubPremiseWeight;
    }
    // Reached by a term type that has no case above.
    return kFullWeight;
  }

  // The best hit rank of the matched name on the term's own document, which
  // is most often the main feature itself.
  common::StatusOr<double> NameWeight(const DocTerm& doc, DocId main_id, const Feature& main) {
    // Holds the fetched feature for the rest of the method, since the reference below does not
    // keep it alive. It stays null when the term's document is the main feature, which saves a
    // second fetch.
    std::shared_ptr<const Feature> other;
    if (doc.doc_id != main_id) {
      common::StatusOr<std::shared_ptr<const Feature>> feature = features_->GetFeature(doc.doc_id);
      if (!feature.ok()) return std::move(feature).status();
      other = std::move(feature).value();
    }
    const Feature& feature = other != nullptr ? *other : main;
    IndexNameQuery query;
    query.key = doc.name;
    query.prefix = doc.prefix;
    common::StatusOr<IndexNames> names = feature.GetIndexNames(query);
    if (!names.ok()) return std::move(names).status();
    // A name without index entries is an error, not a weight of zero, and it fails the whole
    // score. The check also guards the read of element 0.
    if (names->empty()) return Refused();
    // Starting from the first rank instead of 0 keeps the maximum right even if all ranks are
    // negative.
    float best = (*names)[0].second;
    for (const auto& name : *names) {
      if (name.second > best) best = name.second;
    }
    return static_cast<double>(best);
  }

  // Borrowed, so the source must outlive the scorer.
  FeatureSource* features_;
  std::unique_ptr<Viewport> viewport_;
  std::unique_ptr<Viewport> area_viewport_;
  bool suggest_;
};

class HitRankScorerFactory : public ScorerFactory {
 public:
  HitRankScorerFactory(FeatureSource* features, ViewportMaker* viewports)
      : features_(features), viewports_(viewports) {}

  std::unique_ptr<Scorer> CreateSearchScorer(const vzd::TarvexSearchRequestProto& request,
                                             const SpherixLatLngRect& area) override {
    return Make(request.has_camera() ? &request.camera() : nullptr, area, false);
  }
  std::unique_ptr<Scorer> CreateSuggestScorer(const vzd::TarvexSuggestRequestProto& request,
                                              const SpherixLatLngRect& area) override {
    return Make(request.has_camera() ? &request.camera() : nullptr, area, true);
  }
  std::unique_ptr<Scorer> CreatePlaceDetailsScorer(const vzd::TarvexPlaceDetailsRequestProto& request,
                                                   const SpherixLatLngRect& area) override {
    return Make(request.has_camera() ? &request.camera() : nullptr, area, false);
  }

 private:
  // A camera viewport needs both a camera in the request and a loaded model, while the area
  // viewport is requested in every case. Only the suggest scorer passes true for suggest.
  std::unique_ptr<Scorer> Make(const carmo_shared::geom::Camera* camera, const SpherixLatLngRect& area,
                               bool suggest) {
    std::unique_ptr<Viewport> viewport;
    if (camera != nullptr && viewports_->HasModel()) viewport = viewports_->FromCamera(*camera);
    std::unique_ptr<Viewport> area_viewport = viewports_->Create(area);
    return std::make_unique<HitRankScorer>(features_, std::move(viewport), std::move(area_viewport), suggest);
  }

  FeatureSource* features_;
  ViewportMaker* viewports_;
};

}  // namespace

// Both pointers are borrowed. The feature source is handed on to each scorer and must outlive them
// all; the viewport maker is used only while a scorer is being created.
std::unique_ptr<ScorerFactory> MakeHitRankScorerFactory(FeatureSource* features, ViewportMaker* viewports) {
  return std::make_unique<HitRankScorerFactory>(features, viewports);
}

}  // namespace search
}  // namespace carmo_vzd_offline
