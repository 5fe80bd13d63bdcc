// FrustumInputStream over a stored form from outside, with the trailer the
// file carries; reads to the end or the first error.
#include <cstddef>
#include <cstdint>
#include <string>

#include "offline/paint/testing/paint_testing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  bool ok;
  carmo_vzd_offline::paint::testing::RestoreDownload(
      std::string(reinterpret_cast<const char*>(data), size), &ok);
  return 0;
}
