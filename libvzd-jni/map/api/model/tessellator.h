// Triangulates polygon loops (possibly self-intersecting) with the GLU
// tessellator. Input points keep their own indices; vertices the tessellator
// creates at intersections are numbered from a base the caller chooses and
// their coordinates are collected as integers or floats, matching the input.
//
// A loop of more than kMaxWholeLoopPoints points, or one whose sweep would
// cost more than the whole-loop budgets below, is cut into pieces (see
// loop_pieces.h) that are tessellated one by one: the cut points become
// synthetic vertices too, numbered in their order before the sweep's own.
// A loop is refused, adding nothing and logging one line, when a coordinate
// is not finite (the tessellator's sweep cannot order it and crashes), when
// its pieces together pass one of the budgets below (the sweep's time grows
// with the square of the edges active at once and more with its
// crossings), and when the batch cannot number or keep its synthetic
// vertices or indices; cut points are counted before the pieces are
// tessellated, indices after each piece.
#ifndef VZD_MAP_API_MODEL_TESSELLATOR_H_
#define VZD_MAP_API_MODEL_TESSELLATOR_H_

#include <GL/glu.h>
#include <stdint.h>

#include <array>
#include <map>
#include <memory>
#include <vector>

#include "map/api/model/loop_pieces.h"

namespace vzd_map {

enum class LoopResult {
  kAdded,         // tessellated, or fewer than three points (nothing to add)
  kBeyondPoints,  // the range lies outside the points set; nothing added
  kRefused,       // nothing added, one line logged
};

class Tessellator {
 public:
  // Points of one loop; a repeat of the first point at its end is not
  // counted.
  static constexpr int32_t kMaxLoopPoints = 1 << 18;
  // Loops up to this size within the whole-loop budgets below are
  // tessellated whole, as the sweep takes them; larger or costlier ones are
  // cut into pieces.
  static constexpr int32_t kMaxWholeLoopPoints = 20000;
  // The face walks and the sweep's steps (see FaceWork and CountSweepWork)
  // of a loop tessellated whole: 40 to 90 ms at both for the worst shapes
  // measured (combs), a third of it spent counting. Past them a loop is cut,
  // which makes other triangles but the same cover.
  static constexpr int64_t kMaxWholeFaceWork = int64_t{8} << 20;
  static constexpr int64_t kMaxWholeSweepSteps = int64_t{1} << 23;
  // The pieces of a cut loop, where cuts can make them so.
  static constexpr size_t kMaxPiecePoints = 256;
  // The face walks and the sweep's steps of all pieces of a cut loop
  // together: up to 0.36 s for the worst shapes measured (zigzags of 2^18
  // points at any angle and height reach 17.7 million steps).
  static constexpr int64_t kMaxFaceWork = int64_t{33} << 20;
  static constexpr int64_t kMaxSweepSteps = int64_t{1} << 25;
  // Edge pairs of one loop that touch or cross: each makes a vertex.
  static constexpr int64_t kMaxLoopCrossings = 1 << 16;
  // What one batch (until Clear) collects: 16 MiB of indices and 2^19
  // synthetic vertices (about 50 MiB with their records).
  static constexpr size_t kMaxBatchIndices = 1 << 22;
  static constexpr size_t kMaxBatchSyntheticVertices = 1 << 19;

  // Null when the GLU tessellator cannot be created.
  static std::unique_ptr<Tessellator> Create();
  ~Tessellator();
  Tessellator(const Tessellator&) = delete;
  Tessellator& operator=(const Tessellator&) = delete;

  // The points of the next loops: flat (x, y) pairs that stay valid until
  // ClearPoints, Clear or another Set call. Setting one kind clears the other.
  void SetIntPoints(const int32_t* xy, int32_t point_count);
  void SetFloatPoints(const float* xy, int32_t point_count);
  void ClearPoints();
  void set_synthetic_base(int32_t base) { synthetic_base_ = base; }

  // Tessellates points start .. end - 1 as one polygon of one contour; a loop
  // of fewer than three points adds nothing.
  LoopResult AddLoop(int32_t start, int32_t end);

  // Empties the indices and synthetic vertices and clears the points.
  void Clear();

  const std::vector<int32_t>& indices() const { return indices_; }
  const std::vector<int32_t>& int_synthetic() const { return int_synthetic_; }
  const std::vector<float>& float_synthetic() const { return float_synthetic_; }
  const int32_t* int_points() const { return int_points_; }
  const float* float_points() const { return float_points_; }

 private:
  using Record = std::array<GLdouble, 3>;

  explicit Tessellator(GLUtesselator* tess);

  // Tessellates loop_ whole, or in pieces when it is too large or too costly
  // for the sweep whole; the reason it cannot be tessellated, or null.
  const char* TessellateLoop();
  // Tessellates loop_ cut into pieces, unless they pass the budgets
  // together; the reason they do, or null.
  const char* TessellatePieces();
  // Tessellates loop_ as one contour (null) or one piece of pieces_ as a
  // polygon of its contours.
  void Tessellate(const LoopPieces::Piece* piece);
  // Appends the index of a record that the vertex handler gets.
  void AddIndex(const void* vertex_data);
  // Numbers a new synthetic vertex and keeps its record; null once the loop
  // has failed or the batch cannot number or keep another one.
  Record* AddSynthetic(const GLdouble coords[3]);
  // Whether the batch can number and keep `count` more synthetic vertices.
  bool HasSyntheticRoom(size_t count) const;
  size_t SyntheticCount() const;
  // Appends a synthetic vertex's coordinates, as the points set holds them.
  void AppendSynthetic(const GLdouble coords[3]);
  // What the batch holds, to drop a loop's additions after it.
  struct Sizes {
    size_t indices;
    size_t created;
    size_t int_values;
    size_t float_values;
  };
  Sizes sizes() const;
  void DropLoop(const Sizes& before);

  static void GLAPIENTRY OnVertex(void* vertex_data, void* polygon_data);
  static void GLAPIENTRY OnCombine(GLdouble coords[3], void* neighbours[4], GLfloat weights[4],
                                   void** out_data, void* polygon_data);

  GLUtesselator* tess_;
  std::vector<int32_t> int_synthetic_;
  std::vector<float> float_synthetic_;
  std::vector<int32_t> indices_;
  std::map<const void*, int32_t> created_;
  std::vector<std::unique_ptr<Record>> created_records_;
  std::vector<Record> loop_;
  // The pieces of a loop cut up, while they are tessellated, and the index
  // of the first of their cut points, which are synthetic vertices.
  const LoopPieces* pieces_ = nullptr;
  int32_t first_cut_index_ = 0;
  int32_t loop_start_ = 0;
  int32_t loop_end_ = 0;
  const int32_t* int_points_ = nullptr;
  const float* float_points_ = nullptr;
  int32_t point_count_ = 0;
  int32_t synthetic_base_ = 0;
  // Set by the combine handler when the loop's vertices cannot be numbered
  // or kept; the loop is then dropped.
  bool loop_failed_ = false;
};

}  // namespace vzd_map

#endif  // VZD_MAP_API_MODEL_TESSELLATOR_H_
