#include "engine/util/globals/random_engine.h"

#include <cmath>

namespace quillora {
namespace {

// Built at load with the default seed; needs no destruction.
std::mt19937_64 g_engine;
std::mutex g_mutex;

}  // namespace

std::mutex& GlobalRandomEngine::Mutex() { return g_mutex; }

std::mt19937_64& GlobalRandomEngine::Engine() { return g_engine; }

void GlobalRandomEngine::Seed(uint64_t seed) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_engine.seed(seed);
}

uint64_t GlobalRandomEngine::Next() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_engine();
}

double RandomUniform(double a, double b) {
  const double unit = static_cast<double>(GlobalRandomEngine::Next()) * 0x1p-64;
  const double value = a + (b - a) * unit;
  // unit itself may round up to 1, and the sum may round up to b.
  return a < b && value >= b ? std::nextafter(b, a) : value;
}

}  // namespace quillora
