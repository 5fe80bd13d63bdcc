// The byte source and sink that the block compressor runs over, with their
// byte-array forms.
#ifndef VZD_ZIPKO_ZIPKO_SINKSOURCE_H_
#define VZD_ZIPKO_ZIPKO_SINKSOURCE_H_

#include <stddef.h>

namespace zipko {

class Source {
 public:
  Source() = default;
  Source(const Source&) = delete;
  Source& operator=(const Source&) = delete;
  virtual ~Source();

  // Bytes left.
  virtual size_t Available() const = 0;
  // The next contiguous bytes and their count (0 at the end), not consumed.
  virtual const char* Peek(size_t* length) = 0;
  // Consumes `n` bytes (at most Available()).
  virtual void Skip(size_t n) = 0;
};

class Sink {
 public:
  Sink() = default;
  Sink(const Sink&) = delete;
  Sink& operator=(const Sink&) = delete;
  virtual ~Sink();

  virtual void Append(const char* bytes, size_t n) = 0;
  // A place for `length` bytes that the caller then hands to Append; by
  // default the caller's scratch.
  virtual char* WriteBuffer(size_t length, char* scratch);
  // Appends bytes that the caller gives up: `deleter(deleter_arg, bytes, n)`
  // is called once the sink is done with them.
  virtual void AppendOwned(const char* bytes, size_t n,
                           void (*deleter)(void*, const char*, size_t), void* deleter_arg);
  // As WriteBuffer, for at least `min_size` bytes; `*allocated_size` is the
  // room granted. By default the scratch (which must hold `min_size`).
  virtual char* WriteBufferSized(size_t min_size, size_t desired_size_hint, char* scratch,
                                 size_t scratch_size, size_t* allocated_size);
};

class ByteArraySource : public Source {
 public:
  ByteArraySource(const char* p, size_t n) : ptr_(p), left_(n) {}
  size_t Available() const override { return left_; }
  const char* Peek(size_t* length) override;
  void Skip(size_t n) override;

 private:
  const char* ptr_;
  size_t left_;
};

// Writes into a buffer that the caller has made large enough.
class UncheckedByteArraySink : public Sink {
 public:
  explicit UncheckedByteArraySink(char* dest) : dest_(dest) {}
  void Append(const char* bytes, size_t n) override;
  char* WriteBuffer(size_t length, char* scratch) override;
  void AppendOwned(const char* bytes, size_t n, void (*deleter)(void*, const char*, size_t),
                   void* deleter_arg) override;
  char* WriteBufferSized(size_t min_size, size_t desired_size_hint, char* scratch,
                         size_t scratch_size, size_t* allocated_size) override;

  // The position after the last byte written.
  char* CurrentDestination() const { return dest_; }

 private:
  char* dest_;
};

}  // namespace zipko

#endif  // VZD_ZIPKO_ZIPKO_SINKSOURCE_H_
