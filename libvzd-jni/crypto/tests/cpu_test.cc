/*
 * Checks the translation of raw processor feature bits into the library's capability word, using
 * made-up inputs for both architectures. A last test compares the word detected at load time with
 * what the operating system reports for the machine running the tests.
 */
#include "crypto/cpu.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#if defined(__aarch64__)
#include <sys/auxv.h>
#endif

namespace velcrypt {
namespace {

TEST(CpuCapabilitiesTest, ArmHwcapMapping) {
  constexpr uint64_t kAsimd = 1 << 1, kAes = 1 << 3, kPmull = 1 << 4, kSha2 = 1 << 6;
  struct Case {
    uint64_t hwcap;
    uint32_t caps;
  };
  const Case cases[] = {
      {0, 0},
      {kAsimd, 0},
      {kAsimd | kAes, kCpuAesInstructions},
      {kAsimd | kPmull, kCpuPolynomialMultiply},
      {kAsimd | kSha2, kCpuSha256Instructions},
      {kAsimd | kAes | kPmull | kSha2,
       kCpuAesInstructions | kCpuPolynomialMultiply | kCpuSha256Instructions},
      // Without Advanced SIMD nothing counts, whatever else is reported.
      {kAes | kPmull | kSha2, 0},
      {~uint64_t{0} & ~kAsimd, 0},
      // Unrelated bits change nothing.
      {kAsimd | kAes | (1 << 0) | (1 << 5) | (uint64_t{1} << 40), kCpuAesInstructions},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CapabilitiesFromArmHwcap(c.hwcap), c.caps) << std::hex << c.hwcap;
  }
}

TEST(CpuCapabilitiesTest, X86CpuidMapping) {
  constexpr uint32_t kPclmul = 1u << 1, kSsse3 = 1u << 9, kSse41 = 1u << 19, kAesNi = 1u << 25;
  // The SHA bit is reported in EBX of CPUID leaf 7, the others in ECX of leaf 1, hence the two
  // separate arguments.
  constexpr uint32_t kShaNi = 1u << 29;
  // Both vector extensions must be present before another bit counts; the last two rows each lack
  // one.
  constexpr uint32_t kBase = kSsse3 | kSse41;
  struct Case {
    uint32_t ecx;
    uint32_t ebx;
    uint32_t caps;
  };
  const Case cases[] = {
      {0, 0, 0},
      {kBase, 0, 0},
      {kBase | kAesNi, 0, kCpuAesInstructions},
      {kBase | kPclmul, 0, kCpuPolynomialMultiply},
      {kBase, kShaNi, kCpuSha256Instructions},
      {kBase | kAesNi | kPclmul, kShaNi,
       kCpuAesInstructions | kCpuPolynomialMultiply | kCpuSha256Instructions},
      // The vector baseline is required.
      {kAesNi | kPclmul | kSsse3, kShaNi, 0},
      {kAesNi | kPclmul | kSse41, kShaNi, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CapabilitiesFromX86Cpuid(c.ecx, c.ebx), c.caps) << std::hex << c.ecx << " " << c.ebx;
  }
}

TEST(CpuCapabilitiesTest, DetectedWordMatchesTheProcessor) {
  // The load-time setup ran before main.
#if defined(__x86_64__)
  std::ifstream cpuinfo("/proc/cpuinfo");
  std::string line, flags;
  while (std::getline(cpuinfo, line)) {
    // Only the first processor's flags line is used.
    if (line.rfind("flags", 0) == 0) {
      // The added space lets the last flag on the line match too.
      flags = line + " ";
      break;
    }
  }
  if (flags.empty()) GTEST_SKIP() << "no /proc/cpuinfo flags";
  // Spaces on both sides force a whole-word match, so looking for `aes` does not succeed on
  // `vaes`.
  auto has = [&flags](const char* f) { return flags.find(std::string(" ") + f + " ") != std::string::npos; };
  const bool base = has("ssse3") && has("sse4_1");
  EXPECT_EQ(CpuHasAesInstructions(), base && has("aes"));
  EXPECT_EQ(CpuHasPolynomialMultiply(), base && has("pclmulqdq"));
  EXPECT_EQ((CpuCapabilities() & kCpuSha256Instructions) != 0, base && has("sha_ni"));
#elif defined(__aarch64__)
  EXPECT_EQ(CpuCapabilities(), CapabilitiesFromArmHwcap(getauxval(AT_HWCAP)));
#else
  // On other architectures no capability may be reported.
  EXPECT_EQ(CpuCapabilities(), 0u);
#endif
}

}  // namespace
}  // namespace velcrypt
