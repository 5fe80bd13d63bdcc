// The input samples' pressure, tilt and orientation along a stroke's path,
// looked up by position for each modelled point.
#ifndef ENGINE_BRUSHES_ATTRIBUTE_PATH_H_
#define ENGINE_BRUSHES_ATTRIBUTE_PATH_H_

#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/input/input_data.h"

namespace quillora {

// (pressure, tilt, orientation).
using InputAttributes = glm::vec3;

class AttributePath {
 public:
  // Stylus samples add their attributes at their position. Other input adds
  // one entry, at its first movement: no pressure (-1), tilt 0 and the
  // orientation perpendicular to that movement.
  void Add(const input::InputData& sample);
  // Interpolated along the nearest segment at or after the last one found;
  // (-1, 0, 0) for an empty path.
  InputAttributes Lookup(glm::vec2 p);
  void Clear();

  const std::vector<glm::vec2>& points() const { return points_; }
  const std::vector<InputAttributes>& attributes() const { return attributes_; }

 private:
  std::vector<glm::vec2> points_;
  std::vector<InputAttributes> attributes_;
  size_t search_index_ = 0;
  int state_ = 0;  // non-stylus input: 0 nothing seen, 1 first position kept, 2 done
  glm::vec2 first_position_{0};
};

}  // namespace quillora

#endif  // ENGINE_BRUSHES_ATTRIBUTE_PATH_H_
