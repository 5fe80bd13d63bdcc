/*
 * Checks the query builders on their own, then runs queries through a SceneGraph made afresh for
 * each scene test. The larger tests compare two routes to one answer: ElementIntersects against
 * the element's own spatial index, and the list and topmost queries against a walk over the
 * ordered ids. Visibility, transforms, indices and z-order change before or between queries, so a
 * stale box or a wrong order shows up as a difference between the routes.
 */
#include "engine/scene/graph/spatial_query.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/public/mock_listeners.h"
#include "engine/scene/graph/scene_graph.h"
#include "engine/scene/graph/testing/scene_fixture.h"
#include "engine/scene/types/rect_functions.h"
#include "engine/util/dbg/testing/report_capture.h"
#include "gl/egl_test_context.h"

namespace quillora {
namespace {

using testing::AddQuad;

// Whether the world point lies in the query's region.
bool Covers(const SpatialQuery& q, glm::vec2 world) {
  // The transform leads from query space to world, so the world point goes back through its
  // inverse before the rect can judge it.
  return q.region.Contains(TransformPoint(glm::inverse(q.transform), world));
}

TEST(SpatialQueryTest, SegmentQueriesSweepASquare) {
  const SpatialQuery along = SegmentQuery({0, 0}, {10, 0}, 2);
  // Length 10 plus size 2 makes the rect 12 wide about the origin. Shifted by 5 it covers x from
  // -1 to 11 in the world, which is why 10.9 is in and 11.1 is out.
  EXPECT_EQ(along.region, rect::FromCorners({-6, -1}, {6, 1}));
  // The angle of a level segment is exactly zero, so the rotation changes nothing and the matrix
  // can be compared without a tolerance.
  EXPECT_EQ(along.transform, glm::translate(glm::mat4(1.0f), glm::vec3(5, 0, 0)));
  EXPECT_TRUE(Covers(along, {10.9f, 0}));
  EXPECT_FALSE(Covers(along, {11.1f, 0}));
  EXPECT_TRUE(Covers(along, {-0.9f, 0.9f}));

  // The swept area is x from -1 to 1 and y from -1 to 11. A quarter turn is not exact in floats,
  // so the samples stay 0.05 away from the edges instead of lying on them.
  const SpatialQuery up = SegmentQuery({0, 0}, {0, 10}, 2);
  for (glm::vec2 in : {glm::vec2(0.95f, -0.95f), glm::vec2(-0.95f, 10.95f), glm::vec2(0, 5)}) {
    EXPECT_TRUE(Covers(up, in)) << in.x << "," << in.y;
  }
  for (glm::vec2 out : {glm::vec2(1.05f, 5), glm::vec2(0, 11.05f), glm::vec2(0, -1.05f)}) {
    EXPECT_FALSE(Covers(up, out)) << out.x << "," << out.y;
  }

  // Equal ends have no direction to rotate to, so the result has to be the plain point query,
  // identity transform included.
  const SpatialQuery point = SegmentQuery({3, 4}, {3, 4}, 2);
  EXPECT_EQ(point.region, PointQuery({3, 4}, 2).region);
  EXPECT_EQ(point.transform, glm::mat4(1.0f));
}

TEST(SpatialQueryTest, RectQueriesKeepTheirCentre) {
  // The 1 by 1 rect is centred on 2.5, so raising both sides to 4 gives 0.5 to 4.5.
  const SpatialQuery small = RectQuery(rect::FromCorners({2, 2}, {3, 3}), 4);
  EXPECT_EQ(small.region, rect::FromCorners({0.5f, 0.5f}, {4.5f, 4.5f}));
  // Only the height falls short: it grows from 1 to 4 about y 0.5, giving -1.5 to 2.5, while the
  // width of 10 stays.
  const SpatialQuery wide = RectQuery(rect::FromCorners({0, 0}, {10, 1}), 4);
  EXPECT_EQ(wide.region, rect::FromCorners({0, -1.5f}, {10, 2.5f}));
  EXPECT_EQ(PointQuery({1, 1}, 2).region, rect::FromCorners({0, 0}, {2, 2}));
  // The builders leave the defaults alone: a filter whose value is 4, and a predicate that is
  // unset and so tests as false.
  EXPECT_EQ(wide.visibility_filter, 4u);
  EXPECT_FALSE(wide.predicate);
}

TEST(SpatialQueryTest, HitTestRadiiByInputType) {
  // Only type 2 gets the larger radii; 0, 1 and 3 are its neighbours and share the smaller pair.
  const struct {
    int32_t type;
    float point, segment;
  } cases[] = {{2, 0.6f, 0.3f}, {0, 0.3f, 0.2f}, {1, 0.3f, 0.2f}, {3, 0.3f, 0.2f}};
  for (const auto& c : cases) {
    EXPECT_EQ(HitTestRadiusCm(c.type), c.point) << c.type;
    EXPECT_EQ(SegmentHitTestRadiusCm(c.type), c.segment) << c.type;
  }
}

TEST(SpatialQueryTest, VisibleRegionIsTheCamerasWorldWindow) {
  Camera camera;
  EXPECT_EQ(VisibleRegionQuery(camera).region, camera.VisibleWorldRect());
}

// Gives each test its own graph with a mock listener. The index factory builds an RTree from the
// element's first mesh during the call itself, so a test can query an element right after adding
// it, with no background work to wait for.
class SceneQueryTest : public orv_testing::GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    // NiceMock keeps listener calls that no test expects from printing warnings.
    graph_ = std::make_shared<SceneGraph>(std::make_shared<::testing::NiceMock<MockElementListener>>(),
                                          std::make_shared<testing::ExactIndexFactory>());
  }
  void TearDown() override { graph_.reset(); }
  std::shared_ptr<SceneGraph> graph_;
};

TEST_F(SceneQueryTest, VisibilityFiltersAndPredicates) {
  const ElementId a = AddQuad(graph_.get(), "aa", rect::FromCorners({0, 0}, {10, 10}));
  SpatialQuery all = PointQuery({5, 5}, 1);
  EXPECT_TRUE(graph_->ElementIntersects(a, all));
  // An element of visibility 1 passes the default filter of 4 and a filter of 1, but not a filter
  // of 3.
  graph_->SetElementVisibility(std::vector<ElementId>{a}, 1);
  SpatialQuery renderers = all;
  renderers.visibility_filter = 3;
  SpatialQuery ones = all;
  ones.visibility_filter = 1;
  EXPECT_TRUE(graph_->ElementIntersects(a, all));
  EXPECT_FALSE(graph_->ElementIntersects(a, renderers));
  EXPECT_TRUE(graph_->ElementIntersects(a, ones));
  // Visibility 0 hides the element from the default filter as well as from the filter of 1.
  graph_->SetElementVisibility(std::vector<ElementId>{a}, 0);
  EXPECT_FALSE(graph_->ElementIntersects(a, all));
  EXPECT_FALSE(graph_->ElementIntersects(a, ones));

  // With a non-zero visibility the element gets past the filter again, so the predicate is asked.
  // It turns this id down, which must make the whole test false after exactly one call.
  graph_->SetElementVisibility(std::vector<ElementId>{a}, 4);
  int asked = 0;
  all.predicate = [&asked, a](const ElementId& id) {
    ++asked;
    return id != a;
  };
  EXPECT_FALSE(graph_->ElementIntersects(a, all));
  EXPECT_EQ(asked, 1);
  // Hidden elements never reach the predicate.
  graph_->SetElementVisibility(std::vector<ElementId>{a}, 0);
  EXPECT_FALSE(graph_->ElementIntersects(a, all));
  EXPECT_EQ(asked, 1);
}

TEST_F(SceneQueryTest, QueriesFollowTheElementTransform) {
  const ElementId a = AddQuad(graph_.get(), "aa", rect::FromCorners({0, 0}, {10, 10}));
  // Multiplying on the left applies the shift after the element's present matrix, in world units:
  // the square moves from x 0 to 10 to x 100 to 110.
  const glm::mat4 moved = glm::translate(glm::mat4(1.0f), glm::vec3(100, 0, 0)) *
                          graph_->transforms().Get(a);
  graph_->TransformElements(std::vector<ElementId>{a}, std::vector<glm::mat4>{moved},
                            SourceDetails::FromEngine());
  EXPECT_FALSE(graph_->ElementIntersects(a, PointQuery({5, 5}, 1)));
  EXPECT_TRUE(graph_->ElementIntersects(a, PointQuery({105, 5}, 1)));
  // A swept segment passing beside the element, then across its corner.
  EXPECT_FALSE(graph_->ElementIntersects(a, SegmentQuery({95, 12}, {115, 12}, 2)));
  // The level segment's strip has its lower edge at y 11, above the element's top at 10. This one
  // falls from 11.5 to 9 over 20 units, so at x 110 its centre line is at about 9.6, inside the
  // element.
  EXPECT_TRUE(graph_->ElementIntersects(a, SegmentQuery({95, 11.5f}, {115, 9}, 2)));
}

// The bounds decide only when they are sure: every answer equals the exact
// triangle test's. The fan leaves the right half of its bounds empty, the
// degenerate element has bounds but no triangle with area, and the queries
// hold, cross, touch or miss the bounds, upright and rotated.
TEST_F(SceneQueryTest, BoundsShortcutsAgreeWithTheExactTest) {
  const rect fan_area = rect::FromCorners({20, 0}, {40, 20});
  const ElementId quad = AddQuad(graph_.get(), "quad", rect::FromCorners({0, 0}, {10, 10}));
  const ElementId fan = AddQuad(graph_.get(), "fan", fan_area, kInvalidElementId,
                                SourceDetails::FromEngine(), testing::FanMesh(fan_area, 1));
  Mesh line;
  // The mesh is a line at y 5 with no height, while the rect given along with it is 10 units tall,
  // so the bounds cover area that no triangle fills.
  line.GenRect(rect::FromCorners({50, 5}, {60, 5}), glm::vec4(1));
  const ElementId flat =
      AddQuad(graph_.get(), "flat", rect(), kInvalidElementId, SourceDetails::FromEngine(),
              std::make_unique<OptimizedMesh>(SingleColorShader, line,
                                              rect::FromCorners({50, 0}, {60, 10})));
  // The spun element is added over the same rect as the quad and takes the quad's matrix, turned
  // by 0.5 radians about the world origin and then shifted by (5, 5). Its sides are therefore not
  // parallel to the axes.
  const glm::mat4 turned = glm::rotate(glm::translate(glm::mat4(1.0f), glm::vec3(5, 5, 0)), 0.5f,
                                       glm::vec3(0, 0, 1)) *
                           graph_->transforms().Get(quad);
  const ElementId spun = AddQuad(graph_.get(), "spun", rect::FromCorners({0, 0}, {10, 10}));
  graph_->TransformElements(std::vector<ElementId>{spun}, std::vector<glm::mat4>{turned},
                            SourceDetails::FromEngine());
  const SpatialQuery queries[] = {
      RectQuery(rect::FromCorners({-5, -5}, {100, 100}), 0),  // holds everything
      RectQuery(rect::FromCorners({5, 5}, {8, 8}), 0),        // inside the quad
      RectQuery(rect::FromCorners({10, 0}, {12, 10}), 0),     // touches its edge
      RectQuery(rect::FromCorners({36, 1}, {39, 4}), 0),      // the fan's empty corner
      RectQuery(rect::FromCorners({45, 0}, {65, 10}), 0),     // holds the flat one
      RectQuery(rect::FromCorners({200, 200}, {210, 210}), 0),
      SegmentQuery({-5, 15}, {45, 15}, 2),
      SegmentQuery({30, -5}, {45, 30}, 1),
      SegmentQuery({0, 30}, {30, 0}, 40),  // rotated, wide enough to hold the quad
  };
  int hits = 0, misses = 0;
  for (const ElementId id : {quad, fan, flat, spun}) {
    const std::shared_ptr<spatial::SpatialIndex> index = graph_->SpatialIndexOf(id);
    // The index is dereferenced below, so a null one has to end the test here instead of merely
    // being recorded.
    ASSERT_NE(index, nullptr);
    for (size_t q = 0; q < std::size(queries); ++q) {
      const SpatialQuery& query = queries[q];
      // The index works in the element's own space: the query's transform leads to world, and the
      // inverse of the element's matrix leads on from there. Reversing the product would place the
      // query wrongly.
      const bool exact = index->Intersects(
          query.region, graph_->transforms().GetInverse(id) * query.transform);
      EXPECT_EQ(graph_->ElementIntersects(id, query), exact) << id.ToString() << " query " << q;
      (exact ? hits : misses)++;
    }
  }
  // Four elements and nine queries give 36 answers. Requiring more than 8 hits and more than 8
  // misses keeps the comparison from passing on one-sided data.
  EXPECT_GT(hits, 8);
  EXPECT_GT(misses, 8);
}

TEST_F(SceneQueryTest, TheTopmostHitComesFirst) {
  const rect square = rect::FromCorners({0, 0}, {10, 10});
  const ElementId a = AddQuad(graph_.get(), "aa", square);
  const ElementId b = AddQuad(graph_.get(), "bb", square);
  ElementId hit;
  ASSERT_TRUE(graph_->TopElementIntersecting(PointQuery({5, 5}, 1), &hit));
  EXPECT_EQ(hit, b);
  // Passing a as the last argument puts the new element beneath it, so the order from the bottom
  // is c, a, b. Once b is removed the top is a, although c was added later.
  const ElementId c = AddQuad(graph_.get(), "cc", square, a);
  ASSERT_TRUE(graph_->TopElementIntersecting(PointQuery({5, 5}, 1), &hit));
  EXPECT_EQ(hit, b);
  graph_->RemoveElements(std::vector<ElementId>{b}, SourceDetails::FromEngine());
  ASSERT_TRUE(graph_->TopElementIntersecting(PointQuery({5, 5}, 1), &hit));
  EXPECT_EQ(hit, a);
  (void)c;
  // Starts from a known id so that the last check can tell that a miss leaves the output as it
  // was.
  ElementId untouched(77);
  EXPECT_FALSE(graph_->TopElementIntersecting(PointQuery({50, 50}, 1), &untouched));
  EXPECT_EQ(untouched, ElementId(77));
}

TEST_F(SceneQueryTest, EveryHitComesBottomFirst) {
  const rect square = rect::FromCorners({0, 0}, {10, 10});
  const ElementId a = AddQuad(graph_.get(), "aa", square);
  AddQuad(graph_.get(), "far", rect::FromCorners({50, 50}, {60, 60}));
  const ElementId c = AddQuad(graph_.get(), "cc", square, a);
  // The order follows z and not the order of adding: c came last but lies below a.
  EXPECT_EQ(graph_->ElementsIntersecting(PointQuery({5, 5}, 1)), (std::vector<ElementId>{c, a}));
  SpatialQuery not_a = PointQuery({5, 5}, 1);
  not_a.predicate = [a](const ElementId& id) { return id != a; };
  EXPECT_EQ(graph_->ElementsIntersecting(not_a), std::vector<ElementId>{c});
  EXPECT_TRUE(graph_->ElementsIntersecting(PointQuery({30, 30}, 1)).empty());
}

// What walking the whole z-order finds: every hit bottom first, and the top
// one.
std::vector<ElementId> EveryHitByWalking(SceneGraph& graph, const SpatialQuery& query) {
  std::vector<ElementId> hits;
  // The walk goes from bottom to top, so the last hit collected is the topmost one.
  for (const ElementId id : graph.element_index().GetOrderedIds()) {
    if (graph.ElementIntersects(id, query)) hits.push_back(id);
  }
  return hits;
}

// The queries go through the scene's boxes; on a scene changed in every way
// that moves an element's box (removed in the middle, added below, moved far
// and back, given another index, placed far from the origin, hidden) they
// find exactly the elements, in the order, that a walk of every element
// finds, also where a query only touches an element's edge.
TEST_F(SceneQueryTest, QueriesFindWhatAWalkOfEveryElementFinds) {
  std::vector<ElementId> ids;
  for (int i = 0; i < 48; ++i) {
    // Places 48 squares on an 8 by 6 grid with a step of 12. Sizes run 4, 7, 10, 13, 16 in turn,
    // so the last two reach past the step into the next cells.
    const float x = static_cast<float>((i % 8) * 12), y = static_cast<float>((i / 8) * 12);
    const float size = 4.0f + static_cast<float>(i % 5) * 3.0f;  // some overlap their neighbours
    // Element 3 goes below element 1, 10 below 5, 17 below 8 and so on, which makes the z-order
    // differ from the order of adding. Half of i is smaller than i here, so the id already exists.
    const ElementId below = i % 7 == 3 ? ids[static_cast<size_t>(i / 2)] : kInvalidElementId;
    ids.push_back(AddQuad(graph_.get(), "e" + std::to_string(i),
                          rect::FromCorners({x, y}, {x + size, y + size}), below));
  }
  graph_->RemoveElements(std::vector<ElementId>{ids[9], ids[20], ids[21], ids[33]},
                         SourceDetails::FromEngine());
  const auto move = [this](ElementId id, glm::vec3 by) {
    const glm::mat4 m = glm::translate(glm::mat4(1.0f), by) * graph_->transforms().Get(id);
    graph_->TransformElements(std::vector<ElementId>{id}, std::vector<glm::mat4>{m},
                              SourceDetails::FromEngine());
  };
  move(ids[5], {500, 0, 0});  // away and back: found where it is again
  move(ids[5], {-500, 0, 0});
  move(ids[12], {30, 7, 0});
  // Around a million, neighbouring floats lie 0.0625 apart, so rounding of a box matters far more
  // here than near the origin.
  move(ids[40], {1e6f, -1e6f, 0});
  const glm::mat4 turned =
      glm::rotate(glm::translate(glm::mat4(1.0f), glm::vec3(40, 40, 0)), 0.7f, glm::vec3(0, 0, 1)) *
      graph_->transforms().Get(ids[18]);
  graph_->TransformElements(std::vector<ElementId>{ids[18]}, std::vector<glm::mat4>{turned},
                            SourceDetails::FromEngine());
  graph_->SetSpatialIndices(ids[27], graph_->SpatialIndexOf(ids[47]));
  graph_->SetElementVisibility(std::vector<ElementId>{ids[14]}, 0);

  // Bounds are read after all the changes, so the queries built from their centres aim at the
  // elements' present places.
  const rect far_one = graph_->BoundsOf(std::vector<ElementId>{ids[40]});
  const rect reindexed = graph_->BoundsOf(std::vector<ElementId>{ids[27]});
  const rect moved_one = graph_->BoundsOf(std::vector<ElementId>{ids[12]});
  // The fixed places follow from the grid. Element 0 covers 0 to 4 both ways, so a rect starting
  // at 4 only touches it; element 5 covers x 60 to 64, so its move by 500 put its centre at (562,
  // 2).
  const SpatialQuery queries[] = {
      RectQuery(rect::FromCorners({-10, -10}, {200, 200}), 0),  // holds nearly everything
      RectQuery(rect::FromCorners({12, 0}, {14, 3}), 0),
      RectQuery(rect::FromCorners({4, 0}, {6, 4}), 0),  // touches the right edge of e0
      RectQuery(rect::FromCorners({0, 4}, {3, 8}), 0),  // touches its top edge
      PointQuery({30, 30}, 1),
      PointQuery({60, 14}, 0.5f),
      PointQuery(far_one.Center(), 1),
      PointQuery(reindexed.Center(), 0.1f),
      PointQuery(moved_one.Center(), 0.1f),
      PointQuery(graph_->BoundsOf(std::vector<ElementId>{ids[5]}).Center(), 0.1f),
      PointQuery({562, 2}, 2),  // where e5 went and came back from
      SegmentQuery({-5, 15}, {95, 20}, 2),
      SegmentQuery({0, 60}, {60, 0}, 1),
      SegmentQuery({30, 30}, {50, 50}, 6),
      SegmentQuery({1e6f - 5, -1e6f - 5}, {1e6f + 20, -1e6f + 20}, 1),
  };
  size_t hits = 0;
  for (size_t q = 0; q < std::size(queries); ++q) {
    const std::vector<ElementId> expected = EveryHitByWalking(*graph_, queries[q]);
    EXPECT_EQ(graph_->ElementsIntersecting(queries[q]), expected) << "query " << q;
    ElementId top(99);
    EXPECT_EQ(graph_->TopElementIntersecting(queries[q], &top), !expected.empty()) << q;
    // The top hit has to be the last of the walk's list. With no hits there is no last entry, so
    // only the returned false is checked.
    if (!expected.empty()) EXPECT_EQ(top, expected.back()) << "query " << q;
    hits += expected.size();
  }
  // Keeps the comparison from passing on lists that are mostly empty.
  EXPECT_GT(hits, 40u);
  // The changed elements are where their new boxes say.
  EXPECT_EQ(graph_->ElementsIntersecting(queries[6]), std::vector<ElementId>{ids[40]});
  // Positions 6, 7 and 10 in the array are the far element, the reindexed one and the spot element
  // 5 left, so a query inserted before them shifts what these checks look at.
  EXPECT_NE(EveryHitByWalking(*graph_, queries[7]), std::vector<ElementId>{});
  EXPECT_TRUE(graph_->ElementsIntersecting(queries[10]).empty());
}

// Packing to and from the 12-bit grid rounds in the last bits.
void ExpectNear(const rect& actual, const rect& expected) {
  EXPECT_NEAR(actual.Left(), expected.Left(), 1e-4f);
  EXPECT_NEAR(actual.Right(), expected.Right(), 1e-4f);
  EXPECT_NEAR(actual.Bottom(), expected.Bottom(), 1e-4f);
  EXPECT_NEAR(actual.Top(), expected.Top(), 1e-4f);
}

TEST_F(SceneQueryTest, BoundsJoinTheElementsAndSkipHiddenOnes) {
  // With no elements, and with an empty list, the bounds are a default rect.
  EXPECT_EQ(graph_->ContentBounds(), rect());
  EXPECT_EQ(graph_->BoundsOf(std::vector<ElementId>{}), rect());
  const ElementId a = AddQuad(graph_.get(), "aa", rect::FromCorners({0, 0}, {10, 10}));
  const ElementId b = AddQuad(graph_.get(), "bb", rect::FromCorners({20, -5}, {30, 5}));
  ExpectNear(graph_->BoundsOf(std::vector<ElementId>{a, b}), rect::FromCorners({0, -5}, {30, 10}));
  ExpectNear(graph_->ContentBounds(), rect::FromCorners({0, -5}, {30, 10}));
  graph_->SetElementVisibility(std::vector<ElementId>{b}, 0);
  // Hiding b takes its share out of the content: the right edge falls from 30 to 10 and the bottom
  // rises from -5 to 0. Making it visible again brings both back without a transform.
  ExpectNear(graph_->ContentBounds(), rect::FromCorners({0, 0}, {10, 10}));
  graph_->SetElementVisibility(std::vector<ElementId>{b}, 1);
  ExpectNear(graph_->ContentBounds(), rect::FromCorners({0, -5}, {30, 10}));
}

}  // namespace
}  // namespace quillora
