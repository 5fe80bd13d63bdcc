/*
 * Builds the engine around a root controller and connects three parties: the host, the current
 * document and the scene. Scene events go to the host and the document, document events go to the
 * scene helper, and undo state goes through the engine to the host. Switching documents undoes the
 * old connections, empties the scene, then makes the new ones and queues the new content. Input
 * and images from the host are converted here and passed to the controller's services.
 */
#include "engine/public/qengine.h"

#include <cmath>
#include <utility>

#include "engine/camera/camera.h"
#include "engine/input/input_data.h"
#include "engine/input/input_dispatch.h"
#include "engine/public/snapshot_elements.sx.h"
#include "engine/rendering/compositing/scene_graph_renderer.h"
#include "engine/rendering/gl_managers/gl_resource_manager.h"
#include "engine/rendering/strategy/rendering_strategy.h"
#include "engine/root/unsafe_scene_helper.h"
#include "engine/scene/events/public_events.h"
#include "engine/scene/graph/scene_graph.h"
#include "engine/scene/page/page_bounds.h"
#include "engine/scene/types/rect_functions.h"
#include "engine/service/default_service_definitions.h"
#include "engine/util/dbg/errors.h"
#include "engine/util/dbg/log.h"
#include "engine/util/funcs/geo_utils.h"
#include "engine/util/gl/gl_errors.h"
#include "engine/util/globals/constants.h"
#include "engine/util/globals/random_engine.h"
#include "engine/util/time/wall_clock.h"
#include "public/document/single_user_document.h"
#include "public/document/storage/in_memory_storage.h"

namespace quillora {
namespace {

std::unique_ptr<ServiceDefinitionList> DefinitionsFor(int32_t rendering_strategy) {
  RenderingStrategy strategy = RenderingStrategy::TripleBuffered;
  ::quillora::Expect(util::ReadFromProto(rendering_strategy, &strategy),
                     "ReadFromProto(proto, &res)", __PRETTY_FUNCTION__, __FILE__, __LINE__);
  return DefaultServiceDefinitions(strategy);
}

std::shared_ptr<Document> NewInMemoryDocument() {
  return std::make_shared<SingleUserDocument>(std::make_shared<InMemoryStorage>());
}

}  // namespace

// Both dispatchInput and, through it, replayed input streams rely on this for their orientation.
float NormalizeOrientation(float o) {
  if (!std::isfinite(o)) return 0.0f;
  o = WrapAngle(o);
  // A negative wrapped angle moves up by one turn: -pi/2 becomes 3pi/2.
  if (o < 0.0f) o += kTwoPiF;
  return o;
}

// The other constructors end up here. The host is registered before the viewport and document are
// set, so it can hear the events that loading causes, and the viewport comes before the document
// so that content meets a camera that already has its size.
QEngine::QEngine(std::shared_ptr<IHost> host, const proto::Viewport& viewport, uint64_t seed,
                 std::shared_ptr<Document> document,
                 std::unique_ptr<ServiceDefinitionList> definitions)
    : host_(std::move(host)) {
  // Seeded before the controller exists, so that random numbers drawn while services are built
  // already follow the host's seed.
  GlobalRandomEngine::Seed(seed);
  root_controller_ =
      std::make_unique<RootController>(std::shared_ptr<IPlatform>(host_), definitions.get());
  // The controller was given a plain pointer to the list, which is valid only up to this line.
  definitions.reset();
  PublicEvents* events = root_controller_->services().Get<PublicEvents>();
  events->AddElementListener(host_.get());
  events->AddEngineListener(host_.get());
  events->AddPagePropertiesListener(host_.get());
  setViewport(viewport);
  setDocument(std::move(document));
}

QEngine::QEngine(std::shared_ptr<IHost> host, const proto::Viewport& viewport, uint64_t seed,
                 int32_t rendering_strategy, std::shared_ptr<Document> document)
    : QEngine(std::move(host), viewport, seed, std::move(document),
              DefinitionsFor(rendering_strategy)) {}

QEngine::QEngine(std::shared_ptr<IHost> host, const proto::Viewport& viewport, uint64_t seed,
                 int32_t rendering_strategy)
    : QEngine(std::move(host), viewport, seed, rendering_strategy, NewInMemoryDocument()) {}

// The document goes before the controller because it holds the controller's scene helper as a
// listener.
QEngine::~QEngine() {
  document_.reset();
  host_.reset();
  root_controller_.reset();
}

void QEngine::UndoRedoStateChanged(bool can_undo, bool can_redo) {
  host_->UndoRedoStateChanged(can_undo, can_redo);
}

void QEngine::draw(double frame_time) {
  root_controller_->draw(frame_time);
  // GL keeps an error flag until it is read, so an error found here may come from any GL call
  // since the last read, not just the final one of the frame.
  GLExpectNoError("void quillora::QEngine::draw(double)", __FILE__, __LINE__);
}

void QEngine::drawAtCurrentTime() {
  draw(root_controller_->services().Get<WallClockInterface>()->CurrentTime());
}

// The document must not be null, as it is used at once for the log line.
void QEngine::setDocument(std::shared_ptr<Document> document) {
  QN_LOG(kLogCategoryExport, "setting document to %s", document->ToString().c_str());
  // Without this return, setting the same document again would clear the scene and queue all its
  // elements anew.
  if (document == document_) {
    QN_LOG(kLogCategoryExport, "ignoring request to set document to current document");
    return;
  }
  PublicEvents* events = root_controller_->services().Get<PublicEvents>();
  UnsafeSceneHelper* helper = root_controller_->scene_helper();
  if (document_ != nullptr) {
    // Both directions are cut before clear() runs. Were the old document still listening, the
    // removal of the scene's elements could reach it as a change to its own content.
    events->RemoveElementListener(document_.get());
    events->RemovePagePropertiesListener(document_.get());
    document_->RemoveElementListener(helper);
    document_->RemovePagePropertiesListener(helper);
    document_->RemoveDocumentListener(this);
    clear();
  }
  document->BindThreadCheckers();
  document_ = std::move(document);
  // The engine's events now reach the document, and the document's changes reach the scene through
  // the helper.
  events->AddElementListener(document_.get());
  events->AddPagePropertiesListener(document_.get());
  document_->AddElementListener(helper);
  document_->AddPagePropertiesListener(helper);
  document_->AddDocumentListener(this);

  // Stored content is handed straight to the scene helper, marked as coming from the host. Page
  // properties go first, and one that the document does not hold is not sent.
  if (document_->HasStorage()) {
    proto::SourceDetails host_source;
    host_source.set_origin(proto::SourceDetails_Origin_HOST);
    const proto::PageProperties properties = document_->GetPageProperties();
    if (properties.has_bounds()) helper->PageBoundsChanged(properties.bounds(), host_source);
    if (properties.has_border()) helper->BorderChanged(properties.border(), host_source);
    if (properties.has_background_color()) {
      helper->BackgroundColorChanged(properties.background_color(), host_source);
    }
    if (properties.has_background_image()) {
      helper->BackgroundImageChanged(properties.background_image(), host_source);
    }
    QueueDocumentElements(helper, host_source);
  }
  const bool can_undo = document_->CanUndo();
  const bool can_redo = document_->CanRedo();
  // Sent last, after the engine has become a document listener, so that the host's undo and redo
  // state can follow the new document.
  document_->SendUndoRedoStateChanged(can_undo, can_redo);
  document_->SendEmptyStateChanged(document_->IsEmpty());
}

void QEngine::QueueDocumentElements(UnsafeSceneHelper* helper,
                                    const proto::SourceDetails& source) {
  // Each bundle is parsed right before its adder is queued: the worker
  // starts on the first while the others are still bytes.
  proto::SnapshotElements elements;
  // Counts the elements already handed over, which is also the index where the fallback below
  // resumes. If the third of five bundles does not parse, queued is 2 and the snapshot supplies
  // indexes 2, 3 and 4, so none is added twice.
  int queued = 0;
  if (elements.ParseFromString(document_->GetSnapshotBytes(true))) {
    for (const std::string& bytes : elements.element()) {
      proto::ElementBundle bundle;
      if (!bundle.ParseFromString(bytes)) break;
      helper->ElementAdded(std::move(bundle), kInvalidUuid, source);
      ++queued;
    }
    // An empty document also leaves here, with 0 equal to 0.
    if (queued == elements.element_size()) return;
  }
  // A document's own bytes parse; should they not, its snapshot message
  // brings the rest.
  QN_LOG(kLogCategoryError, "document snapshot bytes do not parse after %d elements", queued);
  proto::Snapshot snapshot = document_->GetSnapshot(true);
  for (int i = queued; i < snapshot.element_size(); ++i) {
    // The snapshot is a local copy that nothing reads afterwards, so its elements can be moved
    // out.
    helper->ElementAdded(std::move(*snapshot.mutable_element(i)), kInvalidUuid, source);
  }
}

void QEngine::dispatchInput(int32_t type, int32_t id, uint32_t flags, double time, float x, float y,
                            float wheel, float pressure, float tilt, float orientation) {
  input::InputData data;
  data.type = static_cast<input::InputType>(type);
  data.id = static_cast<uint32_t>(id);
  data.flags = flags;
  data.time = time;
  const Services& services = root_controller_->services();
  Camera* camera = services.Get<Camera>();
  // The host's y runs downwards from the top and the engine's upwards from the bottom: on a screen
  // 800 high, y = 100 becomes 700.
  const glm::vec2 screen(x, static_cast<float>(camera->ScreenDim().y) - y);
  data.screenPos = screen;
  data.worldPos =
      camera->ConvertPosition(screen, CoordType::ScreenPosition, CoordType::WorldPosition);
  // Converted as a distance, not a position, so the result is the offset in centimeters from the
  // screen's origin.
  data.cmPos =
      camera->ConvertPosition(screen, CoordType::ScreenDistance, CoordType::CentimeterDistance);
  data.auxValue = wheel;
  data.pressure = pressure;
  data.tilt = tilt;
  data.orientation = NormalizeOrientation(orientation);
  QN_LOG(kLogCategoryInput, "got input: %s", data.ToString().c_str());
  services.Get<input::InputDispatch>()->Dispatch(*camera, data);
}

void QEngine::addImageData(const proto::ImageInfo& image_info, const ClientBitmap& bitmap) {
  QN_EXPECT(image_info.has_uri());
  QN_LOG(kLogCategoryEngine, "Uri: %s, Client image: %s", image_info.uri().c_str(),
         bitmap.ToString().c_str());
  const Services& services = root_controller_->services();
  services.Get<GLResourceManager>()->texture_manager->AddImage(
      image_info.uri(), bitmap, TextureParams(static_cast<int>(image_info.asset_type())));
  // What was drawn before the image arrived has to be drawn again with it.
  services.Get<SceneGraphRenderer>()->Invalidate();
}

proto::EngineState QEngine::getEngineState() {
  const Services& services = root_controller_->services();
  proto::EngineState state;
  util::WriteToProto(state.mutable_camera_position(), services.Get<Camera>()->VisibleWorldRect());
  util::WriteToProto(state.mutable_page_bounds(), services.Get<PageBounds>()->EffectivePageRect());
  state.set_selection_is_live(services.Get<ToolController>()->IsSelectionLive());
  return state;
}

// Acts on the scene graph, unlike the clear_document command, which calls the document's own
// Clear.
void QEngine::clear() {
  const Services& services = root_controller_->services();
  services.Get<SceneGraph>()->RemoveAllElements(SourceDetails::FromHost(0));
  // Comes after the removal, so that input still pending meets the emptied scene.
  services.Get<input::InputDispatch>()->DispatchPending(*services.Get<Camera>());
}

}  // namespace quillora
