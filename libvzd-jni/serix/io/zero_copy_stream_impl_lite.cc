/*
 * Implements lent-buffer streams over a fixed array, a growing string, and plain Read or Write
 * sources. Next counts the whole chunk it lends as consumed or written, and BackUp corrects that
 * count afterwards. The array and string streams lend the caller's storage directly, while the two
 * adaptors own a block buffer that is allocated on first use. A failed read or write in an adaptor
 * is remembered in failed_, and the source isn't called again after it.
 */
#include "serix/io/zero_copy_stream_impl_lite.h"

#include <algorithm>
#include <cstring>

#include "serix/stubs/logging.h"

namespace zentrik {
namespace serix {
namespace io {

namespace {
constexpr char kFile[] = "serix/io/zero_copy_stream_impl_lite";
constexpr int kDefaultBlockSize = 8192;
}  // namespace

ArrayInputStream::ArrayInputStream(const void* data, int size, int block_size)
    : data_(static_cast<const uint8_t*>(data)),
      size_(size),
      block_size_(block_size > 0 ? block_size : size),
      position_(0),
      last_returned_size_(0) {}

bool ArrayInputStream::Next(const void** data, int* size) {
  if (position_ < size_) {
    // The last block may be short: 10 bytes with a block size of 4 are lent as 4, 4 and 2.
    last_returned_size_ = std::min(block_size_, size_ - position_);
    *data = data_ + position_;
    *size = last_returned_size_;
    position_ += last_returned_size_;
    return true;
  }
  // With the size at 0, a BackUp after this failed call trips its first check.
  last_returned_size_ = 0;
  return false;
}

void ArrayInputStream::BackUp(int count) {
  SERIX_CHECK(last_returned_size_ > 0, kFile, 85, "CHECK failed: (last_returned_size_) > (0): ")
      << "BackUp() can only be called after a successful Next().";
  SERIX_CHECK(count <= last_returned_size_, kFile, 87,
              "CHECK failed: (count) <= (last_returned_size_): ");
  SERIX_CHECK(count >= 0, kFile, 88, "CHECK failed: (count) >= (0): ");
  position_ -= count;
  // Clearing the size allows only one BackUp for each successful Next.
  last_returned_size_ = 0;
}

bool ArrayInputStream::Skip(int count) {
  SERIX_CHECK(count >= 0, kFile, 94, "CHECK failed: (count) >= (0): ");
  last_returned_size_ = 0;
  // Comparing with the bytes left avoids the overflow that position_ + count could cause. Skipping
  // too far still moves to the end, so a later Next returns false.
  if (count > size_ - position_) {
    position_ = size_;
    return false;
  }
  position_ += count;
  return true;
}

int64_t ArrayInputStream::ByteCount() const { return position_; }

ArrayOutputStream::ArrayOutputStream(void* data, int size, int block_size)
    : data_(static_cast<uint8_t*>(data)),
      size_(size),
      block_size_(block_size > 0 ? block_size : size),
      position_(0),
      last_returned_size_(0) {}

// The whole block counts as written at once, so a caller that fills only part of it must give the
// rest back, or ByteCount comes out too high.
bool ArrayOutputStream::Next(void** data, int* size) {
  if (position_ < size_) {
    last_returned_size_ = std::min(block_size_, size_ - position_);
    *data = data_ + position_;
    *size = last_returned_size_;
    position_ += last_returned_size_;
    return true;
  }
  last_returned_size_ = 0;
  return false;
}

void ArrayOutputStream::BackUp(int count) {
  SERIX_CHECK(last_returned_size_ > 0, kFile, 138, "CHECK failed: (last_returned_size_) > (0): ")
      << "BackUp() can only be called after a successful Next().";
  SERIX_CHECK(count <= last_returned_size_, kFile, 140,
              "CHECK failed: (count) <= (last_returned_size_): ");
  SERIX_CHECK(count >= 0, kFile, 141, "CHECK failed: (count) >= (0): ");
  position_ -= count;
  last_returned_size_ = 0;
}

int64_t ArrayOutputStream::ByteCount() const { return position_; }

StringOutputStream::StringOutputStream(std::string* target) : target_(target) {}

bool StringOutputStream::Next(void** data, int* size) {
  SERIX_CHECK(target_ != nullptr, kFile, 160, "CHECK failed: target_ != NULL: ");
  const size_t old_size = target_->size();
  // Spare capacity is used up first, as growing the size to it needs no new allocation.
  if (old_size < target_->capacity()) {
    target_->resize(target_->capacity());
  } else {
    // 1073741823 is the largest size whose double, 2147483646, still fits in an int.
    if (old_size > 1073741823) {
      SERIX_LOG(ERROR, kFile, 173) << "Cannot allocate buffer larger than kint32max for "
                                   << "StringOutputStream.";
      return false;
    }
    // Doubling keeps the number of reallocations low, and the minimum of 16 gets an empty string
    // started. A full string of 20 bytes grows to 40 and lends the last 20. Growth may move the
    // storage, so pointers from earlier calls must not be used again.
    target_->resize(std::max<size_t>(old_size * 2, 16));
  }
  *data = &(*target_)[old_size];
  *size = static_cast<int>(target_->size() - old_size);
  return true;
}

void StringOutputStream::BackUp(int count) {
  SERIX_CHECK(count >= 0, kFile, 191, "CHECK failed: (count) >= (0): ");
  SERIX_CHECK(target_ != nullptr, kFile, 192, "CHECK failed: target_ != NULL: ");
  SERIX_CHECK(static_cast<size_t>(count) <= target_->size(), kFile, 193,
              "CHECK failed: (count) <= (target_->size()): ");
  // The lent space is already part of the string, so giving bytes back means cutting them off the
  // end. Without this call the unused bytes would stay in the string.
  target_->resize(target_->size() - count);
}

int64_t StringOutputStream::ByteCount() const {
  SERIX_CHECK(target_ != nullptr, kFile, 198, "CHECK failed: target_ != NULL: ");
  return static_cast<int64_t>(target_->size());
}

// The base class starts with a null target, which its own checks reject, so the string must be set
// before a base method uses it.
LazyStringOutputStream::LazyStringOutputStream(ResultCallback<std::string*>* callback)
    : StringOutputStream(nullptr), callback_(callback), string_is_set_(false) {
  SERIX_CHECK(callback != nullptr, "serix/stubs/logging", 166, "'callback' must not be NULL");
}

LazyStringOutputStream::~LazyStringOutputStream() = default;

bool LazyStringOutputStream::Next(void** data, int* size) {
  // The flag keeps the callback from running again, so later chunks go to the same string.
  if (!string_is_set_) {
    SetString(callback_->Run());
    string_is_set_ = true;
  }
  return StringOutputStream::Next(data, size);
}

int64_t LazyStringOutputStream::ByteCount() const {
  // Before the first Next there is no target, and asking the base class would trip its null check.
  return string_is_set_ ? StringOutputStream::ByteCount() : 0;
}

// Skips by reading into a scratch buffer and dropping the bytes: 10000 is read as 4096, 4096 and
// 1808 if each read is full. A result below count means the end or an error, and the caller can't
// tell which.
int CopyingInputStream::Skip(int count) {
  char junk[4096];
  int skipped = 0;
  while (skipped < count) {
    const int bytes = Read(junk, std::min(count - skipped, static_cast<int>(sizeof(junk))));
    if (bytes <= 0) return skipped;
    skipped += bytes;
  }
  return skipped;
}

CopyingInputStreamAdaptor::CopyingInputStreamAdaptor(CopyingInputStream* copying_stream,
                                                     int block_size)
    : copying_stream_(copying_stream),
      owns_copying_stream_(false),
      failed_(false),
      position_(0),
      buffer_size_(block_size > 0 ? block_size : kDefaultBlockSize),
      buffer_used_(0),
      backup_bytes_(0) {}

CopyingInputStreamAdaptor::~CopyingInputStreamAdaptor() {
  if (owns_copying_stream_) delete copying_stream_;
}

bool CopyingInputStreamAdaptor::Next(const void** data, int* size) {
  if (failed_) return false;
  if (buffer_ == nullptr) buffer_.reset(new uint8_t[buffer_size_]);
  // Bytes given back are the tail of the buffer and are lent again before anything new is read.
  // With 100 bytes used and 30 given back, the chunk starts at offset 70.
  if (backup_bytes_ > 0) {
    *data = buffer_.get() + buffer_used_ - backup_bytes_;
    *size = backup_bytes_;
    backup_bytes_ = 0;
    return true;
  }
  buffer_used_ = copying_stream_->Read(buffer_.get(), buffer_size_);
  if (buffer_used_ <= 0) {
    // Only a negative result is lasting; after a 0 the next call allocates a buffer and reads
    // again.
    if (buffer_used_ < 0) failed_ = true;
    SERIX_CHECK(backup_bytes_ == 0, kFile, 346, "CHECK failed: (backup_bytes_) == (0): ");
    buffer_used_ = 0;
    buffer_.reset();
    return false;
  }
  position_ += buffer_used_;
  *data = buffer_.get();
  *size = buffer_used_;
  return true;
}

void CopyingInputStreamAdaptor::BackUp(int count) {
  SERIX_CHECK(backup_bytes_ == 0 && buffer_ != nullptr, kFile, 301,
              "CHECK failed: backup_bytes_ == 0 && buffer_.get() != NULL: ")
      << " BackUp() can only be called after Next().";
  SERIX_CHECK(count <= buffer_used_, kFile, 303, "CHECK failed: (count) <= (buffer_used_): ")
      << " Can't back up over more bytes than were returned by the last call to Next().";
  SERIX_CHECK(count >= 0, kFile, 306, "CHECK failed: (count) >= (0): ")
      << " Parameter to BackUp() can't be negative.";
  // position_ stays as it is, because ByteCount subtracts the bytes given back.
  backup_bytes_ = count;
}

bool CopyingInputStreamAdaptor::Skip(int count) {
  SERIX_CHECK(count >= 0, kFile, 313, "CHECK failed: (count) >= (0): ");
  if (failed_) return false;
  if (backup_bytes_ >= count) {
    backup_bytes_ -= count;
    return true;
  }
  // Bytes given back are used first, and only the rest is asked of the source. With 30 given back,
  // Skip(100) skips 70 there. position_ already includes the 30, so only the newly skipped bytes
  // are added to it.
  count -= backup_bytes_;
  backup_bytes_ = 0;
  const int skipped = copying_stream_->Skip(count);
  position_ += skipped;
  return skipped == count;
}

int64_t CopyingInputStreamAdaptor::ByteCount() const { return position_ - backup_bytes_; }

CopyingOutputStreamAdaptor::CopyingOutputStreamAdaptor(CopyingOutputStream* copying_stream,
                                                       int block_size)
    : copying_stream_(copying_stream),
      owns_copying_stream_(false),
      failed_(false),
      position_(0),
      buffer_size_(block_size > 0 ? block_size : kDefaultBlockSize),
      buffer_used_(0) {}

// Buffered bytes must go out before the stream is deleted. The result is dropped here, so a caller
// that needs to know about a failed write has to call Flush first.
CopyingOutputStreamAdaptor::~CopyingOutputStreamAdaptor() {
  WriteBuffer();
  if (owns_copying_stream_) delete copying_stream_;
}

bool CopyingOutputStreamAdaptor::Flush() { return WriteBuffer(); }

bool CopyingOutputStreamAdaptor::Next(void** data, int* size) {
  // Data goes to the stream only when the buffer is full or on a flush. With a block of 8192,
  // giving back 8000 leaves 192 bytes used, and the next call lends the 8000 bytes after them.
  if (buffer_used_ == buffer_size_) {
    if (!WriteBuffer()) return false;
  }
  if (buffer_ == nullptr) buffer_.reset(new uint8_t[buffer_size_]);
  *data = buffer_.get() + buffer_used_;
  *size = buffer_size_ - buffer_used_;
  // Marking the buffer as full counts the lent bytes as written, and it is also the state BackUp
  // checks for.
  buffer_used_ = buffer_size_;
  return true;
}

void CopyingOutputStreamAdaptor::BackUp(int count) {
  SERIX_CHECK(count >= 0, kFile, 390, "CHECK failed: (count) >= (0): ");
  SERIX_CHECK(buffer_used_ == buffer_size_, kFile, 391,
              "CHECK failed: (buffer_used_) == (buffer_size_): ")
      << " BackUp() can only be called after Next().";
  SERIX_CHECK(count <= buffer_used_, kFile, 393, "CHECK failed: (count) <= (buffer_used_): ")
      << " Can't back up over more bytes than were returned by the last call to Next().";
  buffer_used_ -= count;
}

int64_t CopyingOutputStreamAdaptor::ByteCount() const { return position_ + buffer_used_; }

// An empty buffer succeeds without a call to Write, so repeated flushes cost nothing. On failure
// the buffered bytes are dropped and no longer show in ByteCount, and later calls return false at
// once.
bool CopyingOutputStreamAdaptor::WriteBuffer() {
  if (failed_) return false;
  if (buffer_used_ == 0) return true;
  if (copying_stream_->Write(buffer_.get(), buffer_used_)) {
    position_ += buffer_used_;
    buffer_used_ = 0;
    return true;
  }
  failed_ = true;
  buffer_used_ = 0;
  buffer_.reset();
  return false;
}

}  // namespace io
}  // namespace serix
}  // namespace zentrik
