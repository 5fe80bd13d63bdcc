// Turns one element description into the processed element the scene graph
// stores. Converters keep only immutable inputs, so CreateProcessedElement
// may run on any thread (in practice the task runner's worker).
#ifndef ENGINE_PROCESSING_ELEMENT_CONVERTERS_ELEMENT_CONVERTER_H_
#define ENGINE_PROCESSING_ELEMENT_CONVERTERS_ELEMENT_CONVERTER_H_

#include <memory>

#include "engine/scene/data/common/processed_line.h"
#include "engine/scene/types/element_id.h"

namespace quillora {

class IElementConverter {
 public:
  IElementConverter() = default;
  IElementConverter(const IElementConverter&) = delete;
  IElementConverter& operator=(const IElementConverter&) = delete;
  virtual ~IElementConverter() = default;

  // Empty on failure, after one log line naming it.
  virtual std::unique_ptr<ProcessedLine> CreateProcessedElement(ElementId id) = 0;
};

}  // namespace quillora

#endif  // ENGINE_PROCESSING_ELEMENT_CONVERTERS_ELEMENT_CONVERTER_H_
