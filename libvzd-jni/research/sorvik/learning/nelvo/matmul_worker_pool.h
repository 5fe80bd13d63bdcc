// The two-thread pool of the float matrix products. A product with more than
// 99,999 multiply-adds and a split dimension (A's rows, or B's rows when A
// has one row) of at least 2 is cut into two halves of whole rows, each
// writing a contiguous block of C, computed by two long-lived workers while
// the caller waits. Split products run one at a time in the process.
#ifndef RESEARCH_SORVIK_LEARNING_NELVO_MATMUL_WORKER_POOL_H_
#define RESEARCH_SORVIK_LEARNING_NELVO_MATMUL_WORKER_POOL_H_

#include <pthread.h>

#include "research/sorvik/learning/nelvo/matmul.h"

namespace sorvik {
namespace nelvo {

// MatMul's threaded path: returns when the whole product is in C. Small
// products, or a thread count below 2, run on the calling thread.
void MatMulMultiThreaded(const MatMulOperand& a, const MatMulOperand& b, const MatMulOperand& c);

// How the pool starts a worker thread (pthread_create without attributes by
// default); tests make it fail. A worker that cannot be started is not kept:
// the caller computes its half itself.
using ThreadStarter = int (*)(pthread_t* thread, void* (*entry)(void*), void* arg);
void SetMatMulThreadStarter(ThreadStarter starter);

}  // namespace nelvo
}  // namespace sorvik

#endif  // RESEARCH_SORVIK_LEARNING_NELVO_MATMUL_WORKER_POOL_H_
