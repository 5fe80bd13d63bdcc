#include "offline/paint/frustum_streams.h"

#include <utility>

#include "offline/common/compression/compression.h"
#include "offline/paint/file_naming.h"
#include "util/coding/varint.h"

namespace carmo_vzd_offline {
namespace paint {

using common::Status;

namespace {

Status Error(int logged_code) { return Status(common::kUnknown, logged_code); }

bool AllPayloadsEmpty(const TileGroup& group) {
  for (const std::string& tile : group.tiles()) {
    if (!tile.empty()) return false;
  }
  return true;
}

}  // namespace

// ---------------------------------------------------------------- regrouper

FrustumRegrouper::FrustumRegrouper(const FrustumTileIndex* input_index, int32_t max_tiles,
                                   int32_t max_bytes, GroupSink sink)
    : input_index_(input_index),
      max_tiles_(max_tiles),
      max_bytes_(max_bytes),
      sink_(std::move(sink)) {}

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
    finished_ = true;
    VZD_RETURN_IF_ERROR(FillEmptyGroups(index + 1, input_index_->GroupCount()));
    VZD_RETURN_IF_ERROR(FlushGroup());
    if (pending_ == nullptr) return Error(1060);
    pending_->set_last_group(true);
    return EmitPendingGroup();
  }
  return Status();
}

Status FrustumRegrouper::FillEmptyGroups(int32_t from, int32_t to) {
  for (int32_t g = from; g < to; ++g) {
    const int32_t size = input_index_->GroupSize(g);
    for (int32_t i = 0; i < size; ++i) VZD_RETURN_IF_ERROR(AddTile(g, i, std::string()));
  }
  return Status();
}

Status FrustumRegrouper::AddTile(int32_t group, int32_t position, std::string payload) {
  // Only the zoom of the tile's coordinate matters here.
  const int32_t zoom = input_index_->ZoomAt(group, position);
  if (zoom < 0) return Error(1066);
  if (current_.tiles_size() > 0 &&
      (zoom != last_zoom_ || current_.tiles_size() >= max_tiles_ ||
       (max_bytes_ >= 1 && current_bytes_ >= max_bytes_))) {
    VZD_RETURN_IF_ERROR(FlushGroup());
  }
  current_bytes_ += static_cast<int64_t>(payload.size());
  *current_.add_tiles() = std::move(payload);
  last_zoom_ = zoom;
  return Status();
}

Status FrustumRegrouper::FlushGroup() {
  group_tile_counts_.push_back(current_.tiles_size());
  current_.set_group_index(output_group_count_);
  if (pending_ == nullptr) {
    pending_ = std::make_unique<TileGroup>(std::move(current_));
  } else if (!AllPayloadsEmpty(current_)) {
    if (!AllPayloadsEmpty(*pending_)) VZD_RETURN_IF_ERROR(EmitPendingGroup());
    *pending_ = std::move(current_);
  }
  ++output_group_count_;
  current_.Clear();
  current_bytes_ = 0;
  return Status();
}

Status FrustumRegrouper::EmitPendingGroup() {
  const int32_t k = pending_->group_index();
  if (k == last_emitted_ + 1) pending_->clear_group_index();
  last_emitted_ = k;
  return sink_(pending_->SerializeAsString(), k, pending_->last_group());
}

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
    if (static_cast<uint64_t>(limit - body) < length) break;
    if (finished_) return Error(1001);
    if (!header_seen_) {
      VZD_RETURN_IF_ERROR(ProcessFrustumHeader(std::string(body, length)));
      coded_->WriteRaw(start, static_cast<int>(body - start) + static_cast<int>(length));
      header_seen_ = true;
    } else {
      VZD_RETURN_IF_ERROR(regrouper_->AddGroup(body, static_cast<int32_t>(length)));
    }
    at = static_cast<size_t>(body - pending_input_.data()) + length;
  }
  if (coded_->HadError()) return Error(1002);
  pending_input_.erase(0, at);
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
  *metadata_.mutable_frustum_id() = parsed.frustum_id();
  metadata_.set_group_size(parsed.group_size());
  index_ = std::make_unique<FrustumTileIndex>(parsed.frustum_id(), parsed.group_size());
  regrouper_ = factory_->CreateRegrouper(
      index_.get(), static_cast<int32_t>(max_tiles_), static_cast<int32_t>(max_bytes_),
      [this](const std::string& group, int32_t index, bool last) {
        return WriteStoredGroup(group, index, last);
      });
  return Status();
}

Status FrustumCopyingOutputStream::WriteStoredGroup(const std::string& group, int32_t index,
                                                    bool last) {
  const int64_t position = coded_->ByteCount();
  const std::string compressed = common::ZlibCompress(group.data(), group.size());
  if (compressed.empty()) return Error(1002);
  coded_->WriteVarint32(static_cast<uint32_t>(compressed.size()));
  coded_->WriteVarint32(static_cast<uint32_t>(group.size()));
  coded_->WriteRaw(compressed.data(), static_cast<int>(compressed.size()));
  if (index < metadata_.group_offsets_size()) return Error(1001);
  while (metadata_.group_offsets_size() < index) {
    metadata_.add_group_offsets(static_cast<int32_t>(position));
  }
  metadata_.add_group_offsets(static_cast<int32_t>(position));
  if (last) {
    metadata_.add_group_offsets(static_cast<int32_t>(coded_->ByteCount()));
    for (int32_t count : regrouper_->GroupTileCounts()) metadata_.add_group_tile_counts(count);
    const std::string trailer = metadata_.SerializeAsString();
    coded_->WriteRaw(trailer.data(), static_cast<int>(trailer.size()));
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
  std::vector<int32_t> counts(metadata.group_tile_counts().begin(),
                              metadata.group_tile_counts().end());
  index_ = counts.empty() ? std::make_unique<FrustumTileIndex>(metadata.frustum_id(),
                                                               metadata.group_size())
                          : std::make_unique<FrustumTileIndex>(metadata.frustum_id(), counts);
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

int FrustumInputStream::Read(void* buffer, int size) {
  if (buffer == nullptr) {
    end_reached_ = true;
    return -1;
  }
  if (!status_.ok()) return -1;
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
  if (static_cast<size_t>(position_) == buffer_.size()) {
    buffer_.clear();
    position_ = 0;
  }
  return static_cast<int>(n);
}

}  // namespace paint
}  // namespace carmo_vzd_offline
