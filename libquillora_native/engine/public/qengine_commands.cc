// The command handlers of the public engine, run in a fixed order for the
// fields a host command holds.
#include <climits>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/camera/camera.h"
#include "engine/camera/drawable_range.h"
#include "engine/camera_controller/usable_view.h"
#include "engine/input/input_dispatch.h"
#include "engine/input/sinput.h"
#include "engine/public/qengine.h"
#include "engine/rendering/compositing/scene_graph_renderer.h"
#include "engine/rendering/gl_managers/gl_resource_manager.h"
#include "engine/scene/frame_state/frame_state.h"
#include "engine/scene/graph/scene_graph.h"
#include "engine/scene/types/callback_flags.h"
#include "engine/scene/types/element_attributes.h"
#include "engine/scene/types/element_bundle.h"
#include "engine/scene/types/rect_functions.h"
#include "engine/settings/flags.h"
#include "engine/util/animation/element_animations.h"
#include "engine/util/dbg/errors.h"
#include "engine/util/dbg/log.h"
#include "engine/util/globals/constants.h"
#include "engine/util/math/rgba.h"
#include "engine/util/proto/serialize.h"
#include "engine/util/security/range_checks.h"

namespace quillora {
namespace {

// Host floats and unsigned sizes compared as signed 32-bit values; a value
// that no int holds (or not finite) is taken at the nearest bound, so the
// conversion itself is always defined.
int32_t TruncateToInt(float value) {
  // NaN has no nearest bound and becomes 0, which falls below the ranges of 1 and up that callers
  // test for.
  if (!std::isfinite(value)) return std::isnan(value) ? 0 : (value > 0 ? INT_MAX : INT_MIN);
  // As a float this constant is 2^31, one more than INT_MAX. The largest float below it is
  // 2147483520, which fits, so >= catches just the values that do not.
  if (value >= 2147483647.0f) return INT_MAX;
  if (value <= -2147483648.0f) return INT_MIN;
  // Drops the fraction towards zero: 0.9 becomes 0 and 326.5 becomes 326.
  return static_cast<int32_t>(value);
}

int32_t AsSigned(uint32_t value) {
  // A size above INT_MAX turns into -1, so it fails the callers' range check of 1 to 100000
  // instead of wrapping to some other number.
  return value > static_cast<uint32_t>(INT_MAX) ? -1 : static_cast<int32_t>(value);
}

// Page bounds from the host go to the document only when they are finite,
// well ordered and drawable, each refusal in one line.
bool IsUsablePageBounds(const proto::Rect& bounds) {
  const float values[] = {bounds.xlow(), bounds.ylow(), bounds.xhigh(), bounds.yhigh()};
  rect r;
  // Runs on the raw fields before the rectangle is read, so that infinities and NaN do not reach
  // the ordering and range tests.
  for (const float v : values) {
    if (!std::isfinite(v)) {
      QN_LOG(kLogCategoryError, "malformed bounds");
      return false;
    }
  }
  if (!util::ReadFromProto(bounds, &r)) {
    QN_LOG(kLogCategoryError, "malformed bounds");
    return false;
  }
  if (!IsDrawableWorldRect(r, kImageViewPx)) {
    QN_LOG(kLogCategoryError, "Refusing page bounds %s beyond the drawable world range",
           r.ToString().c_str());
    return false;
  }
  return true;
}

}  // namespace

// A command may hold several fields, and each one present is run, in the order written here and
// not the order the host set them. A viewport is therefore applied before a camera position in the
// same command, and an added path before an undo. Moving a line changes the outcome of such
// commands.
void QEngine::handleCommand(const proto::Command& command) {
  bool handled = false;
  // Notes that a field was present, not that it succeeded: page bounds that are refused still
  // count as handled. Values returned by handlers, such as the uuid from addPath, are dropped.
  const auto run = [&handled](bool present, const auto& handler) {
    if (!present) return;
    handler();
    handled = true;
  };
  run(command.has_add_path(), [&] { addPath(command.add_path()); });
  run(command.has_tool_params(), [&] { setToolParams(command.tool_params()); });
  run(command.has_viewport(), [&] { setViewport(command.viewport()); });
  run(command.has_camera_position(), [&] { setCameraPosition(command.camera_position()); });
  run(command.has_page_bounds(), [&] {
    if (IsUsablePageBounds(command.page_bounds())) document_->SetPageBounds(command.page_bounds());
  });
  run(command.has_image_export(), [&] { startImageExport(command.image_export()); });
  run(command.has_flag_assignment(), [&] { assignFlag(command.flag_assignment()); });
  run(command.has_element_mutation(),
      [&] { document_->ApplyMutation(command.element_mutation()); });
  run(command.has_add_element(), [&] {
    const proto::AddElement& add = command.add_element();
    ::quillora::Expect(add.has_bundle(), "add_element_command.has_bundle()", __PRETTY_FUNCTION__,
                       __FILE__, __LINE__);
    // Without below_uuid the element is added with kInvalidUuid, the same value addPath uses.
    document_->Add(add.bundle(), add.has_below_uuid() ? add.below_uuid() : kInvalidUuid);
  });
  run(command.has_background_image(),
      [&] { document_->SetBackgroundImage(command.background_image()); });
  run(command.has_background_color(),
      [&] { document_->SetBackgroundColor(command.background_color()); });
  run(command.has_out_of_bounds_color(),
      [&] { setOutOfBoundsColor(command.out_of_bounds_color()); });
  run(command.has_input_stream(), [&] { dispatchInputStream(command.input_stream()); });
  run(command.has_sequence_point(), [&] { addSequencePoint(command.sequence_point()); });
  run(command.has_border(), [&] { document_->SetBorder(command.border()); });
  run(command.has_camera_bounds_config(),
      [&] { setCameraBoundsConfig(command.camera_bounds_config()); });
  run(command.has_deselect_all(), [&] { deselectAll(); });
  run(command.has_add_image_rect(), [&] { addImageRect(command.add_image_rect()); });
  run(command.has_set_callback_flags(), [&] { setCallbackFlags(command.set_callback_flags()); });
  // The scene is cleared before the document when a command asks for both.
  run(command.has_clear(), [&] { clear(); });
  run(command.has_clear_document(), [&] { document_->Clear(); });
  run(command.has_undo(), [&] { document_->Undo(); });
  run(command.has_redo(), [&] { document_->Redo(); });
  run(command.has_evict_image_data(), [&] { evictImageData(command.evict_image_data().uri()); });
  run(command.has_replace_elements(), [&] { replaceElements(command.replace_elements()); });
  run(command.has_commit_crop(), [&] { commitCrop(); });
  // Does not go through run and so leaves handled unset, which is why the condition below tests
  // for the animation again.
  if (command.has_element_animation()) animateElement(command.element_animation());
  if (!handled && !command.has_element_animation()) {
    QN_LOG(kLogCategoryError, "unhandled command");
  }
}

// Resolution and size are judged apart: a bad value in one is logged and left out, while the other
// still takes effect.
void QEngine::setViewport(const proto::Viewport& viewport) {
  // Only the test uses the truncated value. A ppi of 326.5 is checked as 326 and set as 326.5.
  if (InClosedRange(TruncateToInt(viewport.ppi()), 1, 10000)) {
    root_controller_->SetPpi(viewport.ppi());
  } else {
    QN_LOG(kLogCategoryError, "Attempt to set an invalid ppi.");
  }
  const int32_t width = AsSigned(viewport.width_px());
  const int32_t height = AsSigned(viewport.height_px());
  // Width and height are taken together, so one bad side keeps the old size for both.
  if (InClosedRange(width, 1, 100000) && InClosedRange(height, 1, 100000)) {
    root_controller_->Reshape(width, height);
  } else {
    QN_LOG(kLogCategoryError, "Attempt to set an invalid viewport size.");
  }
}

void QEngine::setToolParams(const proto::ToolParams& params) {
  root_controller_->SetToolParams(params);
}

// Wraps a path in a complete bundle with an identity transform and a uuid from the scene's
// generator. It does not touch the document; addPath and replaceElements hand the result on.
proto::ElementBundle QEngine::bundleFromPath(const proto::Path& path) {
  proto::Element element;
  *element.mutable_path() = path;
  proto::AffineTransform transform;
  util::WriteToProto(&transform, glm::mat4(1.0f));
  const std::string uuid =
      root_controller_->services().Get<SceneGraph>()->uuid_generator().Generate();
  proto::ElementBundle bundle;
  FillBundleProto(&bundle, uuid, element, transform);
  return bundle;
}

std::string QEngine::addPath(const proto::AddPath& add_path) {
  proto::ElementBundle bundle = bundleFromPath(add_path.path());
  // A uuid from the host takes the place of the generated one, and the caller gets back whichever
  // was used.
  if (add_path.has_uuid()) bundle.set_uuid(add_path.uuid());
  document_->Add(bundle, kInvalidUuid);
  return bundle.uuid();
}

// Each check returns before the camera is touched, so a refused position leaves the view as it
// was.
void QEngine::setCameraPosition(const proto::Rect& position) {
  rect r;
  if (!util::ReadFromProto(position, &r)) {
    QN_LOG(kLogCategoryError,
           "Could not set camera position, position rectangle could not be read.");
    return;
  }
  // Written as a negated comparison so that an area of NaN is refused too, which a test for <= 0
  // would let through.
  if (!(r.Area() > 0.0f)) {
    QN_LOG(kLogCategoryError,
           "Could not set camera position, area of target position cannot be zero.");
    return;
  }
  const Services& services = root_controller_->services();
  Camera* camera = services.Get<Camera>();
  // With the test gestures make (IsUsableView): the host sets only views
  // that gestures keep.
  if (!TrySetWorldWindow(r, camera)) {
    QN_LOG(kLogCategoryError,
           "Could not set camera position, %s is beyond the drawable world range.",
           r.ToString().c_str());
    return;
  }
  // The controller gets the view read back from the camera, not the requested rectangle, so the
  // two agree on what is shown.
  services.Get<CameraController>()->SetCameraPosition(camera->VisibleWorldRect());
  services.Get<FrameState>()->Poke();
}

void QEngine::startImageExport(const proto::ImageExport& image_export) {
  const bool size_ok = image_export.max_dimension_px() > 0;
  ::quillora::Expect(size_ok, "image_export.max_dimension_px() > 0", __PRETTY_FUNCTION__, __FILE__,
                     __LINE__);
  // Nothing is rendered or reported for a size that fails the check.
  if (!size_ok) return;
  // Taken out for the call, so that an export the host starts from its
  // callback cannot write over the pixels it is being handed.
  ExportedImage image = std::move(export_image_);
  root_controller_->ExportImage(image_export.max_dimension_px(), image_export.render_background(),
                                &image);
  // The call runs while the pixels are held in a local, and the host sees them by reference only
  // until it returns.
  host_->ImageExportComplete(image.widthPx, image.heightPx, image.pixels, image.fingerprint);
  // Puts the buffer back for the next export. If the callback started an export of its own, the
  // buffer that one stored is replaced here by the outer one.
  export_image_ = std::move(image);
}

void QEngine::assignFlag(const proto::FlagAssignment& assignment) {
  root_controller_->services().Get<settings::Flags>()->assignFlag(assignment.flag(),
                                                                  assignment.bool_value());
}

void QEngine::setOutOfBoundsColor(const proto::OutOfBoundsColor& color) {
  const glm::vec4 rgba = UnpackRgba(color.rgba());
  QN_LOG(kLogCategoryEngine, "Setting out of bounds color to (r,g,b,a)=(%.2f, %.2f, %.2f, %.2f)",
         rgba.r, rgba.g, rgba.b, rgba.a);
  // The controller takes the color with alpha multiplied in, while the log line above shows the
  // plain unpacked channels, so the two can differ for a translucent color.
  root_controller_->SetOutOfBoundsColor(PremultipliedRgba(color.rgba()));
  root_controller_->services().Get<SceneGraphRenderer>()->Invalidate();
}

// Replays input recorded on a screen of another size and resolution. Positions are mapped from the
// stream's screen to the current one, and the ppi is changed for the length of the replay and then
// put back. Ranges are checked before any of this, so a bad stream changes nothing.
void QEngine::dispatchInputStream(const proto::SInputStream& stream) {
  const Services& services = root_controller_->services();
  input::InputDispatch* dispatch = services.Get<input::InputDispatch>();
  Camera* camera = services.Get<Camera>();
  // Collects failures instead of returning at once, so that a stream with a bad ppi and a bad size
  // gets a line for each.
  bool valid = true;
  const int32_t ppi = TruncateToInt(stream.ppi());
  if (!InClosedRange(ppi, 1, 10000)) {
    QN_LOG(kLogCategoryError, "Input stream has an invalid ppi.");
    valid = false;
  }
  const int32_t width = AsSigned(stream.screen_width());
  const int32_t height = AsSigned(stream.screen_height());
  if (!InClosedRange(width, 1, 100000) || !InClosedRange(height, 1, 100000)) {
    QN_LOG(kLogCategoryError, "Input stream has an invalid screen size.");
    valid = false;
  }
  if (stream.inputs_size() == 0) {
    QN_LOG(kLogCategoryError, "Attempt to send no input!");
    return;
  }
  if (!valid) return;
  // Input that was waiting before the stream is handled while the camera still has its own ppi.
  dispatch->DispatchPending(*camera);
  const glm::ivec2 screen = camera->ScreenDim();
  const glm::mat4 m = RectToRectTransform(
      rect::FromPoints(0, 0, static_cast<float>(width), static_cast<float>(height)),
      rect::FromPoints(0, 0, static_cast<float>(screen.x), static_cast<float>(screen.y)));
  // Subtracting the mapped origin leaves only the stretch of a unit step along each axis.
  const glm::vec2 origin = TransformPoint(m, glm::vec2(0, 0));
  // The mean of both axes' stretch: factors of 2 and 3 give 2.5.
  const float scale = (glm::length(TransformPoint(m, glm::vec2(1, 0)) - origin) +
                       glm::length(TransformPoint(m, glm::vec2(0, 1)) - origin)) *
                      0.5f;
  const float kept_ppi = camera->ppi();
  // Scaling the ppi with the positions keeps physical distances. A stream at 160 ppi from a 1000
  // by 500 screen, shown on 2000 by 1000, runs at 320, so a stroke has twice the pixels and the
  // same length in centimeters.
  root_controller_->SetPpi(static_cast<float>(ppi) * scale);
  for (const proto::SInput& message : stream.inputs()) {
    input::SInput in;
    // An input that cannot be read is skipped and the rest of the stream goes on.
    if (!util::ReadFromProto(message, &in)) continue;
    const glm::vec2 p = TransformPoint(m, glm::vec2(in.x, in.y));
    // The mapped point still has the host's downward y; dispatchInput does the flip, so it must
    // not be done here as well.
    dispatchInput(in.type, static_cast<int32_t>(in.id), in.flags, in.time, p.x, p.y, in.wheel,
                  in.pressure, in.tilt, in.orientation);
  }
  // Has to come before the ppi is restored, or the stream's last pending input would be handled at
  // the wrong resolution.
  dispatch->DispatchPending(*camera);
  root_controller_->SetPpi(kept_ppi);
}

void QEngine::addSequencePoint(const proto::SequencePoint& point) {
  root_controller_->AddSequencePoint(point.id());
}

// All five values are checked before the first is applied, so a config with one bad value leaves
// both padding and margins as they were.
void QEngine::setCameraBoundsConfig(const proto::CameraBoundsConfig& config) {
  struct Check {
    float value;
    float high;
    const char* message;
  };
  const Check checks[] = {
      {config.fraction_padding(), 1.0f, "Fraction padding out of allowed range."},
      {config.left_margin(), 10000.0f, "Left margin out of allowed range."},
      {config.bottom_margin(), 10000.0f, "Bottom margin out of allowed range."},
      {config.right_margin(), 10000.0f, "Right margin out of allowed range."},
      {config.top_margin(), 10000.0f, "Top margin out of allowed range."},
  };
  for (const Check& check : checks) {
    // Both ends are allowed: a padding of 0 or 1 passes and 1.5 is refused. The first failure is
    // the one logged.
    if (!InClosedRange(check.value, 0, check.high)) {
      QN_LOG(kLogCategoryError, "%s", check.message);
      return;
    }
  }
  CameraController* controller = root_controller_->services().Get<CameraController>();
  controller->SetPadding(config.fraction_padding());
  // The order is top, bottom, left, right, which differs from the table above. The arguments share
  // a type, so the compiler would not notice a swap.
  controller->SetMargins(config.top_margin(), config.bottom_margin(), config.left_margin(),
                         config.right_margin());
}

void QEngine::deselectAll() { root_controller_->EditToolRequest(); }

std::string QEngine::addImageRect(const proto::ImageRect& image_rect) {
  rect r;
  if (!util::ReadFromProto(image_rect.rect(), &r)) {
    QN_LOG(kLogCategoryError, "Failed to read addImageRect bounds.");
    // Tells the caller that no element was made.
    return kInvalidUuid;
  }
  const ElementAttributes attributes = ElementAttributes::FromProto(image_rect.attributes());
  QN_LOG(kLogCategoryEngine, "Reading element attributes selectable:%d erasable:%d",
         attributes.selectable ? 1 : 0, attributes.erasable ? 1 : 0);
  ::quillora::Expect(r.Area() > 0.0f, "r.Area() > 0", __PRETTY_FUNCTION__, __FILE__, __LINE__);
  // Goes through the controller, whereas addPath adds to the document directly.
  return root_controller_->AddImageRect(r, image_rect.bitmap_uri(), attributes,
                                        image_rect.rotation());
}

void QEngine::setCallbackFlags(const proto::SetCallbackFlags& callback_flags) {
  // Gives details a value to start from, which the source read from the message then replaces.
  SourceDetails details = SourceDetails::FromEngine();
  ::quillora::Expect(util::ReadFromProto(callback_flags.source_details(), &details),
                     "ReadFromProto(callback_flags.source_details(), &details)",
                     __PRETTY_FUNCTION__, __FILE__, __LINE__);
  const CallbackFlags flags = CallbackFlags::FromProto(callback_flags.callback_flags());
  // The flags are set for the source given in the message, so a host that wants them for several
  // sources sends a command for each.
  root_controller_->services().Get<SceneGraph>()->element_notifier().SetCallbackFlags(details,
                                                                                      flags);
}

void QEngine::evictImageData(const std::string& uri) {
  QN_LOG(kLogCategoryEngine, "Evicting URI %s", uri.c_str());
  // Built from the uri alone, the same key under which addImageData stores the texture.
  TextureInfo handle(uri);
  root_controller_->services().Get<GLResourceManager>()->texture_manager->Evict(handle);
}

// Every new path gets a generated uuid, as the command's paths pass through bundleFromPath with no
// override like the one in addPath.
void QEngine::replaceElements(const proto::ReplaceElementsCommand& command) {
  std::vector<proto::ElementBundle> bundles;
  bundles.reserve(command.paths_to_add_size());
  for (const proto::Path& path : command.paths_to_add()) bundles.push_back(bundleFromPath(path));
  std::vector<std::string> uuids;
  for (const std::string& uuid : command.uuids_to_remove()) uuids.push_back(uuid);
  // Additions and removals go to the document in one call, so it gets the replacement as a whole
  // instead of separate edits.
  document_->Replace(bundles, uuids);
}

void QEngine::commitCrop() { root_controller_->services().Get<ToolController>()->CommitCrop(); }

void QEngine::animateElement(const proto::ElementAnimation& animation) {
  const Services& services = root_controller_->services();
  // Passes shared pointers, so an animation that runs on after this call can keep the scene graph
  // and the controller alive.
  RunElementAnimation(animation, services.GetShared<SceneGraph>(),
                      services.GetShared<ElementAnimationController>());
}

}  // namespace quillora
