// Natives of the Java test class PhotoApiProbe: fake requests and tasks that
// record what the containers do to them, native-side calls of the service
// interfaces (from a thread of its own, twice in a row), and the exception
// table, and a surfaceless EGL context for Java tests that draw. The
// directors and containers themselves come from libvzd-jni.
#include <jni.h>
#include <stdint.h>

#include <atomic>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <GLES2/gl2.h>

#include "gl/egl_test_context.h"
#include "render/photo/api/address.h"
#include "render/photo/api/image.h"
#include "render/photo/api/jni_errors.h"
#include "render/photo/api/request.h"
#include "render/photo/api/services.h"

namespace api = vzd_photo::api;
using vzd_photo::api::FromAddress;
using vzd_photo::api::ToAddress;

namespace {

// What happened to one fake object; outlives it.
struct Record {
  // Indexed by Field, whose eight enumerators fill the eight slots. They are atomic because a fake
  // may be called on a native thread while Java reads through recordValue; the braces start them
  // at zero.
  std::atomic<int> values[8]{};
};
// Java passes these to recordValue as plain numbers, kAccepted being 0 and kNullCompletions 7, so
// reordering changes what a number means and a ninth entry needs a longer array. kImageWidth,
// kImagePixels and kVertices hold the latest value seen; the others are running counts.
enum Field { kAccepted, kCompletions, kImageWidth, kImagePixels, kRuns, kDestroyed, kVertices, kNullCompletions };

// Writes what happens to it into a borrowed Record. Since the destructor still writes there, the
// Record has to be deleted after the request.
class FakeTileRequest : public api::Request<api::Tile, api::Image> {
 public:
  // GetRequest returns a copy of this tile, so x = 7 is the value a container should read back.
  explicit FakeTileRequest(Record* record) : record_(record) { tile_.set_x(7); }
  ~FakeTileRequest() override {
    // Called before the body ends, while virtual calls still reach this class's overrides; in the
    // base destructor they no longer would.
    Unwrap();
    ++record_->values[kDestroyed];
  }
  // Takes ownership, so the image is freed on return and just two numbers survive. A null image
  // raises both kCompletions and kNullCompletions and leaves the recorded width and size as they
  // were.
  void OnComplete(std::unique_ptr<api::Image> image) override {
    ++record_->values[kCompletions];
    if (image == nullptr) {
      ++record_->values[kNullCompletions];
      return;
    }
    record_->values[kImageWidth] = image->width;
    record_->values[kImagePixels] = static_cast<int>(image->pixels.size());
  }
  api::Tile GetRequest() const override { return tile_; }
  void OnAccepted() override { ++record_->values[kAccepted]; }

 private:
  Record* record_;
  api::Tile tile_;
};

// The counterpart of FakeTileRequest for a message answer instead of an image, with the same rule
// that the Record outlives it.
class FakeConnectivityRequest
    : public api::Request<api::AreaConnectivityRequest, api::AreaConnectivityResponse> {
 public:
  explicit FakeConnectivityRequest(Record* record) : record_(record) {}
  ~FakeConnectivityRequest() override {
    Unwrap();
    ++record_->values[kDestroyed];
  }
  void OnComplete(std::unique_ptr<api::AreaConnectivityResponse> response) override {
    ++record_->values[kCompletions];
    if (response == nullptr) {
      ++record_->values[kNullCompletions];
    } else {
      // An empty response stores 0 here, which looks like the initial value; kNullCompletions
      // tells it from a null response.
      record_->values[kVertices] = response->vertices_size();
    }
  }
  api::AreaConnectivityRequest GetRequest() const override {
    api::AreaConnectivityRequest request;
    request.set_token("t");
    return request;
  }
  void OnAccepted() override { ++record_->values[kAccepted]; }

 private:
  Record* record_;
};

// Counts its runs and its destruction. The retained flag goes straight to the base class, so Java
// tests can create both kinds.
class FakeTask : public api::Task {
 public:
  FakeTask(Record* record, bool retained) : api::Task(retained), record_(record) {}
  ~FakeTask() override {
    Unwrap();
    ++record_->values[kDestroyed];
  }
  void Run() override { ++record_->values[kRuns]; }

 private:
  Record* record_;
};

}  // namespace

#define PROBE(name) Java_com_zentrik_carmo_vzd_render_photo_api_PhotoApiProbe_##name

extern "C" JNIEXPORT jlong JNICALL PROBE(newRecord)(JNIEnv*, jclass) {
  // Java owns the Record through this address until deleteRecord.
  return ToAddress(new Record);
}
extern "C" JNIEXPORT void JNICALL PROBE(deleteRecord)(JNIEnv*, jclass, jlong record) {
  delete FromAddress<Record>(record);
}
extern "C" JNIEXPORT jint JNICALL PROBE(recordValue)(JNIEnv*, jclass, jlong record, jint field) {
  // The index is used as given, so field must be 0 to 7 and the Record still alive.
  return FromAddress<Record>(record)->values[field].load();
}

extern "C" JNIEXPORT jlong JNICALL PROBE(newTileRequest)(JNIEnv*, jclass, jlong record) {
  // The explicit template argument converts to the base pointer before the address becomes an
  // integer. Readers cast the integer back to that base, which would go wrong for a derived
  // pointer if the base did not sit at offset zero.
  return ToAddress<api::Request<api::Tile, api::Image>>(
      new FakeTileRequest(FromAddress<Record>(record)));
}
extern "C" JNIEXPORT void JNICALL PROBE(deleteTileRequest)(JNIEnv*, jclass, jlong request) {
  // Runs the fake's destructor through the base's virtual one, which raises kDestroyed.
  delete FromAddress<api::Request<api::Tile, api::Image>>(request);
}

using ConnectivityRequestBase =
    api::Request<api::AreaConnectivityRequest, api::AreaConnectivityResponse>;
extern "C" JNIEXPORT jlong JNICALL PROBE(newConnectivityRequest)(JNIEnv*, jclass, jlong record) {
  return ToAddress<ConnectivityRequestBase>(new FakeConnectivityRequest(FromAddress<Record>(record)));
}
extern "C" JNIEXPORT void JNICALL PROBE(deleteConnectivityRequest)(JNIEnv*, jclass, jlong request) {
  delete FromAddress<ConnectivityRequestBase>(request);
}

extern "C" JNIEXPORT jlong JNICALL PROBE(newTask)(JNIEnv*, jclass, jlong record, jboolean retained) {
  return ToAddress<api::Task>(new FakeTask(FromAddress<Record>(record), retained == JNI_TRUE));
}
extern "C" JNIEXPORT void JNICALL PROBE(deleteTask)(JNIEnv*, jclass, jlong task) {
  delete FromAddress<api::Task>(task);
}

// Calls Request from a new native thread; true when that thread was detached
// again once the up-call returned.
extern "C" JNIEXPORT jboolean JNICALL PROBE(requestFromNativeThread)(JNIEnv* env, jclass,
                                                                    jlong service, jlong request) {
  // A JNIEnv belongs to one thread, so the new thread works with the JavaVM instead, which is
  // shared by the process.
  JavaVM* vm = nullptr;
  env->GetJavaVM(&vm);
  bool detached = false;
  std::thread thread([&] {
    FromAddress<api::TileService>(service)->Request(
        FromAddress<api::Request<api::Tile, api::Image>>(request));
    JNIEnv* after = nullptr;
    // GetEnv attaches nothing; it just reports the thread's state. A new std::thread starts
    // detached, so JNI_EDETACHED here means that an attachment made for the up-call has been
    // undone.
    detached = vm->GetEnv(reinterpret_cast<void**>(&after), JNI_VERSION_1_2) == JNI_EDETACHED;
  });
  // The lambda captures locals by reference, so the join must come before the return; it also
  // makes the write to detached visible here.
  thread.join();
  return detached ? JNI_TRUE : JNI_FALSE;
}

// Two cancels in one native call: after the first leaves an exception
// pending, the second must not reach Java.
extern "C" JNIEXPORT void JNICALL PROBE(cancelTwice)(JNIEnv*, jclass, jlong service) {
  api::Tile tile;
  tile.set_x(1);
  // The tiles carry x = 1 and x = 2, so the Java side can tell which cancel arrived.
  FromAddress<api::TileService>(service)->Cancel(tile);
  tile.set_x(2);
  FromAddress<api::TileService>(service)->Cancel(tile);
}

extern "C" JNIEXPORT jlong JNICALL PROBE(getTileService)(JNIEnv*, jclass, jlong context) {
  return ToAddress(FromAddress<api::PlatformContext>(context)->getTileService());
}

extern "C" JNIEXPORT jlong JNICALL PROBE(newPhotoHandle)(JNIEnv* env, jclass, jint type,
                                                        jstring id) {
  const char* chars = env->GetStringUTFChars(id, nullptr);
  api::PhotoId photo_id;
  photo_id.set_type(static_cast<api::PhotoId::Type>(type));
  // Must precede the release, after which chars is no longer valid.
  photo_id.set_id(chars);
  env->ReleaseStringUTFChars(id, chars);
  return ToAddress(new api::PhotoHandle(photo_id));
}

extern "C" JNIEXPORT void JNICALL PROBE(completeCallback)(JNIEnv*, jclass, jlong callback,
                                                         jint status, jlong handle) {
  // The handle is passed by reference and not deleted here, so it must not be 0 and stays with the
  // caller.
  FromAddress<api::Callback>(callback)->onComplete(status, *FromAddress<api::PhotoHandle>(handle));
}

extern "C" JNIEXPORT void JNICALL PROBE(throwCode)(JNIEnv* env, jclass, jint code, jstring text) {
  const char* chars = env->GetStringUTFChars(text, nullptr);
  // The copy lets the JNI characters be released before the exception is raised, while the text
  // lives on until the call ends.
  const std::string message(chars);
  env->ReleaseStringUTFChars(text, chars);
  api::ThrowJavaException(env, code, message.c_str());
}

// A surfaceless EGL context current on the calling Java thread, for Java tests
// that draw.
namespace {
// One context shared by the entry points below: makeEglContextCurrent comes first, then drawing
// and reading on the same thread, since a GL context is current per thread, then
// releaseEglContext.
orv_testing::EglTestContext* g_egl = nullptr;
}  // namespace

extern "C" JNIEXPORT jboolean JNICALL PROBE(makeEglContextCurrent)(JNIEnv*, jclass, jint width,
                                                                  jint height) {
  // Drops the context of an earlier call; on the first call the pointer is null and this does
  // nothing.
  delete g_egl;
  g_egl = new orv_testing::EglTestContext;
  // After a failure the object stays in g_egl until the next make or release.
  return g_egl->Create(width, height) ? JNI_TRUE : JNI_FALSE;
}

extern "C" JNIEXPORT jint JNICALL PROBE(clearAndReadPixel)(JNIEnv*, jclass, jfloat red) {
  glClearColor(red, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  // Pixels are four bytes with red first, so byte 0 is the red of the first pixel: clearing with
  // red = 1 gives 255.
  return g_egl->ReadPixels()[0];
}

extern "C" JNIEXPORT jint JNICALL PROBE(readCentreRed)(JNIEnv*, jclass) {
  const std::vector<uint8_t> pixels = g_egl->ReadPixels();
  const int w = g_egl->width(), h = g_egl->height();
  // Row h / 2, column w / 2, four bytes per pixel: for 100 by 50 that is 25 * 100 + 50 = 2550, so
  // byte 10200.
  return pixels[static_cast<size_t>((h / 2 * w + w / 2) * 4)];
}

extern "C" JNIEXPORT void JNICALL PROBE(releaseEglContext)(JNIEnv*, jclass) {
  delete g_egl;
  // Without the reset, a second release or the next make would delete the same object again.
  g_egl = nullptr;
}

extern "C" JNIEXPORT jlong JNICALL PROBE(readLong)(JNIEnv*, jclass, jlong address) {
  return static_cast<jlong>(api::FromAddress<api::IconHandle>(address)->value);
}

// Raw native cells as Java's wrappers of float* and double* provide them.
template <typename T>
jlong NewNanCells(jint count) {
  // Plain operator new[] lets freeCells release either type without knowing which. A count of 0 or
  // less still allocates one cell, so the address is real, but the loop leaves that cell unset.
  T* cells = static_cast<T*>(::operator new[](sizeof(T) * static_cast<size_t>(count > 0 ? count : 1)));
  // NaN marks a cell as unwritten, which a zero could not, as zero may be a genuine result.
  for (jint i = 0; i < count; ++i) cells[i] = std::numeric_limits<T>::quiet_NaN();
  return api::ToAddress(cells);
}

extern "C" JNIEXPORT jlong JNICALL PROBE(newDoubleCells)(JNIEnv*, jclass, jint count) {
  return NewNanCells<double>(count);
}

extern "C" JNIEXPORT jlong JNICALL PROBE(newFloatCells)(JNIEnv*, jclass, jint count) {
  return NewNanCells<float>(count);
}

extern "C" JNIEXPORT jdouble JNICALL PROBE(readDouble)(JNIEnv*, jclass, jlong address, jint i) {
  // The index is not checked: i must be below the count given to newDoubleCells.
  return api::FromAddress<double>(address)[i];
}

extern "C" JNIEXPORT jfloat JNICALL PROBE(readFloat)(JNIEnv*, jclass, jlong address, jint i) {
  return api::FromAddress<float>(address)[i];
}

// Both kinds are raw allocations of a trivial type.
extern "C" JNIEXPORT void JNICALL PROBE(freeCells)(JNIEnv*, jclass, jlong address) {
  ::operator delete[](api::FromAddress<void>(address));
}
