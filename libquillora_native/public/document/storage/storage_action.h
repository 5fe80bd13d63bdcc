// The undoable changes a document makes to its storage. A document builds one
// action per change and applies it; the undo manager then keeps it. Undo and
// redo replay the action against the storage and tell the element (or page
// property) listeners what changed, with origin Host, so that the engine
// mirrors the change without recording it again. Applying tells nobody.
#ifndef PUBLIC_DOCUMENT_STORAGE_STORAGE_ACTION_H_
#define PUBLIC_DOCUMENT_STORAGE_STORAGE_ACTION_H_

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/public/listeners.h"
#include "proto/document.sx.h"
#include "public/document/storage/deferred_events.h"
#include "public/document/storage/document_storage.h"

namespace quillora {

using ElementDispatch = EventDispatch<IElementListener>;
using PagePropertiesDispatch = EventDispatch<IPagePropertiesListener>;
using DocumentDispatch = EventDispatch<IDocumentListener>;

// Origin Host, no host data: what the document and undo and redo announce.
proto::SourceDetails HostSourceDetails();

// "<proto::Rect from (%f, %f) to (%f, %f)>" of (xlow, ylow) and (xhigh, yhigh).
std::string RectText(const proto::Rect& rect);

class StorageAction {
 public:
  enum State : int32_t { kUninitialized = 0, kApplied = 1, kUndone = 2 };
  static const char* StateText(State state);

  // `deferred`, when set, queues the announcements of undo and redo instead of
  // sending them (see DeferredEvents).
  StorageAction(std::shared_ptr<DocumentStorage> storage,
                std::shared_ptr<ElementDispatch> element_listeners,
                std::shared_ptr<DeferredEvents> deferred);
  virtual ~StorageAction();
  StorageAction(const StorageAction&) = delete;
  StorageAction& operator=(const StorageAction&) = delete;

  virtual std::vector<std::string> AffectedUUIDs() const = 0;
  virtual std::string ToString() const;
  virtual void WriteToProto(proto::StorageAction* out) const = 0;
  // Replaces the fields by those of this kind's sub-message.
  virtual void ReadFromProto(const proto::StorageAction& stored) = 0;

  // From kApplied to kUndone and back; any other state logs and gives false.
  bool undo();
  bool redo();

  State state() const { return state_; }
  // For actions read from a snapshot, which are applied or undone already.
  void set_state(State state) { state_ = state; }

 protected:
  virtual bool UndoImpl() = 0;
  virtual bool RedoImpl() = 0;

  // The alive ones among the keys, bottom first, each below its mapped uuid.
  void NotifyHostAdd(const std::map<std::string, std::string>& below_uuids);
  void NotifyHostRemove(const std::vector<std::string>& uuids);
  void NotifyHostMutate(const std::vector<std::string>& uuids,
                        const std::vector<proto::AffineTransform>& transforms);
  void Post(std::function<void()> event) { SendOrPost(deferred_.get(), std::move(event)); }

  State state_ = kUninitialized;
  std::shared_ptr<DocumentStorage> storage_;
  std::shared_ptr<ElementDispatch> element_listeners_;

 private:
  std::shared_ptr<DeferredEvents> deferred_;
};

class AddAction : public StorageAction {
 public:
  using StorageAction::StorageAction;
  // Adds the bundle directly below `below_uuid` (on top when empty).
  bool Apply(const proto::ElementBundle& bundle, const std::string& below_uuid);
  std::vector<std::string> AffectedUUIDs() const override { return {uuid_}; }
  std::string ToString() const override { return "<AddAction>"; }
  void WriteToProto(proto::StorageAction* out) const override;
  void ReadFromProto(const proto::StorageAction& stored) override;

 protected:
  bool UndoImpl() override;
  bool RedoImpl() override;

 private:
  std::string uuid_;
  std::string below_uuid_;
};

class RemoveAction : public StorageAction {
 public:
  using StorageAction::StorageAction;
  // Marks the alive ones dead; fails when none is alive. Each records the
  // nearest alive element above it, which undo puts it back below.
  bool Apply(const std::vector<std::string>& uuids);
  std::vector<std::string> AffectedUUIDs() const override;
  std::string ToString() const override;
  void WriteToProto(proto::StorageAction* out) const override;
  void ReadFromProto(const proto::StorageAction& stored) override;

 protected:
  bool UndoImpl() override;
  bool RedoImpl() override;

 private:
  // (uuid, was-below uuid)
  std::vector<std::pair<std::string, std::string>> removed_;
};

class ClearAction : public StorageAction {
 public:
  using StorageAction::StorageAction;
  // Marks every alive element dead; fails on an empty page.
  bool Apply();
  std::vector<std::string> AffectedUUIDs() const override { return uuids_; }
  std::string ToString() const override { return "<ClearAction>"; }
  void WriteToProto(proto::StorageAction* out) const override;
  void ReadFromProto(const proto::StorageAction& stored) override;

 protected:
  bool UndoImpl() override;
  bool RedoImpl() override;

 private:
  std::vector<std::string> uuids_;  // bottom to top
};

class ReplaceAction : public StorageAction {
 public:
  using StorageAction::StorageAction;
  // Removes the elements and puts the bundles, in order, at the place of the
  // topmost removed one. All or nothing: a refusal leaves the storage as it was.
  bool Apply(const std::vector<proto::ElementBundle>& bundles_to_add,
             const std::vector<std::string>& uuids_to_remove);
  std::string GetBelowUUID() const { return below_uuid_; }
  std::vector<std::string> AffectedUUIDs() const override;
  std::string ToString() const override { return "<ReplaceAction>"; }
  void WriteToProto(proto::StorageAction* out) const override;
  void ReadFromProto(const proto::StorageAction& stored) override;

 protected:
  bool UndoImpl() override;
  bool RedoImpl() override;

 private:
  void Forget();
  // Puts the storage back after a refusal late in Apply.
  void RollBack(const std::vector<std::string>& removed, const std::vector<std::string>& added,
                const std::vector<std::string>& known_before);

  std::vector<std::string> added_uuids_;
  std::string below_uuid_;
  std::vector<std::string> removed_uuids_;
  std::vector<std::string> removed_was_below_uuids_;  // parallel to removed_uuids_
};

class SetTransformAction : public StorageAction {
 public:
  using StorageAction::StorageAction;
  // Records and sets the transforms of the alive ones among `uuids`.
  bool Apply(const std::vector<std::string>& uuids,
             const std::vector<proto::AffineTransform>& new_transforms);
  std::vector<std::string> AffectedUUIDs() const override { return uuids_; }
  std::string ToString() const override { return "<SetTransformAction>"; }
  void WriteToProto(proto::StorageAction* out) const override;
  void ReadFromProto(const proto::StorageAction& stored) override;

 protected:
  bool UndoImpl() override;
  bool RedoImpl() override;

 private:
  bool SetAndNotify(const std::vector<proto::AffineTransform>& transforms);

  // Parallel; stored lists of unequal lengths are used to the shortest.
  std::vector<std::string> uuids_;
  std::vector<proto::AffineTransform> old_transforms_;
  std::vector<proto::AffineTransform> new_transforms_;
};

class SetPageBoundsAction : public StorageAction {
 public:
  SetPageBoundsAction(std::shared_ptr<DocumentStorage> storage,
                      std::shared_ptr<ElementDispatch> element_listeners,
                      std::shared_ptr<PagePropertiesDispatch> page_properties_listeners,
                      std::shared_ptr<DeferredEvents> deferred);
  bool Apply(const proto::Rect& bounds);
  std::vector<std::string> AffectedUUIDs() const override { return {}; }
  std::string ToString() const override { return "<SetPageBoundsAction>"; }
  void WriteToProto(proto::StorageAction* out) const override;
  void ReadFromProto(const proto::StorageAction& stored) override;

 protected:
  bool UndoImpl() override;
  bool RedoImpl() override;

 private:
  bool SetAndNotify(const proto::Rect& bounds);

  proto::Rect old_bounds_;
  proto::Rect new_bounds_;
  std::shared_ptr<PagePropertiesDispatch> page_properties_listeners_;
};

}  // namespace quillora

#endif  // PUBLIC_DOCUMENT_STORAGE_STORAGE_ACTION_H_
