// The engine-wide random generator: one 64-bit Mersenne Twister for the whole
// process, seeded with the default 5489 until engine creation reseeds it with
// the host's seed. Engine creation, the scene graph and the line modifiers use
// it from the host, GL and task threads, so every use holds its mutex.
#ifndef ENGINE_UTIL_GLOBALS_RANDOM_ENGINE_H_
#define ENGINE_UTIL_GLOBALS_RANDOM_ENGINE_H_

#include <cstdint>
#include <mutex>
#include <random>

namespace quillora {

class GlobalRandomEngine {
 public:
  // Restarts the sequence as a fresh std::mt19937_64(seed) would.
  static void Seed(uint64_t seed);

  // The next full 64-bit value.
  static uint64_t Next();

  // A draw from `distribution` (e.g. std::uniform_real_distribution<float>).
  template <typename Distribution>
  static typename Distribution::result_type Draw(Distribution& distribution) {
    std::lock_guard<std::mutex> lock(Mutex());
    return distribution(Engine());
  }

 private:
  static std::mutex& Mutex();
  static std::mt19937_64& Engine();
};

// a + (b - a) * (the next 64-bit value * 2^-64): a value in [a, b). A result
// that rounding brings up to b becomes the largest double below b.
double RandomUniform(double a, double b);

}  // namespace quillora

#endif  // ENGINE_UTIL_GLOBALS_RANDOM_ENGINE_H_
