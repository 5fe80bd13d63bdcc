// Texts of the index terms that the search service looks up in the "tag"
// section.
#ifndef VZD_OFFLINE_SEARCH_INDEX_TERMS_H_
#define VZD_OFFLINE_SEARCH_INDEX_TERMS_H_

#include <string>

namespace carmo_vzd_offline {
namespace search {

// "country:" followed by the code unchanged.
std::string MakeCountryTerm(const std::string& country_code);
// "street_language:" followed by the language unchanged.
std::string MakeStreetLanguageTerm(const std::string& language);
// "sub_premise:after" or "sub_premise:before".
std::string MakeSubPremiseTerm(bool after);

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_INDEX_TERMS_H_
