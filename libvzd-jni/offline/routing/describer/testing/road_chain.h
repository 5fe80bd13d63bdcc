// A test-only stored chain of roads eastward along the equator: segment i
// spans 200 1e-5 degrees of longitude (about 222 m) unless set otherwise,
// with an arc from each segment to the next, a node cost on each, and the
// names, maneuvers, borders, countries and other notes a test gives it.
#ifndef VZD_OFFLINE_ROUTING_DESCRIBER_TESTING_ROAD_CHAIN_H_
#define VZD_OFFLINE_ROUTING_DESCRIBER_TESTING_ROAD_CHAIN_H_

#include <stdint.h>

#include <string>
#include <vector>

#include "offline/routing/describer/testing/stored_cell.h"
#include "offline/routing/search/rgraph_path.h"
#include "wendric/offline/client/proto/routile_note.sx.h"

namespace wendric {

constexpr int kChainSegmentE5 = 200;
constexpr int kChainNodeCost = 10;
constexpr int kChainTurnCost = 4;

struct ChainManeuver {
  int at;                 // segment of the note's first node
  std::vector<int> span;  // one entry per segment of the subpath
  int type;
  int turn = 0;
  bool silent = false;
  int grouping = 1;
  uint32_t flags = 0;
  int start = 0;  // offset of the maneuver's segment
  int near = -1;  // offsets of the border's two sides; -1: none
  int far = -1;
};

class RoadChain {
 public:
  explicit RoadChain(int segments);

  void Name(int i, const std::string& name, uint32_t flags = 1);
  // A border note of the country (and the region, when given) on segment i.
  void Border(int i, const std::string& country, const std::string& region = std::string());
  void Note(int i, const RoutileNote& note) { others_[i].push_back(note); }
  // Segments from `from` on lie in this country.
  void Country(const std::string& code, int unit_system, bool driving_side, int from);
  void Reverse(int i) { reversed_[i] = true; }
  // Segment i spans this many 1e-5 degrees (1.112 m each) instead.
  void SetLength(int i, int e5) { lengths_[i] = e5; }
  void AddManeuver(const ChainManeuver& m) { AddManeuverNote({m}); }
  // One note holding every maneuver, over the first one's span.
  void AddManeuverNote(const std::vector<ChainManeuver>& maneuvers);
  // The dataset's cost-model entry with this scale.
  void SetCostScale(int scale);

  bool Commit();

  carmo_vzd_offline::routing::RGraphPath Path(int from, int to) const;
  carmo_vzd_offline::routing::GlobalRGraph* graph() const { return cell_.graph(); }
  uint32_t cell_id() const { return cell_.cell_id(); }

  static RoutileNote Named(int type, const std::string& text, uint32_t flags = 1);
  static RoutileNote Toll(int toll_type);

 private:
  struct CountryRecord {
    std::string code;
    int unit_system;
    bool driving_side;
  };
  std::vector<int> Add(const std::vector<RoutileNote>& notes);
  int Set(const std::vector<int>& indices);

  int count_;
  StoredTestCell cell_;
  std::vector<std::vector<RoutileNote>> names_;
  std::vector<std::vector<RoutileNote>> others_;
  std::vector<std::vector<RoutileNote>> maneuvers_;
  std::vector<int> country_;
  std::vector<bool> reversed_;
  std::vector<int> lengths_;
  std::vector<CountryRecord> countries_;
};

}  // namespace wendric

#endif  // VZD_OFFLINE_ROUTING_DESCRIBER_TESTING_ROAD_CHAIN_H_
