/*
 * A thread-local pointer to the outermost open scope collects what goes wrong during a native, and
 * that scope's destructor raises it at the end. The constructor sets the pointer only when none is
 * set, so nested scopes record into the outermost one and raise nothing themselves.
 */
#include "jni/error_scope.h"

#include "engine/util/dbg/log.h"
#include "jni/jni_helpers.h"

namespace quillora {
namespace jni {
namespace {

thread_local NativeErrorScope* t_scope = nullptr;

}  // namespace

NativeErrorScope::NativeErrorScope(JNIEnv* env) : env_(env), outer_(t_scope) {
  if (outer_ == nullptr) t_scope = this;
}

NativeErrorScope::~NativeErrorScope() {
  if (outer_ != nullptr) return;
  // The scope counts as closed before anything is raised, so nothing more can be recorded into an
  // object that is going away.
  t_scope = nullptr;
  if (host_exception_ != nullptr) {
    env_->Throw(host_exception_);
    // The VM holds the thrown object as pending by itself, so this reference can go.
    env_->DeleteGlobalRef(host_exception_);
  }
  // With the host's exception pending this only logs that it is not raised.
  if (has_message_) RaiseRuntimeException(env_, message_);
}

bool NativeErrorScope::IsOpen() { return t_scope != nullptr; }

bool NativeErrorScope::Record(const std::string& text) {
  NativeErrorScope* scope = t_scope;
  if (scope == nullptr) return false;
  if (scope->has_message_) {
    QN_LOG(kLogCategoryError, "Host exception \"%s\" dropped: this native raises \"%s\".",
           text.c_str(), scope->message_.c_str());
  } else {
    scope->has_message_ = true;
    scope->message_ = text;
  }
  return true;
}

void NativeErrorScope::DeferPendingException(JNIEnv* env) {
  NativeErrorScope* scope = t_scope;
  if (!env->ExceptionCheck() || scope == nullptr) return;
  if (scope->host_exception_ != nullptr) {
    QN_LOG(kLogCategoryError, "Host exception dropped: this native throws an earlier one.");
    env->ExceptionDescribe();
    env->ExceptionClear();
    return;
  }
  // The local reference keeps the throwable alive across the clear, and NewGlobalRef has to wait
  // for the clear because JNI does not allow it with an exception pending.
  jthrowable pending = env->ExceptionOccurred();
  env->ExceptionClear();
  scope->host_exception_ = static_cast<jthrowable>(env->NewGlobalRef(pending));
  env->DeleteLocalRef(pending);
}

}  // namespace jni

namespace orvane {

void ThrowExitException() {
  if (!jni::NativeErrorScope::IsOpen()) {
    QN_LOG(kLogCategoryError, "exit called outside a native call; not raised in Java");
    return;
  }
  QN_LOG(kLogCategoryError, "exit called; throwing Java runtime exception from JNI");
  jni::NativeErrorScope::Record("exit");
}

}  // namespace orvane
}  // namespace quillora
