// An element bundle from the host or the document: its stroke, or failing
// that its path.
#ifndef ENGINE_PROCESSING_ELEMENT_CONVERTERS_BUNDLE_PROTO_CONVERTER_H_
#define ENGINE_PROCESSING_ELEMENT_CONVERTERS_BUNDLE_PROTO_CONVERTER_H_

#include <memory>
#include <utility>

#include "engine/processing/element_converters/element_converter.h"
#include "proto/elements.sx.h"

namespace quillora {

class BundleProtoConverter : public IElementConverter {
 public:
  explicit BundleProtoConverter(const proto::ElementBundle& bundle) : bundle_(bundle) {}
  explicit BundleProtoConverter(proto::ElementBundle&& bundle) : bundle_(std::move(bundle)) {}

  std::unique_ptr<ProcessedLine> CreateProcessedElement(ElementId id) override;

 private:
  proto::ElementBundle bundle_;
};

}  // namespace quillora

#endif  // ENGINE_PROCESSING_ELEMENT_CONVERTERS_BUNDLE_PROTO_CONVERTER_H_
