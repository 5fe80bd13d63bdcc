/*
 * Fetches the shared services once, at construction, and answers host calls by combining them.
 * Adding elements and marking sequence points push tasks to one runner, whereas removals and
 * transforms call the scene graph directly. A frame runs from FrameStart through the update loop
 * and the root renderer to FrameEnd. Camera and page bounds are shared by several paths: they
 * follow the screen size, scale line widths and choose the area of an exported image.
 */
#include "engine/root/root_controller.h"

#include <cinttypes>
#include <glm/gtc/matrix_transform.hpp>
#include <utility>

#include "engine/brushes/brush_params.h"
#include "engine/processing/element_converters/bundle_proto_converter.h"
#include "engine/processing/element_converters/mesh_converter.h"
#include "engine/processing/scene_element_adder.h"
#include "engine/realtime/controller/tool_installer.h"
#include "engine/realtime/edit/edit_tool.h"
#include "engine/realtime/line_tool.h"
#include "engine/realtime/pusher/pusher_tool.h"
#include "engine/root/unsafe_scene_helper.h"
#include "engine/util/dbg/errors.h"
#include "engine/util/dbg/log.h"
#include "engine/util/globals/constants.h"
#include "engine/util/math/rgba.h"
#include "engine/util/security/range_checks.h"

namespace quillora {

RootController::RootController(std::shared_ptr<IPlatform> platform,
                               ServiceDefinitionList* definitions) {
  QN_LOG(kLogCategoryExport, "VESK_DEBUG=0");
  // The platform joins the definitions before CreateServices so that it is a service like the
  // others; it is moved away here and fetched back below.
  definitions->Add(std::make_unique<ExistingServiceDefinition<IPlatform>>(std::move(platform)));
  services_ = definitions->CreateServices();
  input_ = services_->GetShared<input::InputDispatch>();
  tools_ = services_->GetShared<ToolController>();
  frame_state_ = services_->GetShared<FrameState>();
  scene_renderer_ = services_->GetShared<SceneGraphRenderer>();
  camera_controller_ = services_->GetShared<CameraController>();
  platform_ = services_->GetShared<IPlatform>();
  camera_ = services_->GetShared<Camera>();
  graph_ = services_->GetShared<SceneGraph>();
  page_bounds_ = services_->GetShared<PageBounds>();
  resources_ = services_->GetShared<GLResourceManager>();
  task_runner_ = services_->GetShared<ITaskRunner>();
  root_renderer_ = services_->GetShared<RootRenderer>();
  clock_ = services_->GetShared<WallClockInterface>();
  update_loop_ = services_->GetShared<UpdateLoop>();
  // The timers need clock_, so they are built after it has been fetched.
  draw_timer_ = std::make_unique<DebugTimer>(clock_, "draw time");
  blit_timer_ = std::make_unique<DebugTimer>(clock_, "blit time");
  // Tools are installed once the registry is complete, since installing them draws on its
  // services.
  InstallTools(*services_, tools_.get());
  scene_helper_ = std::make_unique<UnsafeSceneHelper>(this);
  framerate_limiter_ = std::make_unique<FramerateLimiter>(frame_state_, input_);
}

RootController::~RootController() {
  QN_LOG(0, "RootController dealloc");
  // These resets drop this object's own references while the registry still exists; services_
  // follows near the end. A service lives on for as long as anything else holds it.
  update_loop_.reset();
  clock_.reset();
  root_renderer_.reset();
  task_runner_.reset();
  resources_.reset();
  page_bounds_.reset();
  graph_.reset();
  camera_.reset();
  platform_.reset();
  camera_controller_.reset();
  scene_renderer_.reset();
  frame_state_.reset();
  tools_.reset();
  input_.reset();
  framerate_limiter_.reset();
  blit_timer_.reset();
  draw_timer_.reset();
  services_.reset();
  scene_helper_.reset();
}

// The draw timer spans update, rendering and frame end, while the blit timer covers the root
// renderer alone. FrameStart comes first so that the update already works within the new frame.
void RootController::draw(double frame_time) {
  QN_LOG(kLogCategoryRendering, "rootcontroller draw started");
  frame_state_->FrameStart(frame_time);
  draw_timer_->Begin();
  // Asked anew each frame, so a changed platform rate takes effect with the next draw.
  const float fps = static_cast<float>(platform_->GetTargetFPS());
  update_loop_->Update(fps, frame_time);
  blit_timer_->Begin();
  root_renderer_->Draw(frame_time);
  blit_timer_->End();
  frame_state_->FrameEnd(*camera_);
  draw_timer_->End();
  QN_LOG(kLogCategoryRendering, "scene draw loop exiting");
}

void RootController::Reshape(int32_t width, int32_t height) {
  // The stored size starts at 0 x 0, so the first real size counts as a change. The steps after
  // this block run even when the size is the same.
  if (width != screen_width_ || height != screen_height_) {
    QN_LOG(kLogCategoryGlResources, "reshape - size changing (%d, %d)->(%d, %d)", screen_width_,
           screen_height_, width, height);
    screen_width_ = width;
    screen_height_ = height;
    // Waiting input is dispatched before the camera learns the new size, so it is handled with the
    // camera it was made under.
    input_->DispatchPending(*camera_);
    camera_->SetScreenDim(glm::vec2(static_cast<float>(width), static_cast<float>(height)));
  }
  frame_state_->FrameEnd(*camera_);
  scene_renderer_->Resize(glm::ivec2(width, height));
  // Read after SetScreenDim, so the controller is given the world area that the resized camera
  // shows.
  camera_controller_->SetCameraPosition(camera_->VisibleWorldRect());
}

void RootController::SetPpi(float ppi) {
  // Setting the same density again leaves the camera untouched.
  if (ppi != camera_->ppi()) camera_->set_ppi(ppi);
}

void RootController::SetToolParams(const proto::ToolParams& params) {
  const int32_t tool = static_cast<int32_t>(params.tool());
  // The range check comes before the cast; a rejected number leaves the current tool and its
  // settings alone.
  if (!InOpenRange(tool, 0, 9)) {
    QN_LOG(kLogCategoryError, "Invalid tool %d", tool);
    return;
  }
  const ToolType type = static_cast<ToolType>(tool);
  tools_->SetToolType(type);
  // The selected tool, not the active one, so the colour reaches it even in read-only mode. It is
  // null for a type without a tool.
  if (Tool* selected = tools_->GetSelectedTool()) selected->SetColor(UnpackRgba(params.rgba()));

  if (type == ToolType::Line) {
    // This and the other early return below come after the switch: the line tool is already
    // selected and coloured, but keeps its previous brush.
    if (!params.has_brush_type()) {
      QN_LOG(kLogCategoryError, "Line tool missing brush type!");
      return;
    }
    BrushParams brush = BrushParams::ForBrushType(static_cast<int32_t>(params.brush_type()));
    const float screen_width = static_cast<float>(camera_->ScreenDim().x);
    // Line sizes are also given a reference width: the page's width if there is a page, otherwise
    // the screen's.
    const float reference_width =
        page_bounds_->HasPage() ? page_bounds_->EffectivePageRect().Width() : screen_width;
    ApplyLineSize(params.line_size(), &brush, screen_width, camera_->ppi(), reference_width);
    // The animation is optional. brush is a local value handed over at the end, so a failed parse
    // cannot leave the tool with half of the new settings.
    if (params.has_linear_path_animation() &&
        !ReadLinearPathAnimation(params.linear_path_animation(), &brush)) {
      QN_LOG(kLogCategoryError, "Failed to parse linear path animation proto");
      return;
    }
    if (auto* line_tool = dynamic_cast<LineTool*>(tools_->GetSelectedTool())) {
      line_tool->SetBrushParams(brush);
    }
  }
  if (type == ToolType::Pusher && params.has_pusher_params()) {
    if (auto* pusher = dynamic_cast<tools::PusherTool*>(tools_->GetSelectedTool())) {
      pusher->SetPusherToolParams(params.pusher_params());
    }
  }
}

void RootController::AddElementBelow(const proto::ElementBundle& unsafe_bundle,
                                     const SourceDetails& source, const std::string& below_uuid) {
  // The explicit copy is a temporary, which selects the rvalue overload; passing the reference on
  // would call this function again without end.
  AddElementBelow(proto::ElementBundle(unsafe_bundle), source, below_uuid);
}

void RootController::AddElementBelow(proto::ElementBundle&& unsafe_bundle,
                                     const SourceDetails& source, const std::string& below_uuid) {
  QN_EXPECT(unsafe_bundle.has_uuid());
  // Copied out now, because the bundle is moved into the converter below while the task still
  // needs the uuid.
  const std::string uuid = unsafe_bundle.uuid();
  ElementId below = kInvalidElementId;
  // The uuid is resolved at the time of the call, and the task carries the resulting id. Without a
  // uuid the invalid id is passed on.
  if (below_uuid != kInvalidUuid) below = graph_->ElementIdFromUUID(below_uuid);
  QN_LOG(kLogCategoryEngine, "RootController request to add uuid %s, belowUUID: %s", uuid.c_str(),
         below_uuid.c_str());
  task_runner_->PushTask(std::make_shared<SceneElementAdder>(
      std::make_unique<BundleProtoConverter>(std::move(unsafe_bundle)), graph_, source, uuid,
      below));
}

std::string RootController::AddImageRect(const rect& r, const std::string& uri,
                                         const ElementAttributes& attributes, float rotation) {
  Mesh mesh;
  mesh.GenRect(r, r, uri);
  const glm::vec3 centre(r.Center(), 0.0f);
  // Matrices apply from right to left: move the centre to the origin, rotate, move back. rotation
  // is in radians; the factor turns it into degrees, which glm::radians undoes. With centre (5,
  // 10) and a quarter turn, the point (10, 10) goes to (5, 0), then (0, 5), then (5, 15).
  mesh.object_matrix = glm::translate(glm::mat4(1.0f), centre) *
                       glm::rotate(glm::mat4(1.0f), glm::radians(rotation * 57.295776f),
                                   glm::vec3(0.0f, 0.0f, 1.0f)) *
                       glm::translate(glm::mat4(1.0f), -centre);
  auto converter = std::make_unique<MeshConverter>(TexturedVertShader, mesh, attributes);
  // The uuid is generated here so that the caller can have it at once, while the element itself is
  // added by the task.
  const std::string uuid = graph_->uuid_generator().Generate();
  task_runner_->PushTask(std::make_shared<SceneElementAdder>(
      std::move(converter), graph_, SourceDetails::FromEngine(), uuid, kInvalidElementId));
  return uuid;
}

void RootController::RemoveElement(const std::string& uuid, const SourceDetails& source) {
  // The graph removes by list, so the single id is wrapped in one.
  const std::vector<ElementId> ids{graph_->ElementIdFromUUID(uuid)};
  graph_->RemoveElements(ids, source);
}

void RootController::SetTransforms(const std::vector<std::string>& uuids,
                                   const std::vector<glm::mat4>& matrices,
                                   const SourceDetails& source) {
  // Uuids and matrices pair up by index. On a mismatch, such as 2 uuids and 3 matrices, nothing is
  // transformed.
  if (uuids.size() != matrices.size()) {
    QN_LOG(kLogCategoryError, "SetTransforms expected equal sizes. Actual: %lu, %lu",
           static_cast<unsigned long>(uuids.size()),      // NOLINT(runtime/int)
           static_cast<unsigned long>(matrices.size()));  // NOLINT(runtime/int)
    return;
  }
  std::vector<ElementId> ids;
  ids.reserve(uuids.size());
  // Ids keep the order of the uuids, so that ids[i] still belongs to matrices[i].
  for (const std::string& uuid : uuids) ids.push_back(graph_->ElementIdFromUUID(uuid));
  graph_->TransformElements(ids, matrices, source);
}

void RootController::AddSequencePoint(int32_t id) {
  // Goes through the same runner as the element adds, and carries the frame state for the task to
  // use.
  task_runner_->PushTask(std::make_shared<SequencePointTask>(id, frame_state_));
}

void RootController::SetPageBorder(PageBorder border) {
  root_renderer_->SetPageBorder(std::move(border));
}

void RootController::SetOutOfBoundsColor(glm::vec4 rgba) {
  root_renderer_->SetOutOfBoundsColor(rgba);
}

void RootController::ExportImage(uint32_t max_dimension_px, bool render_background,
                                 ExportedImage* out) {
  rect bounds =
      page_bounds_->HasPage() ? page_bounds_->EffectivePageRect() : graph_->ContentBounds();
  // Second fallback: with no page and an empty scene the bounds have no area, so the export shows
  // what the camera sees. Content without width or height ends up here too.
  if (bounds.Area() == 0.0f) bounds = camera_->VisibleWorldRect();
  exporter_.Export(max_dimension_px, bounds, frame_state_->GetFrameTime(), resources_,
                   page_bounds_, clock_, *graph_, render_background, out);
}

bool RootController::EditToolRequest() {
  // Looks the tool up by type, so it works while another tool is selected. The cast gives null if
  // there is no edit tool, and the result is then false.
  auto* edit = dynamic_cast<tools::EditTool*>(tools_->GetTool(ToolType::Edit));
  return edit != nullptr && edit->DeselectAll();
}

}  // namespace quillora
