// Conversion of one downloaded cell (its routiles, or a snaptile) into the
// stored form: an RCellHeader plus compressed, encrypted slices appended to
// the cell's two data files.
//
// A cell's tables are written block by block; the blocks of one group of
// tables and one block index form one slice. Group A (arc dictionary,
// external references, arcs, nodes) goes to file 1 for the leading blocks
// the cell header names, group B (small data and notes, note sets, segments,
// polylines, countries, feature ids, raw bytes) to file 0.
#ifndef VZD_OFFLINE_ROUTING_STORE_RCELL_CONVERTER_H_
#define VZD_OFFLINE_ROUTING_STORE_RCELL_CONVERTER_H_

#include <string>
#include <vector>

#include "offline/common/status.h"
#include "offline/routing/proto/routing_protos.sx.h"
#include "offline/routing/store/data_sink.h"
#include "wendric/offline/client/proto/routile_snaptile.sx.h"
#include "wendric/offline/client/proto/routile_tiles.sx.h"

namespace carmo_vzd_offline {
namespace routing {

// How the two roots relate: one directory (per-file CTR keys, CRC-32 on
// plain slices) or two (a GCM key per slice).
enum RootsRelation : int { kSameRoot = 1, kSeparateRoots = 2 };

// The tables of a cell. Kind 11 does not exist.
enum TableKind : int {
  kArcDictionaryTable = 0,
  kExternalRefTable = 1,
  kArcTable = 2,
  kNodeTable = 3,
  kNoteByteTable = 4,
  kPolylineGroupTable = 5,
  kNoteListTable = 6,
  kSegmentTable = 7,
  kPolylineCountryTable = 8,
  kFeatureIdTable = 9,
  kRawBytesTable = 10,
  kSnaptileTable = 12,
};
constexpr int kTableKindCount = 13;

// The header field that describes the table, null for a kind that does not
// exist.
MemoryRegionProto* MutableTableRegion(RCellHeader* header, int kind);
const MemoryRegionProto* TableRegion(const RCellHeader& header, int kind);
// The unit the reader counts records in: 1, 4 or 16 bytes; -1 for no table.
int TableRecordSize(int kind);
// Kinds whose blocks carry their record count in field 4.
bool TableHasExplicitCount(int kind);

// The most blocks per table a cell may have.
constexpr int kMaxBlockCount = 1 << 16;
// Slices below this are stored as they are.
constexpr double kMinCompressedSliceSize = 500 / 0.95;

// `sinks[i]` appends to the file of `ids[i]`.
Status BuildRCell(const wendric::RoutilesForCell& routiles, int block_count, int roots_relation,
                  const std::vector<std::string>& ids, const std::vector<bool>& read_ahead,
                  const std::vector<DataSink*>& sinks, RCellHeader* header);
Status BuildSnaptileRCell(const wendric::Snaptile& snaptile, int roots_relation,
                          const std::vector<std::string>& ids,
                          const std::vector<bool>& read_ahead,
                          const std::vector<DataSink*>& sinks, RCellHeader* header);

}  // namespace routing
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_ROUTING_STORE_RCELL_CONVERTER_H_
