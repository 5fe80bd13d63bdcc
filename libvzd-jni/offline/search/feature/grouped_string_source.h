// String sources over the stored strings of a feature-source tile: strings
// packed in compressed groups, located through a footer at the end of the
// data (N cumulative string counts, N + 1 group offsets, then N, all 32-bit
// little-endian words).
//
// The grouped form starts with a header that tells whether the strings of a
// group are a plain list or coded by a string format, optionally behind a
// skip header. The legacy form has no header that is read, plain lists
// only, its footer in the clear and every group encrypted.
#ifndef VZD_OFFLINE_SEARCH_FEATURE_GROUPED_STRING_SOURCE_H_
#define VZD_OFFLINE_SEARCH_FEATURE_GROUPED_STRING_SOURCE_H_

#include <memory>

#include "offline/common/encryption/key_record.h"
#include "offline/common/io/reader.h"
#include "offline/common/statusor.h"
#include "offline/search/feature/string_source.h"
#include "offline/search/transcode/transcode.h"
#include "wireless/qestral/proto/search_index_encodings.sx.h"

namespace carmo_vzd_offline {
namespace search {

// Reads the header and the footer of `reader`'s data. A footer whose counts
// or offsets decrease, or whose groups reach into it, is code 2.
common::StatusOr<std::unique_ptr<StringSource>> MakeGroupedStringSource(
    const StringSourceProto_Grouped& grouped, std::unique_ptr<common::Reader> reader);

// Reads the footer in the clear and every group through a reader that
// decrypts with `key`.
common::StatusOr<std::unique_ptr<StringSource>> MakeLegacyGroupedStringSource(
    const StringSourceProto_Grouped& grouped, const common::KeyRecord& key,
    std::unique_ptr<common::Reader> reader);

// The string source of a tile from its descriptor: the grouped form is
// needed; without a key record the grouped source, with one (non-empty key,
// non-zero type) the legacy source; with a cache, that source behind it.
common::StatusOr<std::unique_ptr<StringSource>> MakeTileStringSource(
    const StringSourceProto& descriptor, const common::KeyRecord* key_record,
    std::unique_ptr<common::Reader> reader, StringSourceCache* cache);

// The decoder of a grouped header's coded strings, null for plain lists.
common::StatusOr<std::unique_ptr<transcode::StringDecoder>> MakeGroupStringDecoder(
    const GroupedStringSourceHeaderProto& header);

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_FEATURE_GROUPED_STRING_SOURCE_H_
