#include "engine/scene/graph/element_bounds_index.h"

#include <algorithm>
#include <cmath>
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
  constexpr float kInf = std::numeric_limits<float>::infinity();
  const glm::vec2 low(std::nextafter(static_cast<float>(r.Left() - margin), -kInf),
                      std::nextafter(static_cast<float>(r.Bottom() - margin), -kInf));
  const glm::vec2 high(std::nextafter(static_cast<float>(r.Right() + margin), kInf),
                       std::nextafter(static_cast<float>(r.Top() + margin), kInf));
  *out = rect::FromCorners(low, high);
  return Finite(*out);
}

using Value = std::pair<rect, ElementId>;

}  // namespace

struct ElementBoundsIndex::Tree {
  bgi::rtree<Value, bgi::quadratic<16>> values;
};

ElementBoundsIndex::ElementBoundsIndex() : tree_(std::make_unique<Tree>()) {}
ElementBoundsIndex::~ElementBoundsIndex() = default;

void ElementBoundsIndex::Set(ElementId id, const rect& bounds) {
  rect box;
  const bool boxed =
      Finite(bounds) && bounds.IsWellOrdered() &&
      Grown(bounds,
            kMarginShare * std::max({1.0, static_cast<double>(bounds.Width()),
                                     static_cast<double>(bounds.Height())}),
            &box);
  const auto it = boxes_.find(id);
  if (it != boxes_.end()) {
    if (boxed && it->second == box) return;
    tree_->values.remove(Value(it->second, id));
    boxes_.erase(it);
  }
  if (!boxed) {
    unboxed_.insert(id);
    return;
  }
  unboxed_.erase(id);
  boxes_.emplace(id, box);
  tree_->values.insert(Value(box, id));
}

void ElementBoundsIndex::Remove(ElementId id) {
  const auto it = boxes_.find(id);
  if (it != boxes_.end()) {
    tree_->values.remove(Value(it->second, id));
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
    if (out->size() == most) return false;
    out->push_back(it->second);
  }
  return true;
}

}  // namespace quillora
