/*
 * Registrations and events are relayed over three separate dispatches, one per listener interface.
 * An Add or Remove call hands the matching dispatch to the listener, which joins or leaves through
 * its own method. An event method passes Send a pointer to the interface method of the same name,
 * plus its own arguments. The object keeps no state besides the dispatches, so an event sent
 * before a listener joins is not replayed to it.
 */
#include "engine/scene/events/public_events.h"

namespace quillora {

// All three dispatches exist before a listener can join or an event can be sent, and nothing below
// replaces them, so the methods use them without a null check.
PublicEvents::PublicEvents()
    : element_dispatch_(std::make_shared<EventDispatch<IElementListener>>()),
      engine_dispatch_(std::make_shared<EventDispatch<IEngineListener>>()),
      page_properties_dispatch_(std::make_shared<EventDispatch<IPagePropertiesListener>>()) {}

PublicEvents::~PublicEvents() = default;

// Null is ignored. An object that implements several interfaces joins only this dispatch here; it
// needs one Add call per interface to get the other events.
void PublicEvents::AddElementListener(IElementListener* listener) {
  if (listener != nullptr) listener->RegisterOnDispatch(element_dispatch_);
}

void PublicEvents::AddEngineListener(IEngineListener* listener) {
  if (listener != nullptr) listener->RegisterOnDispatch(engine_dispatch_);
}

void PublicEvents::AddPagePropertiesListener(IPagePropertiesListener* listener) {
  if (listener != nullptr) listener->RegisterOnDispatch(page_properties_dispatch_);
}

// Must name the same dispatch as AddElementListener, or the listener would stay joined. Leaving
// here does not end a page-property registration, which has its own Remove call.
void PublicEvents::RemoveElementListener(IElementListener* listener) {
  if (listener != nullptr) listener->UnregisterFromDispatch(element_dispatch_);
}

void PublicEvents::RemovePagePropertiesListener(IPagePropertiesListener* listener) {
  if (listener != nullptr) listener->UnregisterFromDispatch(page_properties_dispatch_);
}

void PublicEvents::ElementAdded(const proto::ElementBundle& bundle, const std::string& below_uuid,
                                const proto::SourceDetails& source) {
  element_dispatch_->Send(&IElementListener::ElementAdded, bundle, below_uuid, source);
}

void PublicEvents::ElementsMutated(const proto::ElementMutation& mutation,
                                   const proto::SourceDetails& source) {
  element_dispatch_->Send(&IElementListener::ElementsMutated, mutation, source);
}

void PublicEvents::ElementsRemoved(const proto::ElementIdList& ids,
                                   const proto::SourceDetails& source) {
  element_dispatch_->Send(&IElementListener::ElementsRemoved, ids, source);
}

// The pixel buffer is handed on by reference, so a listener that needs the pixels after the call
// has to copy them.
void PublicEvents::ImageExportComplete(uint32_t width_px, uint32_t height_px,
                                       const std::vector<uint8_t>& rgba, uint64_t fingerprint) {
  engine_dispatch_->Send(&IEngineListener::ImageExportComplete, width_px, height_px, rgba,
                         fingerprint);
}

void PublicEvents::ToolEvent(const proto::ToolEvent& tool_event) {
  engine_dispatch_->Send(&IEngineListener::ToolEvent, tool_event);
}

void PublicEvents::SequencePointReached(int32_t sequence_point_id) {
  engine_dispatch_->Send(&IEngineListener::SequencePointReached, sequence_point_id);
}

void PublicEvents::UndoRedoStateChanged(bool can_undo, bool can_redo) {
  engine_dispatch_->Send(&IEngineListener::UndoRedoStateChanged, can_undo, can_redo);
}

void PublicEvents::FlagChanged(const proto::EngineFlag& flag, bool value) {
  engine_dispatch_->Send(&IEngineListener::FlagChanged, flag, value);
}

void PublicEvents::Reserved7(const std::string& reserved) {
  engine_dispatch_->Send(&IEngineListener::Reserved7, reserved);
}

// Page events have their own dispatch, so a listener joined only for elements hears none of them.
void PublicEvents::PageBoundsChanged(const proto::Rect& bounds,
                                     const proto::SourceDetails& source) {
  page_properties_dispatch_->Send(&IPagePropertiesListener::PageBoundsChanged, bounds, source);
}

void PublicEvents::BackgroundColorChanged(const proto::Color& color,
                                          const proto::SourceDetails& source) {
  page_properties_dispatch_->Send(&IPagePropertiesListener::BackgroundColorChanged, color, source);
}

void PublicEvents::BackgroundImageChanged(const proto::BackgroundImageInfo& image,
                                          const proto::SourceDetails& source) {
  page_properties_dispatch_->Send(&IPagePropertiesListener::BackgroundImageChanged, image, source);
}

void PublicEvents::BorderChanged(const proto::Border& border, const proto::SourceDetails& source) {
  page_properties_dispatch_->Send(&IPagePropertiesListener::BorderChanged, border, source);
}

}  // namespace quillora
