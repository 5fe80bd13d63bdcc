/*
 * Moves the camera along the links between photos during a drag and plans the glide that settles
 * on a photo after release. The calls share one SwipeState: dragStarted sets the first photo and
 * the metres per screen unit, dragMoved advances along the link and smooths a velocity, dragEnded
 * turns that velocity into a target, a decay and a duration, and dragThrow gives the camera at
 * fraction u of the glide. Both phases walk the graph through Advance, which lets NextPhoto choose
 * the links.
 */
#include "render/photo/swipe/swipe_impl.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace vzd_photo {
namespace swipe {
namespace {

using math::Add;
using math::Dot;
using math::Length;
using math::Normalize;
using math::Scale;
using math::Subtract;
using math::Vector3;

constexpr double kCos10 = 0.9848077538938695;
constexpr double kCos60 = 0.499999974763217;
// Has to stay above kStopSpeed, or the logarithm in dragEnded would give no positive duration. At
// this floor the first estimate is ln(0.825 / 0.55) / 3, about 0.135 s.
constexpr double kMinSpeed = 0.825;
constexpr double kStopSpeed = 0.55;
constexpr double kMaxMetresPerUnit = 12.0;
// A glide planned from a wild velocity could cross links without end; no
// walk along the graph takes more steps than this.
constexpr int kMaxLinkSteps = 256;

Vector3 Cross(const Vector3& a, const Vector3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

bool HasPosition(const pano::Metadata& photo) {
  return photo.pose().position.alt > -math::kEarthRadius;
}

PhotoNode NodeOf(const pano::Metadata& photo) {
  PhotoNode node;
  node.position = photo.pose().position;
  node.id = photo.description().id();
  return node;
}

bool SameLink(const PhotoSegment& a, const PhotoSegment& b) {
  return (a.a == b.a && a.b == b.b) || (a.a == b.b && a.b == b.a);
}

}  // namespace

SwipeImpl::SwipeImpl(AreaConnectivityStore* store, PrimaryPhotoProvider* provider,
                     const pano::Clock* clock)
    : store_(store), provider_(provider), clock_(clock), state_(std::make_unique<SwipeState>()) {}

// Prefers the nearest photo within 10 degrees of d, otherwise the best aligned one within 60. Of a
// photo 5 m away at 5 degrees and one 10 m away at 0 degrees, the first wins. The empty node means
// there is no link that way.
PhotoNode SwipeImpl::NextPhoto(const PhotoNode& from, const Vector3& d) {
  std::vector<PhotoNode> neighbours;
  // Besides filling the list, this call stamps the areas of boundary neighbours, so the next
  // Update can request them.
  store_->Neighbours(from.id, &neighbours);
  const Vector3 dir = Normalize(d);
  const Vector3 p = math::ToWorld(from.position);
  const PhotoNode* best_near = nullptr;
  const PhotoNode* best_aligned = nullptr;
  double min_distance = std::numeric_limits<double>::infinity();
  double max_cos = kCos60;
  for (const PhotoNode& n : neighbours) {
    const Vector3 q = math::ToWorld({n.position.lng, n.position.lat, from.position.alt});
    const Vector3 to = Subtract(q, p);
    const double length = Length(to);
    const double c = Dot(dir, to) / length;
    if (c > kCos10 && length < min_distance) {
      best_near = &n;
      min_distance = length;
    }
    if (c > max_cos) {
      best_aligned = &n;
      max_cos = c;
    }
  }
  if (best_near != nullptr) return *best_near;
  if (best_aligned != nullptr) return *best_aligned;
  return PhotoNode();
}

// Carries p by d along the graph and updates state_->segment on the way. On return d holds the
// travel not spent: zero when the walk ends within a link, the remainder when it stops at a photo
// with no onward link.
void SwipeImpl::Advance(Vector3* p, Vector3* d) {
  PhotoSegment& seg = state_->segment;
  for (int step = 0; step < kMaxLinkSteps; ++step) {
    Vector3 aw = math::ToWorld(seg.a.position);
    if (!seg.b.IsValid()) {
      const PhotoNode n = NextPhoto(seg.a, *d);
      if (n.IsValid()) {
        seg.b = n;
      } else {
        seg.b = PhotoNode();
        seg.progress = 0;
      }
    }
    Vector3 bw = seg.b.IsValid() ? math::ToWorld(seg.b.position) : aw;
    Vector3 ab = Subtract(bw, aw);
    const Vector3 from_a = Subtract(aw, *p);
    // Once p has left a, motion against the link swaps its ends, so that the steps below deal with
    // travel toward b. Progress is mirrored to match: 0.3 becomes 0.7.
    if (Dot(from_a, from_a) > 0 && Dot(*d, ab) < 0) {
      std::swap(seg.a, seg.b);
      seg.progress = 1 - seg.progress;
      ab = Scale(ab, -1);
      std::swap(aw, bw);
    }
    // Fraction of the link that p + d reaches when projected onto it. Without a b, ab is zero; the
    // small term keeps the division defined, s is 0 and p stays at a.
    const double s = Dot(Subtract(Add(*p, *d), aw), ab) / (Dot(ab, ab) + 1e-9);
    if (s < 1) {
      const double t = std::max(s, 0.0);
      *p = Add(aw, Scale(ab, t));
      *d = Vector3();
      seg.progress = math::ToFloat(t);
      return;
    }
    const double m = Length(*d);
    if (m > 0) {
      const Vector3 u = Scale(*d, 1 / m);
      const Vector3 e = Normalize(ab);
      // Reaching b costs the distance left divided by the cosine between motion and link. With 1 m
      // left and a 3 m step at 60 degrees, 1 / 0.5 = 2 m are spent and 1 m remains.
      const double remaining = std::max(m - Length(Subtract(*p, bw)) / (Dot(u, e) + 1e-9), 0.0);
      *d = Scale(u, remaining);
    } else {
      *d = Vector3();
    }
    *p = bw;
    const PhotoNode n = NextPhoto(seg.b, *d);
    if (!n.IsValid()) return;
    seg.a = seg.b;
    seg.b = n;
    seg.progress = math::ToFloat(s);
  }
}

// Measures the ground covered by one device unit, halfway between the horizon and the bottom edge.
// With the horizon at 0, y0 is -0.5 and the samples lie at -0.55 and -0.45, hence the division by
// 0.1. After an early return both rates are 0 and a drag advances by nothing.
void SwipeImpl::MetresPerUnit(const pano::Metadata& photo,
                              const carmo_shared::geom::Camera& camera) {
  state_->metres_x = state_->metres_y = 0;
  if (!HasPosition(photo)) return;
  const math::CameraView view(camera);
  const math::Pose pose = pano::FramePose(photo);
  const math::LocalView local(view, pose);
  const math::Matrix4& m = photo.pose().local_to_world;
  const double h = photo.camera_height();
  const Vector3 g = math::TransformPoint(m, {0, 0, -h});
  const Vector3 n = Normalize(Subtract(math::TransformPoint(m, {0, 0, 1 - h}), g));
  const math::Plane plane{n, -Dot(n, g)};
  const Vector3 f = Subtract(local.forward(), math::Project(local.forward(), local.level_up()));
  const Vector3 q = Add(local.eye(), f);
  const Vector3 device = math::TransformProjected(local.local_to_clip(), {q.x, q.y, q.z, 1});
  const double horizon = std::min(std::max(device.y, -1.0), 1.0);
  const double y0 = (horizon - 1) / 2;
  const Vector3 w1 = math::IntersectPlane(view, {0, y0 - 0.05}, plane);
  const Vector3 w2 = math::IntersectPlane(view, {0, y0 + 0.05}, plane);
  const Vector3 zero;
  auto is_zero = [&](const Vector3& v) { return v.x == zero.x && v.y == zero.y && v.z == zero.z; };
  if (is_zero(w1) || is_zero(w2)) return;
  state_->metres_y = std::min(Length(Subtract(w2, w1)) / 0.1, kMaxMetresPerUnit);
  const Vector3 mid = Scale(Add(w1, w2), 0.5);
  state_->metres_x = Length(Subtract(mid, view.eye())) *
                     std::tan(view.HorizontalFov() * 0.017453292519943295 / 2);
}

void SwipeImpl::UpdateVelocity(const Vector3& from, const Vector3& to) {
  const double dt = static_cast<double>(clock_->NowNanos() - state_->last_update) / 1e6;
  if (!(dt > 0)) return;
  const Vector3 v = Scale(Subtract(to, from), 1000 / dt);
  // The old velocity fades with a 32 ms time constant, whatever the event rate. After 16 ms its
  // weight is e^-0.5, about 0.61, and the new sample counts 0.39.
  const double w = std::exp(-dt * 0.03125);
  state_->velocity = Add(Scale(state_->velocity, w), Scale(v, 1 - w));
}

// Turns the heading step by step toward the direction of travel. In the first second after the
// reference time just the change from the reference angle counts, so a drag begun at an angle does
// not swing the view; by two seconds the whole angle does. A constant 40 degrees gives 0 at first
// and later 0.25 * 40 = 10 degrees per call.
void SwipeImpl::AutoTurn(math::CameraView* camera, bool gliding, double u) {
  SwipeState& st = *state_;
  if (Length(st.velocity) < 1e-6) return;
  const Vector3 f = camera->forward();
  const Vector3 up = Normalize(camera->eye());
  const Vector3 fh = Normalize(Subtract(f, Scale(up, Dot(f, up))));
  const Vector3 vn = Normalize(st.velocity);
  if (std::fabs(Dot(f, up)) > 0.9) return;
  Vector3 vh = Normalize(Subtract(vn, Scale(up, Dot(vn, up))));
  // Travel more than 135 degrees away from the view counts as moving backwards and is reversed:
  // 170 degrees becomes 10, so the camera does not turn round.
  if (Dot(vh, fh) < -0.7071067811865475) vh = Scale(vh, -1);
  const Vector3 c = Cross(vh, fh);
  const double sine = std::min(Length(c), 1.0) * (Dot(up, c) < 0 ? 1 : -1);
  const double a = std::asin(sine) * 180 / 3.141592653589793;
  const int64_t now = clock_->NowNanos();
  if (!st.turn_reference_set) {
    st.turn_reference_angle = a;
    st.turn_reference_set = true;
  } else if (std::fabs(a - st.turn_reference_angle) > 170) {
    st.turn_reference_angle = a;
    st.turn_reference_time = now;
  }
  const double w =
      math::Smoothstep(1.0, 2.0, static_cast<double>(now - st.turn_reference_time) / 1e9);
  double gain = 0.25;
  if (gliding) gain *= 1 - math::Smoothstep(0.8, 1.0, u);
  const double turn = gain * ((1 - w) * (a - st.turn_reference_angle) + w * a);
  camera->SetHeading(math::ToFloat(camera->heading() - turn));
}

void SwipeImpl::dragStarted(bool continuing, const api::RenderOptions& options,
                            const carmo_shared::geom::Camera& camera, double x, double y) {
  const std::shared_ptr<const pano::Metadata> primary = provider_->PrimaryPhoto(options);
  if (primary == nullptr) return;
  SwipeState& st = *state_;
  if (!continuing) {
    st.segment.a = NodeOf(*primary);
    st.segment.b = PhotoNode();
    st.segment.progress = 0;
    st.turn_reference_time = clock_->NowNanos();
    st.turn_reference_angle = 0;
    st.turn_reference_set = false;
  }
  st.dragging = true;
  const math::Vector2 ndc =
      math::CameraView(camera).ScreenToNdc(math::ToFloat(x), math::ToFloat(y));
  st.last_x = ndc.x;
  st.last_y = ndc.y;
  st.velocity = Vector3();
  MetresPerUnit(*primary, camera);
}

api::PhotoTransition SwipeImpl::dragMoved(const carmo_shared::geom::Camera& camera, double x,
                                          double y) {
  SwipeState& st = *state_;
  math::CameraView view(camera);
  const math::Vector2 p = view.ScreenToNdc(math::ToFloat(x), math::ToFloat(y));
  if (st.dragging) {
    const Vector3 a = math::TransformProjected(view.inverse_view_projection(),
                                               {st.last_x, st.last_y, st.last_y, 1});
    const Vector3 b = math::TransformProjected(view.inverse_view_projection(), {p.x, p.y, p.y, 1});
    // Old minus new, so the camera moves against the finger and the scene follows it. This
    // supplies the direction; the length comes from the screen step and the metres per unit.
    const Vector3 d = Subtract(a, b);
    const Vector3 up = Normalize(view.eye());
    const Vector3 dir = Normalize(Subtract(d, Scale(up, Dot(d, up) / Dot(up, up))));
    const double dx = p.x - st.last_x, dy = p.y - st.last_y;
    if (dx * dx + dy * dy > 1e-6) {
      Move(&view, Scale(dir, std::fabs(dx * st.metres_x) + std::fabs(dy * st.metres_y)));
    }
    st.last_x = p.x;
    st.last_y = p.y;
    AutoTurn(&view, false, 0);
  }
  // Comes after Move, because UpdateVelocity measures the time since the previous event.
  st.last_update = clock_->NowNanos();
  api::PhotoTransition transition;
  *transition.mutable_camera() = view.camera();
  return transition;
}

void SwipeImpl::Move(math::CameraView* camera, Vector3 d) {
  Vector3 p = camera->eye();
  const Vector3 old = p;
  const PhotoSegment before = state_->segment;
  Advance(&p, &d);
  camera->SetLocation(math::ToGeo(p));
  PhotoSegment& seg = state_->segment;
  // A drag event does not run past a photo: if the link changed, the camera returns to the photo
  // last crossed and b is cleared, so the next event chooses a link afresh.
  if (before.b.IsValid() && !SameLink(before, seg)) {
    seg.b = PhotoNode();
    seg.progress = 0;
    camera->SetLocation(seg.a.position);
    p = camera->eye();
  }
  UpdateVelocity(old, p);
}

api::PhotoTransition SwipeImpl::dragEnded(const api::RenderOptions& options,
                                          const carmo_shared::geom::Camera& camera) {
  SwipeState& st = *state_;
  const std::shared_ptr<const pano::Metadata> primary = provider_->PrimaryPhoto(options);
  const PhotoNode reference =
      primary != nullptr && HasPosition(*primary) ? NodeOf(*primary) : PhotoNode();
  const math::CameraView view(camera);
  st.dragging = false;
  // Advance changes the segment below, while dragThrow has to restart from the link as it was at
  // release.
  st.saved_segment = st.segment;
  const double speed = Length(st.velocity);
  st.speed = std::max(speed, kMinSpeed);
  st.glide_direction = speed > 1e-6 ? Scale(st.velocity, 1 / speed) : Vector3();
  st.k = 3.0;
  // Speed decays as e^(-k t) until kStopSpeed. From 5.5 with k 3 this takes ln(10) / 3 = 0.77 s
  // and covers (5.5 - 0.55) / 3 = 1.65 m.
  st.duration = -std::log(kStopSpeed / st.speed) / st.k;
  st.glide_start = view.eye();
  const double length = st.speed / st.k * (1 - std::exp(-st.k * st.duration));
  Vector3 d = Scale(st.glide_direction, length);
  Vector3 p = st.glide_start;
  Advance(&p, &d);
  const double rest = Length(d);
  const PhotoSegment& seg = st.segment;
  double over;
  if (!seg.b.IsValid()) {
    st.target = seg.a;
    over = rest;
  } else {
    const Vector3 aw = math::ToWorld(seg.a.position);
    const Vector3 ab = Subtract(math::ToWorld(seg.b.position), aw);
    const double ab2 = Dot(ab, ab);
    double s = ab2 != 0 ? Dot(Subtract(p, aw), ab) / ab2 : 0;
    // Favours leaving the primary photo: 5 percent of the link is enough to move on from it, and
    // between two other photos the nearer one wins.
    const double threshold = seg.a == reference ? 0.05 : seg.b == reference ? 0.95 : 0.5;
    if (s > threshold) {
      st.target = seg.b;
      // From here s counts from b: 0.9 becomes -0.1, which on a 10 m link is 1 m short, so over is
      // -1 when gliding along the link.
      s -= 1;
    } else {
      st.target = seg.a;
    }
    const double g = std::fabs(Dot(Normalize(ab), st.glide_direction));
    over = g > 1e-6 ? (s * std::sqrt(ab2) + rest) / g : 0;
  }
  const double need = length - over;
  st.snap = true;
  if (need > 0) {
    // Chooses the decay that covers need. For the 1.65 m glide ending 1 m short, need is 2.65, k
    // is 4.95 / 2.65 = 1.87 and the duration 1.23 s; that is between half and twice 0.77, so it is
    // used.
    st.k = (st.speed - kStopSpeed) / need;
    const double natural = -std::log(kStopSpeed / st.speed) / st.k;
    if (speed > 0 && 0.5 * st.duration < natural && natural < 2 * st.duration) {
      st.duration = natural;
      st.snap = false;
    } else {
      st.duration = std::max(st.duration, 0.875);
    }
  }
  st.target_position = math::ToWorld(st.target.position);
  const Vector3& dir = st.glide_direction;
  if (dir.x == 0 && dir.y == 0 && dir.z == 0) {
    st.glide_direction = Normalize(Subtract(st.target_position, st.glide_start));
  }
  api::PhotoTransition transition;
  *transition.mutable_camera() = view.camera();
  *transition.mutable_photo_id() = st.target.id;
  transition.set_transition(math::ToFloat(st.duration));
  return transition;
}

api::PhotoTransition SwipeImpl::dragThrow(const carmo_shared::geom::Camera& camera, double u) {
  SwipeState& st = *state_;
  // Before any release there is no glide plan (k 0).
  const double length = st.k > 0 ? st.speed / st.k * (1 - std::exp(-st.k * u * st.duration)) : 0;
  // Each frame is computed from the release state, not from the previous frame, so skipped frames
  // leave no error behind.
  st.segment = st.saved_segment;
  Vector3 p = st.glide_start;
  Vector3 d = Scale(st.glide_direction, length);
  Advance(&p, &d);
  // Both forms reach 1 at u = 1, closing the gap to the target. With snap the pull grows over the
  // whole glide, otherwise it acts in the last 30 percent.
  const double weight = st.snap ? 3 * u * u - 2 * u * u * u : math::Smoothstep(0.7, 1.0, u);
  Vector3 k = Scale(Subtract(st.target_position, p), weight);
  Advance(&p, &k);
  math::CameraView view(camera);
  view.SetLocation(math::ToGeo(p));
  AutoTurn(&view, true, u);
  st.last_update = clock_->NowNanos();
  api::PhotoTransition transition;
  *transition.mutable_camera() = view.camera();
  *transition.mutable_photo_id() = st.target.id;
  return transition;
}

}  // namespace swipe
}  // namespace vzd_photo
