/*
 * Implements the lazily created mutex and condition variable on top of pthreads. Every locking,
 * waiting or signalling call first goes through EnsureCreated, whose run-once word lets one thread
 * run CreateRecord while others wait for it. Failures of platform calls are fatal checks.
 */
#include "base/port/mutex.h"

#include <stddef.h>

#include "base/logging.h"

namespace base {

namespace {
// The reported source of this file's checks.
constexpr char kSource[] = "base/port/mutex";
}  // namespace

Mutex::Mutex() : valid_(true) {}

void Mutex::Create(void* self) { static_cast<Mutex*>(self)->CreateRecord(); }

void Mutex::CreateRecord() {
  // The numbers and the printed conditions are part of the fatal texts that
  // platform_failure_test.cc expects; NULL shows up there as __null, so nullptr would alter them.
  CHECK_EQ_AT(kSource, 98, 0, pthread_mutex_init(&pthread_mutex_, NULL));
  CHECK_EQ_AT(kSource, 126, 0, pthread_cond_init(&pthread_cv_, NULL));
  held_ = false;
}

void Mutex::EnsureCreated() { RunOnceWithArg(&once_, &Mutex::Create, this); }

Mutex::~Mutex() {
  if (!valid_) return;
  // A mutex that was never locked is created here, so that the destroy calls below have an
  // initialised object.
  EnsureCreated();
  // Destroying a locked pthread mutex is undefined, so a held one is released first.
  if (held_) {
    CHECK_EQ_AT(kSource, 103, 0, pthread_mutex_unlock(&pthread_mutex_));
  }
  CHECK_EQ_AT(kSource, 105, 0, pthread_mutex_destroy(&pthread_mutex_));
  CHECK_EQ_AT(kSource, 129, 0, pthread_cond_destroy(&pthread_cv_));
}

void Mutex::Lock() {
  EnsureCreated();
  CHECK_EQ_AT(kSource, 109, 0, pthread_mutex_lock(&pthread_mutex_));
  held_ = true;
}

void Mutex::Unlock() {
  EnsureCreated();
  // Cleared while the mutex is still locked: after the unlock, this write could overwrite the true
  // stored by the next holder.
  held_ = false;
  CHECK_EQ_AT(kSource, 134, 0, pthread_cond_broadcast(&pthread_cv_));
  CHECK_EQ_AT(kSource, 122, 0, pthread_mutex_unlock(&pthread_mutex_));
}

ConditionVariable::ConditionVariable() : valid_(true) {}

void ConditionVariable::Create(void* self) {
  static_cast<ConditionVariable*>(self)->CreateRecord();
}

void ConditionVariable::CreateRecord() {
  CHECK_EQ_AT(kSource, 126, 0, pthread_cond_init(&pthread_cv_, NULL));
}

void ConditionVariable::EnsureCreated() {
  RunOnceWithArg(&once_, &ConditionVariable::Create, this);
}

ConditionVariable::~ConditionVariable() {
  if (!valid_) return;
  EnsureCreated();
  CHECK_EQ_AT(kSource, 129, 0, pthread_cond_destroy(&pthread_cv_));
}

void ConditionVariable::Wait(Mutex* mu) {
  EnsureCreated();
  mu->EnsureCreated();
  CHECK_EQ_AT(kSource, 134, 0, pthread_cond_broadcast(&mu->pthread_cv_));
  CHECK_EQ_AT(kSource, 139, 0, pthread_cond_wait(&pthread_cv_, &mu->pthread_mutex_));
}

void ConditionVariable::SignalAll() {
  EnsureCreated();
  CHECK_EQ_AT(kSource, 134, 0, pthread_cond_broadcast(&pthread_cv_));
}

}  // namespace base
