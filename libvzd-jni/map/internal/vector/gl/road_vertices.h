// Road vertices: a road polyline becomes an unindexed triangle strip whose
// vertices carry a direction, a corner code and the distance along the road,
// or (sampled mode) points at even spacing along it. Every road written is one
// object of the builder, so that it can be appended again with another style.
#ifndef VZD_MAP_INTERNAL_VECTOR_GL_ROAD_VERTICES_H_
#define VZD_MAP_INTERNAL_VECTOR_GL_ROAD_VERTICES_H_

#include <stdint.h>

#include <utility>
#include <vector>

#include "jni/vertex_data_builder.h"

namespace vzd_map {

struct RoadPoint {
  float x;
  float y;
};

// One run of a road: it lasts until the point index `limit`.
struct RoadRun {
  int32_t limit;
  int32_t value;            // low 16 bits are written
  float offset;             // perpendicular offset of the strip
  float spacing_factor;     // sampled mode: multiplies the spacing
};

// The two colour words computed from four widths (each meant in 0..255).
struct RoadColourWords {
  uint32_t high;
  uint32_t low;
};

enum class RoadLayout {
  kFloat,    // 20 bytes, 28 with colour words
  kCompact,  // 12 bytes, 20 with colour words
};

// Encodings of the layouts.
uint8_t EncodeDirection8(float v);
// The 16-bit direction with its two bytes exchanged, as written little-endian.
uint16_t EncodeDirection16Stored(float v);
uint16_t PackDistance(double v);
RoadColourWords ColourWordsOfWidths(const float widths[4]);

// Layout sizes and the offsets of the style byte and the colour words.
int RoadLayoutSize(RoadLayout layout, bool colour_words);
constexpr int kSampledRoadVertexSize = 16;

// The pieces [begin, end) of a road of `point_count` points cut at `breaks`:
// piece k runs from the previous break (0 first) to breaks[k], the last one
// to the end; a piece whose end is not after its begin is empty. False when a
// break lies outside 0 .. point_count.
bool RoadPieces(const int32_t* breaks, int32_t break_count, int32_t point_count,
                std::vector<std::pair<int32_t, int32_t>>* pieces);

// Writes one road (at least two points) as a strip with `runs` (empty: one
// run over all points with value 0 and offset 0); `colours` null for the
// layouts without colour words. Always finishes an object.
void AddRoadStrip(const std::vector<RoadPoint>& points, const std::vector<RoadRun>& runs,
                  int start_cap, int end_cap, RoadLayout layout, uint8_t style,
                  const RoadColourWords* colours, VertexDataBuilder* builder);

// Writes points every `spacing` × run spacing factor along the road, starting
// with its first point. A spacing that is not positive writes the first point
// only. Always finishes an object.
void AddSampledRoad(const std::vector<RoadPoint>& points, const std::vector<RoadRun>& runs,
                    float spacing, uint8_t style, VertexDataBuilder* builder);

// Appends objects first .. first + count - 1 again, each as a new object, with
// the style byte at `style_offset` and, when `colours` is given, the colour
// words at `colour_offset` replaced. False (nothing written) when the objects
// are not all in the builder.
bool CopyRoadObjects(int32_t first, int32_t count, uint8_t style, int style_offset,
                     const RoadColourWords* colours, int colour_offset,
                     VertexDataBuilder* builder);

}  // namespace vzd_map

#endif  // VZD_MAP_INTERNAL_VECTOR_GL_ROAD_VERTICES_H_
