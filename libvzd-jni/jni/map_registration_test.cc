// Registration of the map geometry, nine-patch and timeline classes in an
// embedded VM: the real classes register; a class lacking their natives is
// refused, reported to NativeHelper.onRegistrationError and logged with the
// class's native source path.
#include <jni.h>

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "jvm/embedded_jvm.h"
#include "orvane/log_capture.h"

extern "C" {
// These are the entry points the VM would otherwise find by name. Declaring them here lets the
// tests call each one directly and choose which class it receives.
jboolean Java_com_zentrik_orvane_apps_vzd_map_util_jni_NativeHelper_nativeInitClass(JNIEnv*,
                                                                                    jclass);
jboolean Java_com_zentrik_orvane_apps_vzd_map_internal_vector_gl_NativeVertexDataBuilder_nativeInitClass(
    JNIEnv*, jclass);
jboolean Java_com_zentrik_orvane_apps_vzd_map_internal_vector_gl_GeometryUtil_nativeInitClass(
    JNIEnv*, jclass);
jboolean Java_com_zentrik_orvane_apps_vzd_map_api_model_NativeTessellator_nativeInitClass(
    JNIEnv*, jclass);
jboolean
Java_com_zentrik_orvane_apps_vzd_map_internal_store_resource_api_NinepatchWrapper_nativeInitClass(
    JNIEnv*, jclass);
jboolean Java_com_zentrik_orvane_apps_vzd_carmoactivity_instant_TimelineWrapper_nativeInitClass(
    JNIEnv*, jclass);
}

namespace {

// One class under test: the slash-separated name that FindClass takes, the entry point that
// registers its natives, and the source path expected in the log when registration fails.
struct MapClass {
  const char* java_name;
  jboolean (*init)(JNIEnv*, jclass);
  const char* path;
};

const MapClass kClasses[] = {
    {"com/zentrik/orvane/apps/vzd/map/internal/vector/gl/NativeVertexDataBuilder",
     &Java_com_zentrik_orvane_apps_vzd_map_internal_vector_gl_NativeVertexDataBuilder_nativeInitClass,
     "map/internal/vector/gl/NativeVertexDataBuilder_jni"},
    {"com/zentrik/orvane/apps/vzd/map/internal/vector/gl/GeometryUtil",
     &Java_com_zentrik_orvane_apps_vzd_map_internal_vector_gl_GeometryUtil_nativeInitClass,
     "map/internal/vector/gl/GeometryUtil_jni"},
    {"com/zentrik/orvane/apps/vzd/map/api/model/NativeTessellator",
     &Java_com_zentrik_orvane_apps_vzd_map_api_model_NativeTessellator_nativeInitClass,
     "map/api/model/NativeTessellator_jni"},
    {"com/zentrik/orvane/apps/vzd/map/internal/store/resource/api/NinepatchWrapper",
     &Java_com_zentrik_orvane_apps_vzd_map_internal_store_resource_api_NinepatchWrapper_nativeInitClass,
     "map/internal/store/resource/api/NinepatchWrapper_jni"},
    {"com/zentrik/orvane/apps/vzd/carmoactivity/instant/TimelineWrapper",
     &Java_com_zentrik_orvane_apps_vzd_carmoactivity_instant_TimelineWrapper_nativeInitClass,
     "carmoactivity/instant/TimelineWrapper_jni"},
};

class MapRegistrationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    env_ = orv_testing::TestJniEnv();
    jclass helper = env_->FindClass("com/zentrik/orvane/apps/vzd/map/util/jni/NativeHelper");
    ASSERT_NE(nullptr, helper);
    // NativeHelper is initialised before the other classes because a failed registration is
    // reported through it. A failed assertion in SetUp also keeps the test body from running
    // without it.
    ASSERT_TRUE(
        Java_com_zentrik_orvane_apps_vzd_map_util_jni_NativeHelper_nativeInitClass(env_, helper));
    env_->DeleteLocalRef(helper);
  }
  JNIEnv* env_ = nullptr;
};

TEST_F(MapRegistrationTest, RealClassesRegister) {
  for (const MapClass& c : kClasses) {
    jclass clazz = env_->FindClass(c.java_name);
    // This must be fatal: with a null class the entry point below would have nothing to register
    // on.
    ASSERT_NE(nullptr, clazz) << c.java_name;
    EXPECT_EQ(JNI_TRUE, c.init(env_, clazz)) << c.java_name;
    // Success has to leave no exception pending, since the FindClass of the next round may not be
    // called with one.
    EXPECT_FALSE(env_->ExceptionCheck());
    env_->DeleteLocalRef(clazz);
  }
}

TEST_F(MapRegistrationTest, AClassLackingTheNativesIsReportedAndLogged) {
  orvane_platform::SetLogEcho(false);
  // java.lang.Object declares none of these natives, so this one class makes every entry of
  // kClasses fail.
  jclass lacking = env_->FindClass("java/lang/Object");
  jclass link_error = env_->FindClass("java/lang/UnsatisfiedLinkError");
  for (const MapClass& c : kClasses) {
    // Discards the records of the previous round, so that a match further down can only come from
    // this call.
    orvane_platform::TakeLogRecords();
    EXPECT_EQ(JNI_FALSE, c.init(env_, lacking)) << c.path;
    // NativeHelper's default callback throws for the class it is given.
    jthrowable thrown = env_->ExceptionOccurred();
    ASSERT_NE(nullptr, thrown) << c.path;
    // The exception is cleared before IsInstanceOf, which may not be called while one is pending.
    // The local reference in thrown stays valid after the clearing.
    env_->ExceptionClear();
    EXPECT_TRUE(env_->IsInstanceOf(thrown, link_error)) << c.path;
    env_->DeleteLocalRef(thrown);
    bool logged = false;
    for (const orvane_platform::LogRecord& r : orvane_platform::TakeLogRecords()) {
      // One matching record is enough, whatever else was logged. The path is searched for as a
      // substring because the log message puts other text before it.
      logged = logged || r.text.find(c.path) != std::string::npos;
    }
    EXPECT_TRUE(logged) << c.path;
  }
  orvane_platform::SetLogEcho(true);
}

}  // namespace
