/*
 * Grows each element's bounds outwards, gathers the elements whose grown boxes are equal into a
 * group, and keeps one R-tree entry per group that points at it. An id is held either with its box
 * and position or among the unboxed, not both; Set and Remove keep this in step with the tree
 * through Forget. Candidates takes the unboxed ids first, then adds whole groups from the tree
 * until the limit would be passed.
 */
#include "engine/scene/graph/element_bounds_index.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <utility>

#include <boost/geometry/index/rtree.hpp>

#include "engine/geometry/spatial/boost_adapters.h"

namespace quillora {
namespace {

namespace bgi = boost::geometry::index;

// Twice the share of the scene's hit-test slack, so that the two margins
// together exceed it with room for rounding.
constexpr double kMarginShare = 2e-4;

bool Finite(const rect& r) {
  return std::isfinite(r.Left()) && std::isfinite(r.Right()) && std::isfinite(r.Bottom()) &&
         std::isfinite(r.Top());
}

// `r` grown by `margin` on each side, rounded outwards; false when the
// result is not finite.
bool Grown(const rect& r, double margin, rect* out) {
  // The cast to float rounds to nearest and may move an edge inwards; one more step outwards makes
  // up for it. An edge stepped past the largest float becomes infinite and fails the last check.
  constexpr float kInf = std::numeric_limits<float>::infinity();
  const glm::vec2 low(std::nextafter(static_cast<float>(r.Left() - margin), -kInf),
                      std::nextafter(static_cast<float>(r.Bottom() - margin), -kInf));
  const glm::vec2 high(std::nextafter(static_cast<float>(r.Right() + margin), kInf),
                       std::nextafter(static_cast<float>(r.Top() + margin), kInf));
  *out = rect::FromCorners(low, high);
  return Finite(*out);
}

// Returned as 64 bits so that BoxHash can shift the result by 32 and pack two edges into one word.
uint64_t Bits(float f) {
  // -0 and 0 are equal boxes, so they hash alike.
  const float g = f + 0.0f;
  uint32_t u;
  std::memcpy(&u, &g, sizeof u);
  return u;
}

}  // namespace

// One entry per distinct box, with the group of its elements.
struct ElementBoundsIndex::Tree {
  using Value = std::pair<rect, const Group*>;
  bgi::rtree<Value, bgi::quadratic<16>> values;
};

size_t ElementBoundsIndex::BoxHash::operator()(const rect& r) const {
  const uint64_t a = Bits(r.Left()) | (Bits(r.Bottom()) << 32);
  const uint64_t b = Bits(r.Right()) | (Bits(r.Top()) << 32);
  return std::hash<uint64_t>()(a * 0x9E3779B97F4A7C15ull ^ b);
}

ElementBoundsIndex::ElementBoundsIndex() : tree_(std::make_unique<Tree>()) {}
ElementBoundsIndex::~ElementBoundsIndex() = default;

// Takes `id` out of its group but leaves its entry in boxes_, which `boxed` refers to; the caller
// erases that afterwards.
void ElementBoundsIndex::Forget(ElementId id, const Boxed& boxed) {
  const auto group = groups_.find(boxed.box);
  Group& members = group->second;
  if (members.rest.empty()) {
    // The tree's value points at the group, so it goes while the group still exists.
    tree_->values.remove(Tree::Value(group->first, &members));
    groups_.erase(group);
    return;
  }
  // The last member takes the place of the one leaving.
  const ElementId last = members.rest.back();
  members.rest.pop_back();
  // With first = A and rest = [B, C], removing C ends here; removing A puts C in `first` and sets
  // its position to 0.
  if (last == id) return;
  (boxed.position == 0 ? members.first : members.rest[boxed.position - 1]) = last;
  boxes_.find(last)->second.position = boxed.position;
}

void ElementBoundsIndex::Set(ElementId id, const rect& bounds) {
  rect box;
  // The margin follows the larger side: 10 wide and 10000 high gives 2 on each side, and sides of
  // up to 1 give 2e-4.
  const bool boxed =
      Finite(bounds) && bounds.IsWellOrdered() &&
      Grown(bounds,
            kMarginShare * std::max({1.0, static_cast<double>(bounds.Width()),
                                     static_cast<double>(bounds.Height())}),
            &box);
  const auto it = boxes_.find(id);
  if (it != boxes_.end()) {
    if (boxed && it->second.box == box) return;
    Forget(id, it->second);
    boxes_.erase(it);
  }
  if (!boxed) {
    unboxed_.insert(id);
    return;
  }
  unboxed_.erase(id);
  const auto [group, added] = groups_.try_emplace(box);
  Group& members = group->second;
  if (added) {
    members.first = id;
    tree_->values.insert(Tree::Value(group->first, &members));
    boxes_.emplace(id, Boxed{box, 0});
    return;
  }
  members.rest.push_back(id);
  // Taken after the push: the second element of a group gets position 1, which is rest[0].
  boxes_.emplace(id, Boxed{box, members.rest.size()});
}

void ElementBoundsIndex::Remove(ElementId id) {
  const auto it = boxes_.find(id);
  if (it != boxes_.end()) {
    Forget(id, it->second);
    boxes_.erase(it);
  }
  unboxed_.erase(id);
}

bool ElementBoundsIndex::Candidates(const rect& region, size_t most,
                                    std::vector<ElementId>* out) const {
  if (!Finite(region) || !region.IsWellOrdered()) return false;
  const double extent =
      std::max({1.0, std::fabs(static_cast<double>(region.Left())),
                std::fabs(static_cast<double>(region.Right())),
                std::fabs(static_cast<double>(region.Bottom())),
                std::fabs(static_cast<double>(region.Top()))});
  rect box;
  if (!Grown(region, kMarginShare * extent, &box)) return false;
  if (unboxed_.size() > most) return false;
  out->insert(out->end(), unboxed_.begin(), unboxed_.end());
  for (auto it = tree_->values.qbegin(bgi::intersects(box)); it != tree_->values.qend(); ++it) {
    const Group& members = *it->second;
    // The group has rest.size() + 1 elements, hence >=: with `most` 5 and 3 already in `out`, a
    // group of 2 fits and a group of 3 is refused.
    if (members.rest.size() >= most - out->size()) return false;
    out->push_back(members.first);
    out->insert(out->end(), members.rest.begin(), members.rest.end());
  }
  return true;
}

}  // namespace quillora
