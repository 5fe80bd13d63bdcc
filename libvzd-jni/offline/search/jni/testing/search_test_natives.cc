// Natives of the Java test class SearchTestNatives: downloaded search
// resources written as files for the offline search natives to process.
// Every result crosses as bytes: nothing of this library reaches the other.
#include <jni.h>

#include <memory>
#include <string>
#include <vector>

#include "offline/search/data/offline_search_data_processor.h"
#include "offline/search/data/testing/search_resources.h"
#include "offline/search/feature/testing/region_fixture.h"
#include "offline/search/service/testing/stored_region.h"
#include "util/jni/jni_conversions.h"

namespace jni = carmo::vzd::orvane::jni;
namespace search = carmo_vzd_offline::search;
using carmo_vzd_offline::common::Status;

namespace {

struct Written {
  std::string id;
  search::data_testing::Download download;
};

Written Write(const std::string& dir, const std::string& id, int32_t kind, int64_t shard_value,
              const std::string& payload) {
  return {id, search::data_testing::WriteDownload(
                  dir, id, search::data_testing::SearchHeader(kind, search::kSupportedFormatVersion, shard_value),
                  payload)};
}

// The fixture's resources as StoredRegion keeps them, each written as a download.
Status WriteRegion(const std::string& dir, std::vector<Written>* out) {
  VZD_ASSIGN_OR_RETURN(std::unique_ptr<search::RegionFixture> fixture, search::RegionFixture::Create());
  VZD_ASSIGN_OR_RETURN(std::vector<search::RegionResource> resources, search::RegionResources(*fixture));
  for (const search::RegionResource& r : resources) {
    out->push_back(Write(dir, r.id, r.kind, r.shard + 1, r.payload));
  }
  return Status();
}

// {id, path, verification} of each download, one after the other.
jobjectArray Triples(JNIEnv* env, const std::vector<Written>& written) {
  jclass bytes_class = env->FindClass("[B");
  jobjectArray out = env->NewObjectArray(static_cast<jsize>(3 * written.size()), bytes_class, nullptr);
  env->DeleteLocalRef(bytes_class);
  if (out == nullptr) return nullptr;
  jsize at = 0;
  for (const Written& w : written) {
    for (const std::string* s : {&w.id, &w.download.path, &w.download.verification}) {
      jbyteArray element = jni::StringToJavaBytes(env, *s);
      if (element == nullptr) return nullptr;
      env->SetObjectArrayElement(out, at++, element);
      env->DeleteLocalRef(element);
    }
  }
  return out;
}

}  // namespace

extern "C" JNIEXPORT jobjectArray JNICALL
Java_com_zentrik_orvane_apps_vzd_offline_backends_SearchTestNatives_writeShardDownload(
    JNIEnv* env, jclass, jstring dir, jstring id) {
  const std::string name = jni::JavaStringToString(env, id);
  return Triples(env, {Write(jni::JavaStringToString(env, dir), name, search::kShardDescriptorResource, 1,
                             "shard " + name)});
}

extern "C" JNIEXPORT jobjectArray JNICALL
Java_com_zentrik_orvane_apps_vzd_offline_backends_SearchTestNatives_writeRegionDownloads(
    JNIEnv* env, jclass, jstring dir) {
  std::vector<Written> written;
  if (!WriteRegion(jni::JavaStringToString(env, dir), &written).ok()) return nullptr;
  return Triples(env, written);
}
