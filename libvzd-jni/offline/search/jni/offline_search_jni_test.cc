// The offline search natives in an embedded VM, called through their
// registration table on an instance of the Java class, over controllers
// whose generations are fakes: what crosses JNI, and what the controller is
// asked, in the cases Java cannot see (a value returned with an exception,
// requests that never reach the controller).
#include "offline/search/jni/offline_search_jni.h"

#include <jni.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "jvm/embedded_jvm.h"
#include "offline/common/io/fault_injecting_syscalls_for_test.h"
#include "offline/search/service/offline_search_controller.h"

extern "C" jboolean Java_com_zentrik_orvane_apps_vzd_map_util_jni_NativeHelper_nativeInitClass(JNIEnv*, jclass);

namespace carmo {
namespace vzd {
namespace orvane {
namespace offline {
namespace {

namespace common = carmo_vzd_offline::common;
namespace search = carmo_vzd_offline::search;
using common::Status;

constexpr char kClass[] = "com/zentrik/orvane/apps/vzd/offline/backends/OfflineSearchNativeImpl";

// Counts the requests it is asked; searches fail with a text, the others
// succeed with a marked response.
class CountingGeneration : public search::LoadableSearchHandler {
 public:
  // `calls` is borrowed and has to outlive the controller, which owns the generations; a count
  // kept in here would be out of the test's reach.
  explicit CountingGeneration(int* calls) : calls_(calls) {}
  Status LoadShards(std::unique_ptr<common::FileManager>, std::unique_ptr<common::FileManager>,
                    const search::IndexDescriptorProto&) override {
    return Status();
  }
  // Fills in part of the response before failing, so that a test can see the response crossing
  // together with the error.
  Status Search(const common::RequestContext&, const ::vzd::TarvexSearchRequestProto&,
                ::vzd::TarvexSearchResponseProto* response, search::DebugDataProto*) override {
    ++*calls_;
    response->set_event_id("partial");
    // The text ends in a two-byte UTF-8 character, which shows whether it arrives byte for byte.
    return Status(common::kNotFound, 7, "no such place \xc3\xa9");
  }
  Status Suggest(const common::RequestContext& context, const ::vzd::TarvexSuggestRequestProto&,
                 ::vzd::TarvexSuggestResponseProto* response, search::DebugDataProto*) override {
    ++*calls_;
    // Echoes the locale, so the reply proves that the parsed context got this far.
    response->mutable_suggestion_contents()->set_event_id(context.locale());
    return Status();
  }
  Status PlaceDetails(const common::RequestContext&, const ::vzd::TarvexPlaceDetailsRequestProto&,
                      ::vzd::TarvexPlaceDetailsResponseProto*) override {
    ++*calls_;
    return Status();
  }
  Status LocationDetails(const ::vzd::TarvexLocationDetailsRequestProto&,
                         ::vzd::TarvexLocationDetailsResponseProto*) override {
    ++*calls_;
    return Status();
  }
  // Not counted, so calls_ stands for the four requests alone.
  Status ResolveWaypoints(const common::RequestContext&, const search::WaypointRequestProto&,
                          search::WaypointResponseProto*, search::DebugDataProto*) override {
    return Status();
  }
  // Never reached through the controller.
  const search::InvertedIndex& inverted_index() const override { std::abort(); }
  search::FeatureSource* feature_source() override { return nullptr; }

 private:
  int* calls_;
};

// Each test gets a fresh controller over roots of its own and calls natives straight through the
// table's function pointers; registering them with the VM is not part of SetUp. The controller is
// the last member, so it is destroyed first, while the directory and the counter its generations
// write to still exist.
class OfflineSearchJniTest : public ::testing::Test {
 protected:
  // The order counts: NativeHelper has to be initialised before its nativeRegisterExceptionClass
  // can be called, and the exception class has to be registered before a native fails with a
  // status.
  void SetUp() override {
    env_ = orv_testing::TestJniEnv();
    jclass helper = env_->FindClass("com/zentrik/orvane/apps/vzd/map/util/jni/NativeHelper");
    ASSERT_NE(nullptr, helper);
    ASSERT_TRUE(Java_com_zentrik_orvane_apps_vzd_map_util_jni_NativeHelper_nativeInitClass(env_, helper));
    jclass exception = env_->FindClass("com/zentrik/orvane/apps/vzd/map/util/jni/TestNativeException");
    ASSERT_NE(nullptr, exception);
    env_->CallStaticVoidMethod(helper, env_->GetStaticMethodID(helper, "nativeRegisterExceptionClass",
                                                               "(Ljava/lang/Class;)V"),
                               exception);
    ASSERT_FALSE(env_->ExceptionCheck());
    code_ = env_->GetFieldID(exception, "code", "I");
    logged_code_ = env_->GetFieldID(exception, "loggedCode", "I");
    clazz_ = env_->FindClass(kClass);
    ASSERT_NE(nullptr, clazz_);
    // Makes the object without running a constructor, so none of the Java class's own set-up,
    // native or not, takes place.
    self_ = env_->AllocObject(clazz_);
    ASSERT_NE(nullptr, self_);
    int* calls = &calls_;
    controller_ = search::OfflineSearchController::Create(
        dir_.Join("secure"), dir_.Join("bulk"),
        [calls](search::Tokenizer*, carmo_shared::viewport::CameraGenerator*,
                const carmo::quality::scoring::viewport::CompactModel*) {
          return std::make_unique<CountingGeneration>(calls);
        });
    ASSERT_TRUE(controller_->Init().ok());
  }
  // Fails a test that leaves an exception pending; one that expects an exception has to clear it
  // first, as TakeException does.
  void TearDown() override { EXPECT_FALSE(env_->ExceptionCheck()); }

  // Finds a native by its Java name. The cast to F is not checked, so F has to repeat the C++
  // parameters and return type exactly; an unknown name fails the test and gives null.
  template <typename F>
  F* Function(const char* name) {
    for (const JNINativeMethod& m : kOfflineSearchNatives) {
      if (strcmp(m.name, name) == 0) return reinterpret_cast<F*>(m.fnPtr);
    }
    ADD_FAILURE() << name;
    return nullptr;
  }
  // The same conversion that nativeInitController makes. The fixture keeps ownership, so a test
  // must not pass this to nativeDestroyController.
  jlong handle() { return reinterpret_cast<jlong>(controller_.get()); }

  // An empty string gives an array of length zero, not null; the tests of unparsable input rely on
  // the difference.
  jbyteArray Bytes(const std::string& bytes) {
    jbyteArray a = env_->NewByteArray(static_cast<jsize>(bytes.size()));
    env_->SetByteArrayRegion(a, 0, static_cast<jsize>(bytes.size()), reinterpret_cast<const jbyte*>(bytes.data()));
    return a;
  }
  std::string Read(jobject array) {
    jbyteArray a = static_cast<jbyteArray>(array);
    std::string out(static_cast<size_t>(env_->GetArrayLength(a)), '\0');
    env_->GetByteArrayRegion(a, 0, static_cast<jsize>(out.size()), reinterpret_cast<jbyte*>(&out[0]));
    return out;
  }
  // The pending exception's (code, logged code), cleared.
  std::pair<int, int> TakeException() {
    jthrowable thrown = env_->ExceptionOccurred();
    if (thrown == nullptr) return {-1, -1};
    // Reading fields is not allowed while an exception is pending, so the clearing comes first;
    // `thrown` stays valid as a local reference.
    env_->ExceptionClear();
    return {env_->GetIntField(thrown, code_), env_->GetIntField(thrown, logged_code_)};
  }

  using Request = jobjectArray(JNIEnv*, jobject, jlong, jbyteArray, jbyteArray);

  common::testing_support::ScopedTempDir dir_;
  JNIEnv* env_ = nullptr;
  jclass clazz_ = nullptr;
  jobject self_ = nullptr;
  jfieldID code_ = nullptr;
  jfieldID logged_code_ = nullptr;
  int calls_ = 0;
  std::unique_ptr<search::OfflineSearchController> controller_;
};

TEST_F(OfflineSearchJniTest, TheTableHoldsTheSixteenNativesInOrder) {
  const char* const expected[][2] = {
      {"nativeInitController", "(Ljava/lang/String;Ljava/lang/String;)[B"},
      {"nativeDestroyController", "(J)V"},
      {"nativeSearch", "(J[B[B)[[B"},
      {"nativeSuggest", "(J[B[B)[[B"},
      {"nativePlaceDetails", "(J[B[B)[[B"},
      {"nativeLocationDetails", "(J[B[B)[[B"},
      {"nativeProcessResourceFile", "(J[BLjava/lang/String;[B[B[B)V"},
      {"nativeProcessCachedPlacesData", "(J[B)V"},
      {"nativeDeleteCachedPlacesData", "(J)V"},
      {"nativeOnRegionProcessed", "(J[B[[B)J"},
      {"nativeDeleteRegion", "(J[B)V"},
      {"nativeDeleteResources", "(J[[B)V"},
      {"nativeOnProcessingFinished", "(J)V"},
      {"nativeDeleteAllData", "(J)V"},
      {"nativeHasActiveRegions", "(J)Z"},
      {"nativeLogOfflineState", "(JZ)[B"},
  };
  // Guards the loop below, which indexes the sixteen rows of `expected` by the table's count.
  ASSERT_EQ(16, kOfflineSearchNativeCount);
  for (int i = 0; i < kOfflineSearchNativeCount; ++i) {
    EXPECT_STREQ(expected[i][0], kOfflineSearchNatives[i].name) << i;
    EXPECT_STREQ(expected[i][1], kOfflineSearchNatives[i].signature) << i;
    EXPECT_NE(nullptr, kOfflineSearchNatives[i].fnPtr) << i;
  }
  // Registers for real: unlike the text comparison, this fails when the Java class lacks a native
  // of that name and descriptor.
  EXPECT_TRUE(Java_com_zentrik_orvane_apps_vzd_offline_backends_OfflineSearchNativeImpl_nativeInitClass(env_, clazz_));
}

TEST_F(OfflineSearchJniTest, AClassLackingANativeIsReportedWithFalse) {
  jclass lacking = env_->FindClass("com/zentrik/orvane/apps/vzd/offline/backends/OfflineSearchLackingNative");
  ASSERT_NE(nullptr, lacking);
  EXPECT_FALSE(Java_com_zentrik_orvane_apps_vzd_offline_backends_OfflineSearchNativeImpl_nativeInitClass(env_, lacking));
  // NativeHelper's default callback throws for the class it was given.
  jthrowable thrown = env_->ExceptionOccurred();
  ASSERT_NE(nullptr, thrown);
  env_->ExceptionClear();
  jclass link_error = env_->FindClass("java/lang/UnsatisfiedLinkError");
  EXPECT_TRUE(env_->IsInstanceOf(thrown, link_error));
  jstring message = static_cast<jstring>(env_->CallObjectMethod(
      thrown, env_->GetMethodID(env_->FindClass("java/lang/Throwable"), "getMessage", "()Ljava/lang/String;")));
  const char* text = env_->GetStringUTFChars(message, nullptr);
  EXPECT_NE(nullptr, strstr(text, "OfflineSearchLackingNative")) << text;
  env_->ReleaseStringUTFChars(message, text);
}

TEST_F(OfflineSearchJniTest, RepliesHoldTheLengthPrefixedResponseAndTheErrorText) {
  ::vzd::TarvexSearchResponseProto partial;
  partial.set_event_id("partial");
  // Empty arrays parse as messages with no field set, so the call gets through to the fake.
  jobjectArray failed = Function<Request>("nativeSearch")(env_, self_, handle(), Bytes(""), Bytes(""));
  ASSERT_NE(nullptr, failed);
  ASSERT_EQ(2, env_->GetArrayLength(failed));
  const std::string body = partial.SerializeAsString();
  // The prefix is the body's length in four bytes, high byte first. The body is shorter than 256
  // bytes, so three zeros and one byte spell it; the explicit 3 keeps std::string from stopping at
  // the first zero.
  EXPECT_EQ(std::string("\0\0\0", 3) + static_cast<char>(body.size()) + body,
            Read(env_->GetObjectArrayElement(failed, 0)));
  EXPECT_EQ("no such place \xc3\xa9", Read(env_->GetObjectArrayElement(failed, 1)));

  common::RequestContext context;
  context.set_locale("de-CH");
  jobjectArray ok =
      Function<Request>("nativeSuggest")(env_, self_, handle(), Bytes(context.SerializeAsString()), Bytes(""));
  ASSERT_NE(nullptr, ok);
  ASSERT_EQ(2, env_->GetArrayLength(ok));
  ::vzd::TarvexSuggestResponseProto suggest;
  const std::string reply = Read(env_->GetObjectArrayElement(ok, 0));
  ASSERT_GE(reply.size(), 4u);
  ASSERT_TRUE(suggest.ParseFromString(reply.substr(4)));
  EXPECT_EQ("de-CH", suggest.suggestion_contents().event_id());
  EXPECT_EQ(nullptr, env_->GetObjectArrayElement(ok, 1));
  // One for the failed search and one for the suggestion: a failing request is asked once and not
  // retried.
  EXPECT_EQ(2, calls_);
}

TEST_F(OfflineSearchJniTest, UnparsableContextsAndRequestsNeverReachTheController) {
  const char* const requests[] = {"nativeSearch", "nativeSuggest", "nativePlaceDetails", "nativeLocationDetails"};
  // Both bytes have the continuation bit set, so the first field tag never ends and no message
  // parses from them.
  const std::string garbage = "\xff\xff";
  for (const char* name : requests) {
    Request* native = Function<Request>(name);
    EXPECT_EQ(nullptr, native(env_, self_, handle(), nullptr, Bytes(""))) << name;
    EXPECT_EQ(nullptr, native(env_, self_, handle(), Bytes(garbage), Bytes(""))) << name;
    EXPECT_EQ(nullptr, native(env_, self_, handle(), Bytes(""), Bytes(garbage))) << name;
    EXPECT_EQ(nullptr, native(env_, self_, handle(), Bytes(""), nullptr)) << name;
    EXPECT_FALSE(env_->ExceptionCheck()) << name;
    // The counterpart with two valid empty messages shows that the nulls above come from the
    // input, not from the native itself.
    EXPECT_NE(nullptr, native(env_, self_, handle(), Bytes(""), Bytes(""))) << name;
  }
  // One call for each of the four natives, from the valid pair; the sixteen bad ones add none.
  EXPECT_EQ(4, calls_);
}

TEST_F(OfflineSearchJniTest, AFailedRegionGivesMinusOneWithTheException) {
  using OnRegionProcessed = jlong(JNIEnv*, jobject, jlong, jbyteArray, jobjectArray);
  jobjectArray ids = env_->NewObjectArray(1, env_->FindClass("[B"), Bytes("missing"));
  EXPECT_EQ(-1, Function<OnRegionProcessed>("nativeOnRegionProcessed")(env_, self_, handle(), Bytes("r"), ids));
  EXPECT_EQ(std::make_pair(2, 3003), TakeException());
}

// The app hands the search handle to the routing natives, which take it as
// their waypoint resolver.
TEST_F(OfflineSearchJniTest, TheHandleIsTheRoutingWaypointResolver) {
  // The implicit conversion moves the pointer to the base's place in the object, while the cast of
  // the handle leaves the address alone. They agree only while that base lies at offset zero, so a
  // reordering of the controller's bases shows up here.
  carmo_vzd_offline::routing::WaypointResolverInterface* resolver = controller_.get();
  EXPECT_EQ(reinterpret_cast<carmo_vzd_offline::routing::WaypointResolverInterface*>(handle()), resolver);
}

}  // namespace
}  // namespace offline
}  // namespace orvane
}  // namespace vzd
}  // namespace carmo
