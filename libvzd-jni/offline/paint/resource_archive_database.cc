#include "offline/paint/resource_archive_database.h"

#include <set>
#include <utility>

#include "offline/common/compression/compression.h"
#include "offline/common/io/file_util.h"
#include "offline/common/io/posix_file.h"
#include "offline/common/io/writer_output_stream.h"
#include "offline/paint/file_naming.h"
#include "offline/paint/stored_list.h"

namespace carmo_vzd_offline {
namespace paint {

using common::Status;
using common::StatusOr;

const char kResourceListFileName[] = "paint-resources.data";

namespace {

constexpr int kCopyBlockSize = 0x10000;

Status Error(int logged_code) { return Status(common::kUnknown, logged_code); }

// The entry named `name` in the name-sorted entries, or null.
const PaintResourceArchiveEntry* FindEntry(const PaintResourceArchive& archive,
                                           const std::string& name) {
  int low = 0;
  int high = archive.entries_size();
  while (low < high) {
    const int mid = low + (high - low) / 2;
    if (archive.entries(mid).name() < name) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  if (low == archive.entries_size() || archive.entries(low).name() != name) return nullptr;
  return &archive.entries(low);
}

bool IsListed(const PaintResourceArchiveList& list, const std::string& key) {
  for (const auto& a : list.archives()) {
    if (a.resource_id() == key) return true;
  }
  for (const auto& a : list.pending_archives()) {
    if (a.resource_id() == key) return true;
  }
  return false;
}

}  // namespace

ResourceArchiveDatabase::ResourceArchiveDatabase(common::FileManager* files, common::Syscalls& sys)
    : files_(files), sys_(sys) {}

Status ResourceArchiveDatabase::EnsureLoaded() {
  if (loaded_) return load_failed_ ? Error(1053) : Status();
  list_.Clear();
  bool parsed = true;
  VZD_RETURN_IF_ERROR(ReadStoredList(*files_, sys_, kResourceListFileName, &list_, &parsed));
  loaded_ = true;
  load_failed_ = !parsed;
  if (!parsed) {
    list_.Clear();
    return Error(1053);
  }
  return Status();
}

Status ResourceArchiveDatabase::WriteList(const PaintResourceArchiveList& list) {
  return WriteStoredList(*files_, sys_, kResourceListFileName, list);
}

StatusOr<bool> ResourceArchiveDatabase::HasResource(const std::string& name,
                                                    const std::string& type) {
  base::MutexLock lock(&mutex_);
  if (!EnsureLoaded().ok()) return false;  // never an error
  for (const auto& archive : list_.archives()) {
    if (!type.empty() && archive.archive_name() != type) continue;
    if (FindEntry(archive, name) != nullptr) return true;
  }
  return false;
}

StatusOr<std::string> ResourceArchiveDatabase::FetchResource(const std::string& name,
                                                             const std::string& type) {
  base::MutexLock lock(&mutex_);
  VZD_RETURN_IF_ERROR(EnsureLoaded());
  const PaintResourceArchive* match = nullptr;
  const PaintResourceArchiveEntry* entry = nullptr;
  for (const auto& archive : list_.archives()) {
    bool examined;
    if (!type.empty()) {
      examined = archive.archive_name() == type;
    } else {
      examined = match == nullptr ||
                 static_cast<uint64_t>(archive.version()) >
                     static_cast<uint64_t>(match->version()) ||
                 archive.archive_name().empty();
    }
    if (!examined) continue;
    if (const PaintResourceArchiveEntry* e = FindEntry(archive, name)) {
      match = &archive;
      entry = e;
    }
  }
  if (match == nullptr) return Status(common::kNotFound, 1056);
  VZD_ASSIGN_OR_RETURN(const std::string file_name, FileNameForKey(match->resource_id()));
  std::string out;
  VZD_RETURN_IF_ERROR(ReadArchiveEntry(file_name, *entry, &out));
  return out;
}

Status ResourceArchiveDatabase::ReadArchiveEntry(const std::string& file_name,
                                                 const PaintResourceArchiveEntry& entry,
                                                 std::string* out) {
  std::unique_ptr<common::Reader> reader = files_->OpenReader(file_name);
  if (reader == nullptr) return Error(1054);
  const int64_t offset = entry.offset();
  const int64_t length = entry.length();
  // The range comes from the download: checked against the file before
  // anything is allocated.
  const int64_t size = reader->Size();
  if (size < 0 || offset > size || length > size - offset) return Error(1054);
  std::string stored(static_cast<size_t>(length), '\0');
  if (length > 0) VZD_RETURN_IF_ERROR(reader->Read(offset, length, &stored[0]));
  if (entry.compression() != PaintResourceArchiveEntry::ZLIB) {
    *out = std::move(stored);
    return Status();
  }
  if (!InflateExactly(stored.data(), stored.size(), entry.uncompressed_length(), out)) {
    out->clear();
    return Error(1055);
  }
  return Status();
}

Status ResourceArchiveDatabase::AddArchive(const std::string& key,
                                           common::ResourceInputStream* input) {
  VZD_RETURN_IF_ERROR(input->status());
  const ResourceResponseHeader& header = input->header();
  if (!header.has_paint_header() || !header.paint_header().has_archive()) {
    return Error(1047);
  }
  PaintResourceArchive archive = header.paint_header().archive();
  if (archive.archive_name().empty()) return Error(1048);
  archive.set_resource_id(key);

  base::MutexLock lock(&mutex_);
  VZD_RETURN_IF_ERROR(EnsureLoaded());
  if (IsListed(list_, key)) return Status();
  VZD_ASSIGN_OR_RETURN(const std::string name, FileNameForKey(key));
  // A file of this name without a list entry was left by an interrupted
  // import: it is written again.
  const std::string temporary = TemporaryName(name);
  std::unique_ptr<common::Writer> writer = files_->OpenWriter(temporary, common::kWriterTruncate);
  if (writer == nullptr) return Error(1049);
  bool ok;
  {
    common::WriterOutputStream stream(writer.get(), kCopyBlockSize);
    ok = CopyStream(input, &stream);
    ok = ok && input->status().ok();
    ok = stream.Flush() && ok;
  }
  ok = writer->Close().ok() && ok;
  writer.reset();
  VZD_RETURN_IF_ERROR(
      CommitTemporaryFile(*files_, temporary, name, ok, input->status(), 1050, 1051));
  *list_.add_pending_archives() = std::move(archive);
  Status written = WriteList(list_);
  // Unlisted on disk, so unlisted here too: the next import of the key
  // writes the file again.
  if (!written.ok()) list_.mutable_pending_archives()->RemoveLast();
  return written;
}

// The list is written first: a list on disk never names a deleted file. A
// file that cannot be deleted is left unlisted (an import of its key writes
// it again) and reported.
Status ResourceArchiveDatabase::DeleteResources(const std::vector<std::string>& keys) {
  base::MutexLock lock(&mutex_);
  VZD_RETURN_IF_ERROR(EnsureLoaded());
  const std::set<std::string> doomed(keys.begin(), keys.end());
  PaintResourceArchiveList list;
  std::vector<std::string> removed;
  auto sweep = [&](const zentrik::serix::RepeatedPtrField<PaintResourceArchive>& archives,
                   zentrik::serix::RepeatedPtrField<PaintResourceArchive>* kept) {
    for (const auto& archive : archives) {
      if (doomed.count(archive.resource_id()) != 0) {
        removed.push_back(archive.resource_id());
      } else {
        *kept->Add() = archive;
      }
    }
  };
  sweep(list_.archives(), list.mutable_archives());
  sweep(list_.pending_archives(), list.mutable_pending_archives());
  VZD_RETURN_IF_ERROR(WriteList(list));
  list_ = std::move(list);
  Status error;
  for (const std::string& key : removed) {
    StatusOr<std::string> name = FileNameForKey(key);
    if (!name.ok()) {
      error = std::move(name).status();
    } else if (files_->Exists(*name) && !files_->DeleteFile(*name)) {
      error = Error(1052);
    }
  }
  return error;
}

Status ResourceArchiveDatabase::Commit() {
  base::MutexLock lock(&mutex_);
  VZD_RETURN_IF_ERROR(EnsureLoaded());
  // The pending archives move over whole (no copy of the list is taken),
  // and move back when the list is not written.
  auto* committed = list_.mutable_archives();
  auto* pending = list_.mutable_pending_archives();
  const int kept = committed->size();
  const int moved = pending->size();
  for (int i = 0; i < moved; ++i) committed->Add()->Swap(pending->Mutable(i));
  pending->Clear();
  Status written = WriteList(list_);
  if (!written.ok()) {
    for (int i = 0; i < moved; ++i) pending->Add()->Swap(committed->Mutable(kept + i));
    while (committed->size() > kept) committed->RemoveLast();
  }
  return written;
}

void ResourceArchiveDatabase::Clear() {
  base::MutexLock lock(&mutex_);
  loaded_ = true;
  load_failed_ = false;
  list_.Clear();
}

bool ResourceArchiveDatabase::LoadFailed() {
  base::MutexLock lock(&mutex_);
  EnsureLoaded();
  return load_failed_;
}

StatusOr<bool> ResourceArchiveDatabase::IsEmpty() {
  base::MutexLock lock(&mutex_);
  VZD_RETURN_IF_ERROR(EnsureLoaded());
  return list_.archives_size() == 0 && list_.pending_archives_size() == 0;
}

StatusOr<int64_t> ResourceArchiveDatabase::TotalArchiveBytes(const std::vector<std::string>& keys) {
  base::MutexLock lock(&mutex_);
  VZD_RETURN_IF_ERROR(EnsureLoaded());
  int64_t total = 0;
  for (const std::string& key : keys) {
    for (const auto& archive : list_.archives()) {
      if (archive.resource_id() != key) continue;
      VZD_ASSIGN_OR_RETURN(const std::string name, FileNameForKey(key));
      VZD_ASSIGN_OR_RETURN(const int64_t size, files_->FileSize(name));
      total += size;
    }
  }
  return total;
}

}  // namespace paint
}  // namespace carmo_vzd_offline
