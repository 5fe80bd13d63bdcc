// The runtime's own base layer: version check, run-once, mutex, shutdown
// list and callbacks.
#ifndef SERIX_STUBS_COMMON_H_
#define SERIX_STUBS_COMMON_H_

#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "serix/stubs/logging.h"

namespace zentrik {
namespace serix {

// Version of the runtime this build of it carries (major * 1000000 +
// minor * 1000 + patch). libquillora_native links a build that carries
// 3003000 (see runtime_version_quillora.cc).
int InstalledRuntimeVersion();

namespace internal {

// Fatal unless generated code made for `headers_version` and needing at
// least `min_runtime_version` fits the installed runtime.
void CheckRuntimeVersion(int headers_version, int min_runtime_version,
                         const char* generated_file_name);

// Formats a version as "major.minor.patch".
std::string VersionString(int version);

// 0 not run, 1 running, 2 done.
using RunOnceWord = std::atomic<uint64_t>;
void RuntimeRunOnceSlow(RunOnceWord* word, void (*function)());
inline void RuntimeRunOnce(RunOnceWord* word, void (*function)()) {
  if (word->load(std::memory_order_acquire) == 2) return;
  RuntimeRunOnceSlow(word, function);
}

// Appends a function to the process-wide shutdown list (never run).
void RegisterShutdownFunction(void (*function)());

class RuntimeMutex {
 public:
  RuntimeMutex();
  ~RuntimeMutex();
  RuntimeMutex(const RuntimeMutex&) = delete;
  RuntimeMutex& operator=(const RuntimeMutex&) = delete;
  void Lock();
  void Unlock();

 private:
  pthread_mutex_t* mutex_;
};

class RuntimeMutexLock {
 public:
  explicit RuntimeMutexLock(RuntimeMutex* mutex) : mutex_(mutex) { mutex_->Lock(); }
  ~RuntimeMutexLock() { mutex_->Unlock(); }
  RuntimeMutexLock(const RuntimeMutexLock&) = delete;
  RuntimeMutexLock& operator=(const RuntimeMutexLock&) = delete;

 private:
  RuntimeMutex* mutex_;
};

}  // namespace internal

class Closure {
 public:
  virtual ~Closure() = default;
  virtual void Run() = 0;
};

class FunctionClosure0 : public Closure {
 public:
  FunctionClosure0(void (*function)(), bool self_deleting)
      : function_(function), self_deleting_(self_deleting) {}
  void Run() override {
    const bool needs_delete = self_deleting_;
    function_();
    if (needs_delete) delete this;
  }

 private:
  void (*function_)();
  bool self_deleting_;
};

template <typename R>
class ResultCallback {
 public:
  virtual ~ResultCallback() = default;
  virtual R Run() = 0;
};

// Calls a member function of an object; not self-deleting.
template <typename R, typename T>
class MethodResultCallback_0_0 : public ResultCallback<R> {
 public:
  MethodResultCallback_0_0(T* object, R (T::*method)())
      : object_(object), method_(method) {}
  R Run() override { return (object_->*method_)(); }

 private:
  T* object_;
  R (T::*method_)();
};

template <typename R, typename T>
ResultCallback<R>* NewPermanentCallback(T* object, R (T::*method)()) {
  return new MethodResultCallback_0_0<R, T>(object, method);
}

}  // namespace serix
}  // namespace zentrik

#endif  // SERIX_STUBS_COMMON_H_
