// The native crash handler behind the Java class NativeCrashHandler: one
// signal handler for the signals by which a native crash shows, which
// reports each crash to the static Java method reportCrash(IIJ)V on the
// crashing thread and then passes the signal on to the action installed
// before it. The handler runs on an alternate signal stack on the threads
// that have one (the thread that installed it and the crash test's thread).
#include <jni.h>
#include <pthread.h>
#include <signal.h>
#include <stdint.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <utility>

namespace {

constexpr char kHandlerClassName[] =
    "com/zentrik/orvane/libraries/social/jni/crashreporter/NativeCrashHandler";

// Installed in this order.
constexpr int kHandledSignals[] = {SIGILL, SIGABRT, SIGFPE,    SIGBUS, SIGSEGV,
                                   SIGSYS, SIGSTKFLT, SIGXCPU, SIGXFSZ};
constexpr int kSignalTableSize = 32;

// Room for the handler and the handlers it passes the signal on to, so that
// a crash on an exhausted stack still reaches them.
constexpr size_t kAltStackSize = 512 * 1024;

// A fault this far below the interrupted stack pointer (or less than a page
// above it) is taken for a stack overflow.
constexpr uintptr_t kOverflowReach = 256 * 1024;
constexpr uintptr_t kPageReach = 4096;
// Left untouched below the interrupted stack pointer (the x86-64 red zone,
// rounded up).
constexpr uintptr_t kStackMargin = 256;

// Written by setup, read inside signal delivery; never released.
std::atomic<JavaVM*> g_vm{nullptr};
std::atomic<jclass> g_handler_class{nullptr};
std::atomic<jmethodID> g_report_crash{nullptr};
struct sigaction g_previous[kSignalTableSize];

void CrashSignalHandler(int signal_number, siginfo_t* info, void* context);

bool IsOurHandler(const struct sigaction& action) {
  return (action.sa_flags & SA_SIGINFO) != 0 && action.sa_sigaction == &CrashSignalHandler;
}

// Gives the calling thread an alternate signal stack unless it has one. The
// stack lives as long as the thread may crash, so it is never freed; a guard
// page below it turns an overflow of the handler into a fault of its own.
void EnsureAlternateStack() {
  stack_t current;
  if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) == 0) return;
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  void* block = mmap(nullptr, kAltStackSize + page, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (block == MAP_FAILED) return;
  mprotect(block, page, PROT_NONE);
  stack_t stack{};
  stack.ss_sp = static_cast<char*>(block) + page;
  stack.ss_size = kAltStackSize;
  stack.ss_flags = 0;
  if (sigaltstack(&stack, nullptr) != 0) munmap(block, kAltStackSize + page);
}

// Reports the crash to Java when the thread can get a JNI environment,
// attaching it when needed (it stays attached).
void ReportToJava(int signal_number, const siginfo_t* info) {
  JavaVM* vm = g_vm.load(std::memory_order_acquire);
  jclass clazz = g_handler_class.load(std::memory_order_acquire);
  jmethodID report = g_report_crash.load(std::memory_order_acquire);
  if (vm == nullptr || clazz == nullptr || report == nullptr) return;
  JNIEnv* env = nullptr;
  jint got = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
  if (got == JNI_EDETACHED) {
    got = vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr);
  }
  if (got != JNI_OK || env == nullptr) return;
  // A crash can interrupt a thread with an exception pending, and no JNI
  // call may be made then: set it aside for the report.
  jthrowable pending = env->ExceptionOccurred();
  if (pending != nullptr) env->ExceptionClear();
  env->CallStaticVoidMethod(clazz, report, static_cast<jint>(signal_number),
                            static_cast<jint>(info->si_code),
                            static_cast<jlong>(reinterpret_cast<uintptr_t>(info->si_addr)));
  if (env->ExceptionCheck()) env->ExceptionClear();
  if (pending != nullptr) {
    env->Throw(pending);
    env->DeleteLocalRef(pending);
  }
}

uintptr_t InterruptedStackPointer(const void* context) {
  const ucontext_t* uc = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
  return static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_RSP]);
#elif defined(__aarch64__)
  return static_cast<uintptr_t>(uc->uc_mcontext.sp);
#else
  (void)uc;
  return 0;
#endif
}

bool IsStackOverflow(int signal_number, const siginfo_t* info, uintptr_t sp) {
  if (signal_number != SIGSEGV) return false;
  uintptr_t address = reinterpret_cast<uintptr_t>(info->si_addr);
  return address >= sp ? address - sp < kPageReach : sp - address < kOverflowReach;
}

// makecontext passes int arguments only: the two halves of the pointer.
void ReportTrampoline(unsigned high, unsigned low) {
  auto* request = reinterpret_cast<const std::pair<int, const siginfo_t*>*>(
      (static_cast<uintptr_t>(high) << 32) | low);
  ReportToJava(request->first, request->second);
}

// The alternate stack lets the handler run, and pass the signal on, when
// the thread's stack is exhausted. The Java VM takes no call from a stack
// outside the thread's own, though: the report runs on the interrupted
// stack, below the interrupted frame, and is skipped when that stack is
// what ran out (the VM's own handler deals with an overflow).
void Report(int signal_number, const siginfo_t* info, const void* context) {
  stack_t alternate;
  uintptr_t sp = InterruptedStackPointer(context);
  if (sp == 0 || sigaltstack(nullptr, &alternate) != 0 ||
      (alternate.ss_flags & SS_ONSTACK) == 0) {
    ReportToJava(signal_number, info);
    return;
  }
  if (IsStackOverflow(signal_number, info, sp)) return;
  const std::pair<int, const siginfo_t*> request(signal_number, info);
  const uintptr_t address = reinterpret_cast<uintptr_t>(&request);
  const uintptr_t top = (sp - kStackMargin) & ~uintptr_t{15};
  ucontext_t handler_context;
  ucontext_t report_context;
  if (getcontext(&report_context) != 0) {
    ReportToJava(signal_number, info);
    return;
  }
  // The report grows down from `top`; the size only places the region.
  report_context.uc_stack.ss_sp = reinterpret_cast<void*>(top - kOverflowReach);
  report_context.uc_stack.ss_size = kOverflowReach;
  report_context.uc_link = &handler_context;
  makecontext(&report_context, reinterpret_cast<void (*)()>(&ReportTrampoline), 2,
              static_cast<unsigned>(address >> 32), static_cast<unsigned>(address));
  swapcontext(&handler_context, &report_context);
}

// A fault of the processor: returning from the handler runs the faulting
// instruction again.
bool IsFault(int signal_number, const siginfo_t* info) {
  return (signal_number == SIGSEGV || signal_number == SIGBUS || signal_number == SIGILL ||
          signal_number == SIGFPE) &&
         info->si_code > 0;
}

// Hands the signal to the action that was installed before ours. The default
// and ignore actions are not functions: they are restored and take effect as
// the kernel would have applied them.
void PassOn(int signal_number, siginfo_t* info, void* context) {
  const struct sigaction& previous = g_previous[signal_number];
  if (previous.sa_handler == SIG_IGN) {
    // Ignoring a fault would run into it forever; with the ignore action
    // back in place the kernel ends the process at the next fault.
    if (IsFault(signal_number, info)) sigaction(signal_number, &previous, nullptr);
    return;
  }
  if (previous.sa_handler == SIG_DFL) {
    sigaction(signal_number, &previous, nullptr);
    // A fault comes back on return; any other signal is raised again and
    // delivered with the default action once the handler returns.
    if (!IsFault(signal_number, info)) raise(signal_number);
    return;
  }
  if ((previous.sa_flags & SA_SIGINFO) != 0) {
    previous.sa_sigaction(signal_number, info, context);
  } else {
    previous.sa_handler(signal_number);
  }
}

void CrashSignalHandler(int signal_number, siginfo_t* info, void* context) {
  Report(signal_number, info, context);
  PassOn(signal_number, info, context);
}

void SimulatedCrashBody() {
  // No code lives at this address: the call faults.
  using Code = void (*)();
  Code volatile target = reinterpret_cast<Code>(static_cast<uintptr_t>(0xdeadbeef));
  target();
}

void* SimulatedCrashThread(void*) {
  EnsureAlternateStack();
  SimulatedCrashBody();
  return nullptr;
}

}  // namespace

extern "C" JNIEXPORT jint JNICALL
Java_com_zentrik_orvane_libraries_social_jni_crashreporter_NativeCrashHandler_setup(JNIEnv* env,
                                                                                     jclass) {
  if (g_handler_class.load(std::memory_order_acquire) == nullptr) {
    jclass found = env->FindClass(kHandlerClassName);
    if (found == nullptr) return -1;
    g_handler_class.store(static_cast<jclass>(env->NewGlobalRef(found)),
                          std::memory_order_release);
    env->DeleteLocalRef(found);
  }
  jmethodID report =
      env->GetStaticMethodID(g_handler_class.load(std::memory_order_acquire), "reportCrash", "(IIJ)V");
  if (report == nullptr) return -1;
  g_report_crash.store(report, std::memory_order_release);
  JavaVM* vm = nullptr;
  if (env->GetJavaVM(&vm) != JNI_OK) return -1;
  g_vm.store(vm, std::memory_order_release);

  EnsureAlternateStack();
  struct sigaction action {};
  action.sa_sigaction = &CrashSignalHandler;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  int result = 0;
  for (int signal_number : kHandledSignals) {
    struct sigaction previous {};
    result = sigaction(signal_number, &action, &previous);
    // A second setup finds our handler installed and keeps the action saved
    // the first time, so that the handler never passes a signal to itself.
    if (result == 0 && !IsOurHandler(previous)) g_previous[signal_number] = previous;
  }
  return result;
}

extern "C" JNIEXPORT void JNICALL
Java_com_zentrik_orvane_libraries_social_jni_crashreporter_NativeCrashHandler_simulateCrash(
    JNIEnv*, jclass, jboolean on_new_thread) {
  if (on_new_thread) {
    pthread_t thread;
    if (pthread_create(&thread, nullptr, &SimulatedCrashThread, nullptr) == 0) {
      pthread_join(thread, nullptr);
    }
    return;
  }
  EnsureAlternateStack();
  SimulatedCrashBody();
}
