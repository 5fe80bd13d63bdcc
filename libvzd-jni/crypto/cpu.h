// Processor capabilities of the crypto library: one word, filled once when the
// library is loaded, that key and digest setup read to choose between the
// instruction-set routines and the portable ones.
#ifndef CRYPTO_CPU_H_
#define CRYPTO_CPU_H_

#include <cstdint>

// Which instruction-set routines this build carries: the x86 ones (AES-NI,
// PCLMULQDQ, SHA extensions) or the 64-bit ARM ones (AES, PMULL, SHA2).
#if defined(__x86_64__)
#define VELCRYPT_X86_ROUTINES 1
#define VELCRYPT_ARM_ROUTINES 0
#elif defined(__aarch64__)
#define VELCRYPT_X86_ROUTINES 0
#define VELCRYPT_ARM_ROUTINES 1
#else
#define VELCRYPT_X86_ROUTINES 0
#define VELCRYPT_ARM_ROUTINES 0
#endif
#define VELCRYPT_HW_ROUTINES (VELCRYPT_X86_ROUTINES || VELCRYPT_ARM_ROUTINES)

namespace velcrypt {

// Capability bits of the word.
constexpr uint32_t kCpuAesInstructions = 4;
constexpr uint32_t kCpuSha256Instructions = 16;
constexpr uint32_t kCpuPolynomialMultiply = 32;

// The process-wide word; zero until the load-time setup has run.
uint32_t CpuCapabilities();

// Pure mapping from a 64-bit ARM hardware-capability word (AT_HWCAP) to
// capability bits: nothing at all without Advanced SIMD (bit 1); otherwise
// AES (bit 3), PMULL (bit 4) and SHA2 (bit 6).
uint32_t CapabilitiesFromArmHwcap(uint64_t hwcap);

// Pure mapping from the x86 CPUID words (leaf 1 ECX, leaf 7 EBX) to the same
// bits. The x86 routines need SSSE3 and SSE4.1 the way the ARM ones need
// Advanced SIMD, so without both nothing is recorded; otherwise AES-NI
// (ECX bit 25), PCLMULQDQ (ECX bit 1) and the SHA extensions (EBX bit 29).
uint32_t CapabilitiesFromX86Cpuid(uint32_t leaf1_ecx, uint32_t leaf7_ebx);

// The bits for which this build carries instruction-set routines.
uint32_t BuiltInstructionPaths();

// Reads the processor's capabilities and stores them (only the bits this build
// has routines for). Runs once from the library's static initialiser.
void DetectCpuCapabilities();

bool CpuHasAesInstructions();
bool CpuHasPolynomialMultiply();

namespace internal {
// Only the load-time setup and the test-only override write the word.
uint32_t& MutableCpuCapabilities();
}  // namespace internal

}  // namespace velcrypt

#endif  // CRYPTO_CPU_H_
