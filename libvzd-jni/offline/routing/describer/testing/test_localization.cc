/*
 * Serves messages from a map and resources from an in-memory table. AddCatalog compresses records
 * with GzipMember and stores them through AddRaw, which rebuilds the table that LoadResource
 * searches. That table points into the stored strings, so the two must change together.
 */
#include "offline/routing/describer/testing/test_localization.h"

#include <stdlib.h>
#include <zlib.h>

#include "i18n/identifiers/languagecodeconverter.h"

namespace wendric {

FakeLocalization::FakeLocalization(const std::string& language,
                                   const std::map<int32_t, std::string>& messages)
    : language_(language),
      messages_(messages),
      code_(&i18n_identifiers::LanguageCodeConverter::GetInstance().FromOtherFolded(language,
                                                                                    false)) {}

// Any nonzero skip bypasses the map, even when it holds the id.
const char* FakeLocalization::GetMessageOrDefault(int32_t skip, int32_t id,
                                                  const char* default_text) {
  return skip != 0 ? default_text : GetMessage(id, default_text);
}

// A found text points into the map's own string, so it must not be used after this object is gone.
const char* FakeLocalization::GetMessage(int32_t id, const char* default_text) {
  auto it = messages_.find(id);
  return it == messages_.end() ? default_text : it->second.c_str();
}

}  // namespace wendric

namespace carmo_vzd_offline {
namespace common {

std::string GzipMember(const std::string& bytes) {
  z_stream z = {};
  // 31: a gzip wrapper; zlib's header has modification time 0.
  if (deflateInit2(&z, 9, Z_DEFLATED, 31, 9, Z_DEFAULT_STRATEGY) != Z_OK) abort();
  // Room for the whole output lets a single deflate call with Z_FINISH end the stream; any other
  // result aborts below.
  std::string out(deflateBound(&z, bytes.size()) + 32, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.avail_in = static_cast<uInt>(bytes.size());
  z.next_out = reinterpret_cast<Bytef*>(&out[0]);
  z.avail_out = static_cast<uInt>(out.size());
  if (deflate(&z, Z_FINISH) != Z_STREAM_END) abort();
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

void TestResourceLoader::AddRaw(const std::string& name, const std::string& stored) {
  stored_[name] = stored;
  // Rebuilt in full because replacing a stored string can move its bytes; walking the map yields
  // the entries in name order.
  table_.clear();
  for (const auto& entry : stored_) {
    table_.push_back(BuiltInResource{entry.first.c_str(),
                                     reinterpret_cast<const uint8_t*>(entry.second.data()),
                                     entry.second.size(),
                                     {}});
  }
}

Status TestResourceLoader::LoadResource(const std::string& name, std::string* contents) {
  // Recorded before the lookup, so names that fail to load are listed too.
  loaded.push_back(name);
  return LoadResourceFromTable(table_.data(), table_.size(), name, contents);
}

}  // namespace common
}  // namespace carmo_vzd_offline
