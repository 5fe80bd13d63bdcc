/*
 * Keeps routing cells on disk as one index file and a set of superblock files, stored as a
 * four-byte length and a zlib stream. Queries go from index_ to superblocks that LoadSuperblock
 * reads on demand and caches on the arena. Changes gather in pending_datasets_, pending_regions_
 * and modified_superblocks_, which queries consult alongside the index, until WriteAll commits
 * them. A commit writes new superblock files first and replaces the index last, so the index on
 * disk decides which state is in force. Open claims the root directories for the whole process,
 * and the destructor gives them back.
 */
#include "offline/routing/store/routing_db.h"

#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include "offline/common/compression/compression.h"
#include "offline/common/io/file_util.h"
#include "offline/routing/store/store_keys.h"
#include "pattr/pattr.h"

namespace carmo_vzd_offline {
namespace routing {

using common::kNotFound;
using common::kUnknown;
using common::MakeNamedErrnoStatus;

namespace {

// ---- The process-wide registry of roots in use --------------------------------

base::Mutex& RegistryMutex() {
  // Allocated once and never freed, so a store destroyed during process exit can still lock it.
  static base::Mutex* mutex = new base::Mutex();
  return *mutex;
}
// Read and changed only with RegistryMutex() held.
std::multiset<std::string>& RootsInUse() {
  static std::multiset<std::string>* roots = new std::multiset<std::string>();
  return *roots;
}

// The path with links and "." / ".." resolved; as given when it does not
// exist (yet), without trailing slashes.
std::string ResolvedRoot(const std::string& root) {
  char resolved[PATH_MAX];
  if (realpath(root.c_str(), resolved) != nullptr) return resolved;
  // For a missing directory "/data//" becomes "/data", while "/" itself is left alone by the size
  // check.
  std::string r = root;
  while (r.size() > 1 && r.back() == '/') r.pop_back();
  return r;
}

// Needs at least four bytes, which the caller checks. The step through uint8_t stops a byte such
// as 0x80 from being sign-extended over the higher bits. Bytes 00 00 01 02 give 258.
uint32_t BigEndian32(const std::string& s) {
  return static_cast<uint32_t>(static_cast<uint8_t>(s[0])) << 24 |
         static_cast<uint32_t>(static_cast<uint8_t>(s[1])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(s[2])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(s[3]));
}

std::string IndexPath(const std::string& root) { return root + "/index"; }

bool Contains(const zentrik::serix::RepeatedPtrField<std::string>& list, const std::string& s) {
  for (const std::string& e : list) {
    if (e == s) return true;
  }
  return false;
}

// For (3, 4) at level 6 this gives "3-4-z6-a" or "3-4-z6-b". The two endings let a rewritten
// superblock go to a new file while the committed one stays intact.
std::string SuperblockName(int x, int y, int level, bool generation) {
  return std::to_string(x) + "-" + std::to_string(y) + "-z" + std::to_string(level) + "-" +
         (generation ? "b" : "a");
}

// INT_MAX stands for "no coverage level" and drops out when the commit takes the minimum over a
// superblock's cells.
int CoverageLevelOrMax(const RCellEntry& entry) {
  const RCellHeader& h = entry.header();
  if (h.has_routile_cell_header() && h.routile_cell_header().has_coverage_level()) {
    return h.routile_cell_header().coverage_level();
  }
  return INT_MAX;
}

// The exponent of the largest power of two dividing v: 12 gives 2. Zero is handled apart because
// __builtin_ctz is undefined for it.
int TrailingZerosOr15(int32_t v) {
  if (v == 0) return kFinestGridLevel;
  return __builtin_ctz(static_cast<uint32_t>(v));
}

// The square is half open: origin 64 with side_log2 5 covers 64 to 95. The 64-bit arithmetic keeps
// the origin plus a side of up to 2^31 from overflowing.
bool InSquare(int64_t px, int64_t py, int64_t ox, int64_t oy, int side_log2) {
  if (side_log2 < 0 || side_log2 > 31) return false;
  const int64_t side = int64_t{1} << side_log2;
  return ox <= px && px < ox + side && oy <= py && py < oy + side;
}

}  // namespace

// ---- Framing and names ------------------------------------------------------

std::string EncodeLengthPrefixedZlib(const std::string& message) {
  // The length goes in front as four big-endian bytes, so 258 becomes 00 00 01 02. An empty
  // message is just four zero bytes with no stream after them, which the decoder expects.
  const uint32_t n = static_cast<uint32_t>(message.size());
  std::string out = {static_cast<char>(n >> 24), static_cast<char>(n >> 16),
                     static_cast<char>(n >> 8), static_cast<char>(n)};
  if (n > 0) out += common::ZlibCompress(message.data(), message.size());
  return out;
}

// Every refusal here has logged code 2043, which ReadIndex takes as the sign of a damaged index.
// max_length bounds the decompressed size, not the size of the file.
Status DecodeLengthPrefixedZlib(const std::string& framed, uint32_t max_length,
                                std::string* message) {
  message->clear();
  if (framed.size() < 4) return Status(kUnknown, 2043);
  const uint32_t n = BigEndian32(framed);
  if (n == 0) return Status();
  if (n > max_length) return Status(kUnknown, 2043);
  // A length no stream of this size could reach is refused before anything
  // is allocated, and the message grows only as the stream gives bytes.
  if (!common::ZlibInflateExactlyToString(framed.data() + 4, framed.size() - 4, n, message)) {
    return Status(kUnknown, 2043);
  }
  return Status();
}

// An empty directory gives a relative name without a leading slash, a form ParseRGraphDataPath
// does not match because its pattern needs a slash before "rgraph-".
std::string RGraphDataPath(const std::string& id, const std::string& directory) {
  std::string path = directory;
  if (!path.empty() && path.back() != '/') path += "/";
  return path + "rgraph-" + id + ".data";
}

// Takes "7" from "/d/rgraph-7.data". CleanupUnusedFiles relies on the match to tell graph data
// from files it may remove.
bool ParseRGraphDataPath(const std::string& path, std::string* id) {
  static const pattr::PATTR* pattern = new pattr::PATTR(".*/rgraph-(.*)\\.data");
  const pattr::CaptureTarget target(id);
  const pattr::CaptureTarget* targets[] = {&target};
  return pattr::PATTR::MatchWhole(path, *pattern, targets, 1);
}

std::string SuperblockPath(const std::string& root, const RCellSuperblockEntry& entry) {
  return root + "/superblock-" + entry.name();
}

// The callback gets the directory joined with the entry name and returns false to end the scan
// early. An early end still yields an OK status, so callbacks hand their own failures out through
// captured variables.
Status ScanDirectory(common::Syscalls& sys, const std::string& directory,
                     const std::function<bool(const std::string&)>& callback) {
  DIR* dir = sys.OpenDir(directory.c_str(), /*follow_symlink=*/true);
  if (dir == nullptr) return MakeNamedErrnoStatus(directory, "opendir", 2003);
  Status status;
  while (true) {
    // readdir returns null both at the end and on failure, and only errno tells them apart, so it
    // is cleared before each call.
    errno = 0;
    struct dirent* entry = sys.ReadDir(dir);
    if (entry == nullptr) {
      if (errno != 0) status = MakeNamedErrnoStatus(directory, "readdir", 2003);
      break;
    }
    if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0) continue;
    if (!callback(directory + "/" + entry->d_name)) break;
  }
  sys.CloseDir(dir);
  return status;
}

// ---- Opening ----------------------------------------------------------------

RoutingDB::RoutingDB(const std::string& first_root, const std::string& second_root,
                     common::Syscalls& sys)
    : first_root_(first_root), second_root_(second_root), sys_(sys), arena_([] {
        // Superblocks are created on this arena and live as long as the store. The maps hold plain
        // pointers into it, so clearing a map frees no message.
        zentrik::serix::ArenaOptions options;
        options.start_block_size = 256;
        options.max_block_size = 8192;
        return options;
      }()) {}

RoutingDB::~RoutingDB() {
  // Empty when Open was refused with 2045. Such an instance must not remove entries that belong to
  // the store already holding the roots.
  if (registered_roots_.empty()) return;
  base::MutexLock lock(&RegistryMutex());
  for (const std::string& r : registered_roots_) {
    auto it = RootsInUse().find(r);
    if (it != RootsInUse().end()) RootsInUse().erase(it);
  }
}

Status RoutingDB::Open(const std::string& first_root, const std::string& second_root,
                       std::shared_ptr<RoutingDB>* out, common::Syscalls& sys) {
  // Dropping the caller's old reference comes first: if it was the last one, its destructor
  // releases the roots, and the same directories can be opened again below.
  out->reset();
  std::unique_ptr<RoutingDB> db(new RoutingDB(first_root, second_root, sys));
  {
    std::vector<std::string> roots = {ResolvedRoot(first_root)};
    const std::string second = ResolvedRoot(second_root);
    if (second != roots[0]) roots.push_back(second);
    base::MutexLock lock(&RegistryMutex());
    // All roots are checked before any is inserted, so a refusal leaves the registry as it was.
    for (const std::string& r : roots) {
      if (RootsInUse().count(r) > 0) {
        return Status(kUnknown, 2045, r + ": routing store already open");
      }
    }
    for (const std::string& r : roots) RootsInUse().insert(r);
    db->registered_roots_ = roots;
  }
  // Runs after the registry lock is released. On failure db is destroyed, and its destructor takes
  // that same mutex to give the roots back.
  VZD_RETURN_IF_ERROR(db->ReadIndex());
  *out = std::shared_ptr<RoutingDB>(db.release());
  return Status();
}

// The caller tells the outcomes apart by code: 2043 for bad framing, 2044 for a message that does
// not parse or has another format version. The byte counts are set once decoding succeeds, so they
// are valid with 2044 but untouched with 2043.
Status RoutingDB::LoadIndexFile(RCellIndex* index, int64_t* read_bytes, int64_t* plain_bytes) {
  std::string framed;
  VZD_RETURN_IF_ERROR(common::ReadFileToString(sys_, IndexPath(first_root_), &framed));
  std::string message;
  VZD_RETURN_IF_ERROR(DecodeLengthPrefixedZlib(framed, kMaxIndexBytes, &message));
  *read_bytes = static_cast<int64_t>(framed.size());
  *plain_bytes = static_cast<int64_t>(message.size());
  if (!index->ParseFromStringWithin(message, kMaxParsedIndexBytes) ||
      index->version() != kIndexFormatVersion) {
    return Status(kUnknown, 2044);
  }
  return Status();
}

Status RoutingDB::ReadIndex() {
  ++stats_.files_parsed;
  RCellIndex index;
  int64_t read_bytes = 0, plain_bytes = 0;
  Status status = LoadIndexFile(&index, &read_bytes, &plain_bytes);
  if (status.ok()) {
    stats_.bytes_read += read_bytes;
    stats_.bytes_decompressed += plain_bytes;
    index_ = std::move(index);
    return Status();
  }
  // No index file means a store that has never been committed: index_ stays empty and opening
  // succeeds.
  if (status.code() == kNotFound) return Status();
  // Only a damaged or foreign index is wiped; a failing read (EIO, EMFILE)
  // says nothing about the files and is returned as is.
  if (status.logged_code() != 2043 && status.logged_code() != 2044) return status;
  // After the wipe the damaged store opens as an empty one, so the caller sees an error only if
  // the wipe itself fails.
  VZD_RETURN_IF_ERROR(DeleteAllData());
  if (status.logged_code() == 2044) {
    stats_.bytes_read += read_bytes;
    stats_.bytes_decompressed += plain_bytes;
  }
  return Status();
}

// A failed atomic write may still have put the new index in place, so index_ is taken from the
// disk again. If that cannot be read, the old index_ stays.
void RoutingDB::ReloadIndexAfterFailedWrite() {
  RCellIndex index;
  int64_t read_bytes = 0, plain_bytes = 0;
  if (LoadIndexFile(&index, &read_bytes, &plain_bytes).ok()) index_ = std::move(index);
}

// ---- Superblocks --------------------------------------------------------------

StatusOr<RCellSuperblock*> RoutingDB::LoadSuperblock(const SuperblockCoords& coords) {
  // Modified superblocks come before cached ones, so queries see uncommitted changes. A pointer
  // found in the cache mirrors committed data; edits go through GetModifiableSuperblock, which
  // copies it.
  auto modified = modified_superblocks_.find(coords);
  if (modified != modified_superblocks_.end()) return modified->second;
  auto cached = superblock_cache_.find(coords);
  if (cached != superblock_cache_.end()) return cached->second;
  const RCellSuperblockEntry* found = nullptr;
  for (const RCellSuperblockEntry& e : index_.superblocks()) {
    if (e.int_1() == coords.x && e.int_2() == coords.y) {
      found = &e;
      break;
    }
  }
  // Coordinates without an index entry get an empty superblock, not an error. Caching it spares
  // later lookups the walk over the index.
  if (found == nullptr) {
    RCellSuperblock* empty = RCellSuperblock::Create(&arena_);
    superblock_cache_[coords] = empty;
    return empty;
  }
  std::string framed;
  VZD_RETURN_IF_ERROR(common::ReadFileToString(sys_, SuperblockPath(first_root_, *found), &framed));
  std::string message;
  VZD_RETURN_IF_ERROR(DecodeLengthPrefixedZlib(framed, kMaxSuperblockBytes, &message));
  // An arena message cannot be freed singly. One that failed to parse is therefore kept aside and
  // reused by the next load, so repeated failures do not make the arena grow.
  RCellSuperblock* superblock =
      damaged_superblock_ != nullptr ? damaged_superblock_ : RCellSuperblock::Create(&arena_);
  // Cleared before parsing, since on success the message belongs to the cache and must not be
  // handed out again.
  damaged_superblock_ = nullptr;
  if (!superblock->ParseFromStringWithin(message, kMaxParsedSuperblockBytes)) {
    damaged_superblock_ = superblock;
    return Status(kUnknown, 2044);
  }
  ++stats_.files_parsed;
  stats_.bytes_read += static_cast<int64_t>(framed.size());
  stats_.bytes_decompressed += static_cast<int64_t>(message.size());
  superblock_cache_[coords] = superblock;
  return superblock;
}

// Finds the superblock that holds a cell. With a superblock level of 6, cell (300, 400) of level
// 10 is shifted right by 4 and lands in (18, 25).
RoutingDB::SuperblockCoords RoutingDB::ToSuperblockCoords(int x, int y, int level) const {
  const int d = level - superblock_level();
  SuperblockCoords c;
  if (d >= 0) {
    // Shifting a 32-bit value by 32 or more is undefined, hence the test; so large a difference
    // gives 0.
    c.x = d > 31 ? 0 : x >> d;
    c.y = d > 31 ? 0 : y >> d;
  } else {
    // A cell coarser than the superblocks goes to the first superblock of its area: (3, 5) at
    // level 4 becomes (12, 20) at level 6. The shift is done unsigned because overflow in a signed
    // one may be undefined.
    c.x = -d > 31 ? 0 : static_cast<int32_t>(static_cast<uint32_t>(x) << -d);
    c.y = -d > 31 ? 0 : static_cast<int32_t>(static_cast<uint32_t>(y) << -d);
  }
  return c;
}

// ---- Cleanup and wiping -------------------------------------------------------

Status RoutingDB::CleanupUnusedFiles() {
  // Must run with index_ equal to the committed index, because whatever index_ does not list is
  // deleted. That includes the previous "a" or "b" file of a superblock just rewritten.
  std::set<std::string> keep = {IndexPath(first_root_)};
  for (const RCellSuperblockEntry& e : index_.superblocks()) {
    keep.insert(SuperblockPath(first_root_, e));
  }
  Status unlink_failure;
  Status scan = ScanDirectory(sys_, first_root_, [&](const std::string& path) {
    std::string id;
    // Graph data files stay even though the index does not name them; only DeleteAllData removes
    // them.
    if (ParseRGraphDataPath(path, &id) || keep.count(path) > 0) return true;
    if (common::UnlinkRetryingEintr(sys_, path.c_str()) != 0) {
      unlink_failure = MakeNamedErrnoStatus(path, "unlink", 2002);
      return false;
    }
    return true;
  });
  // A stop caused by a failed unlink leaves scan OK, so that failure is returned separately.
  if (!scan.ok()) return scan;
  return unlink_failure;
}

// The return value covers only the scan; a failed unlink ends this directory and is reported
// through unlink_failure. That lets DeleteAllData go on to the second root.
Status RoutingDB::WipeDirectory(const std::string& root, Status* unlink_failure) {
  return ScanDirectory(sys_, root, [&](const std::string& path) {
    if (common::UnlinkRetryingEintr(sys_, path.c_str()) != 0) {
      *unlink_failure = MakeNamedErrnoStatus(path, "unlink", 2002);
      return false;
    }
    return true;
  });
}

Status RoutingDB::DeleteAllData() {
  // Memory is emptied before the files, so the store holds nothing even when a file cannot be
  // removed.
  ClearPending();
  index_.Clear();
  Status unlink_failure;
  VZD_RETURN_IF_ERROR(WipeDirectory(first_root_, &unlink_failure));
  if (second_root_ != first_root_) {
    VZD_RETURN_IF_ERROR(WipeDirectory(second_root_, &unlink_failure));
  }
  return unlink_failure;
}

// Pending deletions count as content too, since they are entries in the same maps. A store with
// only a deletion waiting is not empty until the commit.
Status RoutingDB::IsEmpty(bool* empty) const {
  *empty = pending_datasets_.empty() && pending_regions_.empty() &&
           modified_superblocks_.empty() && index_.superblocks_size() == 0 &&
           index_.regions_size() == 0 && index_.datasets_size() == 0;
  return Status();
}

void RoutingDB::ClearPending() {
  pending_datasets_.clear();
  pending_regions_.clear();
  modified_superblocks_.clear();
  // The cache has to go as well: a commit that fails midway has already put edited superblocks
  // into it, and they would otherwise be read as committed data.
  superblock_cache_.clear();
}

// ---- Commit -------------------------------------------------------------------

Status RoutingDB::WriteAll() {
  // The new index is built apart from index_ and moved in only after everything is written. On
  // failure the pending changes are dropped, so the caller has to make them again before another
  // commit.
  RCellIndex new_index;
  Status status = WriteSuperblocksAndIndex(&new_index);
  if (!status.ok()) {
    RemoveFilesOfFailedCommit();
    ClearPending();
    return status;
  }
  // These files are now referenced by the index and must not be removed by a later failure.
  commit_files_.clear();
  index_ = std::move(new_index);
  pending_regions_.clear();
  pending_datasets_.clear();
  modified_superblocks_.clear();
  // A failure from here concerns leftover files only; the commit is already in effect.
  return CleanupUnusedFiles();
}

void RoutingDB::RemoveFilesOfFailedCommit() {
  std::vector<std::string> written;
  written.swap(commit_files_);
  // The index on disk decides what is committed: the atomic replacement may
  // have happened before a later step failed. When it cannot be read, every
  // file stays.
  RCellIndex on_disk;
  int64_t read_bytes = 0, plain_bytes = 0;
  const Status loaded = LoadIndexFile(&on_disk, &read_bytes, &plain_bytes);
  // With no index on disk nothing is committed, so referenced stays empty and all the files just
  // written are removed.
  if (!loaded.ok() && loaded.code() != kNotFound) return;
  std::set<std::string> referenced;
  for (const RCellSuperblockEntry& e : on_disk.superblocks()) {
    referenced.insert(SuperblockPath(first_root_, e));
  }
  // Best effort: the commit's own failure is what the caller hears of, and
  // whatever stays is removed by the next successful commit's cleanup.
  for (const std::string& path : written) {
    if (referenced.count(path) == 0) common::UnlinkRetryingEintr(sys_, path.c_str());
  }
}

// Fills n with the unchanged entries of index_ plus the pending changes. The order on disk
// matters: superblock files, then the directory sync, then the index that names them.
Status RoutingDB::WriteSuperblocksAndIndex(RCellIndex* n) {
  commit_files_.clear();
  const int level = superblock_level();
  n->set_version(kIndexFormatVersion);
  n->set_int_2(level);
  // Superblocks whose committed file is the "a" one; they are written to "b" this time, and the
  // others to "a". Successive rewrites thus go a, b, a, and never overwrite the file the current
  // index points to.
  std::set<SuperblockCoords> using_a;
  for (const RCellSuperblockEntry& e : index_.superblocks()) {
    const SuperblockCoords c{e.int_1(), e.int_2()};
    if (modified_superblocks_.count(c) == 0) *n->add_superblocks() = e;
    if (!e.bool_3()) using_a.insert(c);
  }
  for (const auto& m : modified_superblocks_) {
    const SuperblockCoords& c = m.first;
    RCellSuperblock* b = m.second;
    // A superblock left without cells gets no file and no entry. Its cached copy is from before
    // the deletion, so it is dropped, and the next load finds nothing listed and makes an empty
    // one.
    if (b->cells_size() == 0) {
      superblock_cache_.erase(c);
      continue;
    }
    int min_format = INT_MAX, max_format = INT_MIN, coverage = INT_MAX;
    std::set<std::string> regions;
    for (const RCellEntry& entry : b->cells()) {
      min_format = std::min(min_format, entry.format());
      max_format = std::max(max_format, entry.format());
      coverage = std::min(coverage, CoverageLevelOrMax(entry));
      for (const std::string& r : entry.bytes_7()) regions.insert(r);
    }
    const std::string serialized = b->SerializeAsString();
    // Written, it would be refused when read.
    if (serialized.size() > kMaxSuperblockBytes) return Status(kUnknown, 2046);
    // Replaces the copy from before the edits, so the cache is right once modified_superblocks_ is
    // cleared.
    superblock_cache_[c] = b;
    RCellSuperblockEntry* f = n->add_superblocks();
    const bool generation = using_a.count(c) > 0;
    f->set_int_1(c.x);
    f->set_int_2(c.y);
    f->set_bool_3(generation);
    f->set_name(SuperblockName(c.x, c.y, level, generation));
    const std::string framed = EncodeLengthPrefixedZlib(serialized);
    // Recorded before the write, so that a file left half written is removed as well if the commit
    // fails.
    commit_files_.push_back(SuperblockPath(first_root_, *f));
    VZD_RETURN_IF_ERROR(
        common::WriteFile(sys_, commit_files_.back(), framed.data(), framed.size()));
    // The regions, formats and coverage summarise the cells, letting queries skip a superblock
    // without opening its file.
    for (const std::string& r : regions) f->add_bytes_4(r);
    f->set_min_format(min_format);
    f->set_max_format(max_format);
    // Stored only when some cell covers more than the superblock's own square; readers take a
    // missing value as the superblock level.
    if (coverage < level) f->set_int_8(coverage);
  }
  for (const DatasetEntry& d : index_.datasets()) {
    if (pending_datasets_.count(d.dataset_id()) == 0) *n->add_datasets() = d;
  }
  for (auto& p : pending_datasets_) {
    // A null entry marks a deletion: the loop above has left the committed dataset out, and
    // nothing is added in its place.
    if (p.second != nullptr) *n->add_datasets() = *p.second;
  }
  for (const RegionEntry& r : index_.regions()) {
    if (pending_regions_.count(r.bytes_1()) == 0) *n->add_regions() = r;
  }
  for (const auto& p : pending_regions_) {
    if (!p.second.has_value()) continue;
    RegionEntry* r = n->add_regions();
    r->set_bytes_1(p.first);
    r->set_int_2(*p.second);
  }
  // Makes the names of the new superblock files durable before an index that refers to them can
  // appear.
  if (common::SyncDirectory(sys_, first_root_.c_str()) != 0) {
    return MakeNamedErrnoStatus(first_root_, "dirsync", 2004);
  }
  const std::string serialized = n->SerializeAsString();
  if (serialized.size() > kMaxIndexBytes) return Status(kUnknown, 2046);
  const std::string framed = EncodeLengthPrefixedZlib(serialized);
  Status written =
      common::WriteFileAtomically(sys_, IndexPath(first_root_), framed.data(), framed.size());
  if (!written.ok()) ReloadIndexAfterFailedWrite();
  return written;
}

// ---- Queries ------------------------------------------------------------------

Status RoutingDB::ForEachRCellFiltered(const EntryFilter& p, const CoordsFilter& q,
                                       const CellFilter& r, const EntryCallback& c) {
  // The index may change under a callback only through a commit, which the
  // owner never runs from inside one; walk a copy of the coordinates anyway.
  std::vector<SuperblockCoords> listed;
  for (const RCellSuperblockEntry& e : index_.superblocks()) {
    const SuperblockCoords coords{e.int_1(), e.int_2()};
    if (modified_superblocks_.count(coords) == 0 && p(e)) listed.push_back(coords);
  }
  for (const SuperblockCoords& coords : listed) {
    StatusOr<RCellSuperblock*> b = LoadSuperblock(coords);
    // Cells of earlier superblocks may already have reached the callback when a load fails.
    if (!b.ok()) return std::move(b).status();
    for (const RCellEntry& entry : (*b)->cells()) {
      if (r(entry) && !c(entry)) return Status();
    }
  }
  std::vector<std::pair<SuperblockCoords, RCellSuperblock*>> modified(
      modified_superblocks_.begin(), modified_superblocks_.end());
  for (const auto& m : modified) {
    if (!q(m.first)) continue;
    for (const RCellEntry& entry : m.second->cells()) {
      if (r(entry) && !c(entry)) return Status();
    }
  }
  return Status();
}

Status RoutingDB::ForEachRCell(const CellCallback& f) {
  return ForEachRCellFiltered(
      [](const RCellSuperblockEntry&) { return true; },
      [](const SuperblockCoords&) { return true; }, [](const RCellEntry&) { return true; },
      [&](const RCellEntry& e) { return f(PrimaryKeyFromProto(e.key()), e.header()); });
}

// The index entry lists the regions of all cells in a superblock together, so a matching
// superblock can still hold cells of other regions; hence the second test per cell.
Status RoutingDB::ForEachRCellInRegion(const std::string& region_id, const CellCallback& f) {
  return ForEachRCellFiltered(
      [&](const RCellSuperblockEntry& e) { return Contains(e.bytes_4(), region_id); },
      [](const SuperblockCoords&) { return true; },
      [&](const RCellEntry& e) { return Contains(e.bytes_7(), region_id); },
      [&](const RCellEntry& e) { return f(PrimaryKeyFromProto(e.key()), e.header()); });
}

Status RoutingDB::ForEachRCellNeedingConversion(const CellCallback& f) {
  return ForEachRCellFiltered(
      [](const RCellSuperblockEntry& e) {
        // When the lowest and highest formats both equal kConvertedCellFormat, all cells have it
        // and the file need not be read.
        return e.max_format() > kConvertedCellFormat || e.min_format() < kConvertedCellFormat;
      },
      [](const SuperblockCoords&) { return true; },
      [](const RCellEntry& e) { return e.format() != kConvertedCellFormat; },
      [&](const RCellEntry& e) { return f(PrimaryKeyFromProto(e.key()), e.header()); });
}

// px and py are on the finest grid, and a point outside it gives 2040. The three filters narrow
// from superblock to cell, and only the cell test is exact.
Status RoutingDB::ForEachRCellAtCoordinates(int px, int py, const CoordinatesCallback& g) {
  const int64_t limit = int64_t{1} << kFinestGridLevel;
  if (px < 0 || py < 0 || px >= limit || py >= limit) return Status(kUnknown, 2040);
  const int s_level = superblock_level();
  const int shift = kFinestGridLevel - s_level;
  // Moves a superblock coordinate to the finest grid. With superblocks at level 6 and the finest
  // level 15, the shift is 9 and coordinate 18 becomes 9216.
  auto origin = [&](int32_t v) -> int64_t {
    return shift >= 0 ? int64_t{v} << std::min(shift, 31) : int64_t{v} >> std::min(-shift, 31);
  };
  return ForEachRCellFiltered(
      [&](const RCellSuperblockEntry& e) {
        // A coarser coverage level widens the square from the same origin: with finest level 15,
        // level 6 gives a side of 512 and level 4 one of 2048.
        const int l = e.has_int_8() ? e.int_8() : s_level;
        return InSquare(px, py, origin(e.int_1()), origin(e.int_2()), kFinestGridLevel - l);
      },
      [&](const SuperblockCoords& c) {
        const int64_t ox = origin(c.x), oy = origin(c.y);
        // Modified superblocks have no up-to-date coverage summary, so the largest square aligned
        // to the origin is assumed. For origin (1536, 1024) the exponents are 9 and 10, and the
        // smaller gives a side of 512.
        const int m = std::min(TrailingZerosOr15(static_cast<int32_t>(ox)),
                               TrailingZerosOr15(static_cast<int32_t>(oy)));
        return InSquare(px, py, ox, oy, m);
      },
      [&](const RCellEntry& e) {
        const wendric::RoutileCellHeader& h = e.header().routile_cell_header();
        const int l = h.level();
        // The cell's level fixes its origin and the coverage level its extent. With finest level
        // 15, cell (1, 1) of level 10 starts at (32, 32) and spans 32 to 63 on both axes; coverage
        // level 9 stretches that to 95.
        const int c = h.has_coverage_level() ? h.coverage_level() : l;
        const int d = kFinestGridLevel - l;
        if (d < 0 || d > 31) return false;
        return InSquare(px, py, int64_t{e.key().cell_id().x()} << d,
                        int64_t{e.key().cell_id().y()} << d, kFinestGridLevel - c);
      },
      [&](const RCellEntry& e) {
        return g(e.key().cell_id().x(), e.key().cell_id().y(), e.key().int_3(),
                 HeaderBlockCount(e.header()), e.bytes_7_size());
      });
}

// A pending entry hides the committed one with the same id, so a dataset is reported once in its
// newest form and not at all when its deletion is pending.
Status RoutingDB::ForEachDataset(const DatasetCallback& f) {
  for (const DatasetEntry& d : index_.datasets()) {
    if (pending_datasets_.count(d.dataset_id()) == 0 && !f(d)) return Status();
  }
  for (const auto& p : pending_datasets_) {
    if (p.second != nullptr && !f(*p.second)) return Status();
  }
  return Status();
}

Status RoutingDB::FindRCellHeader(int x, int y, int level, int version, const RCellHeader** out) {
  *out = nullptr;
  VZD_RETURN_IF_ERROR(CheckCellCoords(x, y, level));
  StatusOr<RCellSuperblock*> b = LoadSuperblock(ToSuperblockCoords(x, y, level));
  if (!b.ok()) return std::move(b).status();
  // Several entries may share coordinates and version but differ in block count. The greatest
  // count wins, and the first one on a tie. Finding none is not an error: the status is OK and
  // *out stays null.
  int best = -1;
  for (const RCellEntry& e : (*b)->cells()) {
    if (e.key().cell_id().x() != x || e.key().cell_id().y() != y || e.key().int_3() != version) {
      continue;
    }
    const int count = HeaderBlockCount(e.header());
    if (*out == nullptr || count > best) {
      *out = &e.header();
      best = count;
    }
  }
  return Status();
}

// Unlike FindRCellHeader, this compares the full key, block count included. The header points into
// the superblock held by the store, so later edits to that superblock can change it.
Status RoutingDB::FindRCellEntryHeader(const PrimaryKey& key, const RCellHeader** out) {
  *out = nullptr;
  VZD_RETURN_IF_ERROR(CheckCellCoords(key.x, key.y, key.level));
  StatusOr<RCellSuperblock*> b = LoadSuperblock(ToSuperblockCoords(key.x, key.y, key.level));
  if (!b.ok()) return std::move(b).status();
  for (const RCellEntry& e : (*b)->cells()) {
    if (PrimaryKeyFromProto(e.key()) == key) {
      *out = &e.header();
      break;
    }
  }
  return Status();
}

Status RoutingDB::GetDatasetEntry(int32_t dataset_id, DatasetEntry* out) {
  auto pending = pending_datasets_.find(dataset_id);
  if (pending != pending_datasets_.end()) {
    // A pending deletion hides the dataset even though index_ still lists it.
    if (pending->second == nullptr) return Status(kNotFound, 0);
    *out = *pending->second;
    return Status();
  }
  for (const DatasetEntry& d : index_.datasets()) {
    if (d.dataset_id() != dataset_id) continue;
    *out = d;
    // Filled in on the caller's copy only; the entry in index_ stays as it was read.
    if (!out->has_grid_zoom()) out->set_grid_zoom(d.routile_metadata().tiling_metadata().level());
    return Status();
  }
  return Status(kNotFound, 0);
}

// ---- Changes --------------------------------------------------------------------

StatusOr<RCellSuperblock*> RoutingDB::GetModifiableSuperblock(const SuperblockCoords& coords) {
  auto modified = modified_superblocks_.find(coords);
  if (modified != modified_superblocks_.end()) return modified->second;
  StatusOr<RCellSuperblock*> loaded = LoadSuperblock(coords);
  if (!loaded.ok()) return std::move(loaded).status();
  // Edits go to a copy because the loaded superblock stays in the cache as the committed state.
  // From here on LoadSuperblock returns the copy.
  RCellSuperblock* copy = RCellSuperblock::Create(&arena_);
  *copy = **loaded;
  modified_superblocks_[coords] = copy;
  return copy;
}

// With create false, a missing key gives OK and a null *out. The superblock is marked as modified
// in either case, so the next commit writes it again.
Status RoutingDB::FindOrCreateRCellEntry(const PrimaryKey& key, bool create, RCellEntry** out) {
  *out = nullptr;
  StatusOr<RCellSuperblock*> b = GetModifiableSuperblock(ToSuperblockCoords(key.x, key.y, key.level));
  if (!b.ok()) return std::move(b).status();
  auto* cells = (*b)->mutable_cells();
  for (int i = 0; i < cells->size(); ++i) {
    if (PrimaryKeyFromProto(cells->Get(i).key()) == key) {
      *out = cells->Mutable(i);
      return Status();
    }
  }
  if (!create) return Status();
  RCellEntry* e = (*b)->add_cells();
  e->set_format(kConvertedCellFormat);
  e->set_int_8(key.version);
  PrimaryKeyToProto(key, e->mutable_key());
  *out = e;
  return Status();
}

Status RoutingDB::SetRCellHeader(const PrimaryKey& key, const RCellHeader& header) {
  RCellEntry* e;
  // An existing entry keeps its list of regions; only the header is replaced.
  VZD_RETURN_IF_ERROR(FindOrCreateRCellEntry(key, true, &e));
  *e->mutable_header() = header;
  return Status();
}

Status RoutingDB::UpdateEntryString(const std::string& region_id, const PrimaryKey& key) {
  RCellEntry* e;
  VZD_RETURN_IF_ERROR(FindOrCreateRCellEntry(key, false, &e));
  if (e == nullptr) return Status(kNotFound, 2025);
  // Adding a region twice has no further effect. The cell itself must exist already, or the call
  // ends with 2025.
  if (!Contains(e->bytes_7(), region_id)) e->add_bytes_7(region_id);
  return Status();
}

// Deleting a key that is not stored succeeds. The order of the cells is not kept.
Status RoutingDB::DeleteRCell(const PrimaryKey& key) {
  StatusOr<RCellSuperblock*> b = GetModifiableSuperblock(ToSuperblockCoords(key.x, key.y, key.level));
  if (!b.ok()) return std::move(b).status();
  auto* cells = (*b)->mutable_cells();
  for (int i = 0; i < cells->size(); ++i) {
    if (PrimaryKeyFromProto(cells->Get(i).key()) != key) continue;
    // The last entry takes the removed one's place.
    if (i != cells->size() - 1) cells->Mutable(i)->Swap(cells->Mutable(cells->size() - 1));
    cells->RemoveLast();
    break;
  }
  return Status();
}

Status RoutingDB::RemoveRegionFromRCells(const std::string& region_id) {
  // Coordinates are collected first because GetModifiableSuperblock adds to modified_superblocks_,
  // which the second loop walks. Skipping modified ones in the index loop keeps the two sources
  // from overlapping.
  std::vector<SuperblockCoords> coords;
  for (const RCellSuperblockEntry& e : index_.superblocks()) {
    const SuperblockCoords c{e.int_1(), e.int_2()};
    if (modified_superblocks_.count(c) == 0 && Contains(e.bytes_4(), region_id)) {
      coords.push_back(c);
    }
  }
  for (const auto& m : modified_superblocks_) {
    for (const RCellEntry& e : m.second->cells()) {
      if (Contains(e.bytes_7(), region_id)) {
        coords.push_back(m.first);
        break;
      }
    }
  }
  for (const SuperblockCoords& c : coords) {
    StatusOr<RCellSuperblock*> b = GetModifiableSuperblock(c);
    if (!b.ok()) return std::move(b).status();
    auto* cells = (*b)->mutable_cells();
    for (int i = 0; i < cells->size(); ++i) {
      RCellEntry* e = cells->Mutable(i);
      std::vector<std::string> kept;
      for (const std::string& r : e->bytes_7()) {
        if (r != region_id) kept.push_back(r);
      }
      // The list is rebuilt from the names kept, in their old order. A cell left without regions
      // stays stored.
      e->clear_bytes_7();
      for (std::string& r : kept) e->add_bytes_7(std::move(r));
    }
  }
  return Status();
}

Status RoutingDB::AddRoutileDataset(const wendric::RoutileDatasetMetadata& m) {
  auto entry = std::make_unique<DatasetEntry>();
  entry->set_dataset_id(m.dataset_id());
  entry->set_grid_zoom(m.tiling_metadata().level());
  *entry->mutable_routile_metadata() = m;
  // Replaces whatever was pending for this id, including a deletion, and hides the committed entry
  // until the commit.
  pending_datasets_[m.dataset_id()] = std::move(entry);
  return Status();
}

Status RoutingDB::AddSnaptileDataset(const wendric::SnaptileDatasetMetadata& m) {
  auto entry = std::make_unique<DatasetEntry>();
  entry->set_dataset_id(m.dataset_id());
  entry->set_grid_zoom(m.tiling_metadata().level());
  *entry->mutable_snaptile_metadata() = m;
  // Shares one map with AddRoutileDataset, so for the same id the later call replaces the earlier
  // one, and the two kinds of metadata are not merged.
  pending_datasets_[m.dataset_id()] = std::move(entry);
  return Status();
}

Status RoutingDB::DeleteDataset(int32_t dataset_id) {
  // The null entry is the deletion mark. Erasing the key instead would bring the committed dataset
  // back into view.
  pending_datasets_[dataset_id].reset();
  return Status();
}

Status RoutingDB::SetRegionDataVersion(const std::string& region_id, int32_t dataset_id) {
  bool found = false;
  VZD_RETURN_IF_ERROR(ForEachDataset([&](const DatasetEntry& d) {
    // Returning false on a match ends the walk, so found is not overwritten by a later dataset.
    found = d.dataset_id() == dataset_id;
    return !found;
  }));
  if (!found) return Status(kNotFound, 2025);
  pending_regions_[region_id] = dataset_id;
  return Status();
}

Status RoutingDB::DeleteRegionDataVersion(const std::string& region_id) {
  // As with datasets, the empty value records a deletion; without it the next commit would copy
  // the old region entry over.
  pending_regions_[region_id] = std::nullopt;
  return Status();
}

// ---- Holder -------------------------------------------------------------------

Status RoutingStoreHolder::Acquire(std::shared_ptr<RoutingDB>* out) {
  // Held across Open as well, so two threads cannot both find no store and have the second one
  // refused with 2045.
  base::MutexLock lock(&mutex_);
  *out = store_.lock();
  if (*out != nullptr) return Status();
  VZD_RETURN_IF_ERROR(RoutingDB::Open(first_root_, second_root_, out, sys_));
  // The holder does not keep the store alive by itself. Once the last caller lets go, the store
  // closes, and the next Acquire opens it afresh.
  store_ = *out;
  return Status();
}

}  // namespace routing
}  // namespace carmo_vzd_offline
