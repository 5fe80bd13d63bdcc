// What the base layer does when platform calls fail: the fatal texts of
// base::Mutex and base::ConditionVariable, and the fallback text of
// ErrnoDescription. This binary interposes those calls so that one call of a
// chosen kind fails; every other call goes to the C library.
#include <dlfcn.h>
#include <errno.h>
#include <pthread.h>
#include <signal.h>
#include <time.h>
#include <string.h>

#include <atomic>
#include <string>

#include "base/logging.h"
#include "base/port/get_current_time_posix.h"
#include "base/port/mutex.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace {

// Kinds of platform call that can be made to fail. kNone is the disarmed state; no interposer
// passes it to FailNow, so nothing fails by default.
enum Call { kNone, kMutexInit, kMutexLock, kMutexUnlock, kMutexDestroy, kCondInit, kCondBroadcast,
            kCondWait, kCondDestroy, kStrerror,
            kClockGettime };

// The armed kind. A test stores a value here directly before the call that is to fail; arming
// earlier could hit a setup call of the same kind.
std::atomic<int> failing{kNone};

// True once, for the armed kind of call.
bool FailNow(Call call) {
  // The exchange writes kNone in the same atomic step that finds the match, so with several
  // threads calling, exactly one gets the failure and later calls of that kind go through.
  int expected = call;
  return failing.compare_exchange_strong(expected, kNone);
}

template <typename Fn>
Fn Real(const char* name) {
  // RTLD_NEXT searches the objects loaded after this one, which yields the C library's function. A
  // default lookup could find the interposer itself and recurse without end.
  return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

// The pthread functions return their error number instead of setting errno, so the interposers do
// too. Any nonzero value trips the `0 ==` checks in mutex.cc. The static pointer is looked up at
// the first call and kept.
int pthread_mutex_init(pthread_mutex_t* m, const pthread_mutexattr_t* a) {
  static auto real = Real<int (*)(pthread_mutex_t*, const pthread_mutexattr_t*)>("pthread_mutex_init");
  return FailNow(kMutexInit) ? EAGAIN : real(m, a);
}
int pthread_mutex_lock(pthread_mutex_t* m) {
  static auto real = Real<int (*)(pthread_mutex_t*)>("pthread_mutex_lock");
  return FailNow(kMutexLock) ? EINVAL : real(m);
}
// A failure made up here skips the real call, so the mutex stays locked.
int pthread_mutex_unlock(pthread_mutex_t* m) {
  static auto real = Real<int (*)(pthread_mutex_t*)>("pthread_mutex_unlock");
  return FailNow(kMutexUnlock) ? EPERM : real(m);
}
int pthread_mutex_destroy(pthread_mutex_t* m) {
  static auto real = Real<int (*)(pthread_mutex_t*)>("pthread_mutex_destroy");
  return FailNow(kMutexDestroy) ? EBUSY : real(m);
}
int pthread_cond_init(pthread_cond_t* c, const pthread_condattr_t* a) {
  static auto real = Real<int (*)(pthread_cond_t*, const pthread_condattr_t*)>("pthread_cond_init");
  return FailNow(kCondInit) ? EAGAIN : real(c, a);
}
int pthread_cond_broadcast(pthread_cond_t* c) {
  static auto real = Real<int (*)(pthread_cond_t*)>("pthread_cond_broadcast");
  return FailNow(kCondBroadcast) ? EINVAL : real(c);
}
// The failing form returns at once: it neither sleeps nor releases m.
int pthread_cond_wait(pthread_cond_t* c, pthread_mutex_t* m) {
  static auto real = Real<int (*)(pthread_cond_t*, pthread_mutex_t*)>("pthread_cond_wait");
  return FailNow(kCondWait) ? EINVAL : real(c, m);
}
int pthread_cond_destroy(pthread_cond_t* c) {
  static auto real = Real<int (*)(pthread_cond_t*)>("pthread_cond_destroy");
  return FailNow(kCondDestroy) ? EBUSY : real(c);
}

// The GNU form, which C++ code calls; failing, it reports through errno.
char* strerror_r(int number, char* buf, size_t size) {
  static auto real = Real<char* (*)(int, char*, size_t)>("strerror_r");
  if (FailNow(kStrerror)) {
    errno = EINVAL;
    // Nothing is written to buf, so a caller that ignored errno would read whatever the buffer
    // held before.
    return buf;
  }
  return real(number, buf, size);
}

// Unlike the pthread functions above, this one reports failure as -1 with the reason in errno.
int clock_gettime(clockid_t clock, struct timespec* ts) {
  static auto real = Real<int (*)(clockid_t, struct timespec*)>("clock_gettime");
  if (FailNow(kClockGettime)) {
    errno = EINVAL;
    return -1;
  }
  return real(clock, ts);
}

}  // extern "C"

namespace {

TEST(MutexFailureDeathTest, FatalTexts) {
  // The lambdas capture nothing, so they convert to plain function pointers. Each expected text
  // holds the source name, the number passed to the check and the condition as printed; changing
  // one of these in mutex.cc means changing it here.
  const struct {
    const char* name;
    void (*run)();
    const char* text;
  } kCases[] = {
      {"mutex creation", [] { failing = kMutexInit; base::Mutex mu; mu.Lock(); },
       "native : mutex:98 Check failed: 0 == pthread_mutex_init(&pthread_mutex_, __null) \n"},
      {"unlock while destroying",
       [] {
         auto* mu = new base::Mutex;
         mu->Lock();
         // Armed after Lock has set held_, so that the destructor takes its unlocking branch and
         // fails there, at 103 and not at 122.
         failing = kMutexUnlock;
         delete mu;
       },
       "native : mutex:103 Check failed: 0 == pthread_mutex_unlock(&pthread_mutex_) \n"},
      {"mutex destruction",
       [] {
         auto* mu = new base::Mutex;
         mu->Lock();
         // With held_ cleared, the destructor skips its unlock and the destroy call is the first
         // that can fail.
         mu->Unlock();
         failing = kMutexDestroy;
         delete mu;
       },
       "native : mutex:105 Check failed: 0 == pthread_mutex_destroy(&pthread_mutex_) \n"},
      {"lock", [] { base::Mutex mu; mu.Lock(); mu.Unlock(); failing = kMutexLock; mu.Lock(); },
       "native : mutex:109 Check failed: 0 == pthread_mutex_lock(&pthread_mutex_) \n"},
      {"unlock", [] { base::Mutex mu; mu.Lock(); failing = kMutexUnlock; mu.Unlock(); },
       "native : mutex:122 Check failed: 0 == pthread_mutex_unlock(&pthread_mutex_) \n"},
      {"condition variable creation", [] { base::ConditionVariable cv; failing = kCondInit; cv.SignalAll(); },
       "native : mutex:126 Check failed: 0 == pthread_cond_init(&pthread_cv_, __null) \n"},
      {"condition variable destruction",
       [] {
         auto* cv = new base::ConditionVariable;
         cv->SignalAll();
         // SignalAll has already created the platform object, so destruction is all that is left
         // to do.
         failing = kCondDestroy;
         delete cv;
       },
       "native : mutex:129 Check failed: 0 == pthread_cond_destroy(&pthread_cv_) \n"},
      {"broadcast", [] { base::ConditionVariable cv; cv.SignalAll(); failing = kCondBroadcast; cv.SignalAll(); },
       "native : mutex:134 Check failed: 0 == pthread_cond_broadcast(&pthread_cv_) \n"},
      {"wait",
       [] {
         base::Mutex mu;
         base::ConditionVariable cv;
         mu.Lock();
         // Wait first broadcasts the mutex's own condition variable. That is another kind of call,
         // so the armed failure passes it by and lands on pthread_cond_wait.
         failing = kCondWait;
         cv.Wait(&mu);
       },
       "native : mutex:139 Check failed: 0 == pthread_cond_wait(&pthread_cv_, &mu->pthread_mutex_) \n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // The case runs in a child process, where it also sets `failing`. The parent's copy stays
    // kNone, so no case can disturb the next.
    EXPECT_EXIT(c.run(), testing::KilledBySignal(SIGABRT), testing::HasSubstr(c.text));
  }
}

TEST(ErrnoDescriptionFailureTest, FailingPlatformCallGivesTheNumber) {
  // Armed in this process, not in a child: the call below must use the failure up, or it would
  // leak into later code.
  failing = kStrerror;
  EXPECT_EQ("Error number 2", ErrnoDescription(2));
  // Clears the EINVAL left by the interposer. The same request now reaches the C library and gives
  // its normal text, which shows that the failure was a single one.
  errno = 0;
  EXPECT_EQ(strerror(2), ErrnoDescription(2));
}

// The expected text quotes the checked condition word for word, so even rewording the condition in
// WallTimeNanos changes this message.
TEST(WallTimeFailureDeathTest, RawCheckText) {
  EXPECT_EXIT(
      {
        failing = kClockGettime;
        base::WallTimeNanos();
      },
      testing::KilledBySignal(SIGABRT),
      testing::HasSubstr("[get_current_time_posix : 15] RAW: Check clock_gettime(CLOCK_REALTIME, &ts) "
                         "== 0 failed: Failed to read real-time clock."));
}

// The control case: creation, locking, broadcast, unlocking and destruction all pass through to
// the real functions, so the deaths above come from the armed failures and not from the
// interposing.
TEST(MutexFailureTest, InterposedCallsWorkWhenNotArmed) {
  base::Mutex mu;
  base::ConditionVariable cv;
  mu.Lock();
  cv.SignalAll();
  mu.Unlock();
}

}  // namespace
