// Turns one matched saved place into the records the index formatter makes
// for a feature: a suggestion, a search result, a waypoint or place details.
// The place's index twin, when it has one, gives the type, the business
// details and the access points; without one they are the defaults.
#ifndef VZD_OFFLINE_SEARCH_FORMAT_CACHED_PLACES_RESULT_FORMATTER_H_
#define VZD_OFFLINE_SEARCH_FORMAT_CACHED_PLACES_RESULT_FORMATTER_H_

#include <memory>
#include <string>

#include "offline/common/status.h"
#include "offline/search/cached/cached_places_handler.h"
#include "offline/search/format/result_formatter_utils.h"
#include "offline/search/format/result_records.h"
#include "offline/search/proto/search_api_protos.sx.h"
#include "wireless/qestral/proto/place.sx.h"

namespace carmo_vzd_offline {
namespace search {

// The first line a saved place shows: the joined address for an alias,
// otherwise the name, a blank and the one-line address (or the joined one).
std::string CachedPlaceTitle(const CachedPlaceProto& place);

class CachedPlacesResultFormatter {
 public:
  CachedPlacesResultFormatter();
  virtual ~CachedPlacesResultFormatter();
  CachedPlacesResultFormatter(const CachedPlacesResultFormatter&) = delete;
  CachedPlacesResultFormatter& operator=(const CachedPlacesResultFormatter&) = delete;

  // Also attaches the place as a search result.
  virtual common::Status FormatSuggestion(const CachedPlace& cached, const std::string& language_tag,
                                          const std::string& country_code, SuggestResult* out);
  // The language and country do not change what a saved place shows.
  virtual common::Status FormatSearchResult(const CachedPlace& cached, const std::string& language_tag,
                                            const std::string& country_code, SearchResult* out);
  virtual common::Status FormatWaypoint(const CachedPlace& cached, const std::string& language_tag,
                                        const std::string& country_code, WaypointResponseProto_Place* waypoint);
  virtual common::Status FormatPlaceDetails(const CachedPlace& cached, vzd::TarvexPlaceProto* place);

 private:
  common::Status FillPlace(const CachedPlace& cached, vzd::TarvexPlaceProto* place);

  const std::unique_ptr<ResultFormatterUtils> utils_;
};

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_FORMAT_CACHED_PLACES_RESULT_FORMATTER_H_
