// Natives of com.zentrik.research.vesk.core.jni.EngineJniProbe, through which
// the Java tests drive the JNI layer's utilities, error scope, client bitmap
// and host controller the way the engine's natives and events do. Each native
// that stands for an engine native opens the error scope, as they all do.
#include <jni.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/util/dbg/errors.h"
#include "jni/error_scope.h"
#include "jni/jni_helpers.h"
#include "jni/jni_slots.h"
#include "jni/orvane_client_bitmap.h"
#include "jni/orvane_host_controller.h"
#include "orvane/log_capture.h"
#include "proto/qengine.sx.h"

namespace jni = quillora::jni;
namespace proto = quillora::proto;
using quillora::orvane::OrvaneClientBitmap;
using quillora::orvane::OrvaneHostController;

namespace {

// The handle has to come from newController and not have gone to freeController yet, because the
// number is used as an address as it stands.
OrvaneHostController* Controller(jlong handle) {
  return reinterpret_cast<OrvaneHostController*>(handle);
}

// Parses the bytes into `message`; the tests hand in well-formed messages.
template <typename Message>
Message Parse(JNIEnv* env, jbyteArray bytes) {
  Message message;
  // The parse reads the Java elements in place, and they are released when this function returns.
  // A null array gives a null pointer with size 0.
  jni::ScopedByteArray array(env, bytes);
  message.ParseFromArray(array.data(), static_cast<int>(array.size()));
  return message;
}

// The values are copied over in one call, so the vector may go away afterwards. An empty vector
// gives an array of length 0.
jintArray IntArray(JNIEnv* env, const std::vector<jint>& values) {
  jintArray out = env->NewIntArray(static_cast<jsize>(values.size()));
  env->SetIntArrayRegion(out, 0, static_cast<jsize>(values.size()), values.data());
  return out;
}

// GetEnv only asks and does not attach the thread, so observing the state does not change it. The
// result is JNI_OK (0) for an attached thread and JNI_EDETACHED (-2) for one the VM does not know.
jint EnvState(JavaVM* vm) {
  JNIEnv* env = nullptr;
  return vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
}

}  // namespace

// Builds the exported symbol by which the VM finds a native by name, so no registration table is
// needed: PROBE(void, install) defines
// Java_com_zentrik_research_vesk_core_jni_EngineJniProbe_install. Renaming a probe means renaming
// the Java method as well.
#define PROBE(ret, name) \
  extern "C" JNIEXPORT ret JNICALL Java_com_zentrik_research_vesk_core_jni_EngineJniProbe_##name

// Fills what the library's load hook and NativeStaticHelpers' initialiser fill.
PROBE(void, install)(JNIEnv* env, jclass) {
  JavaVM* vm = nullptr;
  env->GetJavaVM(&vm);
  jni::SetJavaVm(vm);
  jclass helpers = env->FindClass("com/zentrik/research/vesk/core/jni/NativeStaticHelpers");
  jmethodID method =
      env->GetStaticMethodID(helpers, "throwRuntimeException", "(Ljava/lang/String;)V");
  // FindClass gives a local reference that ends with this call, so the slot gets a weak global
  // one, which later natives can still use.
  jni::SetRuntimeExceptionThrower(static_cast<jclass>(env->NewWeakGlobalRef(helpers)), method);
  env->DeleteLocalRef(helpers);
  quillora::SetExitHook(&quillora::orvane::ThrowExitException);
  // The result is dropped on purpose: records made up to here do not show up in the first
  // takeLogs.
  orvane_platform::TakeLogRecords();
}

// "<priority letter> <text>" of each log record since the last call.
PROBE(jobjectArray, takeLogs)(JNIEnv* env, jclass) {
  // The priority is the index into this string, whose valid positions are 0 to 8. Priority 4 gives
  // 'I' and 6 gives 'E'; 0, 1 and anything out of range give '?'.
  static const char kLetters[] = "??VDIWEFS";
  const std::vector<orvane_platform::LogRecord> records = orvane_platform::TakeLogRecords();
  jclass string_class = env->FindClass("java/lang/String");
  jobjectArray out = env->NewObjectArray(static_cast<jsize>(records.size()), string_class, nullptr);
  for (size_t i = 0; i < records.size(); ++i) {
    const int p = records[i].priority;
    const char letter = (p >= 0 && p <= 8) ? kLetters[p] : '?';
    jstring line = env->NewStringUTF((std::string(1, letter) + " " + records[i].text).c_str());
    env->SetObjectArrayElement(out, static_cast<jsize>(i), line);
    // Dropped on each pass, so that a long log does not fill the native's local reference table.
    env->DeleteLocalRef(line);
  }
  env->DeleteLocalRef(string_class);
  return out;
}

// --- error scope ---

PROBE(void, failChecks)(JNIEnv* env, jclass, jint count) {
  jni::NativeErrorScope scope(env);
  // The condition is false for every i from 0, so each pass is one failed check, all inside the
  // same scope. With a count of 0 no check runs.
  for (jint i = 0; i < count; ++i) QN_EXPECT(i < 0);
}

// A command native: bytes that do not parse raise the parse error, and a
// failed check afterwards only logs.
PROBE(jboolean, parseCommandThenFailCheck)(JNIEnv* env, jclass, jbyteArray bytes) {
  jni::NativeErrorScope scope(env);
  proto::Command command;
  jni::ScopedByteArray array(env, bytes);
  const bool parsed = command.ParseFromArray(array.data(), static_cast<int>(array.size()));
  // Recorded before the check below, which fails on the same condition, so this text is the first
  // one and the one the scope keeps. Swapping the two lines would change which error the host
  // sees.
  if (!parsed) jni::ThrowRuntimeException(env, "Failed to parse Command proto");
  QN_EXPECT(parsed);
  return parsed ? JNI_TRUE : JNI_FALSE;
}

// Puts a host callback after a failure in the same native. The scope only holds the failure back,
// so the callback still runs with no exception pending.
PROBE(void, failCheckThenSetTargetFps)(JNIEnv* env, jclass, jlong handle, jint fps) {
  jni::NativeErrorScope scope(env);
  // Fails for each fps of 0 or more; a negative fps would pass the check.
  QN_EXPECT(fps < 0);
  Controller(handle)->SetTargetFPS(static_cast<uint32_t>(fps));
}

// Two undo state calls, a failed check and a frame rate call in one native.
PROBE(void, undoRedoTwiceThenFailCheck)(JNIEnv* env, jclass, jlong handle) {
  jni::NativeErrorScope scope(env);
  Controller(handle)->UndoRedoStateChanged(true, false);
  Controller(handle)->UndoRedoStateChanged(false, true);
  // Any handle that is not negative fails this check, which comes between the undo calls and the
  // frame rate call on purpose.
  QN_EXPECT(handle < 0);
  Controller(handle)->SetTargetFPS(12);
}

PROBE(void, failCheckOnWorkerThread)(JNIEnv* env, jclass) {
  // The open scope belongs to the calling thread alone. Its pointer is thread-local, so the worker
  // finds no scope, and ThrowExitException called there logs without recording anything for this
  // native.
  jni::NativeErrorScope scope(env);
  std::thread worker([] { QN_EXPECT(1 + 1 == 3); });
  // The worker has to finish before the scope closes, and destroying a std::thread that is still
  // joinable would terminate the process.
  worker.join();
}

PROBE(void, raiseInNestedScopes)(JNIEnv* env, jclass, jstring inner, jstring outer) {
  jni::NativeErrorScope outer_scope(env);
  {
    // The outer scope is open already, so this one neither takes over the thread's pointer nor
    // raises anything when its block ends.
    jni::NativeErrorScope inner_scope(env);
    jni::ThrowRuntimeException(env, jni::JStringToStdString(env, inner));
  }
  // The inner text was recorded first and is the one raised when outer_scope closes; this later
  // text is only logged as dropped.
  jni::ThrowRuntimeException(env, jni::JStringToStdString(env, outer));
}

PROBE(void, raiseWithoutScope)(JNIEnv* env, jclass, jstring text) {
  // With no scope open Record returns false, so the exception is raised here and is pending when
  // the native returns.
  jni::ThrowRuntimeException(env, jni::JStringToStdString(env, text));
}

// --- utilities ---

// {GetEnv before, attached by the scope, GetEnv inside, GetEnv after}, on the
// calling thread (mode 0), a new std::thread (1) or a std::thread that
// attached itself before the scope (2).
PROBE(jintArray, scopedEnvStates)(JNIEnv* env, jclass, jint mode) {
  JavaVM* vm = jni::GetJavaVm();
  std::vector<jint> states;
  // Each run adds four numbers. Mode 0 gives {0, 0, 0, 0} on an attached thread. Mode 1 gives {-2,
  // 1, 0, -2}, since the scope attaches the thread and detaches it again. Mode 2 gives {0, 0, 0,
  // 0}, since the scope leaves the thread's own attachment alone.
  auto observe = [&] {
    states.push_back(EnvState(vm));
    {
      jni::ScopedEnv scoped(vm);
      states.push_back(scoped.attached() ? 1 : 0);
      states.push_back(EnvState(vm));
    }
    states.push_back(EnvState(vm));
  };
  if (mode == 0) {
    observe();
  } else {
    std::thread thread([&] {
      JNIEnv* own = nullptr;
      if (mode == 2) vm->AttachCurrentThread(reinterpret_cast<void**>(&own), nullptr);
      observe();
      // The thread undoes its own attachment, because the scope does not detach a thread it found
      // attached.
      if (mode == 2) vm->DetachCurrentThread();
    });
    // After the join the worker no longer writes to states, so the calling thread can read it and
    // build the array with its own env.
    thread.join();
  }
  return IntArray(env, states);
}

// {result, exception still pending}.
PROBE(jbooleanArray, checkJniException)(JNIEnv* env, jclass, jboolean throw_first) {
  if (throw_first) {
    jclass cls = env->FindClass("java/lang/IllegalStateException");
    env->ThrowNew(cls, "thrown before the check");
    env->DeleteLocalRef(cls);
  }
  // The elements of a braced list are evaluated in order, so the check clears the exception before
  // ExceptionCheck looks for one: {true, false} after a throw and {false, false} without. The
  // array below can only be made once nothing is pending.
  const jboolean result[] = {
      static_cast<jboolean>(jni::CheckJNIException(env) ? JNI_TRUE : JNI_FALSE),
      env->ExceptionCheck()};
  jbooleanArray out = env->NewBooleanArray(2);
  env->SetBooleanArrayRegion(out, 0, 2, result);
  return out;
}

PROBE(void, throwThenCheckOrDie)(JNIEnv* env, jclass) {
  jclass cls = env->FindClass("java/lang/IllegalStateException");
  env->ThrowNew(cls, "fatal for the check");
  // DeleteLocalRef is among the few JNI calls allowed while an exception is pending.
  env->DeleteLocalRef(cls);
  // Does not return here, as the pending exception ends the process.
  jni::CheckJNIExceptionOrDie(env);
}

PROBE(jbyteArray, serializeToolEvent)(JNIEnv* env, jclass, jstring uuid, jboolean without_env) {
  proto::ToolEvent event;
  event.mutable_pusher_position_update()->set_uuid(jni::JStringToStdString(env, uuid));
  // The uuid has been read with the real env by now, so a null env affects only the serialization,
  // which then logs and ends the process.
  return jni::SerializeToJavaByteArray(without_env ? nullptr : env, event);
}

// The string's bytes as JStringToStdString gives them.
PROBE(jbyteArray, stringBytes)(JNIEnv* env, jclass, jstring string) {
  // These are modified UTF-8 bytes: U+0000 comes out as C0 80, and a character beyond U+FFFF as
  // two surrogates of three bytes each.
  const std::string bytes = jni::JStringToStdString(env, string);
  jbyteArray out = env->NewByteArray(static_cast<jsize>(bytes.size()));
  env->SetByteArrayRegion(out, 0, static_cast<jsize>(bytes.size()),
                          reinterpret_cast<const jbyte*>(bytes.data()));
  return out;
}

// Sums the pinned bytes, then overwrites them in place: the release must not
// copy the change back.
PROBE(jlong, sumAndScribble)(JNIEnv* env, jclass, jbyteArray bytes) {
  jni::ScopedByteArray array(env, bytes);
  // Packs two results into one number, the length in the upper 32 bits and the sum of the unsigned
  // bytes below. The bytes 1, 2, 3 give (3 << 32) + 6 = 12884901894.
  jlong sum = array.size() << 32;
  uint8_t* writable = const_cast<uint8_t*>(array.data());
  for (int64_t i = 0; i < array.size(); ++i) {
    sum += array.data()[i];
    // Written only after the byte has been added, so the sum is that of the original contents.
    writable[i] = 0xee;
  }
  return sum;
}

// --- client bitmap ---

// Wraps the bitmap inside an error scope; a usable one has its pixels set to
// `fill`. Returns {usable, width, height, format, locks held while wrapped}.
PROBE(jintArray, wrapBitmap)(JNIEnv* env, jclass, jobject bitmap, jbyte fill) {
  jni::NativeErrorScope scope(env);
  jclass cls = env->GetObjectClass(bitmap);
  jfieldID lock_count = env->GetFieldID(cls, "lockCount", "I");
  env->DeleteLocalRef(cls);
  OrvaneClientBitmap wrapped(env, bitmap);
  if (wrapped.usable()) {
    // Counts four bytes for each pixel, so a bitmap of 2 by 3 has 24 bytes to fill.
    const size_t size = static_cast<size_t>(wrapped.width()) * wrapped.height() * 4;
    for (size_t i = 0; i < size; ++i) wrapped.MutableImageByteData()[i] = static_cast<uint8_t>(fill);
  }
  // Read while wrapped is still alive, so lockCount shows the locks held during the wrap and not
  // those left after it.
  return IntArray(env, {wrapped.usable() ? 1 : 0, static_cast<jint>(wrapped.width()),
                        static_cast<jint>(wrapped.height()), static_cast<jint>(wrapped.format()),
                        env->GetIntField(bitmap, lock_count)});
}

// --- host controller ---

PROBE(jboolean, hostMethodIdsMatch)(JNIEnv* env, jclass, jclass host_class, jobjectArray names,
                                    jobjectArray signatures) {
  // The loop pairs names[i] with the HostMethod of value i, so the Java arrays need the same
  // length and order as that enum.
  if (env->GetArrayLength(names) != quillora::orvane::kHostMethodCount) return JNI_FALSE;
  for (int i = 0; i < quillora::orvane::kHostMethodCount; ++i) {
    auto name = static_cast<jstring>(env->GetObjectArrayElement(names, i));
    auto signature = static_cast<jstring>(env->GetObjectArrayElement(signatures, i));
    jmethodID expected = env->GetMethodID(host_class, jni::JStringToStdString(env, name).c_str(),
                                          jni::JStringToStdString(env, signature).c_str());
    env->DeleteLocalRef(name);
    env->DeleteLocalRef(signature);
    // GetMethodID returns null for an unknown method and leaves a NoSuchMethodError pending, so
    // the loop stops at once instead of making further JNI calls.
    if (expected == nullptr ||
        expected != quillora::orvane::GetHostMethodId(static_cast<quillora::orvane::HostMethod>(i))) {
      return JNI_FALSE;
    }
  }
  return JNI_TRUE;
}

PROBE(jlong, newController)(JNIEnv* env, jclass, jobject host, jstring platform_id) {
  jni::NativeErrorScope scope(env);
  // The caller owns the controller through this number and has to pass it to freeController
  // exactly once.
  return reinterpret_cast<jlong>(
      new OrvaneHostController(env, host, jni::JStringToStdString(env, platform_id)));
}

PROBE(void, freeController)(JNIEnv* env, jclass, jlong handle) {
  jni::NativeErrorScope scope(env);
  delete Controller(handle);
}

PROBE(void, elementAdded)(JNIEnv* env, jclass, jlong handle, jbyteArray bundle, jstring below,
                          jbyteArray source) {
  jni::NativeErrorScope scope(env);
  Controller(handle)->ElementAdded(Parse<proto::ElementBundle>(env, bundle),
                                   jni::JStringToStdString(env, below),
                                   Parse<proto::SourceDetails>(env, source));
}

PROBE(void, elementsMutated)(JNIEnv* env, jclass, jlong handle, jbyteArray mutation,
                             jbyteArray source) {
  jni::NativeErrorScope scope(env);
  Controller(handle)->ElementsMutated(Parse<proto::ElementMutation>(env, mutation),
                                      Parse<proto::SourceDetails>(env, source));
}

PROBE(void, elementsRemoved)(JNIEnv* env, jclass, jlong handle, jbyteArray ids,
                             jbyteArray source) {
  jni::NativeErrorScope scope(env);
  Controller(handle)->ElementsRemoved(Parse<proto::ElementIdList>(env, ids),
                                      Parse<proto::SourceDetails>(env, source));
}

PROBE(void, imageExportComplete)(JNIEnv* env, jclass, jlong handle, jint width, jint height,
                                 jbyteArray rgba, jlong fingerprint) {
  jni::NativeErrorScope scope(env);
  std::vector<uint8_t> pixels;
  {
    jni::ScopedByteArray array(env, rgba);
    // The pixels are copied so that the Java elements are released at the end of this block,
    // before the controller is called.
    pixels.assign(array.data(), array.data() + array.size());
  }
  Controller(handle)->ImageExportComplete(static_cast<uint32_t>(width),
                                          static_cast<uint32_t>(height), pixels,
                                          static_cast<uint64_t>(fingerprint));
}

PROBE(void, toolEvent)(JNIEnv* env, jclass, jlong handle, jbyteArray event) {
  jni::NativeErrorScope scope(env);
  Controller(handle)->ToolEvent(Parse<proto::ToolEvent>(env, event));
}

// From the calling thread, or from a std::thread the VM does not know.
PROBE(void, sequencePointReached)(JNIEnv* env, jclass, jlong handle, jint id,
                                  jboolean on_new_thread) {
  jni::NativeErrorScope scope(env);
  if (!on_new_thread) {
    Controller(handle)->SequencePointReached(id);
    return;
  }
  // The lambda captures the handle and id by value and leaves env out, because a JNIEnv is valid
  // only on its own thread. This scope does not cover the new thread either.
  std::thread thread([handle, id] { Controller(handle)->SequencePointReached(id); });
  // Waits for the callback, so the host may free the controller as soon as this native returns.
  thread.join();
}

PROBE(void, undoRedoStateChanged)(JNIEnv* env, jclass, jlong handle, jboolean can_undo,
                                  jboolean can_redo) {
  jni::NativeErrorScope scope(env);
  Controller(handle)->UndoRedoStateChanged(can_undo, can_redo);
}

PROBE(void, flagChanged)(JNIEnv* env, jclass, jlong handle, jint flag, jboolean value) {
  jni::NativeErrorScope scope(env);
  Controller(handle)->FlagChanged(static_cast<proto::EngineFlag>(flag), value);
}

PROBE(void, setTargetFps)(JNIEnv* env, jclass, jlong handle, jint fps) {
  jni::NativeErrorScope scope(env);
  // A negative fps wraps around: -1 becomes 4294967295.
  Controller(handle)->SetTargetFPS(static_cast<uint32_t>(fps));
}

PROBE(jint, getTargetFps)(JNIEnv* env, jclass, jlong handle) {
  jni::NativeErrorScope scope(env);
  return static_cast<jint>(Controller(handle)->GetTargetFPS());
}

PROBE(void, requestImage)(JNIEnv* env, jclass, jlong handle, jstring uri) {
  jni::NativeErrorScope scope(env);
  Controller(handle)->RequestImage(jni::JStringToStdString(env, uri));
}

PROBE(jstring, platformId)(JNIEnv* env, jclass, jlong handle) {
  return env->NewStringUTF(Controller(handle)->GetPlatformId().c_str());
}

// A controller made without a host object: its callbacks reach nobody;
// out[0] receives what GetTargetFPS answers.
PROBE(void, nullHostController)(JNIEnv* env, jclass, jintArray out) {
  jni::NativeErrorScope scope(env);
  // Declared after the scope and therefore destroyed before it, so an error recorded by the
  // controller's destructor is still raised.
  OrvaneHostController controller(env, nullptr, "no host");
  controller.SetTargetFPS(30);
  controller.ElementsRemoved(proto::ElementIdList(), proto::SourceDetails());
  controller.UndoRedoStateChanged(true, true);
  const jint fps = static_cast<jint>(controller.GetTargetFPS());
  // Writes one element, so out needs a length of at least 1.
  env->SetIntArrayRegion(out, 0, 1, &fps);
}

PROBE(void, failRegistration)(JNIEnv* env, jclass clazz) {
  // Takes the failure path directly, without a registration that really fails.
  jni::HandleRegistrationError(env, clazz, "jni/registration.h");
}
