#include "offline/routing/controller/snaptile_builder.h"

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "offline/routing/describer/parsed_name.h"
#include "offline/routing/describer/road_name_formatter.h"
#include "offline/routing/describer/step_name_sets.h"
#include "offline/routing/store/rgraph.h"

namespace carmo_vzd_offline {
namespace routing {

using common::kUnknown;
using common::Status;

namespace {

Status Failure() { return Status(kUnknown, 0); }

// The last block the header's first region lists must be there, and its
// slices must load.
bool IsComplete(RCell* cell) {
  const RCellHeader& h = cell->header();
  const int n = h.region_3().block_start_size();
  if (n == 0) return true;
  if (cell->nodes().block_count() < static_cast<uint32_t>(n)) return false;
  if (h.slices_size() == 0) return true;
  return cell->graph()->GetSlice(cell, 0, 0) != nullptr;
}

void WriteHeader(RCell* cell, const DatasetEntry& entry, wendric::Snaptile* out) {
  wendric::SnaptileHeader* header = out->mutable_header();
  header->mutable_id()->set_x(CellX(cell->id()));
  header->mutable_id()->set_y(CellY(cell->id()));
  header->set_level(entry.grid_zoom());
  header->set_local_node_count(cell->header().routile_cell_header().local_node_count());
  header->set_coverage_level(cell->GetLevel());
}

void WriteCountries(RCell* cell, wendric::Snaptile* out) {
  for (const wendric::RoutileCountry& c : cell->GetSmallData().countries()) {
    wendric::SnaptileCountry* country = out->add_countries();
    country->set_country_code(c.country_code());
    if (c.has_bool_3()) country->set_bool_3(c.bool_3());
    if (c.has_bool_4()) country->set_bool_4(c.bool_4());
  }
}

void WriteExternalRefs(RCell* cell, const DatasetEntry& entry, wendric::Snaptile* out) {
  const int64_t side = int64_t{1} << entry.grid_zoom();
  LazyBlockTable& refs = cell->external_refs();
  for (uint32_t i = 0; i < refs.record_count(); ++i) {
    const auto* r = static_cast<const ExternalRefRecord*>(refs.Get(i));
    if (r == nullptr) return;  // the graph keeps the failure
    wendric::SnaptileExternalRef* ref = out->add_external_refs();
    ref->set_node_index(static_cast<int32_t>(r->node_index));
    int64_t x = (CellX(cell->id()) + int64_t{r->dx}) % side;
    if (x < 0) x += side;
    const int64_t y = CellY(cell->id()) + int64_t{r->dy};
    const bool inside = y >= 0 && y < side;
    ref->mutable_id()->set_x(inside ? static_cast<int32_t>(x) : 0);
    ref->mutable_id()->set_y(inside ? static_cast<int32_t>(y) : 0);
  }
}

}  // namespace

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
  WriteExternalRefs(cell, entry, out);
  return Status();
}

Status LocalizeSnaptileNames(wendric::Localization* localizer, wendric::Snaptile* snaptile) {
  // (name set, country) -> the first segment localized with them.
  std::map<std::pair<int, int>, int> done;
  std::vector<std::unique_ptr<wendric::ParsedName>> parsed;
  wendric::RoadNameFormatter formatter(localizer);
  for (int i = 0; i < snaptile->segments_size(); ++i) {
    wendric::SnaptileSegment* segment = snaptile->mutable_segments(i);
    const int set_index = segment->name_set_index();
    const int shared_index = segment->shared_segment_index();
    if (set_index < 0 || set_index >= snaptile->name_sets_size() || shared_index < 0 ||
        shared_index >= snaptile->shared_segments_size()) {
      return Failure();
    }
    const int country_index = snaptile->shared_segments(shared_index).country_index();
    if (country_index < 0 || country_index >= snaptile->countries_size()) return Failure();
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
      for (const std::string& tag : name.string_2()) {
        wendric::PDataName data;
        data.set_text(name.string_1());
        data.set_language(tag);
        data.set_flags((name.uint32_3() & 1) != 0 ? 33 : 1);
        parsed.push_back(std::make_unique<wendric::ParsedName>(data, country));
        wendric::InsertWithQuality(&names, parsed.back().get());
      }
    }
    wendric::NameSet chosen;
    wendric::ChooseRoadNames(names, localizer, &chosen);
    segment->mutable_formatted_names()->Clear();
    for (const wendric::RoadListEntry& entry : wendric::FormatNameEntries(formatter, chosen)) {
      segment->add_formatted_names()->set_text(entry.text);
    }
  }
  return Status();
}

void ConvertRoutileMetadata(const wendric::RoutileDatasetMetadata& routile,
                            wendric::SnaptileDatasetMetadata* out) {
  if (routile.has_dataset_id()) out->set_dataset_id(routile.dataset_id());
  if (!routile.has_tiling_metadata()) return;
  const wendric::RoutileTilingMetadata& tiling = routile.tiling_metadata();
  wendric::SnaptileTilingMetadata* snap = out->mutable_tiling_metadata();
  if (tiling.has_level()) snap->set_level(tiling.level());
  if (tiling.has_int32_11()) snap->set_int32_11(tiling.int32_11());
}

}  // namespace routing
}  // namespace carmo_vzd_offline
