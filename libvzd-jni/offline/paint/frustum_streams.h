// The two forms of a frustum and the streams between them.
//
// Download form: records of a varint length and that many bytes; the first a
// serialized OfflineTileFrustumHeader, every further one a TileGroup of the
// download grouping (fixed groups of the header's group_size tiles in each
// level), the last flagged last_group. A group without group_index follows
// the previous record's; skipped groups hold only empty tiles.
//
// Stored form: the header record unchanged, then one record per stored group
// holding data (varint compressed length, varint group length, a level-9 zlib
// stream of the TileGroup), the OfflineTileFrustumMetadata trailer and its
// length as 4 little-endian bytes. Stored groups hold at most `max tiles`
// tiles or about `max bytes` of payload and never cross a level.
//
// The stored form turns back into exactly the download form it was written
// from: the next version of a frustum arrives as a delta against that form.
#ifndef VZD_OFFLINE_PAINT_FRUSTUM_STREAMS_H_
#define VZD_OFFLINE_PAINT_FRUSTUM_STREAMS_H_

#include <stdint.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "offline/common/status.h"
#include "offline/paint/frustum_tile_index.h"
#include "offline/paint/proto/paint_protos.sx.h"
#include "offline/paint/sparse_tile_group.h"
#include "serix/io/coded_stream.h"
#include "serix/io/zero_copy_stream_impl_lite.h"

namespace carmo_vzd_offline {
namespace paint {

// Takes one serialized output group, its index and whether it is the last.
using GroupSink = std::function<common::Status(const std::string& group, int32_t index, bool last)>;

// `groups` consecutive output groups of `tiles` tiles each.
struct TileCountRun {
  int32_t tiles;
  int32_t groups;
  bool operator==(const TileCountRun& o) const { return tiles == o.tiles && groups == o.groups; }
};

// Moves a frustum's tiles from the grouping of `input_index` into groups of
// at most `max_tiles` tiles and, when `max_bytes` is at least 1, closed after
// the tile that reaches `max_bytes` payload bytes. Groups whose payloads are
// all empty are not emitted, except the final one when nothing else was.
//
// The empty tiles of missing input groups are placed as runs: whole output
// groups of them are counted, not built, so the work and memory follow the
// input's groups and payloads and the output groups that hold them.
class FrustumRegrouper {
 public:
  FrustumRegrouper(const FrustumTileIndex* input_index, int32_t max_tiles, int32_t max_bytes,
                   GroupSink sink);
  virtual ~FrustumRegrouper() = default;

  virtual common::Status AddGroup(const char* bytes, int32_t length);
  // The tile count of every output group closed so far, equal counts of
  // neighbouring groups as one run.
  virtual const std::vector<TileCountRun>& GroupTileCounts() const { return group_tile_counts_; }

 private:
  common::Status AddTile(int32_t group, int32_t position, std::string payload);
  // Places the empty tiles of input groups [from, to).
  common::Status FillEmptyGroups(int32_t from, int32_t to);
  // Places `count` empty tiles of one zoom, as that many AddTile calls would.
  common::Status PlaceEmptyTiles(int32_t zoom, int32_t count);
  bool CurrentGroupIsClosed(int32_t zoom) const;
  common::Status FlushGroup();
  // `count` flushes of groups of `tiles` empty tiles.
  void FlushEmptyGroups(int32_t tiles, int32_t count);
  void CountGroups(int32_t tiles, int32_t count);
  common::Status EmitPendingGroup(bool last);

  const FrustumTileIndex* input_index_;
  int32_t max_tiles_;  // at least 1: a limit below that closes every group after one tile
  int32_t max_bytes_;
  GroupSink sink_;
  bool has_pending_ = false;
  SparseTileGroup pending_;
  int32_t pending_index_ = 0;
  int32_t last_emitted_ = -1;
  int32_t last_input_group_ = -1;
  int32_t last_zoom_ = -1;
  bool finished_ = false;
  SparseTileGroup current_;
  int32_t output_group_count_ = 0;
  int64_t current_bytes_ = 0;
  std::vector<TileCountRun> group_tile_counts_;
};

class FrustumRegrouperFactory {
 public:
  virtual ~FrustumRegrouperFactory() = default;
  virtual std::unique_ptr<FrustumRegrouper> CreateRegrouper(const FrustumTileIndex* index,
                                                            int32_t max_tiles, int32_t max_bytes,
                                                            GroupSink sink);
};

// Writes the stored form of the download form written into it.
class FrustumCopyingOutputStream : public zentrik::serix::io::CopyingOutputStream {
 public:
  // The trailer lists every stored group, written or not, so a frustum whose
  // levels cut into more groups of `max tiles` than this is refused at its
  // header, before any tile is placed. The frustum database's 400 tiles a
  // group never reach it (2^22 tiles make 10,486 groups and a group per
  // level); groups beyond the fewest follow from payload bytes alone.
  static constexpr int64_t kMaxStoredGroups = int64_t{1} << 16;

  FrustumCopyingOutputStream(FrustumRegrouperFactory* factory, uint32_t max_tiles,
                             uint32_t max_bytes, zentrik::serix::io::ZeroCopyOutputStream* output);
  ~FrustumCopyingOutputStream() override;

  bool Write(const void* data, int size) override;
  common::Status ProcessFrustumHeader(const std::string& header);

  // The first error met, OK while there is none.
  const common::Status& status() const { return status_; }
  bool finished() const { return finished_; }
  // False when the coded output failed; then releases it, which hands the
  // unfilled buffer space back to the output.
  bool ReleaseOutput();

 private:
  common::Status Step(const void* data, int size);
  common::Status WriteStoredGroup(const std::string& group, int32_t index, bool last);

  FrustumRegrouperFactory* factory_;
  uint32_t max_tiles_;
  uint32_t max_bytes_;
  zentrik::serix::io::ZeroCopyOutputStream* output_;
  std::unique_ptr<zentrik::serix::io::CodedOutputStream> coded_;
  OfflineTileFrustumMetadata metadata_;
  std::string pending_input_;
  bool header_seen_ = false;
  bool finished_ = false;
  std::unique_ptr<FrustumTileIndex> index_;
  std::unique_ptr<FrustumRegrouper> regrouper_;
  common::Status status_;
};

// The zero-copy face of FrustumCopyingOutputStream.
class FrustumOutputStream : public zentrik::serix::io::ZeroCopyOutputStream {
 public:
  FrustumOutputStream(FrustumRegrouperFactory* factory, uint32_t max_tiles, uint32_t max_bytes,
                      zentrik::serix::io::ZeroCopyOutputStream* output);

  bool Next(void** data, int* size) override { return adaptor_.Next(data, size); }
  void BackUp(int count) override { adaptor_.BackUp(count); }
  int64_t ByteCount() const override { return adaptor_.ByteCount(); }

  // Writes everything buffered through to the output.
  bool FlushFrustum();
  // The last group and the trailer have been written.
  bool Finished() const { return copying_.finished(); }
  const common::Status& status() const { return copying_.status(); }

 private:
  FrustumCopyingOutputStream copying_;
  zentrik::serix::io::CopyingOutputStreamAdaptor adaptor_;
};

// Reads a stored frustum file (plain bytes) from its start and yields the
// download form it was written from; stops before the trailer.
class FrustumInputStream : public zentrik::serix::io::CopyingInputStream {
 public:
  FrustumInputStream(FrustumRegrouperFactory* factory, const OfflineTileFrustumMetadata& metadata,
                     zentrik::serix::io::ZeroCopyInputStream* source);
  ~FrustumInputStream() override;

  // Bytes copied, 0 at the end, -1 on an error.
  int Read(void* buffer, int size) override;
  const common::Status& status() const { return status_; }

 private:
  common::Status Fill();

  std::unique_ptr<FrustumTileIndex> index_;
  std::unique_ptr<FrustumRegrouper> regrouper_;
  std::unique_ptr<zentrik::serix::io::CodedInputStream> coded_;
  std::string buffer_;
  int32_t position_ = 0;
  bool header_read_ = false;
  bool end_reached_ = false;
  common::Status status_;
};

}  // namespace paint
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_PAINT_FRUSTUM_STREAMS_H_
