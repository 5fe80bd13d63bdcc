/*
 * Turns nested element and transform messages into separately encoded text fields and back. The
 * two outbound functions clear their output before checking anything, so a refused input leaves
 * nothing from an earlier call. PlenkToBundle decodes straight into its output and has to clear it
 * on failure, while AddPlenkTransform decodes into a local, because its mutation may already hold
 * entries that must survive.
 */
#include "proto/plenk_conversion.h"

#include "engine/util/dbg/log.h"
#include "engine/util/proto/serialize.h"

namespace quillora {

using util::DecodeProto;
using util::EncodeProto;

bool BundleToPlenk(const proto::ElementBundle& bundle, proto::PlenkElementBundle* out) {
  out->Clear();
  if (!bundle.has_uuid()) {
    QN_LOG(kLogCategoryError, "missing uuid");
    return false;
  }
  if (!bundle.has_element()) {
    QN_LOG(kLogCategoryError, "missing element");
    return false;
  }
  if (!bundle.has_transform()) {
    QN_LOG(kLogCategoryError, "missing transform");
    return false;
  }
  out->set_encoded_element(EncodeProto(bundle.element()));
  out->set_encoded_transform(EncodeProto(bundle.transform()));
  out->set_uuid(bundle.uuid());
  return true;
}

bool MutationToPlenk(const proto::ElementMutation& mutation, proto::PlenkElementMutation* out) {
  out->Clear();
  // The loop below indexes both lists with one counter, so 2 uuids with 1 transform would read
  // past the transforms.
  if (mutation.uuid_size() != mutation.transform_size()) {
    QN_LOG(kLogCategoryError, "mismatched sizes");
    return false;
  }
  for (int i = 0; i < mutation.uuid_size(); ++i) {
    out->add_uuids(mutation.uuid(i));
    out->add_encoded_transforms(EncodeProto(mutation.transform(i)));
  }
  return true;
}

bool PlenkToBundle(const std::string& uuid, const std::string& encoded_element,
                   const std::string& encoded_transform, proto::ElementBundle* out) {
  out->set_uuid(uuid);
  if (!DecodeProto(encoded_element, out->mutable_element())) {
    QN_LOG(kLogCategoryError, "bad encoded element");
    out->Clear();
    return false;
  }
  if (!DecodeProto(encoded_transform, out->mutable_transform())) {
    QN_LOG(kLogCategoryError, "bad encoded transform");
    out->Clear();
    return false;
  }
  return true;
}

bool AddPlenkTransform(const std::string& uuid, const std::string& encoded_transform,
                       proto::ElementMutation* mutation) {
  proto::AffineTransform transform;
  if (!DecodeProto(encoded_transform, &transform)) {
    QN_LOG(kLogCategoryError, "bad encoded transform");
    return false;
  }
  // Both appends wait for the decode to succeed, so uuid(i) and transform(i) stay a pair.
  mutation->add_uuid(uuid);
  *mutation->add_transform() = transform;
  return true;
}

}  // namespace quillora
