/*
 * Keeps recent failures in a ring per thread, allocated on first use and held in a thread slot.
 * Pushing, popping and peeking all get the ring from the same accessor, so even a read on a fresh
 * thread allocates it.
 */
#include "crypto/err.h"

#include <cstdlib>
#include <cstring>

#include "crypto/thread_slots.h"

namespace velcrypt {
namespace {

void FreeErrorQueue(void* queue) { std::free(queue); }

unsigned NextSlot(unsigned i) { return (i + 1) % kErrorQueueSize; }

// The one reader: pops the oldest entry or peeks at the newest.
uint32_t ReadError(bool pop, const char** file, int* line) {
  ErrorQueue* queue = GetErrorQueue();
  if (queue == nullptr || queue->newest == queue->oldest) return 0;
  // `oldest` names the slot before the oldest entry, so a pop reads one further: with `oldest` at
  // 15 it reads slot 0.
  const unsigned slot = pop ? NextSlot(queue->oldest) : queue->newest;
  ErrorEntry& entry = queue->entries[slot];
  const uint32_t code = entry.packed_code;
  if (file != nullptr) *file = entry.file;
  if (line != nullptr) *line = entry.line;
  if (pop) {
    entry = ErrorEntry{};
    queue->oldest = slot;
  }
  return code;
}

}  // namespace

ErrorQueue* GetErrorQueue() {
  auto* queue = static_cast<ErrorQueue*>(ThreadSlotGet(kErrorQueueSlot));
  if (queue != nullptr) return queue;
  // Zeroed memory is already a valid empty queue, since both indices start equal.
  queue = static_cast<ErrorQueue*>(std::calloc(1, sizeof(ErrorQueue)));
  if (queue == nullptr) return nullptr;
  // On failure the slot code has already destroyed the queue.
  if (!ThreadSlotSet(kErrorQueueSlot, queue, FreeErrorQueue)) return nullptr;
  return queue;
}

void PushError(int library, int reason, const char* file, int line) {
  ErrorQueue* queue = GetErrorQueue();
  if (queue == nullptr) return;
  queue->newest = NextSlot(queue->newest);
  // Equal indices would read as empty, so a full ring gives up its oldest entry here.
  if (queue->newest == queue->oldest) queue->oldest = NextSlot(queue->oldest);
  ErrorEntry& entry = queue->entries[queue->newest];
  entry = ErrorEntry{};
  // Only the pointer is stored, so the text must outlive the entry.
  entry.file = file;
  entry.line = static_cast<uint16_t>(line);
  entry.packed_code = PackErrorCode(library, reason);
}

uint32_t PopError() { return ReadError(true, nullptr, nullptr); }

uint32_t PopErrorEntry(const char** file, int* line) { return ReadError(true, file, line); }

uint32_t PeekNewestError() { return ReadError(false, nullptr, nullptr); }

}  // namespace velcrypt
