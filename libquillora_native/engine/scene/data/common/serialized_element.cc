/*
 * Turns a finished element into the message reported to the host. The callback flags decide
 * whether a bundle is built at all and whether it carries the outline; the stroke itself is left
 * to the writer passed in, which gets the same flags.
 */
#include "engine/scene/data/common/serialized_element.h"

#include <utility>

#include "engine/colors/colors.h"
#include "engine/scene/types/element_bundle.h"
#include "engine/util/dbg/log.h"
#include "engine/util/proto/serialize.h"

namespace quillora {

SerializedElement::SerializedElement(std::string uuid, ElementId id, SourceDetails source,
                                     CallbackFlags callback_flags)
    : uuid(std::move(uuid)), id(id), source(source), callback_flags(callback_flags) {}

void WriteAttributes(const ElementAttributes& attributes, proto::ElementAttributes* out) {
  QN_LOG(kLogCategoryEngine, "Writing attributes selectable:%d erasable:%d",
         attributes.selectable, attributes.erasable);
  attributes.WriteToProto(out);
}

ElementAttributes ReadAttributes(const proto::ElementAttributes& message) {
  const ElementAttributes attributes = ElementAttributes::FromProto(message);
  QN_LOG(kLogCategoryEngine, "Reading element attributes selectable:%d erasable:%d",
         attributes.selectable, attributes.erasable);
  return attributes;
}

void BuildElementBundle(SerializedElement* serialized, const ProcessedLine& line,
                        const StrokeWriter& write_stroke) {
  const CallbackFlags& flags = serialized->callback_flags;
  // Any one of these three flags is enough to build the bundle. Resetting it also discards a
  // bundle from an earlier call.
  if (!flags[CallbackFlags::kCompressedData] && !flags[CallbackFlags::kUncompressedOutline] &&
      !flags[CallbackFlags::kInputPoints]) {
    serialized->bundle.reset();
    return;
  }
  serialized->bundle = std::make_unique<proto::ElementBundle>();
  // The transform and the outline colour both come from level 0, whose matrix can differ from
  // line.matrix, since that follows the largest coverage. A line without meshes falls back to
  // line.matrix and a transparent colour.
  const OptimizedMesh* first = line.meshes.empty() ? nullptr : line.meshes[0].get();

  proto::AffineTransform transform;
  util::WriteToProto(&transform, first != nullptr ? first->object_matrix : line.matrix);
  proto::Element element;
  write_stroke(serialized->uuid, line, flags, &element);
  WriteAttributes(line.attributes, element.mutable_attributes());
  FillBundleProto(serialized->bundle.get(), serialized->uuid, element, transform);

  // Returning before the mutable accessors matters: calling them would create the uncompressed
  // element even with no points to put in it.
  if (!flags[CallbackFlags::kUncompressedOutline] || line.outline.empty()) return;
  proto::UncompressedStroke* stroke =
      serialized->bundle->mutable_uncompressed_element()->mutable_uncompressed_stroke();
  for (const glm::vec2& p : line.outline) {
    proto::Point* point = stroke->add_point();
    point->set_x(p.x);
    point->set_y(p.y);
  }
  const glm::vec4 color = first != nullptr ? first->color : glm::vec4(0.0f);
  // A fully transparent colour has no channels to recover.
  stroke->set_rgba(color.a > 0.0f ? PackRGBA(FromPremultiplied(color)) : 0u);
}

}  // namespace quillora
