// The document that keeps everything: its elements and page properties in a
// DocumentStorage and every change as an undoable StorageAction.
//
// Thread-safe: host threads (through JNI) and the engine's GL thread may call
// it at once. Changes and queries run under one mutex; the events that arise
// under it (undo/redo and emptiness state, the announcements of undo and
// redo) are queued and sent after it is released, in order, so a listener may
// call back into the document.
#ifndef PUBLIC_DOCUMENT_SINGLE_USER_DOCUMENT_H_
#define PUBLIC_DOCUMENT_SINGLE_USER_DOCUMENT_H_

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "public/document/document.h"
#include "public/document/storage/deferred_events.h"
#include "public/document/storage/document_storage.h"
#include "public/document/storage/undo_manager.h"

namespace quillora {

class SingleUserDocument : public Document {
 public:
  explicit SingleUserDocument(std::shared_ptr<DocumentStorage> storage);
  ~SingleUserDocument() override;

  // A document over `storage` holding the snapshot's elements, page
  // properties and history.
  static std::shared_ptr<SingleUserDocument> CreateFromSnapshot(
      std::shared_ptr<DocumentStorage> storage, const proto::Snapshot& snapshot);
  // The same from an opened reader, one bundle at a time.
  static std::shared_ptr<SingleUserDocument> CreateFromSnapshotReader(
      std::shared_ptr<DocumentStorage> storage, SnapshotReader* reader);

  std::string ToString() const override;
  bool Undo() override;
  bool Redo() override;
  bool CanUndo() override;
  bool CanRedo() override;
  void SetUndoEnabled(bool enabled) override;
  bool IsEmpty() override;
  bool HasStorage() const override { return true; }
  proto::PageProperties GetPageProperties() override;
  // Without history: the alive elements only and no undo or redo stack.
  proto::Snapshot GetSnapshot(bool without_history) override;
  // The same bytes as the serialized GetSnapshot, written from the storage
  // and the history without building the message.
  std::string GetSnapshotBytes(bool without_history) override;
  // The same bytes written once, straight into the sink.
  bool WriteSnapshotBytes(bool without_history, SnapshotSink* sink) override;
  // Kept up to date by the storage: costs nothing per element.
  int GetElementCount() override;
  uint64_t GetFingerprint() override;

 protected:
  bool AddImpl(const proto::ElementBundle& bundle, const std::string& below_uuid) override;
  bool SetTransformsImpl(const proto::ElementMutation& mutation) override;
  bool RemoveImpl(const std::vector<std::string>& uuids) override;
  bool ClearImpl(proto::ElementIdList* removed) override;
  bool ReplaceImpl(const std::vector<proto::ElementBundle>& bundles,
                   const std::vector<std::string>& uuids, proto::ElementIdList* removed,
                   std::string* below_uuid) override;
  bool SetPagePropertiesImpl(const proto::PageProperties& properties) override;
  bool SetPageBoundsImpl(const proto::Rect& bounds) override;

 private:
  // A new document over `storage`, filled by `read_storage` (when it keeps
  // snapshots), with the history of `history`'s actions.
  template <typename ReadStorage>
  static std::shared_ptr<SingleUserDocument> Restored(std::shared_ptr<DocumentStorage> storage,
                                                      ReadStorage read_storage,
                                                      const proto::Snapshot& history);
  // Runs `step` under the lock, then sends what it queued.
  template <typename Step>
  auto Locked(Step step) -> decltype(step());
  // Keeps an applied action in the history, with the emptiness update.
  void Record(std::unique_ptr<StorageAction> action, bool update_empty_state);
  // Queues EmptyStateChanged when the storage's emptiness changed.
  void UpdateEmptyState();

  std::mutex mutex_;
  const std::shared_ptr<DocumentStorage> storage_;
  const std::shared_ptr<DeferredEvents> deferred_;
  UndoManager undo_manager_;
  bool last_empty_;
};

}  // namespace quillora

#endif  // PUBLIC_DOCUMENT_SINGLE_USER_DOCUMENT_H_
