/*
 * Keeps answers about linked photos as searchable graphs and decides which areas stay loaded
 * around the camera. While no completed area covers the camera, Update asks by location through
 * pending_ and files the finished answer in areas_ under its key; after that it walks from the
 * covering area along continuation tokens. Neighbours and Refresh work together through wanted_
 * and generation_: a neighbour query stamps the areas it needs, and the next walk requests or
 * keeps those and evicts the rest. The private helpers run under the lock that Update takes.
 */
#include "render/photo/swipe/area_connectivity.h"

#include <algorithm>
#include <cstring>

namespace vzd_photo {
namespace swipe {
namespace {

// A pending area is kept while the camera stays this close to its centre.
constexpr double kPendingRadius = 3.0;

// Has to order texts the way the sort in OnComplete does, since the binary search in FindVertex
// relies on that order.
bool TextLess(const std::string& a, const std::string& b) { return a.compare(b) < 0; }

}  // namespace

bool PhotoNode::IsValid() const { return !id.id().empty() && position.alt > -math::kEarthRadius; }

bool operator==(const PhotoNode& a, const PhotoNode& b) {
  return a.id.id() == b.id.id() && a.position.lng == b.position.lng &&
         a.position.lat == b.position.lat && a.position.alt == b.position.alt;
}

AreaRect AreaRect::From(const api::LatLngRectangle& rect) {
  return {rect.southwest().lng_degrees(), rect.southwest().lat_degrees(),
          rect.northeast().lng_degrees(), rect.northeast().lat_degrees()};
}

bool AreaRect::Contains(double lng, double lat) const {
  return low_lng <= lng && lng <= high_lng && low_lat <= lat && lat <= high_lat;
}

AreaConnectivity::AreaConnectivity(const math::GeoPoint& point) {
  request_.mutable_location()->set_lng_degrees(point.lng);
  request_.mutable_location()->set_lat_degrees(point.lat);
}

AreaConnectivity::AreaConnectivity(const std::string& key) { request_.set_token(key); }

void AreaConnectivity::OnAccepted() { state_.store(kAccepted); }

api::AreaConnectivityRequest AreaConnectivity::GetRequest() const { return request_; }

// Stores kComplete last, because readers test state() before they touch response_ or index_. Once
// complete, the answer must not be replaced: index_ points at strings inside it. A null response
// gives kFailed, from which a later call can still complete the request.
void AreaConnectivity::OnComplete(std::unique_ptr<api::AreaConnectivityResponse> response) {
  if (state_.load() == kComplete) return;
  response_ = std::move(response);
  if (response_ == nullptr) {
    state_.store(kFailed);
    return;
  }
  index_.clear();
  const int count = response_->vertices_size();
  index_.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    index_.emplace_back(&response_->vertices(i).photo_id().id(), static_cast<uint32_t>(i));
  }
  // Equal texts are ordered by vertex index, so a repeated id resolves to its first vertex: (x, 4)
  // and (x, 2) sort as 2, 4, and FindVertex returns 2.
  std::sort(index_.begin(), index_.end(), [](const auto& a, const auto& b) {
    const int c = a.first->compare(*b.first);
    return c != 0 ? c < 0 : a.second < b.second;
  });
  state_.store(kComplete);
}

AreaConnectivity::State AreaConnectivity::state() const {
  return static_cast<State>(state_.load());
}

uint32_t AreaConnectivity::VertexCount() const {
  return state() == kComplete ? static_cast<uint32_t>(response_->vertices_size()) : 0;
}

PhotoNode AreaConnectivity::VertexNode(uint32_t i) const {
  PhotoNode node;
  if (i >= VertexCount()) return node;
  const api::Vertex& v = response_->vertices(static_cast<int>(i));
  node.position = math::FromLocation(v.location());
  node.id = v.photo_id();
  return node;
}

// Returns the indices as the answer lists them, unchecked against VertexCount(); callers have to
// drop those beyond it, as Neighbours does.
std::vector<uint32_t> AreaConnectivity::NeighbourIndices(uint32_t i) const {
  std::vector<uint32_t> out;
  if (i >= VertexCount()) return out;
  const auto& list = response_->vertices(static_cast<int>(i)).neighbors();
  out.reserve(static_cast<size_t>(list.size()));
  for (int k = 0; k < list.size(); ++k) out.push_back(list[k]);
  return out;
}

// The first resolved_count vertices are interior and the later ones are boundary vertices. With a
// count of 2, vertices 0 and 1 are interior and vertex 2 is not.
bool AreaConnectivity::IsInterior(uint32_t i) const {
  return state() == kComplete && static_cast<int64_t>(i) < response_->resolved_count();
}

uint32_t AreaConnectivity::FindVertex(const api::PhotoId& id) const {
  if (state() != kComplete) return kNotFound;
  const std::string& text = id.id();
  const auto it = std::lower_bound(
      index_.begin(), index_.end(), text,
      [](const std::pair<const std::string*, uint32_t>& e, const std::string& t) {
        return TextLess(*e.first, t);
      });
  // lower_bound stops at the first text not below the one sought, which may be another id, hence
  // the equality test.
  if (it == index_.end() || *it->first != text) return kNotFound;
  return it->second;
}

uint32_t AreaConnectivity::ContinuationCount() const {
  return state() == kComplete ? static_cast<uint32_t>(response_->continuations_size()) : 0;
}

// Checks neither state nor range: j must be below ContinuationCount(), which is 0 until the answer
// is complete.
std::pair<std::string, AreaRect> AreaConnectivity::Continuation(uint32_t j) const {
  const api::ContinuationToken& c = response_->continuations(static_cast<int>(j));
  return {c.token(), AreaRect::From(c.area())};
}

const std::string& AreaConnectivity::AreaKey() const {
  static const std::string empty;
  return state() == kComplete ? response_->token() : empty;
}

AreaRect AreaConnectivity::Rect() const {
  return state() == kComplete ? AreaRect::From(response_->bounds()) : AreaRect();
}

// The store.

void AreaConnectivityStore::Update(const math::GeoPoint& camera,
                                   api::ConnectivityService* service) {
  base::MutexLock lock(&mutex_);
  for (auto& [key, entry] : areas_) {
    // The first completed area in key order that covers the camera becomes the root of the walk.
    // Refresh can erase other entries, so the loop has to end right after it.
    if (entry.area->state() == AreaConnectivity::kComplete &&
        entry.rect.Contains(camera.lng, camera.lat)) {
      Refresh(&entry, key, service);
      return;
    }
  }
  // Without a covering area the walk has no root. Requests in flight are kept, as their answers
  // may still provide one; everything else is dropped.
  for (auto it = areas_.begin(); it != areas_.end();) {
    if (it->second.area->state() != AreaConnectivity::kAccepted) {
      it = areas_.erase(it);
    } else {
      ++it;
    }
  }
  RequestPending(camera, service);
}

void AreaConnectivityStore::RequestPending(const math::GeoPoint& p,
                                           api::ConnectivityService* service) {
  // The distance runs from the point of the request, not from the last camera, so small steps add
  // up: at 2 m the request stays, at 4 m it is replaced.
  if (pending_ != nullptr &&
      math::ChordDistance({p.lng, p.lat, 0}, {pending_lng_, pending_lat_, 0}) > kPendingRadius) {
    pending_.reset();
  }
  if (pending_ == nullptr) {
    pending_lng_ = p.lng;
    pending_lat_ = p.lat;
    pending_ = std::make_unique<AreaConnectivity>(p);
  }
  switch (pending_->state()) {
    case AreaConnectivity::kNew:
      if (service != nullptr) service->Request(pending_.get());
      break;
    // An entry already under this key keeps its rect but has its request replaced by the finished
    // one. pending_ is null afterwards, so Status and Nearest go by areas_ alone.
    case AreaConnectivity::kComplete: {
      const std::string key = pending_->AreaKey();
      EntryFor(key, pending_->Rect())->second.area = std::move(pending_);
      break;
    }
    // Accepted requests wait here, and so do failed ones: a failure is not retried until the
    // camera leaves the radius.
    default:
      break;
  }
}

std::map<std::string, AreaConnectivityStore::AreaEntry>::iterator AreaConnectivityStore::EntryFor(
    const std::string& key, const AreaRect& rect) {
  auto it = areas_.find(key);
  if (it == areas_.end()) {
    AreaEntry entry;
    entry.rect = rect;
    entry.area = std::make_unique<AreaConnectivity>(key);
    it = areas_.emplace(key, std::move(entry)).first;
  }
  return it;
}

// Marks what can be reached from the root through wanted areas, then erases the unmarked. If
// generation_ is 1 and Neighbours has stamped "east" with 1, the walk raises generation_ to 2,
// looks for stamp 1 and marks entries with 2.
void AreaConnectivityStore::Refresh(AreaEntry* start, const std::string& start_key,
                                    api::ConnectivityService* service) {
  // The root needs a stamp as well, or it would fail the test in the loop and be evicted.
  wanted_[start_key] = generation_;
  ++generation_;
  const uint32_t stamp = generation_ - 1;
  const int32_t mark = static_cast<int32_t>(generation_);
  // Map keys and entries stay put while the walk only inserts.
  std::vector<std::pair<const std::string*, AreaEntry*>> stack{{&start_key, start}};
  while (!stack.empty()) {
    const auto [key, n] = stack.back();
    stack.pop_back();
    if (n->mark == mark) continue;
    const auto w = wanted_.find(*key);
    if (w == wanted_.end() || w->second != stamp) continue;
    n->mark = mark;
    const AreaConnectivity::State state = n->area->state();
    if (state == AreaConnectivity::kComplete) {
      for (uint32_t j = 0; j < n->area->ContinuationCount(); ++j) {
        const auto c = n->area->Continuation(j);
        // Makes an entry for a continuation whether it is wanted or not; one without a current
        // stamp is skipped when popped, never requested, and erased below.
        const auto it = EntryFor(c.first, c.second);
        if (it->second.mark != mark) stack.emplace_back(&it->first, &it->second);
      }
    } else if (state == AreaConnectivity::kNew && service != nullptr) {
      service->Request(n->area.get());
    }
  }
  for (auto it = areas_.begin(); it != areas_.end();) {
    if (it->second.mark != mark) {
      it = areas_.erase(it);
    } else {
      ++it;
    }
  }
  // Older stamps can never match again.
  for (auto it = wanted_.begin(); it != wanted_.end();) {
    it = it->second < generation_ ? wanted_.erase(it) : std::next(it);
  }
}

// A location request that is new or in flight makes the result kLoading, even for photos known
// elsewhere. After that an interior hit in a completed area wins, then a completed area covering
// the position means kUnavailable, and an unanswered area covering it comes last.
int AreaConnectivityStore::Status(const PhotoNode& node) {
  base::MutexLock lock(&mutex_);
  const double lng = node.position.lng, lat = node.position.lat;
  if (pending_ != nullptr) {
    const AreaConnectivity::State s = pending_->state();
    if (s == AreaConnectivity::kNew || s == AreaConnectivity::kAccepted) return kLoading;
    // This answer arrived after the last Update and is not in areas_ yet, so it is consulted
    // separately.
    if (s == AreaConnectivity::kComplete && pending_->Rect().Contains(lng, lat)) {
      const uint32_t v = pending_->FindVertex(node.id);
      return v != AreaConnectivity::kNotFound && pending_->IsInterior(v) ? kKnown : kUnavailable;
    }
  }
  if (areas_.empty()) return kLoading;
  bool loading = false;
  for (const auto& [key, entry] : areas_) {
    const AreaConnectivity::State s = entry.area->state();
    if (s == AreaConnectivity::kComplete) {
      const uint32_t v = entry.area->FindVertex(node.id);
      if (v != AreaConnectivity::kNotFound && entry.area->IsInterior(v)) return kKnown;
    } else if ((s == AreaConnectivity::kNew || s == AreaConnectivity::kAccepted) &&
               entry.rect.Contains(lng, lat)) {
      loading = true;
    }
  }
  for (const auto& [key, entry] : areas_) {
    if (entry.area->state() == AreaConnectivity::kComplete && entry.rect.Contains(lng, lat)) {
      return kUnavailable;
    }
  }
  return loading ? kLoading : kUnavailable;
}

// Interior neighbours are appended directly; boundary ones are looked up by id in the completed
// areas. A photo that is interior to several areas can be appended more than once.
bool AreaConnectivityStore::Neighbours(const api::PhotoId& id, std::vector<PhotoNode>* out) {
  base::MutexLock lock(&mutex_);
  std::vector<PhotoNode> boundary;
  for (const auto& [key, entry] : areas_) {
    const AreaConnectivity& area = *entry.area;
    if (area.state() != AreaConnectivity::kComplete) continue;
    const uint32_t i = area.FindVertex(id);
    if (i == AreaConnectivity::kNotFound || !area.IsInterior(i)) continue;
    for (const uint32_t k : area.NeighbourIndices(i)) {
      // An index beyond the answer's vertices names nothing.
      if (k >= area.VertexCount()) continue;
      (area.IsInterior(k) ? out : &boundary)->push_back(area.VertexNode(k));
    }
  }
  bool incomplete = false;
  for (const PhotoNode& b : boundary) {
    bool found = false;
    for (const auto& [key, entry] : areas_) {
      const AreaConnectivity& area = *entry.area;
      if (area.state() != AreaConnectivity::kComplete) continue;
      if (entry.rect.Contains(b.position.lng, b.position.lat)) {
        // The next Refresh looks for exactly this generation_ value. Here the area already covers
        // the photo and is kept; in the other branch the stamp gets the continuation's area
        // loaded.
        wanted_[area.AreaKey()] = generation_;
      } else {
        for (uint32_t j = 0; j < area.ContinuationCount(); ++j) {
          const auto c = area.Continuation(j);
          if (c.second.Contains(b.position.lng, b.position.lat)) {
            wanted_[c.first] = generation_;
            break;
          }
        }
      }
      const uint32_t v = area.FindVertex(b.id);
      if (v != AreaConnectivity::kNotFound && area.IsInterior(v)) {
        out->push_back(area.VertexNode(v));
        found = true;
      }
    }
    if (!found) incomplete = true;
  }
  return incomplete;
}

// Searches the completed areas covering the point, boundary vertices included. A failed location
// request gives the empty node too, until Update replaces it.
PhotoNode AreaConnectivityStore::Nearest(const math::GeoPoint& point) {
  base::MutexLock lock(&mutex_);
  PhotoNode best;
  if (pending_ != nullptr && pending_->state() != AreaConnectivity::kComplete) return best;
  double best_distance = 0;
  bool any = false;
  for (const auto& [key, entry] : areas_) {
    const AreaConnectivity& area = *entry.area;
    if (area.state() != AreaConnectivity::kComplete ||
        !entry.rect.Contains(point.lng, point.lat)) {
      continue;
    }
    for (uint32_t i = 0; i < area.VertexCount(); ++i) {
      PhotoNode node = area.VertexNode(i);
      const double d = math::ChordDistance(node.position, point);
      if (!any || d < best_distance) {
        best = std::move(node);
        best_distance = d;
        any = true;
      }
    }
  }
  return best;
}

std::vector<std::string> AreaConnectivityStore::AreaKeys() {
  base::MutexLock lock(&mutex_);
  std::vector<std::string> keys;
  for (const auto& [key, entry] : areas_) keys.push_back(key);
  return keys;
}

}  // namespace swipe
}  // namespace vzd_photo
