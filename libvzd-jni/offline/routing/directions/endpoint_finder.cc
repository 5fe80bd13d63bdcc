/*
 * Finds, for each position, the road segments close enough to start or end a path. SearchCells
 * expands grid squares nearest first, and ProcessCell walks each cell's index tree the same way,
 * then follows its references into other cells. Both prune against CurrentLimit, which AddHit
 * tightens as nearer segments arrive, so the work already done narrows the work left.
 * MakeCandidates then turns the sorted hits into endpoints. If every first-pass hit has third_flag
 * set, a second pass with fresh state looks for segments without it and adds them at an extra
 * cost.
 */
#include "offline/routing/directions/endpoint_finder.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <queue>
#include <unordered_set>
#include <utility>

#include "offline/routing/directions/edge_bearings.h"
#include "util/geometry/spherix_edge.h"

namespace carmo_vzd_offline {
namespace routing {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kTileZoom = 15;
constexpr int kAttributeRestricted = 9;

// Edges of Web-Mercator tiles at 2^zoom tiles a side.
double RowEdgeLatitude(int64_t t, int zoom) {
  // Rows count from the north: t = 0 gives about 85.05 degrees north, and half of 2^zoom gives 2 *
  // atan(1) - pi / 2 = 0, the equator.
  return 2 * std::atan(std::exp((0.5 - std::ldexp(static_cast<double>(t), -zoom)) * 2 * kPi)) -
         kPi / 2;
}
double ColumnEdgeLongitude(int64_t s, int zoom) {
  if (zoom == 0) return (2.0 * s - 1) * kPi;
  // At zoom 10, column 0 gives -pi and column 512 gives 512 / 512 - 1 = 0.
  return (std::ldexp(static_cast<double>(s), -(zoom - 1)) - 1) * kPi;
}

SpherixLatLngRect SquareRect(int64_t x, int64_t y, int zoom) {
  // Row numbers grow southward, so the low latitude comes from the edge of row y + 1.
  return SpherixLatLngRect(
      SpherixLineInterval(RowEdgeLatitude(y + 1, zoom), RowEdgeLatitude(y, zoom)),
      SpherixCircleInterval(ColumnEdgeLongitude(x, zoom), ColumnEdgeLongitude(x + 1, zoom)));
}

double RectDistance(const SpherixLatLngRect& rect, const SpherixPoint& p) {
  // An infinite distance exceeds the finite search limits, so an empty rectangle is pruned like a
  // far one.
  if (rect.IsEmpty() || rect.lng().IsEmpty()) return std::numeric_limits<double>::infinity();
  return rect.GetDistance(SpherixLatLng(p)).radians();
}

int64_t WrappedGap(int64_t a, int64_t b, int64_t n) {
  // Columns wrap around the globe: with n = 1024, columns 1023 and 0 differ by 1023 but lie
  // min(1023, 1) = 1 apart. Both arguments must be in 0..n-1.
  const int64_t d = a > b ? a - b : b - a;
  return std::min(d, n - d);
}

// The row (within y..y_last) of the point of a meridian segment nearest to p.
int64_t NearestRowOnMeridian(const SpherixPoint& p, double lng, int64_t y, int64_t y_last,
                             int zoom) {
  const SpherixPoint top = SpherixLatLng(RowEdgeLatitude(y, zoom), lng).ToPoint();
  const SpherixPoint bottom = SpherixLatLng(RowEdgeLatitude(y_last + 1, zoom), lng).ToPoint();
  const SpherixPoint nearest = SpherixEdge::GetClosestPoint(p, top, bottom);
  const double row = std::floor(MercatorRow(SpherixLatLng(nearest).lat(), zoom));
  // The nearest point may be the bottom corner, which is already the edge of row y_last + 1, and
  // rounding can overshoot either end, so the row is clamped. The negated test also sends a NaN to
  // y before it could reach the integer cast.
  if (!(row >= static_cast<double>(y))) return y;
  if (!(row <= static_cast<double>(y_last))) return y_last;
  return static_cast<int64_t>(row);
}

}  // namespace

// Dividing metres by the earth's radius gives angles, the unit in which hit, cell and index-node
// distances are compared.
const double EndpointDistances::kWindow = 2.0 / kEarthRadiusMeters;
const double EndpointDistances::kSearchLimit = 5000.0 / kEarthRadiusMeters;
const double EndpointDistances::kSecondPassMargin = 500.0 / kEarthRadiusMeters;
const double EndpointDistances::kEpsilon = 0.001f / kEarthRadiusMeters;

double EndpointFinder::HitSet::CurrentLimit() const {
  // Relies on the hits being sorted nearest first. With the nearest at 3 m the limit is 5 m; at
  // 4999 m the pass limit of 5000 m still rules. It never grows during a pass, so whatever it
  // excludes once stays excluded.
  if (hits.empty()) return limit;
  return std::min(limit, hits.front().distance + EndpointDistances::kWindow);
}

std::vector<EndpointCandidate> EndpointFinder::FindEndpoints(
    const std::vector<WaypointPosition>& positions) {
  std::vector<EndpointCandidate> candidates;
  for (size_t i = 0; i < positions.size(); ++i) {
    const WaypointPosition& p = positions[i];
    if (p.cell_key >> 30 == 3) continue;
    const SpherixPoint point = SpherixLatLng(p.latitude, p.longitude).ToPoint();
    HitSet first;
    first.limit = EndpointDistances::kSearchLimit;
    // The done set belongs to one pass. Sharing it with the second pass would make ProcessCell
    // skip the very cells that have to be tested again.
    Search search{&p, point, 0, &first, {}};
    // A failed pass drops this position's hits, even those already collected, and goes on with the
    // next position.
    if (!SearchCells(&search) || first.hits.empty()) continue;
    MakeCandidates(first, static_cast<int32_t>(i), 0, &candidates);
    const bool all_unpreferred =
        std::all_of(first.hits.begin(), first.hits.end(),
                    [](const Hit& h) { return h.segment.Record()->third_flag != 0; });
    if (!all_unpreferred) continue;
    HitSet second;
    // The farthest first-pass hit sets the radius: one hit at 1 m gives 501 m, and the cap keeps
    // it from passing 5000 m.
    second.limit = std::min(EndpointDistances::kSearchLimit,
                            first.hits.back().distance + EndpointDistances::kSecondPassMargin);
    Search again{&p, point, 1, &second, {}};
    // If the second pass fails, the candidates of the first remain.
    if (SearchCells(&again)) {
      MakeCandidates(second, static_cast<int32_t>(i), kUnpreferredExtraCost, &candidates);
    }
  }
  return candidates;
}

bool EndpointFinder::SearchCells(Search* search) {
  const WaypointPosition& p = *search->position;
  const uint32_t level = p.cell_key >> 30;
  const wendric::RoutileDatasetMetadata& metadata = GetDatasetMetadata(*graph_, level);
  const int zoom = metadata.tiling_metadata().level();
  // A stored 0 wraps to 0xFFFFFFFF here, which ProcessCell refuses by its range check.
  const uint32_t block = static_cast<uint32_t>(metadata.tiling_metadata().int32_3() - 1);
  if (zoom < 0 || zoom > kTileZoom) return false;
  const int64_t grid = int64_t{1} << zoom;

  struct Square {
    int64_t x, y;
    double distance;
    bool operator>(const Square& o) const { return distance > o.distance; }
  };
  std::priority_queue<Square, std::vector<Square>, std::greater<Square>> heap;
  std::unordered_set<int64_t> visited;
  const auto key = [](int64_t x, int64_t y) { return y << 32 | x; };
  const int64_t px = CellX(p.cell_key), py = CellY(p.cell_key);
  heap.push({px, py, 0});
  visited.insert(key(px, py));

  while (!heap.empty()) {
    const Square square = heap.top();
    heap.pop();
    // Squares leave the heap in order of distance, so the first one out of range ends the search.
    // The check is repeated here because the limit may have shrunk since the push.
    if (square.distance > search->hits->CurrentLimit() + EndpointDistances::kEpsilon) break;
    RCell* cell = graph_->GetCellContaining(
        static_cast<uint64_t>(square.x) | static_cast<uint64_t>(square.y) << 32, level);
    if (cell == nullptr) {
      // A square without a stored cell is empty; only a read error ends the pass.
      if (!graph_->first_error().ok()) return false;
      continue;
    }
    const int64_t x = CellX(cell->id()), y = CellY(cell->id());
    // A cell may span several squares and is identified by its first column and row. When it is
    // entered through another of its squares, that key decides whether it is handled again; a
    // square that is itself the origin was marked when pushed.
    if ((x != square.x || y != square.y) && !visited.insert(key(x, y)).second) continue;

    const int g = cell->tiling_level(), l = cell->GetLevel();
    if (g != zoom || l > g || g - l > kTileZoom) return false;
    // The cell's side in grid squares: grid level 10 and cell level 8 give 4.
    const int64_t w = int64_t{1} << (g - l);
    const int64_t column = static_cast<int64_t>(p.tile_x) >> (kTileZoom - g);
    int64_t c = column;
    if (column < x || column > x + w - 1) {
      // The north and south neighbours are taken in the position's own column, or in the end
      // column of the cell that is nearer to it around the globe.
      c = WrappedGap(column, x, grid) <= WrappedGap(column, x + w - 1, grid) ? x : x + w - 1;
    }
    Square neighbours[4];
    int count = 0;
    if (y > 0) neighbours[count++] = {c, y - 1, 0};
    if (y + w < grid) neighbours[count++] = {c, y + w, 0};
    const double west = ColumnEdgeLongitude(x, zoom), east = ColumnEdgeLongitude(x + w, zoom);
    // Columns wrap while rows stop at the grid's edge, hence the modulo here and the bounds checks
    // above: x = 0 on a grid of 1024 gives 1023.
    neighbours[count++] = {(x - 1 + grid) % grid,
                           NearestRowOnMeridian(search->point, west, y, y + w - 1, zoom), 0};
    neighbours[count++] = {(x + w) % grid,
                           NearestRowOnMeridian(search->point, east, y, y + w - 1, zoom), 0};
    for (int i = 0; i < count; ++i) {
      Square& n = neighbours[i];
      if (!visited.insert(key(n.x, n.y)).second) continue;
      n.distance = RectDistance(SquareRect(n.x, n.y, zoom), search->point);
      if (n.distance <= search->hits->CurrentLimit() + EndpointDistances::kEpsilon) heap.push(n);
    }
    if (!ProcessCell(search, cell, block)) return false;
  }
  return true;
}

bool EndpointFinder::ProcessCell(Search* search, RCell* cell, uint32_t block) {
  // Cells may refer to each other, and the recursion below would not end without this mark.
  if (!search->done.insert({CellX(cell->id()), CellY(cell->id()), block}).second) return true;
  const uint8_t* begin = nullptr;
  const uint8_t* end = nullptr;
  // The range check comes first because the block is narrowed to int for the call.
  if (block > 0x7FFFFFFFu || !cell->GetRegionBlob(static_cast<int>(block), nullptr, &begin, &end)) {
    return false;
  }
  // An empty block means no segments to test, not a failure.
  if (begin == end) return true;
  const std::vector<SpatialIndexNode>* decoded = DecodedIndex(cell, block, begin, end);
  if (decoded == nullptr) return false;
  const std::vector<SpatialIndexNode>& nodes = *decoded;

  using Entry = std::pair<double, int32_t>;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> heap;
  heap.push({RectDistance(nodes[0].rect, search->point), 0});
  std::unordered_set<uint32_t> tested;
  std::map<std::tuple<int32_t, int32_t, uint32_t>, double> refs;
  while (!heap.empty()) {
    const Entry top = heap.top();
    heap.pop();
    if (top.first > search->hits->CurrentLimit() + EndpointDistances::kEpsilon) break;
    const SpatialIndexNode& node = nodes[top.second];
    if (!node.is_leaf()) {
      for (int32_t child : node.children) {
        heap.push({RectDistance(nodes[child].rect, search->point), child});
      }
      continue;
    }
    for (uint32_t index : node.segments) {
      // A segment may be listed in several leaves; testing it twice would add it to the hits
      // twice.
      if (!tested.insert(index).second) continue;
      Hit hit;
      if (TestSegment(*search, cell, index, &hit)) AddHit(search->hits, hit);
    }
    for (const SpatialIndexRef& r : node.refs) {
      auto inserted = refs.insert({{r.dx, r.dy, r.block}, top.first});
      // Several leaves may name the same target, which is followed once, ranked by the nearest of
      // them.
      if (!inserted.second) inserted.first->second = std::min(inserted.first->second, top.first);
    }
  }

  // References wait until this cell's own tree is done, so its hits have tightened the limit, and
  // are then followed nearest first.
  std::vector<std::pair<double, std::tuple<int32_t, int32_t, uint32_t>>> order;
  for (const auto& r : refs) order.push_back({r.second, r.first});
  std::sort(order.begin(), order.end());
  const int64_t grid = int64_t{1} << cell->tiling_level();
  for (const auto& r : order) {
    if (r.first > search->hits->CurrentLimit()) break;
    const int64_t y = CellY(cell->id()) + int64_t{std::get<1>(r.second)};
    // A reference that leaves the grid's rows names no cell.
    if (y < 0 || y >= grid) continue;
    // The remainder of a negative number is negative in C++, so the grid is added before a second
    // modulo: column 1 with dx = -2 gives -1, then 1023.
    const int64_t x = ((CellX(cell->id()) + int64_t{std::get<0>(r.second)}) % grid + grid) % grid;
    RCell* other = graph_->GetCell(
        PackCellId(cell->slot(), static_cast<int32_t>(x), static_cast<int32_t>(y)));
    if (other == nullptr) {
      if (!graph_->first_error().ok()) return false;
      continue;
    }
    if (!ProcessCell(search, other, std::get<2>(r.second))) return false;
  }
  return true;
}

const std::vector<SpatialIndexNode>* EndpointFinder::DecodedIndex(RCell* cell, uint32_t block,
                                                                  const uint8_t* begin,
                                                                  const uint8_t* end) {
  // A failed decode is kept as an empty vector, so it is not tried again. The vectors sit behind
  // unique_ptr, so the reference ProcessCell holds survives the entries its recursion adds.
  auto& slot = decoded_[{cell->id(), block}];
  if (slot == nullptr) {
    slot = std::make_unique<std::vector<SpatialIndexNode>>();
    if (!DecodeSpatialIndex(begin, end, slot.get())) slot->clear();
  }
  return slot->empty() ? nullptr : slot.get();
}

bool EndpointFinder::TestSegment(const Search& search, RCell* cell, uint32_t index,
                                 Hit* hit) const {
  int32_t cost = 0;
  if (!model_.NodeCost(cell, index, &cost)) return false;
  const SegmentRecord* record = cell->Segment(index);
  if (record == nullptr) return false;
  if (search.pass == 1 && record->third_flag != 0) return false;
  std::vector<LatLngE5> points;
  GlobalRGraph::GetArcPolyline(record, cell, &points);
  if (points.empty()) return false;
  std::vector<SpherixLatLng> vertices;
  vertices.reserve(points.size());
  for (const LatLngE5& e5 : points) vertices.emplace_back(E5ToRadians(e5.first), E5ToRadians(e5.second));
  const SpherixPolyline line(vertices);
  int next = 0;
  const SpherixPoint nearest = line.Project(search.point, &next);
  const double bearing = search.position->bearing;
  if (!std::isinf(bearing) && line.num_vertices() >= 2) {
    // Accepts headings up to 120 degrees either side of the edge: an eastward edge at 90 accepts
    // -30 to 210, so a heading of 0 passes, while a southward edge at 180 accepts 60 to 300 and
    // refuses it. An infinite bearing skips the test.
    const SpherixCircleInterval accepted =
        EdgeBearingsAt(line, next, nearest, EndpointDistances::kWindow).Expanded(2 * kPi / 3);
    if (!accepted.Contains(bearing)) return false;
  }
  hit->segment = RGraphSegment(cell, index);
  hit->fraction = line.UnInterpolate(nearest, next);
  hit->distance = SpherixPoint::Angle(search.point, nearest);
  return true;
}

void EndpointFinder::AddHit(HitSet* set, const Hit& hit) {
  std::vector<Hit>& hits = set->hits;
  if (hit.distance > set->CurrentLimit()) return;
  if (hits.empty()) {
    hits.push_back(hit);
    return;
  }
  if (hit.distance >= hits.front().distance) {
    // upper_bound places a hit after those of equal distance, so ties stay in order of arrival.
    const auto at = std::upper_bound(hits.begin(), hits.end(), hit.distance,
                                     [](double d, const Hit& h) { return d < h.distance; });
    hits.insert(at, hit);
  } else {
    // A nearer hit moves the band: with hits at 3 m and 4.5 m, a new one at 2 m sets it to 4 m,
    // which drops the 4.5 m hit.
    const double band = hit.distance + EndpointDistances::kWindow;
    while (!hits.empty() && hits.back().distance > band) hits.pop_back();
    hits.insert(hits.begin(), hit);
  }
  if (hits.size() > kMaxHits) hits.resize(kMaxHits);
}

void EndpointFinder::MakeCandidates(const HitSet& set, int32_t tag, double extra_cost,
                                    std::vector<EndpointCandidate>* out) const {
  // Grouping key: the cell, the direction byte and the polyline word.
  using GroupKey = std::tuple<uint32_t, uint8_t, uint32_t>;
  std::map<GroupKey, size_t> groups;
  const auto key_of = [](const Hit& h) {
    const SegmentRecord* r = h.segment.Record();
    return GroupKey{h.segment.cell()->id(), r->reversed, r->polyline_index};
  };
  for (const Hit& h : set.hits) {
    // Primaries go first so that their groups exist when the second loop looks them up, whatever
    // the order of the hits.
    if (h.segment.Record()->has_twin != 0) continue;
    EndpointCandidate c;
    c.nodes.push_back({h.segment.index(), h.segment.cell()->id()});
    c.fraction = h.fraction;
    c.extra_cost = extra_cost;
    if (h.segment.GetAttribute(kAttributeRestricted, -1)) {
      const auto& model = FirstCostModel(GetDatasetMetadata(*graph_, h.segment.cell()->slot()));
      // A zero divisor counts as 1.
      const int32_t divisor = model.scale() == 0 ? 1 : model.scale();
      c.extra_cost += static_cast<double>(model.int32_2()) / divisor;
    }
    c.tag = tag;
    // out may already hold candidates of earlier positions, so the group stores an index, which
    // also stays valid when the vector grows.
    groups[key_of(h)] = out->size();
    out->push_back(std::move(c));
  }
  for (const Hit& h : set.hits) {
    if (h.segment.Record()->has_twin == 0) continue;
    const auto group = groups.find(key_of(h));
    if (group == groups.end()) break;
    (*out)[group->second].nodes.push_back({h.segment.index(), h.segment.cell()->id()});
  }
}

}  // namespace routing
}  // namespace carmo_vzd_offline
