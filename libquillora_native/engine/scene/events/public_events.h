// The engine's single fan-out to the outside world. Engine components report
// element, engine and page-property events to this one object, which re-sends
// each event unchanged to every listener joined to the matching dispatch: the
// host and the linked document. It decides and filters nothing.
#ifndef ENGINE_SCENE_EVENTS_PUBLIC_EVENTS_H_
#define ENGINE_SCENE_EVENTS_PUBLIC_EVENTS_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/public/listeners.h"
#include "engine/scene/types/event_dispatch.h"

namespace quillora {

class PublicEvents : public IElementListener,
                     public IEngineListener,
                     public IPagePropertiesListener {
 public:
  PublicEvents();
  ~PublicEvents() override;

  // Joining twice changes nothing. Engine listeners cannot leave: the host
  // stays for the engine's life.
  void AddElementListener(IElementListener* listener);
  void AddEngineListener(IEngineListener* listener);
  void AddPagePropertiesListener(IPagePropertiesListener* listener);
  void RemoveElementListener(IElementListener* listener);
  void RemovePagePropertiesListener(IPagePropertiesListener* listener);

  void ElementAdded(const proto::ElementBundle& bundle, const std::string& below_uuid,
                    const proto::SourceDetails& source) override;
  void ElementsMutated(const proto::ElementMutation& mutation,
                       const proto::SourceDetails& source) override;
  void ElementsRemoved(const proto::ElementIdList& ids,
                       const proto::SourceDetails& source) override;

  void ImageExportComplete(uint32_t width_px, uint32_t height_px, const std::vector<uint8_t>& rgba,
                           uint64_t fingerprint) override;
  void ToolEvent(const proto::ToolEvent& tool_event) override;
  void SequencePointReached(int32_t sequence_point_id) override;
  void UndoRedoStateChanged(bool can_undo, bool can_redo) override;
  void FlagChanged(const proto::EngineFlag& flag, bool value) override;
  void Reserved7(const std::string& reserved) override;

  void PageBoundsChanged(const proto::Rect& bounds, const proto::SourceDetails& source) override;
  void BackgroundColorChanged(const proto::Color& color,
                              const proto::SourceDetails& source) override;
  void BackgroundImageChanged(const proto::BackgroundImageInfo& image,
                              const proto::SourceDetails& source) override;
  void BorderChanged(const proto::Border& border, const proto::SourceDetails& source) override;

 private:
  std::shared_ptr<EventDispatch<IElementListener>> element_dispatch_;
  std::shared_ptr<EventDispatch<IEngineListener>> engine_dispatch_;
  std::shared_ptr<EventDispatch<IPagePropertiesListener>> page_properties_dispatch_;
};

}  // namespace quillora

#endif  // ENGINE_SCENE_EVENTS_PUBLIC_EVENTS_H_
