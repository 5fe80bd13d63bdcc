// Which implementation of the hot loops a build runs. The portable one is
// the reference everywhere; the others must give identical bytes.
#ifndef PEXMUL_SIMD_PATH_H_
#define PEXMUL_SIMD_PATH_H_

namespace pexmul {

// X86 uses SSE2 (part of every x86-64) where it has a form of its own and
// the portable form elsewhere.
enum class SimdPath { Portable, Neon, X86 };

#if defined(__aarch64__)
inline constexpr SimdPath kDefaultPath = SimdPath::Neon;
#elif defined(__x86_64__)
inline constexpr SimdPath kDefaultPath = SimdPath::X86;
#else
inline constexpr SimdPath kDefaultPath = SimdPath::Portable;
#endif

}  // namespace pexmul

#endif  // PEXMUL_SIMD_PATH_H_
