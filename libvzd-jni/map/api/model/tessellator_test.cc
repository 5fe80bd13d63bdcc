#include "map/api/model/tessellator.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "gtest/gtest.h"

namespace vzd_map {
namespace {

// Twice the summed absolute area of the triangles, with synthetic vertices
// taken from `synthetic` numbered from `base`.
double DoubleArea(const std::vector<int32_t>& indices, const std::vector<int32_t>& points,
                  const std::vector<int32_t>& synthetic, int32_t base) {
  auto at = [&](int32_t i, int k) -> double {
    if (i >= base) return synthetic.at(2 * (i - base) + k);
    return points.at(2 * i + k);
  };
  double sum = 0;
  for (size_t t = 0; t + 2 < indices.size(); t += 3) {
    const int32_t a = indices[t], b = indices[t + 1], c = indices[t + 2];
    sum += std::fabs((at(b, 0) - at(a, 0)) * (at(c, 1) - at(a, 1)) -
                     (at(c, 0) - at(a, 0)) * (at(b, 1) - at(a, 1)));
  }
  return sum;
}

TEST(TessellatorTest, SquareOpenOrClosed) {
  // Two points of another shape come first: the square's indices are 2 .. 5.
  const std::vector<int32_t> points{99, 99, 98, 98, 0, 0, 10, 0, 10, 10, 0, 10, 0, 0};
  for (int32_t end : {6, 7}) {
    std::unique_ptr<Tessellator> t = Tessellator::Create();
    ASSERT_NE(nullptr, t);
    t->SetIntPoints(points.data(), static_cast<int32_t>(points.size() / 2));
    ASSERT_TRUE(t->AddLoop(2, end));
    ASSERT_EQ(6u, t->indices().size()) << end;
    for (int32_t i : t->indices()) {
      EXPECT_GE(i, 2);
      EXPECT_LE(i, 5);
    }
    EXPECT_EQ(200.0, DoubleArea(t->indices(), points, {}, 1000));
    EXPECT_TRUE(t->int_synthetic().empty());
  }
}

TEST(TessellatorTest, ShortLoopsAddNothingAndRangesAreChecked) {
  const std::vector<int32_t> points{0, 0, 10, 0, 10, 10};
  std::unique_ptr<Tessellator> t = Tessellator::Create();
  t->SetIntPoints(points.data(), 3);
  EXPECT_TRUE(t->AddLoop(0, 2));
  EXPECT_TRUE(t->AddLoop(5, -7));
  EXPECT_TRUE(t->indices().empty());
  EXPECT_FALSE(t->AddLoop(0, 4));
  EXPECT_FALSE(t->AddLoop(-1, 3));
  EXPECT_TRUE(t->indices().empty());
  t->ClearPoints();
  EXPECT_FALSE(t->AddLoop(0, 3));
}

TEST(TessellatorTest, BowTieCreatesOneTruncatedSyntheticVertex) {
  const std::vector<int32_t> points{0, 0, 3, 3, 3, 0, 0, 3};
  std::unique_ptr<Tessellator> t = Tessellator::Create();
  t->SetIntPoints(points.data(), 4);
  t->set_synthetic_base(100);
  ASSERT_TRUE(t->AddLoop(0, 4));
  EXPECT_EQ((std::vector<int32_t>{1, 1}), t->int_synthetic());
  EXPECT_TRUE(t->float_synthetic().empty());
  ASSERT_EQ(6u, t->indices().size());
  EXPECT_EQ(2, std::count(t->indices().begin(), t->indices().end(), 100));

  const std::vector<float> fpoints{0, 0, 3, 3, 3, 0, 0, 3};
  std::unique_ptr<Tessellator> f = Tessellator::Create();
  f->SetFloatPoints(fpoints.data(), 4);
  f->set_synthetic_base(7);
  ASSERT_TRUE(f->AddLoop(0, 4));
  EXPECT_EQ((std::vector<float>{1.5f, 1.5f}), f->float_synthetic());
  EXPECT_TRUE(f->int_synthetic().empty());
  EXPECT_EQ(2, std::count(f->indices().begin(), f->indices().end(), 7));
}

TEST(TessellatorTest, LoopsAreSeparateAndClearRenumbers) {
  // An outer square and an inner one: the inner is not a hole.
  const std::vector<int32_t> points{0, 0, 10, 0, 10, 10, 0, 10, 2, 2, 8, 2, 8, 8, 2, 8};
  std::unique_ptr<Tessellator> t = Tessellator::Create();
  t->SetIntPoints(points.data(), 8);
  ASSERT_TRUE(t->AddLoop(0, 4));
  ASSERT_TRUE(t->AddLoop(4, 8));
  ASSERT_EQ(12u, t->indices().size());
  EXPECT_EQ(200.0 + 72.0, DoubleArea(t->indices(), points, {}, 1000));
  for (size_t i = 6; i < 12; ++i) EXPECT_GE(t->indices()[i], 4);

  const std::vector<int32_t> bow{0, 0, 4, 4, 4, 0, 0, 4};
  t->SetIntPoints(bow.data(), 4);
  t->set_synthetic_base(50);
  ASSERT_TRUE(t->AddLoop(0, 4));
  t->Clear();
  EXPECT_TRUE(t->indices().empty());
  EXPECT_TRUE(t->int_synthetic().empty());
  EXPECT_EQ(nullptr, t->int_points());
  t->SetIntPoints(bow.data(), 4);
  t->set_synthetic_base(20);
  ASSERT_TRUE(t->AddLoop(0, 4));
  EXPECT_EQ((std::vector<int32_t>{2, 2}), t->int_synthetic());
  EXPECT_EQ(2, std::count(t->indices().begin(), t->indices().end(), 20));
  EXPECT_EQ(16.0, DoubleArea(t->indices(), bow, t->int_synthetic(), 20));
}

}  // namespace
}  // namespace vzd_map
