// One centre point of a fat line with the tip it carries.
#ifndef ENGINE_GEOMETRY_LINE_FAT_LINE_POINT_H_
#define ENGINE_GEOMETRY_LINE_FAT_LINE_POINT_H_

#include "engine/geometry/mesh/vertex.h"
#include "engine/input/input_data.h"

namespace quillora {

using input::InputTimeS;

struct FatLinePoint {
  vertex v;  // the centre in its position; other fields zero from the line builder
  float radius = 0;
  float radius_y = 0;
  InputTimeS time = 0;
  float pressure = 0;
  float tilt = 0;
  float orientation = 0;  // radians
};

}  // namespace quillora

#endif  // ENGINE_GEOMETRY_LINE_FAT_LINE_POINT_H_
