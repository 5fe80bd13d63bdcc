// Road vertices: a road polyline becomes an unindexed triangle strip whose
// vertices carry a direction, a corner code and the distance along the road,
// or (sampled mode) points at even spacing along it. Every road written is one
// object of the builder, so that it can be appended again with another style.
#ifndef VZD_MAP_INTERNAL_VECTOR_GL_ROAD_VERTICES_H_
#define VZD_MAP_INTERNAL_VECTOR_GL_ROAD_VERTICES_H_

#include <stdint.h>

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

// The most vertices one sampled road may take: 16 MiB of them. Its distance,
// a float, then still advances by the spacing at every vertex.
constexpr int32_t kMaxSampledRoadVertices = 1 << 20;

// Whether every break lies within 0 .. point_count.
bool RoadBreaksWithin(const int32_t* breaks, int32_t break_count, int32_t point_count);

// Calls piece(begin, end) for the pieces [begin, end) of a road of
// `point_count` points cut at `breaks` (each within 0 .. point_count): piece k
// runs from the previous break (0 first) to breaks[k], the last one to the
// end; a piece whose end is not after its begin is empty (end = begin).
template <typename Piece>
void ForEachRoadPiece(const int32_t* breaks, int32_t break_count, int32_t point_count,
                      Piece piece) {
  int32_t begin = 0;
  for (int32_t k = 0; k < break_count; ++k) {
    piece(begin, breaks[k] > begin ? breaks[k] : begin);
    begin = breaks[k];
  }
  piece(begin, point_count);
}

// The writers below refuse a call, writing nothing and logging one line, when
// an offset, spacing or spacing factor is not finite, when a position,
// direction or distance would come out not finite, and when the builder
// refuses the vertices or objects (its budgets); they then return false (0).

// Writes one road (at least two points) as a strip with `runs` (empty: one
// run over all points with value 0 and offset 0); `colours` null for the
// layouts without colour words. Finishes an object.
bool AddRoadStrip(const std::vector<RoadPoint>& points, const std::vector<RoadRun>& runs,
                  int start_cap, int end_cap, RoadLayout layout, uint8_t style,
                  const RoadColourWords* colours, VertexDataBuilder* builder);

// Writes points every `spacing` × run spacing factor along the road, starting
// with its first point. A spacing that is not positive writes the first point
// only. Finishes an object. Also refused: a road of more than
// kMaxSampledRoadVertices vertices, and one whose distance stops advancing
// (a spacing below the float precision of the distance reached).
bool AddSampledRoad(const std::vector<RoadPoint>& points, const std::vector<RoadRun>& runs,
                    float spacing, uint8_t style, VertexDataBuilder* builder);

// The roads of one call of nativeAddExtrudedRoads(WithWidths): the polyline
// cut at `breaks` (see RoadBreaksWithin) into pieces, each written as one road
// of the single run `run` (its limit is taken as the piece's point count) by
// the strip writer, or with `sampled` by the sampler over the whole polyline,
// once per piece. Returns the number of pieces, or 0 when refused; more
// pieces than the builder has objects left are refused before any is read.
int32_t AddRoadPieces(const std::vector<RoadPoint>& points, const int32_t* breaks,
                      int32_t break_count, const RoadRun& run, int start_cap, int end_cap,
                      RoadLayout layout, bool sampled, float spacing, uint8_t style,
                      const RoadColourWords* colours, VertexDataBuilder* builder);

// Appends objects first .. first + count - 1 again, each as a new object, with
// the style byte at `style_offset` and, when `colours` is given, the colour
// words at `colour_offset` replaced. False, with nothing written, when the
// objects are not all in the builder (see RoadObjectsExist) or when the copy
// is refused as above.
bool CopyRoadObjects(int32_t first, int32_t count, uint8_t style, int style_offset,
                     const RoadColourWords* colours, int colour_offset,
                     VertexDataBuilder* builder);
bool RoadObjectsExist(int32_t first, int32_t count, const VertexDataBuilder& builder);

}  // namespace vzd_map

#endif  // VZD_MAP_INTERNAL_VECTOR_GL_ROAD_VERTICES_H_
