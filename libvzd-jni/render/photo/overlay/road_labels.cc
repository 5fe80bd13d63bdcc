/*
 * Turns a photo's road labels into text requests and draws the answered images as flat quads on
 * the ground. Update fills two parallel lists, so placement i belongs to request i, and both must
 * grow and shrink together. Draw realizes the texture of a request whose image has arrived, then
 * stretches one shared unit quad to fit it. A label still waiting for its image is skipped and
 * looked at again on the next Draw.
 */
#include "render/photo/overlay/road_labels.h"

#include <GLES2/gl2.h>

#include <cmath>

#include "render/photo/core/tile_cache.h"

namespace vzd_photo {
namespace overlay {
namespace {

constexpr float kQuadPositions[] = {0, -0.5f, 0, 1, -0.5f, 0, 0, 0.5f, 0, 1, 0.5f, 0};
constexpr float kQuadTexture[] = {0, 1, 1, 1, 0, 0, 1, 0};
constexpr double kScale = 1.5;
constexpr double kDistance = 5.0;
constexpr size_t kLineBreak = 14;
constexpr float kTextSize = 30.0f;

// A fixed ASCII set, so the bytes of multi-byte UTF-8 characters never match and the locale has no
// influence.
bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

int32_t BreakLines(std::string* text) {
  int32_t lines = 1;
  size_t last = 0;
  for (size_t i = 0; i < text->size(); ++i) {
    // `last` is 0 or the index of the latest newline: after a break at 16, the next one needs
    // white space at 31 or later. Swapping one byte for another keeps the length, so a long word
    // is never split.
    if (i - last > kLineBreak && IsSpace((*text)[i])) {
      (*text)[i] = '\n';
      last = i;
      ++lines;
    }
  }
  return lines;
}

std::unique_ptr<RoadLabelRequest> RoadLabelRequest::Make(const api::RoadLabel& label) {
  if (!label.has_text() || label.text().empty() || !label.has_bearing()) return nullptr;
  std::string text = label.text();
  const int32_t lines = BreakLines(&text);
  api::Text message;
  message.set_text(text);
  message.set_size(kTextSize);
  return std::unique_ptr<RoadLabelRequest>(new RoadLabelRequest(message, lines));
}

void RoadLabelRenderer::Update(const pano::Metadata& photo, api::TextService* text_service) {
  const api::PhotoId& id = photo.description().id();
  if (core::SamePhoto(id, current_)) return;
  current_ = id;
  requests_.clear();
  placements_.clear();
  const double heading = photo.pose().heading;
  const double ground = photo.camera_height();
  for (const api::RoadLabel& label : photo.description().road_labels()) {
    std::unique_ptr<RoadLabelRequest> request = RoadLabelRequest::Make(label);
    if (request == nullptr) continue;
    requests_.push_back(std::move(request));
    if (text_service != nullptr) text_service->Request(requests_.back().get());
    // Clockwise from the photo's heading, with +y ahead and +x to the right: bearing 120 at
    // heading 30 gives 90 degrees and the anchor (5, 0, -ground).
    const double angle = (label.bearing() - heading) * math::kPi / 180;
    const math::Vector3 anchor{kDistance * std::sin(angle), kDistance * std::cos(angle), -ground};
    math::Matrix4 m;
    math::SetTranslation(anchor.x, anchor.y, anchor.z, &m);
    math::ScaleColumns(kScale, kScale, kScale, &m);
    math::RotateZ(std::atan2(anchor.y, anchor.x), &m);
    placements_.push_back(m);
  }
  requests_.shrink_to_fit();
  placements_.shrink_to_fit();
}

// Drops what belonged to the former GL surface but keeps requests and placements; the next Draw
// uploads the quad again.
void RoadLabelRenderer::OnSurfaceCreated() {
  positions_.reset();
  texture_coordinates_.reset();
  for (auto& request : requests_) request->ReleaseTexture();
}

void RoadLabelRenderer::Draw(vzd_photo_glsl::TextShader* shader, const math::LocalView& view,
                             float opacity) {
  if (requests_.empty()) return;
  if (positions_ == nullptr) {
    positions_ = std::make_unique<carmo_shared_glsl::VertexBuffer<float, 3>>(GL_ARRAY_BUFFER);
    positions_->Upload(kQuadPositions, sizeof(kQuadPositions));
  }
  if (texture_coordinates_ == nullptr) {
    texture_coordinates_ = std::make_unique<carmo_shared_glsl::VertexBuffer<float, 2>>(GL_ARRAY_BUFFER);
    texture_coordinates_->Upload(kQuadTexture, sizeof(kQuadTexture));
  }
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  positions_->Bind();
  shader->a.Pointer(3, GL_FLOAT, false, 0, nullptr, true);
  texture_coordinates_->Bind();
  shader->b.Pointer(2, GL_FLOAT, false, 0, nullptr, true);
  shader->f.Set4f(1, 1, 1, opacity);
  shader->g.Set4f(0, 0, 0, opacity);
  for (size_t i = 0; i < requests_.size(); ++i) {
    RoadLabelRequest* request = requests_[i].get();
    if (request->state() == core::kImageReceived) request->Realize();
    if (request->state() != core::kTextureReady || request->texture() == nullptr) continue;
    glActiveTexture(GL_TEXTURE0);
    request->texture()->Bind();
    shader->e.Set1i(0);
    const double aspect =
        static_cast<double>(request->texture()->width()) / request->texture()->height();
    const double lines = request->lines();
    math::Matrix4 m;
    math::Multiply(view.local_to_clip(), placements_[i], &m);
    // Scaling both sides by the line count keeps the letter size equal across labels. A 200 × 50
    // image of two lines has aspect 4 and becomes 8 × 2, then 12 × 3 through the placement's 1.5.
    math::ScaleColumns(aspect * lines, lines, 1, &m);
    const auto f = math::ToFloats(m);
    shader->c.SetMatrix4(f.data(), f.size());
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  }
  shader->a.Enable(false);
  shader->b.Enable(false);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
}

}  // namespace overlay
}  // namespace vzd_photo
