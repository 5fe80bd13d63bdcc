/*
 * Records attributes along a stroke and interpolates them at any position. Add appends to points_
 * and attributes_ together, so one index names the same sample in both. Lookup finds the nearest
 * segment from search_index_ onwards and blends the attributes of its two ends; it moves
 * search_index_ forward, so the order of lookups affects their results.
 */
#include "engine/brushes/attribute_path.h"

#include <algorithm>
#include <cmath>

#include "engine/util/funcs/geo_utils.h"

namespace quillora {
namespace {

// The projection parameter of p on a-b, clamped to [0, 1]; 0 for a point.
float SegmentFraction(glm::vec2 p, glm::vec2 a, glm::vec2 b) {
  const glm::vec2 ab = b - a;
  const float length_squared = ab.x * ab.x + ab.y * ab.y;
  // Two samples at one position would otherwise give 0 / 0, a NaN that spreads into every
  // attribute.
  if (length_squared == 0) return 0;
  const glm::vec2 ap = p - a;
  return std::clamp((ap.x * ab.x + ap.y * ab.y) / length_squared, 0.0f, 1.0f);
}

float SegmentDistanceSquared(glm::vec2 p, glm::vec2 a, glm::vec2 b) {
  const glm::vec2 d = p - (a + SegmentFraction(p, a, b) * (b - a));
  return d.x * d.x + d.y * d.y;
}

}  // namespace

void AttributePath::Add(const input::InputData& sample) {
  if (sample.type == input::kStylusInputType) {
    points_.push_back(sample.worldPos);
    attributes_.emplace_back(sample.pressure, sample.tilt, sample.orientation);
    return;
  }
  if (state_ == 0) {
    first_position_ = sample.worldPos;
    state_ = 1;
  } else if (state_ == 1 && sample.worldPos != first_position_) {
    // Moving from (1, 1) to (1, 4) has heading pi/2, so the stored orientation is 0.
    const double heading = AngleOf(first_position_, sample.worldPos);
    attributes_.emplace_back(-1, 0, WrapAngle(static_cast<float>(heading - M_PI / 2)));
    points_.push_back(sample.worldPos);
    state_ = 2;
  }
}

InputAttributes AttributePath::Lookup(glm::vec2 p) {
  if (points_.empty()) return {-1, 0, 0};
  if (points_.size() == 1) return attributes_[0];
  const size_t segments = points_.size() - 1;
  // With two points or more `segments` is at least 1, so the subtraction cannot wrap.
  size_t i = std::min(search_index_, segments - 1);
  float best = SegmentDistanceSquared(p, points_[i], points_[i + 1]);
  for (size_t j = i + 1; j < segments; ++j) {
    const float d = SegmentDistanceSquared(p, points_[j], points_[j + 1]);
    // On a tie the later segment wins, so a point at a shared vertex moves the search on.
    if (d <= best) {
      best = d;
      i = j;
    }
  }
  search_index_ = i;
  const float f = SegmentFraction(p, points_[i], points_[i + 1]);
  const InputAttributes& from = attributes_[i];
  const InputAttributes& to = attributes_[i + 1];
  const float pressure = from.x + (to.x - from.x) * f;
  const float tilt = from.y + (to.y - from.y) * f;
  float e = from.z, g = to.z;
  // Orientation takes the shorter way round. From 6.2 to 0.1 the difference is -6.1, so 0.1
  // becomes about 6.383; halfway is 6.292, which the last step brings back to about 0.008.
  if (g - e < -kPiF) {
    g += kTwoPiF;
  } else if (g - e > kPiF) {
    e += kTwoPiF;
  }
  float o = e + (g - e) * f;
  if (static_cast<double>(o) >= 2 * M_PI) o -= kTwoPiF;
  return {pressure, tilt, o};
}

// search_index_ must go back to 0, or the next stroke's first segments would be skipped.
// first_position_ can stay, as state 0 overwrites it before it is read.
void AttributePath::Clear() {
  points_.clear();
  attributes_.clear();
  search_index_ = 0;
  state_ = 0;
}

}  // namespace quillora
