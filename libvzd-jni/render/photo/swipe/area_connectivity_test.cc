/*
 * Drives the store frame by frame against a service that holds requests until a test answers them,
 * and checks what is requested, found and evicted. Several cases start from Loaded and then follow
 * the order the store depends on: a neighbour query stamps an area, Update requests it, Answer
 * completes it, and the next query sees it. West and East are adjacent areas that name each other
 * as continuations.
 */
#include "render/photo/swipe/area_connectivity.h"

#include <gtest/gtest.h>

#include "render/photo/swipe/testing/connectivity_fixtures.h"

namespace vzd_photo {
namespace swipe {
namespace {

// Degrees of longitude per metre at the equator.
constexpr double kDegPerMetre = 1 / (6371010.0 * 0.017453292519943295);

PhotoNode Node(const std::string& id, double lng, double lat) {
  PhotoNode n;
  n.id.set_id(id);
  n.position = {lng, lat, 0};
  return n;
}

// Area "west" over [0, 1] × [0, 1] with a — b inside and c, a boundary vertex
// across the east edge in area "east" over [1, 2] × [0, 1].
std::unique_ptr<api::AreaConnectivityResponse> West() {
  // Neighbour numbers are positions in this list, so a links to 1 (b) and 2 (c). The final 2 makes
  // a and b interior and leaves c on the boundary.
  auto r = MakeArea("west", 0, 0, 1, 1,
                    {{"a", 0.5, 0.5, 0, {1, 2}}, {"b", 0.6, 0.5, 0, {0}}, {"c", 1.5, 0.5, 0, {0}}},
                    2);
  AddContinuation(r.get(), "east", 1, 0, 2, 1);
  return r;
}

std::unique_ptr<api::AreaConnectivityResponse> East() {
  // c is vertex 0 and interior here but vertex 2 in West, so the store has to match photos across
  // areas by id, not by index.
  auto r = MakeArea("east", 1, 0, 2, 1, {{"c", 1.5, 0.5, 0, {1}}, {"a", 0.5, 0.5, 0, {0}}}, 1);
  AddContinuation(r.get(), "west", 0, 0, 1, 1);
  return r;
}

// The store with "west" loaded and the camera at a.
struct Loaded {
  // Two updates are needed: the first sends the request by location, the second files the answer
  // under "west". No walk from "west" has run yet.
  Loaded() {
    store.Update({0.5, 0.5, 0}, &service);
    service.Answer("", West());
    store.Update({0.5, 0.5, 0}, &service);
  }
  KeepingConnectivityService service;
  AreaConnectivityStore store;
};

TEST(AreaConnectivityStoreTest, PendingRequestMovesOnlyBeyondThreeMetres) {
  KeepingConnectivityService service;
  AreaConnectivityStore store;
  store.Update({0, 0, 0}, &service);
  ASSERT_EQ(service.containers.size(), 1u);
  EXPECT_DOUBLE_EQ(service.containers[0]->RawRequest().location().lng_degrees(), 0);
  EXPECT_FALSE(service.containers[0]->RawRequest().has_token());
  const AreaConnectivity* first = store.pending();

  store.Update({2 * kDegPerMetre, 0, 0}, &service);
  EXPECT_EQ(store.pending(), first);
  EXPECT_EQ(service.containers.size(), 1u);

  // The camera moved just 2 m since the last frame, but it is now 4 m from the point of the
  // pending request, and that is the distance that counts.
  store.Update({4 * kDegPerMetre, 0, 0}, &service);
  ASSERT_EQ(service.containers.size(), 2u);
  EXPECT_NEAR(service.containers[1]->RawRequest().location().lng_degrees(), 4 * kDegPerMetre,
              1e-12);
  // The replaced request is detached from its container: a late answer is dropped.
  EXPECT_FALSE(service.containers[0]->RawRequest().has_location());
  service.containers[0]->Complete(West());
  EXPECT_EQ(store.pending()->state(), AreaConnectivity::kAccepted);
}

TEST(AreaConnectivityStoreTest, CompletedPendingAreaIsFiledUnderItsKey) {
  Loaded t;
  EXPECT_EQ(t.store.pending(), nullptr);
  EXPECT_EQ(t.store.AreaKeys(), (std::vector<std::string>{"west"}));
}

TEST(AreaConnectivityStoreTest, StatusTable) {
  Loaded t;
  struct Case {
    PhotoNode node;
    int status;
  } cases[] = {
      {Node("a", 0.5, 0.5), 2},          // interior vertex
      {Node("missing", 0.5, 0.5), 0},    // in the rect, not listed
      {Node("c", 1.5, 0.5), 0},          // boundary only, nothing covers it
  };
  for (const Case& c : cases) EXPECT_EQ(t.store.Status(c.node), c.status) << c.node.id.id();

  // A new pending request makes every status loading.
  AreaConnectivityStore fresh;
  KeepingConnectivityService service;
  EXPECT_EQ(fresh.Status(Node("a", 0.5, 0.5)), 1);  // no areas at all
  fresh.Update({0.5, 0.5, 0}, &service);
  EXPECT_EQ(fresh.Status(Node("a", 0.5, 0.5)), 1);
}

TEST(AreaConnectivityStoreTest, AreaInFlightCountsAsLoading) {
  Loaded t;
  std::vector<PhotoNode> out;
  t.store.Neighbours(t.store.Nearest({0.5, 0.5, 0}).id, &out);  // stamps "east"
  t.store.Update({0.5, 0.5, 0}, &t.service);                    // requests "east"
  // c is a mere boundary vertex of "west" and d is listed nowhere; both positions lie inside the
  // unanswered "east", which decides the result.
  EXPECT_EQ(t.store.Status(Node("c", 1.5, 0.5)), 1);
  EXPECT_EQ(t.store.Status(Node("d", 1.7, 0.2)), 1);
}

TEST(AreaConnectivityStoreTest, BoundaryNeighbourIsRequestedThenFound) {
  Loaded t;
  api::PhotoId a;
  a.set_id("a");
  std::vector<PhotoNode> out;
  EXPECT_TRUE(t.store.Neighbours(a, &out));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].id.id(), "b");

  const size_t asked = t.service.containers.size();
  t.store.Update({0.5, 0.5, 0}, &t.service);
  ASSERT_EQ(t.service.containers.size(), asked + 1);
  EXPECT_EQ(t.service.containers.back()->RawRequest().token(), "east");
  ASSERT_TRUE(t.service.Answer("east", East()));

  out.clear();
  // No Update is needed after the answer, because the completed request already sits in the
  // store's entry for "east".
  EXPECT_FALSE(t.store.Neighbours(a, &out));
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].id.id(), "b");
  EXPECT_EQ(out[1].id.id(), "c");
  EXPECT_DOUBLE_EQ(out[1].position.lng, 1.5);
  EXPECT_EQ(t.store.Status(Node("c", 1.5, 0.5)), 2);
}

TEST(AreaConnectivityStoreTest, UnwantedOrUnreachableAreasAreEvicted) {
  Loaded t;
  api::PhotoId a;
  a.set_id("a");
  std::vector<PhotoNode> out;
  t.store.Neighbours(a, &out);
  t.store.Update({0.5, 0.5, 0}, &t.service);
  t.service.Answer("east", East());
  EXPECT_EQ(t.store.AreaKeys(), (std::vector<std::string>{"east", "west"}));
  // Not stamped since the last pass: gone.
  t.store.Update({0.5, 0.5, 0}, &t.service);
  EXPECT_EQ(t.store.AreaKeys(), (std::vector<std::string>{"west"}));

  // "far" is wanted but reachable only through "east", which is not: both go.
  t.store.Neighbours(a, &out);
  // "east" was evicted above, so this pass creates its entry anew and requests it a second time.
  t.store.Update({0.5, 0.5, 0}, &t.service);
  auto east = MakeArea("east", 1, 0, 2, 1,
                       {{"c", 1.5, 0.5, 0, {1, 2}}, {"a", 0.5, 0.5, 0, {0}}, {"f", 2.5, 0.5, 0, {0}}},
                       1);
  AddContinuation(east.get(), "far", 2, 0, 3, 1);
  ASSERT_TRUE(t.service.Answer("east", std::move(east)));
  api::PhotoId c;
  c.set_id("c");
  t.store.Neighbours(a, &out);
  EXPECT_TRUE(t.store.Neighbours(c, &out));  // f lies in "far"
  t.store.Update({0.5, 0.5, 0}, &t.service);
  EXPECT_EQ(t.service.containers.back()->RawRequest().token(), "far");
  EXPECT_EQ(t.store.AreaKeys(), (std::vector<std::string>{"east", "far", "west"}));
  // The neighbours of c, a and f, both lie outside the rectangle of "east", so nothing stamps it.
  // The walk stops there and never reaches "far", although that is stamped.
  t.store.Neighbours(c, &out);  // stamps "far" only
  t.store.Update({0.5, 0.5, 0}, &t.service);
  EXPECT_EQ(t.store.AreaKeys(), (std::vector<std::string>{"west"}));
}

TEST(AreaConnectivityTest, FindVertexByTextOnlyAndSkipsIndicesBeyondTheAnswer) {
  AreaConnectivity area(std::string("k"));
  auto r = MakeArea("k", 0, 0, 1, 1, {{"b", 0, 0, 0, {7, 1}}, {"a", 0, 0, 0, {0}}}, 2);
  r->mutable_vertices(0)->mutable_photo_id()->set_type(api::PhotoId::TYPE_3);
  area.OnComplete(std::move(r));
  api::PhotoId id;
  id.set_id("b");
  id.set_type(api::PhotoId::TYPE_1);
  // The types differ and the text matches. The index is sorted as a, b, yet the result is the
  // position in the answer, 0 for b.
  EXPECT_EQ(area.FindVertex(id), 0u);
  id.set_id("a");
  EXPECT_EQ(area.FindVertex(id), 1u);
  // The search stops at "b", the first id not below "ab", and the equality test rejects it.
  id.set_id("ab");
  EXPECT_EQ(area.FindVertex(id), AreaConnectivity::kNotFound);
  id.set_id("");
  EXPECT_EQ(area.FindVertex(id), AreaConnectivity::kNotFound);
  // A second answer is ignored once complete.
  area.OnComplete(nullptr);
  EXPECT_EQ(area.state(), AreaConnectivity::kComplete);

  KeepingConnectivityService service;
  AreaConnectivityStore store;
  store.Update({0.5, 0.5, 0}, &service);
  service.Answer("", MakeArea("k", 0, 0, 1, 1, {{"b", 0.5, 0.5, 0, {7, 1}}, {"a", 0.6, 0.5, 0, {}}}, 2));
  store.Update({0.5, 0.5, 0}, &service);
  std::vector<PhotoNode> out;
  id.set_id("b");
  // Index 7 lies beyond the two vertices and is dropped; it does not count as a neighbour still to
  // be found, so the result is false.
  EXPECT_FALSE(store.Neighbours(id, &out));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].id.id(), "a");
}

TEST(AreaConnectivityStoreTest, NearestAndFailedAnswers) {
  Loaded t;
  // a stands at 0.5 and b at 0.6: the point 0.58 is 0.02 degrees from b and 0.08 from a, and 0.52
  // is the reverse.
  EXPECT_EQ(t.store.Nearest({0.58, 0.5, 0}).id.id(), "b");
  EXPECT_EQ(t.store.Nearest({0.52, 0.5, 0}).id.id(), "a");
  EXPECT_FALSE(t.store.Nearest({3, 3, 0}).IsValid());

  KeepingConnectivityService service;
  AreaConnectivityStore store;
  store.Update({0, 0, 0}, &service);
  EXPECT_FALSE(store.Nearest({0, 0, 0}).IsValid());  // pending, not complete
  service.containers[0]->Complete(nullptr);
  EXPECT_EQ(store.pending()->state(), AreaConnectivity::kFailed);
  // Still within the radius of the failed request, so nothing is sent; the move to 4 m below
  // replaces it with a new one.
  store.Update({1 * kDegPerMetre, 0, 0}, &service);  // waits
  EXPECT_EQ(service.containers.size(), 1u);
  store.Update({4 * kDegPerMetre, 0, 0}, &service);  // replaced after 3 m
  EXPECT_EQ(service.containers.size(), 2u);
}

}  // namespace
}  // namespace swipe
}  // namespace vzd_photo
