/*
 * Runs changes and queries as steps under the document's mutex and sends the events queued
 * meanwhile once the mutex is free. A change to the elements or the page bounds builds a
 * StorageAction, applies it to the storage and, on success, hands it to the undo manager; an
 * action that fails is dropped and leaves no history entry. Whole page properties go straight to
 * the storage without an action. Snapshots join the storage's part with the undo manager's part,
 * and a remembered flag decides when listeners hear about emptiness.
 */
#include "public/document/single_user_document.h"

#include <utility>

#include "engine/util/dbg/log.h"
#include "public/fingerprint/fingerprint.h"

namespace quillora {

// The initializers rely on the order of the members in the class: storage_ and deferred_ have to
// exist before undo_manager_ receives them, and last_empty_ asks the member storage_ because the
// parameter has been moved from.
SingleUserDocument::SingleUserDocument(std::shared_ptr<DocumentStorage> storage)
    : storage_(std::move(storage)),
      deferred_(std::make_shared<DeferredEvents>()),
      undo_manager_(document_listeners_, element_listeners_, page_properties_listeners_, storage_,
                    deferred_),
      last_empty_(storage_->IsEmpty()) {}

SingleUserDocument::~SingleUserDocument() = default;

// Both factories come through here and differ just in how the storage is filled. The elements are
// read before the history, so the undo manager is restored over a storage that already holds what
// its actions refer to.
template <typename ReadStorage>
std::shared_ptr<SingleUserDocument> SingleUserDocument::Restored(
    std::shared_ptr<DocumentStorage> storage, ReadStorage read_storage,
    const proto::Snapshot& history) {
  auto document = std::make_shared<SingleUserDocument>(std::move(storage));
  document->Locked([&document, &read_storage, &history] {
    if (document->storage_->SupportsSnapshot()) read_storage(document->storage_.get());
    document->undo_manager_.ReadFromSnapshot(history);
    // The emptiness announced from now on is measured against the content read.
    document->last_empty_ = document->storage_->IsEmpty();
    return true;
  });
  return document;
}

std::shared_ptr<SingleUserDocument> SingleUserDocument::CreateFromSnapshot(
    std::shared_ptr<DocumentStorage> storage, const proto::Snapshot& snapshot) {
  return Restored(
      std::move(storage),
      [&snapshot](DocumentStorage* into) { into->ReadFromSnapshot(snapshot); }, snapshot);
}

std::shared_ptr<SingleUserDocument> SingleUserDocument::CreateFromSnapshotReader(
    std::shared_ptr<DocumentStorage> storage, SnapshotReader* reader) {
  return Restored(
      std::move(storage),
      [reader](DocumentStorage* into) { into->ReadFromSnapshotReader(reader); },
      reader->fields());
}

// The guard is declared before the lock, and locals are destroyed in reverse order, so the mutex
// is released first and Flush runs after it, also on an early return inside the step. A step must
// not call another method that uses Locked: the mutex is not recursive and the thread would wait
// for itself.
template <typename Step>
auto SingleUserDocument::Locked(Step step) -> decltype(step()) {
  struct FlushAfterUnlock {
    DeferredEvents* deferred;
    ~FlushAfterUnlock() { deferred->Flush(); }
  } flush{deferred_.get()};
  std::lock_guard<std::mutex> lock(mutex_);
  return step();
}

// Posts on a transition only. Adding a first element to an empty document turns last_empty_ from
// true to false and queues one event; adding a second finds false again and queues nothing. Needs
// the document's lock.
void SingleUserDocument::UpdateEmptyState() {
  const bool empty = storage_->IsEmpty();
  if (empty == last_empty_) return;
  last_empty_ = empty;
  // The value is captured now, so the listener hears the state of this change even if another
  // change happens before the flush.
  deferred_->Post([listeners = document_listeners_, empty] {
    listeners->Send(&IDocumentListener::EmptyStateChanged, empty);
  });
}

// Takes ownership, so a caller that still needs something from the action has to read it first.
// The emptiness check follows the push, which puts its event behind those the push may queue.
void SingleUserDocument::Record(std::unique_ptr<StorageAction> action, bool update_empty_state) {
  undo_manager_.Push(std::move(action));
  if (update_empty_state) UpdateEmptyState();
}

std::string SingleUserDocument::ToString() const {
  return StringPrintf("<SingleUserDocument with %s>", storage_->ToString().c_str());
}

// Emptiness is checked even when nothing was undone; the storage is then unchanged and no event
// arises.
bool SingleUserDocument::Undo() {
  return Locked([this] {
    const bool done = undo_manager_.Undo();
    UpdateEmptyState();
    return done;
  });
}

bool SingleUserDocument::Redo() {
  return Locked([this] {
    const bool done = undo_manager_.Redo();
    UpdateEmptyState();
    return done;
  });
}

bool SingleUserDocument::CanUndo() {
  return Locked([this] { return undo_manager_.CanUndo(); });
}

bool SingleUserDocument::CanRedo() {
  return Locked([this] { return undo_manager_.CanRedo(); });
}

void SingleUserDocument::SetUndoEnabled(bool enabled) {
  Locked([this, enabled] {
    undo_manager_.SetUndoEnabled(enabled);
    return true;
  });
}

bool SingleUserDocument::IsEmpty() {
  return Locked([this] { return storage_->IsEmpty(); });
}

proto::PageProperties SingleUserDocument::GetPageProperties() {
  return Locked([this] { return storage_->GetPageProperties(); });
}

// The undo manager adds its actions to the same message that the storage has filled. A storage
// that keeps no snapshots contributes nothing, and the history may still be written.
proto::Snapshot SingleUserDocument::GetSnapshot(bool without_history) {
  return Locked([this, without_history] {
    proto::Snapshot snapshot;
    if (storage_->SupportsSnapshot()) storage_->WriteToSnapshot(&snapshot, without_history);
    if (!without_history) undo_manager_.WriteToSnapshot(&snapshot);
    return snapshot;
  });
}

std::string SingleUserDocument::GetSnapshotBytes(bool without_history) {
  return Locked([this, without_history] {
    // The actions first, on their own, so that the storage reserves the whole
    // buffer once: its doubling would briefly hold two and a half snapshots.
    std::string actions;
    if (!without_history) undo_manager_.AppendSnapshotActions(&actions);
    std::string bytes;
    if (storage_->SupportsSnapshot()) {
      storage_->AppendSnapshot(without_history, actions, &bytes);
    } else {
      // With no storage part, the serialized actions alone are the whole snapshot.
      bytes = std::move(actions);
    }
    return bytes;
  });
}

bool SingleUserDocument::WriteSnapshotBytes(bool without_history, SnapshotSink* sink) {
  return Locked([this, without_history, sink] {
    std::string actions;
    if (!without_history) undo_manager_.AppendSnapshotActions(&actions);
    if (storage_->SupportsSnapshot()) {
      return storage_->WriteSnapshot(without_history, actions, sink);
    }
    // The sink must hear the full size before the first byte; when it refuses, nothing is
    // appended.
    if (!sink->Begin(actions.size())) return false;
    sink->Append(actions.data(), actions.size());
    return true;
  });
}

int SingleUserDocument::GetElementCount() {
  // A storage without snapshot support counts as zero, which agrees with its snapshot holding no
  // elements.
  return Locked([this] { return storage_->SupportsSnapshot() ? storage_->AliveCount() : 0; });
}

uint64_t SingleUserDocument::GetFingerprint() {
  return Locked([this] {
    // A snapshot without elements has the fingerprint of none.
    return storage_->SupportsSnapshot() ? storage_->Fingerprint()
                                        : Fingerprinter().GetFingerprint().first;
  });
}

// The pattern of the element changes: apply first, record only on success. On failure the
// unique_ptr discards the action, so undo never meets a change that did not happen.
bool SingleUserDocument::AddImpl(const proto::ElementBundle& bundle,
                                 const std::string& below_uuid) {
  return Locked([&] {
    auto action = std::make_unique<AddAction>(storage_, element_listeners_, deferred_);
    if (!action->Apply(bundle, below_uuid)) return false;
    Record(std::move(action), true);
    return true;
  });
}

bool SingleUserDocument::SetTransformsImpl(const proto::ElementMutation& mutation) {
  // The lists are copied out of the message before the lock is taken, which keeps this work out of
  // the locked step. Their lengths are not compared here.
  std::vector<std::string> uuids;
  for (const std::string& uuid : mutation.uuid()) uuids.push_back(uuid);
  std::vector<proto::AffineTransform> transforms;
  for (const proto::AffineTransform& transform : mutation.transform()) {
    transforms.push_back(transform);
  }
  return Locked([&] {
    auto action = std::make_unique<SetTransformAction>(storage_, element_listeners_, deferred_);
    if (!action->Apply(uuids, transforms)) return false;
    Record(std::move(action), true);
    return true;
  });
}

bool SingleUserDocument::RemoveImpl(const std::vector<std::string>& uuids) {
  return Locked([&] {
    auto action = std::make_unique<RemoveAction>(storage_, element_listeners_, deferred_);
    if (!action->Apply(uuids)) return false;
    Record(std::move(action), true);
    return true;
  });
}

bool SingleUserDocument::ClearImpl(proto::ElementIdList* removed) {
  return Locked([&] {
    auto action = std::make_unique<ClearAction>(storage_, element_listeners_, deferred_);
    if (!action->Apply()) return false;
    // The removed ids come from the action, which knows them once applied, and are read before
    // Record takes it away.
    for (const std::string& uuid : action->AffectedUUIDs()) removed->add_uuid(uuid);
    Record(std::move(action), true);
    return true;
  });
}

bool SingleUserDocument::ReplaceImpl(const std::vector<proto::ElementBundle>& bundles,
                                     const std::vector<std::string>& uuids,
                                     proto::ElementIdList* removed, std::string* below_uuid) {
  return Locked([&] {
    auto action = std::make_unique<ReplaceAction>(storage_, element_listeners_, deferred_);
    if (!action->Apply(bundles, uuids)) return false;
    // Reports the requested uuids as removed. Both outputs are filled after a successful Apply, so
    // a failed replace leaves them untouched.
    for (const std::string& uuid : uuids) removed->add_uuid(uuid);
    *below_uuid = action->GetBelowUUID();
    Record(std::move(action), true);
    return true;
  });
}

// Bypasses the history: an undo does not bring back the earlier properties, unlike a change of the
// bounds below.
bool SingleUserDocument::SetPagePropertiesImpl(const proto::PageProperties& properties) {
  return Locked([&] { return storage_->SetPageProperties(properties); });
}

bool SingleUserDocument::SetPageBoundsImpl(const proto::Rect& bounds) {
  return Locked([&] {
    auto action = std::make_unique<SetPageBoundsAction>(storage_, element_listeners_,
                                                        page_properties_listeners_, deferred_);
    if (!action->Apply(bounds)) return false;
    // Page bounds add or remove no element, so the emptiness check is skipped.
    Record(std::move(action), false);
    return true;
  });
}

}  // namespace quillora
