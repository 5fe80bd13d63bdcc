// A vector path message: filled (fill colour) or stroked (stroke colour) with
// round or square ends.
#ifndef ENGINE_PROCESSING_ELEMENT_CONVERTERS_BEZIER_PATH_CONVERTER_H_
#define ENGINE_PROCESSING_ELEMENT_CONVERTERS_BEZIER_PATH_CONVERTER_H_

#include <cstdint>
#include <memory>

#include "engine/processing/element_converters/element_converter.h"
#include "engine/util/math/bezier.h"
#include "proto/elements.sx.h"

namespace quillora {

class BezierPathConverter : public IElementConverter {
 public:
  // More arguments, segment types or segment counts than this are refused.
  static constexpr int kMaxPathSize = 20000;

  explicit BezierPathConverter(const proto::Path& path) : path_(path) {}

  std::unique_ptr<ProcessedLine> CreateProcessedElement(ElementId id) override;

 private:
  int32_t num_segments_ = 20;
  proto::Path path_;
};

// Fills `bezier` from the path's segments; false (mostly with a log line)
// for a malformed path.
bool PopulateBezierForPath(const proto::Path& path, Bezier* bezier);

}  // namespace quillora

#endif  // ENGINE_PROCESSING_ELEMENT_CONVERTERS_BEZIER_PATH_CONVERTER_H_
