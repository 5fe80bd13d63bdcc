// Document handles for the host: the natives of NativeDocumentImpl and the
// snapshot natives of NativeStaticHelpers. A document handle is the address of
// a heap-held shared pointer to the document; the engine natives read it.
#ifndef JNI_NATIVE_DOCUMENT_H_
#define JNI_NATIVE_DOCUMENT_H_

#include <jni.h>

#include <memory>

#include "proto/qengine.sx.h"
#include "public/document/document.h"

namespace quillora {
namespace orvane {

class NativeDocumentImpl {
 public:
  // A new handle, or 0 after a host exception when the document or storage
  // type is not supported.
  static jlong CreateDocument(JNIEnv* env, const proto::CreateDocument& message);

  // The document of a live handle; null after a host exception otherwise.
  static std::shared_ptr<Document> FromHandle(JNIEnv* env, jlong handle);
};

bool InitNativeDocumentClass(JNIEnv* env, jclass clazz);
bool InitNativeStaticHelpersClass(JNIEnv* env, jclass clazz);

}  // namespace orvane
}  // namespace quillora

#endif  // JNI_NATIVE_DOCUMENT_H_
