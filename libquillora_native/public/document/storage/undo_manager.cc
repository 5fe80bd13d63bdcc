/*
 * Keeps two stacks of storage actions and moves an action from one to the other as it is undone or
 * redone. Every change of the stacks or of the enabled flag ends in UpdateState, which tells the
 * document listeners only when the pair of answers differs from the last one reported. The stacks
 * are saved as two repeated snapshot fields, into a message or straight as bytes. Loading picks an
 * action class from the stored kind, then lets the new action read its own data. The back of each
 * deque is its top, so saving and loading front to back keep the order.
 */
#include "public/document/storage/undo_manager.h"

#include <utility>

#include "engine/util/dbg/log.h"
#include "serix/io/coded_stream.h"
#include "serix/io/zero_copy_stream_impl_lite.h"
#include "serix/wire_format_lite.h"

namespace quillora {

UndoManager::UndoManager(std::shared_ptr<DocumentDispatch> document_listeners,
                         std::shared_ptr<ElementDispatch> element_listeners,
                         std::shared_ptr<PagePropertiesDispatch> page_properties_listeners,
                         std::shared_ptr<DocumentStorage> storage,
                         std::shared_ptr<DeferredEvents> deferred)
    : document_listeners_(std::move(document_listeners)),
      element_listeners_(std::move(element_listeners)),
      page_properties_listeners_(std::move(page_properties_listeners)),
      storage_(std::move(storage)),
      deferred_(std::move(deferred)) {}

void UndoManager::Push(std::unique_ptr<StorageAction> action) {
  // While disabled, the action is destroyed on return and both stacks stay as they were, the redo
  // stack included.
  if (!enabled_ || action == nullptr) return;
  // The undone actions belong to a state that the new action has replaced, so they can't be
  // replayed after it.
  redo_stack_.clear();
  undo_stack_.push_back(std::move(action));
  UpdateState();
}

bool UndoManager::Undo() {
  if (!CanUndo()) return false;
  // Taken off before it runs: if undo() fails, the action is in neither stack and is destroyed on
  // return.
  std::unique_ptr<StorageAction> action = std::move(undo_stack_.back());
  undo_stack_.pop_back();
  const bool done = action->undo();
  if (done) redo_stack_.push_back(std::move(action));
  // Needed after a failure too, as the pop alone may have emptied the stack.
  UpdateState();
  return done;
}

bool UndoManager::Redo() {
  if (!CanRedo()) return false;
  std::unique_ptr<StorageAction> action = std::move(redo_stack_.back());
  redo_stack_.pop_back();
  const bool done = action->redo();
  // Goes onto the stack directly, since Push would clear the actions still waiting to be redone.
  if (done) undo_stack_.push_back(std::move(action));
  UpdateState();
  return done;
}

void UndoManager::SetUndoEnabled(bool enabled) {
  enabled_ = enabled;
  // With one action in each stack, disabling reports false, false and enabling again reports true,
  // true.
  UpdateState();
}

void UndoManager::UpdateState() {
  const bool can_undo = CanUndo();
  const bool can_redo = CanRedo();
  // Both reported flags start false, so a new manager is silent until something can be undone. A
  // second push in a row leaves the pair at true, false and sends nothing.
  if (can_undo == reported_can_undo_ && can_redo == reported_can_redo_) return;
  reported_can_undo_ = can_undo;
  reported_can_redo_ = can_redo;
  // The lambda owns a share of the listeners and copies of both flags, so a queued event doesn't
  // touch this manager and carries the values of this moment.
  SendOrPost(deferred_.get(), [listeners = document_listeners_, can_undo, can_redo] {
    listeners->Send(&IDocumentListener::UndoRedoStateChanged, can_undo, can_redo);
  });
}

void UndoManager::WriteToSnapshot(proto::Snapshot* snapshot) const {
  for (const auto& action : undo_stack_) {
    QN_LOG(kLogCategoryStorage, "Saving %s into snapshot undoables", action->ToString().c_str());
    action->WriteToProto(snapshot->add_undo_action());
  }
  for (const auto& action : redo_stack_) {
    QN_LOG(kLogCategoryStorage, "Saving %s into snapshot redoables", action->ToString().c_str());
    action->WriteToProto(snapshot->add_redo_action());
  }
}

void UndoManager::AppendSnapshotActions(std::string* out) const {
  using Wire = zentrik::serix::internal::WireFormatLite;
  zentrik::serix::io::StringOutputStream stream(out);
  // Declared after the stream it points to, so it is destroyed first.
  zentrik::serix::io::CodedOutputStream output(&stream);
  // Cleared, the scratch is as a new message; it keeps its allocations, so
  // the actions after the first of a kind allocate nothing.
  proto::StorageAction scratch;
  const auto write = [&output, &scratch](const std::deque<std::unique_ptr<StorageAction>>& stack,
                                         int number) {
    // The field number decides both the tag written and the wording of the log line.
    const bool undoables = number == proto::Snapshot::kUndoActionFieldNumber;
    for (const auto& action : stack) {
      if (undoables) {
        QN_LOG(kLogCategoryStorage, "Saving %s into snapshot undoables",
               action->ToString().c_str());
      } else {
        QN_LOG(kLogCategoryStorage, "Saving %s into snapshot redoables",
               action->ToString().c_str());
      }
      scratch.Clear();
      action->WriteToProto(&scratch);
      // Called for the size it caches in the message, from which WriteMessage takes the length
      // prefix. It must follow each refill, or the prefix would not fit the action.
      scratch.ComputeByteSize();
      Wire::WriteMessage(number, scratch, &output);
    }
  };
  // Undo actions go first, as in the serialized message, where fields come in ascending order.
  write(undo_stack_, proto::Snapshot::kUndoActionFieldNumber);
  write(redo_stack_, proto::Snapshot::kRedoActionFieldNumber);
}

void UndoManager::ReadFromSnapshot(const proto::Snapshot& snapshot) {
  // Clearing sends nothing by itself; the single UpdateState at the end compares the loaded stacks
  // with the last reported pair.
  undo_stack_.clear();
  redo_stack_.clear();
  for (const proto::StorageAction& stored : snapshot.undo_action()) {
    QN_LOG(kLogCategoryStorage, "Pushing something onto undo stack");
    std::unique_ptr<StorageAction> action = CreateFromProto(stored);
    // An entry of no known kind is left out, and the others keep their order.
    if (action == nullptr) continue;
    action->ReadFromProto(stored);
    // The state follows from the stack the action was stored in; without it the action would
    // refuse the later undo.
    action->set_state(StorageAction::kApplied);
    undo_stack_.push_back(std::move(action));
  }
  for (const proto::StorageAction& stored : snapshot.redo_action()) {
    QN_LOG(kLogCategoryStorage, "Pushing something onto redo stack");
    std::unique_ptr<StorageAction> action = CreateFromProto(stored);
    if (action == nullptr) continue;
    action->ReadFromProto(stored);
    action->set_state(StorageAction::kUndone);
    redo_stack_.push_back(std::move(action));
  }
  UpdateState();
}

std::unique_ptr<StorageAction> UndoManager::CreateFromProto(
    const proto::StorageAction& stored) const {
  // The kinds are tested in a fixed order and the first present wins: a message with both a clear
  // and a page bounds action gives a ClearAction.
  if (stored.has_add_action()) {
    return std::make_unique<AddAction>(storage_, element_listeners_, deferred_);
  }
  if (stored.has_remove_action()) {
    return std::make_unique<RemoveAction>(storage_, element_listeners_, deferred_);
  }
  if (stored.has_clear_action()) {
    return std::make_unique<ClearAction>(storage_, element_listeners_, deferred_);
  }
  if (stored.has_replace_action()) {
    return std::make_unique<ReplaceAction>(storage_, element_listeners_, deferred_);
  }
  if (stored.has_set_transform_action()) {
    return std::make_unique<SetTransformAction>(storage_, element_listeners_, deferred_);
  }
  if (stored.has_set_page_bounds_action()) {
    return std::make_unique<SetPageBoundsAction>(storage_, element_listeners_,
                                                 page_properties_listeners_, deferred_);
  }
  QN_LOG(kLogCategoryError, "No known action found in StorageAction proto.");
  return nullptr;
}

}  // namespace quillora
