/*
 * Keeps two ranges over the same bytes: a view that can only shrink and the full range, which
 * locking, paging in and the footprint use. Lock advances locked_length_ from the start of the
 * full range as pieces succeed, and Unlock releases exactly that much.
 */
#include "ovra/strings/memblock.h"

#include <errno.h>
#include <sys/mman.h>
#include <unistd.h>

#include "base/logging.h"

namespace {

constexpr char kSource[] = "ovra/strings/memblock";

uint64_t PageSize() {
  static const uint64_t page = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
  return page;
}

uint64_t RoundUpToPage(uint64_t n, uint64_t page) { return (n + page - 1) / page * page; }

}  // namespace

MemBlock::~MemBlock() = default;

void MemBlock::RemovePrefix(size_t n) {
  // Must come before the subtraction, since length_ is unsigned and would wrap.
  CHECK_LE_AT(kSource, 40, n, length());
  data_ += n;
  length_ -= n;
}

void MemBlock::RemoveSuffix(size_t n) {
  CHECK_LE_AT(kSource, 46, n, length());
  length_ -= n;
}

bool MemBlock::Lock(bool retry_on_oom, uint64_t chunk, uint64_t limit) {
  const uint64_t page = PageSize();
  // Whole-page chunks keep the start of each further piece on the same offset within a page.
  if (chunk != 0) chunk = RoundUpToPage(chunk, page);
  const uint64_t end =
      (limit < ~uint64_t{0} && limit < full_length_) ? limit : static_cast<uint64_t>(full_length_);
  int retries = 0;
  for (;;) {
    // Less than a page left counts as done, so a block shorter than one page returns true with
    // nothing locked.
    if (locked_length_ + page > end) return true;
    uint64_t size = end - locked_length_;
    if (chunk != 0 && chunk < size) size = chunk;
    const char* start = full_data_ + locked_length_;
    if (mlock(start, size) == 0) {
      locked_length_ += size;
      continue;
    }
    if (retry_on_oom && errno == ENOMEM) {
      ++retries;
      // Gives up after nine retries or once the piece is under ten pages, and keeps what is locked
      // so far.
      if (retries > 9 || size < 10 * page) return locked_length_ > 0;
      // The next try takes nine tenths of the failed size: 20 pages become 18.
      chunk = RoundUpToPage(size / 10 * 9, page);
      continue;
    }
    Unlock();
    return false;
  }
}

void MemBlock::Unlock() {
  if (locked_length_ == 0) return;
  const int r = munlock(full_data_, locked_length_);
  CHECK_EQ_AT(kSource, 110, r, 0) << " Could not unlock memory " << static_cast<const void*>(full_data_)
                                  << " " << locked_length_ << " " << ErrnoDescription(errno);
  locked_length_ = 0;
}

void MemBlock::PageIn() {
  // Locks do not nest: the munlock below would also release pages that Lock holds.
  if (locked_length_ != 0 || full_length_ == 0) return;
  if (mlock(full_data_, full_length_) != 0) return;
  const int r = munlock(full_data_, full_length_);
  CHECK_EQ_AT(kSource, 127, r, 0) << " Could not unlock memory " << static_cast<const void*>(full_data_)
                                  << " " << full_length_ << " " << ErrnoDescription(errno);
}

std::pair<uint64_t, uint64_t> MemBlock::Footprint() const {
  return {0xffffffffu, static_cast<uint64_t>(full_length_) + 48};
}

NoCleanupMemBlock::~NoCleanupMemBlock() = default;

// The base is built before string_ takes the pointer over, so data is still valid there. Moving
// the unique_ptr leaves the string in place on the heap, and the view stays good.
StringDataMemBlock::StringDataMemBlock(std::unique_ptr<std::string> data)
    : MemBlock(data->data(), data->size()), string_(std::move(data)) {}

// Unlocks here because string_ is freed before the base destructor runs.
StringDataMemBlock::~StringDataMemBlock() { Unlock(); }
