/*
 * Reads an element bundle and hands its stroke or its path to the matching conversion, with the
 * stroke tried first. Failures are logged and come back as null.
 */
#include "engine/processing/element_converters/bundle_proto_converter.h"

#include "engine/processing/element_converters/bezier_path_converter.h"
#include "engine/public/proto_validators.h"
#include "engine/scene/data/common/stroke.h"
#include "engine/scene/types/element_attributes.h"
#include "engine/scene/types/element_bundle.h"
#include "engine/util/dbg/log.h"

namespace quillora {

std::unique_ptr<ProcessedLine> BundleProtoConverter::CreateProcessedElement(ElementId id) {
  ElementBundle bundle;
  if (ElementBundle::ReadFromProto(bundle_, &IsValidUuid, &bundle)) {
    if (bundle.element().has_stroke()) {
      Stroke stroke;
      // A stroke that cannot be read falls through to the path, but one that is read and then
      // fails to convert ends the attempt.
      if (Stroke::ReadFromBundle(bundle, &stroke)) {
        const ElementAttributes attributes =
            ElementAttributes::FromProto(bundle.element().attributes());
        QN_LOG(kLogCategoryEngine, "Reading element attributes selectable:%d erasable:%d",
               attributes.selectable, attributes.erasable);
        stroke.SetAttributes(attributes);
        auto line = stroke.CreateProcessedElement(id);
        if (line == nullptr) {
          QN_LOG(kLogCategoryError, "Failed to create processed line from stroke");
        }
        return line;
      }
    }
    if (bundle.element().has_path()) {
      auto line = BezierPathConverter(bundle.element().path()).CreateProcessedElement(id);
      // A NaN or leftover arguments fail silently in the path converter, so this may be the only
      // line logged.
      if (line == nullptr) QN_LOG(kLogCategoryError, "Failed to create processed line from path");
      return line;
    }
  }
  // Also reached when the bundle was read but holds neither a readable stroke nor a path.
  QN_LOG(kLogCategoryError, "Failed to deserialize bundle");
  return nullptr;
}

}  // namespace quillora
