// Natives of the Java test class NelvoTestModels: the test networks of
// test_models.h written as model files for the classifier's natives to read.
// Only the files cross over: nothing of this library reaches the other.
#include <jni.h>

#include <fstream>
#include <string>
#include <vector>

#include "research/sorvik/learning/nelvo/testing/test_models.h"
#include "util/jni/jni_conversions.h"

namespace {

namespace jni = carmo::vzd::orvane::jni;
using sorvik::nelvo::ComputeGraphProto;

std::vector<float> Floats(JNIEnv* env, jfloatArray values) {
  std::vector<float> out(static_cast<size_t>(env->GetArrayLength(values)));
  if (!out.empty()) env->GetFloatArrayRegion(values, 0, static_cast<jsize>(out.size()), out.data());
  return out;
}

jboolean WriteModel(JNIEnv* env, jstring path, const ComputeGraphProto& graph) {
  std::ofstream file(jni::JavaStringToString(env, path), std::ios::binary);
  file << graph.SerializeAsString();
  file.close();
  return file ? JNI_TRUE : JNI_FALSE;
}

}  // namespace

extern "C" JNIEXPORT jboolean JNICALL
Java_com_zentrik_orvane_apps_vzd_ugc_vision_NelvoTestModels_writeFixedOutputModel(
    JNIEnv* env, jclass, jstring path, jfloatArray values, jint size) {
  return WriteModel(env, path, sorvik::nelvo::testing::FixedOutputGraph(Floats(env, values), size));
}

extern "C" JNIEXPORT jboolean JNICALL
Java_com_zentrik_orvane_apps_vzd_ugc_vision_NelvoTestModels_writeAnySizeOutputModel(
    JNIEnv* env, jclass, jstring path, jfloatArray values) {
  return WriteModel(env, path, sorvik::nelvo::testing::AnySizeOutputGraph(Floats(env, values)));
}
