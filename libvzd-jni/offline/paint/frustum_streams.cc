/*
 * Turns a download of length-prefixed tile groups into a stored form with differently sized,
 * compressed groups, and turns the stored form back. Both directions drive a FrustumRegrouper:
 * serialized groups enter through AddGroup in rising index order, and regrouped ones leave through
 * a sink. The write side collects bytes until a record is whole, takes the header first, then
 * compresses each group it is handed and ends with a trailer of offsets and tile counts. The read
 * side needs that metadata up front to know how the stored groups are cut. Errors stick: after
 * one, a stream takes or gives no more data.
 */
#include "offline/paint/frustum_streams.h"

#include <algorithm>
#include <utility>

#include "offline/common/compression/compression.h"
#include "offline/paint/file_naming.h"
#include "util/coding/varint.h"

namespace carmo_vzd_offline {
namespace paint {

using common::Status;

namespace {

// Failures share one status code and differ only in the logged code.
Status Error(int logged_code) { return Status(common::kUnknown, logged_code); }

}  // namespace

// ---------------------------------------------------------------- regrouper

FrustumRegrouper::FrustumRegrouper(const FrustumTileIndex* input_index, int32_t max_tiles,
                                   int32_t max_bytes, GroupSink sink)
    : input_index_(input_index),
      max_tiles_(max_tiles < 1 ? 1 : max_tiles),
      max_bytes_(max_bytes),
      sink_(std::move(sink)) {}

// A group without an index is taken as the successor of the previous one. A gap in the indexes
// stands for groups of empty tiles, which are placed before this group's own tiles so that tiles
// stay in ordinal order. A failure can leave part of the input placed, so a regrouper cannot be
// resumed after an error.
Status FrustumRegrouper::AddGroup(const char* bytes, int32_t length) {
  if (finished_) return Error(1062);
  TileGroup group;
  if (!group.ParseFromArray(bytes, length)) return Error(1061);
  const int64_t g = group.has_group_index() ? int64_t{group.group_index()}
                                            : int64_t{last_input_group_} + 1;
  if (g <= last_input_group_) return Error(1063);
  if (g >= input_index_->GroupCount()) return Error(1064);
  const int32_t index = static_cast<int32_t>(g);
  VZD_RETURN_IF_ERROR(FillEmptyGroups(last_input_group_ + 1, index));
  if (group.tiles_size() != input_index_->GroupSize(index)) return Error(1065);
  for (int i = 0; i < group.tiles_size(); ++i) {
    VZD_RETURN_IF_ERROR(AddTile(index, i, std::move(*group.mutable_tiles(i))));
  }
  last_input_group_ = index;
  if (group.last_group()) {
    // The group marked last need not have the highest index: the groups after it are filled in as
    // empty, so the tile counts cover the whole frustum. The final output group is still open at
    // that point and must be flushed before the pending group goes out.
    finished_ = true;
    VZD_RETURN_IF_ERROR(FillEmptyGroups(index + 1, input_index_->GroupCount()));
    VZD_RETURN_IF_ERROR(FlushGroup());
    if (!has_pending_) return Error(1060);
    return EmitPendingGroup(/*last=*/true);
  }
  return Status();
}

Status FrustumRegrouper::FillEmptyGroups(int32_t from, int32_t to) {
  int32_t ordinal = input_index_->GroupStart(from);
  const int32_t end = input_index_->GroupStart(to);
  const std::vector<int32_t>& levels = input_index_->level_starts();
  while (ordinal < end) {
    // Groups never cross a level, so every ordinal of a group has a zoom.
    const int32_t k = input_index_->LevelOfOrdinal(ordinal);
    // The run is cut at the end of its level, because tiles of two zooms cannot share an output
    // group.
    const int32_t count = std::min(end, levels[k + 1]) - ordinal;
    VZD_RETURN_IF_ERROR(PlaceEmptyTiles(input_index_->ZoomOfLevel(k), count));
    ordinal += count;
  }
  return Status();
}

// Tells whether a tile of this zoom has to start a new group. It is asked before a tile is added,
// so a group can pass max_bytes_ by its final payload, and a full group stays open until another
// tile or the end comes. A group without tiles is never closed; a max_bytes_ below 1 means no byte
// limit.
bool FrustumRegrouper::CurrentGroupIsClosed(int32_t zoom) const {
  return current_.size() > 0 &&
         (zoom != last_zoom_ || current_.size() >= max_tiles_ ||
          (max_bytes_ >= 1 && current_bytes_ >= max_bytes_));
}

Status FrustumRegrouper::PlaceEmptyTiles(int32_t zoom, int32_t count) {
  while (count > 0) {
    if (CurrentGroupIsClosed(zoom)) VZD_RETURN_IF_ERROR(FlushGroup());
    // The - 1 below leaves 1 to max_tiles_ tiles for current_, since a full group is not flushed
    // until a tile follows it. With a limit of 400, a run of 4,194,303 tiles gives 4,194,302 / 400
    // = 10,485 whole groups and 303 tiles left; a run of 800 gives one group and 400 left.
    if (current_.size() == 0 && count > max_tiles_) {
      // Whole groups that the next tile of this run would close.
      const int32_t whole = (count - 1) / max_tiles_;
      FlushEmptyGroups(max_tiles_, whole);
      count -= whole * max_tiles_;
      last_zoom_ = zoom;
      continue;
    }
    const int32_t n = std::min(count, max_tiles_ - current_.size());
    current_.AddEmpty(n);
    last_zoom_ = zoom;
    count -= n;
  }
  return Status();
}

Status FrustumRegrouper::AddTile(int32_t group, int32_t position, std::string payload) {
  // Only the zoom of the tile's coordinate matters here.
  const int32_t zoom = input_index_->ZoomAt(group, position);
  if (zoom < 0) return Error(1066);
  if (CurrentGroupIsClosed(zoom)) VZD_RETURN_IF_ERROR(FlushGroup());
  // The size has to be read before the payload is moved away.
  current_bytes_ += static_cast<int64_t>(payload.size());
  current_.Add(std::move(payload));
  last_zoom_ = zoom;
  return Status();
}

// Neighbouring groups of equal size share one run, so this list grows with changes of size, not
// with the number of groups.
void FrustumRegrouper::CountGroups(int32_t tiles, int32_t count) {
  if (!group_tile_counts_.empty() && group_tile_counts_.back().tiles == tiles) {
    group_tile_counts_.back().groups += count;
  } else {
    group_tile_counts_.push_back(TileCountRun{tiles, count});
  }
}

// One group is held back because only the end of input shows which one must carry the last mark.
// Empty groups are counted but not emitted, unless no group holds data. For groups empty, data,
// empty, data, empty, group 1 replaces pending group 0, group 3 pushes out group 1, and group 3 is
// emitted as last.
Status FrustumRegrouper::FlushGroup() {
  CountGroups(current_.size(), 1);
  if (!has_pending_) {
    has_pending_ = true;
    pending_.Swap(&current_);
    pending_index_ = output_group_count_;
  } else if (!current_.AllPayloadsEmpty()) {
    if (!pending_.AllPayloadsEmpty()) VZD_RETURN_IF_ERROR(EmitPendingGroup(/*last=*/false));
    pending_.Swap(&current_);
    pending_index_ = output_group_count_;
  }
  ++output_group_count_;
  // After a swap current_ holds the former pending tiles, so it must be cleared here.
  current_.Clear();
  current_bytes_ = 0;
  return Status();
}

// Has the effect of count FlushGroup calls on groups of empty tiles, without building each one.
// current_ must hold no tiles on entry, as they would be dropped uncounted.
void FrustumRegrouper::FlushEmptyGroups(int32_t tiles, int32_t count) {
  if (count < 1) return;
  CountGroups(tiles, count);
  if (!has_pending_) {
    // The first of them becomes the pending group; the others are dropped.
    has_pending_ = true;
    pending_.Clear();
    pending_.AddEmpty(tiles);
    pending_index_ = output_group_count_;
  }
  output_group_count_ += count;
  current_.Clear();
  current_bytes_ = 0;
}

Status FrustumRegrouper::EmitPendingGroup(bool last) {
  const int32_t k = pending_index_;
  const bool follows = k == last_emitted_ + 1;  // the reader infers the index
  last_emitted_ = k;
  std::string bytes;
  // The index is written only where AddGroup could not infer it: after group 1, group 2 goes
  // without and group 3 carries its index.
  pending_.TakeSerialized(last, follows ? -1 : k, &bytes);
  return sink_(bytes, k, last);
}

// The index stays owned by the caller and must outlive the regrouper.
std::unique_ptr<FrustumRegrouper> FrustumRegrouperFactory::CreateRegrouper(
    const FrustumTileIndex* index, int32_t max_tiles, int32_t max_bytes, GroupSink sink) {
  return std::make_unique<FrustumRegrouper>(index, max_tiles, max_bytes, std::move(sink));
}

// ------------------------------------------------------------- write side

FrustumCopyingOutputStream::FrustumCopyingOutputStream(
    FrustumRegrouperFactory* factory, uint32_t max_tiles, uint32_t max_bytes,
    zentrik::serix::io::ZeroCopyOutputStream* output)
    : factory_(factory), max_tiles_(max_tiles), max_bytes_(max_bytes), output_(output) {}

FrustumCopyingOutputStream::~FrustumCopyingOutputStream() = default;

bool FrustumCopyingOutputStream::Write(const void* data, int size) {
  if (!status_.ok()) return false;
  status_ = Step(data, size);
  return status_.ok();
}

// Input may be cut anywhere, even inside a length. Whole records are consumed in the loop, and the
// rest waits in pending_input_.
Status FrustumCopyingOutputStream::Step(const void* data, int size) {
  if (coded_ == nullptr) coded_ = std::make_unique<zentrik::serix::io::CodedOutputStream>(output_);
  if (finished_) return Error(1001);
  pending_input_.append(static_cast<const char*>(data), static_cast<size_t>(size));
  size_t at = 0;
  for (;;) {
    const char* start = pending_input_.data() + at;
    const char* limit = pending_input_.data() + pending_input_.size();
    uint32_t length;
    const char* body = Varint::Parse32WithLimit(start, limit, &length);
    if (body == nullptr) {
      // Incomplete, or more than five bytes: a whole varint has at most five.
      if (limit - start >= 5) return Error(header_seen_ ? 1061 : 1067);
      break;
    }
    // The body is incomplete; nothing is consumed, and the length is parsed again on the next
    // call.
    if (static_cast<uint64_t>(limit - body) < length) break;
    if (finished_) return Error(1001);
    if (!header_seen_) {
      VZD_RETURN_IF_ERROR(ProcessFrustumHeader(std::string(body, length)));
      // The header is copied with its original length bytes, and only once it has been accepted.
      coded_->WriteRaw(start, static_cast<int>(body - start) + static_cast<int>(length));
      header_seen_ = true;
    } else {
      VZD_RETURN_IF_ERROR(regrouper_->AddGroup(body, static_cast<int32_t>(length)));
    }
    at = static_cast<size_t>(body - pending_input_.data()) + length;
  }
  if (coded_->HadError()) return Error(1002);
  pending_input_.erase(0, at);
  // Even a partial record after the last group is an error.
  if (finished_ && !pending_input_.empty()) return Error(1001);
  return Status();
}

Status FrustumCopyingOutputStream::ProcessFrustumHeader(const std::string& header) {
  OfflineTileFrustumHeader parsed;
  if (!parsed.ParseFromString(header)) return Error(1067);
  if (!parsed.has_frustum_id()) return Error(1068);
  // Geometry and grouping from outside data are checked before any use.
  if (parsed.group_size() < 1 || !FrustumTileIndex::IsSupported(parsed.frustum_id())) {
    return Error(1067);
  }
  index_ = std::make_unique<FrustumTileIndex>(parsed.frustum_id(), parsed.group_size());
  // As the regrouper reads the limit: below 1 closes every group at once.
  const int32_t limit = static_cast<int32_t>(max_tiles_);
  const int64_t per_group = limit < 1 ? 1 : limit;
  // Rounding up is done per level, as groups never span two. Levels of 1, 4 and 16 tiles with a
  // limit of 16 need 3 groups, not 21 / 16 rounded up to 2. The byte limit can only add groups, so
  // this is a lower bound, known before any group is read.
  int64_t fewest_groups = 0;
  const std::vector<int32_t>& levels = index_->level_starts();
  for (size_t k = 0; k + 1 < levels.size(); ++k) {
    fewest_groups += (int64_t{levels[k + 1]} - levels[k] + per_group - 1) / per_group;
  }
  if (fewest_groups > kMaxStoredGroups) return Error(1072);
  *metadata_.mutable_frustum_id() = parsed.frustum_id();
  metadata_.set_group_size(parsed.group_size());
  // The regrouper points at index_ and its sink captures this, so both must stay in place while it
  // is used.
  regrouper_ = factory_->CreateRegrouper(
      index_.get(), static_cast<int32_t>(max_tiles_), static_cast<int32_t>(max_bytes_),
      [this](const std::string& group, int32_t index, bool last) {
        return WriteStoredGroup(group, index, last);
      });
  return Status();
}

// Writes the compressed size, the plain size and the compressed bytes, in the order Fill reads
// them.
Status FrustumCopyingOutputStream::WriteStoredGroup(const std::string& group, int32_t index,
                                                    bool last) {
  const int64_t position = coded_->ByteCount();
  const std::string compressed = common::ZlibCompress(group.data(), group.size());
  if (compressed.empty()) return Error(1002);
  coded_->WriteVarint32(static_cast<uint32_t>(compressed.size()));
  coded_->WriteVarint32(static_cast<uint32_t>(group.size()));
  coded_->WriteRaw(compressed.data(), static_cast<int>(compressed.size()));
  if (index < metadata_.group_offsets_size()) return Error(1001);
  // Skipped groups get the offset of the next stored one, so their byte range is empty. If group 1
  // fills bytes 50 to 70 and group 3, the last, 70 to 90, the offsets are 50, 50, 70, 70, 90.
  while (metadata_.group_offsets_size() < index) {
    metadata_.add_group_offsets(static_cast<int32_t>(position));
  }
  metadata_.add_group_offsets(static_cast<int32_t>(position));
  if (last) {
    metadata_.add_group_offsets(static_cast<int32_t>(coded_->ByteCount()));
    // The counts are complete here because AddGroup flushes the final group before it emits the
    // last one.
    for (const TileCountRun& run : regrouper_->GroupTileCounts()) {
      for (int32_t g = 0; g < run.groups; ++g) metadata_.add_group_tile_counts(run.tiles);
    }
    const std::string trailer = metadata_.SerializeAsString();
    coded_->WriteRaw(trailer.data(), static_cast<int>(trailer.size()));
    // The fixed-width length comes last, so the trailer can be located from the end.
    coded_->WriteLittleEndian32(static_cast<uint32_t>(trailer.size()));
    finished_ = true;
  }
  return Status();
}

bool FrustumCopyingOutputStream::ReleaseOutput() {
  if (coded_ != nullptr && coded_->HadError()) return false;
  coded_.reset();
  return true;
}

FrustumOutputStream::FrustumOutputStream(FrustumRegrouperFactory* factory, uint32_t max_tiles,
                                         uint32_t max_bytes,
                                         zentrik::serix::io::ZeroCopyOutputStream* output)
    : copying_(factory, max_tiles, max_bytes, output), adaptor_(&copying_) {}

// The adaptor must be flushed first: its buffered bytes still go through Write, which needs the
// same coded_ for its byte positions.
bool FrustumOutputStream::FlushFrustum() {
  if (!adaptor_.Flush()) return false;
  return copying_.ReleaseOutput();
}

// -------------------------------------------------------------- read side

FrustumInputStream::FrustumInputStream(FrustumRegrouperFactory* factory,
                                       const OfflineTileFrustumMetadata& metadata,
                                       zentrik::serix::io::ZeroCopyInputStream* source) {
  coded_ = std::make_unique<zentrik::serix::io::CodedInputStream>(source);
  coded_->SetTotalBytesLimit(INT32_MAX, INT32_MAX);
  index_ = metadata.group_tile_counts_size() == 0
               ? std::make_unique<FrustumTileIndex>(metadata.frustum_id(), metadata.group_size())
               : std::make_unique<FrustumTileIndex>(metadata.frustum_id(),
                                                    metadata.group_tile_counts());
  // The original group size with no byte limit brings back the download's grouping. The sink can
  // ignore the index, which the group's bytes carry where needed.
  regrouper_ = factory->CreateRegrouper(
      index_.get(), metadata.group_size(), 0,
      [this](const std::string& group, int32_t, bool last) {
        PutVarint32(&buffer_, static_cast<uint32_t>(group.size()));
        buffer_.append(group);
        end_reached_ = last;
        return Status();
      });
}

FrustumInputStream::~FrustumInputStream() = default;

Status FrustumInputStream::Fill() {
  if (!header_read_) {
    header_read_ = true;
    uint32_t length;
    std::string header;
    if (!coded_->ReadVarint32(&length) || length > INT32_MAX ||
        !coded_->ReadString(&header, static_cast<int>(length))) {
      return Error(1069);
    }
    PutVarint32(&buffer_, length);
    buffer_.append(header);
    return Status();
  }
  uint32_t compressed_length;
  uint32_t group_length;
  std::string compressed;
  // Both lengths are checked before they are used to size a read or an inflated group.
  if (!coded_->ReadVarint32(&compressed_length) || !coded_->ReadVarint32(&group_length) ||
      compressed_length > INT32_MAX ||
      group_length > common::MaxInflatedSize(compressed_length) ||
      !coded_->ReadString(&compressed, static_cast<int>(compressed_length))) {
    return Error(1070);
  }
  std::string group;
  if (!InflateExactly(compressed.data(), compressed.size(), group_length, &group)) {
    return Error(1071);
  }
  return regrouper_->AddGroup(group.data(), static_cast<int32_t>(group.size()));
}

// Returns the number of bytes copied, 0 at the end and -1 on failure. A null buffer stops further
// reading of the source.
int FrustumInputStream::Read(void* buffer, int size) {
  if (buffer == nullptr) {
    end_reached_ = true;
    return -1;
  }
  if (!status_.ok()) return -1;
  // Fill can succeed without adding bytes, as when the regrouper only holds a group back, so one
  // call may not be enough.
  while (buffer_.empty() && !end_reached_) {
    status_ = Fill();
    if (!status_.ok()) {
      end_reached_ = true;
      return -1;
    }
  }
  const size_t left = buffer_.size() - static_cast<size_t>(position_);
  const size_t n = size < 0 ? 0 : std::min(left, static_cast<size_t>(size));
  if (n > 0) buffer_.copy(static_cast<char*>(buffer), n, static_cast<size_t>(position_));
  position_ += static_cast<int32_t>(n);
  // Clearing only when all is handed out lets an empty buffer_ mean that more must be fetched.
  if (static_cast<size_t>(position_) == buffer_.size()) {
    buffer_.clear();
    position_ = 0;
  }
  return static_cast<int>(n);
}

}  // namespace paint
}  // namespace carmo_vzd_offline
