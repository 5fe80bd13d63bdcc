/*
 * Builds a graph of photos around a centre from the connectivity store, draws it as rails with
 * discs at the photos, and finds the rail near a screen point. Update fills nodes and edges under
 * one lock, and drawing and both searches read them under the same lock. All three shift the
 * stored positions by one camera-dependent offset, so a click meets the rail where it is seen.
 */
#include "render/photo/overlay/rail_graph.h"

#include <GLES2/gl2.h>

#include <cmath>
#include <functional>
#include <queue>

namespace vzd_photo {
namespace overlay {
namespace {

using math::Vector2;
using math::Vector3;
using math::Vector4;

constexpr float kQuad[] = {0, 1, 0, 0, 0, 0, 0.5f, 1, 1, 0.5f, 0, 1, 1, 1, 0, 1, 0, 0};
constexpr float kFill[] = {31 / 255.0f, 180 / 255.0f, 250 / 255.0f, 192 / 255.0f};
constexpr float kShadow[] = {32 / 255.0f, 32 / 255.0f, 32 / 255.0f, 64 / 255.0f};
constexpr double kRadToDeg = 180 / 3.141592653589793;
// Locate looks for a rail near this screen point within this distance.
constexpr Vector2 kLocatePoint{0, -0.5};
constexpr double kLocateDistance = 5.0;

math::GeoPoint Plus(const math::GeoPoint& a, const math::GeoPoint& b) {
  return {a.lng + b.lng, a.lat + b.lat, a.alt + b.alt};
}

// Clamps t to the segment: for a = (0, 0, 0), b = (4, 0, 0), p = (5, 3, 0) it is 20 / 16 = 1.25,
// cut to 1, giving b. A zero-length segment returns a before the division.
Vector3 NearestOnSegment(const Vector3& a, const Vector3& b, const Vector3& p) {
  const Vector3 ab = math::Subtract(b, a);
  const double ab2 = math::Dot(ab, ab);
  if (ab2 == 0) return a;
  const double t = std::min(std::max(math::Dot(math::Subtract(p, a), ab) / ab2, 0.0), 1.0);
  return math::Add(a, math::Scale(ab, t));
}

Vector2 NearestOnSegment(const Vector2& a, const Vector2& b, const Vector2& p) {
  const Vector3 q = NearestOnSegment(Vector3{a.x, a.y, 0}, Vector3{b.x, b.y, 0}, Vector3{p.x, p.y, 0});
  return {q.x, q.y};
}

double Distance(const Vector2& a, const Vector2& b) { return std::hypot(a.x - b.x, a.y - b.y); }

Vector4 ToClip(const math::Matrix4& m, const Vector3& p) { return math::Transform(m, {p.x, p.y, p.z, 1}); }

// A clipped, visible segment on screen.
struct ScreenSegment {
  Vector3 a, b;  // world
  Vector2 sa, sb;
};

// False leaves out untouched. The divide by w must follow the clipping, which keeps w
// non-negative; a point behind the eye would otherwise be mirrored. Only sa and sb are clipped, a
// and b stay whole.
bool Project(const math::CameraView& camera, const Vector3& a, const Vector3& b, ScreenSegment* out) {
  Vector4 p = ToClip(camera.view_projection(), a), q = ToClip(camera.view_projection(), b);
  if (!ClipSegment(&p, &q)) return false;
  out->a = a;
  out->b = b;
  out->sa = {p.x / p.w, p.y / p.w};
  out->sb = {q.x / q.w, q.y / q.w};
  return true;
}

std::array<float, 16> Floats(const math::Matrix4& m) { return math::ToFloats(m); }

}  // namespace

// Clips in homogeneous coordinates against left, right, bottom, top and near in turn; there is no
// far plane, so distant rails stay. Both ends change in place. With p = (3, 0, 0, 1) and q = (0,
// 0, 0, 1) the right plane gives fo = 2, fi = -1, t = 2/3 and moves p to x = 1.
bool ClipSegment(Vector4* p, Vector4* q) {
  auto component = [](const Vector4& v, int k) { return k == 0 ? v.x : k == 1 ? v.y : v.z; };
  const int axes[] = {0, 0, 1, 1, 2};
  const int signs[] = {-1, 1, -1, 1, -1};
  for (int i = 0; i < 5; ++i) {
    const int k = axes[i];
    const double s = signs[i];
    const bool p_out = s * component(*p, k) > p->w;
    const bool q_out = s * component(*q, k) > q->w;
    if (p_out && q_out) return false;
    if (!p_out && !q_out) continue;
    Vector4* out = p_out ? p : q;
    const Vector4& in = p_out ? *q : *p;
    const double fo = s * component(*out, k) - out->w;
    const double fi = s * component(in, k) - in.w;
    const double t = fo / (fo - fi);
    out->x += (in.x - out->x) * t;
    out->y += (in.y - out->y) * t;
    out->z += (in.z - out->z) * t;
    out->w += (in.w - out->w) * t;
  }
  return true;
}

math::GeoPoint RailOffset(const math::CameraView& camera, double height) {
  const math::GeoPoint ahead =
      math::ToGeo(math::Add(camera.eye(), math::Scale(camera.forward(), height)));
  const math::GeoPoint here = math::FromLocation(camera.camera().location());
  return {ahead.lng - here.lng, ahead.lat - here.lat, -0.875 * height};
}

// Takes the heading in the level frame at `from`, then turns a frame with tilt 0 to that heading,
// so that the target lies in its y-z plane and one atan2 gives the tilt. A target due east has
// level.y = 0 and heading 90, one due west -90.
std::pair<double, double> HeadingAndTilt(const math::GeoPoint& from, const math::GeoPoint& to) {
  const Vector3 target = math::ToWorld(to);
  const Vector3 level = math::TransformPoint(math::Pose::Level(from).world_to_local, target);
  const double heading = std::atan2(level.x, level.y) * kRadToDeg;
  math::Pose pose;
  pose.position = from;
  pose.heading = heading;
  pose.tilt = 0;
  pose.Update();
  const Vector3 local = math::TransformPoint(pose.world_to_local, target);
  return {heading, std::atan2(local.z, local.y) * kRadToDeg};
}

// Drawing.

RailRenderer::RailRenderer() {
  disc_vertices_ = {0, 0, 1};
  // 65 rim points, the last at the first one's angle to close the fan; with the centre that makes
  // the 66 vertices Draw asks for.
  for (int k = 0; k <= 64; ++k) {
    const double a = 2 * 3.141592653589793 * k / 64;
    disc_vertices_.insert(disc_vertices_.end(),
                          {static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a)), 0});
  }
}

void RailRenderer::OnSurfaceCreated() {
  quad_buffer_.reset();
  disc_buffer_.reset();
}

void RailRenderer::Draw(vzd_photo_glsl::AntialiasFillShader* shader, const math::CameraView& camera,
                        float opacity, float width) {
  if (quad_buffer_ == nullptr) {
    quad_buffer_ = std::make_unique<carmo_shared_glsl::VertexBuffer<float, 3>>(GL_ARRAY_BUFFER);
    quad_buffer_->Upload(kQuad, sizeof(kQuad));
  }
  if (disc_buffer_ == nullptr) {
    disc_buffer_ = std::make_unique<carmo_shared_glsl::VertexBuffer<float, 3>>(GL_ARRAY_BUFFER);
    disc_buffer_->Upload(disc_vertices_.data(), disc_vertices_.size() * sizeof(float));
  }
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  // Every fragment gets depth 0, and GL_LESS lets none pass where 0 is already stored. A pixel is
  // thus covered at most once where rails and discs overlap, and what is drawn first wins, so fill
  // must come before shadow. The depth buffer has to start above 0.
  glDepthRangef(0, 0);
  glDepthMask(GL_TRUE);

  const Vector3 eye = camera.eye(), forward = camera.forward();
  const math::GeoPoint offset = RailOffset(camera, height);

  std::vector<math::Matrix4> rails, discs;
  for (const auto& [i, j] : edges) {
    const math::GeoPoint a = Plus(positions[static_cast<size_t>(i)], offset);
    const math::GeoPoint b = Plus(positions[static_cast<size_t>(j)], offset);
    const Vector3 wa = math::ToWorld(a), wb = math::ToWorld(b);
    Vector4 p = ToClip(camera.view_projection(), wa), q = ToClip(camera.view_projection(), wb);
    if (!ClipSegment(&p, &q)) continue;
    const auto [heading, tilt] = HeadingAndTilt(a, b);
    math::Pose pose;
    pose.position = a;
    pose.heading = heading;
    pose.tilt = tilt;
    pose.Update();
    const math::LocalView view(camera, pose);
    math::Matrix4 m = view.local_to_clip();
    // The scaling acts on the vertex first, then the shift: a width of 0.5 takes x from 0..1 to
    // 0..0.5 and then to -0.25..0.25, centred on the line from a to b.
    math::Translate(-width / 2.0, 0, 0, &m);
    math::ScaleColumns(width, math::Length(math::Subtract(wa, wb)), 1, &m);
    rails.push_back(m);
  }
  for (const math::GeoPoint& position : positions) {
    const math::GeoPoint n = Plus(position, offset);
    if (math::Dot(math::Subtract(math::ToWorld(n), eye), forward) < 0) continue;
    const math::Pose pose = math::Pose::Level(n);
    const math::LocalView view(camera, pose);
    math::Matrix4 m = view.local_to_clip();
    math::ScaleColumns(width / 2.0, width / 2.0, 1, &m);
    discs.push_back(m);
  }

  auto draw_all = [&](const std::vector<math::Matrix4>& ms, const carmo_shared_glsl::VertexBuffer<float, 3>& buffer,
                      GLenum mode, int count, bool shadow) {
    buffer.Bind();
    shader->b.Pointer(3, GL_FLOAT, false, 0, nullptr, true);
    for (math::Matrix4 m : ms) {
      // m is a copy, so the shift stays out of the lists. For a level shape it adds 0.125 to the
      // 0.875 of RailOffset, putting the shadow a full height below the photo: 2.45 + 0.35 = 2.8.
      if (shadow) math::Translate(0, 0, -0.125 * height, &m);
      const auto f = Floats(m);
      shader->a.SetMatrix4(f.data(), f.size());
      glDrawArrays(mode, 0, count);
    }
  };
  for (const float e : {1.0f, 0.0f}) {
    shader->e.Set1f(e);
    shader->d.Set4f(kFill[0], kFill[1], kFill[2], kFill[3] * opacity);
    shader->f.Set1f(1.0f);
    draw_all(rails, *quad_buffer_, GL_TRIANGLE_STRIP, 6, false);
    draw_all(discs, *disc_buffer_, GL_TRIANGLE_FAN, 66, false);
    shader->d.Set4f(kShadow[0], kShadow[1], kShadow[2], kShadow[3] * opacity);
    shader->f.Set1f(3.0f);
    draw_all(rails, *quad_buffer_, GL_TRIANGLE_STRIP, 6, true);
    draw_all(discs, *disc_buffer_, GL_TRIANGLE_FAN, 66, true);
  }
  shader->b.Enable(false);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// The graph.

RailGraph::RailGraph(swipe::AreaConnectivityStore* store, int32_t max_nodes)
    : store_(store), max_nodes_(max_nodes) {}

// An invalid centre keeps the previous graph. Nodes and edges change under one lock because the
// edges hold indices into the node list.
void RailGraph::Update(const PhotoNode& centre) {
  if (!centre.IsValid()) return;
  base::MutexLock lock(&mutex_);
  RebuildNodes(centre);
  RebuildEdges();
}

// Shortest-path search from the centre, so nodes come out by path length until max_nodes_ is
// reached. A photo can be queued several times: with centre to B 10, centre to C 4 and C to B 5, B
// waits at 10 and 9, is taken at 9, and the 10 is skipped through index_.
void RailGraph::RebuildNodes(const PhotoNode& centre) {
  nodes_.clear();
  index_.clear();
  complete_ = false;
  bool missing = false;
  struct Entry {
    double distance;
    uint64_t order;  // ties pop in push order
    PhotoNode node;
    bool operator>(const Entry& o) const {
      return distance != o.distance ? distance > o.distance : order > o.order;
    }
  };
  std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> heap;
  uint64_t order = 0;
  heap.push({0.0, order++, centre});
  std::vector<PhotoNode> neighbours;
  while (!heap.empty() && static_cast<int32_t>(nodes_.size()) < max_nodes_) {
    const Entry top = heap.top();
    heap.pop();
    if (index_.count(top.node.id) != 0) continue;
    index_.emplace(top.node.id, static_cast<int32_t>(nodes_.size()));
    nodes_.push_back(top.node);
    neighbours.clear();
    // Neighbours stands left of || so that it still runs, and fills the list, once missing is
    // true.
    missing = store_->Neighbours(top.node.id, &neighbours) || missing;
    for (const PhotoNode& n : neighbours) {
      if (index_.count(n.id) != 0) continue;
      heap.push({top.distance + math::ChordDistance(top.node.position, n.position), order++, n});
    }
  }
  if (nodes_.size() == 1) {
    nodes_.clear();
    index_.clear();
  }
  // Stopping at max_nodes_ does not count as incomplete.
  complete_ = !missing && store_->Status(centre) != swipe::AreaConnectivityStore::kLoading;
}

// Needs the index_ that RebuildNodes has just filled. positions[i] belongs to nodes_[i].
// Neighbours outside the graph get no edge, and a link that both photos list appears twice, as (i,
// j) and (j, i).
void RailGraph::RebuildEdges() {
  rails_.edges.clear();
  rails_.positions.clear();
  std::vector<PhotoNode> neighbours;
  for (size_t i = 0; i < nodes_.size(); ++i) {
    rails_.positions.push_back(nodes_[i].position);
    neighbours.clear();
    store_->Neighbours(nodes_[i].id, &neighbours);
    for (const PhotoNode& n : neighbours) {
      const auto it = index_.find(n.id);
      if (it != index_.end()) rails_.edges.emplace_back(static_cast<int32_t>(i), it->second);
    }
  }
}

// An empty graph that is still incomplete answers true, since nothing speaks against the node yet;
// empty and complete answers false.
bool RailGraph::Contains(const PhotoNode& node) {
  base::MutexLock lock(&mutex_);
  if (nodes_.empty() && !complete_) return true;
  return index_.count(node.id) != 0;
}

// False only when a complete, non-empty graph lacks the node and the node's area is not loading.
bool RailGraph::Covers(const PhotoNode& node) {
  base::MutexLock lock(&mutex_);
  if (nodes_.empty() || !complete_) return true;
  if (index_.count(node.id) != 0) return true;
  return store_->Status(node) == swipe::AreaConnectivityStore::kLoading;
}

void RailGraph::Draw(vzd_photo_glsl::AntialiasFillShader* shader, const math::CameraView& camera,
                     float opacity, float width) {
  base::MutexLock lock(&mutex_);
  rails_.Draw(shader, camera, opacity, width);
}

void RailGraph::OnSurfaceCreated() {
  base::MutexLock lock(&mutex_);
  rails_.OnSurfaceCreated();
}

// Returns the first edge that passes, not the closest. max_distance applies to the rail's point
// nearest the eye, not to the clicked one, and max_screen_distance is in normalized device
// coordinates. The direction is a unit vector from second's end to first's.
bool RailGraph::PickEdge(const math::CameraView& camera, const Vector2& ndc,
                         double max_screen_distance, double max_distance, PhotoNode* first,
                         PhotoNode* second, Vector2* direction) {
  base::MutexLock lock(&mutex_);
  const math::GeoPoint offset = RailOffset(camera, rails_.height);
  for (const auto& [i, j] : rails_.edges) {
    const Vector3 a = math::ToWorld(Plus(rails_.positions[static_cast<size_t>(i)], offset));
    const Vector3 b = math::ToWorld(Plus(rails_.positions[static_cast<size_t>(j)], offset));
    const Vector3 q = NearestOnSegment(a, b, camera.eye());
    if (!(math::Length(math::Subtract(q, camera.eye())) < max_distance)) continue;
    ScreenSegment s;
    if (!Project(camera, a, b, &s)) continue;
    const Vector2 p = NearestOnSegment(s.sa, s.sb, ndc);
    if (!(Distance(ndc, p) < max_screen_distance)) continue;
    if (first != nullptr) *first = nodes_[static_cast<size_t>(i)];
    if (second != nullptr) *second = nodes_[static_cast<size_t>(j)];
    if (direction != nullptr) {
      const Vector3 d = math::Normalize({s.sa.x - s.sb.x, s.sa.y - s.sb.y, 0});
      *direction = {d.x, d.y};
    }
    return true;
  }
  return false;
}

// Picks the rail with the smallest squared screen distance to kLocatePoint, which has to be below
// 1. point and end are written only when a rail qualifies, and must not be null.
bool RailGraph::Locate(const math::CameraView& camera, Vector2* point, Vector2* end) {
  base::MutexLock lock(&mutex_);
  const math::GeoPoint offset = RailOffset(camera, rails_.height);
  double best = 1.0;
  bool found = false;
  for (const auto& [i, j] : rails_.edges) {
    const Vector3 a = math::ToWorld(Plus(rails_.positions[static_cast<size_t>(i)], offset));
    const Vector3 b = math::ToWorld(Plus(rails_.positions[static_cast<size_t>(j)], offset));
    const Vector3 q = NearestOnSegment(a, b, camera.eye());
    if (!(math::Length(math::Subtract(q, camera.eye())) <= kLocateDistance)) continue;
    ScreenSegment s;
    if (!Project(camera, a, b, &s)) continue;
    const Vector2 p = NearestOnSegment(s.sa, s.sb, kLocatePoint);
    const double dx = kLocatePoint.x - p.x, dy = kLocatePoint.y - p.y;
    const double d = dx * dx + dy * dy;
    // The same rail listed the other way round scores the same up to rounding; the margin keeps
    // the first one, so end does not flip.
    if (!(d < std::max(best - 1e-6, 0.0))) continue;
    *point = p;
    // A point inside the rail gives sa as the end: for sa = (0, 0) and sb = (1, -0.25) the nearest
    // point is about (0.12, -0.03). Only a point at sa itself gives sb.
    const bool at_start = std::fabs(p.x - s.sa.x) <= 1e-6 && std::fabs(p.y - s.sa.y) <= 1e-6;
    *end = at_start ? s.sb : s.sa;
    best = d;
    found = true;
  }
  return found;
}

std::vector<PhotoNode> RailGraph::nodes() {
  base::MutexLock lock(&mutex_);
  return nodes_;
}

bool RailGraph::complete() {
  base::MutexLock lock(&mutex_);
  return complete_;
}

std::vector<std::pair<int32_t, int32_t>> RailGraph::edges() {
  base::MutexLock lock(&mutex_);
  return rails_.edges;
}

// Names the end nearer the primary photo and a view from there along the rail to the far end. On
// equal distances second counts as near.
api::ClickResult RailClickResult(const PhotoNode& first, const PhotoNode& second,
                                 const math::GeoPoint& primary) {
  const Vector3 p = math::ToWorld(primary);
  const double d1 = math::Length(math::Subtract(math::ToWorld(first.position), p));
  const double d2 = math::Length(math::Subtract(math::ToWorld(second.position), p));
  const PhotoNode& near = d1 < d2 ? first : second;
  const PhotoNode& far = d1 < d2 ? second : first;
  const auto [heading, tilt] = HeadingAndTilt(near.position, far.position);
  api::ClickResult result;
  result.set_type(api::ClickResult::RAIL);
  *result.mutable_photo_id() = near.id;
  result.mutable_camera()->mutable_rotation()->set_heading_degrees(math::ToFloat(heading));
  result.mutable_camera()->mutable_rotation()->set_tilt_degrees(math::ToFloat(tilt));
  return result;
}

}  // namespace overlay
}  // namespace vzd_photo
