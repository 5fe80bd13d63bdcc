// Fills the app's response messages from one feature of the offline data
// and, when a query found it, from the match. Failures are code 2 unless
// they come from the feature source, which are passed on unchanged; a
// message may be partly filled when an error is returned.
#ifndef VZD_OFFLINE_SEARCH_FORMAT_RESULT_FORMATTER_UTILS_H_
#define VZD_OFFLINE_SEARCH_FORMAT_RESULT_FORMATTER_UTILS_H_

#include <memory>
#include <string>
#include <vector>

#include "offline/common/status.h"
#include "offline/search/feature/feature.h"
#include "offline/search/format/address_utils.h"
#include "offline/search/proto/search_api_protos.sx.h"
#include "offline/search/query/assignment.h"
#include "wireless/qestral/proto/place.sx.h"
#include "wireless/qestral/proto/suggest.sx.h"
#include "wireless/qestral/proto/suggestion.sx.h"

namespace carmo_vzd_offline {
namespace search {

// `assignment` is null where a feature is shown without a query match.
// `country_code` is the reference country, hidden from address lines.
class ResultFormatterUtils {
 public:
  virtual ~ResultFormatterUtils() = default;
  virtual common::Status FillEstablishmentInfo(const PlacesheetDetails& data, vzd::TarvexPlaceProto* place) = 0;
  virtual void FillAccessPoints(const std::vector<AccessPoint>& points, WaypointResponseProto_Place* waypoint) = 0;
  virtual common::Status FillPlaceIdentity(const Feature& feature, const Assignment* assignment,
                                           vzd::TarvexPlaceProto* place) = 0;
  virtual common::Status FillPlaceAddress(const Feature& feature, const Assignment* assignment,
                                          FeatureSource* features, const std::string& language_tag,
                                          const std::string& country_code, vzd::TarvexPlaceProto* place) = 0;
  virtual common::Status FillWaypointIdentity(const Feature& feature, const Assignment* assignment,
                                              WaypointResponseProto_Place* waypoint) = 0;
  virtual common::Status FillWaypointAddress(const Feature& feature, const Assignment* assignment,
                                             FeatureSource* features, const std::string& language_tag,
                                             const std::string& country_code,
                                             WaypointResponseProto_Place* waypoint) = 0;
  virtual void FillSuggestionKind(const Feature& feature, vzd::SuggestionProto* suggestion) = 0;
  virtual void FillSearchboxStats(vzd::SuggestionEntryProto* entry) = 0;
  // The suggestion's text in steps, for a caller that drops suggestions
  // whose second and third lines it has shown: the address terms, those
  // lines, then the display text. FillSuggestionText does all three.
  virtual common::StatusOr<std::vector<ResolvedAddressTerm>> BuildSuggestionAddress(
      const Feature& feature, const Assignment& assignment, FeatureSource* features,
      const std::string& country_code) = 0;
  virtual common::Status FillSuggestionLines(const Feature& feature, const Assignment& assignment,
                                             const std::vector<ResolvedAddressTerm>& address,
                                             const std::string& language_tag, vzd::SuggestionProto* suggestion) = 0;
  virtual common::Status FillSuggestionDisplayText(const Feature& feature, const Assignment& assignment,
                                                   const std::vector<ResolvedAddressTerm>& address,
                                                   const std::string& language_tag,
                                                   vzd::SuggestionProto* suggestion) = 0;
  common::Status FillSuggestionText(const Feature& feature, const Assignment& assignment, FeatureSource* features,
                                    const std::string& language_tag, const std::string& country_code,
                                    vzd::SuggestionProto* suggestion);
  virtual void FillSuggestionActions(const Feature& feature, vzd::SuggestionEntryProto* entry) = 0;
  virtual bool ShouldAttachPlace(const Assignment& assignment) = 0;
};

class ResultFormatterUtilsImpl : public ResultFormatterUtils {
 public:
  ResultFormatterUtilsImpl();

  common::Status FillEstablishmentInfo(const PlacesheetDetails& data, vzd::TarvexPlaceProto* place) override;
  void FillAccessPoints(const std::vector<AccessPoint>& points, WaypointResponseProto_Place* waypoint) override;
  common::Status FillPlaceIdentity(const Feature& feature, const Assignment* assignment,
                                   vzd::TarvexPlaceProto* place) override;
  common::Status FillPlaceAddress(const Feature& feature, const Assignment* assignment, FeatureSource* features,
                                  const std::string& language_tag, const std::string& country_code,
                                  vzd::TarvexPlaceProto* place) override;
  common::Status FillWaypointIdentity(const Feature& feature, const Assignment* assignment,
                                      WaypointResponseProto_Place* waypoint) override;
  common::Status FillWaypointAddress(const Feature& feature, const Assignment* assignment, FeatureSource* features,
                                     const std::string& language_tag, const std::string& country_code,
                                     WaypointResponseProto_Place* waypoint) override;
  void FillSuggestionKind(const Feature& feature, vzd::SuggestionProto* suggestion) override;
  void FillSearchboxStats(vzd::SuggestionEntryProto* entry) override;
  common::StatusOr<std::vector<ResolvedAddressTerm>> BuildSuggestionAddress(const Feature& feature,
                                                                            const Assignment& assignment,
                                                                            FeatureSource* features,
                                                                            const std::string& country_code) override;
  common::Status FillSuggestionLines(const Feature& feature, const Assignment& assignment,
                                     const std::vector<ResolvedAddressTerm>& address, const std::string& language_tag,
                                     vzd::SuggestionProto* suggestion) override;
  common::Status FillSuggestionDisplayText(const Feature& feature, const Assignment& assignment,
                                           const std::vector<ResolvedAddressTerm>& address,
                                           const std::string& language_tag,
                                           vzd::SuggestionProto* suggestion) override;
  void FillSuggestionActions(const Feature& feature, vzd::SuggestionEntryProto* entry) override;
  bool ShouldAttachPlace(const Assignment& assignment) override;

 private:
  // The address terms of a place (`for_place`) or of a suggestion.
  common::StatusOr<std::vector<ResolvedAddressTerm>> BuildAddressTerms(bool for_place, const Feature& feature,
                                                                       const Assignment* assignment,
                                                                       const std::string& country_code,
                                                                       FeatureSource* features) const;
  // Display line, its short and one-line forms into the place fields.
  common::Status FillPlaceAddressLines(const std::vector<ResolvedAddressTerm>& terms,
                                       const std::string& language_tag, vzd::TarvexPlaceProto* place) const;

  const std::unique_ptr<AddressUtils> address_utils_;
};

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_FORMAT_RESULT_FORMATTER_UTILS_H_
