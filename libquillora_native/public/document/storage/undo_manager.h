// The undo and redo stacks of a document's storage actions. The document
// calls it under its mutex; it has no lock of its own.
#ifndef PUBLIC_DOCUMENT_STORAGE_UNDO_MANAGER_H_
#define PUBLIC_DOCUMENT_STORAGE_UNDO_MANAGER_H_

#include <deque>
#include <memory>
#include <string>

#include "public/document/storage/storage_action.h"

namespace quillora {

class UndoManager {
 public:
  // `deferred`, when set, queues the undo/redo state events and the
  // announcements of undo and redo instead of sending them.
  UndoManager(std::shared_ptr<DocumentDispatch> document_listeners,
              std::shared_ptr<ElementDispatch> element_listeners,
              std::shared_ptr<PagePropertiesDispatch> page_properties_listeners,
              std::shared_ptr<DocumentStorage> storage,
              std::shared_ptr<DeferredEvents> deferred = nullptr);
  UndoManager(const UndoManager&) = delete;
  UndoManager& operator=(const UndoManager&) = delete;

  // Keeps an applied action while enabled (emptying the redo stack);
  // otherwise drops it.
  void Push(std::unique_ptr<StorageAction> action);
  // A failed undo or redo drops the action from the history.
  bool Undo();
  bool Redo();
  bool CanUndo() const { return enabled_ && !undo_stack_.empty(); }
  bool CanRedo() const { return enabled_ && !redo_stack_.empty(); }
  // The stacks stay while disabled and are usable again once enabled.
  void SetUndoEnabled(bool enabled);

  // Fields 4 and 5, bottom of each stack first, enabled or not.
  void WriteToSnapshot(proto::Snapshot* snapshot) const;
  // The serialized bytes of those two fields, appended; one scratch message
  // serves every action in turn.
  void AppendSnapshotActions(std::string* out) const;
  // Replaces both stacks by fields 4 (applied) and 5 (undone).
  void ReadFromSnapshot(const proto::Snapshot& snapshot);
  // An empty action of the stored kind, or null (logged) for none.
  std::unique_ptr<StorageAction> CreateFromProto(const proto::StorageAction& stored) const;

 private:
  void UpdateState();

  std::deque<std::unique_ptr<StorageAction>> undo_stack_;
  std::deque<std::unique_ptr<StorageAction>> redo_stack_;
  std::shared_ptr<DocumentDispatch> document_listeners_;
  std::shared_ptr<ElementDispatch> element_listeners_;
  std::shared_ptr<PagePropertiesDispatch> page_properties_listeners_;
  std::shared_ptr<DocumentStorage> storage_;
  std::shared_ptr<DeferredEvents> deferred_;
  bool reported_can_undo_ = false;
  bool reported_can_redo_ = false;
  bool enabled_ = true;
};

}  // namespace quillora

#endif  // PUBLIC_DOCUMENT_STORAGE_UNDO_MANAGER_H_
