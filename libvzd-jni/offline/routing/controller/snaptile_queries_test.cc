// Snaptile queries of a tile-work period: versions at a position, snaptiles
// built from stored cells or taken as stored, localized names, metadata.
#include "offline/routing/controller/snaptile_provider.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "offline/routing/controller/snaptile_builder.h"
#include "offline/routing/controller/testing/controller_test_support.h"
#include "offline/routing/describer/localization.h"
#include "offline/routing/store/testing/test_graph.h"

namespace carmo_vzd_offline {
namespace routing {
namespace {

using testing_support::RoutileMetadata;
using testing_support::RoutilesTile;
using testing_support::SnaptileTile;
using testing_support::TestBlock;
using testing_support::TestCellBuilder;
using testing_support::TestRoots;
using testing_support::WriteCells;

// SetUp stores the cell under this version; tests that bring another dataset into a store use 8 or
// 9, so that the two stay apart.
constexpr int32_t kDataset = 7;
// A level-15 position inside cell (3, 4) of level 10.
constexpr int kX = 100, kY = 130;

// The logged code is compared for failures only. An ok status where a failure was expected is
// already caught by the check of the code.
void ExpectStatus(const common::Status& s, int code, int logged_code) {
  EXPECT_EQ(s.code(), code);
  if (!s.ok()) {
    EXPECT_EQ(s.logged_code(), logged_code);
  }
}

// Flag 1 is what NamedCell gives its quality names and 32 what it adds for the route number; a
// name with flags 0 has neither.
wendric::RoutileNote NameNote(const std::string& text, const std::string& language,
                              uint32_t flags) {
  wendric::RoutileNote note;
  note.set_type(wendric::RoutileNote_Type_TYPE_NAME);
  note.mutable_name()->set_text(text);
  note.mutable_name()->set_language(language);
  note.mutable_name()->set_flags(flags);
  return note;
}

// Cell (3, 4) in Germany. Segments 0 and 1 share one name note set with
// one quality name, 2 has two quality names, 3 one name without quality, 4
// none and a node that cannot be used. 0 leads to 1, 1 to 2 by a forbidden
// arc. Notes of the snaptile's own kinds: segment data on 0, a shared value
// on 1, direction values on 2.
wendric::RoutilesForCell NamedCell() {
  // The last argument has to match the five segments added below; it comes back as the header's
  // local node count.
  TestCellBuilder cell(3, 4, 10, 5);
  TestBlock& b = cell.Block(0);
  b.AddCountry("DE");
  // The polylines lie side by side and do not touch, so only the arcs added below connect the
  // segments. Cost 0 is what makes node 4 unusable, and BuiltFromTheCell expects it as int32_5 = 1
  // on segment 4.
  for (int i = 0; i < 5; ++i) {
    const int s = b.AddSegment(b.AddPolyline({{5000 + i * 10, 7000}, {5000 + i * 10, 7010}}));
    b.SetNodeCost(s, i == 4 ? 0 : 10);
  }
  b.AddArc(0, 1, true);
  // This entry alone sets the forbidden arc apart from the usable one above; both are added with
  // the same flag.
  TestBlock::AddAttributeEntry(b.AddArc(1, 2, true), 15, 0);
  // Segments 0 and 1 are later given this same index. Two equal sets would not test that a shared
  // key leads to one name set.
  const int one = b.AddNoteSet({b.AddNote(NameNote("Hauptstraße", "de", 1))});
  const int two = b.AddNoteSet(
      {b.AddNote(NameNote("Ringstraße", "de", 1)), b.AddNote(NameNote("B 27", "de", 1 | 32))});
  const int plain = b.AddNoteSet({b.AddNote(NameNote("Feldweg", "de", 0))});
  // The three notes below carry different values (2.5, 7, 4 and 5), so a value that lands in the
  // wrong field or on the wrong segment shows up in BuiltFromTheCell.
  wendric::RoutileNote data;
  data.set_type(wendric::RoutileNote_Type_TYPE_SEGMENT_DATA);
  data.mutable_segment_data()->set_float_3(2.5f);
  wendric::RoutileNote shared;
  shared.set_type(wendric::RoutileNote_Type_TYPE_101);
  shared.set_int32_16(7);
  wendric::RoutileNote directions;
  directions.set_type(wendric::RoutileNote_Type_TYPE_102);
  directions.set_int32_17(4);
  directions.set_int32_18(5);
  // The arguments after the segment are its name, maneuver and other note sets, with -1 for none.
  // Segment 4 gets no call, which makes it the case without names.
  b.SetNoteSets(0, one, -1, b.AddNoteSet({b.AddNote(data)}));
  b.SetNoteSets(1, one, -1, b.AddNoteSet({b.AddNote(shared)}));
  b.SetNoteSets(2, two, -1, b.AddNoteSet({b.AddNote(directions)}));
  b.SetNoteSets(3, plain, -1, -1);
  return cell.Finish();
}

// Each test starts with cell (3, 4) on disk, a started controller over the same roots and one open
// tile-work period, since the queries fail with code 2 outside a period.
class SnaptileQueryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The cell has to be written before the controller starts: WriteCells opens the store itself
    // and releases it when done.
    ASSERT_TRUE(WriteCells(roots_.first(), roots_.second(), kDataset, {NamedCell()}).ok());
    controller_ = roots_.NewRerouting();
    ASSERT_NE(controller_, nullptr);
    ASSERT_TRUE(controller_->BeginRoadGraphTileWork().ok());
  }
  void TearDown() override {
    // TileWorkPeriods destroys the controller itself, and a failed SetUp may leave none, hence the
    // check for null.
    if (controller_ != nullptr) controller_->EndRoadGraphTileWork();
  }
  // Null stands for a failed query as well as for a position without a cell, but a failure is also
  // recorded here with its logged code. The default position falls in the stored cell: 100 / 32 =
  // 3 and 130 / 32 = 4.
  std::unique_ptr<wendric::Snaptile> Snaptile(int x = kX, int y = kY) {
    auto s = controller_->GetSnaptile(x, y, kDataset);
    EXPECT_TRUE(s.ok()) << s.status().logged_code();
    return s.ok() ? std::move(*s) : nullptr;
  }
  TestRoots roots_;
  std::unique_ptr<OfflineReroutingController> controller_;
};

TEST_F(SnaptileQueryTest, VersionsAtAPosition) {
  // The 99 must be gone afterwards: the call replaces what the vector holds and does not append to
  // it.
  std::vector<int32_t> versions = {99};
  ASSERT_TRUE(controller_->GetAvailableVersionsForSnaptile(kX, kY, &versions).ok());
  EXPECT_EQ(versions, std::vector<int32_t>{kDataset});
  // 5000 / 32 = 156, and no cell (156, 156) is stored. The vector still holds 7 from the call
  // before, so this also shows that it is emptied when nothing is found.
  ASSERT_TRUE(controller_->GetAvailableVersionsForSnaptile(5000, 5000, &versions).ok());
  EXPECT_TRUE(versions.empty());
  // Level 15 has 2^15 = 32768 positions each way, numbered 0 to 32767, so these are the nearest
  // values outside at either end.
  for (const auto& p : {std::pair<int, int>{-1, 0}, {0, 32768}}) {
    ExpectStatus(controller_->GetAvailableVersionsForSnaptile(p.first, p.second, &versions), 2,
                 2040);
  }
}

TEST_F(SnaptileQueryTest, NoCellAtThePosition) {
  // A known version without a cell at the position is a success with a null snaptile, while an
  // unknown version is an error, even where another version has a cell.
  auto s = controller_->GetSnaptile(5000, 5000, kDataset);
  ASSERT_TRUE(s.ok());
  EXPECT_EQ(*s, nullptr);
  ExpectStatus(controller_->GetSnaptile(kX, kY, 12345).status(), 5, 0);
}

TEST_F(SnaptileQueryTest, BuiltFromTheCell) {
  auto s = Snaptile();
  ASSERT_NE(s, nullptr);
  // The header names the level-10 cell, not the level-15 position that was asked for.
  EXPECT_EQ(s->header().id().x(), 3);
  EXPECT_EQ(s->header().id().y(), 4);
  EXPECT_EQ(s->header().level(), 10);
  EXPECT_EQ(s->header().local_node_count(), 5);
  ASSERT_EQ(s->cost_models_size(), 1);
  EXPECT_EQ(s->cost_models(0).enum_1(), 0);
  ASSERT_EQ(s->countries_size(), 1);
  EXPECT_EQ(s->countries(0).country_code(), "DE");
  ASSERT_EQ(s->segments_size(), 5);
  // Each segment has a polyline of its own, so nothing is merged and the shared segments are as
  // many as the segments.
  ASSERT_EQ(s->shared_segments_size(), 5);
  EXPECT_EQ(s->multi_polylines_size(), 5);

  // Arcs: 0 -> 1 usable, 1 -> 2 forbidden; node 4 unusable.
  ASSERT_EQ(s->segments(0).arcs_size(), 1);
  EXPECT_EQ(s->segments(0).arcs(0).target_node(), 1);
  // On a usable arc the field is absent, not 0; the same goes for usable segments below.
  EXPECT_FALSE(s->segments(0).arcs(0).has_int32_5());
  ASSERT_EQ(s->segments(1).arcs_size(), 1);
  EXPECT_EQ(s->segments(1).arcs(0).int32_5(), 1);
  EXPECT_FALSE(s->segments(0).has_int32_5());
  EXPECT_EQ(s->segments(4).int32_5(), 1);

  // Notes of the snaptile's own kinds.
  EXPECT_EQ(s->segments(0).segment_data().float_3(), 2.5f);
  // Shared segments are looked up through the index in the segment, so the test does not depend on
  // the order they are stored in.
  EXPECT_EQ(s->shared_segments(s->segments(1).shared_segment_index()).int32_3(), 7);
  const wendric::SnaptileSharedSegment& third =
      s->shared_segments(s->segments(2).shared_segment_index());
  EXPECT_EQ(third.int32_4(), 4);
  EXPECT_EQ(third.int32_5(), 5);
  // Segment 0 has no direction note, so the values of segment 2 must not turn up on its shared
  // segment.
  EXPECT_FALSE(s->shared_segments(s->segments(0).shared_segment_index()).has_int32_4());
}

TEST_F(SnaptileQueryTest, NameSets) {
  auto s = Snaptile();
  ASSERT_NE(s, nullptr);
  // One set for the name key that segments 0 and 1 share.
  EXPECT_EQ(s->segments(0).name_set_index(), s->segments(1).name_set_index());
  // Five segments give four sets: one for 0 and 1 together, one each for 2 and 3, and the empty
  // one of 4.
  EXPECT_EQ(s->name_sets_size(), 4);
  const wendric::SnaptileNameSet& one = s->name_sets(s->segments(0).name_set_index());
  ASSERT_EQ(one.names_size(), 1);
  EXPECT_EQ(one.names(0).string_1(), "Hauptstraße");
  EXPECT_EQ(one.names(0).string_2(0), "de");
  EXPECT_FALSE(one.names(0).has_uint32_3());
  // Two quality names: the road-name selection, route number marked.
  const wendric::SnaptileNameSet& two = s->name_sets(s->segments(2).name_set_index());
  // The texts are collected and searched, which leaves the order of the selected names open.
  std::vector<std::string> texts;
  bool route_number = false;
  for (const wendric::SnaptileName& n : two.names()) {
    texts.push_back(n.string_1());
    if (n.string_1() == "B 27") route_number = n.uint32_3() == 1;
  }
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Ringstraße"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "B 27"), texts.end());
  EXPECT_TRUE(route_number);
  // Names without quality only: the selection too; no names: an empty set.
  EXPECT_GE(s->name_sets(s->segments(3).name_set_index()).names_size(), 1);
  // A segment without names still has a valid index; it leads to a set with nothing in it.
  EXPECT_EQ(s->name_sets(s->segments(4).name_set_index()).names_size(), 0);
}

TEST_F(SnaptileQueryTest, LocalizedNames) {
  auto localized = controller_->GetLocalizedSnaptile("de", "DE", kX, kY, kDataset);
  ASSERT_TRUE(localized.ok());
  ASSERT_NE(*localized, nullptr);
  const wendric::Snaptile& s = **localized;
  ASSERT_EQ(s.segments(0).formatted_names_size(), 1);
  EXPECT_EQ(s.segments(0).formatted_names(0).text(), "Hauptstraße");
  ASSERT_EQ(s.segments(4).formatted_names_size(), 1);
  // A segment without any name gets a text in the requested language instead of an empty list.
  EXPECT_EQ(s.segments(4).formatted_names(0).text(), "Unbekannte Straße");
  // No cell, no snaptile.
  auto none = controller_->GetLocalizedSnaptile("de", "DE", 5000, 5000, kDataset);
  ASSERT_TRUE(none.ok());
  EXPECT_EQ(*none, nullptr);
}

// A snaptile of two segments on one shared segment, as stored by intake.
wendric::Snaptile StoredSnaptile() {
  wendric::Snaptile s;
  s.mutable_header()->mutable_id()->set_x(9);
  s.mutable_header()->mutable_id()->set_y(4);
  s.mutable_header()->set_level(10);
  s.mutable_header()->set_coverage_level(10);
  s.add_cost_models()->set_enum_1(wendric::SnaptileCostModel::COST_MODEL_0);
  s.add_countries()->set_country_code("FR");
  s.add_shared_segments()->set_country_index(0);
  wendric::SnaptileName* named = s.add_name_sets()->add_names();
  named->set_string_1("Rue de la Paix");
  named->add_string_2("fr");
  wendric::SnaptileName* hidden = s.add_name_sets()->add_names();
  hidden->set_string_1("Chemin");
  hidden->add_string_2("fr");
  hidden->set_int32_4(0);  // takes no part in localization
  // Segments 0 and 1 use the named set and must come out alike after localization; segment 2 has
  // only the hidden name and so falls back to the text for an unknown road.
  for (int set : {0, 0, 1}) {
    wendric::SnaptileSegment* segment = s.add_segments();
    segment->set_shared_segment_index(0);
    segment->set_name_set_index(set);
  }
  return s;
}

TEST_F(SnaptileQueryTest, AStoredSnaptileComesBackByteForByte) {
  const wendric::Snaptile stored = StoredSnaptile();
  const wendric::RoutileDatasetMetadata metadata = RoutileMetadata(8);
  // The snaptile arrives before the metadata of its dataset, in a tile of another payload type,
  // and both must be accepted.
  ASSERT_TRUE(controller_->AddRoadGraphTile(SnaptileTile(&stored, nullptr), 8, 0).ok());
  ASSERT_TRUE(controller_->AddRoadGraphTile(RoutilesTile(nullptr, &metadata), 8, 0).ok());
  // 9 * 32 = 288.
  auto s = controller_->GetSnaptile(290, kY, 8);
  ASSERT_TRUE(s.ok()) << s.status().logged_code();
  ASSERT_NE(*s, nullptr);
  EXPECT_EQ((*s)->SerializeAsString(), stored.SerializeAsString());

  auto localized = controller_->GetLocalizedSnaptile("fr", "FR", 290, kY, 8);
  ASSERT_TRUE(localized.ok());
  const wendric::Snaptile& l = **localized;
  ASSERT_EQ(l.segments(0).formatted_names_size(), 1);
  EXPECT_EQ(l.segments(0).formatted_names(0).text(), "Rue de la Paix");
  EXPECT_EQ(l.segments(1).SerializeAsString(), l.segments(0).SerializeAsString());
  ASSERT_EQ(l.segments(2).formatted_names_size(), 1);
  EXPECT_EQ(l.segments(2).formatted_names(0).text(), "Route inconnue");
}

TEST(LocalizeSnaptileNamesTest, IndexesOutOfRangeFail) {
  OfflineLocalization localizer;
  // Each round breaks one index in a fresh snaptile, by the smallest step: 2 with two name sets,
  // -1 for the shared segment, 1 with a single country.
  for (int field : {0, 1, 2}) {
    SCOPED_TRACE(field);
    wendric::Snaptile s = StoredSnaptile();
    if (field == 0) s.mutable_segments(1)->set_name_set_index(2);
    if (field == 1) s.mutable_segments(1)->set_shared_segment_index(-1);
    if (field == 2) s.mutable_shared_segments(0)->set_country_index(1);
    ExpectStatus(LocalizeSnaptileNames(&localizer, &s), 2, 0);
  }
}

TEST_F(SnaptileQueryTest, Metadata) {
  // Known by routile metadata only: converted.
  auto converted = controller_->GetSnaptileMetadata(kDataset);
  ASSERT_TRUE(converted.ok());
  EXPECT_EQ((*converted)->dataset_id(), kDataset);
  EXPECT_EQ((*converted)->tiling_metadata().level(), 10);
  EXPECT_FALSE((*converted)->tiling_metadata().has_int32_11());
  // Snaptile metadata: as given.
  wendric::SnaptileDatasetMetadata given;
  given.set_dataset_id(8);
  // Level 11 differs from the 10 of the converted metadata, so a converted or default answer could
  // not pass for the given one.
  given.mutable_tiling_metadata()->set_level(11);
  given.mutable_tiling_metadata()->set_int32_11(4);
  ASSERT_TRUE(controller_->AddRoadGraphTile(SnaptileTile(nullptr, &given), 8, 0).ok());
  auto as_given = controller_->GetSnaptileMetadata(8);
  ASSERT_TRUE(as_given.ok());
  EXPECT_EQ((*as_given)->SerializeAsString(), given.SerializeAsString());
  ExpectStatus(controller_->GetSnaptileMetadata(12345).status(), 5, 0);
}

TEST(SnaptileMetadataTest, ADatasetWithNeitherMetadataFails) {
  TestRoots roots;
  {
    // The inner scope lets go of this store before the controller opens the same roots.
    std::shared_ptr<RoutingDB> store;
    ASSERT_TRUE(RoutingDB::Open(roots.first(), roots.second(), &store).ok());
    RCellIndex index;
    // An entry with only an id and a grid zoom makes the dataset known but gives it no metadata.
    // It fails with code 5 like an unknown version, and only the logged code 2061 tells them
    // apart.
    DatasetEntry* bare = index.add_datasets();
    bare->set_dataset_id(9);
    bare->set_grid_zoom(10);
    ASSERT_TRUE(store->WriteSuperblocksAndIndex(&index).ok());
  }
  auto controller = roots.NewRerouting();
  ASSERT_NE(controller, nullptr);
  ASSERT_TRUE(controller->BeginRoadGraphTileWork().ok());
  ExpectStatus(controller->GetSnaptileMetadata(9).status(), 5, 2061);
  EXPECT_TRUE(controller->EndRoadGraphTileWork().ok());
}

TEST(RoutileMetadataConversionTest, FieldsThatArePresent) {
  wendric::RoutileDatasetMetadata routile = RoutileMetadata(7);
  wendric::SnaptileDatasetMetadata out;
  ConvertRoutileMetadata(routile, &out);
  EXPECT_EQ(out.dataset_id(), 7);
  EXPECT_EQ(out.tiling_metadata().level(), 10);
  EXPECT_EQ(out.tiling_metadata().int32_11(), 3);
  wendric::SnaptileDatasetMetadata empty;
  ConvertRoutileMetadata(wendric::RoutileDatasetMetadata(), &empty);
  // Fields missing from the input must stay missing, not turn into zeros.
  EXPECT_FALSE(empty.has_dataset_id());
  EXPECT_FALSE(empty.has_tiling_metadata());
}

TEST_F(SnaptileQueryTest, TileWorkPeriods) {
  std::vector<int32_t> versions;
  // A nested period ends without giving up the store.
  ASSERT_TRUE(controller_->BeginRoadGraphTileWork().ok());
  ASSERT_TRUE(controller_->EndRoadGraphTileWork().ok());
  EXPECT_TRUE(controller_->GetAvailableVersionsForSnaptile(kX, kY, &versions).ok());
  ASSERT_TRUE(controller_->EndRoadGraphTileWork().ok());
  // Outside every period.
  ExpectStatus(controller_->GetAvailableVersionsForSnaptile(kX, kY, &versions), 2, 0);
  ExpectStatus(controller_->GetSnaptile(kX, kY, kDataset).status(), 2, 0);
  ExpectStatus(controller_->GetLocalizedSnaptile("de", "DE", kX, kY, kDataset).status(), 2, 0);
  ExpectStatus(controller_->GetSnaptileMetadata(kDataset).status(), 2, 0);
  // An unbalanced end changes nothing: the next period still commits.
  ExpectStatus(controller_->EndRoadGraphTileWork(), 2, 0);
  const wendric::RoutilesForCell cell = testing_support::RoutilesCell(20, 4, 1);
  ASSERT_TRUE(controller_->BeginRoadGraphTileWork().ok());
  ASSERT_TRUE(controller_->AddRoadGraphTile(RoutilesTile(&cell, nullptr), kDataset, 0).ok());
  ASSERT_TRUE(controller_->EndRoadGraphTileWork().ok());
  // With the controller gone, the store opened next shows what was written to disk, not what a
  // live controller holds.
  controller_.reset();
  auto store = roots_.OpenStore();
  EXPECT_NE(testing_support::FindEntry(store.get(), testing_support::Key(20, 4, kDataset, 1)),
            nullptr);
}

}  // namespace
}  // namespace routing
}  // namespace carmo_vzd_offline
