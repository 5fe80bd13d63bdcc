#include "crypto/mem.h"

#include <cstdint>
#include <cstring>

namespace velcrypt {

void SecureZero(void* address, size_t length) {
  if (length == 0) return;
  std::memset(address, 0, length);
  // The barrier makes the stores observable, so they survive dead-store removal.
  __asm__ __volatile__("" : : "r"(address) : "memory");
}

int ConstantTimeDiffers(const void* a, const void* b, size_t length) {
  const auto* x = static_cast<const uint8_t*>(a);
  const auto* y = static_cast<const uint8_t*>(b);
  uint8_t acc = 0;
  for (size_t i = 0; i < length; ++i) acc |= x[i] ^ y[i];
  return acc;
}

}  // namespace velcrypt
