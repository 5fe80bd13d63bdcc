#include "render/photo/overlay/icon_renderer.h"

#include <GLES2/gl2.h>
#include <string.h>

#include <vector>

namespace vzd_photo {
namespace overlay {
namespace {

constexpr uint64_t kKeySeed = 0xc70f6907ULL;
constexpr uint64_t kKeyMultiplier = 0xc6a4a7935bd1e995ULL;
constexpr int kKeyShift = 47;
constexpr float kQuad[] = {0, 0, 0, 1, 1, 1, 1, 0};

uint64_t HandleValue(const api::IconOptions* options) {
  return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(options));
}

}  // namespace

uint64_t ImageKey(const std::string& source) {
  const size_t length = source.size();
  const unsigned char* data = reinterpret_cast<const unsigned char*>(source.data());
  uint64_t h = kKeySeed ^ (static_cast<uint64_t>(length) * kKeyMultiplier);
  const size_t blocks = length / 8;
  for (size_t i = 0; i < blocks; ++i) {
    uint64_t k = 0;
    for (int b = 7; b >= 0; --b) k = (k << 8) | data[i * 8 + static_cast<size_t>(b)];
    k *= kKeyMultiplier;
    k ^= k >> kKeyShift;
    k *= kKeyMultiplier;
    h ^= k;
    h *= kKeyMultiplier;
  }
  const size_t tail = length & 7;
  if (tail != 0) {
    uint64_t t = 0;
    for (size_t b = tail; b > 0; --b) t = (t << 8) | data[blocks * 8 + b - 1];
    h ^= t;
    h *= kKeyMultiplier;
  }
  h ^= h >> kKeyShift;
  h *= kKeyMultiplier;
  h ^= h >> kKeyShift;
  return h;
}

IconRendererImpl::IconRendererImpl(api::IconService* icon_service) : icon_service_(icon_service) {
  icons_.reserve(10);
  icons_.max_load_factor(1.0f);
}

IconRendererImpl::~IconRendererImpl() {
  shader_.reset();
  context_.reset();
}

void IconRendererImpl::onSurfaceCreated() {
  auto context = std::make_unique<carmo_shared_glsl::GlContext>();
  shader_ = std::make_unique<IconShader>(context.get());
  context_ = std::move(context);
  quad_buffer_.reset();
  base::MutexLock lock(&mutex_);
  ClearCacheLocked();
}

api::IconHandle IconRendererImpl::Add(api::IconOptions options) {
  auto owned = std::make_unique<api::IconOptions>(std::move(options));
  api::IconHandle handle;
  handle.value = HandleValue(owned.get());
  base::MutexLock lock(&mutex_);
  icons_.emplace(handle.value, std::move(owned));
  return handle;
}

api::IconHandle IconRendererImpl::addIcon(const std::string& source, double latitude,
                                          double longitude, double altitude) {
  api::IconOptions options;
  options.set_latitude(latitude);
  options.set_longitude(longitude);
  options.set_altitude(altitude);
  options.set_source(source);
  options.set_source_id(static_cast<int64_t>(ImageKey(source)));
  return Add(std::move(options));
}

api::IconHandle IconRendererImpl::addIcon(int64_t source_id, double latitude, double longitude,
                                          double altitude) {
  api::IconOptions options;
  options.set_latitude(latitude);
  options.set_longitude(longitude);
  options.set_altitude(altitude);
  options.set_source_id(source_id);
  return Add(std::move(options));
}

void IconRendererImpl::updateIcon(const api::IconHandle& handle, const api::IconOptions& options) {
  base::MutexLock lock(&mutex_);
  const auto it = icons_.find(handle.value);
  if (it == icons_.end()) return;  // not an icon of this renderer (any more)
  api::IconOptions* to = it->second.get();
  if (options.has_latitude()) to->set_latitude(options.latitude());
  if (options.has_longitude()) to->set_longitude(options.longitude());
  if (options.has_altitude()) to->set_altitude(options.altitude());
  if (options.has_aux_value()) to->set_aux_value(options.aux_value());
  if (options.has_source()) {
    to->set_source(options.source());
    to->set_source_id(static_cast<int64_t>(ImageKey(options.source())));
  }
  if (options.has_source_id()) to->set_source_id(options.source_id());
  if (options.has_scale()) to->set_scale(options.scale());
  if (options.has_anchor_x()) to->set_anchor_x(options.anchor_x());
  if (options.has_anchor_y()) to->set_anchor_y(options.anchor_y());
}

void IconRendererImpl::deleteIcon(const api::IconHandle& handle) {
  base::MutexLock lock(&mutex_);
  icons_.erase(handle.value);
}

void IconRendererImpl::clearIcons() {
  base::MutexLock lock(&mutex_);
  icons_.clear();
}

void IconRendererImpl::clearCache() {
  base::MutexLock lock(&mutex_);
  ClearCacheLocked();
}

void IconRendererImpl::ClearCacheLocked() {
  for (auto& [key, icon] : images_) icon->ReleaseTexture();
}

api::IconHandle IconRendererImpl::pick(const carmo_shared::geom::Camera&, float, float) {
  return api::IconHandle();
}

void IconRendererImpl::render(const carmo_shared::geom::Camera& camera_message) {
  if (shader_ == nullptr) return;  // no surface yet
  if (quad_buffer_ == nullptr) {
    quad_buffer_ = std::make_unique<carmo_shared_glsl::VertexBuffer<float, 2>>(GL_ARRAY_BUFFER);
    quad_buffer_->Upload(kQuad, sizeof(kQuad));
  }
  const math::CameraView camera(camera_message);
  shader_->Use();
  // New requests go to Java once the mutex is released: a service that calls
  // back into the renderer cannot deadlock.
  std::vector<Icon*> to_request;
  {
    base::MutexLock lock(&mutex_);
    for (const auto& [handle, options] : icons_) {
      const uint64_t key = static_cast<uint64_t>(options->source_id());
      auto it = images_.find(key);
      if (it == images_.end()) {
        api::IconSource source;
        if (options->has_source()) source.set_source(options->source());
        source.set_source_id(options->source_id());
        it = images_.emplace(key, std::make_unique<Icon>(source)).first;
        to_request.push_back(it->second.get());
      }
      Icon* icon = it->second.get();
      if (icon->state() == core::kImageReceived && icon->texture() == nullptr) {
        icon->Realize();
        if (icon->state() == core::kIdle) {
          images_.erase(it);
          continue;
        }
      }
      if (icon->state() == core::kTextureReady) {
        DrawIcon(*options, *icon, camera.view_projection(), camera.width(), camera.height());
      }
    }
  }
  for (Icon* icon : to_request) {
    if (icon_service_ != nullptr) icon_service_->Request(icon);
  }
}

void IconRendererImpl::DrawIcon(const api::IconOptions& options, const Icon& icon,
                                const math::Matrix4& vp, int32_t width, int32_t height) {
  const math::Vector3 anchor =
      math::ToWorld({options.longitude(), options.latitude(), options.altitude()});
  const math::Vector4 clip = math::Transform(vp, {anchor.x, anchor.y, anchor.z, 1});
  shader_->b.Set4f(math::ToFloat(clip.x), math::ToFloat(clip.y), math::ToFloat(clip.z),
                   math::ToFloat(clip.w));
  const float sx = 2.0f * static_cast<float>(icon.texture()->width()) / static_cast<float>(width);
  const float sy = 2.0f * static_cast<float>(icon.texture()->height()) / static_cast<float>(height);
  shader_->c.Set2f(sx * options.scale(), sy * options.scale());
  shader_->d.Set2f(options.anchor_x(), options.anchor_y());
  shader_->g.Set1f(1.0f);
  quad_buffer_->Bind();
  shader_->a.Pointer(2, GL_FLOAT, false, 0, nullptr, true);
  glActiveTexture(GL_TEXTURE0);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  icon.texture()->Bind();
  shader_->f.Set1i(0);
  glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
  glBindTexture(GL_TEXTURE_2D, 0);
}

bool IconRendererImpl::Options(const api::IconHandle& handle, api::IconOptions* out) {
  base::MutexLock lock(&mutex_);
  const auto it = icons_.find(handle.value);
  if (it == icons_.end()) return false;
  *out = *it->second;
  return true;
}

size_t IconRendererImpl::image_count() {
  base::MutexLock lock(&mutex_);
  return images_.size();
}

Icon* IconRendererImpl::image(uint64_t key) {
  base::MutexLock lock(&mutex_);
  const auto it = images_.find(key);
  return it != images_.end() ? it->second.get() : nullptr;
}

}  // namespace overlay

api::IconRenderer* api::IconRenderer::createRenderer(PlatformContext* platform_context) {
  if (platform_context == nullptr) return nullptr;
  IconService* service = platform_context->getIconService();
  if (service == nullptr) return nullptr;
  return new overlay::IconRendererImpl(service);
}

}  // namespace vzd_photo
