// The outline of a stroke grown point by point from its centre line: a
// forward side, a back side, a start cap and an end cap, in the screen pixels
// of the camera current when the line began. The closed outline is
// start_cap, fwd, end_cap, then back reversed.
#ifndef ENGINE_GEOMETRY_LINE_FAT_LINE_H_
#define ENGINE_GEOMETRY_LINE_FAT_LINE_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>

#include "engine/camera/camera.h"
#include "engine/geometry/line/fat_line_point.h"
#include "engine/geometry/line/tip/tip_model.h"
#include "engine/geometry/mesh/vertex.h"

namespace quillora {

class FatLine {
 public:
  // Called for every vertex before it is stored in a side or cap, with (the
  // last input vertex, radius, time, pressure, the vertex, the side it goes
  // to); it may change the vertex.
  using VertexCallback = std::function<void(const vertex& last_input, float radius,
                                            InputTimeS time, float pressure, vertex* v,
                                            std::vector<vertex>* side)>;

  static constexpr uint32_t kSimplifyWindow = 15;
  static constexpr float kSimplifyTolerance = 0.1f;

  FatLine(uint32_t n_tip_points, TipType tip_type, float radius, float radius_y);
  // A copy makes a fresh tip model of the same type; the join point of a
  // continued line is not carried.
  FatLine(const FatLine& other);
  FatLine& operator=(const FatLine& other);

  // Adds one centre point. False only when it lies closer than the minimum
  // distance to the last point and `force` is not set; a forced point closer
  // than 0.001 is moved min_distance x 0.001 to the right of the last one.
  bool Extrude(const vertex& v, InputTimeS time, bool force, bool simplify);
  void ExtendLine();
  void BuildStartCap();
  // A dot round a single point, else the tip model's end cap.
  void BuildEndCap();
  // Starts this empty line where `other` ends, joined to its last segment
  // instead of capped. False when `other` has no sides or points.
  bool SetStartCapToLineBack(const FatLine& other);
  // Back to empty; radius, minimum distance, camera, callback and tip type
  // stay.
  void Clear();
  void SetTipType(TipType type);

  void set_vertex_callback(VertexCallback callback) { vertex_callback_ = std::move(callback); }
  void set_min_distance(float d) { min_distance_ = d; }
  float min_distance() const { return min_distance_; }
  void set_camera(const Camera& camera) { camera_.CopyFrom(camera); }
  const Camera& camera() const { return camera_; }
  void set_radius(float radius, float radius_y) {
    radius_ = radius;
    radius_y_ = radius_y;
  }
  float radius() const { return radius_; }
  float radius_y() const { return radius_y_; }
  void set_n_tip_points(uint32_t n) { n_tip_points_ = n; }
  uint32_t n_tip_points() const { return n_tip_points_; }
  InputTimeS last_time() const { return last_time_; }
  float min_radius() const { return min_radius_; }
  float max_radius() const { return max_radius_; }
  const TipModel* tip_model() const { return tip_model_.get(); }
  bool continues_line() const { return continues_line_; }

  const std::vector<FatLinePoint>& pts() const { return pts_; }
  const std::vector<vertex>& fwd() const { return fwd_; }
  const std::vector<vertex>& back() const { return back_; }
  const std::vector<vertex>& start_cap() const { return start_cap_; }
  const std::vector<vertex>& end_cap() const { return end_cap_; }

  // The input attributes the next point gets.
  float pressure = -1;
  float tilt = 0;
  float orientation = 0;

 private:
  void AddSideVertex(std::vector<vertex>* side, vertex v);
  void AddPoint(const FatLinePoint& p);
  void TrackRadius();

  VertexCallback vertex_callback_;
  float min_distance_ = 0;
  Camera camera_;
  float radius_ = 30;
  float radius_y_ = 30;
  InputTimeS last_time_ = 0;
  float min_radius_ = 888888.0f;
  float max_radius_ = 0;
  std::unique_ptr<TipModel> tip_model_;
  std::vector<vertex> fwd_;
  std::vector<vertex> back_;
  std::vector<vertex> start_cap_;
  std::vector<vertex> end_cap_;
  std::vector<FatLinePoint> pts_;
  uint32_t n_tip_points_ = 20;
  vertex last_input_;
  bool continues_line_ = false;
  FatLinePoint join_point_;
};

// Drops vertices from the last `window` of `side` by Douglas-Peucker with the
// squared `tolerance`; the window's first and last vertex stay.
void SimplifyTail(std::vector<vertex>* side, uint32_t window, float tolerance);

// The closed world outline of a stroke made of `lines`: the first line's
// start cap, every forward side, the last line's end cap, every back side
// reversed, taken to the world with the first line's camera and then by the
// affine part of `transform`.
std::vector<glm::vec2> FatLinesOutline(const std::vector<FatLine>& lines,
                                       const glm::mat4& transform);

}  // namespace quillora

#endif  // ENGINE_GEOMETRY_LINE_FAT_LINE_H_
