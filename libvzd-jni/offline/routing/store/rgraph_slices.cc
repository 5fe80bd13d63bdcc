// Slice reading of the road graph: data files opened on demand, slices read,
// decrypted, decompressed and checked once per graph, and the two prefetch
// streams that read the slices of the node and segment blocks ahead.
#include <fcntl.h>

#include <functional>

#include "offline/common/encryption/aes_ctr.h"
#include "offline/common/encryption/aes_gcm.h"
#include "offline/routing/store/rgraph.h"
#include "offline/routing/store/slice_payload.h"

namespace carmo_vzd_offline {
namespace routing {

using common::kUnknown;
using common::Status;

namespace {

// Ids from a header go into a path only in the form the store names files.
bool IsDataFileId(const std::string& id) {
  // Sixteen lower-case hex digits and nothing else, so no '/' or '.' reaches a path:
  // "../../0123456789" has the right length but stops at its first character.
  if (id.size() != 16) return false;
  for (char c : id) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

int64_t SliceStart(const RCellSliceProto& slice) {
  return slice.has_start_offset() ? slice.start_offset() : 0;
}

}  // namespace

size_t GlobalRGraph::SliceKeyHash::operator()(const SliceKey& k) const {
  size_t h = std::hash<std::string>()(std::get<0>(k));
  h = h * 31 + std::hash<int64_t>()(std::get<1>(k));
  return h * 31 + std::hash<int64_t>()(std::get<2>(k));
}

size_t GlobalRGraph::cached_slice_count() const {
  size_t n = 0;
  for (const auto& s : slices_) n += s.second.read;
  return n;
}

// The descriptor stays owned by open_files_: callers must not close it, and must finish with it
// before the next call, which may close every file to make room.
Status GlobalRGraph::OpenDataFile(const std::string& id, bool read_ahead, int* fd) {
  *fd = -1;
  if (id.empty()) return Status(kUnknown, 2000);
  // A new id goes in as -1, the mark for not open. A failed open leaves that mark, so the next
  // call tries the file again.
  auto entry = open_files_.emplace(id, -1).first;
  if (entry->second != -1) {
    *fd = entry->second;
    return Status();
  }
  // The new id is already counted here. Closing all files clears the map and with it the entry,
  // hence the second emplace.
  if (open_files_.size() > kMaxOpenDataFiles) {
    CloseAllDataFiles();
    entry = open_files_.emplace(id, -1).first;
  }
  const std::string path = RGraphDataPath(id, data_dir_);
  entry->second = common::OpenRetryingEintr(sys_, path.c_str(), O_RDONLY | O_CLOEXEC);
  if (entry->second == -1) return common::MakeNamedErrnoStatus(path, "open", 2053);
  // Reached only when the file is newly opened. Its whole length is booked as unread, and
  // ReadSlice takes off the ranges it reads.
  if (read_ahead) {
    const int64_t length = common::GetFileLength(sys_, entry->second);
    if (length != -1) {
      common::ReadAheadRetryingEintr(sys_, entry->second, 0, static_cast<size_t>(length));
      stats_.read_ahead_unread += length;
      ++stats_.read_ahead_files;
    }
  }
  *fd = entry->second;
  return Status();
}

void GlobalRGraph::CloseAllDataFiles() {
  for (const auto& f : open_files_) {
    if (f.second != -1) common::CloseFile(sys_, f.second);
  }
  open_files_.clear();
}

// A slice with its own key uses GCM; any other uses CTR under the key of its file. counter_mode
// tells ReadSlice which position to decipher from.
Status GlobalRGraph::MakeSliceDecryptor(const RCellHeader& header, const RCellSliceProto& slice,
                                        int64_t read_length,
                                        std::unique_ptr<common::Decryptor>* decryptor,
                                        bool* counter_mode) {
  if (!slice.bytes_7().empty()) {
    auto d = common::MakeAesGcmDecryptor(slice.bytes_7(), common::MakeZeroString(8),
                                         static_cast<int32_t>(read_length));
    if (!d.ok()) return std::move(d).status();
    *decryptor = std::move(*d);
    *counter_mode = false;
    return Status();
  }
  // bytes_16 is indexed by file like data_file_ids but may be shorter, so ReadSlice's check of the
  // index does not cover it.
  const int file = slice.file_index();
  if (file < 0 || file >= header.bytes_16_size()) return Status(kUnknown, 2051);
  auto d = common::MakeAesCtrDecryptor(header.bytes_16(file), common::MakeZeroString(12));
  if (!d.ok()) return std::move(d).status();
  *decryptor = std::move(*d);
  *counter_mode = true;
  return Status();
}

// Goes past the slice cache: each call reads the file again. out is written only after the last
// step that can fail, so a failed read leaves it as it was.
Status GlobalRGraph::ReadSlice(const RCellHeader& header, int slice_index, SliceBuffer* out) {
  if (slice_index < 0 || slice_index >= header.slices_size()) return Status(kUnknown, 2000);
  const RCellSliceProto& slice = header.slices(slice_index);
  const int file = slice.file_index();
  if (file < 0 || file >= header.data_file_ids_size()) return Status(kUnknown, 2000);
  const std::string& id = header.data_file_ids(file);
  if (!IsDataFileId(id)) return Status(kUnknown, 2000);
  const bool read_ahead = file < header.bool_14_size() && header.bool_14(file);
  int fd = -1;
  VZD_RETURN_IF_ERROR(OpenDataFile(id, read_ahead, &fd));

  const int64_t file_length = common::GetFileLength(sys_, fd);
  if (file_length == -1) return common::MakeNamedErrnoStatus(id, "fstat", 2050);
  int64_t offset = 0, length = file_length;
  if (slice.has_start_offset()) {
    offset = slice.start_offset();
    length = slice.end_offset() - slice.start_offset();
    if (offset < 0 || length < 0) return Status(kUnknown, 2050);
    // A range past the file is a truncated file: nothing is allocated for it.
    if (offset > file_length || length > file_length - offset) return Status(kUnknown, 2050);
  }
  if (length > kMaxSliceBytes) return Status(kUnknown, 2050);

  std::string bytes(static_cast<size_t>(length), '\0');
  uint8_t* raw = reinterpret_cast<uint8_t*>(&bytes[0]);
  const ssize_t got = common::PReadFully(sys_, fd, raw, static_cast<size_t>(length), offset);
  if (got == -1) return common::MakeNamedErrnoStatus(id, "pread", 2050);
  if (got != length) return Status(kUnknown, 2050);
  stats_.bytes_read += length;
  if (read_ahead) {
    stats_.read_ahead_unread -= length;
  } else {
    ++stats_.direct_reads;
  }

  std::unique_ptr<common::Decryptor> decryptor;
  bool counter_mode = false;
  if (!MakeSliceDecryptor(header, slice, length, &decryptor, &counter_mode).ok()) {
    return Status(kUnknown, 2051);
  }
  // GCM bytes end in a tag that is not plain text. Fewer bytes than the tag, say 10 against 16,
  // give -6 and are refused before the value is used as a size.
  const int64_t plain_length = length - decryptor->TagSize();
  if (plain_length < 0) return Status(kUnknown, 2051);
  // The CTR keystream runs through the whole file, so a slice at offset 4096 is deciphered from
  // position 4096, while a GCM slice starts at 0 on its own. raw is both source and target.
  if (!decryptor->Decrypt(counter_mode ? SliceStart(slice) : 0, plain_length, length, raw, raw)
           .ok()) {
    return Status(kUnknown, 2051);
  }
  bytes.resize(static_cast<size_t>(plain_length));
  VZD_RETURN_IF_ERROR(DecodeSlicePayload(slice, &bytes));
  out->bytes = std::move(bytes);
  out->length = static_cast<int64_t>(out->bytes.size());
  out->read = true;
  stats_.plain_bytes_delivered += out->length;
  return Status();
}

// Finds or creates the cache entry; a new one is unread until GetSlice or Prefetch fills it. Cells
// that name the same file and range share it. Null means the error is already kept.
SliceBuffer* GlobalRGraph::SliceEntry(const RCellHeader& header, int slice_index) {
  if (slice_index < 0 || slice_index >= header.slices_size()) {
    KeepError(Status(kUnknown, 2000));
    return nullptr;
  }
  const RCellSliceProto& slice = header.slices(slice_index);
  const int file = slice.file_index();
  if (file < 0 || file >= header.data_file_ids_size()) {
    KeepError(Status(kUnknown, 2000));
    return nullptr;
  }
  // The end is part of the key: a whole-file slice (no start) and a slice
  // at offset 0 of that file are different bytes.
  SliceKey key(header.data_file_ids(file), SliceStart(slice),
               slice.has_start_offset() ? slice.end_offset() : -1);
  return &slices_[key];
}

// Reads the asked slice first, then moves the prefetch streams through `block`. A failed prefetch
// also returns null, but what was read stays cached and a later call resumes at the block that
// failed.
SliceBuffer* GlobalRGraph::GetSlice(RCell* cell, int slice_index, uint32_t block) {
  const RCellHeader& header = cell->header();
  SliceBuffer* entry = SliceEntry(header, slice_index);
  if (entry == nullptr) return nullptr;
  if (entry->read) {
    if (!entry->used) {
      entry->used = true;
      stats_.prefetched_unused -= entry->length;
    }
    // A stream's position is the first block it has not passed. At position 3 a request for block
    // 2 returns at once; the segment stream, when on, decides.
    if (block < cell->prefetch_position(segment_prefetch_ != 0 ? 1 : 0)) return entry;
  } else {
    Status s = ReadSlice(header, slice_index, entry);
    if (!s.ok()) {
      KeepError(std::move(s));
      return nullptr;
    }
    entry->used = true;
  }
  if (!Prefetch(cell, slice_index, block, 0, header.node_table())) return nullptr;
  if (segment_prefetch_ != 0 && !Prefetch(cell, slice_index, block, 1, header.segment_table())) {
    return nullptr;
  }
  return entry;
}

// Reads ahead from the stream's position through last_block. skip names the slice the caller
// already holds; -1 matches none.
bool GlobalRGraph::Prefetch(RCell* cell, int skip, uint32_t last_block, int stream,
                            const MemoryRegionProto& region) {
  const RCellHeader& header = cell->header();
  const uint32_t blocks = static_cast<uint32_t>(region.block_start_size());
  for (uint32_t p = cell->prefetch_position(stream); p <= last_block; ++p) {
    // Empty blocks have no slice of their own to read.
    const bool empty = p >= blocks || p >= static_cast<uint32_t>(region.block_end_size()) ||
                       region.block_start(p) == region.block_end(p);
    const int slice =
        p < static_cast<uint32_t>(region.block_source_size()) ? region.block_source(p) : 0;
    if (!empty && slice != skip) {
      SliceBuffer* entry = SliceEntry(header, slice);
      if (entry == nullptr) return false;
      // Blocks and streams can share a slice, and only the first to reach it reads and counts it.
      if (!entry->read) {
        Status s = ReadSlice(header, slice, entry);
        if (!s.ok()) {
          KeepError(std::move(s));
          return false;
        }
        stats_.prefetched_unused += entry->length;
      }
    }
    // Moves on only after the read succeeded, so a retry begins at the failed block. Empty blocks
    // and those past the table are passed too.
    cell->set_prefetch_position(stream, p + 1);
  }
  return true;
}

// Takes pairs of cell id and node index and brings each cell's segment stream up to the block of
// that node. Node streams that are ahead are then set back to the segment streams, so later node
// reads move both forward together.
bool GlobalRGraph::PrefetchSegmentsForNodes(
    const std::vector<std::pair<uint32_t, uint32_t>>& nodes) {
  segment_prefetch_ = 1;
  bool ok = true;
  for (const auto& n : nodes) {
    RCell* cell = GetCell(n.first);
    if (cell == nullptr) continue;
    const uint32_t b = cell->nodes().BlockOf(n.second);
    if (b >= cell->prefetch_position(1) &&
        !Prefetch(cell, -1, b, 1, cell->header().segment_table())) {
      ok = false;
      break;
    }
  }
  // Runs even after a failed prefetch above, and over all loaded cells, not only those named in
  // nodes.
  for (auto& c : cells_) {
    RCell* cell = c.second.get();
    if (cell == nullptr || cell->prefetch_position(0) <= cell->prefetch_position(1)) continue;
    for (uint32_t b = cell->prefetch_position(1); b < cell->prefetch_position(0); ++b) {
      // Forgotten blocks ask for their slice again on their next use, which is what drives the
      // streams over them a second time.
      for (LazyBlockTable* t :
           {&cell->nodes(), &cell->arc_words(), &cell->external_refs(), &cell->attribute_words()}) {
        if (b < t->block_count()) t->Forget(b);
      }
    }
    cell->set_prefetch_position(0, cell->prefetch_position(1));
  }
  return ok;
}

}  // namespace routing
}  // namespace carmo_vzd_offline
