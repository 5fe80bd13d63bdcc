// Test-only: forces the crypto library onto a chosen set of instruction paths
// for the lifetime of the object. Key and digest setup read the word, so the
// override must be in place before the key or digest is set up.
#ifndef CRYPTO_TESTING_CPU_OVERRIDE_H_
#define CRYPTO_TESTING_CPU_OVERRIDE_H_

#include <cstdint>

#include "crypto/cpu.h"

namespace velcrypt {
namespace testing {

class ScopedCpuCapabilities {
 public:
  explicit ScopedCpuCapabilities(uint32_t caps)
      : saved_(internal::MutableCpuCapabilities()) {
    internal::MutableCpuCapabilities() = caps;
  }
  ~ScopedCpuCapabilities() { internal::MutableCpuCapabilities() = saved_; }
  ScopedCpuCapabilities(const ScopedCpuCapabilities&) = delete;
  ScopedCpuCapabilities& operator=(const ScopedCpuCapabilities&) = delete;

 private:
  uint32_t saved_;
};

}  // namespace testing
}  // namespace velcrypt

#endif  // CRYPTO_TESTING_CPU_OVERRIDE_H_
