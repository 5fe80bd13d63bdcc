/*
 * Routes digest calls through the function pointers of a DigestSpec, over a heap state that the
 * context owns. The order is DigestContextInit, DigestBegin, any number of updates, DigestEnd, and
 * finally DigestContextCleanup to free the state.
 */
#include "crypto/digest/digest.h"

#include <cstdlib>

#include "crypto/err.h"
#include "crypto/mem.h"

namespace velcrypt {
namespace {
constexpr char kFile[] = "crypto/digest/digest";
constexpr int kReasonNoMemory = 65;

void FreeState(DigestContext* ctx) {
  if (ctx->state == nullptr) return;
  SecureZero(ctx->state, ctx->spec->state_size);
  std::free(ctx->state);
  ctx->state = nullptr;
}
}  // namespace

size_t DigestSize(const DigestSpec* spec) { return spec->output_size; }

void DigestContextInit(DigestContext* ctx) {
  ctx->spec = nullptr;
  ctx->state = nullptr;
}

int DigestBegin(DigestContext* ctx, const DigestSpec* spec) {
  // The same spec with a live state skips allocation and just restarts it.
  if (ctx->spec != spec || ctx->state == nullptr) {
    if (ctx->spec != nullptr) FreeState(ctx);
    // Cleared before allocating, so a failed calloc leaves a context that DigestUpdate and
    // DigestEnd refuse.
    ctx->spec = nullptr;
    if (spec->state_size != 0) {
      ctx->state = std::calloc(1, spec->state_size);
      if (ctx->state == nullptr) {
        VELCRYPT_PUSH_ERROR(kLibDigest, kReasonNoMemory, kFile);
        return 0;
      }
    }
    ctx->spec = spec;
  }
  return spec->begin(ctx->state);
}

int DigestUpdate(DigestContext* ctx, const void* data, size_t length) {
  if (ctx->spec == nullptr) return 0;
  return ctx->spec->update(ctx->state, data, length);
}

int DigestEnd(DigestContext* ctx, uint8_t* out, unsigned* size) {
  if (ctx->spec == nullptr) return 0;
  const int ok = ctx->spec->end(ctx->state, out);
  if (size != nullptr) *size = static_cast<unsigned>(ctx->spec->output_size);
  // Wipes the contents but keeps the buffer and spec, so a later DigestBegin can reuse them.
  SecureZero(ctx->state, ctx->spec->state_size);
  return ok;
}

void DigestContextCleanup(DigestContext* ctx) {
  if (ctx->spec != nullptr) FreeState(ctx);
  ctx->spec = nullptr;
  ctx->state = nullptr;
}

}  // namespace velcrypt
