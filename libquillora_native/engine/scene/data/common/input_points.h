// The pen input of one stroke: the raw points as they arrived (the only part
// stored) and the modelled points the converters use. Stored strokes carry the
// raw points as three delta-coded integer lists: x and y rounded to whole
// world units, times as milliseconds after a start time.
#ifndef ENGINE_SCENE_DATA_COMMON_INPUT_POINTS_H_
#define ENGINE_SCENE_DATA_COMMON_INPUT_POINTS_H_

#include <cstddef>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>

#include "proto/elements.sx.h"

namespace quillora {

class InputPoints {
 public:
  // Stored strokes hold fewer points than this.
  static constexpr int kMaxStoredPoints = 100000;

  // A point at exactly the last raw position is dropped.
  void AddRawPoint(glm::vec2 position, double time_s);
  void AddModeledPoint(glm::vec2 position, double time_s, float size);
  // Empties the raw points; the modelled ones stay.
  void Clear();
  // Every position through `m`; modelled sizes by the mean of its two axis scales.
  void Transform(const glm::mat4& m);

  // Of the raw points.
  bool empty() const { return raw_positions_.empty(); }
  size_t size() const { return raw_positions_.size(); }
  glm::vec2 position(size_t i) const { return raw_positions_[i]; }
  double time(size_t i) const { return raw_times_[i]; }

  const std::vector<glm::vec2>& raw_positions() const { return raw_positions_; }
  const std::vector<double>& raw_times() const { return raw_times_; }
  const std::vector<glm::vec2>& modeled_positions() const { return modeled_positions_; }
  const std::vector<double>& modeled_times() const { return modeled_times_; }
  const std::vector<float>& modeled_sizes() const { return modeled_sizes_; }

  // Appends the raw points to the message's x, y, t and sets its start time;
  // nothing for no points.
  void Encode(proto::Stroke* stroke) const;
  // Replaces `out` with the stroke's points. A refused list logs its reason
  // and returns false; points decoded before the failure stay.
  static bool Decode(const proto::Stroke& stroke, InputPoints* out);

 private:
  std::vector<glm::vec2> raw_positions_;
  std::vector<double> raw_times_;
  std::vector<glm::vec2> modeled_positions_;
  std::vector<double> modeled_times_;
  std::vector<float> modeled_sizes_;
};

}  // namespace quillora

#endif  // ENGINE_SCENE_DATA_COMMON_INPUT_POINTS_H_
