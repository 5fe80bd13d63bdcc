// MemBlock: a view of bytes that may own them and can lock its pages in
// memory. The current view shrinks by RemovePrefix/RemoveSuffix; the full
// range it was made over stays known for locking.
#ifndef VZD_OVRA_STRINGS_MEMBLOCK_H_
#define VZD_OVRA_STRINGS_MEMBLOCK_H_

#include <stddef.h>
#include <stdint.h>

#include <memory>
#include <string>
#include <utility>

#include "ovra/strings/stringpiece.h"

class MemBlock {
 public:
  MemBlock(const MemBlock&) = delete;
  MemBlock& operator=(const MemBlock&) = delete;
  virtual ~MemBlock();

  // Locks the full range in memory, `chunk` bytes at a time (0: all at once)
  // and no further than `limit`. With `retry_on_oom`, a lock that fails for
  // lack of memory is retried in smaller chunks; the result is then whether
  // anything got locked. Any other failure unlocks and gives false.
  virtual bool Lock(bool retry_on_oom, uint64_t chunk, uint64_t limit);
  virtual void Unlock();
  // Reads every page in (lock and unlock at once) unless locked.
  virtual void PageIn();
  // (0xffffffff, full length + 48).
  virtual std::pair<uint64_t, uint64_t> Footprint() const;

  const char* data() const { return data_; }
  size_t length() const { return length_; }
  size_t locked_length() const { return locked_length_; }
  StringPiece AsStringPiece() const { return StringPiece(data_, length_); }

  void RemovePrefix(size_t n);
  void RemoveSuffix(size_t n);

 protected:
  MemBlock(const char* data, size_t length)
      : data_(data), length_(length), full_data_(data), full_length_(length) {}

 private:
  const char* data_;
  size_t length_;
  const char* full_data_;
  size_t full_length_;
  size_t locked_length_ = 0;
};

// Covers bytes it does not own.
class NoCleanupMemBlock : public MemBlock {
 public:
  NoCleanupMemBlock(const char* data, size_t length) : MemBlock(data, length) {}
  ~NoCleanupMemBlock() override;
};

// Owns the heap string whose bytes it covers.
class StringDataMemBlock : public MemBlock {
 public:
  explicit StringDataMemBlock(std::unique_ptr<std::string> data);
  explicit StringDataMemBlock(std::string data)
      : StringDataMemBlock(std::make_unique<std::string>(std::move(data))) {}
  ~StringDataMemBlock() override;

 private:
  std::unique_ptr<std::string> string_;
};

#endif  // VZD_OVRA_STRINGS_MEMBLOCK_H_
