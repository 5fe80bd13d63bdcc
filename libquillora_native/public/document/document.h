// A drawing outside the scene. Host commands enter through the public
// operations, change the document and are announced to its listeners with
// origin Host. Engine events arrive because the document is an element and
// page-properties listener of the engine: those of origin Host started here
// and are ignored; the others are validated, applied and passed on with
// their own source.
//
// Subclasses keep the content (the *Impl operations); this class validates,
// announces and owns the three listener dispatches.
#ifndef PUBLIC_DOCUMENT_DOCUMENT_H_
#define PUBLIC_DOCUMENT_DOCUMENT_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/public/listeners.h"
#include "engine/util/dbg/thread_checker.h"
#include "proto/document.sx.h"
#include "public/document/storage/snapshot_sink.h"
#include "public/document/storage/storage_action.h"

namespace quillora {

class Document : public IElementListener, public IPagePropertiesListener {
 public:
  Document();
  ~Document() override;

  // Engine events.
  void ElementAdded(const proto::ElementBundle& bundle, const std::string& below_uuid,
                    const proto::SourceDetails& source) override;
  void ElementsMutated(const proto::ElementMutation& mutation,
                       const proto::SourceDetails& source) override;
  void ElementsRemoved(const proto::ElementIdList& ids,
                       const proto::SourceDetails& source) override;
  void PageBoundsChanged(const proto::Rect& bounds, const proto::SourceDetails& source) override;
  // The engine's other page events change nothing: the host sets those
  // properties through the document.
  void BackgroundColorChanged(const proto::Color&, const proto::SourceDetails&) override {}
  void BackgroundImageChanged(const proto::BackgroundImageInfo&,
                              const proto::SourceDetails&) override {}
  void BorderChanged(const proto::Border&, const proto::SourceDetails&) override {}

  virtual std::string ToString() const;
  virtual bool Undo() = 0;
  virtual bool Redo() = 0;
  virtual bool CanUndo() = 0;
  virtual bool CanRedo() = 0;
  virtual void SetUndoEnabled(bool enabled) = 0;
  virtual bool IsEmpty() = 0;
  // Whether the document keeps elements that an engine should replay.
  virtual bool HasStorage() const = 0;
  virtual proto::PageProperties GetPageProperties();
  // Field 7 of the snapshot without history.
  virtual uint64_t GetFingerprint();
  virtual proto::Snapshot GetSnapshot(bool without_history) = 0;
  // The serialization of GetSnapshot(without_history). This body serializes
  // that message; a document that can write its content straight to bytes
  // skips it.
  virtual std::string GetSnapshotBytes(bool without_history);
  // The same bytes into the sink, sized first; false when the sink refuses
  // them. This body holds them in a string first; a document that can write
  // its content straight into the sink does so.
  virtual bool WriteSnapshotBytes(bool without_history, SnapshotSink* sink);
  // The alive elements of the snapshot without history.
  virtual int GetElementCount();

  // Host commands; each returns whether it was applied (and announced).
  bool Add(const proto::ElementBundle& bundle, const std::string& below_uuid);
  bool ApplyMutation(const proto::ElementMutation& mutation);
  bool SetPageBounds(const proto::Rect& bounds);
  bool SetBorder(const proto::Border& border);
  bool SetBackgroundImage(const proto::BackgroundImageInfo& image);
  // The colour word has red in bits 24-31 and alpha in 0-7; it is stored with
  // alpha in 24-31 and blue in 0-7.
  bool SetBackgroundColor(const proto::BackgroundColor& color);
  bool Remove(const std::vector<std::string>& uuids);
  bool Clear();
  bool Replace(const std::vector<proto::ElementBundle>& bundles,
               const std::vector<std::string>& uuids);

  // Listeners join a dispatch once; leaving an unjoined one is ignored.
  void AddDocumentListener(IDocumentListener* listener);
  void RemoveDocumentListener(IDocumentListener* listener);
  void AddElementListener(IElementListener* listener);
  void RemoveElementListener(IElementListener* listener);
  void AddPagePropertiesListener(IPagePropertiesListener* listener);
  void RemovePagePropertiesListener(IPagePropertiesListener* listener);

  // Rebinds the document's and its dispatches' thread checkers to the caller.
  void BindThreadCheckers();
  const ThreadChecker& thread_checker() const { return thread_checker_; }

  void SendElementAdded(const proto::ElementBundle& bundle, const std::string& below_uuid,
                        const proto::SourceDetails& source);
  void SendElementsMutated(const proto::ElementMutation& mutation,
                           const proto::SourceDetails& source);
  void SendElementsRemoved(const proto::ElementIdList& ids, const proto::SourceDetails& source);
  void SendPageBoundsChanged(const proto::Rect& bounds, const proto::SourceDetails& source);
  void SendBackgroundColorChanged(const proto::Color& color, const proto::SourceDetails& source);
  void SendBackgroundImageChanged(const proto::BackgroundImageInfo& image,
                                  const proto::SourceDetails& source);
  void SendBorderChanged(const proto::Border& border, const proto::SourceDetails& source);
  void SendUndoRedoStateChanged(bool can_undo, bool can_redo);
  void SendEmptyStateChanged(bool is_empty);

 protected:
  virtual bool AddImpl(const proto::ElementBundle& bundle, const std::string& below_uuid) = 0;
  virtual bool SetTransformsImpl(const proto::ElementMutation& mutation) = 0;
  virtual bool RemoveImpl(const std::vector<std::string>& uuids) = 0;
  // Appends the removed uuids.
  virtual bool ClearImpl(proto::ElementIdList* removed) = 0;
  // Appends the removed uuids and gives the uuid the new bundles lie below.
  virtual bool ReplaceImpl(const std::vector<proto::ElementBundle>& bundles,
                           const std::vector<std::string>& uuids, proto::ElementIdList* removed,
                           std::string* below_uuid) = 0;
  virtual bool SetPagePropertiesImpl(const proto::PageProperties& properties) = 0;
  virtual bool SetPageBoundsImpl(const proto::Rect& bounds) = 0;

  const std::shared_ptr<DocumentDispatch> document_listeners_;
  const std::shared_ptr<PagePropertiesDispatch> page_properties_listeners_;
  const std::shared_ptr<ElementDispatch> element_listeners_;

 private:
  ThreadChecker thread_checker_;
};

}  // namespace quillora

#endif  // PUBLIC_DOCUMENT_DOCUMENT_H_
