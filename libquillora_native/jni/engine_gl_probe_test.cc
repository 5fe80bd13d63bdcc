// Natives of com.zentrik.research.vesk.core.jni.EngineGlProbe, the Java
// tests' helper for the engine natives: a pbuffer made current on the calling
// Java thread and read back, stroke bundles in wire form, and a capture of
// the process's stderr, where the engine library echoes its log.
#include <GLES2/gl2.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <jni.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/public/testing/stroke_bundle.h"
#include "gl/egl_test_context.h"

namespace {

int g_saved_stderr = -1;
char g_capture_path[] = "/tmp/engine_gl_probe_XXXXXX";

}  // namespace

#define PROBE(ret, name) \
  extern "C" JNIEXPORT ret JNICALL Java_com_zentrik_research_vesk_core_jni_EngineGlProbe_##name

// A current RGBA8 pbuffer of the size; 0 when EGL fails (the test fails then).
PROBE(jlong, makeCurrent)(JNIEnv*, jclass, jint width, jint height) {
  auto* context = new orv_testing::EglTestContext();
  if (!context->Create(width, height)) {
    std::fprintf(stderr, "EGL failed: %s\n", context->error().c_str());
    delete context;
    return 0;
  }
  return reinterpret_cast<jlong>(context);
}

// RGBA bytes, bottom row first.
PROBE(jbyteArray, readPixels)(JNIEnv* env, jclass, jlong handle) {
  const std::vector<uint8_t> pixels =
      reinterpret_cast<orv_testing::EglTestContext*>(handle)->ReadPixels();
  jbyteArray out = env->NewByteArray(static_cast<jsize>(pixels.size()));
  env->SetByteArrayRegion(out, 0, static_cast<jsize>(pixels.size()),
                          reinterpret_cast<const jbyte*>(pixels.data()));
  return out;
}

PROBE(void, release)(JNIEnv*, jclass, jlong handle) {
  delete reinterpret_cast<orv_testing::EglTestContext*>(handle);
}

// A serialized one-level stroke bundle: a quad in a premultiplied colour.
PROBE(jbyteArray, strokeBundle)
(JNIEnv* env, jclass, jstring j_uuid, jfloat x0, jfloat y0, jfloat x1, jfloat y1, jfloat r,
 jfloat g, jfloat b, jfloat a) {
  const char* chars = env->GetStringUTFChars(j_uuid, nullptr);
  const std::string uuid(chars);
  env->ReleaseStringUTFChars(j_uuid, chars);
  const std::string bytes =
      quillora::testing::StrokeBundle(uuid, quillora::rect::FromPoints(x0, y0, x1, y1),
                                      glm::vec4(r, g, b, a))
          .SerializeAsString();
  jbyteArray out = env->NewByteArray(static_cast<jsize>(bytes.size()));
  env->SetByteArrayRegion(out, 0, static_cast<jsize>(bytes.size()),
                          reinterpret_cast<const jbyte*>(bytes.data()));
  return out;
}

PROBE(void, captureStderr)(JNIEnv*, jclass) {
  std::fflush(stderr);
  const int fd = mkstemp(g_capture_path);
  g_saved_stderr = dup(STDERR_FILENO);
  dup2(fd, STDERR_FILENO);
  close(fd);
}

// What was written to stderr since captureStderr; stderr is restored.
PROBE(jstring, takeStderr)(JNIEnv* env, jclass) {
  std::fflush(stderr);
  dup2(g_saved_stderr, STDERR_FILENO);
  close(g_saved_stderr);
  std::string text;
  if (FILE* f = std::fopen(g_capture_path, "r")) {
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0) text.append(buffer, n);
    std::fclose(f);
  }
  std::remove(g_capture_path);
  std::snprintf(g_capture_path, sizeof(g_capture_path), "/tmp/engine_gl_probe_XXXXXX");
  return env->NewStringUTF(text.c_str());
}

// The engine library's load hook, called again with this VM.
PROBE(jint, callOnLoad)(JNIEnv* env, jclass) {
  void* library = dlopen("libquillora_native.so", RTLD_NOW | RTLD_NOLOAD);
  if (library == nullptr) return -1;
  using OnLoad = jint (*)(JavaVM*, void*);
  auto on_load = reinterpret_cast<OnLoad>(dlsym(library, "JNI_OnLoad"));
  JavaVM* vm = nullptr;
  env->GetJavaVM(&vm);
  const jint version = on_load == nullptr ? -2 : on_load(vm, nullptr);
  dlclose(library);
  return version;
}

// Leaves a GL error pending on the current context.
PROBE(void, leaveGlError)(JNIEnv*, jclass) { glEnable(0x1234); }
