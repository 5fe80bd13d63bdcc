/*
 * Turns a loaded road-graph cell into a snaptile, either by parsing the one stored in the cell's
 * header or by walking the cell's tables, and later fills in localized road names. The parts refer
 * to each other by index: a segment points to a shared segment and a name set, and a shared
 * segment points to a country. Countries and shared segments are therefore written before
 * segments, in table order. The writers return no status; a record or block that does not load
 * ends that writer's loop. Localization is a separate pass over a built snaptile and needs those
 * indexes to be in range.
 */
#include "offline/routing/controller/snaptile_builder.h"

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "offline/routing/describer/parsed_name.h"
#include "offline/routing/describer/road_name_formatter.h"
#include "offline/routing/describer/step_name_sets.h"
#include "offline/routing/search/routing_cost_model.h"
#include "offline/routing/store/rgraph.h"
#include "offline/routing/store/rgraph_arcs.h"
#include "offline/routing/store/rgraph_notes.h"
#include "offline/routing/store/rgraph_segment.h"

namespace carmo_vzd_offline {
namespace routing {

using common::kUnknown;
using common::Status;

namespace {

// The one failure status of this file: code 2 with logged code 0, without saying which check
// failed.
Status Failure() { return Status(kUnknown, 0); }

// The node table must hold the last block the header's first region lists,
// and with slices to read, that block must load.
bool IsComplete(RCell* cell) {
  // With 3 block starts in the region, the last block is 2, so the node table needs at least 3
  // blocks. A cell that lists no blocks counts as complete. Loading the last block is tried when
  // the header has slices.
  const RCellHeader& h = cell->header();
  const int n = h.region_3().block_start_size();
  if (n == 0) return true;
  const uint32_t last = static_cast<uint32_t>(n - 1);
  if (cell->nodes().block_count() <= last) return false;
  return h.slices_size() == 0 || cell->nodes().GetBlock(last) != nullptr;
}

// The position comes from the cell's id, but the two levels have different sources: the grid level
// is the dataset's zoom and the coverage level is the cell's own.
void WriteHeader(RCell* cell, const DatasetEntry& entry, wendric::Snaptile* out) {
  wendric::SnaptileHeader* header = out->mutable_header();
  header->mutable_id()->set_x(CellX(cell->id()));
  header->mutable_id()->set_y(CellY(cell->id()));
  header->set_level(entry.grid_zoom());
  header->set_local_node_count(cell->header().routile_cell_header().local_node_count());
  header->set_coverage_level(cell->GetLevel());
}

// Keeps the order of the cell's countries, because shared segments refer to them by position. The
// two flags are copied when present, so an unset flag stays distinct from one set to false.
void WriteCountries(RCell* cell, wendric::Snaptile* out) {
  for (const wendric::RoutileCountry& c : cell->GetSmallData().countries()) {
    wendric::SnaptileCountry* country = out->add_countries();
    country->set_country_code(c.country_code());
    if (c.has_bool_3()) country->set_bool_3(c.bool_3());
    if (c.has_bool_4()) country->set_bool_4(c.bool_4());
  }
}

void WriteExternalRefs(RCell* cell, const DatasetEntry& entry, wendric::Snaptile* out) {
  // The number of cells along one side of the grid: at zoom 10 it is 1024, with x and y running
  // from 0 to 1023.
  const int64_t side = int64_t{1} << entry.grid_zoom();
  LazyBlockTable& refs = cell->external_refs();
  for (uint32_t i = 0; i < refs.record_count(); ++i) {
    const auto* r = static_cast<const ExternalRefRecord*>(refs.Get(i));
    if (r == nullptr) return;  // the graph keeps the failure
    wendric::SnaptileExternalRef* ref = out->add_external_refs();
    ref->set_node_index(static_cast<int32_t>(r->node_index));
    // The x axis wraps around the world. At zoom 10, a cell at x = 0 with dx = -1 gives -1 % 1024
    // = -1, since C++ keeps the sign, and adding 1024 makes it 1023. The sums are done in 64 bits
    // so that they cannot overflow.
    int64_t x = (CellX(cell->id()) + int64_t{r->dx}) % side;
    if (x < 0) x += side;
    const int64_t y = CellY(cell->id()) + int64_t{r->dy};
    // The y axis does not wrap. At zoom 10, y = 1023 with dy = 1 gives 1024, which lies outside,
    // so the reference gets the id (0, 0). It is still added, because its node index is kept and
    // later references hold their places.
    const bool inside = y >= 0 && y < side;
    ref->mutable_id()->set_x(inside ? static_cast<int32_t>(x) : 0);
    ref->mutable_id()->set_y(inside ? static_cast<int32_t>(y) : 0);
  }
}


// Notes of the snaptile's own kinds, stored under these types.
constexpr int kSegmentDataNote = 100;
constexpr int kSharedValueNote = 101;
constexpr int kDirectionValuesNote = 102;
// Name flags: a quality name, a route number.
constexpr uint32_t kQualityFlags = 3;
constexpr uint32_t kRouteNumberFlag = 32;

void WriteSharedSegments(RCell* cell, wendric::Snaptile* out) {
  // Adds one shared segment for each record, in table order, so that a segment's polyline index
  // can serve directly as its shared segment index. The country index is the low four bits of the
  // first byte: 0x23 gives 3.
  LazyBlockTable& table = cell->polyline_countries();
  for (uint32_t i = 0; i < table.record_count(); ++i) {
    const uint8_t* record = table.GetRecord1(i);
    if (record == nullptr) return;  // the graph keeps the failure
    out->add_shared_segments()->set_country_index(record[0] & 15);
  }
}

void WritePolylines(RCell* cell, wendric::Snaptile* out) {
  LazyBlockTable& table = cell->polyline_groups();
  for (uint32_t b = 0; b < table.block_count(); ++b) {
    // The const is cast away because Decode works on the group inside the loaded block. It has to
    // run before ToMultiPolyline reads the points.
    auto* groups = const_cast<PolylineGroup*>(static_cast<const PolylineGroup*>(table.GetBlock(b)));
    if (groups == nullptr) return;
    for (uint32_t g = 0; g < table.block_records(b); ++g) {
      std::string points;
      std::vector<int32_t> counts;
      groups[g].Decode();
      groups[g].ToMultiPolyline(&points, &counts);
      wendric::SnaptileMultiPolyline* polyline = out->add_multi_polylines();
      polyline->set_bytes_1(points);
      for (int32_t c : counts) polyline->add_int32_2(c);
    }
  }
}

// Every arc the snapper may follow: plain arcs, never shortcuts.
void WriteArcs(RCell* cell, uint32_t node, const RoutingCostModel& costs,
               wendric::SnaptileSegment* segment) {
  RGraphArcIterator it;
  // Goes over the outgoing arcs. A record that cannot be decoded is skipped like a shortcut, and
  // the arcs after it are still written.
  for (it.Init(cell, node, kOutgoing); !it.at_end(); it.Next()) {
    ArcFields fields;
    if (!DecodeArcRecord(it.arc, it.arc_end, &fields) || fields.has_shortcut) continue;
    wendric::SnaptileArc* arc = segment->add_arcs();
    arc->set_target_node(static_cast<int32_t>(it.OtherEnd()));
    int32_t cost = 0;
    // The amount of the cost is not stored. What matters is whether the model can give one at all:
    // an arc without a cost stays in the list and is marked with 1.
    if (!costs.ArcCost(cell, fields, &cost)) arc->set_int32_5(1);
  }
}

// The values of the snaptile's own note kinds.
void ApplySegmentNotes(const RGraphSegment& segment, wendric::SnaptileSegment* out,
                       wendric::Snaptile* snaptile) {
  // Needs the segment's shared index and its reversed flag to be set already, and the shared
  // segments to be in the snaptile. The segment's own data is merged first, so it is kept even
  // when the shared index is out of range and the rest is left out.
  RGraphNoteIterator data(segment, kSegmentDataNote);
  if (!data.AtEnd()) out->mutable_segment_data()->MergeFrom(data.note().segment_data());
  const int shared = out->shared_segment_index();
  if (shared < 0 || shared >= snaptile->shared_segments_size()) return;
  wendric::SnaptileSharedSegment* s = snaptile->mutable_shared_segments(shared);
  RGraphNoteIterator value(segment, kSharedValueNote);
  if (!value.AtEnd()) s->set_int32_3(value.note().int32_16());
  RGraphNoteIterator directions(segment, kDirectionValuesNote);
  // Without a direction note the first value counts as 1, which clears the field for this
  // segment's direction. The second value is written when the note has it, and otherwise the
  // opposite direction is left as it was.
  const bool noted = !directions.AtEnd();
  const int32_t v = noted ? directions.note().int32_17() : 1;
  const bool has_w = noted && directions.note().has_int32_18();
  const int32_t w = has_w ? directions.note().int32_18() : 1;
  // 1 is the fields' default: writing it clears them.
  auto put = [](wendric::SnaptileSharedSegment* t, bool fourth, int32_t value) {
    if (fourth) {
      value == 1 ? t->clear_int32_4() : t->set_int32_4(value);
    } else {
      value == 1 ? t->clear_int32_5() : t->set_int32_5(value);
    }
  };
  // The first value belongs to the segment's own direction and the second to the opposite one. For
  // a forward segment with 3 and 5, int32_4 becomes 3 and int32_5 becomes 5; for a reversed
  // segment they change places. Two segments on one shared segment thus write to different fields.
  put(s, !out->reversed(), v);
  if (has_w) put(s, out->reversed(), w);
}

// A name set from the segment's names: its one quality name, or else the
// road-name selection.
void FillNameSet(const RGraphSegment& segment, wendric::NameCache* cache,
                 wendric::SnaptileNameSet* set) {
  bool any = false;
  // Looks for a single name with a quality flag. A second one empties the set again and ends the
  // loop, so that with two or more quality names the selection below decides, just as with none.
  for (auto it = segment.CreateNoteIterator(1, -1); it != nullptr && !it->AtEnd(); it->Next()) {
    any = true;
    const wendric::PDataName& name = it->GetName();
    if ((name.flags() & kQualityFlags) == 0) continue;
    if (set->names_size() > 0) {
      set->clear_names();
      break;
    }
    wendric::SnaptileName* n = set->add_names();
    n->set_string_1(name.text());
    n->add_string_2(name.language());
    if ((name.flags() & kRouteNumberFlag) != 0) n->set_uint32_3(1);
  }
  // A segment without any names leaves its set empty, and a set that already has its quality name
  // is finished.
  if (!any || set->names_size() > 0) return;
  const wendric::SegmentNameSet names = wendric::BuildNameSet(segment, -1, cache);
  for (const wendric::ParsedName* p : wendric::ChooseNames(names, "", wendric::kAllNames, nullptr)) {
    wendric::SnaptileName* n = set->add_names();
    n->set_string_1(p->text_);
    n->add_string_2(p->language_);
    for (const i18n_identifiers::LanguageCode* l : p->extra_languages_) {
      const std::string tag = l->ToString();
      // The name's main language was added first and is not repeated among the extra ones.
      if (tag != p->language_) n->add_string_2(tag);
    }
    if (p->is_route_number()) n->set_uint32_3(1);
  }
}

void WriteSegments(RCell* cell, wendric::Snaptile* out) {
  const RoutingCostModel costs(RoutingCostModel::kRoutingCost);
  wendric::NameCache cache;
  // Segments with the same name list key share one name set. If segments 0 and 4 both have key 12,
  // segment 0 creates the set and segment 4 just takes over its index.
  std::map<uint32_t, int> name_sets;  // name key -> index
  LazyBlockTable& table = cell->segments();
  for (uint32_t i = 0; i < table.record_count(); ++i) {
    const SegmentRecord* record = cell->Segment(i);
    if (record == nullptr) return;  // the graph keeps the failure
    wendric::SnaptileSegment* segment = out->add_segments();
    segment->set_shared_segment_index(static_cast<int32_t>(record->polyline_index));
    segment->set_reversed(record->reversed != 0);
    segment->set_has_twin(record->has_twin != 0);
    int32_t node_cost = 0;
    // The segment's index also serves as its node number in the graph, here and for its arcs. As
    // with arcs, the cost itself is dropped and a segment without one is marked.
    if (!costs.NodeCost(cell, i, &node_cost)) segment->set_int32_5(1);
    WriteArcs(cell, i, costs, segment);
    const RGraphSegment graph_segment(cell, i);
    // Comes after the shared index and the reversed flag are set above, since both are read to
    // choose where the notes go.
    ApplySegmentNotes(graph_segment, segment, out);
    const uint32_t key = record->note_list_1;
    auto known = name_sets.find(key);
    if (known != name_sets.end()) {
      segment->set_name_set_index(known->second);
      continue;
    }
    // The size is read before the set is added, so it is the index the new set will get.
    const int index = out->name_sets_size();
    name_sets[key] = index;
    FillNameSet(graph_segment, &cache, out->add_name_sets());
    segment->set_name_set_index(index);
  }
}

}  // namespace

// The cell is checked for completeness before anything is written, so an incomplete one leaves the
// output untouched. A later failure can leave it partly filled, and a caller should not use it
// after an error.
Status BuildSnaptile(RCell* cell, const DatasetEntry& entry, wendric::Snaptile* out) {
  if (!IsComplete(cell)) return Failure();
  WriteHeader(cell, entry, out);
  if (cell->header().has_stored_snaptile()) {
    const uint8_t* begin = nullptr;
    const uint8_t* end = nullptr;
    if (!cell->GetHeaderBlob(&begin, &end) || begin == nullptr) return Failure();
    if (!out->ParseFromArray(begin, static_cast<int>(end - begin))) return Failure();
    return Status();
  }
  out->add_cost_models()->set_enum_1(wendric::SnaptileCostModel::COST_MODEL_0);
  WriteCountries(cell, out);
  // Has to run before the segments are written, because their notes are stored in these entries.
  // With none present, each index would be out of range and those values would be dropped.
  WriteSharedSegments(cell, out);
  WriteSegments(cell, out);
  WriteExternalRefs(cell, entry, out);
  WritePolylines(cell, out);
  return Status();
}

Status LocalizeSnaptileNames(wendric::Localization* localizer, wendric::Snaptile* snaptile) {
  // (name set, country) -> the first segment localized with them.
  std::map<std::pair<int, int>, int> done;
  // Owns the parsed names for the whole pass. The name sets are handed plain pointers to them, so
  // they must not be freed while a set is in use.
  std::vector<std::unique_ptr<wendric::ParsedName>> parsed;
  wendric::RoadNameFormatter formatter(localizer);
  for (int i = 0; i < snaptile->segments_size(); ++i) {
    wendric::SnaptileSegment* segment = snaptile->mutable_segments(i);
    const int set_index = segment->name_set_index();
    const int shared_index = segment->shared_segment_index();
    // Both indexes are checked before use, and so is the country index taken from the shared
    // segment. A bad one stops the pass at once, and segments before it keep the names they were
    // already given.
    if (set_index < 0 || set_index >= snaptile->name_sets_size() || shared_index < 0 ||
        shared_index >= snaptile->shared_segments_size()) {
      return Failure();
    }
    const int country_index = snaptile->shared_segments(shared_index).country_index();
    if (country_index < 0 || country_index >= snaptile->countries_size()) return Failure();
    // The result depends on the name set and the country, so a repeated pair is copied. If
    // segments 3 and 7 both use set 2 in country 0, segment 7 takes the names of segment 3.
    auto earlier = done.find({set_index, country_index});
    if (earlier != done.end()) {
      segment->mutable_formatted_names()->Clear();
      segment->mutable_formatted_names()->CopyFrom(
          snaptile->segments(earlier->second).formatted_names());
      continue;
    }
    done[{set_index, country_index}] = i;
    const std::string& country = snaptile->countries(country_index).country_code();
    wendric::RoadNameSet names;
    names.regions.insert(country);
    for (const wendric::SnaptileName& name : snaptile->name_sets(set_index).names()) {
      if ((name.int32_4() & 1) == 0) continue;
      // A name with two language tags becomes two parsed names with the same text, one for each
      // language, and the selection can then choose by language.
      for (const std::string& tag : name.string_2()) {
        wendric::PDataName data;
        data.set_text(name.string_1());
        data.set_language(tag);
        // Rebuilds the flags that the parser expects: 1 is a quality bit, and 33 is that bit plus
        // the route number flag 32.
        data.set_flags((name.uint32_3() & 1) != 0 ? 33 : 1);
        parsed.push_back(std::make_unique<wendric::ParsedName>(data, country));
        wendric::InsertWithQuality(&names, parsed.back().get());
      }
    }
    wendric::NameSet chosen;
    wendric::ChooseRoadNames(names, localizer, &chosen);
    // Old names are cleared first, so running the pass again with another language replaces them
    // and does not add to them.
    segment->mutable_formatted_names()->Clear();
    for (const wendric::RoadListEntry& entry : wendric::FormatNameEntries(formatter, chosen)) {
      segment->add_formatted_names()->set_text(entry.text);
    }
  }
  return Status();
}

void ConvertRoutileMetadata(const wendric::RoutileDatasetMetadata& routile,
                            wendric::SnaptileDatasetMetadata* out) {
  // Copies just the fields that are present, so what the routile metadata leaves unset stays unset
  // here too. Without tiling metadata, none is created in the output.
  if (routile.has_dataset_id()) out->set_dataset_id(routile.dataset_id());
  if (!routile.has_tiling_metadata()) return;
  const wendric::RoutileTilingMetadata& tiling = routile.tiling_metadata();
  wendric::SnaptileTilingMetadata* snap = out->mutable_tiling_metadata();
  if (tiling.has_level()) snap->set_level(tiling.level());
  if (tiling.has_int32_11()) snap->set_int32_11(tiling.int32_11());
}

}  // namespace routing
}  // namespace carmo_vzd_offline
