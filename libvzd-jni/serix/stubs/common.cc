/*
 * Implements the start-up checks and small threading tools beneath the message runtime. A version
 * check compares the numbers built into generated code with the one linked in, and ends the
 * process through a FATAL log line on a mismatch. The run-once word and the mutex work together in
 * the shutdown list: the first registration creates the list, and later ones append to it under
 * its lock.
 */
#include "serix/stubs/common.h"

#include <sched.h>
#include <stdio.h>
#include <string.h>

#include <vector>

// The installed runtime version. A deliverable that links another build of
// the runtime overrides this weak definition.
extern "C" __attribute__((weak)) const int zentrik_serix_installed_version = 3002000;

namespace zentrik {
namespace serix {

int InstalledRuntimeVersion() {
  // Read through memory: the definition that wins is known only at link time.
  return *static_cast<const volatile int*>(&zentrik_serix_installed_version);
}

namespace internal {

namespace {
constexpr char kFile[] = "serix/stubs/common";
}  // namespace

// Splits the packed number by division: 3003001 gives 3003001 / 1000000 = 3, 3003 % 1000 = 3 and
// 3003001 % 1000 = 1, so "3.3.1".
std::string VersionString(int version) {
  char buffer[128];
  snprintf(buffer, sizeof(buffer), "%d.%d.%d", version / 1000000,
           (version / 1000) % 1000, version % 1000);
  return buffer;
}

void CheckRuntimeVersion(int headers_version, int min_runtime_version,
                         const char* generated_file_name) {
  const int installed = InstalledRuntimeVersion();
  // Code that needs 3003000 stops here on an installed 3002000. Newer headers alone are no
  // obstacle: headers 3005000 with a minimum of 3001000 pass both tests.
  if (min_runtime_version > installed) {
    SERIX_LOG(FATAL, kFile, 67)
        << "This program requires version " << VersionString(min_runtime_version)
        << " of the Merrowin runtime library, but the installed version is "
        << VersionString(installed)
        << ".  Please update your library.  If you compiled the program "
           "yourself, make sure that your headers are from the same version of "
           "Merrowins as your link-time library.  (Version verification failed "
           "in \""
        << generated_file_name << "\".)";
  }
  // The installed version is also the lowest headers version it accepts.
  if (headers_version < installed) {
    SERIX_LOG(FATAL, kFile, 78)
        << "This program was compiled against version "
        << VersionString(headers_version)
        << " of the Merrowin runtime library, which is not compatible with the "
           "installed version ("
        << VersionString(installed)
        << ").  Contact the program author for an update.  If you compiled the "
           "program yourself, make sure that your headers are from the same "
           "version of Merrowins as your link-time library.  (Version "
           "verification failed in \""
        << generated_file_name << "\".)";
  }
}

// The thread that moves the word from 0 to 1 runs the function; the others yield until it reads 2.
// The release store pairs with their acquire loads, so they see all the function wrote. The
// function must not run-once on the same word, or it would wait for itself.
void RuntimeRunOnceSlow(RunOnceWord* word, void (*function)()) {
  uint64_t expected = 0;
  if (word->compare_exchange_strong(expected, 1, std::memory_order_acq_rel)) {
    // Lives on the stack, so it must be created as not self-deleting; otherwise Run would delete
    // it.
    FunctionClosure0 closure(function, false);
    closure.Run();
    word->store(2, std::memory_order_release);
    return;
  }
  while (word->load(std::memory_order_acquire) == 1) sched_yield();
}

RuntimeMutex::RuntimeMutex() : mutex_(new pthread_mutex_t) {
  pthread_mutex_init(mutex_, nullptr);
}

RuntimeMutex::~RuntimeMutex() {
  pthread_mutex_destroy(mutex_);
  delete mutex_;
}

void RuntimeMutex::Lock() {
  // The pthread calls return the error code instead of setting errno, so the result itself goes to
  // strerror.
  const int result = pthread_mutex_lock(mutex_);
  if (result != 0) SERIX_LOG(FATAL, kFile, 377) << "pthread_mutex_lock: " << strerror(result);
}

void RuntimeMutex::Unlock() {
  const int result = pthread_mutex_unlock(mutex_);
  if (result != 0) SERIX_LOG(FATAL, kFile, 384) << "pthread_mutex_unlock: " << strerror(result);
}

namespace {

struct ShutdownList {
  std::vector<void (*)()> functions;
  RuntimeMutex mutex;
};

// Constant-initialized, so a registration made from another file's static initializer already
// finds a valid word.
RunOnceWord shutdown_once{0};
ShutdownList* shutdown_list = nullptr;

void InitShutdownList() { shutdown_list = new ShutdownList; }

}  // namespace

void RegisterShutdownFunction(void (*function)()) {
  // Must come first: shutdown_list is null until the run-once has completed, and the lock on the
  // next line lies inside the list.
  RuntimeRunOnce(&shutdown_once, &InitShutdownList);
  RuntimeMutexLock lock(&shutdown_list->mutex);
  shutdown_list->functions.push_back(function);
}

}  // namespace internal
}  // namespace serix
}  // namespace zentrik
