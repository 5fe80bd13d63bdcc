// Owns the engine's service registry and drives each frame: frame start,
// update loop, root renderer, frame end. Applies the host's tool parameters,
// screen size and density, and turns element requests into scene work,
// either at once on the scene graph or as tasks for the task runner.
#ifndef ENGINE_ROOT_ROOT_CONTROLLER_H_
#define ENGINE_ROOT_ROOT_CONTROLLER_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/camera/camera.h"
#include "engine/input/input_dispatch.h"
#include "engine/processing/runner/task_runner.h"
#include "engine/public/listeners.h"
#include "engine/rendering/compositing/scene_graph_renderer.h"
#include "engine/rendering/export/image_exporter.h"
#include "engine/rendering/gl_managers/gl_resource_manager.h"
#include "engine/camera_controller/camera_controller.h"
#include "engine/realtime/controller/tool_controller.h"
#include "engine/root/root_renderer.h"
#include "engine/root/update_loop.h"
#include "engine/scene/frame_state/debug_timer.h"
#include "engine/scene/frame_state/frame_state.h"
#include "engine/scene/frame_state/framerate_limiter.h"
#include "engine/scene/graph/scene_graph.h"
#include "engine/scene/page/page_border.h"
#include "engine/scene/page/page_bounds.h"
#include "engine/scene/types/element_attributes.h"
#include "engine/scene/types/source_details.h"
#include "engine/service/service_definition.h"
#include "engine/util/time/wall_clock.h"
#include "proto/qengine.sx.h"

namespace quillora {

class UnsafeSceneHelper;

class RootController {
 public:
  // Adds the platform to `definitions`, creates every service, installs the
  // tools with the line tool active. Needs a current GL context.
  RootController(std::shared_ptr<IPlatform> platform, ServiceDefinitionList* definitions);
  ~RootController();
  RootController(const RootController&) = delete;
  RootController& operator=(const RootController&) = delete;

  void draw(double frame_time);
  void Reshape(int32_t width, int32_t height);
  void SetPpi(float ppi);
  void SetToolParams(const proto::ToolParams& params);
  void AddElementBelow(const proto::ElementBundle& unsafe_bundle, const SourceDetails& source,
                       const std::string& below_uuid);
  // The same, keeping the bundle itself for the conversion instead of a copy.
  void AddElementBelow(proto::ElementBundle&& unsafe_bundle, const SourceDetails& source,
                       const std::string& below_uuid);
  std::string AddImageRect(const rect& r, const std::string& uri,
                           const ElementAttributes& attributes, float rotation);
  void RemoveElement(const std::string& uuid, const SourceDetails& source);
  void SetTransforms(const std::vector<std::string>& uuids, const std::vector<glm::mat4>& matrices,
                     const SourceDetails& source);
  void AddSequencePoint(int32_t id);
  void SetPageBorder(PageBorder border);
  void SetOutOfBoundsColor(glm::vec4 rgba);
  void ExportImage(uint32_t max_dimension_px, bool render_background, ExportedImage* out);
  // The deselect-all request of the edit tool; false without one.
  bool EditToolRequest();

  const Services& services() const { return *services_; }
  UnsafeSceneHelper* scene_helper() const { return scene_helper_.get(); }
  glm::ivec2 screen_size() const { return {screen_width_, screen_height_}; }

 private:
  std::unique_ptr<UnsafeSceneHelper> scene_helper_;
  std::unique_ptr<Services> services_;
  int32_t screen_width_ = 0;
  int32_t screen_height_ = 0;
  std::unique_ptr<DebugTimer> draw_timer_;
  std::unique_ptr<DebugTimer> blit_timer_;
  std::unique_ptr<FramerateLimiter> framerate_limiter_;
  std::shared_ptr<input::InputDispatch> input_;
  std::shared_ptr<ToolController> tools_;
  std::shared_ptr<FrameState> frame_state_;
  std::shared_ptr<SceneGraphRenderer> scene_renderer_;
  std::shared_ptr<CameraController> camera_controller_;
  std::shared_ptr<IPlatform> platform_;
  std::shared_ptr<Camera> camera_;
  std::shared_ptr<SceneGraph> graph_;
  std::shared_ptr<PageBounds> page_bounds_;
  std::shared_ptr<GLResourceManager> resources_;
  std::shared_ptr<ITaskRunner> task_runner_;
  std::shared_ptr<RootRenderer> root_renderer_;
  std::shared_ptr<WallClockInterface> clock_;
  std::shared_ptr<UpdateLoop> update_loop_;
  ImageExporter exporter_;  // keeps the last export's render targets
};

}  // namespace quillora

#endif  // ENGINE_ROOT_ROOT_CONTROLLER_H_
