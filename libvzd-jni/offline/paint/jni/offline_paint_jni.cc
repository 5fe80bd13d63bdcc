// Natives of the Java class OfflinePerAccountPaintControllerImpl: one tile
// store per account behind a long handle (the client's address, 0 for none).
// Every native but nativeInitClass and nativeInitPaint reports a zero handle
// through NativeHelper.onNotInitialized and returns a neutral value; errors
// reach Java as the registered exception, among them (code 2) a list of keys
// beyond the budget of the byte[][] conversion.
#include <jni.h>

#include <memory>
#include <string>
#include <vector>

#include "base/logging.h"
#include "offline/common/io/file_manager.h"
#include "offline/paint/offline_paint_client.h"
#include "util/jni/jni_conversions.h"
#include "util/jni/jni_proto.h"
#include "util/jni/jni_status.h"
#include "util/jni/native_helper.h"

namespace {

namespace common = carmo_vzd_offline::common;
namespace jni = carmo::vzd::orvane::jni;
using carmo::vzd::orvane::offline::ThrowIfError;
using carmo_vzd_offline::paint::FetchTileRequest;
using carmo_vzd_offline::paint::OfflinePaintClient;
using jni::HandleOrReport;
using jni::Native;

constexpr char kJniPath[] = "offline/backends/OfflinePerAccountPaintControllerImpl_jni";

jweak g_class = nullptr;

jlong NativeInitPaint(JNIEnv* env, jobject, jstring dir_a, jstring dir_b) {
  const std::string a = jni::JavaStringToString(env, dir_a);
  const std::string b = jni::JavaStringToString(env, dir_b);
  if (a.empty() || b.empty()) return 0;
  auto client = new OfflinePaintClient(std::make_unique<common::PosixFileManager>(a),
                                       std::make_unique<common::PosixFileManager>(b),
                                       common::DefaultSyscalls(), OfflinePaintClient::kTileCacheUnits,
                                       OfflinePaintClient::kNeighbourBudget);
  return reinterpret_cast<jlong>(client);
}

void NativeDestroyPaint(JNIEnv* env, jobject self, jlong handle) {
  delete HandleOrReport<OfflinePaintClient>(env, self, handle);
}

void NativeProcessResourceFile(JNIEnv* env, jobject self, jlong handle, jbyteArray resource_key,
                               jstring path, jbyteArray key, jbyteArray verification) {
  auto* client = HandleOrReport<OfflinePaintClient>(env, self, handle);
  if (client == nullptr) return;
  ThrowIfError(env, client->ProcessResourceFile(jni::JavaByteArrayToString(env, resource_key),
                                                jni::JavaStringToString(env, path),
                                                jni::JavaByteArrayToString(env, key),
                                                jni::JavaByteArrayToString(env, verification)));
}

jlong NativeOnRegionProcessed(JNIEnv* env, jobject self, jlong handle, jbyteArray region_id,
                              jobjectArray keys) {
  auto* client = HandleOrReport<OfflinePaintClient>(env, self, handle);
  if (client == nullptr) return -1;
  std::vector<std::string> resource_keys;
  if (!jni::ByteStringsWithinBudget(env, keys, &resource_keys)) {
    ThrowIfError(env, common::Status(common::kUnknown, 0));
    return -1;
  }
  common::StatusOr<int64_t> bytes =
      client->OnRegionProcessed(jni::JavaByteArrayToString(env, region_id), resource_keys);
  if (ThrowIfError(env, bytes.status())) return -1;
  return *bytes;
}

void NativeDeleteRegion(JNIEnv* env, jobject self, jlong handle, jbyteArray region_id) {
  auto* client = HandleOrReport<OfflinePaintClient>(env, self, handle);
  if (client == nullptr) return;
  ThrowIfError(env, client->DeleteRegion(jni::JavaByteArrayToString(env, region_id)));
}

void NativeDeleteResources(JNIEnv* env, jobject self, jlong handle, jobjectArray keys) {
  auto* client = HandleOrReport<OfflinePaintClient>(env, self, handle);
  if (client == nullptr) return;
  std::vector<std::string> resource_keys;
  if (!jni::ByteStringsWithinBudget(env, keys, &resource_keys)) {
    ThrowIfError(env, common::Status(common::kUnknown, 0));
    return;
  }
  ThrowIfError(env, client->DeleteResources(resource_keys));
}

void NativeTransactionBegin(JNIEnv* env, jobject self, jlong handle) {
  auto* client = HandleOrReport<OfflinePaintClient>(env, self, handle);
  if (client == nullptr) return;
  ThrowIfError(env, client->TransactionBegin());
}

void NativeTransactionCommit(JNIEnv* env, jobject self, jlong handle) {
  auto* client = HandleOrReport<OfflinePaintClient>(env, self, handle);
  if (client == nullptr) return;
  ThrowIfError(env, client->TransactionCommit());
}

void NativeDeleteAllData(JNIEnv* env, jobject self, jlong handle) {
  auto* client = HandleOrReport<OfflinePaintClient>(env, self, handle);
  if (client == nullptr) return;
  ThrowIfError(env, client->DeleteAllData());
}

jbyteArray NativeFetchTile(JNIEnv* env, jobject self, jlong handle, jbyteArray request_bytes) {
  auto* client = HandleOrReport<OfflinePaintClient>(env, self, handle);
  if (client == nullptr) return nullptr;
  FetchTileRequest request;
  // Unparsable, and without a coordinate: nothing to serve.
  if (!jni::ParseProtoFromJavaBytes(env, request_bytes, &request) ||
      request.coordinates_size() == 0) {
    ThrowIfError(env, common::Status(common::kUnknown, 0));
    return nullptr;
  }
  common::StatusOr<std::unique_ptr<std::string>> tile = client->FetchTile(request.coordinates(0));
  if (ThrowIfError(env, tile.status()) || *tile == nullptr) return nullptr;
  return jni::StringToJavaBytes(env, **tile);
}

jbyteArray NativeFetchResource(JNIEnv* env, jobject self, jlong handle, jstring name,
                               jstring type) {
  auto* client = HandleOrReport<OfflinePaintClient>(env, self, handle);
  if (client == nullptr) return nullptr;
  common::StatusOr<std::string> resource = client->archive_database()->FetchResource(
      jni::JavaStringToString(env, name), jni::JavaStringToString(env, type));
  if (!resource.ok()) {
    if (resource.status().code() != common::kNotFound) ThrowIfError(env, resource.status());
    return nullptr;
  }
  return jni::StringToJavaBytes(env, *resource);
}

jboolean NativeHasResource(JNIEnv* env, jobject self, jlong handle, jstring name, jstring type) {
  auto* client = HandleOrReport<OfflinePaintClient>(env, self, handle);
  if (client == nullptr) return JNI_FALSE;
  common::StatusOr<bool> held = client->archive_database()->HasResource(
      jni::JavaStringToString(env, name), jni::JavaStringToString(env, type));
  if (ThrowIfError(env, held.status())) return JNI_FALSE;
  return *held ? JNI_TRUE : JNI_FALSE;
}

}  // namespace

extern "C" JNIEXPORT jboolean JNICALL
Java_com_zentrik_orvane_apps_vzd_offline_backends_OfflinePerAccountPaintControllerImpl_nativeInitClass(
    JNIEnv* env, jclass clazz) {
  const JNINativeMethod methods[] = {
      Native("nativeInitPaint", "(Ljava/lang/String;Ljava/lang/String;)J", &NativeInitPaint),
      Native("nativeDestroyPaint", "(J)V", &NativeDestroyPaint),
      Native("nativeProcessResourceFile", "(J[BLjava/lang/String;[B[B)V",
             &NativeProcessResourceFile),
      Native("nativeOnRegionProcessed", "(J[B[[B)J", &NativeOnRegionProcessed),
      Native("nativeDeleteRegion", "(J[B)V", &NativeDeleteRegion),
      Native("nativeDeleteResources", "(J[[B)V", &NativeDeleteResources),
      Native("nativeTransactionBegin", "(J)V", &NativeTransactionBegin),
      Native("nativeTransactionCommit", "(J)V", &NativeTransactionCommit),
      Native("nativeDeleteAllData", "(J)V", &NativeDeleteAllData),
      Native("nativeFetchTile", "(J[B)[B", &NativeFetchTile),
      Native("nativeFetchResource", "(JLjava/lang/String;Ljava/lang/String;)[B",
             &NativeFetchResource),
      Native("nativeHasResource", "(JLjava/lang/String;Ljava/lang/String;)Z", &NativeHasResource),
  };
  if (!jni::RegisterClassNatives(env, clazz, &g_class, methods)) {
    LOG(ERROR) << kJniPath << ": cannot register natives";
    return JNI_FALSE;
  }
  return JNI_TRUE;
}
