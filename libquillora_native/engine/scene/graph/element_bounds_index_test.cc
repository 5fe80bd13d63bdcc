#include "engine/scene/graph/element_bounds_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <random>
#include <vector>

namespace quillora {
namespace {

ElementId Id(int i) { return ElementId(static_cast<uint32_t>(4 * i + 1)); }

// Boxes on the integer grid and queries with edges on halves: the index's
// margins are far smaller than half a unit here, so a box is a candidate
// exactly when it meets the query.
rect Box(int x, int y, int w, int h) {
  return rect::FromCorners({static_cast<float>(x), static_cast<float>(y)},
                           {static_cast<float>(x + w), static_cast<float>(y + h)});
}

bool Meets(const rect& a, const rect& b) {
  return a.Left() <= b.Right() && b.Left() <= a.Right() && a.Bottom() <= b.Top() &&
         b.Bottom() <= a.Top();
}

// The elements a query must get, by scanning every stored bounds.
std::vector<ElementId> Scan(const std::map<ElementId, rect>& bounds, const rect& query) {
  std::vector<ElementId> ids;
  for (const auto& [id, r] : bounds) {
    if (!std::isfinite(r.Left()) || Meets(r, query)) ids.push_back(id);
  }
  return ids;
}

std::vector<ElementId> Sorted(std::vector<ElementId> ids) {
  std::sort(ids.begin(), ids.end());
  return ids;
}

// Many elements share few boxes, as copies of one stroke and the
// placeholders of an open do: they start on one shared box, then are moved
// to other shared or own boxes, removed, re-added, made unboxed and boxed
// again in random order. After every change each query gets exactly the
// scanned set, and the limit refuses one fewer than that.
TEST(ElementBoundsIndexTest, SharedBoxesChangedInAnyOrderGiveWhatAScanGives) {
  const struct {
    int elements;
    int shared_boxes;  // 0: every element gets its own box when moved
    int changes;
    uint32_t seed;
  } cases[] = {{64, 1, 300, 1}, {200, 3, 600, 2}, {150, 0, 400, 3}, {300, 8, 900, 4}};
  const rect queries[] = {
      rect::FromCorners({-0.5f, -0.5f}, {200.5f, 200.5f}),
      rect::FromCorners({10.5f, 10.5f}, {11.5f, 11.5f}),
      rect::FromCorners({40.5f, -5.5f}, {60.5f, 30.5f}),
      rect::FromCorners({150.5f, 150.5f}, {151.5f, 190.5f}),
      rect::FromCorners({-100.5f, -100.5f}, {-99.5f, -99.5f}),
  };
  for (const auto& c : cases) {
    std::mt19937 random(c.seed);
    const auto pick = [&random](int n) { return static_cast<int>(random() % n); };
    std::vector<rect> pool;
    for (int i = 0; i < std::max(1, c.shared_boxes); ++i) {
      pool.push_back(Box(pick(150), pick(150), 1 + pick(40), 1 + pick(40)));
    }
    const rect placeholder = Box(0, 0, 100, 100);
    ElementBoundsIndex index;
    std::map<ElementId, rect> bounds;
    for (int i = 0; i < c.elements; ++i) {
      index.Set(Id(i), placeholder);
      bounds[Id(i)] = placeholder;
    }
    EXPECT_EQ(index.distinct_boxes(), 1u);
    for (int change = 0; change < c.changes; ++change) {
      const ElementId id = Id(pick(c.elements));
      const int kind = pick(10);
      if (kind == 0) {
        index.Remove(id);
        bounds.erase(id);
      } else if (kind == 1) {
        const rect none = rect::FromCorners({0, 0}, {std::numeric_limits<float>::quiet_NaN(), 1});
        index.Set(id, none);
        bounds[id] = none;
      } else if (kind == 2 && bounds.count(id) != 0) {
        index.Set(id, bounds[id]);  // the same box again
      } else {
        const rect r = c.shared_boxes == 0
                           ? Box(pick(150), pick(150), 1 + pick(40), 1 + pick(40))
                           : pool[static_cast<size_t>(pick(c.shared_boxes))];
        index.Set(id, r);
        bounds[id] = r;
      }
      ASSERT_EQ(index.size(), bounds.size()) << "seed " << c.seed << " change " << change;
      for (size_t q = 0; q < std::size(queries); ++q) {
        const std::vector<ElementId> expected = Scan(bounds, queries[q]);
        std::vector<ElementId> got;
        ASSERT_TRUE(index.Candidates(queries[q], expected.size(), &got))
            << "seed " << c.seed << " change " << change << " query " << q;
        ASSERT_EQ(Sorted(got), expected) << "seed " << c.seed << " change " << change << " query "
                                         << q;
        if (!expected.empty()) {
          std::vector<ElementId> partial;
          EXPECT_FALSE(index.Candidates(queries[q], expected.size() - 1, &partial));
        }
      }
    }
    for (int i = 0; i < c.elements; ++i) index.Remove(Id(i));
    EXPECT_EQ(index.size(), 0u);
    EXPECT_EQ(index.distinct_boxes(), 0u);
  }
}

// Equal boxes are one entry; the entry goes with the last of its elements.
TEST(ElementBoundsIndexTest, EqualBoxesShareOneEntry) {
  ElementBoundsIndex index;
  for (int i = 0; i < 1000; ++i) index.Set(Id(i), Box(0, 0, 10, 10));
  EXPECT_EQ(index.distinct_boxes(), 1u);
  for (int i = 0; i < 500; ++i) index.Set(Id(i), Box(20, 0, 10, 10));
  EXPECT_EQ(index.distinct_boxes(), 2u);
  for (int i = 500; i < 1000; ++i) index.Remove(Id(i));
  EXPECT_EQ(index.distinct_boxes(), 1u);
  std::vector<ElementId> got;
  ASSERT_TRUE(index.Candidates(rect::FromCorners({5, 5}, {6, 6}), 1000, &got));
  EXPECT_TRUE(got.empty());
  ASSERT_TRUE(index.Candidates(rect::FromCorners({25, 5}, {26, 6}), 1000, &got));
  EXPECT_EQ(got.size(), 500u);
}

}  // namespace
}  // namespace quillora
