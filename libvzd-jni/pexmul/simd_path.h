// Which implementation of the hot loops a build runs. The portable one is
// the reference everywhere; the others must give identical bytes.
#ifndef PEXMUL_SIMD_PATH_H_
#define PEXMUL_SIMD_PATH_H_

namespace pexmul {

enum class SimdPath { Portable, Neon };

#if defined(__aarch64__)
inline constexpr SimdPath kDefaultPath = SimdPath::Neon;
#else
inline constexpr SimdPath kDefaultPath = SimdPath::Portable;
#endif

}  // namespace pexmul

#endif  // PEXMUL_SIMD_PATH_H_
