// The per-thread error queue of the crypto library: every failing operation
// records why it failed, callers see only the 1/0 result and may pop the cause.
// Entries hold a source-file text, a line and a packed code, never data.
#ifndef CRYPTO_ERR_H_
#define CRYPTO_ERR_H_

#include <cstdint>

namespace velcrypt {

// Library codes.
constexpr int kLibBigNum = 3;
constexpr int kLibDigest = 29;
constexpr int kLibCipher = 30;

constexpr int kErrorQueueSize = 16;

struct ErrorEntry {
  const char* file;     // constant text, e.g. "crypto/bn/bn"
  uint16_t line;
  uint32_t packed_code;  // library << 24 | (reason & 0xfff); 0 is no error
};

// A ring of 16 entries: `newest` is the slot of the newest entry, `oldest`
// the slot before the oldest one. Empty when they are equal, so at most 15
// errors are held; a push into a full queue discards the oldest.
struct ErrorQueue {
  ErrorEntry entries[kErrorQueueSize];
  unsigned newest;
  unsigned oldest;
};

constexpr uint32_t PackErrorCode(int library, int reason) {
  return (static_cast<uint32_t>(library) << 24) | (static_cast<uint32_t>(reason) & 0xfff);
}
constexpr int ErrorLibrary(uint32_t packed) { return static_cast<int>(packed >> 24); }
constexpr int ErrorReason(uint32_t packed) { return static_cast<int>(packed & 0xfff); }

// Records one failure in the calling thread's queue; an error that cannot be
// recorded (no queue) is dropped.
void PushError(int library, int reason, const char* file, int line);

// Removes the oldest entry and returns its packed code; 0 when there is none.
uint32_t PopError();

// Like PopError, and also reports the entry's file and line (either may be null).
uint32_t PopErrorEntry(const char** file, int* line);

// The newest entry's packed code without removing it; 0 when empty.
uint32_t PeekNewestError();

// The calling thread's queue, created on first use; null if it cannot be made.
ErrorQueue* GetErrorQueue();

}  // namespace velcrypt

#define VELCRYPT_PUSH_ERROR(library, reason, file) \
  ::velcrypt::PushError((library), (reason), (file), __LINE__)

#endif  // CRYPTO_ERR_H_
