// The interfaces through which the engine talks to its embedder: element,
// engine and page-property events, and the platform's services. The engine's
// public event fan-out owns the listener dispatches; the host joins them.
#ifndef ENGINE_PUBLIC_LISTENERS_H_
#define ENGINE_PUBLIC_LISTENERS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "engine/scene/types/event_dispatch.h"
#include "proto/document.sx.h"
#include "proto/elements.sx.h"
#include "proto/qengine.sx.h"
#include "proto/rect_bounds.sx.h"

namespace quillora {

// Element events. `below_uuid` is the uuid of the element the new one sits
// directly above; the empty uuid means on top of everything.
class IElementListener : public EventListener<IElementListener> {
 public:
  virtual void ElementAdded(const proto::ElementBundle& bundle, const std::string& below_uuid,
                            const proto::SourceDetails& source) = 0;
  virtual void ElementsMutated(const proto::ElementMutation& mutation,
                               const proto::SourceDetails& source) = 0;
  virtual void ElementsRemoved(const proto::ElementIdList& ids,
                               const proto::SourceDetails& source) = 0;
};

// Engine events. The virtual operations keep this order, after the destructors.
class IEngineListener : public EventListener<IEngineListener> {
 public:
  // An image export finished: `rgba` holds width_px * height_px * 4 bytes in
  // row order; `fingerprint` is the first word of the exported elements'
  // document fingerprint.
  virtual void ImageExportComplete(uint32_t width_px, uint32_t height_px,
                                   const std::vector<uint8_t>& rgba, uint64_t fingerprint) = 0;
  virtual void ToolEvent(const proto::ToolEvent& tool_event) = 0;
  virtual void SequencePointReached(int32_t sequence_point_id) = 0;
  virtual void UndoRedoStateChanged(bool can_undo, bool can_redo) = 0;
  // `flag` is the message value of the flag (1 to 6; 0 for none).
  virtual void FlagChanged(const proto::EngineFlag& flag, bool value) = 0;
  // A slot kept free for a future event; nothing sends it yet.
  virtual void Reserved7(const std::string& reserved) = 0;
};

// Page property events.
class IPagePropertiesListener : public EventListener<IPagePropertiesListener> {
 public:
  virtual void PageBoundsChanged(const proto::Rect& bounds, const proto::SourceDetails& source) = 0;
  virtual void BackgroundColorChanged(const proto::Color& color,
                                      const proto::SourceDetails& source) = 0;
  virtual void BackgroundImageChanged(const proto::BackgroundImageInfo& image,
                                      const proto::SourceDetails& source) = 0;
  virtual void BorderChanged(const proto::Border& border, const proto::SourceDetails& source) = 0;
};

// What the engine asks of the platform it runs on.
class IPlatform {
 public:
  virtual ~IPlatform() = default;
  virtual void SetTargetFPS(uint32_t fps) = 0;
  virtual uint32_t GetTargetFPS() = 0;
  // Makes the screen's framebuffer the current draw target.
  virtual void BindScreen() = 0;
  // Asks the host to decode the image at `uri` and hand it in later.
  virtual void RequestImage(const std::string& uri) = 0;
  virtual std::string GetPlatformId() = 0;
};

// The embedder as the engine sees it: all four faces in one object.
class IHost : public IElementListener,
              public IEngineListener,
              public IPagePropertiesListener,
              public IPlatform {};

class Host : public IHost {
 public:
  ~Host() override;
};

// A host on a GL platform: ignores every event, wants 60 frames per second,
// draws to framebuffer 0 and has no platform id.
class GLHost : public Host {
 public:
  ~GLHost() override;

  void ElementAdded(const proto::ElementBundle&, const std::string&,
                    const proto::SourceDetails&) override {}
  void ElementsMutated(const proto::ElementMutation&, const proto::SourceDetails&) override {}
  void ElementsRemoved(const proto::ElementIdList&, const proto::SourceDetails&) override {}

  void ImageExportComplete(uint32_t, uint32_t, const std::vector<uint8_t>&, uint64_t) override {}
  void ToolEvent(const proto::ToolEvent&) override {}
  void SequencePointReached(int32_t) override {}
  void UndoRedoStateChanged(bool, bool) override {}
  void FlagChanged(const proto::EngineFlag&, bool) override {}
  void Reserved7(const std::string&) override {}

  void PageBoundsChanged(const proto::Rect&, const proto::SourceDetails&) override {}
  void BackgroundColorChanged(const proto::Color&, const proto::SourceDetails&) override {}
  void BackgroundImageChanged(const proto::BackgroundImageInfo&,
                              const proto::SourceDetails&) override {}
  void BorderChanged(const proto::Border&, const proto::SourceDetails&) override {}

  void SetTargetFPS(uint32_t) override {}
  uint32_t GetTargetFPS() override { return 60; }
  void BindScreen() override;
  void RequestImage(const std::string&) override {}
  std::string GetPlatformId() override { return std::string(); }
};

// What a document tells the engine it is linked to.
class IDocumentListener : public EventListener<IDocumentListener> {
 public:
  virtual void UndoRedoStateChanged(bool can_undo, bool can_redo) = 0;
  virtual void EmptyStateChanged(bool is_empty) = 0;
};

}  // namespace quillora

#endif  // ENGINE_PUBLIC_LISTENERS_H_
