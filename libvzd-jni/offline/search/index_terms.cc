/*
 * Prefixes the caller's value with its term kind, without folding case or rejecting an empty
 * value: an empty country gives "country:".
 */
#include "offline/search/index_terms.h"

namespace carmo_vzd_offline {
namespace search {

std::string MakeCountryTerm(const std::string& country_code) { return "country:" + country_code; }

std::string MakeStreetLanguageTerm(const std::string& language) {
  return "street_language:" + language;
}

std::string MakeSubPremiseTerm(bool after) {
  return after ? "sub_premise:after" : "sub_premise:before";
}

}  // namespace search
}  // namespace carmo_vzd_offline
