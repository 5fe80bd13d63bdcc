/*
 * Tests a line builder through its public calls: a started line gets modelled points, may be
 * finished or continued, and its mesh is then read. The build counter shows whether a read rebuilt
 * the mesh or returned the kept one. The later tests check how faint thin lines get, first as a
 * plain factor per input type and radius, then in the vertex colours, and last near the end of a
 * previous line. Each test makes its own builder and starts it through the fixture, which also
 * supplies the modifier.
 */
#include "engine/geometry/line/line_builder.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/public/listeners.h"
#include "engine/scene/page/page_bounds.h"
#include "engine/scene/page/page_properties_notifier.h"
#include "engine/colors/colors.h"
#include "gl/egl_test_context.h"

namespace quillora {
namespace {

// Blue at full strength, so the blue channel of a scaled vertex colour is the shade factor itself.
constexpr glm::vec4 kBlue(0, 0, 1, 1);

// Centimetres in pixels (and world units) of the default camera, 160 ppi.
float Cm(float cm) { return cm * 160 / 2.54f; }

// A gently rising straight stroke, one point every 10 ms; six points from the default start end at
// (-150, 10). Both radii are equal.
std::vector<input::ModeledInput> Stroke(int n, float radius, glm::vec2 from = {-200, 0}) {
  std::vector<input::ModeledInput> points;
  for (int i = 0; i < n; ++i) {
    input::ModeledInput p;
    p.worldPos = from + glm::vec2(i * 10.0f, i * 2.0f);
    p.time = 1.0 + i * 0.01;
    p.radius = p.radius_y = radius;
    p.pressure = -1;
    points.push_back(p);
  }
  return points;
}

class LineBuilderTest : public orv_testing::GlTest {
 protected:
  void Start(LineBuilder& builder, int32_t modifier_type = 1, input::InputType type = 1) {
    BrushParams brush;
    brush.modifier_type = modifier_type;
    // The builder takes ownership of the modifier, so tests that change it later must go through
    // builder.modifier().
    auto modifier = factory_.Create(brush, kBlue);
    modifier->Reset();
    builder.SetupNewLine(camera_, brush, 1.0, type, std::move(modifier));
  }

  // Must stay declared before factory_, which is initialised from it.
  std::shared_ptr<PageBounds> page_ = std::make_shared<PageBounds>(
      std::make_shared<PagePropertiesNotifier>(std::make_shared<GLHost>()));
  LineModifierFactory factory_{page_};
  Camera camera_;
};

TEST_F(LineBuilderTest, GetMeshTessellatesOnlyAfterAChange) {
  LineBuilder builder(false);
  Start(builder);
  builder.AddModeledPoints(camera_, Stroke(6, 5), false);
  const Mesh& first = builder.GetMesh();
  EXPECT_FALSE(first.idx.empty());
  EXPECT_EQ(first.object_matrix, camera_.screen_to_world());
  EXPECT_EQ(first.verts[0].color, kBlue);
  builder.GetMesh();
  EXPECT_EQ(builder.build_count(), 1);
  // Copied as a number because GetMesh returns a reference to the one mesh that the next build
  // overwrites. This read must not count as a build either.
  const size_t open_indices = builder.GetMesh().idx.size();
  builder.FinishLine();
  EXPECT_GT(builder.GetMesh().idx.size(), open_indices);  // the end cap
  EXPECT_EQ(builder.build_count(), 2);
  builder.GetMesh();
  EXPECT_EQ(builder.build_count(), 2);
}

TEST_F(LineBuilderTest, ChangedMeshOptionsRebuild) {
  LineBuilder builder(false);
  Start(builder);
  builder.AddModeledPoints(camera_, Stroke(6, 5), false);
  builder.GetMesh();
  // Only an option changes here and no point is added, so the rebuild can come from nothing but
  // the comparison of options. A second, different option is changed below to show that more than
  // one of them is compared.
  builder.modifier()->mutable_params().smooth_all_vertices = true;
  builder.GetMesh();
  EXPECT_EQ(builder.build_count(), 2);
  builder.modifier()->mutable_params().min_tip_points = 21;
  builder.GetMesh();
  EXPECT_EQ(builder.build_count(), 3);
  builder.GetMesh();
  EXPECT_EQ(builder.build_count(), 3);
}

TEST_F(LineBuilderTest, ARefinedModifierStillGivesAMesh) {
  LineBuilder builder(false);
  Start(builder, 4);  // airbrush: refine and smooth the crossings
  builder.AddModeledPoints(camera_, Stroke(8, 8), false);
  builder.FinishLine();
  const Mesh& mesh = builder.GetMesh();
  EXPECT_FALSE(mesh.idx.empty());
  // Indices come in threes, one triple per triangle.
  EXPECT_EQ(mesh.idx.size() % 3, 0u);
}

TEST_F(LineBuilderTest, AnEmptyLineGivesAnEmptyMesh) {
  LineBuilder builder(false);
  Start(builder);
  EXPECT_TRUE(builder.GetMesh().verts.empty());
}

TEST_F(LineBuilderTest, ShadeFactorOfThinLines) {
  LineBuilder builder(true);
  Start(builder);
  struct Row {
    input::InputType type;
    float radius_cm;
    float factor;
  };
  // For type 1 the factor is 0.35 at 0.1 cm, 0.7 at 0.2 cm and 1 from 1 cm on. Type 2 stays at 0.4
  // for both 0.5 cm and 2 cm and drops to 0.225 at 0.1 cm.
  const Row rows[] = {{1, 0.1f, 0.35f}, {1, 0.2f, 0.7f}, {1, 1.0f, 1.0f}, {1, 3.0f, 1.0f},
                      {3, 0.1f, 0.35f}, {2, 0.5f, 0.4f}, {2, 0.1f, 0.225f}, {2, 2.0f, 0.4f}};
  for (const Row& row : rows) {
    builder.MutableFatLine().set_radius(Cm(row.radius_cm), Cm(row.radius_cm));
    EXPECT_NEAR(builder.ShadeFactor(row.type, {0, 0}), row.factor, 1e-5)
        << row.type << " " << row.radius_cm;
  }
}

TEST_F(LineBuilderTest, ThinColoursAreScaledInTheMesh) {
  LineBuilder builder(true);
  Start(builder);
  builder.AddModeledPoints(camera_, Stroke(6, Cm(0.1f)), false);
  const Mesh& mesh = builder.GetMesh();
  ASSERT_FALSE(mesh.verts.empty());
  for (const vertex& v : mesh.verts) EXPECT_NEAR(v.color.b, 0.35f, 1e-5);
  LineBuilder unshaded(false);
  Start(unshaded);
  unshaded.AddModeledPoints(camera_, Stroke(6, Cm(0.1f)), false);
  EXPECT_EQ(unshaded.GetMesh().verts[0].color, kBlue);
}

TEST_F(LineBuilderTest, AContinuedPenLineIsFullStrengthAtThePreviousEnd) {
  LineBuilder previous(false);
  Start(previous, 1, 2);
  previous.AddModeledPoints(camera_, Stroke(5, Cm(0.5f)), false);
  const FatLinePoint end = previous.fat_line().pts().back();

  LineBuilder builder(true);
  Start(builder, 1, 2);
  builder.ContinueFrom(previous.fat_line());
  builder.MutableFatLine().set_radius(Cm(0.5f), Cm(0.5f));
  const glm::vec2 out(1, 0);
  // The point on the rim of the previous end's circle, not its centre; the distances below are
  // measured outwards from here.
  const glm::vec2 edge = end.v.position + end.radius * out;
  EXPECT_NEAR(builder.ShadeFactor(2, edge), 1.0f, 1e-5);
  const float near = builder.ShadeFactor(2, edge + out * Cm(0.1f));
  EXPECT_GT(near, 0.4f);
  EXPECT_LT(near, 1.0f);
  // A quarter centimetre from the rim the previous end has no more effect, and the plain type 2
  // value for a 0.5 cm radius is back.
  EXPECT_NEAR(builder.ShadeFactor(2, edge + out * Cm(0.25f)), 0.4f, 1e-5);
  // Other input types ignore the previous end.
  EXPECT_NEAR(builder.ShadeFactor(1, edge), 0.7f + 0.3f * 0.3f / 0.8f, 1e-5);
}

}  // namespace
}  // namespace quillora
