// One engine event sent through an event dispatch, against the same virtual
// call made in a plain loop over the listeners.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/public/listeners.h"
#include "engine/scene/types/event_dispatch.h"

namespace quillora {
namespace {

// Delivers a rising id to 1 or 8 listeners, once through EventDispatch and once by walking a
// vector of interface pointers. Each listener adds the id to its own sum, so every delivery leaves
// a small effect, and the first sum is read after the loop.
class CountingListener : public GLHost {
 public:
  void SequencePointReached(int32_t id) override { sum_ += id; }
  int64_t sum() const { return sum_; }

 private:
  // 64 bits wide because the ids 1 to 65536 already add up to 2147516416, more than an int32_t
  // holds.
  int64_t sum_ = 0;
};

void BM_DispatchSend(benchmark::State& state) {
  auto dispatch = std::make_shared<EventDispatch<IEngineListener>>();
  std::vector<std::unique_ptr<CountingListener>> listeners;
  for (int64_t i = 0; i < state.range(0); ++i) {
    listeners.push_back(std::make_unique<CountingListener>());
    static_cast<IEngineListener*>(listeners.back().get())->RegisterOnDispatch(dispatch);
  }
  int32_t id = 0;
  for (auto _ : state) {
    dispatch->Send(&IEngineListener::SequencePointReached, ++id);
  }
  // front() needs at least one listener, which the arguments 1 and 8 guarantee.
  benchmark::DoNotOptimize(listeners.front()->sum());
}
BENCHMARK(BM_DispatchSend)->Arg(1)->Arg(8);

void BM_PlainVirtualLoop(benchmark::State& state) {
  std::vector<std::unique_ptr<CountingListener>> owned;
  std::vector<IEngineListener*> listeners;
  for (int64_t i = 0; i < state.range(0); ++i) {
    owned.push_back(std::make_unique<CountingListener>());
    listeners.push_back(owned.back().get());
  }
  // Lets the pointer array escape, so ClobberMemory in the loop makes the compiler assume its
  // contents may have changed.
  benchmark::DoNotOptimize(listeners.data());
  int32_t id = 0;
  for (auto _ : state) {
    ++id;
    for (IEngineListener* listener : listeners) listener->SequencePointReached(id);
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(owned.front()->sum());
}
BENCHMARK(BM_PlainVirtualLoop)->Arg(1)->Arg(8);

}  // namespace
}  // namespace quillora
