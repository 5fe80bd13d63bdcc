/*
 * Supplies five matrix product kernels that compute nothing and pass their arguments to Record,
 * which keeps a log shared by all threads. InstallFakeQuantizedKernels empties that log and
 * registers the table; product code then calls the kernels, possibly from several threads, and the
 * accessors read the outcome. One mutex guards all the shared state. The tag given with each call
 * tells shards of one product from calls of another, which is how overlap is detected.
 */
#include "research/sorvik/learning/nelvo/tests/fake_quantized_kernels.h"

#include <unistd.h>

#include <mutex>

#include "research/sorvik/learning/nelvo/matmul.h"

namespace sorvik {
namespace nelvo {
namespace testing {

namespace {

std::mutex mu;
std::vector<KernelCall> calls;
// Keeps its value across installs, since installing clears only the calls and the overlap flag.
int delay_micros = 0;
// The products (told apart by the caller's tag) whose calls are running.
std::vector<const void*> running;
bool overlapped = false;

// Calls of one product share a tag: the matrix that a split leaves whole (B
// when A's rows are split, A when A has one row).
void Record(KernelCall call, const void* tag) {
  call.thread = pthread_self();
  int delay;
  {
    // The lock is dropped before the sleep, so that other threads can enter and be seen as
    // running.
    std::lock_guard<std::mutex> lock(mu);
    // Checked before this call adds its own tag. Two shards tagged B1 leave the flag alone; a B2
    // call arriving while either runs sets it until the next install.
    for (const void* other : running) overlapped |= other != tag;
    running.push_back(tag);
    calls.push_back(call);
    delay = delay_micros;
  }
  if (delay > 0) usleep(static_cast<useconds_t>(delay));
  std::lock_guard<std::mutex> lock(mu);
  for (auto it = running.begin(); it != running.end(); ++it) {
    // Removes a single entry, because other shards with the same tag may still be running.
    if (*it == tag) {
      running.erase(it);
      break;
    }
  }
}

const void* Tag(int32_t m, const void* a, const void* b) { return m == 1 ? a : b; }

void Fake(bool, bool, bool, int32_t m, int32_t n, int32_t k, float, const float* a, int32_t,
          const float* b, int32_t, float, float* c, int32_t) {
  Record({"fake", m, n, k, a, b, c, {}, -1, {}}, Tag(m, a, b));
}

void Dynamic(bool, bool, bool, int32_t m, int32_t n, int32_t k, float, const float* a, int32_t,
             const float* b, int32_t, float, float* c, int32_t, int32_t mode) {
  Record({"dynamic", m, n, k, a, b, c, {}, mode, {}}, Tag(m, a, b));
}

void FromFloat(bool, bool, bool, int32_t m, int32_t n, int32_t k, float, const float* a, int32_t,
               const float* b, int32_t, float, float* c, int32_t, float a_min, float a_max,
               float b_min, float b_max, float c_min, float c_max, int32_t mode) {
  Record({"from_float", m, n, k, a, b, c, {a_min, a_max, b_min, b_max, c_min, c_max}, mode, {}},
         Tag(m, a, b));
}

void Uint8(bool, bool, bool, int32_t m, int32_t n, int32_t k, float, const uint8_t* a, int32_t,
           const uint8_t* b, int32_t, float, uint8_t* c, int32_t, float a_min, float a_max,
           float b_min, float b_max, float c_min, float c_max, int32_t mode) {
  Record({"uint8", m, n, k, a, b, c, {a_min, a_max, b_min, b_max, c_min, c_max}, mode, {}},
         Tag(m, a, b));
}

void PerRow(bool, bool, bool, int32_t m, int32_t n, int32_t k, float, const uint8_t* a, int32_t,
            const uint8_t* b, int32_t, float, uint8_t* c, int32_t, float a_min, float a_max,
            const std::vector<float>& b_row_min, const std::vector<float>& b_row_max,
            const std::vector<float>& c_row_min, const std::vector<float>& c_row_max,
            int32_t mode) {
  // The per-row lists are appended flat, without their sizes: for 2 rows the record holds 2 + 4 *
  // 2 = 10 floats.
  std::vector<float> ranges = {a_min, a_max};
  for (const std::vector<float>* v : {&b_row_min, &b_row_max, &c_row_min, &c_row_max}) {
    ranges.insert(ranges.end(), v->begin(), v->end());
  }
  Record({"per_row", m, n, k, a, b, c, ranges, mode, {}}, Tag(m, a, b));
}

// Static storage keeps the installed pointer valid for the whole run.
const QuantizedMatMulKernels kFakeKernels = {&Fake, &Dynamic, &FromFloat, &Uint8, &PerRow};

}  // namespace

void InstallFakeQuantizedKernels() {
  std::lock_guard<std::mutex> lock(mu);
  calls.clear();
  overlapped = false;
  SetQuantizedMatMulKernels(&kFakeKernels);
}

std::vector<KernelCall> RecordedKernelCalls() {
  std::lock_guard<std::mutex> lock(mu);
  return calls;
}

void SetFakeKernelDelayMicros(int micros) {
  std::lock_guard<std::mutex> lock(mu);
  delay_micros = micros;
}

bool FakeKernelsOverlappedAcrossProducts() {
  std::lock_guard<std::mutex> lock(mu);
  return overlapped;
}

}  // namespace testing
}  // namespace nelvo
}  // namespace sorvik
