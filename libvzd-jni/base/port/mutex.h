// base::Mutex and base::ConditionVariable: platform objects created lazily on
// first use, so that a process-wide instance whose storage is all zero (see
// LINKER_INITIALIZED) works without a constructor and its exit-time destructor
// does nothing.
//
//   static base::Mutex mu(base::LINKER_INITIALIZED);
//   { base::MutexLock lock(&mu); ... }
//
// Not recursive; shared and exclusive holders are the same.
#ifndef VZD_BASE_PORT_MUTEX_H_
#define VZD_BASE_PORT_MUTEX_H_

#include <pthread.h>

#include "base/run_once.h"

namespace base {

enum LinkerInitialized { LINKER_INITIALIZED };

class ConditionVariable;

class Mutex {
 public:
  Mutex();
  // Leaves the object all zero: the platform record is made at first use and
  // the destructor does nothing.
  constexpr explicit Mutex(LinkerInitialized) {}
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;
  ~Mutex();

  void Lock();
  void Unlock();
  void LockShared() { Lock(); }
  void UnlockShared() { Unlock(); }

 private:
  friend class ConditionVariable;
  void EnsureCreated();
  static void Create(void* self);
  void CreateRecord();

  bool valid_ = false;
  OnceWord once_{0};
  pthread_mutex_t pthread_mutex_{};
  bool held_ = false;
  pthread_cond_t pthread_cv_{};
};

class ConditionVariable {
 public:
  ConditionVariable();
  constexpr explicit ConditionVariable(LinkerInitialized) {}
  ConditionVariable(const ConditionVariable&) = delete;
  ConditionVariable& operator=(const ConditionVariable&) = delete;
  ~ConditionVariable();

  // `mu` must be held; it is held again on return. Wake-ups may be spurious.
  void Wait(Mutex* mu);
  // Wakes every waiter; there is no single-waiter signal.
  void SignalAll();

 private:
  void EnsureCreated();
  static void Create(void* self);
  void CreateRecord();

  bool valid_ = false;
  OnceWord once_{0};
  pthread_cond_t pthread_cv_{};
};

// Holds a mutex for its scope.
class MutexLock {
 public:
  explicit MutexLock(Mutex* mu) : mu_(mu) { mu_->Lock(); }
  MutexLock(const MutexLock&) = delete;
  MutexLock& operator=(const MutexLock&) = delete;
  ~MutexLock() { mu_->Unlock(); }

 private:
  Mutex* const mu_;
};

}  // namespace base

#endif  // VZD_BASE_PORT_MUTEX_H_
