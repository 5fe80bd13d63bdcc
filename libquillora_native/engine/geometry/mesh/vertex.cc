/*
 * Scales and adds whole vertices field by field, so a weighted sum such as a * 0.25f + b * 0.75f
 * blends positions, colours, texture coordinates and timings alike.
 */
#include "engine/geometry/mesh/vertex.h"

namespace quillora {

// A field not written here would stay zero in the result, so a new field of vertex needs a line in
// both operators.
vertex operator*(const vertex& v, float s) {
  vertex out;
  out.position = v.position * s;
  out.color = v.color * s;
  out.texture_coords = v.texture_coords * s;
  out.position_from = v.position_from * s;
  out.color_from = v.color_from * s;
  out.motion_texture_coords = v.motion_texture_coords * s;
  out.position_timings = v.position_timings * s;
  out.color_timings = v.color_timings * s;
  out.reserved_timings = v.reserved_timings * s;
  return out;
}

// Nothing is clamped: colours stay in 0..1 when the weights are not negative and add up to 1.
vertex operator+(const vertex& a, const vertex& b) {
  vertex out;
  out.position = a.position + b.position;
  out.color = a.color + b.color;
  out.texture_coords = a.texture_coords + b.texture_coords;
  out.position_from = a.position_from + b.position_from;
  out.color_from = a.color_from + b.color_from;
  out.motion_texture_coords = a.motion_texture_coords + b.motion_texture_coords;
  out.position_timings = a.position_timings + b.position_timings;
  out.color_timings = a.color_timings + b.color_timings;
  out.reserved_timings = a.reserved_timings + b.reserved_timings;
  return out;
}

}  // namespace quillora
