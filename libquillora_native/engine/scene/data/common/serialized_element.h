// An element on its way into the scene, in the form the host and the document
// are told about: the uuid and id it will have, who added it, what the host
// wants attached (taken when its adder was made) and, once built on the
// worker thread, the bundle message.
#ifndef ENGINE_SCENE_DATA_COMMON_SERIALIZED_ELEMENT_H_
#define ENGINE_SCENE_DATA_COMMON_SERIALIZED_ELEMENT_H_

#include <functional>
#include <memory>
#include <string>

#include "engine/scene/data/common/processed_line.h"
#include "engine/scene/types/callback_flags.h"
#include "engine/scene/types/element_id.h"
#include "engine/scene/types/source_details.h"
#include "proto/elements.sx.h"

namespace quillora {

struct SerializedElement {
  // The bundle stays empty.
  SerializedElement(std::string uuid, ElementId id, SourceDetails source,
                    CallbackFlags callback_flags);

  std::string uuid;
  ElementId id;
  std::unique_ptr<proto::ElementBundle> bundle;
  SourceDetails source;
  CallbackFlags callback_flags;
};

// Writes the stroke of `line` into `element` (a stroke element, the parts the
// flags ask for). The stroke codec provides it.
using StrokeWriter = std::function<void(const std::string& uuid, const ProcessedLine& line,
                                        const CallbackFlags& flags, proto::Element* element)>;

// Fills `serialized`'s bundle from `line`: uuid, stroke, attributes, the
// first level's matrix and, when asked for, the uncompressed outline. With no
// callback flag set the bundle is dropped: nobody will hear of the element.
// Touches only its arguments, so it runs on the worker thread.
void BuildElementBundle(SerializedElement* serialized, const ProcessedLine& line,
                        const StrokeWriter& write_stroke);

// The attribute flags into their message, and back (absent fields read as the
// message defaults).
void WriteAttributes(const ElementAttributes& attributes, proto::ElementAttributes* out);
ElementAttributes ReadAttributes(const proto::ElementAttributes& message);

}  // namespace quillora

#endif  // ENGINE_SCENE_DATA_COMMON_SERIALIZED_ELEMENT_H_
