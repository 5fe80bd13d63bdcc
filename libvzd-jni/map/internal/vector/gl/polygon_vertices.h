// Vertex writers for filled polygons, polygon outlines, area polygons and the
// extruded polyline, appending fixed layouts to VertexDataBuilders.
//
// Coordinates are flat pairs (x0, y0, x1, y1, ...); point i is elements 2i
// and 2i + 1. Integer positions are relative to an origin (32-bit wrapping)
// and shifted right by the builder's shift into 16 bits.
#ifndef VZD_MAP_INTERNAL_VECTOR_GL_POLYGON_VERTICES_H_
#define VZD_MAP_INTERNAL_VECTOR_GL_POLYGON_VERTICES_H_

#include <stdint.h>

#include <vector>

#include "jni/vertex_data_builder.h"

namespace vzd_map {

// Kind byte of the polygon vertex.
enum PolygonVertexKind : uint8_t { kPolygonFill = 0, kPolygonOutline = 1, kPolygonFillCopy = 2 };

// The corner point indices of a triangle list, three per triangle: from
// `indices` (null when absent; index_count / 3 triangles) or else points
// 0, 1, 2, ... (coord_count / 6 triangles). False when an index names no point
// of the `coord_count` coordinates; `corners` is then unspecified.
bool TriangleCorners(const int32_t* indices, int32_t index_count, int32_t coord_count,
                     std::vector<int32_t>* corners);

// The writers below refuse a call, writing nothing into any of its builders
// and logging one line, when a builder refuses the vertices (its budgets) and,
// where floats come in, when a value read or written is not finite; they then
// return false.

// Polygon vertices (8 bytes: x, y, style, kind, 0): kind 0 into `fill` (C, B, A
// per triangle when `reverse`), kind 2 into `second` in A, B, C order. Either
// builder may be null.
bool AddPolygon(const int32_t* coords, const std::vector<int32_t>& corners, int32_t origin_x,
                int32_t origin_y, bool reverse, uint8_t style, VertexDataBuilder* fill,
                VertexDataBuilder* second);

// Coloured vertices (x, y, R, G, B, A) into `fill`, or position-only ones when
// its format has no colour; coloured vertices in A, B, C order into `second`.
bool AddIndexedPolygon(const int32_t* coords, const std::vector<int32_t>& corners,
                       int32_t origin_x, int32_t origin_y, bool reverse, uint32_t fill_argb,
                       uint32_t second_argb, VertexDataBuilder* fill, VertexDataBuilder* second);

// A line list over the first `point_count` points: the first and last point
// once, every interior point twice. Polygon vertices of kind 1 with `style`.
// These two write without refusing: their caller takes one VertexWrite over
// all the outlines of its call.
void AddPolyEdges(const int32_t* coords, int32_t point_count, int32_t origin_x, int32_t origin_y,
                  uint8_t style, VertexDataBuilder* builder);
// The same line list as coloured vertices.
void AddPolygonEdges(const int32_t* coords, int32_t point_count, int32_t origin_x,
                     int32_t origin_y, uint32_t argb, VertexDataBuilder* builder);

// Whether `texture` (of `texture_count` values) holds the pair of every corner.
bool TextureCoversCorners(int32_t texture_count, const std::vector<int32_t>& corners);

// Area vertices (float x, y, style; 12 bytes), or textured ones (float x, y,
// u, v; 16 bytes) when `texture` is given, from float positions already
// relative to the origin. False, with nothing written, also when `texture`
// lacks a corner's pair (see TextureCoversCorners).
bool AddAreaPolygon(const std::vector<float>& positions, const float* texture,
                    int32_t texture_count, const std::vector<int32_t>& corners, bool reverse,
                    uint8_t style, VertexDataBuilder* builder);

// An extruded polyline of `point_count` points (at least 2; fewer write
// nothing): five 12-byte vertices (x, y, across, along) and two triangles per
// segment, one triangle per join, and one more join when the first and last
// points are equal.
bool AddExtrudedPolyline(const int32_t* coords, int32_t point_count, float half_width,
                         int32_t origin_x, int32_t origin_y, float length_scale,
                         float fixed_along, bool accumulate, VertexDataBuilder* builder);

}  // namespace vzd_map

#endif  // VZD_MAP_INTERNAL_VECTOR_GL_POLYGON_VERTICES_H_
