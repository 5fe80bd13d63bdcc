// The columnar decoder on arbitrary input: no crash, and the output changes
// only on success.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <string>

#include "offline/common/columnar/columnar_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::string out = "sentinel";
  if (!carmo_vzd_offline::common::DecodeColumnarMessage(input, &out) && out != "sentinel") abort();
  return 0;
}
