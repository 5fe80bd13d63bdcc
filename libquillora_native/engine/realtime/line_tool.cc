/*
 * Runs one stroke from pen-down to pen-up. A primary down calls StartLine, which sets up the
 * modeler and two builders, one for the live line and one for its prediction. Each later sample of
 * that stream goes through AddSample into the live builder, and full segments move to the
 * committed mesh. The up closes the last segment and HandOver passes everything to the sink,
 * unless the stroke misses the page. Cancelling, disabling or a new primary down drops an
 * unfinished line through ResetLine.
 */
#include "engine/realtime/line_tool.h"

#include <GLES2/gl2.h>

#include <algorithm>

#include "engine/scene/types/rect_functions.h"
#include "engine/util/dbg/errors.h"
#include "engine/util/dbg/log.h"

namespace quillora {
namespace {

using input::InputData;

// Both rectangles without area: no page, every stroke stays. (The page's
// own HasPage also counts a crop rectangle that has only a height.)
bool IsPageBounded(const PageBounds& page) {
  return page.bounds().Area() != 0 || page.crop_rect().Area() != 0;
}

bool OverlapsWithArea(const rect& a, const rect& b) {
  // Strict comparison below: rectangles that only share an edge, such as 0 to 10 and 10 to 20,
  // have w = 0 and do not overlap.
  const float w = std::min(a.Right(), b.Right()) - std::max(a.Left(), b.Left());
  const float h = std::min(a.Top(), b.Top()) - std::max(a.Bottom(), b.Bottom());
  return w > 0 && h > 0;
}

}  // namespace

LineTool::LineTool(std::shared_ptr<input::InputDispatch> dispatch,
                   std::shared_ptr<GLResourceManager> resources,
                   std::shared_ptr<LineToolDataSink> sink,
                   std::shared_ptr<input::InputModeler> modeler,
                   std::shared_ptr<const LineModifierFactory> modifiers,
                   std::shared_ptr<const PageBounds> page)
    : Tool(input::kDefaultToolPriority),
      sink_(std::move(sink)),
      modeler_(std::move(modeler)),
      modifiers_(std::move(modifiers)),
      page_(std::move(page)),
      mesh_renderer_(resources),
      tip_renderer_(resources) {
  tip_indicator_.SetColor(glm::vec4(0.6f, 0.6f, 0.6f, 1));
  tip_indicator_.SetBorderColor(glm::vec4(1));
  tip_indicator_.SetVisible(false);
  RegisterForInput(std::move(dispatch));
  ResetLine();
}

size_t LineTool::IndexCount() {
  return committed_mesh_.idx.size() + builder_.GetMesh().idx.size() +
         prediction_builder_.GetMesh().idx.size();
}

void LineTool::Draw(const Camera& camera, double frame_time) {
  mesh_renderer_.Draw(camera, committed_mesh_, frame_time);
  mesh_renderer_.Draw(camera, builder_.GetMesh(), frame_time);
  mesh_renderer_.Draw(camera, prediction_builder_.GetMesh(), frame_time);
  if (tip_indicator_.visible()) tip_indicator_.Draw(tip_renderer_, camera, frame_time);
}

void LineTool::Update(const Camera& /*camera*/, double frame_time) {
  // Runs once per line: StartLine raises the flag, but the animation start needs a frame time,
  // which input handling does not have. The hint goes to all three meshes so that the parts of a
  // stroke are drawn alike. An animated brush takes the first branch whatever its modifier type.
  if (!shader_hint_pending_) return;
  Mesh::ShaderHint hint;
  if (brush_.animated || brush_.modifier_type == 2) {
    hint.animation_start = frame_time;
  } else if (brush_.modifier_type == 5) {
    hint.erase = true;
  }
  builder_.set_shader_hint(hint);
  prediction_builder_.set_shader_hint(hint);
  committed_mesh_.shader_hint = hint;
  shader_hint_pending_ = false;
}

void LineTool::Enable(bool enabled) {
  if (!enabled) ResetLine();
  Tool::Enable(enabled);
}

void LineTool::SetBrushParams(const BrushParams& brush) {
  brush_ = brush;
  // No camera is passed in here, so the size comes from the modeler's own; StartLine sets it again
  // with the current camera.
  modeler_->SetTipParams(brush_.tip, brush_.WorldSize(modeler_->GetCamera()));
}

void LineTool::ResetLine() {
  refused_stream_ = false;
  line_active_ = false;
  builder_.Reset();
  prediction_builder_.Reset();
  segments_.clear();
  tip_indicator_.SetVisible(false);
  input_points_->Clear();
  committed_mesh_.Clear();
  shader_hint_pending_ = false;
}

int32_t LineTool::OnInput(InputData& sample, const Camera& camera) {
  // Works on a copy, because FilterRefusedInput may rewrite the flags and the caller's sample must
  // keep its own.
  InputData data = sample;
  // Has to come before the filter: ResetLine inside StartLine clears refused_stream_, which would
  // otherwise refuse the new stroke's down as well.
  if (data.Get(input::Primary) && data.Get(input::TDown)) StartLine(data, camera);
  if (!FilterRefusedInput(&data)) return input::Refuse;
  if (!line_active_ || data.id != active_id_) return input::Pass;
  // A sample that neither touches nor lifts breaks the stroke, so the line is dropped unsaved.
  if (!data.Get(input::InContact) && !data.Get(input::TUp)) {
    ResetLine();
    return input::Refuse;
  }
  AddSample(data);
  if (data.Get(input::InContact)) {
    const ModifierParams* params =
        builder_.modifier() != nullptr ? &builder_.modifier()->params() : nullptr;
    // The lower bound of 1 keeps a zero from closing a segment on every sample and a negative
    // count from becoming a huge size_t.
    if (params != nullptr && builder_.fat_line().pts().size() >=
                                 static_cast<size_t>(std::max(params->points_per_segment, 1))) {
      CloseSegment();
    }
    UpdatePrediction(data.type == input::kTouchInputType ? 2 : 1);
    const float s = brush_.WorldSize(camera);
    const float a = brush_.tip.tip_aspect, b = brush_.tip.size_scale;
    // Twice the size over aspect plus one: with s = 4 and b = 1, an aspect of 1 gives radius 4 and
    // an aspect of 3 gives 2.
    UpdateTipIndicator(data, camera, 2 * s * b / (a + 1));
  }
  if (data.Get(input::TUp)) FinishLine();
  return input::Capture;
}

bool LineTool::FilterRefusedInput(InputData* data) {
  if (refused_stream_) return false;
  if (data->Get(input::Cancel) || data->Get(input::Right)) {
    ResetLine();
    return false;
  }
  // Counts the meshes built by earlier samples, as this one is not added yet. Exactly 27000
  // indices still pass; 27001 end the line.
  if (!line_active_ || IndexCount() <= kMaxIndices) return true;
  // A down here would start and end a line in one sample.
  Expect(!data->Get(input::TDown), "!data->Get(input::Flag::TDown)",
         "bool quillora::LineTool::FilterRefusedInput(quillora::input::InputData*)",
         "engine/realtime/line_tool", 210);
  // Posing as an up lets the sample run the normal path through AddSample and FinishLine, so the
  // stroke is saved. The flag set below then refuses what follows until ResetLine clears it.
  data->Set(input::TUp, true);
  data->Set(input::InContact, false);
  refused_stream_ = true;
  return true;
}

void LineTool::StartLine(const InputData& data, const Camera& camera) {
  ResetLine();
  // Each builder takes ownership of its modifier, so two are made. They use the brush and colour
  // of this moment; later changes do not reach the running line through them.
  std::unique_ptr<LineModifier> modifier = modifiers_->Create(brush_, color_);
  std::unique_ptr<LineModifier> prediction = modifiers_->Create(brush_, color_);
  modifier->Reset();
  prediction->Reset();
  prediction->mutable_params().refine = true;
  prediction->mutable_params().smooth_all_vertices = true;
  line_active_ = true;
  active_id_ = data.id;
  // Read now, because the modifier is moved into the builder below. HandOver passes these flags to
  // the sink.
  sink_flags_[0] = modifier->params().smooth_all_vertices;
  sink_flags_[1] = modifier->params().smooth_second_indices;
  sink_flags_[2] = false;

  input::InputModelParams params;
  params.nInterpolationPts = 3;
  params.maxSampleHz = data.type == 1 ? 90.0 : 60.0;
  params.speedMod = 0.75f;
  params.maxPointsAfterUp = 20;
  params.modelEnabled = brush_.tip.model_enabled;
  params.drag = 0.4f;
  params.mass = 11.0f;
  modeler_->Reset(camera, params);
  modeler_->SetTipParams(brush_.tip, brush_.WorldSize(camera));

  // Fixes the mesh's transform for the whole stroke; HandOver uses the same matrix to get world
  // bounds.
  committed_mesh_.object_matrix = camera.screen_to_world();
  shader_hint_pending_ = true;
  mesh_renderer_.debug_triangles = false;
  mesh_renderer_.debug_outline = false;
  mesh_renderer_.debug_color = glm::vec4(0, 1, 1, 0.6f);
  builder_.SetupNewLine(camera, brush_, data.time, data.type, std::move(modifier));
  prediction_builder_.SetupNewLine(camera, brush_, data.time, data.type, std::move(prediction));
}

void LineTool::AddSample(const InputData& data) {
  modeler_->AddInput(data);
  input_points_->AddRawPoint(data.worldPos, data.time);
  std::vector<input::ModeledInput> points;
  // One input may yield no modeled point or several, so the queue is drained and passed on as one
  // batch. The last argument tells the builder whether the pen was lifted.
  while (modeler_->HasModeledInput()) {
    const input::ModeledInput point = modeler_->PopModeledInput();
    input_points_->AddModeledPoint(point.worldPos, point.time, point.radius);
    points.push_back(point);
  }
  if (!points.empty()) {
    builder_.AddModeledPoints(modeler_->GetCamera(), points, data.Get(input::TUp));
  }
}

void LineTool::CloseSegment() {
  // The mesh must be copied before the builder is restarted below, which gives up its current
  // content. The buffer refresh makes the appended part available for drawing.
  committed_mesh_.Append(builder_.GetMesh());
  committed_mesh_.RefreshVBO(GL_DYNAMIC_DRAW);
  segments_.push_back(builder_.fat_line());
  // A segment without points offers nothing to continue from.
  if (segments_.back().pts().empty()) {
    builder_.Reset();
  } else {
    builder_.ContinueFrom(segments_.back());
  }
}

void LineTool::UpdatePrediction(int n) {
  const FatLine& line = builder_.fat_line();
  // Continuing needs at least two points on both sides of the line; with fewer, the prediction
  // stays as it was.
  if (line.fwd().size() < 2 || line.back().size() < 2) return;
  const std::vector<input::ModeledInput> predicted = modeler_->PredictModeledInputs(n);
  // Restarts from the live line each time, so an earlier guess never piles up or enters the real
  // stroke.
  prediction_builder_.ContinueFrom(line);
  prediction_builder_.AddModeledPoints(modeler_->GetCamera(), predicted, true);
  prediction_builder_.FinishLine();
}

void LineTool::UpdateTipIndicator(const InputData& data, const Camera& camera, float r) {
  if (data.Get(input::TUp) || !brush_.show_tip_indicator) {
    tip_indicator_.SetVisible(false);
    return;
  }
  tip_indicator_.SetVisible(true);
  // World length of one dp, for both axes.
  const glm::vec2 dp(
      camera.ConvertDistance(1, CoordType::DpDistance, CoordType::WorldDistance),
      camera.ConvertDistance(1, CoordType::DpDistance, CoordType::WorldDistance));
  tip_indicator_.FitToRect(rect::CreateAtPoint(data.worldPos, 2 * r, 2 * r), dp, true);
}

void LineTool::FinishLine() {
  // The up sample is not in contact, so the per-contact update never sees it.
  tip_indicator_.SetVisible(false);
  // Order matters: the builder completes its line, CloseSegment moves it into segments_ and the
  // committed mesh, and only then can the modifier work on the full list before the sink gets it.
  builder_.FinishLine();
  CloseSegment();
  // A line that produced no triangles is not handed over.
  if (IndexCount() > 0) {
    if (LineModifier* modifier = builder_.modifier()) modifier->FinishLine(&segments_);
    HandOver();
  }
  prediction_builder_.Reset();
  segments_.clear();
  line_active_ = false;
}

void LineTool::HandOver() {
  // The vertices are in the mesh's own coordinates, while the page rectangle is compared in world
  // ones.
  const rect bounds =
      TransformRect(VertexBounds(committed_mesh_.verts), committed_mesh_.object_matrix);
  bool keep = true;
  if (page_ != nullptr && IsPageBounded(*page_)) {
    // Touching the page with some area is enough; the stroke is kept whole, not clipped.
    keep = OverlapsWithArea(bounds, page_->EffectivePageRect());
  }
  if (keep) {
    const ShaderType shader =
        builder_.modifier() != nullptr ? builder_.modifier()->GetShaderType() : SingleColorShader;
    sink_->Accept(segments_, &input_points_, committed_mesh_, shader, sink_flags_[0], sink_flags_[1],
                  sink_flags_[2]);
  }
  // The sink was given the address of the pointer and may have taken the object. A new one is
  // needed either way, since ResetLine and AddSample use it without a null check.
  input_points_ = std::make_unique<InputPoints>();
  committed_mesh_.Clear();
  QN_LOG(kLogCategoryEngine, "linetool finalized line");
}

}  // namespace quillora
