/*
 * Decides whether bundles and mutations are well formed enough to enter a document. The checks
 * build on each other: the one for adding runs the plain bundle check first, and both bundles and
 * mutations rely on the uuid check. Each function stops at its first failure, so the order of the
 * tests decides which problem is logged.
 */
#include "engine/public/proto_validators.h"

#include "engine/util/dbg/log.h"
#include "engine/util/security/range_checks.h"

namespace quillora {

bool IsValidUuid(const std::string& uuid) {
  // Sizes 1 and 40 pass, 0 and 41 fail. The range check logs by itself, so a bad length gives a
  // line here and another from the caller.
  if (!InLeftOpenRange(uint64_t{uuid.size()}, 0u, 40u)) return false;
  for (const char c : uuid) {
    const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!hex && c != '-') return false;
  }
  return true;
}

bool IsValidBundle(const proto::ElementBundle& bundle) {
  if (!bundle.has_uuid()) {
    QN_LOG(kLogCategoryError, "missing uuid");
    return false;
  }
  if (!IsValidUuid(bundle.uuid())) {
    QN_LOG(kLogCategoryError, "invalid uuid");
    return false;
  }
  if (!bundle.has_transform()) {
    QN_LOG(kLogCategoryError, "missing transform");
    return false;
  }
  return true;
}

bool IsValidBundleForAdd(const proto::ElementBundle& bundle) {
  if (!IsValidBundle(bundle)) return false;
  if (!bundle.has_element()) {
    QN_LOG(kLogCategoryError, "missing element");
    return false;
  }
  return true;
}

bool IsValidMutation(const proto::ElementMutation& mutation) {
  if (mutation.uuid_size() == 0) {
    QN_LOG(kLogCategoryError, "Got bad ElementMutation, invalid size");
    return false;
  }
  // Uuids and transforms are paired by index.
  if (mutation.uuid_size() != mutation.transform_size()) {
    QN_LOG(kLogCategoryError, "Got bad ElementMutation, mismatched size");
    return false;
  }
  for (int i = 0; i < mutation.uuid_size(); ++i) {
    if (!IsValidUuid(mutation.uuid(i))) {
      QN_LOG(kLogCategoryError, "Invalid uuid in mutation at index %d", i);
      return false;
    }
  }
  return true;
}

}  // namespace quillora
