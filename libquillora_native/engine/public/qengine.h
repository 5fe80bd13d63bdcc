// The one object through which the host drives the drawing engine: frames,
// input, serialized commands, images it decoded on request, documents and
// state queries. All operations run on the thread that made the engine.
#ifndef ENGINE_PUBLIC_QENGINE_H_
#define ENGINE_PUBLIC_QENGINE_H_

#include <cstdint>
#include <memory>
#include <string>

#include "engine/public/listeners.h"
#include "engine/public/types/client_bitmap.h"
#include "engine/rendering/export/image_exporter.h"
#include "engine/root/root_controller.h"
#include "engine/service/service_definition.h"
#include "proto/qengine.sx.h"
#include "public/document/document.h"

namespace quillora {

class QEngine : public IDocumentListener {
 public:
  QEngine(std::shared_ptr<IHost> host, const proto::Viewport& viewport, uint64_t seed,
          std::shared_ptr<Document> document, std::unique_ptr<ServiceDefinitionList> definitions);
  QEngine(std::shared_ptr<IHost> host, const proto::Viewport& viewport, uint64_t seed,
          int32_t rendering_strategy, std::shared_ptr<Document> document);
  // With a new single-user in-memory document.
  QEngine(std::shared_ptr<IHost> host, const proto::Viewport& viewport, uint64_t seed,
          int32_t rendering_strategy);
  ~QEngine() override;

  void UndoRedoStateChanged(bool can_undo, bool can_redo) override;
  void EmptyStateChanged(bool) override {}

  void draw(double frame_time);
  void drawAtCurrentTime();
  void setDocument(std::shared_ptr<Document> document);
  void handleCommand(const proto::Command& command);
  void dispatchInput(int32_t type, int32_t id, uint32_t flags, double time, float x, float y,
                     float wheel, float pressure, float tilt, float orientation);
  void addImageData(const proto::ImageInfo& image_info, const ClientBitmap& bitmap);
  proto::EngineState getEngineState();
  void clear();

  // Command handlers.
  void setViewport(const proto::Viewport& viewport);
  void setToolParams(const proto::ToolParams& params);
  std::string addPath(const proto::AddPath& add_path);
  void setCameraPosition(const proto::Rect& position);
  void startImageExport(const proto::ImageExport& image_export);
  void assignFlag(const proto::FlagAssignment& assignment);
  void setOutOfBoundsColor(const proto::OutOfBoundsColor& color);
  void dispatchInputStream(const proto::SInputStream& stream);
  void addSequencePoint(const proto::SequencePoint& point);
  void setCameraBoundsConfig(const proto::CameraBoundsConfig& config);
  void deselectAll();
  std::string addImageRect(const proto::ImageRect& image_rect);
  void setCallbackFlags(const proto::SetCallbackFlags& callback_flags);
  void evictImageData(const std::string& uri);
  void replaceElements(const proto::ReplaceElementsCommand& command);
  void commitCrop();
  void animateElement(const proto::ElementAnimation& animation);

  RootController& root_controller() { return *root_controller_; }
  const std::shared_ptr<Document>& document() const { return document_; }

 private:
  proto::ElementBundle bundleFromPath(const proto::Path& path);
  // Queues an adder for each of the document's elements, bottom first.
  void QueueDocumentElements(UnsafeSceneHelper* helper, const proto::SourceDetails& source);

  std::unique_ptr<RootController> root_controller_;
  std::shared_ptr<IHost> host_;
  std::shared_ptr<Document> document_;
  // The last export's pixels, read into again by an export of the same size.
  ExportedImage export_image_;
};

// The orientation brought into [0, 2pi): the host's turns within a few turns
// step by step, beyond by fmodf; a value that is not finite gives 0.
float NormalizeOrientation(float orientation);

}  // namespace quillora

#endif  // ENGINE_PUBLIC_QENGINE_H_
