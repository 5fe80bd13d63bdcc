// Stand-ins for the kernels of matmul modes 4 to 7: each call is recorded
// (which kernel, shape, operand pointers, ranges, mode, calling thread)
// and writes nothing, so tests see how products are dispatched and split.
#ifndef RESEARCH_SORVIK_LEARNING_NELVO_TESTS_FAKE_QUANTIZED_KERNELS_H_
#define RESEARCH_SORVIK_LEARNING_NELVO_TESTS_FAKE_QUANTIZED_KERNELS_H_

#include <pthread.h>

#include <cstdint>
#include <string>
#include <vector>

namespace sorvik {
namespace nelvo {
namespace testing {

struct KernelCall {
  std::string kernel;  // "fake", "dynamic", "from_float", "uint8", "per_row"
  int32_t m, n, k;
  const void* a;
  const void* b;
  const void* c;
  std::vector<float> ranges;  // the range arguments in order (per-row: their sizes first)
  int32_t mode;  // -1 for the fake-quantised kernel, which takes none
  pthread_t thread;
};

// Installs the recording kernels and clears the record.
void InstallFakeQuantizedKernels();
// Every call since the last install, in the order they started.
std::vector<KernelCall> RecordedKernelCalls();
// Each call sleeps this long while it is recorded as running (0 by
// default), and notes whether calls of products on different A matrices
// ever ran at the same time.
void SetFakeKernelDelayMicros(int micros);
bool FakeKernelsOverlappedAcrossProducts();

}  // namespace testing
}  // namespace nelvo
}  // namespace sorvik

#endif  // RESEARCH_SORVIK_LEARNING_NELVO_TESTS_FAKE_QUANTIZED_KERNELS_H_
