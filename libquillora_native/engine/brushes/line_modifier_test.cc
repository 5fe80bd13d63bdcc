/*
 * Checks the modifiers through the factory, the way strokes obtain them: the fixture creates and
 * resets one, then tests feed it input and inspect single vertices or whole lines. Modifiers share
 * the fixture's page, so a test can change bounds or crop after creating one. Expected values are
 * mostly worked out by hand from the fixture camera's scale, so changing that camera shifts the
 * speeds, distances and page positions below.
 */
#include "engine/brushes/line_modifier.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/public/listeners.h"
#include "engine/scene/page/page_bounds.h"
#include "engine/scene/page/page_properties_notifier.h"
#include "engine/colors/colors.h"
#include "engine/util/globals/random_engine.h"

namespace quillora {
namespace {

// The alpha below 1 makes straight and premultiplied red differ, 1 against 0.8, so a missed
// premultiplication shows.
constexpr glm::vec4 kRed(1, 0, 0, 0.8f);

BrushParams BrushOfModifier(int32_t modifier_type) {
  BrushParams b;
  b.modifier_type = modifier_type;
  return b;
}

class LineModifierTest : public ::testing::Test {
 protected:
  // Resets as a stroke's start would, but sends no input: tests that depend on speed, radius or
  // distance call UpdateFromInput themselves.
  std::unique_ptr<LineModifier> Make(const BrushParams& brush, glm::vec4 color = kRed) {
    std::unique_ptr<LineModifier> m = factory_.Create(brush, color);
    m->Reset();
    return m;
  }
  // Colours a vertex at `at` (screen pixels) around a centre at `centre`.
  vertex Colour(LineModifier& m, glm::vec2 at, glm::vec2 centre, float pressure = -1) {
    // The radius of 10 is only the argument; the airbrush falloff uses the radius last given to
    // UpdateFromInput.
    vertex v(at);
    m.ModifyVertex(&v, vertex(centre), {}, 10, pressure);
    return v;
  }

  // Declared before the factory, because members are initialised in declaration order and the
  // factory copies this pointer.
  std::shared_ptr<PageBounds> page_ = std::make_shared<PageBounds>(
      std::make_shared<PagePropertiesNotifier>(std::make_shared<GLHost>()));
  LineModifierFactory factory_{page_};
  Camera camera_;  // 1000 x 1000 px, one pixel per world unit, 160 ppi
};

TEST_F(LineModifierTest, ShaderTypeAndParamsOfEachModifierType) {
  struct Row {
    int32_t modifier_type;
    ShaderType shader;
    int32_t points_per_segment, min_tip, max_tip;
    bool refine, smooth_all, smooth_second;
  };
  // Types 3, 1, 8 and -1 have no case of their own in the factory and must come out as the plain
  // modifier.
  const Row rows[] = {
      {3, SingleColorShader, 40, 20, 75, false, false, false},
      {2, SingleColorShader, 40, 20, 75, false, false, false},
      {4, ColoredVertShader, 5, 20, 70, true, false, true},
      {5, EraseShader, 40, 20, 75, false, false, false},
      {6, ColoredVertShader, 10, 20, 75, true, false, false},
      {7, ColoredVertShader, 40, 20, 75, false, false, false},
      {1, SingleColorShader, 40, 20, 75, false, false, false},
      {8, SingleColorShader, 40, 20, 75, false, false, false},
      {-1, SingleColorShader, 40, 20, 75, false, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.modifier_type);
    const auto m = Make(BrushOfModifier(row.modifier_type));
    EXPECT_EQ(m->GetShaderType(), row.shader);
    const ModifierParams& p = m->params();
    EXPECT_EQ(p.points_per_segment, row.points_per_segment);
    EXPECT_EQ(p.min_tip_points, row.min_tip);
    EXPECT_EQ(p.max_tip_points, row.max_tip);
    EXPECT_EQ(p.refine, row.refine);
    EXPECT_EQ(p.smooth_all_vertices, row.smooth_all);
    EXPECT_EQ(p.smooth_second_indices, row.smooth_second);
    EXPECT_EQ(m->MinPointDistance(camera_), 2.5f);
    EXPECT_EQ(m->brush().modifier_type, row.modifier_type);
  }
}

TEST_F(LineModifierTest, TipPointsForRadius) {
  const ModifierParams p;
  EXPECT_EQ(p.TipPointsForRadius(0), 20);
  EXPECT_EQ(p.TipPointsForRadius(30), 20);
  EXPECT_EQ(p.TipPointsForRadius(90), 47);  // 20 + 55 x 0.5, truncated
  EXPECT_EQ(p.TipPointsForRadius(150), 75);
  EXPECT_EQ(p.TipPointsForRadius(1000), 75);
}

TEST_F(LineModifierTest, PlainColoursArePremultiplied) {
  // These types share the base ModifyVertex. The highlighter is left out because it replaces the
  // alpha.
  for (int32_t type : {1, 3, 5}) {
    auto m = Make(BrushOfModifier(type));
    EXPECT_EQ(Colour(*m, {5, 5}, {0, 0}).color, ToPremultiplied(kRed)) << type;
  }
}

TEST_F(LineModifierTest, HighlighterAnimatesUnlessTheBrushBringsItsOwn) {
  auto built_in = Make(BrushOfModifier(2));
  EXPECT_FLOAT_EQ(built_in->color().a, 0.2f);
  vertex v(glm::vec2(10, 0));
  built_in->ModifyVertex(&v, vertex(glm::vec2(0)), {}, 10, -1);
  // Applied after colouring, with a start time of 2.0, so the end times are 2.0 + 0.35 for the
  // colour and 2.0 + 0.3 for the position.
  built_in->ApplyAnimation(&v, vertex(glm::vec2(0)), {}, 10, 2.0);
  // The alpha of 0.8 passed in is gone; the highlighter's own 0.2 is premultiplied.
  EXPECT_EQ(v.color, ToPremultiplied(glm::vec4(1, 0, 0, 0.2f)));
  EXPECT_FLOAT_EQ(v.color_timings.x, 2.0f);
  EXPECT_FLOAT_EQ(v.color_timings.y, 2.35f);
  EXPECT_FLOAT_EQ(v.position_timings.y, 2.3f);
  EXPECT_FLOAT_EQ(v.position_from.x, 10.5f);  // dilated by 1.05
  // Shows that alpha comes through the HSV round trip and the division by it.
  EXPECT_FLOAT_EQ(v.color_from.a, 0.2f);

  BrushParams animated = BrushOfModifier(2);
  animated.animated = true;
  animated.animation_color = glm::vec4(0, 0, 1, 1);
  // Only the colour duration is set, so the dilation half of the animation must leave the vertex
  // alone.
  animated.color_seconds = 4;
  auto own = Make(animated);
  vertex w(glm::vec2(10, 0));
  own->ApplyAnimation(&w, vertex(glm::vec2(0)), {}, 10, 1.0);
  // Opaque blue is the same straight and premultiplied, so it can be compared directly.
  EXPECT_EQ(w.color_from, glm::vec4(0, 0, 1, 1));
  EXPECT_FLOAT_EQ(w.color_timings.y, 5.0f);
  EXPECT_EQ(w.position_timings, glm::vec2(0));  // no dilation in the brush's animation
}

TEST_F(LineModifierTest, BallpointAlphaFollowsPressure) {
  // Pressures of -1 and 2 lie outside the curve and take its end values. 0.75 falls on the flat
  // stretch, and 0.95 is halfway up the last one: 0.9 + 0.1 x 0.5.
  const float kCurve[][2] = {{-1, 0.2f}, {0, 0.2f}, {0.2f, 0.45f}, {0.4f, 0.7f}, {0.5f, 0.8f},
                             {0.75f, 0.9f}, {0.95f, 0.95f}, {1, 1}, {2, 1}};
  for (const auto& row : kCurve) EXPECT_FLOAT_EQ(BallpointAlpha(row[0]), row[1]) << row[0];
  auto m = Make(BrushOfModifier(7), glm::vec4(0, 1, 0, 1));
  EXPECT_FLOAT_EQ(Colour(*m, {1, 1}, {0, 0}, 0.4f).color.a, 0.7f);
  // No pressure keeps the last alpha.
  EXPECT_FLOAT_EQ(Colour(*m, {1, 1}, {0, 0}, -1).color.a, 0.7f);
  // Green is 1 before premultiplying, so it equals the remembered alpha.
  EXPECT_FLOAT_EQ(Colour(*m, {1, 1}, {0, 0}, -1).color.g, 0.7f);
}

TEST_F(LineModifierTest, AirbrushFallsOffFromTheSpineAndFadesWithSpeed) {
  // Jitter draws random numbers; the fixed seed makes each run repeat them.
  GlobalRandomEngine::Seed(42);
  auto m = Make(BrushOfModifier(4), glm::vec4(0, 0, 1, 1));
  m->UpdateFromInput({0, 0}, camera_, 10, 1.0);  // speed 10 cm/s, radius 10 px
  // Past the radius from the only spine point: transparent.
  EXPECT_EQ(Colour(*m, {0, 20}, {0, 0}).color.a, 0.0f);
  // On the spine: a^2 s^2 (3 - 2s) with s = 55/65, jittered within 5 %.
  const vertex at_centre = Colour(*m, {0, 0}, {0, 0});
  // The curve gives about 0.936 here. The offset from the centre is zero, so jitter cannot move
  // this vertex and a tight tolerance works.
  const float s = 55.0f / 65;
  EXPECT_NEAR(at_centre.color.a, s * s * (3 - 2 * s), 1e-5);
  // Jitter puts this vertex 4.75 to 5.25 px out, for an alpha between about 0.44 and 0.49.
  const vertex half = Colour(*m, {0, 5}, {0, 0});
  EXPECT_GT(half.color.a, 0.0f);
  EXPECT_LT(half.color.a, at_centre.color.a);
  // At 65 cm/s the pen leaves nothing.
  for (int i = 1; i < 200 && m->speed() < 65; ++i) {
    // 100 px in 0.01 s is 158.75 cm/s at 160 ppi. Smoothing closes 7 % of the gap per sample, so
    // the speed climbs from 10 past 65 after 7 samples.
    m->UpdateFromInput({static_cast<float>(i * 100), 0}, camera_, 10, 1.0 + i * 0.01);
  }
  // The loop also stops at its count limit, so the speed is confirmed before the alpha is judged.
  ASSERT_GE(m->speed(), 65.0f);
  // The vertex is on the spine, where distance takes nothing away, so only the speed can make it
  // transparent.
  EXPECT_EQ(Colour(*m, {0, 0}, {0, 0}).color.a, 0.0f);
}

TEST_F(LineModifierTest, AirbrushJitterIsSeeded) {
  auto positions = [&] {
    // Reseeding inside the lambda gives both runs the same draw. The only input adds no distance,
    // so the vertex is jittered at once.
    GlobalRandomEngine::Seed(7);
    auto m = Make(BrushOfModifier(4));
    m->UpdateFromInput({0, 0}, camera_, 10, 1.0);
    return Colour(*m, {0, 8}, {0, 0}).position;
  };
  const glm::vec2 a = positions(), b = positions();
  EXPECT_EQ(a, b);
  // Jitter scales the offset along its own direction, and that offset has no x part.
  EXPECT_EQ(a.x, 0.0f);
  EXPECT_GE(a.y, 8 * 0.95f);
  EXPECT_LT(a.y, 8 * 1.05f);
}

TEST_F(LineModifierTest, GradientSweepsHueOverThePage) {
  page_->SetBounds(rect::FromPoints(-500, -500, 500, 500), SourceDetails::FromEngine());
  // A grey colour gives the full sweep: red at the bottom and the top, cyan
  // half way, through the world position of the vertex.
  auto grey = Make(BrushOfModifier(6), glm::vec4(0.5f, 0.5f, 0.5f, 1));
  grey->UpdateFromInput({0, 0}, camera_, 10, 1.0);
  // Pixel y 0 is world y -500, the page's bottom, so t is 0; pixel y 500 is world y 0, where t is
  // 0.5 and the hue is cyan.
  const glm::vec4 bottom = Colour(*grey, {500, 0}, {0, 0}).color;
  const glm::vec4 middle = Colour(*grey, {500, 500}, {0, 0}).color;
  EXPECT_NEAR(bottom.r, 1, 1e-5);
  EXPECT_NEAR(bottom.g, 0, 1e-5);
  EXPECT_NEAR(middle.r, 0, 1e-5);
  EXPECT_NEAR(middle.g, 1, 1e-5);
  EXPECT_NEAR(middle.b, 1, 1e-5);
  // A zero-width crop rectangle is ignored; one with width is used.
  page_->SetCropRect(rect::FromPoints(0, 0, 0, 100));
  // Still the middle of the bounds, although the crop rectangle has a height.
  EXPECT_NEAR(Colour(*grey, {500, 500}, {0, 0}).color.g, 1, 1e-5);
  page_->SetCropRect(rect::FromPoints(0, 0, 100, 1000));
  // The same vertex at world y 0 now has t = 0, and the modifier was not rebuilt: it reads the
  // rectangle per vertex.
  EXPECT_NEAR(Colour(*grey, {500, 500}, {0, 0}).color.r, 1, 1e-5);  // the crop's bottom
}

TEST_F(LineModifierTest, GradientOnAPageWithoutHeightStaysFinite) {
  // Bottom and top are both 0, so the page has width but no height.
  page_->SetBounds(rect::FromPoints(-500, 0, 500, 0), SourceDetails::FromEngine());
  // Saturation and value are both above 0.3, so this takes the narrow sweep around its own hue.
  auto m = Make(BrushOfModifier(6), glm::vec4(0.2f, 0.6f, 0.9f, 1));
  m->UpdateFromInput({0, 0}, camera_, 10, 1.0);
  const glm::vec4 c = Colour(*m, {500, 700}, {0, 0}).color;
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(std::isfinite(c[i])) << i;
  // t = 0: the hue of the colour less an eighth of a turn.
  const glm::vec4 hsv = RGBtoHSV(glm::vec4(0.2f, 0.6f, 0.9f, 1));
  // The hue is about 0.571, so the sweep starts near 0.446. The expected colour passes it one turn
  // higher than the modifier does, relying on HSVtoRGB treating both alike.
  const glm::vec4 expected = HSVtoRGB(glm::vec4(hsv.x - 0.125f + 1, hsv.y, hsv.z, 1));
  EXPECT_NEAR(c.r, expected.r, 1e-5);
  EXPECT_NEAR(c.b, expected.b, 1e-5);
}

TEST_F(LineModifierTest, ATapBecomesADotBelow008Cm) {
  // At 160 ppi 0.08 cm is about 5.04 px.
  struct Row {
    float travel_px;
    bool dot;
  };
  // 4.5 px is about 0.071 cm and 5.2 px about 0.083 cm, one on each side of the limit.
  const Row rows[] = {{0, true}, {4.5f, true}, {5.2f, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.travel_px);
    BrushParams brush = BrushParams::ForBrushType(1);
    auto m = Make(brush);
    FatLine line(20, TipType::Round, 6, 6);
    line.set_camera(camera_);
    line.set_min_distance(0.1f);
    m->UpdateFromInput({100, 100}, camera_, 6, 1.0);
    line.Extrude(vertex(glm::vec2(100, 100)), 1.0, false, true);
    // Only this second sample adds distance; the first just sets the starting position.
    m->UpdateFromInput({100 + row.travel_px, 100}, camera_, 6, 1.05);
    line.Extrude(vertex(glm::vec2(100 + row.travel_px, 100)), 1.05, true, true);
    // Two lines, so that a dot must drop the second and a longer stroke must keep both.
    std::vector<FatLine> lines{line, line};
    EXPECT_EQ(m->FinishLine(&lines), row.dot);
    if (row.dot) {
      ASSERT_EQ(lines.size(), 1u);
      ASSERT_EQ(lines[0].pts().size(), 2u);
      EXPECT_NEAR(glm::distance(lines[0].pts()[0].v.position, lines[0].pts()[1].v.position), 0,
                  0.01f);
      // The dot sits where the pen first touched, not where it lifted, which matters in the 4.5 px
      // row.
      EXPECT_EQ(lines[0].pts()[0].v.position, glm::vec2(100, 100));
      EXPECT_FALSE(lines[0].end_cap().empty());
    } else {
      EXPECT_EQ(lines.size(), 2u);
    }
  }
  // Without dot_on_tap a tap stays as it is.
  auto plain = Make(BrushParams());
  std::vector<FatLine> lines{FatLine(20, TipType::Round, 6, 6)};
  lines[0].Extrude(vertex(glm::vec2(1, 1)), 1.0, false, true);
  // The distance is 0 and the line has a point, so only the brush setting can prevent the dot.
  EXPECT_FALSE(plain->FinishLine(&lines));
}

}  // namespace
}  // namespace quillora
