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
#include "serix/io/coded_stream.h"
#include "serix/io/zero_copy_stream_impl_lite.h"

namespace carmo_vzd_offline {
namespace paint {

// Takes one serialized output group, its index and whether it is the last.
using GroupSink = std::function<common::Status(const std::string& group, int32_t index, bool last)>;

// Moves a frustum's tiles from the grouping of `input_index` into groups of
// at most `max_tiles` tiles and, when `max_bytes` is at least 1, closed after
// the tile that reaches `max_bytes` payload bytes. Groups whose payloads are
// all empty are not emitted, except the final one when nothing else was.
class FrustumRegrouper {
 public:
  FrustumRegrouper(const FrustumTileIndex* input_index, int32_t max_tiles, int32_t max_bytes,
                   GroupSink sink);
  virtual ~FrustumRegrouper() = default;

  virtual common::Status AddGroup(const char* bytes, int32_t length);
  // The tile count of every output group closed so far.
  virtual const std::vector<int32_t>& GroupTileCounts() const { return group_tile_counts_; }

 private:
  common::Status AddTile(int32_t group, int32_t position, std::string payload);
  common::Status FillEmptyGroups(int32_t from, int32_t to);
  common::Status FlushGroup();
  common::Status EmitPendingGroup();

  const FrustumTileIndex* input_index_;
  int32_t max_tiles_;
  int32_t max_bytes_;
  GroupSink sink_;
  std::unique_ptr<TileGroup> pending_;
  int32_t last_emitted_ = -1;
  int32_t last_input_group_ = -1;
  int32_t last_zoom_ = -1;
  bool finished_ = false;
  TileGroup current_;
  int32_t output_group_count_ = 0;
  int64_t current_bytes_ = 0;
  std::vector<int32_t> group_tile_counts_;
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
