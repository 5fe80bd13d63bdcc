#include "engine/util/globals/random_engine.h"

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

}  // namespace quillora
