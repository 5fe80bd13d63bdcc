// The scratch context: a pool of temporary records in chunks of 16 and a
// stack of frame marks. Records keep their words between frames.
#include <cstdlib>
#include <cstring>

#include "crypto/bn/bn.h"
#include "crypto/bn/internal.h"
#include "crypto/err.h"
#include "crypto/mem.h"

namespace velcrypt {
namespace {

constexpr char kFile[] = "crypto/bn/ctx";
constexpr int kChunkRecords = 16;
constexpr unsigned kFirstMarkCapacity = 32;

struct PoolChunk {
  BigNum records[kChunkRecords];
  PoolChunk* previous;
  PoolChunk* next;
};

}  // namespace

struct BigNumScratch {
  // Pool.
  PoolChunk* head;
  PoolChunk* current;
  PoolChunk* tail;
  unsigned next_free;  // index of the next free record
  unsigned pool_size;
  // Frame marks.
  unsigned* marks;
  unsigned mark_depth;
  unsigned mark_capacity;
  // Records in use, frames opened while in error, pool exhausted.
  unsigned in_use;
  unsigned error_nesting;
  bool exhausted;
};

namespace {

BigNum* PoolGet(BigNumScratch* s) {
  if (s->next_free == s->pool_size) {
    auto* chunk = static_cast<PoolChunk*>(std::malloc(sizeof(PoolChunk)));
    if (chunk == nullptr) return nullptr;
    for (BigNum& record : chunk->records) BN_prepare(&record);
    chunk->previous = s->tail;
    chunk->next = nullptr;
    if (s->head == nullptr) {
      s->head = chunk;
    } else {
      s->tail->next = chunk;
    }
    s->tail = chunk;
    s->current = chunk;
    s->pool_size += kChunkRecords;
    ++s->next_free;
    return chunk->records;
  }
  if (s->next_free == 0) {
    s->current = s->head;
  } else if (s->next_free % kChunkRecords == 0) {
    s->current = s->current->next;
  }
  return s->current->records + (s->next_free++ % kChunkRecords);
}

void PoolRelease(BigNumScratch* s, unsigned count) {
  unsigned offset = (s->next_free - 1) % kChunkRecords;
  s->next_free -= count;
  while (count-- > 0) {
    if (offset == 0) {
      offset = kChunkRecords - 1;
      s->current = s->current->previous;
    } else {
      --offset;
    }
  }
}

bool PushMark(BigNumScratch* s, unsigned mark) {
  if (s->mark_depth == s->mark_capacity) {
    const unsigned capacity =
        s->mark_capacity == 0 ? kFirstMarkCapacity : s->mark_capacity + s->mark_capacity / 2;
    auto* marks = static_cast<unsigned*>(std::malloc(sizeof(unsigned) * capacity));
    if (marks == nullptr) return false;
    if (s->mark_depth != 0) std::memcpy(marks, s->marks, sizeof(unsigned) * s->mark_depth);
    std::free(s->marks);
    s->marks = marks;
    s->mark_capacity = capacity;
  }
  s->marks[s->mark_depth++] = mark;
  return true;
}

}  // namespace

BigNumScratch* BN_scratch_new() {
  auto* s = static_cast<BigNumScratch*>(std::calloc(1, sizeof(BigNumScratch)));
  if (s == nullptr) VELCRYPT_PUSH_ERROR(kLibBigNum, kReasonBnNoMemory, kFile);
  return s;
}

void BN_scratch_free(BigNumScratch* s) {
  if (s == nullptr) return;
  for (PoolChunk* chunk = s->head; chunk != nullptr;) {
    PoolChunk* next = chunk->next;
    for (BigNum& record : chunk->records) {
      if (record.words != nullptr) {
        SecureZero(record.words, sizeof(BigNumWord) * static_cast<size_t>(record.allocated));
      }
      BN_release(&record);
    }
    std::free(chunk);
    chunk = next;
  }
  std::free(s->marks);
  std::free(s);
}

void BN_scratch_begin(BigNumScratch* s) {
  if (s->error_nesting != 0 || s->exhausted) {
    ++s->error_nesting;
    return;
  }
  if (!PushMark(s, s->in_use)) {
    VELCRYPT_PUSH_ERROR(kLibBigNum, kReasonBnScratchFull, kFile);
    ++s->error_nesting;
  }
}

BigNum* BN_scratch_take(BigNumScratch* s) {
  if (s->error_nesting != 0 || s->exhausted) return nullptr;
  BigNum* record = PoolGet(s);
  if (record == nullptr) {
    s->exhausted = true;
    VELCRYPT_PUSH_ERROR(kLibBigNum, kReasonBnScratchFull, kFile);
    return nullptr;
  }
  BN_set_zero(record);
  ++s->in_use;
  return record;
}

void BN_scratch_end(BigNumScratch* s) {
  if (s->error_nesting != 0) {
    --s->error_nesting;
    return;
  }
  if (s->mark_depth == 0) return;  // unbalanced end: nothing to close
  const unsigned mark = s->marks[--s->mark_depth];
  if (mark < s->in_use) PoolRelease(s, s->in_use - mark);
  s->in_use = mark;
  s->exhausted = false;
}

}  // namespace velcrypt
