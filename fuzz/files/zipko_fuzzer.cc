// The block decoder on arbitrary input, whole and in fragments; whatever
// decodes must compress and decode back to itself.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <memory>
#include <string>

#include "zipko/zipko.h"

namespace {

// Hands out the input a few bytes at a time.
class FragmentedSource : public zipko::Source {
 public:
  FragmentedSource(const char* p, size_t n, size_t fragment) : p_(p), n_(n), fragment_(fragment) {}
  size_t Available() const override { return n_; }
  const char* Peek(size_t* length) override {
    *length = std::min(n_, fragment_);
    return p_;
  }
  void Skip(size_t n) override {
    p_ += n;
    n_ -= n;
  }

 private:
  const char* p_;
  size_t n_;
  size_t fragment_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An exact heap copy, so that reading past the input is caught.
  std::unique_ptr<char[]> input(new char[size]);
  if (size > 0) memcpy(input.get(), data, size);
  std::string out;
  const bool ok = zipko::UncompressToString(input.get(), size, &out);
  if (ok) {
    std::string again;
    zipko::CompressToString(out.data(), out.size(), &again);
    std::string back;
    if (!zipko::UncompressToString(again.data(), again.size(), &back) || back != out) abort();
  }

  size_t length;
  if (size > 0 && zipko::ParseLengthPreamble(input.get(), size, &length) &&
      length <= zipko::MaxUncompressedSize(size)) {
    std::unique_ptr<char[]> buffer(new char[length + 1]);
    FragmentedSource source(input.get(), size, 1 + data[size - 1] % 7);
    if (zipko::UncompressStream(&source, buffer.get()) != ok) abort();
    if (ok && memcmp(buffer.get(), out.data(), length) != 0) abort();
  }

  // And the raw input compresses and decodes back.
  std::string packed;
  zipko::CompressToString(input.get(), size, &packed);
  if (packed.size() > zipko::MaxCompressedSize(size)) abort();
  std::string unpacked;
  if (!zipko::UncompressToString(packed.data(), packed.size(), &unpacked)) abort();
  if (unpacked.size() != size || (size > 0 && memcmp(unpacked.data(), input.get(), size) != 0)) {
    abort();
  }
  return 0;
}
