/*
 * Changes one entry of the identity at a time and checks the verdict, then tries a scaled
 * rotation, where four entries must fit together.
 */
#include "engine/util/math/element_transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quillora {
namespace {

TEST(ElementTransformTest, Invertibility) {
  EXPECT_TRUE(IsInvertible(glm::mat4(1.0f)));
  glm::mat4 flat(1.0f);
  // The determinant of a diagonal matrix is the product of its diagonal, so one zero makes it 0.
  flat[0][0] = 0.0f;
  EXPECT_FALSE(IsInvertible(flat));
  glm::mat4 nan(1.0f);
  nan[1][1] = std::numeric_limits<float>::quiet_NaN();
  EXPECT_FALSE(IsInvertible(nan));
}

TEST(ElementTransformTest, ValidityRules) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Row {
    const char* what;
    int column, row;
    float value;
    bool valid;
  };
  // Entries are given as column, then row, as glm indexes them. The values 0.00009 and 0.00011 sit
  // on either side of the 0.0001 limit. The shear row gives a column dot product of 1 * 0.5 + 0 *
  // 1 = 0.5, far above it.
  const Row rows[] = {
      {"identity", 0, 0, 1.0f, true},
      {"translation", 3, 0, 250.0f, true},
      {"negative scale", 0, 0, -2.0f, true},
      {"z translation", 3, 2, 1.0f, false},
      {"z translation below tolerance", 3, 2, 0.00009f, true},
      {"z translation just above tolerance", 3, 2, 0.00011f, false},
      {"perspective", 0, 3, 0.5f, false},
      {"z scale", 2, 2, 2.0f, false},
      {"w not one", 3, 3, 0.5f, false},
      {"shear", 1, 0, 0.5f, false},
      {"zero scale", 1, 1, 0.0f, false},
      {"nan", 0, 1, nan, false},
      {"nan in z row", 2, 0, nan, false},
  };
  for (const Row& r : rows) {
    glm::mat4 m(1.0f);
    m[r.column][r.row] = r.value;
    EXPECT_EQ(IsValidElementTransform(m), r.valid) << r.what;
  }
  // A rotation keeps the first two columns perpendicular.
  glm::mat4 rotation(1.0f);
  const float c = std::cos(0.7f), s = std::sin(0.7f);
  // The columns are 2 (c, s) and 3 (-s, c), with dot product -6cs + 6sc = 0, so unequal scales are
  // accepted.
  rotation[0][0] = 2 * c;
  rotation[0][1] = 2 * s;
  rotation[1][0] = -3 * s;
  rotation[1][1] = 3 * c;
  EXPECT_TRUE(IsValidElementTransform(rotation));
}

}  // namespace
}  // namespace quillora
