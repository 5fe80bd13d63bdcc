// Route titles (the main roads of a route, in written and spoken form,
// different between the routes of one response where possible) and the
// route-level notice lists.
#ifndef VZD_OFFLINE_ROUTING_DESCRIBER_ROUTE_TITLES_H_
#define VZD_OFFLINE_ROUTING_DESCRIBER_ROUTE_TITLES_H_

#include <stdint.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "offline/routing/describer/localization.h"
#include "offline/routing/describer/parsed_name.h"
#include "offline/routing/describer/road_name_formatter.h"

namespace wendric {

struct TitleRecord {
  NameSet names;
  float length_meters = 0;
  int32_t last_position = -1;  // the stretch count when its latest run ended
};

struct RouteTitle {
  std::string title;
  std::string spoken_title;
  std::vector<std::string> names;
  std::vector<std::string> spoken_names;
};

// Fed with every described stretch of a route in order; one per response,
// so that later routes avoid the titles of earlier ones.
class RouteTitleBuilder {
 public:
  explicit RouteTitleBuilder(Localization* localization);

  void AddStretch(const SegmentNameSet& names, float length_meters);
  // The title of the stretches added since the last reset; resets.
  RouteTitle BuildTitle();
  void Reset();

 private:
  void CloseRun();
  std::string JoinTitleNames(const std::vector<const TitleRecord*>& selected,
                             const RoadNameFormatter& formatter) const;

  Localization* localization_;
  std::unordered_set<std::string> used_titles_;
  int32_t segment_count_ = -1;
  std::unordered_map<std::string, std::unique_ptr<TitleRecord>> records_;
  SegmentNameSet current_names_;
  float current_length_ = 0;
  float total_length_ = 0;
  RoadNameFormatter written_formatter_;
  RoadNameFormatter spoken_formatter_;
};

constexpr int32_t kNoNoticeOrder = 2147483647;

struct RouteNotice {
  std::string text;
  int32_t kind = 0;
  int32_t order = kNoNoticeOrder;
};

struct RouteNoticeList {
  std::vector<RouteNotice> notices;
  bool ordered = false;
};

// Appends the notice unless one with an equal text is listed.
void AddNotice(RouteNoticeList* list, const std::string& text, int32_t kind,
               int32_t order = kNoNoticeOrder);
// Merges country crossings and seasonal closures into one sentence each and,
// for an ordered list, sorts by kind.
void MergeNotices(RouteNoticeList* list, Localization* localization);

}  // namespace wendric

#endif  // VZD_OFFLINE_ROUTING_DESCRIBER_ROUTE_TITLES_H_
