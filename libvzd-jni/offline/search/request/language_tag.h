// The language and region of a request's language tag.
#ifndef VZD_OFFLINE_SEARCH_REQUEST_LANGUAGE_TAG_H_
#define VZD_OFFLINE_SEARCH_REQUEST_LANGUAGE_TAG_H_

#include <string>

namespace carmo_vzd_offline {
namespace search {

// Accepts two or three letters, optionally followed by "-" or "_", two
// letters and any rest, in any case. The language comes out in lower case
// with the catalog replacements ("nb" is "no"; "zh" is "zh-CN" for the
// regions cn and sg and "zh-TW" otherwise; "pt" is "pt-BR" or "pt-PT" for
// those regions), the region in upper case (empty when the tag has none).
// False, with both outputs empty, for any other tag. Either output may be
// null.
bool ParseLanguageTag(const std::string& tag, std::string* language, std::string* region);

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_REQUEST_LANGUAGE_TAG_H_
