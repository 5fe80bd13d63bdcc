/*
 * Collects a stroke's points and converts the raw ones to and from the stored delta-coded lists.
 * Encoding rounds each value first and then stores its difference from the previous rounded value,
 * and decoding sums those differences back. Raw positions and raw times are parallel lists, as are
 * the three modelled lists, so each group must grow and shrink together. Decoded points enter
 * through the same adding method as live input, so repeated positions are dropped there too.
 */
#include "engine/scene/data/common/input_points.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include <glm/geometric.hpp>
#include <glm/vec4.hpp>

#include "engine/util/dbg/log.h"
#include "engine/util/security/range_checks.h"

namespace quillora {
namespace {

// Half away from zero, saturated to the 32-bit range; NaN gives 0.
int32_t RoundToInt32(double v) {
  // NaN compares false against both limits below and would reach the cast, where converting it is
  // undefined.
  if (std::isnan(v)) return 0;
  const double r = std::round(v);
  if (r <= std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  if (r >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(r);
}

// Subtracts in unsigned arithmetic, where wrapping is defined; a signed difference such as
// 2147483647 - (-1) would be undefined.
uint32_t Wrapping(int32_t a, int32_t b) { return static_cast<uint32_t>(a) - static_cast<uint32_t>(b); }

// Adds in 64 bits, where two 32-bit values cannot overflow. On overflow `sum` is left untouched,
// so a caller may pass the same variable as `a` and `sum`.
bool AddOverflows(int32_t a, int32_t b, int32_t* sum) {
  const int64_t s = int64_t{a} + b;
  if (s < std::numeric_limits<int32_t>::min() || s > std::numeric_limits<int32_t>::max()) {
    return true;
  }
  *sum = static_cast<int32_t>(s);
  return false;
}

// The w of 1 lets the translation take effect. The result is not divided by its w, so only affine
// matrices map correctly.
glm::vec2 Apply(const glm::mat4& m, glm::vec2 p) {
  const glm::vec4 q = m * glm::vec4(p, 0.0f, 1.0f);
  return glm::vec2(q);
}

}  // namespace

void InputPoints::AddRawPoint(glm::vec2 position, double time_s) {
  // The time is dropped along with the position, which keeps the two raw lists the same length.
  if (!raw_positions_.empty() && raw_positions_.back() == position) return;
  raw_positions_.push_back(position);
  raw_times_.push_back(time_s);
}

void InputPoints::AddModeledPoint(glm::vec2 position, double time_s, float size) {
  modeled_positions_.push_back(position);
  modeled_times_.push_back(time_s);
  modeled_sizes_.push_back(size);
}

void InputPoints::Clear() {
  raw_positions_.clear();
  raw_times_.clear();
}

void InputPoints::Transform(const glm::mat4& m) {
  for (glm::vec2& p : raw_positions_) p = Apply(m, p);
  for (glm::vec2& p : modeled_positions_) p = Apply(m, p);
  const glm::vec2 origin = Apply(m, glm::vec2(0, 0));
  // Subtracting the mapped origin removes the translation, leaving the length of each mapped unit
  // axis. Axis scales of 2 and 4 multiply the sizes by 3.
  const float s = (glm::length(Apply(m, glm::vec2(1, 0)) - origin) +
                   glm::length(Apply(m, glm::vec2(0, 1)) - origin)) /
                  2;
  for (float& size : modeled_sizes_) size *= s;
}

void InputPoints::Encode(proto::Stroke* stroke) const {
  if (empty()) return;
  const double t0 = raw_times_[0];
  const double start = std::round(t0 * 1000);
  uint64_t start_ms = 0;
  // A negative or NaN start stays 0. From 2^64 upwards the cast would be undefined, so the value
  // saturates instead.
  if (start > 0) {
    start_ms = start >= 18446744073709551616.0 ? std::numeric_limits<uint64_t>::max()
                                               : static_cast<uint64_t>(start);
  }
  // The field's wire form is the same varint whether read signed or not.
  stroke->set_start_time_ms(static_cast<int64_t>(start_ms));
  int32_t px = 0, py = 0, pt = 0;
  for (size_t i = 0; i < size(); ++i) {
    const int32_t x = RoundToInt32(raw_positions_[i].x);
    const int32_t y = RoundToInt32(raw_positions_[i].y);
    // Milliseconds after the unrounded first time.
    const int32_t t = RoundToInt32((raw_times_[i] - t0) * 1000);
    stroke->add_x(static_cast<int32_t>(Wrapping(x, px)));
    stroke->add_y(static_cast<int32_t>(Wrapping(y, py)));
    stroke->add_t(Wrapping(t, pt));
    px = x;
    py = y;
    pt = t;
  }
}

bool InputPoints::Decode(const proto::Stroke& stroke, InputPoints* out) {
  const int nx = stroke.x_size(), ny = stroke.y_size(), nt = stroke.t_size();
  if (nx != ny || nx != nt) {
    QN_LOG(kLogCategoryError,
           "Could not decode midpoint data, num x points, num y points, and num times should be "
           "equal, but found x=%d, y=%d, and t=%d.",
           nx, ny, nt);
    return false;
  }
  if (!InHalfOpenRange(nx, 0, kMaxStoredPoints)) {
    QN_LOG(kLogCategoryError, "Cannot decompress (x,y,t) data, found more than 100k points.");
    return false;
  }
  *out = InputPoints();
  // The deltas are summed into temporaries first, so a bad delta anywhere in the list leaves `out`
  // empty rather than partly filled.
  std::vector<glm::vec2> positions(nx);
  std::vector<int32_t> times(nx);
  int32_t x = 0, y = 0, t = 0;
  for (int i = 0; i < nx; ++i) {
    const int32_t dt = static_cast<int32_t>(stroke.t(i));
    if (dt < 0) {
      QN_LOG(kLogCategoryError,
             "Cannot decompress (x,y,t) data, found a time that was too large to be a signed int.");
      return false;
    }
    if (AddOverflows(x, stroke.x(i), &x) || AddOverflows(y, stroke.y(i), &y) ||
        AddOverflows(t, dt, &t)) {
      QN_LOG(kLogCategoryError,
             "Cannot decompress (x,y,t) data, overflowed when removing delta encoding.");
      return false;
    }
    positions[i] = glm::vec2(static_cast<float>(x), static_cast<float>(y));
    times[i] = t;
  }
  const uint64_t start = static_cast<uint64_t>(stroke.start_time_ms());
  for (int i = 0; i < nx; ++i) {
    const uint64_t offset = static_cast<uint64_t>(times[i]);
    // Tests by subtraction because the sum itself would wrap. A start of 2^64 - 1 passes with
    // offset 0 and fails with offset 1.
    if (offset != 0 && start > std::numeric_limits<uint64_t>::max() - offset) {
      QN_LOG(kLogCategoryError,
             "Cannot decompress (x,y,t) data, overflowed when adding start time to time at "
             "position %d.",
             i);
      return false;
    }
    out->AddRawPoint(positions[i], static_cast<double>(offset + start) / 1000.0);
  }
  return true;
}

}  // namespace quillora
