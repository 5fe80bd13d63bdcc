/*
 * Copies vertices to and from plain arrays of 22 floats, so that construction, scaling and
 * addition can be checked float by float without naming a field.
 */
#include "engine/geometry/mesh/vertex.h"

#include <gtest/gtest.h>

#include <cstring>

namespace quillora {
namespace {

// The 22 floats as the GPU sees them.
struct Floats {
  float f[22];
};

Floats FloatsOf(const vertex& v) {
  Floats out;
  std::memcpy(out.f, &v, sizeof(out.f));
  return out;
}

vertex FromFloats(const float (&f)[22]) {
  vertex v;
  std::memcpy(&v, f, sizeof(f));
  return v;
}

TEST(VertexTest, NewAndFromAPositionAreZeroElsewhere) {
  for (float f : FloatsOf(vertex()).f) EXPECT_EQ(f, 0.0f);
  const Floats p = FloatsOf(vertex(glm::vec2(3, 4)));
  EXPECT_EQ(p.f[0], 3.0f);
  EXPECT_EQ(p.f[1], 4.0f);
  for (int i = 2; i < 22; ++i) EXPECT_EQ(p.f[i], 0.0f) << i;
}

TEST(VertexTest, ArithmeticCoversEveryComponent) {
  float a[22], b[22];
  // Every slot gets its own value, so a skipped or swapped component shows up: slot 2 holds 3 and
  // 300, and must give 1.5 when halved and 303 when summed.
  for (int i = 0; i < 22; ++i) {
    a[i] = static_cast<float>(i + 1);
    b[i] = static_cast<float>(100 * (i + 1));
  }
  const Floats scaled = FloatsOf(FromFloats(a) * 0.5f);
  const Floats sum = FloatsOf(FromFloats(a) + FromFloats(b));
  for (int i = 0; i < 22; ++i) {
    EXPECT_EQ(scaled.f[i], a[i] * 0.5f) << i;
    EXPECT_EQ(sum.f[i], a[i] + b[i]) << i;
  }
}

}  // namespace
}  // namespace quillora
