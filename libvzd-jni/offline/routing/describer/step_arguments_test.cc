// Cross streets and ferry destinations read from a stored road graph.
#include "offline/routing/describer/step_arguments.h"

#include <math.h>

#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "offline/routing/describer/path_geometry.h"
#include "offline/routing/search/rgraph_path.h"
#include "offline/routing/store/rgraph_segment.h"
#include "offline/routing/store/testing/test_graph.h"

namespace wendric {
namespace {

using carmo_vzd_offline::routing::E5ToRadians;
using carmo_vzd_offline::routing::GlobalRGraph;
using carmo_vzd_offline::routing::LatLngE5;
using carmo_vzd_offline::routing::PackCellId;
using carmo_vzd_offline::routing::RCell;
using carmo_vzd_offline::routing::RGraphPath;
using carmo_vzd_offline::routing::RGraphSegment;
using carmo_vzd_offline::routing::testing_support::TestBlock;
using carmo_vzd_offline::routing::testing_support::TestCellBuilder;
using carmo_vzd_offline::routing::testing_support::TestGraphStore;

constexpr int kDataset = 5;
constexpr int kAnyMode = -1;
constexpr double kPi = 3.141592653589793;
// Leaving roads run this far (1 degree), so that their angle is fine.
constexpr int kLong = 100000;

RoutileNote Named(int type, const std::string& text, uint32_t flags = 1) {
  RoutileNote n;
  n.set_type(static_cast<RoutileNote_Type>(type));
  n.mutable_name()->set_text(text);
  n.mutable_name()->set_flags(flags);
  return n;
}
RoutileNote Note(int type) {
  RoutileNote n;
  n.set_type(static_cast<RoutileNote_Type>(type));
  return n;
}
// A ferry destination record (stored type 8) with its two texts.
RoutileNote FerryRecord(const std::string& first, const std::string& second) {
  RoutileNote n = Named(8, first);
  n.mutable_second_name()->set_text(second);
  return n;
}

std::vector<LatLngRadians> Radians(const std::vector<LatLngE5>& points) {
  std::vector<LatLngRadians> out;
  for (const LatLngE5& p : points) out.emplace_back(E5ToRadians(p.first), E5ToRadians(p.second));
  return out;
}

// The end of a road leaving `at` at `degrees` to the right of north.
LatLngE5 Leaving(const LatLngE5& at, double degrees) {
  const double r = degrees * kPi / 180;
  return {at.first + static_cast<int>(lround(kLong * cos(r))),
          at.second + static_cast<int>(lround(kLong * sin(r)))};
}

// The same end moved east by the fewest steps (at most 40) that make the
// turn from `arriving` at least `degrees`.
LatLngE5 LeavingAtLeast(const LatLngE5& at, double degrees, const std::vector<LatLngE5>& arriving) {
  LatLngE5 end = Leaving(at, degrees);
  end.second -= 20;
  for (int step = 0; step < 40; ++step, ++end.second) {
    if (fabs(TurnAngleDegrees(Radians(arriving), Radians({at, end}))) >= degrees) break;
  }
  return end;
}

// Roads of one cell: `Road` adds a segment on its own polyline with its
// names (type-1 notes) and other notes.
class GraphBuilder {
 public:
  explicit GraphBuilder(TestBlock* block) : block_(block) {}
  int Road(const std::vector<LatLngE5>& points, const std::vector<RoutileNote>& notes) {
    const int s = block_->AddSegment(block_->AddPolyline(points));
    std::vector<int> names;
    std::vector<int> others;
    for (const RoutileNote& n : notes) {
      (n.type() == 1 ? names : others).push_back(block_->AddNote(n));
    }
    block_->SetNoteSets(s, names.empty() ? -1 : NoteSet(names), -1,
                        others.empty() ? -1 : NoteSet(others));
    return s;
  }
  void Arc(int from, int to) { block_->AddArc(from, to, true); }

 private:
  int NoteSet(const std::vector<int>& notes) {
    int set = -1;
    switch (notes.size()) {
      case 1:
        set = block_->AddNoteSet({notes[0]});
        break;
      case 2:
        set = block_->AddNoteSet({notes[0], notes[1]});
        break;
      default:
        set = block_->AddNoteSet({notes[0], notes[1], notes[2]});
    }
    return set;
  }
  TestBlock* block_;
};

// Junctions at the equator, 3 degrees apart: a road "Main" arrives from the
// south and the roads of the case leave in the order given. Then a chain
// northward for the search ahead, and three ferry pieces.
class StepArgumentsTest : public ::testing::Test {
 protected:
  struct Leave {
    double degrees;  // to the right of straight ahead; negative: left
    std::vector<RoutileNote> notes;
    bool at_least = false;  // the turn is at least `degrees`, by the finest step
  };
  int Junction(const std::vector<Leave>& leaving) {
    const LatLngE5 at = {0, 300000 * junctions_++};
    const std::vector<LatLngE5> arriving = {{at.first - 1000, at.second}, at};
    const int s = graph_.Road(arriving, {Named(1, "Main")});
    for (const Leave& l : leaving) {
      LatLngE5 end =
          l.at_least ? LeavingAtLeast(at, fabs(l.degrees), arriving) : Leaving(at, fabs(l.degrees));
      if (l.degrees < 0) end.second = 2 * at.second - end.second;
      graph_.Arc(s, graph_.Road({at, end}, l.notes));
    }
    return s;
  }

  void SetUp() override {
    ASSERT_TRUE(store_.AddDataset(kDataset, 10, 1).ok());
    TestCellBuilder cell(3, 4, 10, 64);
    TestBlock& block = cell.Block(0);
    graph_ = GraphBuilder(&block);
    ten_ = Junction({{10.0, {Named(1, "Ten")}, true}});
    near_ = Junction({{9.9, {Named(1, "Near")}}, {-9.9, {Named(1, "Near Left")}}});
    eighty_first_ = Junction({{80, {Named(1, "Eighty")}}, {100, {Named(1, "Hundred")}}});
    hundred_first_ = Junction({{100, {Named(1, "Hundred")}}, {80, {Named(1, "Eighty")}}});
    same_ = Junction({{80, {Named(1, "Eighty")}}, {80, {Named(1, "Other Eighty")}}});
    skipped_ = Junction({{90, {Named(1, "Ferry Rd"), Note(6)}},
                         {90, {Named(1, "Shuttle"), Note(7)}},
                         {90, {Named(1, "Main")}},
                         {90, {Named(1, "Main"), Named(1, "Alt", 2)}},
                         {90, {}}});
    cut_ = Junction({{-90, {Named(1, "Main"), Named(1, "Cross")}}});

    // The chain: t0 of 100 m, then c1 to c6 of 1.1 km each; a cross street
    // leaves the end of t0 and of c6.
    const int lng = 300000 * junctions_;
    std::vector<LatLngE5> ends = {{-90, lng}, {0, lng}};
    for (int i = 1; i <= 6; ++i) ends.push_back({1000 * i, lng});
    for (size_t i = 0; i + 1 < ends.size(); ++i) {
      chain_.push_back(graph_.Road({ends[i], ends[i + 1]}, {Named(1, "Main")}));
      if (i > 0) graph_.Arc(chain_[i - 1], chain_[i]);
    }
    const int skipped = graph_.Road({ends[1], {0, lng + kLong}}, {Named(1, "Skipped St")});
    const int sixth = graph_.Road({ends[7], {7000, lng - kLong}}, {Named(1, "Sixth St")});
    graph_.Arc(chain_[0], skipped);
    graph_.Arc(chain_[6], sixth);

    // Ferry pieces: before (record "Seattle"), the crossing, after, and
    // three ways the piece after may end.
    const int fl = lng + 300000;
    ferry_before_ = graph_.Road({{0, fl}, {100, fl}}, {FerryRecord("Seattle", "")});
    ferry_ = graph_.Road({{100, fl}, {200, fl}}, {Note(6)});
    ferry_to_ = graph_.Road({{200, fl}, {300, fl}}, {FerryRecord("Bremerton", "Ignored")});
    ferry_back_ = graph_.Road({{200, fl}, {300, fl + 1}}, {FerryRecord("Seattle", "")});
    ferry_second_ = graph_.Road({{200, fl}, {300, fl + 2}}, {FerryRecord("", "Kingston")});
    ferry_none_ = graph_.Road({{200, fl}, {300, fl + 3}}, {Named(1, "Pier Rd")});

    ASSERT_TRUE(store_.AddCell(kDataset, cell.Finish(), 1).ok());
    ASSERT_TRUE(store_.Commit().ok());
    graph_read_ = store_.NewGraph();
    uint32_t slot;
    ASSERT_TRUE(graph_read_->RegisterDataset(kDataset, &slot).ok());
    cell_ = graph_read_->GetCell(PackCellId(0, 3, 4));
    ASSERT_NE(cell_, nullptr);
  }

  RGraphSegment Seg(int i) { return RGraphSegment(cell_, static_cast<uint32_t>(i)); }
  // The chosen names of the cross street at the end of segment s, or "none".
  std::string CrossStreet(int s) {
    SegmentNameSet out;
    if (!FindCrossStreet(kAnyMode, Seg(s), &cache_, &out)) return "none";
    return Texts(out);
  }
  static std::string Texts(const SegmentNameSet& set) {
    std::string out;
    for (const ParsedName* n : set.names_) out += (out.empty() ? "" : ",") + n->text_;
    return out;
  }
  RGraphPath PathOf(const std::vector<int>& segments, double start = 0, double end = 1) {
    RGraphPath path;
    for (int s : segments) path.Append(Seg(s));
    path.set_fractions(start, end);
    return path;
  }

  TestGraphStore store_;
  GraphBuilder graph_{nullptr};
  std::unique_ptr<GlobalRGraph> graph_read_;
  RCell* cell_ = nullptr;
  NameCache cache_;
  int junctions_ = 0;
  int ten_, near_, eighty_first_, hundred_first_, same_, skipped_, cut_;
  std::vector<int> chain_;
  int ferry_before_, ferry_, ferry_to_, ferry_back_, ferry_second_, ferry_none_;
};

TEST_F(StepArgumentsTest, TheFixtureAngles) {
  // the fixture's roads leave at what their names say
  const auto angle = [&](int s, int b) { return fabs(TurnAngleBetweenSegments(Seg(s), Seg(b))); };
  EXPECT_GE(angle(ten_, ten_ + 1), 10.0);
  EXPECT_LT(angle(ten_, ten_ + 1), 10.001);
  for (int b : {near_ + 1, near_ + 2}) {
    EXPECT_GT(angle(near_, b), 9.89);
    EXPECT_LT(angle(near_, b), 9.91);
  }
  EXPECT_NEAR(80, angle(eighty_first_, eighty_first_ + 1), 0.001);
  EXPECT_NEAR(100, angle(eighty_first_, eighty_first_ + 2), 0.001);
  // both are 10 away from a right angle, up to rounding; two roads on one
  // line tie exactly
  for (int s : {eighty_first_, hundred_first_}) {
    EXPECT_NEAR(fabs(90 - angle(s, s + 1)), fabs(90 - angle(s, s + 2)), 1e-9);
  }
  EXPECT_EQ(angle(same_, same_ + 1), angle(same_, same_ + 2));
}

TEST_F(StepArgumentsTest, FindCrossStreet) {
  struct Row {
    const char* label;
    int segment;
    const char* names;
  };
  const Row rows[] = {
      {"10.0 degrees is a crossing", ten_, "Ten"},
      {"9.9 degrees either way is not", near_, "none"},
      {"80 listed before 100", eighty_first_, "Eighty"},
      {"100 listed before 80", hundred_first_, "Hundred"},
      {"equal angles: the first", same_, "Eighty"},
      {"ferry, car transport, own names, unnamed", skipped_, "none"},
      {"cut down to the names the road lacks", cut_, "Cross"},
  };
  for (const Row& r : rows) EXPECT_EQ(r.names, CrossStreet(r.segment)) << r.label;
  // nothing found leaves the output as it was
  SegmentNameSet kept;
  kept.max_quality_ = 7;
  EXPECT_FALSE(FindCrossStreet(kAnyMode, Seg(skipped_), &cache_, &kept));
  EXPECT_EQ(7, kept.max_quality_);
}

TEST_F(StepArgumentsTest, FindCrossStreetAhead) {
  // t0 is 100 m long: a start fraction of 0.991 leaves 0.9 m of it
  struct Row {
    const char* label;
    double start;
    int first;
    int end;
    const char* names;
  };
  const Row rows[] = {
      {"a first segment touched for 0.9 m is passed over; five tried", 0.991, 0, 7, "none"},
      {"2 m of the first segment count", 0.98, 0, 7, "Skipped St"},
      {"the sixth segment is reached from the second", 0, 2, 7, "Sixth St"},
      {"never at or beyond the end", 0, 2, 6, "none"},
      {"an empty group", 0, 3, 3, "none"},
  };
  for (const Row& r : rows) {
    RGraphPath path = PathOf(chain_, r.start);
    SegmentNameSet out;
    const bool found = FindCrossStreetAhead(kAnyMode, &path, r.first, r.end, &cache_, &out);
    EXPECT_EQ(r.names, found ? Texts(out) : "none") << r.label;
  }
  RGraphPath path = PathOf(chain_);
  SegmentNameSet out;
  ASSERT_TRUE(FindCrossStreetAtEnd(kAnyMode, &path, 7, &cache_, &out));
  EXPECT_EQ("Sixth St", Texts(out));
  EXPECT_FALSE(FindCrossStreetAtEnd(kAnyMode, &path, 0, &cache_, &out));
  EXPECT_FALSE(FindCrossStreetAtEnd(kAnyMode, &path, 8, &cache_, &out));
}

TEST_F(StepArgumentsTest, FerryDestination) {
  EXPECT_EQ("Seattle", FerryRecordText(Seg(ferry_before_)));
  EXPECT_EQ("Kingston", FerryRecordText(Seg(ferry_second_)));
  EXPECT_EQ("", FerryRecordText(Seg(ferry_)));
  EXPECT_EQ("", FerryRecordText(Seg(ferry_none_)));
  struct Row {
    const char* label;
    std::vector<int> path;
    int first;
    int end;
    const char* destination;
  };
  const Row rows[] = {
      {"the record after", {ferry_before_, ferry_, ferry_to_}, 1, 2, "Bremerton"},
      {"back where it came from", {ferry_before_, ferry_, ferry_back_}, 1, 2, ""},
      {"the second text", {ferry_before_, ferry_, ferry_second_}, 1, 2, "Kingston"},
      {"no record after", {ferry_before_, ferry_, ferry_none_}, 1, 2, ""},
      {"the path starts on the ferry", {ferry_, ferry_back_}, 0, 1, "Seattle"},
      {"the path ends on the ferry", {ferry_before_, ferry_}, 1, 2, ""},
  };
  for (const Row& r : rows) {
    RGraphPath path = PathOf(r.path);
    EXPECT_EQ(r.destination, FerryDestinationText(&path, r.first, r.end)) << r.label;
  }
}

}  // namespace
}  // namespace wendric
