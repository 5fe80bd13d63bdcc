/*
 * Binds the host's document and snapshot helper classes to the engine. A document handle is the
 * address of a heap-allocated shared_ptr that is also listed in a table of live handles; natives
 * that use a document look the handle up there first and work on their own copy of the pointer.
 * The snapshot helpers keep no state: they parse bytes, run one engine function and return a
 * message, a flag or a number. The init functions at the end have to run before any of these
 * natives can be called.
 */
#include "jni/native_document.h"

#include <climits>
#include <iterator>
#include <string>
#include <vector>

#include "engine/scene/data/common/stroke.h"
#include "engine/util/dbg/errors.h"
#include "engine/util/dbg/log.h"
#include "engine/util/proto/serialize.h"
#include "jni/error_scope.h"
#include "jni/jni_helpers.h"
#include "jni/jni_slots.h"
#include "jni/live_handles.h"
#include "proto/document.sx.h"
#include "proto/export.sx.h"
#include "public/document/passthrough_document.h"
#include "public/document/single_user_document.h"
#include "public/document/storage/in_memory_storage.h"
#include "public/document/storage/snapshot_reader.h"
#include "public/document/storage/snapshot_sink.h"
#include "public/fingerprint/fingerprint.h"
#include "public/mutations/mutation_packet.h"

namespace quillora {
namespace orvane {
namespace {

using DocumentHolder = std::shared_ptr<Document>;

constexpr char kDocumentRegistrationHeader[] =
    "com/zentrik/research/vesk/core/jni/NativeDocumentImpl_registration.h";
constexpr char kStaticHelpersRegistrationHeader[] =
    "com/zentrik/research/vesk/core/jni/NativeStaticHelpers_registration.h";
constexpr char kSqliteText[] =
    "We can't figure out how to bundle sqlite without destroying the entire Orvane ecosystem "
    "and taking our careers down with it.";

// The table is created on first use and not deleted, so it is still there for a native that runs
// while static objects are being destroyed at exit.
jni::LiveHandles& DocumentHandles() {
  static jni::LiveHandles* handles = new jni::LiveHandles();
  return *handles;
}

// Weak global references made by the init functions: they outlast the init call but do not keep
// the classes from being unloaded.
jclass g_document_class = nullptr;
jclass g_static_helpers_class = nullptr;

// A refused document: logged with its location and raised in the host; no
// process exit on host input.
jlong Refuse(JNIEnv* env, const std::string& text, const char* function, int line) {
  QN_LOG(kLogCategoryError, "%s", FormatErrorLocation(text, function, __FILE__, line).c_str());
  jni::ThrowRuntimeException(env, text);
  // 0 is no live handle: Free ignores it, and FromHandle refuses it with an exception.
  return 0;
}

// Moves the document into a holder of its own and lists the holder's address. The handle points to
// the shared_ptr and not to the Document, so it may only be cast back to DocumentHolder*. Free
// deletes the holder.
jlong Hold(DocumentHolder document) {
  auto* holder = new DocumentHolder(std::move(document));
  const jlong handle = reinterpret_cast<jlong>(holder);
  DocumentHandles().Add(handle);
  return handle;
}

jlong CreateSingleUser(JNIEnv* env, const proto::CreateDocument& message) {
  // The switch does not depend on this check: UNKNOWN_STORAGE_TYPE has no case of its own and ends
  // in default.
  QN_EXPECT(message.storage_type() != proto::UNKNOWN_STORAGE_TYPE);
  switch (message.storage_type()) {
    case proto::IN_MEMORY: {
      auto storage = std::make_shared<InMemoryStorage>();
      DocumentHolder document;
      if (message.has_snapshot()) {
        QN_LOG(kLogCategoryExport, "Loading new document from snapshot with %d strokes.",
               message.snapshot().element_size());
        document = SingleUserDocument::CreateFromSnapshot(storage, message.snapshot());
      } else {
        document = std::make_shared<SingleUserDocument>(storage);
      }
      return Hold(std::move(document));
    }
    // A storage type that is known but not supported here, so it gets its own text instead of the
    // unknown type message.
    case proto::SQLITE:
      return Refuse(env, kSqliteText, __PRETTY_FUNCTION__, __LINE__);
    default:
      return Refuse(env, "Unknown storage type " + std::to_string(message.storage_type()) + ".",
                    __PRETTY_FUNCTION__, __LINE__);
  }
}

jlong JNICALL CreateDocumentNative(JNIEnv* env, jclass, jbyteArray bytes) {
  jni::NativeErrorScope scope(env);
  proto::CreateDocument message;
  if (!jni::ParseFromJavaByteArray(env, bytes, &message)) {
    jni::ThrowRuntimeException(env, "Failed to parse CreateDocument proto");
    // Bytes that do not parse give -1, while a parsed message that is refused gives 0. Both come
    // with an exception, and neither is a live handle.
    return -1;
  }
  return NativeDocumentImpl::CreateDocument(env, message);
}

// The bytes of a Java array, read in bounded pieces: no copy of the whole.
class JavaArraySource : public SnapshotSource {
 public:
  // The length of a Java array cannot change, so it is read once. A null array counts as empty.
  JavaArraySource(JNIEnv* env, jbyteArray array)
      : env_(env), array_(array), size_(array == nullptr ? 0 : env->GetArrayLength(array)) {}
  int64_t size() const override { return size_; }
  bool Read(int64_t offset, int size, void* out) const override {
    // Returns before the JNI call, which also keeps the null array of an empty source from
    // reaching GetByteArrayRegion.
    if (size == 0) return true;
    env_->GetByteArrayRegion(array_, static_cast<jsize>(offset), size, static_cast<jbyte*>(out));
    // The VM checks the range itself: reading 4 bytes at offset 8 of a 10 byte array raises
    // ArrayIndexOutOfBoundsException. The exception is left pending and the read counts as failed.
    return !env_->ExceptionCheck();
  }

 private:
  JNIEnv* env_;
  jbyteArray array_;
  int64_t size_;
};

// A single-user document in memory, built from the snapshot's bytes one
// bundle at a time.
jlong JNICALL CreateInMemoryDocument(JNIEnv* env, jclass, jbyteArray bytes) {
  jni::NativeErrorScope scope(env);
  // The reader is given this object's address, so it is declared first and thereby outlives the
  // reader.
  const JavaArraySource array(env, bytes);
  SnapshotReader reader;
  if (!reader.Open(&array)) {
    jni::ThrowRuntimeException(env, "Failed to parse Snapshot proto");
    return -1;
  }
  QN_LOG(kLogCategoryExport, "Loading new document from snapshot with %d strokes.",
         reader.element_size());
  return Hold(
      SingleUserDocument::CreateFromSnapshotReader(std::make_shared<InMemoryStorage>(), &reader));
}

void JNICALL Free(JNIEnv* env, jclass, jlong handle) {
  jni::NativeErrorScope scope(env);
  // Freeing 0 does nothing and raises nothing, unlike any other handle that is not live.
  if (handle == 0) return;
  // Looks the handle up and takes it out under one lock, so when the same handle is freed twice
  // only the first call reaches the delete and the second raises.
  if (!DocumentHandles().Remove(handle)) {
    jni::ThrowRuntimeException(env, "Unknown document handle " + std::to_string(handle));
    return;
  }
  // Gives up the host's share only. The document itself goes when the last shared_ptr to it does.
  delete reinterpret_cast<DocumentHolder*>(handle);
}

jboolean JNICALL CanUndo(JNIEnv* env, jclass, jlong handle) {
  jni::NativeErrorScope scope(env);
  DocumentHolder document = NativeDocumentImpl::FromHandle(env, handle);
  // For a handle that is not live this answers false, and the exception recorded by FromHandle is
  // raised when the scope closes.
  return document != nullptr && document->CanUndo() ? JNI_TRUE : JNI_FALSE;
}

jboolean JNICALL CanRedo(JNIEnv* env, jclass, jlong handle) {
  jni::NativeErrorScope scope(env);
  DocumentHolder document = NativeDocumentImpl::FromHandle(env, handle);
  return document != nullptr && document->CanRedo() ? JNI_TRUE : JNI_FALSE;
}

void JNICALL SetUndoEnabled(JNIEnv* env, jclass, jlong handle, jboolean enabled) {
  jni::NativeErrorScope scope(env);
  DocumentHolder document = NativeDocumentImpl::FromHandle(env, handle);
  // Only JNI_TRUE (1) enables undo; any other value disables it.
  if (document != nullptr) document->SetUndoEnabled(enabled == JNI_TRUE);
}

jint JNICALL GetElementCount(JNIEnv* env, jclass, jlong handle) {
  jni::NativeErrorScope scope(env);
  DocumentHolder document = NativeDocumentImpl::FromHandle(env, handle);
  // A count of 0 stands for an empty document or, together with an exception, for a handle that is
  // not live.
  return document == nullptr ? 0 : document->GetElementCount();
}

// A new Java array of the size announced, filled piece by piece.
class JavaArraySink : public SnapshotSink {
 public:
  explicit JavaArraySink(JNIEnv* env) : env_(env) {}
  bool Begin(size_t size) override {
    // Checked before the cast, since a size such as 2147483648 does not fit a jsize.
    if (size > static_cast<size_t>(INT_MAX)) return false;
    array_ = env_->NewByteArray(static_cast<jsize>(size));
    size_ = size;
    return array_ != nullptr;
  }
  void Append(const void* data, size_t size) override {
    // filled_ never exceeds size_, so the subtraction cannot wrap, whereas filled_ + size could.
    // With 10 bytes announced and 8 filled, 3 more are refused because 3 > 2. The flag is not
    // reset, so Filled then gives null even if later pieces fit.
    if (size > size_ - filled_) {
      overflowed_ = true;
      return;
    }
    env_->SetByteArrayRegion(array_, static_cast<jsize>(filled_), static_cast<jsize>(size),
                             static_cast<const jbyte*>(data));
    filled_ += size;
  }
  // The array, when it holds exactly what was announced.
  jbyteArray Filled() const { return !overflowed_ && filled_ == size_ ? array_ : nullptr; }

 private:
  JNIEnv* env_;
  jbyteArray array_ = nullptr;
  size_t size_ = 0;
  size_t filled_ = 0;
  bool overflowed_ = false;
};

jbyteArray JNICALL GetSnapshot(JNIEnv* env, jclass, jlong handle) {
  jni::NativeErrorScope scope(env);
  DocumentHolder document = NativeDocumentImpl::FromHandle(env, handle);
  // The exception is recorded already, so an unknown handle returns to the host and does not reach
  // the process exit below.
  if (document == nullptr) return nullptr;
  // The bytes written once, straight from the document into the array.
  JavaArraySink sink(env);
  // Null covers both ways to fail: the document reports an error, or the number of bytes written
  // differs from the number announced, such as 9 of 10.
  jbyteArray array =
      document->WriteSnapshotBytes(false, &sink) ? sink.Filled() : nullptr;
  if (array == nullptr) {
    // As a snapshot that cannot be serialized: the host cannot go on without it.
    QN_LOG(kLogCategoryError, "Failed to serialize proto");
    jni::ExitProcess(-1);
  }
  return array;
}

// A snapshot native's result; unlike a document snapshot, a failure raises
// instead of ending the process.
jbyteArray ToByteArray(JNIEnv* env, const zentrik::serix::MessageLite& message) {
  jbyteArray array = jni::SerializeToNewByteArray(env, message);
  // SnapshotToMessage still has its scope open here, so the text is recorded and raised once the
  // native is done.
  if (array == nullptr) jni::ThrowRuntimeException(env, "Failed to serialize proto to JByteArray");
  return array;
}

bool ParseSnapshot(JNIEnv* env, jbyteArray bytes, proto::Snapshot* snapshot) {
  if (jni::ParseFromJavaByteArray(env, bytes, snapshot)) return true;
  jni::ThrowRuntimeException(env, "Failed to parse Snapshot proto");
  return false;
}

// Turns each element into a text box or, failing that, a stroke outline. An element that is
// neither is skipped and does not fail the export; only an unreadable matrix does.
bool ExportVectorElements(const proto::Snapshot& snapshot, proto::VectorElements* out) {
  int count = 0;
  for (const proto::ElementBundle& bundle : snapshot.element()) {
    glm::mat4 matrix(1.0f);
    // Elements added before this point stay in out, so a caller has to discard it on false, as
    // SnapshotToMessage does.
    if (!util::ReadFromProto(bundle, &matrix)) return false;
    proto::TextBox box;
    proto::StrokeOutline outline;
    if (ExportTextBox(bundle, matrix, &box)) {
      *out->add_element()->mutable_text_box() = box;
      ++count;
    } else if (ExportStrokeOutline(bundle, matrix, &outline)) {
      *out->add_element()->mutable_stroke_outline() = outline;
      ++count;
    }
  }
  // An empty page is a valid result: it is logged, and the host gets a message without elements.
  if (count == 0) {
    QN_LOG(kLogCategoryExport, "Zero exported elements found - empty page converted.");
  }
  return true;
}

// A snapshot native with a message result: null after a host exception when
// the bytes do not parse or `make` refuses (raising `refusal`).
template <typename Result, typename Make>
jbyteArray SnapshotToMessage(JNIEnv* env, jbyteArray bytes, const char* refusal, Make make) {
  // Opened here on behalf of the natives that call this template, which open none themselves. It
  // covers the parse, the engine call and the serialization.
  jni::NativeErrorScope scope(env);
  proto::Snapshot snapshot;
  if (!ParseSnapshot(env, bytes, &snapshot)) return nullptr;
  Result result;
  // make takes the parsed snapshot and a pointer to an empty Result and returns false to refuse.
  // Whatever it wrote by then is dropped.
  if (!make(snapshot, &result)) {
    jni::ThrowRuntimeException(env, refusal);
    return nullptr;
  }
  return ToByteArray(env, result);
}

jbyteArray JNICALL ToVectorElements(JNIEnv* env, jclass, jbyteArray bytes) {
  // Only Result is named; the type of make is deduced from the function passed.
  return SnapshotToMessage<proto::VectorElements>(env, bytes, "Failed to export scene.",
                                                  ExportVectorElements);
}

jbyteArray JNICALL ExtractMutationPacketNative(JNIEnv* env, jclass, jbyteArray bytes) {
  return SnapshotToMessage<proto::MutationPacket>(env, bytes, "Failed to extract mutation packet.",
                                                  ExtractMutationPacket);
}

jbyteArray JNICALL ClearPendingMutationsNative(JNIEnv* env, jclass, jbyteArray bytes) {
  return SnapshotToMessage<proto::Snapshot>(env, bytes, "Failed to clear pending mutations.",
                                            ClearPendingMutations);
}

jboolean JNICALL SnapshotHasPendingMutations(JNIEnv* env, jclass, jbyteArray bytes) {
  jni::NativeErrorScope scope(env);
  proto::Snapshot snapshot;
  if (!ParseSnapshot(env, bytes, &snapshot)) return JNI_FALSE;
  // The snapshot's undo actions are what counts as pending here, so one entry is enough. Bytes
  // that do not parse also give false, but with an exception.
  return snapshot.undo_action_size() != 0 ? JNI_TRUE : JNI_FALSE;
}

jlong JNICALL CalculateFingerprintNative(JNIEnv* env, jclass, jbyteArray bytes) {
  jni::NativeErrorScope scope(env);
  // Straight from the bytes: refused exactly as their parse would be.
  uint64_t fingerprint = 0;
  bool parsed = false;
  {
    // The inner block releases the Java elements before an error is recorded. The cast to int
    // loses nothing, as a Java array's length is a jint.
    const jni::ScopedByteArray array(env, bytes);
    parsed = CalculateFingerprintOfBytes(array.data(), static_cast<int>(array.size()),
                                         &fingerprint);
  }
  if (!parsed) {
    jni::ThrowRuntimeException(env, "Failed to parse Snapshot proto");
    return -1;
  }
  // The 64 bits are kept as they are, so a large fingerprint shows up negative in Java. One with
  // all bits set equals the -1 of a failed parse; the exception tells them apart.
  return static_cast<jlong>(fingerprint);
}

const JNINativeMethod kDocumentMethods[] = {
    jni::NativeMethod("nativeCreateDocument", "([B)J", CreateDocumentNative),
    jni::NativeMethod("nativeCreateInMemoryDocument", "([B)J", CreateInMemoryDocument),
    jni::NativeMethod("nativeFree", "(J)V", Free),
    jni::NativeMethod("nativeCanUndo", "(J)Z", CanUndo),
    jni::NativeMethod("nativeCanRedo", "(J)Z", CanRedo),
    jni::NativeMethod("nativeSetUndoEnabled", "(JZ)V", SetUndoEnabled),
    jni::NativeMethod("nativeGetElementCount", "(J)I", GetElementCount),
    jni::NativeMethod("nativeGetSnapshot", "(J)[B", GetSnapshot),
};

// The signatures follow the same scheme: ([B)[B takes a byte array and returns one. The functions
// take a jclass second, as natives of static Java methods do.
const JNINativeMethod kStaticHelpersMethods[] = {
    jni::NativeMethod("nativeToVectorElements", "([B)[B", ToVectorElements),
    jni::NativeMethod("nativeExtractMutationPacket", "([B)[B", ExtractMutationPacketNative),
    jni::NativeMethod("nativeSnapshotHasPendingMutations", "([B)Z", SnapshotHasPendingMutations),
    jni::NativeMethod("nativeClearPendingMutations", "([B)[B", ClearPendingMutationsNative),
    jni::NativeMethod("nativeCalculateFingerprint", "([B)J", CalculateFingerprintNative),
};

}  // namespace

// Chooses by document type first; the storage type matters only for SINGLE_USER. The result is a
// live handle, or 0 with an exception for a type that is not handled.
jlong NativeDocumentImpl::CreateDocument(JNIEnv* env, const proto::CreateDocument& message) {
  switch (message.document_type()) {
    case proto::SINGLE_USER:
      return CreateSingleUser(env, message);
    case proto::PASSTHROUGH: {
      // The same steps as in Hold: the holder is allocated, its address listed, and the address
      // returned.
      auto* holder = new DocumentHolder(std::make_shared<PassthroughDocument>());
      const jlong handle = reinterpret_cast<jlong>(holder);
      DocumentHandles().Add(handle);
      return handle;
    }
    default:
      return Refuse(env, "Unknown document type " + std::to_string(message.document_type()) + ".",
                    __PRETTY_FUNCTION__, __LINE__);
  }
}

std::shared_ptr<Document> NativeDocumentImpl::FromHandle(JNIEnv* env, jlong handle) {
  // The lookup comes before the cast, so a number the table does not list is never followed as an
  // address.
  if (!DocumentHandles().Contains(handle)) {
    jni::ThrowRuntimeException(env, "Unknown document handle " + std::to_string(handle));
    return nullptr;
  }
  // Returns a copy of the shared_ptr, which keeps the document alive for the caller even if the
  // holder is deleted afterwards.
  return *reinterpret_cast<DocumentHolder*>(handle);
}

// The clazz argument is a local reference that ends with the init call, so a weak global one is
// kept. False means that the natives were not registered.
bool InitNativeDocumentClass(JNIEnv* env, jclass clazz) {
  g_document_class = static_cast<jclass>(env->NewWeakGlobalRef(clazz));
  return jni::RegisterClassNatives(env, clazz, kDocumentMethods, std::size(kDocumentMethods),
                                   kDocumentRegistrationHeader);
}

bool InitNativeStaticHelpersClass(JNIEnv* env, jclass clazz) {
  g_static_helpers_class = static_cast<jclass>(env->NewWeakGlobalRef(clazz));
  if (!jni::RegisterClassNatives(env, clazz, kStaticHelpersMethods,
                                 std::size(kStaticHelpersMethods),
                                 kStaticHelpersRegistrationHeader)) {
    return false;
  }
  // A missing method gives null and leaves a NoSuchMethodError pending for the host.
  jmethodID method =
      env->GetStaticMethodID(clazz, "throwRuntimeException", "(Ljava/lang/String;)V");
  if (method == nullptr) return false;
  // Set last, once both values are known to be good. Until then RaiseRuntimeException finds empty
  // slots and throws java.lang.RuntimeException directly.
  jni::SetRuntimeExceptionThrower(g_static_helpers_class, method);
  return true;
}

}  // namespace orvane
}  // namespace quillora

// Exported under its full Java name because the VM has to find it before any table is registered;
// the class's other natives are bound by the call inside.
extern "C" JNIEXPORT jboolean JNICALL
Java_com_zentrik_research_vesk_core_jni_NativeDocumentImpl_nativeInitClass(JNIEnv* env,
                                                                           jclass clazz) {
  return quillora::orvane::InitNativeDocumentClass(env, clazz) ? JNI_TRUE : JNI_FALSE;
}

// Found by name in the same way. Besides binding the snapshot helpers, it provides the route by
// which native errors are raised in the host.
extern "C" JNIEXPORT jboolean JNICALL
Java_com_zentrik_research_vesk_core_jni_NativeStaticHelpers_nativeInitClass(JNIEnv* env,
                                                                            jclass clazz) {
  return quillora::orvane::InitNativeStaticHelpersClass(env, clazz) ? JNI_TRUE : JNI_FALSE;
}
