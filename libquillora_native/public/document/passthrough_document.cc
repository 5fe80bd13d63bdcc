/*
 * Guards the one thing it remembers, the page properties, with a mutex: both setters write under
 * it and the getter copies out under it, while a snapshot or replace request logs an error and
 * gives an empty snapshot or false.
 */
#include "public/document/passthrough_document.h"

#include "engine/util/dbg/log.h"

namespace quillora {

PassthroughDocument::PassthroughDocument() = default;
PassthroughDocument::~PassthroughDocument() = default;

proto::PageProperties PassthroughDocument::GetPageProperties() {
  std::lock_guard<std::mutex> lock(mutex_);
  return page_properties_;
}

proto::Snapshot PassthroughDocument::GetSnapshot(bool) {
  QN_LOG(kLogCategoryError, "This document does not implement GetSnapshot!");
  return proto::Snapshot();
}

bool PassthroughDocument::ReplaceImpl(const std::vector<proto::ElementBundle>&,
                                      const std::vector<std::string>&, proto::ElementIdList*,
                                      std::string*) {
  QN_LOG(kLogCategoryError, "Replace action is not supported.");
  return false;
}

bool PassthroughDocument::SetPagePropertiesImpl(const proto::PageProperties& properties) {
  std::lock_guard<std::mutex> lock(mutex_);
  page_properties_ = properties;
  return true;
}

// Overwrites just the bounds; the other page properties stay as they were last set.
bool PassthroughDocument::SetPageBoundsImpl(const proto::Rect& bounds) {
  std::lock_guard<std::mutex> lock(mutex_);
  *page_properties_.mutable_bounds() = bounds;
  return true;
}

}  // namespace quillora
