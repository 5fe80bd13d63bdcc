/*
 * Turns modelled input points into a renderable mesh for one stroke. SetupNewLine installs the
 * brush, the modifier and a vertex callback; AddModeledPoints then converts points to screen space
 * and extrudes them, and the callback colours and reshapes vertices as they are stored. Changes to
 * the line set a dirty flag, and GetMesh tessellates again when that flag is set or the modifier's
 * options differ from those last used. FinishLine adds the end cap and marks the stroke complete.
 */
#include "engine/geometry/line/line_builder.h"

#include <GLES2/gl2.h>

#include <algorithm>

#include <glm/geometric.hpp>

#include "engine/geometry/tess/cdrefinement.h"
#include "engine/processing/color_linearizer.h"

namespace quillora {
namespace {

float Clamp01(float x) { return std::min(std::max(x, 0.0f), 1.0f); }

}  // namespace

LineBuilder::LineBuilder(bool shade_thin_lines)
    : line_(20, TipType::Round, 30, 30), options_(DefaultOptions()),
      shade_thin_lines_(shade_thin_lines) {}

ModifierParams LineBuilder::DefaultOptions() { return ModifierParams(); }

// Decides whether GetMesh may reuse its mesh. A parameter that is not compared here does not cause
// a rebuild on its own when it changes.
bool LineBuilder::SameOptions(const ModifierParams& a, const ModifierParams& b) {
  return a.points_per_segment == b.points_per_segment && a.min_tip_points == b.min_tip_points &&
         a.max_tip_points == b.max_tip_points && a.refine == b.refine &&
         a.smooth_all_vertices == b.smooth_all_vertices &&
         a.smooth_second_indices == b.smooth_second_indices;
}

void LineBuilder::SetupNewLine(const Camera& camera, const BrushParams& brush,
                               input::InputTimeS start_time, input::InputType type,
                               std::unique_ptr<LineModifier> modifier) {
  brush_ = brush;
  modifier_ = std::move(modifier);
  FatLine& line = MutableFatLine();
  // The modifier is used unchecked here, so the caller must pass one.
  line.set_min_distance(modifier_->MinPointDistance(camera));
  line.set_camera(camera);
  const TipType tip_type = static_cast<TipType>(brush.tip_type);
  if (line.tip_model() == nullptr || line.tip_model()->type() != tip_type) {
    line.SetTipType(tip_type);
  }
  transform_ = camera.screen_to_world();
  // The callback holds `this` and reads the modifier at call time. Points already in the line are
  // not passed through it again.
  line.set_vertex_callback([this, start_time, type](const vertex& last_input, float radius,
                                                    InputTimeS time, float pressure, vertex* v,
                                                    std::vector<vertex>* side) {
    // Reset drops the modifier, but clearing the line keeps its callback, so it can run with none.
    if (modifier_ == nullptr) return;
    modifier_->ModifyVertex(v, last_input, *side, radius, pressure);
    modifier_->ApplyAnimation(v, last_input, *side, radius, time - start_time);
    // Applied last, on top of the colour and position the modifier has settled, and scales alpha
    // along with the colour channels.
    if (shade_thin_lines_) v->color *= ShadeFactor(type, v->position);
  });
}

void LineBuilder::AddModeledPoints(const Camera& camera,
                                   const std::vector<input::ModeledInput>& points, bool force) {
  FatLine& line = MutableFatLine();
  for (const input::ModeledInput& point : points) {
    const float r =
        camera.ConvertDistance(point.radius, CoordType::WorldDistance, CoordType::ScreenDistance);
    const float r_y = camera.ConvertDistance(point.radius_y, CoordType::WorldDistance,
                                             CoordType::ScreenDistance);
    const glm::vec2 s =
        camera.ConvertPosition(point.worldPos, CoordType::WorldPosition, CoordType::ScreenPosition);
    // The modifier has to see the input before its parameters are read below and before Extrude
    // runs the callback that uses it.
    if (modifier_ != nullptr) modifier_->UpdateFromInput(s, camera, r, point.time);
    line.set_radius(r, r_y);
    line.pressure = point.pressure;
    line.tilt = point.tilt;
    line.orientation = point.orientation;
    const ModifierParams& params = modifier_ != nullptr ? modifier_->params() : options_;
    // Negative counts are raised to 0 first, since the cast to unsigned would turn them into huge
    // ones.
    line.set_n_tip_points(static_cast<uint32_t>(std::max(params.TipPointsForRadius(r), 0)));
    line.Extrude(vertex(s), point.time, force, true);
  }
}

void LineBuilder::ContinueFrom(const FatLine& other) {
  // Continuing requires an empty line, as SetStartCapToLineBack expects no sides or points.
  Clear();
  line_.SetStartCapToLineBack(other);
  previous_end_.reset();
  if (!other.pts().empty()) previous_end_ = other.pts().back();
}

void LineBuilder::FinishLine() {
  MutableFatLine().BuildEndCap();
  SetComplete(true);
}

// Drops the geometry but leaves the brush, the modifier and the remembered previous end, which
// Reset goes further to remove in part.
void LineBuilder::Clear() {
  line_.Clear();
  mesh_.Clear();
  complete_ = false;
  dirty_ = true;
}

void LineBuilder::Reset() {
  tesselator_.Clear();
  Clear();
  modifier_.reset();
  previous_end_.reset();
}

// Access through here marks the mesh stale up front, whether or not the caller then changes the
// line.
FatLine& LineBuilder::MutableFatLine() {
  dirty_ = true;
  return line_;
}

void LineBuilder::SetComplete(bool complete) {
  // Completion is passed to the tessellator, so a change in it calls for a new mesh even if the
  // points stay the same.
  if (complete != complete_) dirty_ = true;
  complete_ = complete;
}

float LineBuilder::ShadeFactor(input::InputType type, glm::vec2 p) const {
  const Camera& camera = line_.camera();
  const float r = camera.ConvertDistance(line_.radius(), CoordType::ScreenDistance,
                                         CoordType::CentimeterDistance);
  const bool thin = static_cast<double>(r) <= 0.2;
  if (type != input::kTouchInputType) {
    // The two ramps meet at 0.7 for a radius of 0.2 cm: 0.1 cm gives 0.35, 0.6 cm gives 0.85, and
    // 1 cm or more gives 1.
    return thin ? 0.7f * Clamp01(r / 0.2f) : 0.7f + 0.3f * Clamp01((r - 0.2f) / 0.8f);
  }
  // Touch is fainter: 0.1 cm gives 0.225, and the factor levels off at 0.4 from 0.5 cm.
  float f = thin ? 0.15f + 0.15f * Clamp01(r / 0.2f) : 0.3f + 0.1f * Clamp01((r - 0.2f) / 0.3f);
  if (previous_end_) {
    const glm::vec2 end = previous_end_->v.position;
    const glm::vec2 towards = p - end;
    const float length = glm::length(towards);
    // A point exactly on the previous end has no direction, and the zero vector avoids dividing by
    // zero.
    const glm::vec2 u = length > 0 ? towards / length : glm::vec2(0);
    const glm::vec2 q = end + previous_end_->radius * u;
    const float e = camera.ConvertDistance(glm::distance(p, q), CoordType::WorldDistance,
                                           CoordType::CentimeterDistance);
    const float t = Clamp01(e / 0.2f);
    const float s = t * t * (3 - 2 * t);
    // A smoothstep blend from full strength at t = 0 to f at t = 1. With f = 0.3 and t = 0.5, s is
    // 0.5 and the result 0.65.
    f = 1 + s * (f - 1);
  }
  return f;
}

const Mesh& LineBuilder::GetMesh() {
  const ModifierParams options = modifier_ != nullptr ? modifier_->params() : DefaultOptions();
  // The options are compared as well because the modifier can change them without touching the
  // line.
  if (!dirty_ && SameOptions(options, options_)) return mesh_;
  options_ = options;
  ++build_count_;
  tesselator_.Clear();
  tesselator_.Tessellate(line_, complete_);
  const Mesh& tessellated = tesselator_.mesh();
  if (tessellated.verts.empty()) {
    mesh_.Clear();
  } else {
    // Field by field, so that the mesh keeps its GL buffers.
    mesh_.verts = tessellated.verts;
    mesh_.idx = tessellated.idx;
    mesh_.crossing_idx = tessellated.crossing_idx;
    if (options.refine) {
      // Refinement comes before smoothing so that the linearizer works on the refined mesh;
      // without `refine` both smoothing options have no effect.
      CDR(&mesh_).Refine();
      ColorLinearizer linearizer(&mesh_);
      if (options.smooth_second_indices) linearizer.SmoothSecondIndices();
      if (options.smooth_all_vertices) linearizer.SmoothAllVertices();
    }
    // Comes after refinement and smoothing so that the buffers receive the final vertices.
    mesh_.RefreshVBO(GL_DYNAMIC_DRAW);
  }
  dirty_ = false;
  mesh_.object_matrix = transform_;
  mesh_.shader_hint = shader_hint_;
  return mesh_;
}

}  // namespace quillora
