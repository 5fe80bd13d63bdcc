// A download form from outside written into the stored form, then read back;
// a stored form that was written whole must turn back without error. The
// first byte picks the limits: small ones so that groups split, or (bit 5)
// the frustum database's own 400 tiles.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "offline/paint/testing/paint_testing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace carmo_vzd_offline::paint;
  if (size < 1) return 0;
  const uint32_t max_tiles = (data[0] & 32) ? 400 : (data[0] & 15) + 1;
  const uint32_t max_bytes = (data[0] & 16) ? 64 : 0x40000;
  const std::string download(reinterpret_cast<const char*>(data) + 1, size - 1);
  bool ok;
  const std::string stored = testing::StoreFrustum(download, max_tiles, max_bytes, &ok);
  if (!ok) return 0;
  bool restored;
  testing::RestoreDownload(stored, &restored);
  if (!restored) abort();
  return 0;
}
