/*
 * Takes edits to a document, hands them to Impl hooks that do the storing, and sends listeners a
 * change only after the hook has returned true. Edits come in two ways: engine events, which
 * return nothing and are ignored when their source is the host, and host commands, which report
 * success and send with the host as source. Elements, page properties and document state each have
 * their own dispatch. The edit methods begin with a thread check, so BindThreadCheckers has to be
 * called when the document changes threads.
 */
#include "public/document/document.h"

#include "engine/public/proto_validators.h"
#include "engine/scene/data/common/stroke.h"
#include "engine/util/dbg/log.h"
#include "public/fingerprint/fingerprint.h"

namespace quillora {
namespace {

// The command methods below store and announce the host's edits themselves. Engine events with
// this origin are dropped, or the same edit would be applied and sent twice.
bool FromHost(const proto::SourceDetails& source) {
  return source.origin() == proto::SourceDetails::HOST;
}

// Whether the scene can make a line of the host's element. Its conversion runs
// later on the engine's worker, too late to refuse the add, so a stroke that
// will not decode is refused here: stored, it would never be drawn.
bool StrokeDecodes(const proto::ElementBundle& bundle) {
  // Without a stroke there is nothing to decode, so the element passes.
  if (!bundle.element().has_stroke()) return true;
  switch (Stroke::CheckProtoBundle(bundle)) {
    case Stroke::Check::kDecodes:
      return true;
    case Stroke::Check::kUnreadable:
      // Such an element is drawn from its path, when it has one.
      return bundle.element().has_path();
    // Unlike an unreadable stroke, a refused one is turned away even if the element also has a
    // path.
    case Stroke::Check::kRefused:
      break;
  }
  QN_LOG(kLogCategoryError, "Failed to create processed line from stroke");
  return false;
}

// Alpha moves from the lowest byte to the highest; red, green and blue follow.
uint32_t RgbaToArgb(uint32_t rgba) { return (rgba & 0xffu) << 24 | rgba >> 8; }

}  // namespace

// The dispatches are held by shared pointer because that is what registration and removal hand to
// a listener.
Document::Document()
    : document_listeners_(std::make_shared<DocumentDispatch>()),
      page_properties_listeners_(std::make_shared<PagePropertiesDispatch>()),
      element_listeners_(std::make_shared<ElementDispatch>()) {}

Document::~Document() = default;

std::string Document::ToString() const { return "<Document>"; }

// A document left with this body starts each page setter from empty properties, since the setters
// below read the current ones through this method.
proto::PageProperties Document::GetPageProperties() {
  QN_LOG(kLogCategoryError, "This document does not implement GetPageProperties!");
  return proto::PageProperties();
}

// The fingerprint and the element count each take a whole snapshot per call, without history, so
// their cost grows with the document.
uint64_t Document::GetFingerprint() { return CalculateFingerprint(GetSnapshot(true)); }

int Document::GetElementCount() { return GetSnapshot(true).element_size(); }

std::string Document::GetSnapshotBytes(bool without_history) {
  return GetSnapshot(without_history).SerializeAsString();
}

bool Document::WriteSnapshotBytes(bool without_history, SnapshotSink* sink) {
  const std::string bytes = GetSnapshotBytes(without_history);
  // The sink learns the exact size before any data. If it declines, nothing is appended; otherwise
  // all bytes come in one call, even when there are none.
  if (!sink->Begin(bytes.size())) return false;
  sink->Append(bytes.data(), bytes.size());
  return true;
}

// --- Engine events ---------------------------------------------------------

void Document::ElementAdded(const proto::ElementBundle& bundle, const std::string& below_uuid,
                            const proto::SourceDetails& source) {
  thread_checker_.Check();
  if (FromHost(source)) return;
  // An event has no result to return, so the log line is the only sign that an invalid bundle was
  // dropped.
  if (!IsValidBundleForAdd(bundle)) {
    QN_LOG(kLogCategoryError, "Unable to validate proto for add.");
    return;
  }
  // The source is passed on as received, which lets listeners tell the engine's edits from the
  // host's.
  if (AddImpl(bundle, below_uuid)) SendElementAdded(bundle, below_uuid, source);
}

void Document::ElementsMutated(const proto::ElementMutation& mutation,
                               const proto::SourceDetails& source) {
  thread_checker_.Check();
  if (FromHost(source)) return;
  if (!IsValidMutation(mutation)) {
    QN_LOG(kLogCategoryError, "Unable to validate mutation proto from engine!");
    return;
  }
  if (SetTransformsImpl(mutation)) SendElementsMutated(mutation, source);
}

void Document::ElementsRemoved(const proto::ElementIdList& ids,
                               const proto::SourceDetails& source) {
  thread_checker_.Check();
  if (FromHost(source)) return;
  // RemoveImpl takes a plain vector, so the ids are copied for it; listeners get the original
  // list.
  std::vector<std::string> uuids;
  for (const std::string& uuid : ids.uuid()) uuids.push_back(uuid);
  if (RemoveImpl(uuids)) SendElementsRemoved(ids, source);
}

void Document::PageBoundsChanged(const proto::Rect& bounds, const proto::SourceDetails& source) {
  thread_checker_.Check();
  if (FromHost(source)) return;
  // The engine's bounds are stored through a hook of their own, while the host's SetPageBounds
  // goes through SetPagePropertiesImpl. An implementation has to keep the two in agreement.
  if (SetPageBoundsImpl(bounds)) SendPageBoundsChanged(bounds, source);
}

// --- Host commands ---------------------------------------------------------

bool Document::Add(const proto::ElementBundle& bundle, const std::string& below_uuid) {
  thread_checker_.Check();
  if (!IsValidBundleForAdd(bundle)) {
    QN_LOG(kLogCategoryError, "Unable to validate proto for add.");
    return false;
  }
  // Has to come before AddImpl: returning false promises the host that nothing was stored and no
  // listener was told.
  if (!StrokeDecodes(bundle)) return false;
  if (!AddImpl(bundle, below_uuid)) return false;
  // Marked as the host's, so ElementAdded ignores this event if it is passed back in.
  SendElementAdded(bundle, below_uuid, HostSourceDetails());
  return true;
}

bool Document::ApplyMutation(const proto::ElementMutation& mutation) {
  thread_checker_.Check();
  if (!IsValidMutation(mutation)) {
    QN_LOG(kLogCategoryError, "Unable to validate mutation proto.");
    return false;
  }
  // A failed hook ends the call before the send, so listeners never hear of transforms that were
  // not stored.
  if (!SetTransformsImpl(mutation)) return false;
  SendElementsMutated(mutation, HostSourceDetails());
  return true;
}

bool Document::SetPageBounds(const proto::Rect& bounds) {
  thread_checker_.Check();
  // The hook receives the complete properties, so the current ones are read first and a single
  // part is changed. Border and background then go along as they were.
  proto::PageProperties properties = GetPageProperties();
  *properties.mutable_bounds() = bounds;
  if (!SetPagePropertiesImpl(properties)) return false;
  SendPageBoundsChanged(bounds, HostSourceDetails());
  return true;
}

bool Document::SetBorder(const proto::Border& border) {
  thread_checker_.Check();
  // Starts from the current properties for the same reason as SetPageBounds: bounds and background
  // must survive a change of border.
  proto::PageProperties properties = GetPageProperties();
  *properties.mutable_border() = border;
  if (!SetPagePropertiesImpl(properties)) return false;
  SendBorderChanged(border, HostSourceDetails());
  return true;
}

bool Document::SetBackgroundImage(const proto::BackgroundImageInfo& image) {
  thread_checker_.Check();
  proto::PageProperties properties = GetPageProperties();
  *properties.mutable_background_image() = image;
  // A page has either an image or a colour. The colour is cleared in the same properties, so the
  // hook gets both changes in one step.
  properties.clear_background_color();
  if (!SetPagePropertiesImpl(properties)) return false;
  SendBackgroundImageChanged(image, HostSourceDetails());
  return true;
}

bool Document::SetBackgroundColor(const proto::BackgroundColor& color) {
  thread_checker_.Check();
  proto::PageProperties properties = GetPageProperties();
  // The counterpart of SetBackgroundImage: choosing a colour drops the image.
  properties.clear_background_image();
  // Unpacking each byte to byte / 255 and packing it again gives the same
  // byte, so the reordering is exact.
  properties.mutable_background_color()->set_argb(RgbaToArgb(color.rgba()));
  if (!SetPagePropertiesImpl(properties)) return false;
  // Listeners get the stored argb form, not the host's rgba: 0x112233FF is sent as 0xFF112233.
  SendBackgroundColorChanged(properties.background_color(), HostSourceDetails());
  return true;
}

bool Document::Remove(const std::vector<std::string>& uuids) {
  thread_checker_.Check();
  if (!RemoveImpl(uuids)) return false;
  proto::ElementIdList ids;
  // The event lists the uuids as the host gave them, in the same order and with any repeats.
  for (const std::string& uuid : uuids) ids.add_uuid(uuid);
  SendElementsRemoved(ids, HostSourceDetails());
  return true;
}

bool Document::Clear() {
  thread_checker_.Check();
  // The caller names no elements here, so the hook fills in the ids that the event will carry.
  proto::ElementIdList removed;
  if (!ClearImpl(&removed)) return false;
  SendElementsRemoved(removed, HostSourceDetails());
  return true;
}

bool Document::Replace(const std::vector<proto::ElementBundle>& bundles,
                       const std::vector<std::string>& uuids) {
  thread_checker_.Check();
  proto::ElementIdList removed;
  std::string below_uuid;
  // The hook reports both the ids it removed and the uuid that places the new elements; neither is
  // known before it runs.
  if (!ReplaceImpl(bundles, uuids, &removed, &below_uuid)) return false;
  const proto::SourceDetails source = HostSourceDetails();
  // Removals are announced before additions, so a listener that mirrors the document has dropped
  // the old elements before the new ones arrive.
  SendElementsRemoved(removed, source);
  // The bundles are announced in list order, and each carries the same below_uuid.
  for (const proto::ElementBundle& bundle : bundles) SendElementAdded(bundle, below_uuid, source);
  return true;
}

// --- Listeners -------------------------------------------------------------

void Document::AddDocumentListener(IDocumentListener* listener) {
  listener->RegisterOnDispatch(document_listeners_);
}
void Document::RemoveDocumentListener(IDocumentListener* listener) {
  listener->UnregisterFromDispatch(document_listeners_);
}
void Document::AddElementListener(IElementListener* listener) {
  // The qualified name selects the registration of this event's own listener base, and a call
  // written this way is not dispatched virtually.
  listener->EventListener<IElementListener>::RegisterOnDispatch(element_listeners_);
}
void Document::RemoveElementListener(IElementListener* listener) {
  listener->EventListener<IElementListener>::UnregisterFromDispatch(element_listeners_);
}
void Document::AddPagePropertiesListener(IPagePropertiesListener* listener) {
  listener->EventListener<IPagePropertiesListener>::RegisterOnDispatch(page_properties_listeners_);
}
void Document::RemovePagePropertiesListener(IPagePropertiesListener* listener) {
  listener->EventListener<IPagePropertiesListener>::UnregisterFromDispatch(
      page_properties_listeners_);
}

// The four checkers have to move together: an edit passes the document's own check and then sends
// through a dispatch that keeps another.
void Document::BindThreadCheckers() {
  thread_checker_.Rebind();
  document_listeners_->RebindThreadChecker();
  page_properties_listeners_->RebindThreadChecker();
  element_listeners_->RebindThreadChecker();
}

// --- Sends -----------------------------------------------------------------

void Document::SendElementAdded(const proto::ElementBundle& bundle, const std::string& below_uuid,
                                const proto::SourceDetails& source) {
  // The send methods pass a pointer to the listener method followed by its arguments, whose order
  // must match that method's parameters.
  element_listeners_->Send(&IElementListener::ElementAdded, bundle, below_uuid, source);
}
void Document::SendElementsMutated(const proto::ElementMutation& mutation,
                                   const proto::SourceDetails& source) {
  element_listeners_->Send(&IElementListener::ElementsMutated, mutation, source);
}
void Document::SendElementsRemoved(const proto::ElementIdList& ids,
                                   const proto::SourceDetails& source) {
  element_listeners_->Send(&IElementListener::ElementsRemoved, ids, source);
}
void Document::SendPageBoundsChanged(const proto::Rect& bounds,
                                     const proto::SourceDetails& source) {
  page_properties_listeners_->Send(&IPagePropertiesListener::PageBoundsChanged, bounds, source);
}
// The colour here is already in argb order; SetBackgroundColor converts it before sending.
void Document::SendBackgroundColorChanged(const proto::Color& color,
                                          const proto::SourceDetails& source) {
  page_properties_listeners_->Send(&IPagePropertiesListener::BackgroundColorChanged, color, source);
}
void Document::SendBackgroundImageChanged(const proto::BackgroundImageInfo& image,
                                          const proto::SourceDetails& source) {
  page_properties_listeners_->Send(&IPagePropertiesListener::BackgroundImageChanged, image, source);
}
void Document::SendBorderChanged(const proto::Border& border, const proto::SourceDetails& source) {
  page_properties_listeners_->Send(&IPagePropertiesListener::BorderChanged, border, source);
}
// The edit methods above announce changes of content only. Sending the undo state, and the empty
// state below, is left to the implementation.
void Document::SendUndoRedoStateChanged(bool can_undo, bool can_redo) {
  document_listeners_->Send(&IDocumentListener::UndoRedoStateChanged, can_undo, can_redo);
}
void Document::SendEmptyStateChanged(bool is_empty) {
  document_listeners_->Send(&IDocumentListener::EmptyStateChanged, is_empty);
}

}  // namespace quillora
