// Element ids: the engine's own 32-bit handles of scene elements. The two low
// bits are the element kind (1 is a poly, the only kind made), the others a
// serial number. 0 is no element (kInvalidElementId in constants.h). Ids never
// leave the engine: the host and the document name elements by uuid.
#ifndef ENGINE_SCENE_TYPES_ELEMENT_ID_H_
#define ENGINE_SCENE_TYPES_ELEMENT_ID_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace quillora {

class ElementId {
 public:
  constexpr ElementId() = default;
  constexpr explicit ElementId(uint32_t value) : value_(value) {}

  constexpr uint32_t value() const { return value_; }

  // The serial number only, "%u" of value >> 2: the first id prints "1".
  std::string ToString() const;

  friend constexpr bool operator==(ElementId a, ElementId b) { return a.value_ == b.value_; }
  friend constexpr bool operator!=(ElementId a, ElementId b) { return a.value_ != b.value_; }
  friend constexpr bool operator<(ElementId a, ElementId b) { return a.value_ < b.value_; }

 private:
  uint32_t value_ = 0;
};

// Hands out the poly ids of one scene graph: serials 1, 2, 3, ... (values 5,
// 9, 13, ...), never one twice.
class ElementIdSource {
 public:
  // Serials are 30 bits wide; this one and beyond do not fit.
  static constexpr uint32_t kSerialLimit = uint32_t{1} << 30;

  ElementIdSource() = default;
  // Starts at another serial (1 for a fresh source).
  explicit ElementIdSource(uint32_t next_serial) : next_increasing_id_(next_serial) {}

  // True once every serial has been handed out.
  bool Exhausted() const { return next_increasing_id_ >= kSerialLimit; }

  // The next poly id. An exhausted source fails its engine check and returns
  // kInvalidElementId rather than an id it handed out before.
  ElementId CreatePolyId();

 private:
  uint32_t next_increasing_id_ = 1;
};

}  // namespace quillora

namespace std {
template <>
struct hash<quillora::ElementId> {
  size_t operator()(quillora::ElementId id) const { return id.value(); }
};
}  // namespace std

#endif  // ENGINE_SCENE_TYPES_ELEMENT_ID_H_
