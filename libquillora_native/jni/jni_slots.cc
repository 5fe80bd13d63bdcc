/*
 * Keeps the VM, the helper class and the throwing method in atomics, so any thread can read them
 * without a lock.
 */
#include "jni/jni_slots.h"

#include <atomic>

namespace quillora {
namespace jni {
namespace {

std::atomic<JavaVM*> g_java_vm{nullptr};
std::atomic<jclass> g_helpers_class{nullptr};
std::atomic<jmethodID> g_throw_runtime_exception{nullptr};

}  // namespace

void SetJavaVm(JavaVM* vm) { g_java_vm.store(vm); }
JavaVM* GetJavaVm() { return g_java_vm.load(); }

// These are two separate stores, so a reader has to treat either slot being null as not
// initialised, as RaiseRuntimeException does.
void SetRuntimeExceptionThrower(jclass helpers_class, jmethodID throw_runtime_exception) {
  g_helpers_class.store(helpers_class);
  g_throw_runtime_exception.store(throw_runtime_exception);
}
jclass GetRuntimeExceptionClass() { return g_helpers_class.load(); }
jmethodID GetRuntimeExceptionMethod() { return g_throw_runtime_exception.load(); }

}  // namespace jni
}  // namespace quillora
