/*
 * Turns the stretches of a route into a title naming at most three roads, and tidies lists of
 * route notices. AddStretch joins successive stretches of one road into a run, CloseRun books a
 * finished run in a record keyed by its chosen names, and BuildTitle picks records by length,
 * prints them in driving order and resets. The set of used titles outlives the reset, so a route's
 * title can depend on the routes built before it. The notice functions share no state with the
 * builder and work on the list they are given.
 */
#include "offline/routing/describer/route_titles.h"

#include <algorithm>
#include <map>
#include <utility>

#include "offline/routing/describer/message_format.h"

namespace wendric {
namespace {

constexpr DescriberMessage kOneRoad = Message(4116);
constexpr DescriberMessage kTwoRoads = Message(4117);
constexpr DescriberMessage kThreeRoads = Message(4118);
constexpr DescriberMessage kMultipleCountries = Message(4134);
constexpr DescriberMessage kSeasonalClosures = Message(4242);

constexpr int32_t kCountryCrossingNotice = 2;
constexpr int32_t kSeasonalClosureNotice = 4;

std::string NameKey(const NameSet& names) {
  // Built from the contents of the names, not their pointers, so equal names met on different
  // segments share one record. A name "A" without alternate text, language "en", region "US",
  // quality 0 and flags 0 gives "/A::en:US:0:0"; a difference in one of these fields, or in the
  // order of the names, makes another record.
  std::string key;
  for (const ParsedName* n : names) {
    key += "/" + n->text_ + ":" + n->alternate_text_ + ":" + n->language_ + ":" + n->region_ +
           ":" + std::to_string(n->quality_) + ":" +
           std::to_string(static_cast<int32_t>(n->flags_));
  }
  return key;
}

int KindPriority(int32_t kind) {
  static constexpr int kPriority[] = {0, 3, 2, 3, 3, 1, 1, 1, 4, 3, 3};
  return kind >= 1 && kind <= 10 ? kPriority[kind] : 0;
}

int KindRank(int32_t kind) {
  // The position in this table is the rank: kind 5 gets 0 and comes first, kind 1 gets 9, and a
  // kind that is not listed gets 10 and comes last.
  static constexpr int32_t kRanks[] = {5, 6, 7, 9, 10, 8, 2, 3, 4, 1};
  for (int i = 0; i < 10; ++i) {
    if (kRanks[i] == kind) return i;
  }
  return 10;
}

bool NoticeBefore(const RouteNotice& a, const RouteNotice& b) {
  // The priorities only decide which comparison applies; their size is not used as an order. Kinds
  // 1 and 3 share priority 3 and go by `order`. A cycle is possible: kind 1 with order 0 precedes
  // kind 9 with order 5, kind 9 precedes kind 2 by rank, and kind 2 precedes kind 1 by rank.
  if (KindPriority(a.kind) != KindPriority(b.kind)) return KindRank(a.kind) < KindRank(b.kind);
  return a.order < b.order;
}

}  // namespace

RouteTitleBuilder::RouteTitleBuilder(Localization* localization)
    : localization_(localization),
      written_formatter_(localization),
      spoken_formatter_(localization) {
  spoken_formatter_.set_prefer_alternate(true);
  spoken_formatter_.set_rewriter(std::make_unique<carmo_vzd_voice::RoadNameRewriter>());
  Reset();
}

void RouteTitleBuilder::Reset() {
  // -1 means no stretch yet, so the first AddStretch neither merges nor closes a run, and the
  // first stretch gets position 0.
  segment_count_ = -1;
  records_.clear();
  current_names_ = SegmentNameSet();
  current_length_ = 0;
  total_length_ = 0;
}

void RouteTitleBuilder::AddStretch(const SegmentNameSet& names, float length_meters) {
  bool new_run = true;
  if (segment_count_ >= 0) {
    if (MergeIfSameRoad(&current_names_, names)) {
      new_run = false;
      current_length_ += length_meters;
    } else {
      // Must run before the count goes up, so that the closed run is recorded at the index of its
      // own last stretch.
      CloseRun();
    }
  }
  // Stretches without a usable name count here too, so the quarter needed for a title is a quarter
  // of the whole route.
  total_length_ += length_meters;
  ++segment_count_;
  if (new_run) {
    current_names_ = names;
    current_length_ = length_meters;
  }
}

void RouteTitleBuilder::CloseRun() {
  if (HasNoLocalName(current_names_)) return;
  NameSet chosen = ChooseNames(current_names_, LanguageOf(localization_), kAllNames, nullptr);
  // A new key yields a null pointer, which marks the first run of this road. The key is computed
  // before `chosen` is moved into the record.
  std::unique_ptr<TitleRecord>& record = records_[NameKey(chosen)];
  if (record == nullptr) {
    record = std::make_unique<TitleRecord>();
    record->names = std::move(chosen);
  }
  record->length_meters += current_length_;
  // A later run of the same road overwrites the position while the length adds up: A 3 km, B 4 km,
  // A 3 km leaves A with 6 km at position 2, after B at position 1.
  record->last_position = segment_count_;
}

std::string RouteTitleBuilder::JoinTitleNames(const std::vector<const TitleRecord*>& selected,
                                              const RoadNameFormatter& formatter) const {
  std::vector<std::string> texts;
  for (const TitleRecord* r : selected) texts.push_back(FormatNameEntriesText(formatter, r->names));
  switch (texts.size()) {
    case 0:
      return std::string();
    case 1:
      return FormatMessage(MessageText(localization_, kOneRoad), texts);
    case 2:
      return FormatMessage(MessageText(localization_, kTwoRoads), texts);
    default:
      return FormatMessage(MessageText(localization_, kThreeRoads), texts);
  }
}

RouteTitle RouteTitleBuilder::BuildTitle() {
  // The last run is still open here and would be missing from the records. The threshold and the
  // records must likewise be taken before Reset clears them.
  CloseRun();
  const float threshold = 0.25f * total_length_;
  std::vector<std::unique_ptr<TitleRecord>> sorted;
  for (auto& entry : records_) sorted.push_back(std::move(entry.second));
  Reset();
  // Roads of equal length come in no defined order, so of four roads with 2.5 km each, which three
  // are named is open.
  std::sort(sorted.begin(), sorted.end(),
            [](const std::unique_ptr<TitleRecord>& a, const std::unique_ptr<TitleRecord>& b) {
              return a->length_meters > b->length_meters;
            });

  // Keyed by position, so iterating gives driving order whatever order the roads were picked in.
  // The pointers refer to records owned by `sorted`.
  std::map<int32_t, const TitleRecord*> selected;
  const auto in_position_order = [&selected] {
    std::vector<const TitleRecord*> out;
    for (const auto& entry : selected) out.push_back(entry.second);
    return out;
  };
  size_t next = 0;
  for (; next < sorted.size() && selected.size() < 3; ++next) {
    // With A 6 km, B 3 km and C 1 km the threshold is 2.5 km: A and B are taken and C ends the
    // loop. A road of exactly a quarter still counts.
    if (sorted[next]->length_meters < threshold) break;
    selected[sorted[next]->last_position] = sorted[next].get();
  }
  std::string title;
  bool accepted = false;
  if (!selected.empty()) {
    title = JoinTitleNames(in_position_order(), written_formatter_);
    accepted = !title.empty() && used_titles_.insert(title).second;
  }
  // Adds the next longest road until the title is new: if the title of A and B is taken, C joins
  // them. It also names the longest road when none reached the threshold. Once three roads are
  // chosen or none are left, the last title stands even if it repeats an earlier one.
  for (; !accepted && next < sorted.size() && selected.size() < 3; ++next) {
    selected[sorted[next]->last_position] = sorted[next].get();
    title = JoinTitleNames(in_position_order(), written_formatter_);
    accepted = !title.empty() && used_titles_.insert(title).second;
  }

  RouteTitle result;
  const std::vector<const TitleRecord*> ordered = in_position_order();
  result.title = title;
  result.spoken_title = JoinTitleNames(ordered, spoken_formatter_);
  for (const TitleRecord* r : ordered) {
    result.names.push_back(FormatNameEntriesText(written_formatter_, r->names));
    result.spoken_names.push_back(FormatNameEntriesText(spoken_formatter_, r->names));
  }
  return result;
}

void AddNotice(RouteNoticeList* list, const std::string& text, int32_t kind, int32_t order) {
  for (const RouteNotice& n : list->notices) {
    if (n.text == text) return;
  }
  list->notices.push_back({text, kind, order});
}

void MergeNotices(RouteNoticeList* list, Localization* localization) {
  std::vector<RouteNotice>& v = list->notices;
  for (size_t i = 0; i < v.size(); ++i) {
    for (size_t j = i + 1; j < v.size();) {
      const bool both_crossings =
          v[i].kind == kCountryCrossingNotice && v[j].kind == kCountryCrossingNotice;
      const bool both_closures =
          v[i].kind == kSeasonalClosureNotice && v[j].kind == kSeasonalClosureNotice;
      if (!both_crossings && !both_closures) {
        ++j;
        continue;
      }
      // The text is replaced only when a second notice of the kind turns up, so a single crossing
      // keeps its own wording. The first notice keeps its place and order, and `j` stays put
      // because the erase moves the next notice there.
      v[i].text = MessageText(localization, both_crossings ? kMultipleCountries : kSeasonalClosures);
      v.erase(v.begin() + static_cast<std::ptrdiff_t>(j));
    }
  }
  if (!list->ordered) return;
  // The kind order is not transitive over every mix of kinds, so a library
  // sort may not be given it; a stable insertion sort is defined for any.
  for (size_t i = 1; i < v.size(); ++i) {
    for (size_t k = i; k > 0 && NoticeBefore(v[k], v[k - 1]); --k) std::swap(v[k], v[k - 1]);
  }
}

}  // namespace wendric
