// Turns one query match, or one feature id, into one response record: it
// fetches the matched feature and leaves the fields to the formatter
// utilities. Errors are code 2 unless the feature source reports its own.
#ifndef VZD_OFFLINE_SEARCH_FORMAT_RESULT_FORMATTER_H_
#define VZD_OFFLINE_SEARCH_FORMAT_RESULT_FORMATTER_H_

#include <memory>
#include <string>
#include <vector>

#include "offline/common/statusor.h"
#include "offline/search/feature/feature.h"
#include "offline/search/format/result_formatter_utils.h"
#include "offline/search/format/result_records.h"
#include "offline/search/query/assignment.h"

namespace carmo_vzd_offline {
namespace search {

// What the steps of one suggestion share: its feature and its address terms.
struct SuggestionDraft {
  std::shared_ptr<const Feature> feature;
  std::vector<ResolvedAddressTerm> address;
};

class ResultFormatter {
 public:
  virtual ~ResultFormatter() = default;
  virtual common::Status FormatSuggestion(const ScoredAssignment& match, const std::string& language_tag,
                                          const std::string& country_code, SuggestResult* out) = 0;
  // FormatSuggestion in three steps, for a caller that drops a suggestion
  // whose lines it has shown before the rest is built: the lines that tell
  // suggestions apart on screen (second and third), then the display text,
  // kind and debug record, then the place when `out->has_place`. `draft`
  // carries what the steps share from the first to the others. By default
  // the first step is the whole of FormatSuggestion.
  virtual common::Status FormatSuggestionLines(const ScoredAssignment& match, const std::string& language_tag,
                                               const std::string& country_code, SuggestionDraft*,
                                               SuggestResult* out) {
    return FormatSuggestion(match, language_tag, country_code, out);
  }
  virtual common::Status FormatSuggestionText(const ScoredAssignment&, const std::string&, const std::string&,
                                              SuggestionDraft*, SuggestResult*) {
    return common::Status();
  }
  virtual common::Status FormatSuggestionPlace(const ScoredAssignment&, const std::string&, const std::string&,
                                               SuggestionDraft*, SuggestResult*) {
    return common::Status();
  }
  virtual common::Status FormatSearchResult(const ScoredAssignment& match, const std::string& language_tag,
                                            const std::string& country_code, SearchResult* out) = 0;
  // False when the feature gets no details card of its own.
  virtual common::StatusOr<bool> FormatPlaceDetails(DocId feature_id, const std::string& language_tag,
                                                    const std::string& country_code,
                                                    vzd::TarvexPlaceProto* place) = 0;
  virtual common::Status FormatWaypoint(const ScoredAssignment& match, const std::string& language_tag,
                                        const std::string& country_code, WaypointResponseProto_Place* waypoint) = 0;
  virtual common::StatusOr<bool> FormatWaypointById(DocId feature_id, const std::string& language_tag,
                                                    const std::string& country_code,
                                                    WaypointResponseProto_Place* waypoint) = 0;
};

class ResultFormatterImpl : public ResultFormatter {
 public:
  // The source outlives the formatter.
  explicit ResultFormatterImpl(FeatureSource* features);

  common::Status FormatSuggestion(const ScoredAssignment& match, const std::string& language_tag,
                                  const std::string& country_code, SuggestResult* out) override;
  common::Status FormatSuggestionLines(const ScoredAssignment& match, const std::string& language_tag,
                                       const std::string& country_code, SuggestionDraft* draft,
                                       SuggestResult* out) override;
  common::Status FormatSuggestionText(const ScoredAssignment& match, const std::string& language_tag,
                                      const std::string& country_code, SuggestionDraft* draft,
                                      SuggestResult* out) override;
  common::Status FormatSuggestionPlace(const ScoredAssignment& match, const std::string& language_tag,
                                       const std::string& country_code, SuggestionDraft* draft,
                                       SuggestResult* out) override;
  common::Status FormatSearchResult(const ScoredAssignment& match, const std::string& language_tag,
                                    const std::string& country_code, SearchResult* out) override;
  common::StatusOr<bool> FormatPlaceDetails(DocId feature_id, const std::string& language_tag,
                                            const std::string& country_code, vzd::TarvexPlaceProto* place) override;
  common::Status FormatWaypoint(const ScoredAssignment& match, const std::string& language_tag,
                                const std::string& country_code, WaypointResponseProto_Place* waypoint) override;
  common::StatusOr<bool> FormatWaypointById(DocId feature_id, const std::string& language_tag,
                                            const std::string& country_code,
                                            WaypointResponseProto_Place* waypoint) override;

 private:
  // The feature a DOC, CAT or RANGE term names; code 2 for other terms.
  common::StatusOr<std::shared_ptr<const Feature>> FeatureForTerm(const Assignment& assignment);
  // The fields of one fetched feature; `assignment` is null for a lookup by id.
  common::Status FillPlace(const Feature& feature, const Assignment* assignment, const std::string& language_tag,
                           const std::string& country_code, vzd::TarvexPlaceProto* place);
  common::Status FillWaypoint(const Feature& feature, const Assignment* assignment, const std::string& language_tag,
                              const std::string& country_code, WaypointResponseProto_Place* waypoint);
  common::Status FillSearchResult(const Feature& feature, const ScoredAssignment& match,
                                  const std::string& language_tag, const std::string& country_code,
                                  SearchResult* out);

  FeatureSource* const features_;
  const std::unique_ptr<ResultFormatterUtils> utils_;
};

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_FORMAT_RESULT_FORMATTER_H_
