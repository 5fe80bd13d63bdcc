// A document that keeps no elements: it accepts every change but a replace,
// keeps only its page properties and passes events on.
#ifndef PUBLIC_DOCUMENT_PASSTHROUGH_DOCUMENT_H_
#define PUBLIC_DOCUMENT_PASSTHROUGH_DOCUMENT_H_

#include <mutex>
#include <string>
#include <vector>

#include "public/document/document.h"

namespace quillora {

class PassthroughDocument : public Document {
 public:
  PassthroughDocument();
  ~PassthroughDocument() override;

  std::string ToString() const override { return "<PassthroughDocument>"; }
  bool Undo() override { return false; }
  bool Redo() override { return false; }
  bool CanUndo() override { return false; }
  bool CanRedo() override { return false; }
  void SetUndoEnabled(bool) override {}
  bool IsEmpty() override { return false; }
  bool HasStorage() const override { return false; }
  proto::PageProperties GetPageProperties() override;
  // Logs that there is none and gives an empty snapshot.
  proto::Snapshot GetSnapshot(bool without_history) override;

 protected:
  bool AddImpl(const proto::ElementBundle&, const std::string&) override { return true; }
  bool SetTransformsImpl(const proto::ElementMutation&) override { return true; }
  bool RemoveImpl(const std::vector<std::string>&) override { return true; }
  bool ClearImpl(proto::ElementIdList*) override { return true; }
  bool ReplaceImpl(const std::vector<proto::ElementBundle>& bundles,
                   const std::vector<std::string>& uuids, proto::ElementIdList* removed,
                   std::string* below_uuid) override;
  bool SetPagePropertiesImpl(const proto::PageProperties& properties) override;
  bool SetPageBoundsImpl(const proto::Rect& bounds) override;

 private:
  std::mutex mutex_;  // the page properties may be set from several threads
  proto::PageProperties page_properties_;
};

}  // namespace quillora

#endif  // PUBLIC_DOCUMENT_PASSTHROUGH_DOCUMENT_H_
