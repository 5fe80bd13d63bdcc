#include "render/photo/overlay/overlay_renderer.h"

#include <GLES2/gl2.h>

#include <cmath>

namespace vzd_photo {
namespace overlay {
namespace {

constexpr float kArrowShape[] = {0,     0.55f, 1, 0.15f,  0.4f,  0, 0.15f, 0.5f, 0,
                                 0,     0.6f,  0, -0.15f, 0.5f,  0, -0.15f, 0.4f, 0,
                                 0,     0.5f,  0, 0.15f,  0.4f,  0, 0,      0.55f, 1};
constexpr float kArrowFill[] = {0.9f, 0.9f, 0.9f, 1.0f};
constexpr float kArrowShadow[] = {0, 0, 0, 0.6f};
constexpr int32_t kMaxRailNodes = 20;
constexpr double kRailPickScreen = 0.25;
constexpr double kRailPickNear = 10, kRailPickFar = 50;

PhotoNode PhotoNodeOf(const pano::Metadata& photo) {
  PhotoNode node;
  node.position = photo.pose().position;
  node.id = photo.description().id();
  return node;
}

PhotoNode ArrowNode(const api::NavArrow& arrow) {
  PhotoNode node;
  node.position = math::FromLocation(arrow.location());
  node.id = arrow.target();
  return node;
}

}  // namespace

PhotoFrame::PhotoFrame(const pano::Metadata& photo, const math::CameraView& camera)
    : pose(pano::FramePose(photo)), view(camera, pose) {}

bool ArrowModel(const api::NavArrow& arrow, const math::LocalView& view,
                const carmo_shared::geom::Location& camera, math::Matrix4* model) {
  if (!arrow.has_target() || (!arrow.has_location() && !arrow.has_bearing())) return false;
  const double d = arrow.has_bearing()
                       ? arrow.bearing()
                       : math::Bearing(camera.lat_degrees(), camera.lng_degrees(),
                                       arrow.location().lat_degrees(), arrow.location().lng_degrees());
  const math::Vector3 p = ArrowAnchor(view);
  math::SetTranslation(p.x, p.y, p.z, model);
  math::RotateZ((view.pose().heading - d) * math::kPi / 180, model);
  return true;
}

double ArrowHitDistance(const math::Matrix4& model, const math::ViewRay& ray) {
  math::Matrix4 inverse;
  if (!math::Invert(model, &inverse)) return -1;
  const math::Vector3 origin = math::TransformPoint(inverse, ray.origin);
  const math::Vector3 dir = math::TransformDirection(inverse, ray.direction);
  const math::Vector3 oc = math::Subtract(origin, {0, 0.6, 0});
  const double a = math::Dot(dir, dir);
  const double b = 2 * math::Dot(oc, dir);
  const double c = math::Dot(oc, oc) - 0.09;
  const double disc = b * b - 4 * a * c;
  if (!(disc >= 0) || a == 0) return -1;
  const double t1 = (-b - std::sqrt(disc)) / (2 * a);
  const double t2 = (-b + std::sqrt(disc)) / (2 * a);
  if (t1 >= 0) return t1 * t1 * a;
  if (t2 >= 0) return 0;
  return -1;
}

OverlayRenderer::OverlayRenderer(bool with_swipe, api::PlatformContext* platform_context,
                                 std::unique_ptr<swipe::PrimaryPhotoProvider> provider)
    : with_swipe_(with_swipe), platform_context_(platform_context), provider_(std::move(provider)) {
  if (with_swipe_) {
    store_ = std::make_unique<swipe::AreaConnectivityStore>();
    rail_graph_ = std::make_unique<RailGraph>(store_.get(), kMaxRailNodes);
    swipe_ = std::make_unique<swipe::SwipeImpl>(store_.get(), provider_.get());
  }
}

OverlayRenderer::~OverlayRenderer() {
  rail_graph_.reset();
  swipe_.reset();
}

void OverlayRenderer::OnSurfaceCreated(carmo_shared_glsl::Context* context) {
  fill_shader_ = std::make_unique<vzd_photo_glsl::AntialiasFillShader>(
      context, vzd_photo_glsl::AntialiasDefine(*context));
  text_shader_ = std::make_unique<vzd_photo_glsl::TextShader>(context);
  arrow_buffer_.reset();
  road_labels_.OnSurfaceCreated();
  route_arrow_.OnSurfaceCreated();
  if (rail_graph_ != nullptr) rail_graph_->OnSurfaceCreated();
}

void OverlayRenderer::SetRouteArrow(double a, double b) {
  route_arrow_.SetTurnAngle(math::ToFloat((a - b) * math::kPi / 180));
  route_arrow_.SetHeading(math::ToFloat(a * math::kPi / 180));
  route_arrow_active_ = true;
}

void OverlayRenderer::Render(const math::CameraView& camera, const api::RenderOptions& options) {
  const std::shared_ptr<const pano::Metadata> photo = provider_->PrimaryPhoto(options);
  if (photo == nullptr || fill_shader_ == nullptr) return;
  const PhotoFrame frame(*photo, camera);
  if (options.road_label_alpha() > 0 && !route_arrow_active_) {
    road_labels_.Update(*photo, platform_context_->getTextService());
    text_shader_->Use();
    road_labels_.Draw(text_shader_.get(), frame.view, options.road_label_alpha() * 0.9f);
  }
  bool in_graph = false;
  if (with_swipe_) {
    const math::GeoPoint here = math::FromLocation(camera.camera().location());
    store_->Update(here, platform_context_->getConnectivityService());
    if (options.rail_alpha() > 0) {
      const PhotoNode nearest = store_->Nearest(here);
      const PhotoNode centre = nearest.IsValid() ? nearest : PhotoNodeOf(*photo);
      rail_graph_->Update(centre);
      in_graph = rail_graph_->Contains(PhotoNodeOf(*photo));
      fill_shader_->Use();
      rail_graph_->Draw(fill_shader_.get(), camera, options.rail_alpha(), options.rail_width());
    }
  }
  if (options.nav_arrow_alpha() > 0) {
    fill_shader_->Use();
    DrawArrows(*photo, frame.view, camera, options.nav_arrow_alpha(),
               in_graph ? rail_graph_.get() : nullptr);
  }
  if (route_arrow_active_) {
    fill_shader_->Use();
    route_arrow_.Draw(fill_shader_.get(), frame.view);
  }
}

void OverlayRenderer::DrawArrows(const pano::Metadata& photo, const math::LocalView& view,
                                 const math::CameraView& camera, float opacity, RailGraph* rails) {
  if (arrow_buffer_ == nullptr) {
    arrow_buffer_ = std::make_unique<carmo_shared_glsl::VertexBuffer<float, 3>>(GL_ARRAY_BUFFER);
    arrow_buffer_->Upload(kArrowShape, sizeof(kArrowShape));
  }
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  fill_shader_->e.Set1f(0);
  fill_shader_->f.Set1f(1.0f);
  arrow_buffer_->Bind();
  fill_shader_->b.Pointer(3, GL_FLOAT, false, 0, nullptr, true);
  for (const api::NavArrow& arrow : photo.description().nav_arrows()) {
    math::Matrix4 model;
    if (!ArrowModel(arrow, view, camera.camera().location(), &model)) continue;
    if (rails != nullptr && rails->Covers(ArrowNode(arrow))) continue;
    for (const bool shadow : {true, false}) {
      math::Matrix4 m;
      math::Multiply(view.local_to_clip(), model, &m);
      math::Translate(0, 0, shadow ? -0.015 : 0.015, &m);
      const auto f = math::ToFloats(m);
      fill_shader_->a.SetMatrix4(f.data(), f.size());
      const float* colour = shadow ? kArrowShadow : kArrowFill;
      fill_shader_->d.Set4f(colour[0], colour[1], colour[2], colour[3] * opacity);
      glDrawArrays(GL_TRIANGLE_FAN, 0, 9);
    }
  }
  fill_shader_->b.Enable(false);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
}

api::PhotoId OverlayRenderer::PickArrow(const pano::Metadata& photo, const math::LocalView& view,
                                        const math::CameraView& camera, const math::ViewRay& ray,
                                        RailGraph* rails) {
  api::PhotoId best_id;
  double best = 0;
  for (const api::NavArrow& arrow : photo.description().nav_arrows()) {
    math::Matrix4 model;
    if (!ArrowModel(arrow, view, camera.camera().location(), &model)) continue;
    if (rails != nullptr && rails->Covers(ArrowNode(arrow))) continue;
    const double d = ArrowHitDistance(model, ray);
    if (d > best) {
      best = d;
      best_id = arrow.target();
    }
  }
  return best_id;
}

api::ClickResult OverlayRenderer::FindClickTarget(const carmo_shared::geom::Camera& camera_message,
                                                  float* out_x, float* out_y, int32_t target_mask,
                                                  const api::RenderOptions& options, float x,
                                                  float y) {
  api::ClickResult result;
  const std::shared_ptr<const pano::Metadata> photo = provider_->PrimaryPhoto(options);
  if (photo == nullptr) return result;
  const math::CameraView camera(camera_message);
  const PhotoFrame frame(*photo, camera);
  const math::Vector2 ndc = camera.ScreenToNdc(x, y);
  const math::ViewRay ray = frame.view.LocalRay(ndc);
  const math::GeoPoint surface = photo->SurfacePoint(ray.direction);
  if (surface.lng != 0 || surface.lat != 0 || surface.alt != 0) {
    auto* location = result.mutable_camera()->mutable_location();
    location->set_lng_degrees(surface.lng);
    location->set_lat_degrees(surface.lat);
    location->set_altitude_meters(surface.alt);
  }
  const bool rail_hit = with_swipe_ && rail_graph_ != nullptr && options.rail_alpha() > 0 &&
                        rail_graph_->Contains(PhotoNodeOf(*photo));
  if ((target_mask & 1) != 0 && options.nav_arrow_alpha() > 0) {
    const api::PhotoId target =
        PickArrow(*photo, frame.view, camera, ray, rail_hit ? rail_graph_.get() : nullptr);
    if (!target.id().empty()) {
      result.set_type(api::ClickResult::NAV_ARROW);
      *result.mutable_photo_id() = target;
      return result;
    }
  }
  if ((target_mask & 2) != 0) {
    const api::PhotoId target = photo->ClickTarget(ray.direction);
    if (!target.id().empty() && target.type() != 0) {
      result.set_type(api::ClickResult::CLICK_TO_GO);
      *result.mutable_photo_id() = target;
      return result;
    }
  }
  if (rail_hit && (target_mask & (8 | 16)) != 0) {
    PhotoNode first, second;
    math::Vector2 direction;
    const double reach = (target_mask & 16) != 0 ? kRailPickFar : kRailPickNear;
    if (rail_graph_->PickEdge(camera, ndc, kRailPickScreen, reach, &first, &second, &direction)) {
      const api::ClickResult rail = RailClickResult(first, second, photo->pose().position);
      result.set_type(rail.type());
      *result.mutable_photo_id() = rail.photo_id();
      *result.mutable_camera()->mutable_rotation() = rail.camera().rotation();
      if (out_x != nullptr && out_y != nullptr) {
        *out_x = math::ToFloat(direction.x * camera.width());
        *out_y = math::ToFloat(direction.y * -camera.height());
      }
      return result;
    }
  }
  return api::ClickResult();
}

bool OverlayRenderer::LocateRail(const carmo_shared::geom::Camera& camera_message,
                                 const api::RenderOptions& options, double* out_four) {
  if (!with_swipe_ || rail_graph_ == nullptr || options.rail_alpha() == 0) return false;
  const std::shared_ptr<const pano::Metadata> photo = provider_->PrimaryPhoto(options);
  if (photo == nullptr || !rail_graph_->Contains(PhotoNodeOf(*photo))) return false;
  const math::CameraView camera(camera_message);
  math::Vector2 point, end;
  if (!rail_graph_->Locate(camera, &point, &end)) return false;
  if (out_four != nullptr) {
    out_four[0] = point.x;
    out_four[1] = point.y;
    out_four[2] = end.x;
    out_four[3] = end.y;
  }
  return true;
}

}  // namespace overlay
}  // namespace vzd_photo
