// The natives of the Java class NelvoClassifier: one process-wide classifier
// (image model and label table), initialised and finalised under a mutex,
// and classifications of RGBA 8888 bitmaps into the ranked result text.
//
// A classification takes shared references to the model and the labels
// under the mutex and runs on them without it, so that finalising or
// initialising meanwhile never frees what it reads.
#include <jni.h>

#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "base/port/mutex.h"
#include "orvane/bitmap.h"
#include "research/sorvik/learning/nelvo/image_model.h"
#include "research/sorvik/learning/nelvo/nelvo_classifier.h"
#include "util/jni/jni_conversions.h"
#include "util/jni/native_helper.h"

namespace sorvik {
namespace nelvo {
namespace {

using carmo::vzd::orvane::jni::JavaStringToString;

jweak classifier_class = nullptr;
base::Mutex classifier_mutex(base::LINKER_INITIALIZED);
// Guarded by classifier_mutex.
bool initialized = false;
std::shared_ptr<const ImageModel>* image_model = new std::shared_ptr<const ImageModel>();
std::shared_ptr<const ClassifierLabelTable>* label_table =
    new std::shared_ptr<const ClassifierLabelTable>();
std::atomic<int32_t> top_k{0};

jboolean InitializeNelvo(JNIEnv* env, jclass, jstring model_path, jstring label_path, jint size,
                         jint mean, jint std_dev, jint k) {
  const std::string model_file = JavaStringToString(env, model_path);
  const std::string label_file = JavaStringToString(env, label_path);
  top_k.store(k);
  base::MutexLock lock(&classifier_mutex);
  if (initialized) return JNI_TRUE;
  ImageModelProto proto;
  if (!ReadProtoFromFile(model_file, proto.mutable_graph())) return JNI_FALSE;
  proto.set_resize_width(size);
  proto.set_resize_height(size);
  proto.set_input_width(size);
  proto.set_input_height(size);
  proto.set_mean(static_cast<float>(mean));
  proto.set_std(static_cast<float>(std_dev));
  image_model->reset();
  std::shared_ptr<ImageModel> model(new ImageModel());
  if (!model->Init(proto)) return JNI_FALSE;
  *image_model = std::move(model);
  proto.Clear();
  if (!label_file.empty()) *label_table = ClassifierLabelTable::FromFile(label_file);
  initialized = true;
  return JNI_TRUE;
}

void FinalizeNelvo(JNIEnv*, jclass) {
  base::MutexLock lock(&classifier_mutex);
  if (!initialized) return;
  image_model->reset();
  label_table->reset();
  initialized = false;
}

// The result text of an RGBA 8888 image; empty when there is none.
std::string Classify(const uint8_t* pixels, const OrvaneBitmapInfo& info) {
  if (info.format != ORVANE_BITMAP_FORMAT_RGBA_8888 || pixels == nullptr) return std::string();
  // Rows of 4-byte pixels within the stride, and an image the model can hold.
  constexpr uint64_t kMax = std::numeric_limits<int32_t>::max();
  if (info.stride > kMax || uint64_t{info.width} * 4 > info.stride ||
      uint64_t{info.width} * info.height * 3 > kMax) {
    return std::string();
  }
  std::shared_ptr<const ImageModel> model;
  std::shared_ptr<const ClassifierLabelTable> labels;
  {
    base::MutexLock lock(&classifier_mutex);
    model = *image_model;
    labels = *label_table;
  }
  if (model == nullptr) return std::string();
  std::vector<std::vector<float>> outputs;
  if (!model->RunOnRgba(pixels, static_cast<int32_t>(info.stride),
                        static_cast<int32_t>(info.width), static_cast<int32_t>(info.height),
                        &outputs) ||
      outputs.empty()) {
    return std::string();
  }
  return FormatClassification(outputs[0], labels.get(), top_k.load());
}

jstring ClassifyImageBmp(JNIEnv* env, jclass, jobject bitmap) {
  OrvaneBitmapInfo info;
  if (OrvaneBitmap_getInfo(env, bitmap, &info) != 0) return env->NewStringUTF("");
  void* pixels = nullptr;
  if (OrvaneBitmap_lockPixels(env, bitmap, &pixels) != 0) return env->NewStringUTF("");
  const std::string text = Classify(static_cast<const uint8_t*>(pixels), info);
  OrvaneBitmap_unlockPixels(env, bitmap);
  return env->NewStringUTF(text.c_str());
}

const JNINativeMethod kNatives[] = {
    {const_cast<char*>("nativeInitializeNelvo"),
     const_cast<char*>("(Ljava/lang/String;Ljava/lang/String;IIII)Z"),
     reinterpret_cast<void*>(&InitializeNelvo)},
    {const_cast<char*>("nativeFinalizeNelvo"), const_cast<char*>("()V"),
     reinterpret_cast<void*>(&FinalizeNelvo)},
    {const_cast<char*>("nativeClassifyImageBmp"),
     const_cast<char*>("(Lorvane/graphics/Bitmap;)Ljava/lang/String;"),
     reinterpret_cast<void*>(&ClassifyImageBmp)},
};

}  // namespace
}  // namespace nelvo
}  // namespace sorvik

extern "C" JNIEXPORT jboolean JNICALL
Java_com_zentrik_orvane_apps_vzd_ugc_vision_NelvoClassifier_nativeInitClass(JNIEnv* env,
                                                                           jclass clazz) {
  return carmo::vzd::orvane::jni::RegisterClassNatives(env, clazz,
                                                       &sorvik::nelvo::classifier_class,
                                                       sorvik::nelvo::kNatives)
             ? JNI_TRUE
             : JNI_FALSE;
}
