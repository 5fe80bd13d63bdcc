/*
 * Fills one process-wide word of capability bits while the library loads, then answers queries
 * from it. DetectCpuCapabilities gets raw words from CPUID on x86, or from the auxiliary vector on
 * other Linux builds, and passes them through a pure mapping function. A query made before that
 * initialiser has run sees zero, which Sha256Blocks treats as portable code.
 */
#include "crypto/cpu.h"

#if VELCRYPT_X86_ROUTINES
#include <cpuid.h>
#elif defined(__linux__)
#include <sys/auxv.h>
#endif

namespace velcrypt {
namespace {

uint32_t g_capabilities = 0;

// The load-time entry of the library's initialiser list.
const bool g_detected = (DetectCpuCapabilities(), true);

}  // namespace

uint32_t& internal::MutableCpuCapabilities() { return g_capabilities; }

uint32_t CpuCapabilities() { return g_capabilities; }

uint32_t CapabilitiesFromArmHwcap(uint64_t hwcap) {
  constexpr uint64_t kAsimd = 1u << 1, kAes = 1u << 3, kPmull = 1u << 4, kSha2 = 1u << 6;
  // A word of 0x1A (bits 1, 3 and 4) gives 4 | 32 = 36, while 0x18, lacking bit 1, gives 0.
  if ((hwcap & kAsimd) == 0) return 0;
  uint32_t caps = 0;
  if (hwcap & kAes) caps |= kCpuAesInstructions;
  if (hwcap & kPmull) caps |= kCpuPolynomialMultiply;
  if (hwcap & kSha2) caps |= kCpuSha256Instructions;
  return caps;
}

uint32_t CapabilitiesFromX86Cpuid(uint32_t leaf1_ecx, uint32_t leaf7_ebx) {
  constexpr uint32_t kPclmul = 1u << 1, kSsse3 = 1u << 9, kSse41 = 1u << 19, kAesNi = 1u << 25;
  constexpr uint32_t kShaNi = 1u << 29;
  if ((leaf1_ecx & kSsse3) == 0 || (leaf1_ecx & kSse41) == 0) return 0;
  uint32_t caps = 0;
  if (leaf1_ecx & kAesNi) caps |= kCpuAesInstructions;
  if (leaf1_ecx & kPclmul) caps |= kCpuPolynomialMultiply;
  if (leaf7_ebx & kShaNi) caps |= kCpuSha256Instructions;
  return caps;
}

uint32_t BuiltInstructionPaths() {
#if VELCRYPT_HW_ROUTINES
  return kCpuAesInstructions | kCpuPolynomialMultiply | kCpuSha256Instructions;
#else
  return 0;
#endif
}

void DetectCpuCapabilities() {
  uint32_t caps = 0;
#if VELCRYPT_X86_ROUTINES
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (__get_cpuid(1, &eax, &ebx, &ecx, &edx)) {
    // Saved because the leaf 7 query below overwrites ecx. If leaf 7 is unavailable, leaf7_ebx
    // stays zero and just the SHA bit is lost.
    const uint32_t leaf1_ecx = ecx;
    uint32_t leaf7_ebx = 0;
    if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx)) leaf7_ebx = ebx;
    caps = CapabilitiesFromX86Cpuid(leaf1_ecx, leaf7_ebx);
  }
#elif defined(__linux__)
  caps = CapabilitiesFromArmHwcap(getauxval(AT_HWCAP));
#endif
  g_capabilities = caps & BuiltInstructionPaths();
}

bool CpuHasAesInstructions() { return (g_capabilities & kCpuAesInstructions) != 0; }

bool CpuHasPolynomialMultiply() { return (g_capabilities & kCpuPolynomialMultiply) != 0; }

}  // namespace velcrypt
