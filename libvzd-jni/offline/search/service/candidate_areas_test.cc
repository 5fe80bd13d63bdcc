/*
 * Checks the device rectangle, the split of the quota over areas and the index lookups behind an
 * area's restriction. A fake index stands in for the real one: it records the terms asked for and
 * answers with documents that show which kind of lookup found them. Expected terms come from
 * running ViewportTokenizer on the same rectangles, so the tests pin how cells are used, not which
 * cells cover a place.
 */
#include "offline/search/service/candidate_areas.h"

#include <stdint.h>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "offline/search/feature/testing/region_fixture.h"
#include "offline/search/query/query_tokenizer.h"
#include "offline/search/query/testing/vector_doc_iterator.h"
#include "shared/viewport/camera_generator_impl.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

// Answers every cell lookup with the documents its table gives the term,
// in the section it is told, and records the lookups.
class CellIndex : public EmptyInvertedIndex {
 public:
  bool GetTermIterators(const std::string& term, const std::vector<std::string>& sections,
                        std::vector<Match>* out) const override {
    // Recorded before answering, so a failing lookup is listed too. The lists are mutable because
    // the overridden methods are const.
    exact.push_back(term);
    return Answer(term, sections, out);
  }
  bool GetTermAndPrefixIterators(const std::string& term, const std::string& prefix,
                                 const std::vector<std::string>& sections, std::vector<Match>* term_out,
                                 std::vector<Match>* prefix_out) const override {
    EXPECT_EQ(term, prefix);
    covering.push_back(term);
    // The added "*" is this fake's own mark, by which Answer tells a prefix lookup from an exact
    // one. If the exact part fails, the prefix part is not tried.
    return Answer(term, sections, term_out) && Answer(term + "*", sections, prefix_out);
  }

  bool fail = false;
  // Set to another name to imitate an index that answers for a section nobody asked about.
  std::string section = kCellSection;
  // Every term holds document 1 and its own length times 10; prefixes 2.
  mutable std::vector<std::string> exact;
  mutable std::vector<std::string> covering;

 private:
  bool Answer(const std::string& term, const std::vector<std::string>& sections, std::vector<Match>* out) const {
    EXPECT_EQ(std::vector<std::string>{kCellSection}, sections);
    if (fail) return false;
    const bool prefix = term.back() == '*';
    // Document ids are kept ascending: a term of length 4 gives {1, 40}. The length makes the
    // answers differ between cell levels whose tokens differ in length.
    out->push_back({section, std::make_unique<VectorDocIterator>(
                                 prefix ? std::vector<DocId>{2} : std::vector<DocId>{1, term.size() * 10})});
    return true;
  }
};


common::RequestContext DeviceAt(int32_t lat_e7, int32_t lng_e7) {
  common::RequestContext context;
  context.mutable_location()->mutable_lat_lng()->set_latitude_e7(lat_e7);
  context.mutable_location()->mutable_lat_lng()->set_longitude_e7(lng_e7);
  return context;
}

// Uses the iterator up; it is left at its end.
std::vector<DocId> Walk(DocIterator* it) {
  std::vector<DocId> docs;
  for (; !it->done(); it->Next()) docs.push_back(it->doc_id());
  return docs;
}

TEST(DeviceRectTest, OneKilometreAroundTheDeviceOrNothing) {
  // Positions are in units of 1e-7 degree, so 398000000 is 39.8 degrees.
  const SpherixLatLngRect rect = *DeviceRect(DeviceAt(398000000, -896500000));
  EXPECT_EQ(SpherixLatLngRect::FromPoint(SpherixLatLng::FromDegrees(39.8, -89.65))
                .ExpandedByDistance(SpherixAngle::Radians(0.0001569609842081554)),
            rect);
  // The rectangle grows by the distance to the north and to the south, so its height is twice the
  // margin.
  EXPECT_NEAR(2 * 0.0001569609842081554, rect.lat().GetLength(), 1e-12);
  EXPECT_TRUE(DeviceRect(common::RequestContext())->IsEmpty());
  common::RequestContext without_position;
  // Touching the mutable field makes the location present but without coordinates, a different
  // path from a context with no location.
  without_position.mutable_location();
  EXPECT_TRUE(DeviceRect(without_position)->IsEmpty());
}

// The poles and the antimeridian are the last positions a device can be at;
// a step of 1e-7 degree beyond is refused as (2, 0).
TEST(DeviceRectTest, PositionsOffTheEarthAreRefused) {
  const struct {
    int32_t lat_e7, lng_e7;
  } accepted[] = {{900000000, 0}, {-900000000, 0}, {0, 1800000000}, {0, -1800000000}};
  // The bounds themselves are valid and must still give the grown rectangle.
  for (const auto& c : accepted) {
    const common::StatusOr<SpherixLatLngRect> rect = DeviceRect(DeviceAt(c.lat_e7, c.lng_e7));
    ASSERT_TRUE(rect.ok()) << c.lat_e7 << " " << c.lng_e7;
    EXPECT_EQ(SpherixLatLngRect::FromPoint(SpherixLatLng::FromDegrees(c.lat_e7 / 1e7, c.lng_e7 / 1e7))
                  .ExpandedByDistance(SpherixAngle::Radians(0.0001569609842081554)),
              *rect);
  }
  const struct {
    int32_t lat_e7, lng_e7;
  } refused[] = {{900000001, 0},  {-900000001, 0},     {0, 1800000001},        {0, -1800000001},
                 {INT32_MAX, 0}, {INT32_MIN, 0}, {0, INT32_MAX}, {0, INT32_MIN}};
  for (const auto& c : refused) {
    const common::StatusOr<SpherixLatLngRect> rect = DeviceRect(DeviceAt(c.lat_e7, c.lng_e7));
    ASSERT_FALSE(rect.ok()) << c.lat_e7 << " " << c.lng_e7;
    EXPECT_EQ(common::kUnknown, rect.status().code());
    EXPECT_EQ(0, rect.status().logged_code());
  }
}

// With both device and camera, 100 splits into 5, 30 and 30, and the last area gets the remaining
// 35. An absent device or camera drops its areas, and their share goes to everywhere.
TEST(CandidateAreasTest, SharesOfTheQuotaPerArea) {
  const carmo_shared::geom::Camera camera = SpringfieldCamera();
  const SpherixLatLngRect device = *DeviceRect(DeviceAt(398000000, -896500000));
  const SpherixLatLngRect view = carmo_shared::viewport::VisibleRect(camera);
  ASSERT_FALSE(view.IsEmpty());
  const SpherixLatLngRect wide = view.ExpandedByDistance(SpherixAngle::Radians(0.01255687873665243));
  // Everywhere is told by a null restriction and carries an empty rectangle, which the loop below
  // checks as a pair.
  const SpherixLatLngRect everywhere = SpherixLatLngRect::Empty();
  const struct {
    const char* name;
    bool camera;
    bool device;
    std::vector<int32_t> counts;
    std::vector<SpherixLatLngRect> rects;
  } cases[] = {
      {"neither", false, false, {100}, {everywhere}},
      {"device", false, true, {5, 95}, {device, everywhere}},
      {"camera", true, false, {30, 30, 40}, {view, wide, everywhere}},
      {"both", true, true, {5, 30, 30, 35}, {device, view, wide, everywhere}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CellIndex index;
    auto areas = CandidateAreas(index, c.camera ? &camera : nullptr,
                                c.device ? device : SpherixLatLngRect::Empty(), kCandidateQuota);
    ASSERT_TRUE(areas.ok());
    std::vector<int32_t> counts;
    std::vector<SpherixLatLngRect> rects;
    std::vector<std::string> expected_lookups;
    for (const CandidateArea& a : *areas) {
      counts.push_back(a.count);
      rects.push_back(a.rect);
      EXPECT_EQ(a.rect.IsEmpty(), a.restriction == nullptr);
      if (a.restriction == nullptr) continue;
      // Collected in the order of the areas, since the comparison with the recorded lookups is
      // ordered.
      for (const std::string& t : ViewportTokenizer(a.rect).CellTokens()) expected_lookups.push_back(t);
    }
    EXPECT_EQ(c.counts, counts);
    EXPECT_EQ(c.rects, rects);
    // Each area looked its own covering up.
    EXPECT_EQ(expected_lookups, index.covering);
  }
}

// 5% of 7 is 0.35 and becomes 0; 30% is 2.1 and becomes 2, twice; everywhere gets 7 - 4 = 3. The
// device area stays in the list even with a count of 0.
TEST(CandidateAreasTest, SmallQuotasTruncate) {
  const carmo_shared::geom::Camera camera = SpringfieldCamera();
  CellIndex index;
  auto areas = CandidateAreas(index, &camera, *DeviceRect(DeviceAt(0, 0)), 7);
  ASSERT_TRUE(areas.ok());
  std::vector<int32_t> counts;
  for (const CandidateArea& a : *areas) counts.push_back(a.count);
  EXPECT_EQ((std::vector<int32_t>{0, 2, 2, 3}), counts);
}

TEST(AreaRestrictionTest, UnionOfCoveringPrefixAndAncestorTerms) {
  CellIndex index;
  const SpherixLatLngRect rect = *DeviceRect(DeviceAt(398000000, -896500000));
  auto restriction = AreaRestriction(index, rect);
  ASSERT_TRUE(restriction.ok());
  const ViewportTokenizer cells(rect);
  EXPECT_EQ(cells.CellTokens(), index.covering);
  EXPECT_EQ(cells.CellAndAncestorTokens(), index.exact);
  // 1 comes from the exact terms and 2 from the prefix lookups, so losing either kind shows. The
  // set is sorted and free of duplicates, which requires the union to give a document found under
  // several terms once, in ascending order.
  std::set<DocId> expected = {1, 2};
  for (const std::string& t : cells.CellTokens()) expected.insert(t.size() * 10);
  for (const std::string& t : cells.CellAndAncestorTokens()) expected.insert(t.size() * 10);
  EXPECT_EQ(std::vector<DocId>(expected.begin(), expected.end()), Walk(restriction->get()));
}

// A lookup that fails and one that answers for another section must look the same to the caller:
// code kUnknown with logged code 0.
TEST(AreaRestrictionTest, FailedLookupsAndForeignSectionsAreErrors) {
  const SpherixLatLngRect rect = *DeviceRect(DeviceAt(0, 0));
  CellIndex failing;
  failing.fail = true;
  CellIndex foreign;
  foreign.section = "geo";
  for (CellIndex* index : {&failing, &foreign}) {
    auto restriction = AreaRestriction(*index, rect);
    ASSERT_FALSE(restriction.ok());
    EXPECT_EQ(common::kUnknown, restriction.status().code());
    EXPECT_EQ(0, restriction.status().logged_code());
    const carmo_shared::geom::Camera camera = SpringfieldCamera();
    // The device rectangle is empty, so the error can only come from the camera's view; it must
    // end the call rather than drop that area.
    EXPECT_FALSE(CandidateAreas(*index, &camera, SpherixLatLngRect::Empty(), kCandidateQuota).ok());
  }
}

}  // namespace
}  // namespace search
}  // namespace carmo_vzd_offline
