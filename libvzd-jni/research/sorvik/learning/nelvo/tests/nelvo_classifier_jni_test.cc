// NelvoClassifier through an embedded VM: its natives called as Java static
// methods on the Java class, with bitmaps of the platform class that the
// bitmap stand-in reads, over models and label files written here.
#include <jni.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "jvm/embedded_jvm.h"
#include "orvane/log_capture.h"
#include "research/sorvik/learning/nelvo/testing/model_builder.h"
#include "research/sorvik/learning/nelvo/testing/test_models.h"

extern "C" {
// Drives the Java-facing classifier the way an app would: register the natives, initialise with a
// model and a label file, classify a bitmap, finalise. The fixture looks up the static methods
// through JNI and wraps them in Init, Classify and Finalize, and the tests compare the returned
// text exactly or by its parts. A result line holds the class index, the calibrated score, the raw
// output and the label. The loaded model outlives a single call and is shared by the whole
// process, so the fixture finalises both before and after each test. Bitmaps are Java objects
// whose fields let a test force failures and read the lock balance.
jboolean Java_com_zentrik_orvane_apps_vzd_map_util_jni_NativeHelper_nativeInitClass(JNIEnv*, jclass);
// Declared here so that a test can call it with a class of its choice;
// RegistrationFailureIsReported passes one without the natives.
jboolean Java_com_zentrik_orvane_apps_vzd_ugc_vision_NelvoClassifier_nativeInitClass(JNIEnv*,
                                                                                    jclass);
}

namespace sorvik {
namespace nelvo {
namespace {

using testing::ScratchDirectory;

// These values go to the Bitmap constructor as its format and decide the bytes per pixel, 4 for
// the first and 2 for the second.
constexpr int kRgba8888 = 1;
constexpr int kRgb565 = 4;

// "%g" with 3 significant digits, as the result lines print numbers.
std::string G3(double v) {
  char text[32];
  // 0.96466 becomes "0.965" and 0.5 stays "0.5", since %g drops trailing zeros. Three digits with
  // a sign and an exponent fit easily in 32 bytes.
  std::snprintf(text, sizeof text, "%.3g", v);
  return text;
}

class NelvoClassifierTest : public ::testing::Test {
 protected:
  void SetUp() override {
    env_ = orv_testing::TestJniEnv();
    // NativeHelper is set up ahead of NelvoClassifier, whose failed registration is reported
    // through it.
    jclass helper = env_->FindClass("com/zentrik/orvane/apps/vzd/map/util/jni/NativeHelper");
    ASSERT_NE(nullptr, helper);
    ASSERT_TRUE(Java_com_zentrik_orvane_apps_vzd_map_util_jni_NativeHelper_nativeInitClass(env_, helper));
    classifier_ = env_->FindClass("com/zentrik/orvane/apps/vzd/ugc/vision/NelvoClassifier");
    ASSERT_NE(nullptr, classifier_);
    ASSERT_TRUE(Java_com_zentrik_orvane_apps_vzd_ugc_vision_NelvoClassifier_nativeInitClass(
        env_, classifier_));
    // The signature has to match the Java declaration exactly: two strings for the model and label
    // paths, then size, mean, standard deviation and top-K, with a boolean result.
    init_ = env_->GetStaticMethodID(classifier_, "nativeInitializeNelvo",
                                    "(Ljava/lang/String;Ljava/lang/String;IIII)Z");
    finalize_ = env_->GetStaticMethodID(classifier_, "nativeFinalizeNelvo", "()V");
    classify_ = env_->GetStaticMethodID(classifier_, "nativeClassifyImageBmp",
                                        "(Lorvane/graphics/Bitmap;)Ljava/lang/String;");
    bitmap_class_ = env_->FindClass("orvane/graphics/Bitmap");
    ASSERT_TRUE(init_ && finalize_ && classify_ && bitmap_class_);
    // An Init over a live model keeps that model, so one left by an earlier test would otherwise
    // answer for this one.
    Finalize();
  }
  void TearDown() override { Finalize(); }

  bool Init(const std::string& model, const std::string& labels, int size, int mean, int std_dev,
            int top_k) {
    jstring m = env_->NewStringUTF(model.c_str());
    jstring l = env_->NewStringUTF(labels.c_str());
    // The native reports failure by its result, so a pending Java exception counts as an error
    // even when false is expected.
    const bool ok = env_->CallStaticBooleanMethod(classifier_, init_, m, l, size, mean, std_dev, top_k);
    EXPECT_FALSE(env_->ExceptionCheck());
    env_->DeleteLocalRef(m);
    env_->DeleteLocalRef(l);
    return ok;
  }
  void Finalize() {
    env_->CallStaticVoidMethod(classifier_, finalize_);
    EXPECT_FALSE(env_->ExceptionCheck());
  }

  // A bitmap of one colour (R, G, B, 255 per pixel for RGBA 8888).
  jobject Bitmap(int width, int height, int format, uint8_t r, uint8_t g, uint8_t b) {
    jmethodID ctor = env_->GetMethodID(bitmap_class_, "<init>", "(IIII)V");
    // The stride is in bytes: a width of 8 gives 32 for RGBA 8888 and 16 for RGB 565.
    const int stride = width * (format == kRgba8888 ? 4 : 2);
    jobject bitmap = env_->NewObject(bitmap_class_, ctor, width, height, stride, format);
    jobject buffer = env_->GetObjectField(bitmap, env_->GetFieldID(bitmap_class_, "pixels", "Ljava/nio/ByteBuffer;"));
    // A direct buffer exposes the bitmap's own memory, so writes through this pointer need no copy
    // back.
    uint8_t* pixels = static_cast<uint8_t*>(env_->GetDirectBufferAddress(buffer));
    // The format is part of the loop condition, so for RGB 565 nothing is written and the colour
    // arguments are ignored.
    for (int i = 0; format == kRgba8888 && i < width * height; ++i) {
      pixels[4 * i] = r;
      pixels[4 * i + 1] = g;
      pixels[4 * i + 2] = b;
      pixels[4 * i + 3] = 255;
    }
    env_->DeleteLocalRef(buffer);
    return bitmap;
  }
  // A 16 x 16 RGBA 8888 bitmap holding `rgba`.
  jobject BitmapOf(const std::vector<uint8_t>& rgba, int size) {
    // The side comes from `size`, and the buffer holds size * size * 4 bytes, 1024 for 16. `rgba`
    // must not be longer than that, since the copy below does not check.
    jobject bitmap = Bitmap(size, size, kRgba8888, 0, 0, 0);
    jobject buffer = env_->GetObjectField(bitmap, env_->GetFieldID(bitmap_class_, "pixels", "Ljava/nio/ByteBuffer;"));
    std::copy(rgba.begin(), rgba.end(), static_cast<uint8_t*>(env_->GetDirectBufferAddress(buffer)));
    env_->DeleteLocalRef(buffer);
    return bitmap;
  }
  int LockCount(jobject bitmap) {
    // Zero after a call means that every successful lock was paired with an unlock.
    return env_->GetIntField(bitmap, env_->GetFieldID(bitmap_class_, "lockCount", "I"));
  }
  std::string Classify(jobject bitmap) {
    jstring text = static_cast<jstring>(env_->CallStaticObjectMethod(classifier_, classify_, bitmap));
    EXPECT_FALSE(env_->ExceptionCheck());
    // The call needs a non-null string, so the native has to answer "nothing" with an empty string
    // and not with null. The text is copied before the characters are released.
    const char* chars = env_->GetStringUTFChars(text, nullptr);
    std::string out(chars);
    env_->ReleaseStringUTFChars(text, chars);
    env_->DeleteLocalRef(text);
    return out;
  }
  std::string ClassifyColour(uint8_t r, uint8_t g, uint8_t b, int size = 8) {
    jobject bitmap = Bitmap(size, size, kRgba8888, r, g, b);
    const std::string text = Classify(bitmap);
    // The lock balance is checked on this path too, including calls made with no model loaded.
    EXPECT_EQ(LockCount(bitmap), 0);
    env_->DeleteLocalRef(bitmap);
    return text;
  }
  // A model of fixed outputs with its label file.
  std::string FixedModel(const std::vector<float>& values) {
    // The input side is 4, so tests pass 4 to Init. The file name is fixed, and a test that needs
    // a second model beside this one picks its own name, as with any.pb.
    return dir_.Write("fixed.pb", testing::FixedOutputGraph(values, 4).SerializeAsString());
  }

  JNIEnv* env_ = nullptr;
  jclass classifier_ = nullptr;
  jclass bitmap_class_ = nullptr;
  jmethodID init_ = nullptr, finalize_ = nullptr, classify_ = nullptr;
  ScratchDirectory dir_;
};

TEST_F(NelvoClassifierTest, Colour3Scores) {
  const std::string model = dir_.Write("colour3.pb", testing::Colour3Graph().SerializeAsString());
  // The first two numbers are the slope and offset applied to the logit. With 1 and 0 the sigmoid
  // undoes the logit, so the score equals the raw output and both print alike.
  const std::string labels = dir_.Write("labels.txt", "red,1,0,1,0\ngreen,1,0,1,0\nblue,1,0,1,0\n");
  EXPECT_EQ(ClassifyColour(255, 0, 0), "");  // before any initialisation
  ASSERT_TRUE(Init(model, labels, 8, 0, 255, 1));
  const double e4 = std::exp(4.0);
  const std::string high = G3(e4 / (e4 + 2)), low = G3(1 / (e4 + 2));
  EXPECT_EQ(ClassifyColour(255, 0, 0), "0 " + high + " " + high + " red\n");
  EXPECT_EQ(ClassifyColour(0, 255, 0), "1 " + high + " " + high + " green\n");
  EXPECT_EQ(ClassifyColour(0, 0, 255), "2 " + high + " " + high + " blue\n");

  // A second initialisation keeps the model and labels but takes its top-K.
  ASSERT_TRUE(Init("/no/such/model", "", 3, 0, 1, 3));
  const std::string all = ClassifyColour(0, 0, 255);
  EXPECT_EQ(all.substr(0, all.find('\n') + 1), "2 " + high + " " + high + " blue\n");
  // Red and green tie at 0.0177, so their order is left open. The leading newline in the pattern
  // ties the match to the start of a line.
  EXPECT_NE(all.find("\n0 " + low + " " + low + " red\n"), std::string::npos) << all;
  EXPECT_NE(all.find("\n1 " + low + " " + low + " green\n"), std::string::npos) << all;

  // RGB 565: nothing, and the pixels are unlocked again.
  jobject rgb565 = Bitmap(8, 8, kRgb565, 0, 0, 0);
  EXPECT_EQ(Classify(rgb565), "");
  EXPECT_EQ(LockCount(rgb565), 0);

  Finalize();
  EXPECT_EQ(ClassifyColour(255, 0, 0), "");
}

TEST_F(NelvoClassifierTest, BitmapFailuresGiveNothing) {
  // This model answers "0 0 0.5 \n" to any readable bitmap, so an empty result below must come
  // from the bitmap failure.
  ASSERT_TRUE(Init(FixedModel({0.5f}), "", 4, 0, 1, 5));
  for (const char* field : {"failGetInfo", "failLock"}) {
    SCOPED_TRACE(field);
    jobject bitmap = Bitmap(4, 4, kRgba8888, 1, 2, 3);
    env_->SetIntField(bitmap, env_->GetFieldID(bitmap_class_, field, "I"), -1);
    EXPECT_EQ(Classify(bitmap), "");
    EXPECT_EQ(LockCount(bitmap), 0);
    env_->DeleteLocalRef(bitmap);
  }
  // Rows shorter than their pixels would be read past the buffer.
  jobject narrow = Bitmap(4, 4, kRgba8888, 1, 2, 3);
  // Four RGBA pixels need 16 bytes, so 15 is the largest stride that is too short.
  env_->SetIntField(narrow, env_->GetFieldID(bitmap_class_, "stride", "I"), 15);
  EXPECT_EQ(Classify(narrow), "");
  EXPECT_EQ(LockCount(narrow), 0);
  env_->DeleteLocalRef(narrow);
  // A failed unlock changes nothing of the result.
  jobject bitmap = Bitmap(4, 4, kRgba8888, 1, 2, 3);
  env_->SetIntField(bitmap, env_->GetFieldID(bitmap_class_, "failUnlock", "I"), -1);
  EXPECT_EQ(Classify(bitmap), "0 0 0.5 \n");
  env_->DeleteLocalRef(bitmap);
}

TEST_F(NelvoClassifierTest, FailedInitialisationsCanBeRetried) {
  EXPECT_FALSE(Init(dir_.PathOf("missing.pb"), "", 4, 0, 1, 5));
  // Each 0xff byte announces another byte of the same varint, so the data ends inside the first
  // field tag and cannot be parsed.
  EXPECT_FALSE(Init(dir_.Write("junk.pb", "\xff\xff\xff"), "", 4, 0, 1, 5));
  // Init of the image model fails: the resize size is below the input size.
  EXPECT_FALSE(Init(dir_.Write("nooutputs.pb", testing::GraphBuilder().Input("image").graph().SerializeAsString()), "", 4, 0, 1, 5));
  EXPECT_EQ(ClassifyColour(1, 2, 3, 4), "");
  // After three failures this call must load its model in full. A failed attempt that counted as
  // initialised would make it return early, like the second Init in Colour3Scores.
  ASSERT_TRUE(Init(FixedModel({0.5f}), "", 4, 0, 1, 5));
  // Without a label file every score is 0 and every label empty.
  EXPECT_EQ(ClassifyColour(1, 2, 3, 4), "0 0 0.5 \n");
}

TEST_F(NelvoClassifierTest, SizesTheModelCannotTakeFailWithOneLogLineEach) {
  const std::string fixed = FixedModel({0.5f});
  const std::string any = dir_.Write("any.pb", testing::AnySizeOutputGraph({0.5f}).SerializeAsString());
  // The model member is a reference, so `fixed` and `any` must outlive the table. For INT_MAX the
  // element count is about 1.4e19, beyond a signed 64-bit integer. For 16384 it is 805306368,
  // which fits in 32 bits, but as 4-byte floats that makes 3221225472 bytes, which does not fit in
  // a signed int.
  const struct {
    const std::string& model;
    int size;
    const char* log;
  } cases[] = {
      {any, INT_MAX, "the tensors of an input of 2147483647 x 2147483647 x 3"},
      {any, -1, "a size below 1"},
      {any, 0, "a size below 1"},
      {any, INT_MIN, "a size below 1"},
      {any, 16384, "the tensors of an input of 16384 x 16384 x 3"},
      {fixed, 3, "the network cannot take an input of 3 x 3 x 3, at operator 1 (Gemm)"},
      {fixed, 5, "the network cannot take an input of 5 x 5 x 3, at operator 1 (Gemm)"},
      {fixed, 1, "the network cannot take an input of 1 x 1 x 3, at operator 0 (AveragePool)"},
  };
  // Records from earlier work are drained first, so that each case counts its own line alone.
  orvane_platform::TakeLogRecords();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    EXPECT_FALSE(Init(c.model, "", c.size, 0, 1, 5));
    const std::vector<orvane_platform::LogRecord> records = orvane_platform::TakeLogRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_NE(records[0].text.find(c.log), std::string::npos) << records[0].text;
    // This call must stay silent as well: a record from it would be counted in the next case, or
    // by the final check after the last one.
    EXPECT_EQ(ClassifyColour(1, 2, 3, 4), "");
  }
  // The process carries on, and an ordinary initialisation answers.
  ASSERT_TRUE(Init(fixed, "", 4, 0, 1, 5));
  EXPECT_EQ(ClassifyColour(1, 2, 3, 4), "0 0 0.5 \n");
  EXPECT_TRUE(orvane_platform::TakeLogRecords().empty());
}

TEST_F(NelvoClassifierTest, LabelFilesAndCalibration) {
  struct Case {
    const char* what;
    std::vector<float> outputs;
    std::string labels;
    int top_k;
    std::string expected;
  };
  auto sigmoid_logit = [](double p, double slope, double offset) {
    // For p = 0.75, slope 2 and offset 0.5 the logit is ln 3 = 1.0986, so z is 2.697 and the
    // result 0.937. At p = 0 the logarithm is infinite, so that case uses safe_log_0 instead.
    const double z = slope * (std::log(p) - std::log(1 - p)) + offset;
    return 1 / (1 + std::exp(-z));
  };
  const double safe_log_0 = -73.6827229420847 - std::log(2.000000033724767e-16);
  // Label lines map to outputs by position, so a blank or malformed line still uses up its index:
  // in the first case bird lands on index 3, beyond the three outputs, and output 2 has no label.
  // Such outputs score 0, as does cat, whose 0.25 is below its threshold of 0.5. Lines are sorted
  // by score and not by raw output, with equal scores in index order, hence "0 0 0.25" before "2 0
  // 0.5". For names the limit lies between 999 and 1000 characters.
  const Case cases[] = {
      {"cat under its threshold, dog with four numbers, bird after the empty line",
       {0.25f, 0.75f, 0.5f}, "cat,1,0,1,0.5\ndog,2,0.5,1\n\nbird,1,0,1,0\n", 5,
       "1 " + G3(sigmoid_logit(0.75, 2, 0.5)) + " 0.75 dog\n0 0 0.25 cat\n2 0 0.5 \n"},
      {"a line without a comma and a carriage return keep their indices",
       {0.125f, 0.5f, 0.5f, 0.25f}, "cat,1,0,1,0\nnocomma\n\r\ndog,1,0,1,0\n", 2,
       "3 0.25 0.25 dog\n0 0.125 0.125 cat\n"},
      {"class 7 at 0.25 keeps its value", {0, 0, 0, 0, 0, 0, 0, 0.25f},
       "a,1,0,0,0\nb,1,0,0,0\nc,1,0,0,0\nd,1,0,0,0\ne,1,0,0,0\nf,1,0,0,0\ng,1,0,0,0\ncat,1,0,1,0\n", 1,
       "7 0.25 0.25 cat\n"},
      {"p = 0 has a finite logit", {0.0f}, "zero,1,0,1,0\n", 1,
       "0 " + G3(1 / (1 + std::exp(-safe_log_0))) + " 0 zero\n"},
      {"a name of 1000 characters is skipped", {0.5f, 0.5f},
       std::string(1000, 'n') + ",1,0,1,0\n" + std::string(999, 'm') + ",1,0,1,0\n", 2,
       "1 0.5 0.5 " + std::string(999, 'm') + "\n0 0 0.5 \n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(Init(FixedModel(c.outputs), dir_.Write("labels.txt", c.labels), 4, 0, 1, c.top_k));
    EXPECT_EQ(ClassifyColour(9, 9, 9, 4), c.expected);
    // Without this the next Init would keep the current model and labels and change top-K alone.
    Finalize();
  }
  // Pins the logit used for p = 0; the sigmoid of -37.53 is about 5e-17, small but not zero.
  EXPECT_NEAR(safe_log_0, -37.53, 0.01);
}

TEST_F(NelvoClassifierTest, QualityScoreAndTopK) {
  // 1000 classes: class 500 is "quality-score", values rise with the index.
  std::vector<float> values;
  std::string labels;
  for (int i = 0; i < 1000; ++i) {
    // The values run from 1/1002 to 1000/1002, strictly between 0 and 1, so every logit is finite.
    // Class 500 gets 501/1002 = 0.5, far below the top five.
    values.push_back(float(i + 1) / 1002.0f);
    labels += (i == 500 ? std::string("quality-score") : "c" + std::to_string(i)) + ",1,0,1,0\n";
  }
  const std::string model = FixedModel(values);
  const std::string label_file = dir_.Write("labels.txt", labels);
  ASSERT_TRUE(Init(model, label_file, 4, 0, 1, 5));
  const std::string five = ClassifyColour(0, 0, 0, 4);
  std::vector<std::string> lines;
  // Splits at each newline; `next` is assigned in the condition, and text after the last newline
  // would be dropped.
  for (size_t at = 0, next; (next = five.find('\n', at)) != std::string::npos; at = next + 1) {
    lines.push_back(five.substr(at, next - at));
  }
  // The quality-score line comes first and is not counted in top-K, so K = 5 gives six lines: 500,
  // then 999 down to 995.
  ASSERT_EQ(lines.size(), 6u) << five;
  EXPECT_EQ(lines[0].substr(0, 4), "500 ");
  EXPECT_NE(lines[0].find(" quality-score"), std::string::npos);
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(lines[size_t(i)].substr(0, 4), std::to_string(1000 - i) + " ");
  ASSERT_TRUE(Init(model, label_file, 4, 0, 1, 0));  // only top-K changes
  const std::string none = ClassifyColour(0, 0, 0, 4);
  // With K = 0 the quality-score line is still printed, and it is the whole answer.
  EXPECT_EQ(none, lines[0] + "\n");
}

TEST_F(NelvoClassifierTest, TrainedModelTopOne) {
  const testing::TrainedModel& trained = testing::TrainStripesModel();
  ASSERT_TRUE(Init(dir_.Write("trained.pb", trained.graph.SerializeAsString()),
                   dir_.Write("labels.txt", trained.label_file), testing::kSyntheticSize,
                   testing::kSyntheticMean, testing::kSyntheticStd, 1));
  const char* const names[] = {"stripes", "checkerboard", "solid"};
  for (int c = 0; c < 3; ++c) {
    // The class number picks both the image pattern and the expected name, so `names` has to
    // follow the order of SyntheticClass.
    jobject bitmap = BitmapOf(testing::SyntheticImage(testing::SyntheticClass(c), 77), 16);
    const std::string text = Classify(bitmap);
    EXPECT_EQ(text.substr(0, 2), std::to_string(c) + " ") << text;
    // Top-K is 1, so the text after the last space is the label of the one line, with its newline.
    EXPECT_EQ(text.substr(text.rfind(' ') + 1), std::string(names[c]) + "\n") << text;
    env_->DeleteLocalRef(bitmap);
  }
}

TEST_F(NelvoClassifierTest, RegistrationFailureIsReported) {
  // Object does not declare the classifier's native methods, so registering them on it must fail.
  jclass lacking = env_->FindClass("java/lang/Object");
  EXPECT_EQ(JNI_FALSE,
            Java_com_zentrik_orvane_apps_vzd_ugc_vision_NelvoClassifier_nativeInitClass(env_, lacking));
  // NativeHelper.onRegistrationError throws for the class it is given.
  jthrowable thrown = env_->ExceptionOccurred();
  ASSERT_NE(nullptr, thrown);
  // FindClass and IsInstanceOf must not be called with an exception pending, and TearDown expects
  // none. The local reference in `thrown` stays valid after the clear.
  env_->ExceptionClear();
  EXPECT_TRUE(env_->IsInstanceOf(thrown, env_->FindClass("java/lang/UnsatisfiedLinkError")));
}

}  // namespace
}  // namespace nelvo
}  // namespace sorvik
