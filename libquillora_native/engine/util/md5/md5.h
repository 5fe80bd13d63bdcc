// Incremental MD5 (RFC 1321). A context is plain data: copying it and
// finishing the copy gives the digest so far while the original goes on.
#ifndef ENGINE_UTIL_MD5_MD5_H_
#define ENGINE_UTIL_MD5_MD5_H_

#include <cstdint>

struct Md5Context;

// The operations of the hash, in the style of a hash-function table.
struct Md5FunctionTable {
  void (*init)(Md5Context* context);
  void (*update)(Md5Context* context, const void* data, uint64_t size);
  const uint8_t* (*final)(Md5Context* context);
  const uint8_t* (*hash)(const void* data, uint64_t size, uint8_t* digest);
  int32_t digest_size;
};

struct Md5Context {
  const Md5FunctionTable* table;
  uint64_t count;     // bytes added so far
  uint8_t block[64];  // the block not yet processed; the digest after finishing
  uint32_t state[4];  // A, B, C, D
};

constexpr int32_t kMd5DigestSize = 16;

void Md5Init(Md5Context* context);
void Md5Update(Md5Context* context, const void* data, uint64_t size);
// Finishes the context and returns the 16-byte digest inside its block, valid
// until the context changes again.
const uint8_t* Md5Final(Md5Context* context);
// Digest of `size` bytes into `digest` (16 bytes); returns `digest`.
const uint8_t* Md5Hash(const void* data, uint64_t size, uint8_t* digest);

#endif  // ENGINE_UTIL_MD5_MD5_H_
