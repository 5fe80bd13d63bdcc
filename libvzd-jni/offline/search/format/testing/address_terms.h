// Test-only: stored address components, the features they name and the
// query terms bound to them.
#ifndef VZD_OFFLINE_SEARCH_FORMAT_TESTING_ADDRESS_TERMS_H_
#define VZD_OFFLINE_SEARCH_FORMAT_TESTING_ADDRESS_TERMS_H_

#include <stdint.h>

#include <cctype>
#include <string>
#include <utility>

#include "offline/search/feature/address_decoder.h"
#include "offline/search/query/assignment.h"
#include "offline/search/query/testing/fake_features.h"

namespace carmo_vzd_offline {
namespace search {

// A feature with one name, indexed in lower case as name number 0.
inline FakeFeature* AddNamedFeature(FakeFeatureSource* features, DocId doc_id, int64_t fprint, uint32_t type,
                                    const std::string& name, const std::string& language) {
  FakeFeature* feature = features->Add(doc_id);
  feature->fprint = fprint;
  feature->type = type;
  feature->original_names = {{name, language}};
  std::string index_name = name;
  // The cast matters where char is signed: a byte of a multi-byte letter would otherwise reach
  // tolower as a negative number, which it does not accept.
  for (char& c : index_name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // original_names keeps the spelling given and only the index key is folded: "Main St" stays as
  // it is there and is keyed "main st" here, pointing at entry 0, the one name.
  feature->name_numbers = {{index_name, {0}}};
  return feature;
}

inline AddressTerm Lit(std::string text, uint32_t type_code, bool show_unmatched) {
  AddressTerm::Literal literal;
  literal.text = std::move(text);
  literal.kind = type_code;
  literal.level = 5;
  literal.flag_b = show_unmatched;
  // The tag and the payload are set side by side and must agree; the same holds for the helpers
  // below.
  return AddressTerm{AddressTerm::kLiteral, decltype(AddressTerm::value)(literal)};
}
inline AddressTerm Ref(DocId doc_id, bool show_unmatched) {
  AddressTerm::Reference reference;
  reference.doc_id = doc_id;
  reference.flag_b = show_unmatched;
  return AddressTerm{AddressTerm::kReference, decltype(AddressTerm::value)(reference)};
}
inline AddressTerm Sep(std::string text, int32_t precedence) {
  return AddressTerm{AddressTerm::kSeparator, decltype(AddressTerm::value)(AddressTerm::Separator{text, precedence})};
}
inline AddressTerm Break(int32_t importance) {
  // Breaks made here differ only in importance; the ", " and the 1 are fixed.
  return AddressTerm{AddressTerm::kNewLine, decltype(AddressTerm::value)(AddressTerm::NewLine{importance, ", ", 1})};
}
inline AddressTerm HouseNumber() {
  return AddressTerm{AddressTerm::kRange, decltype(AddressTerm::value)(AddressTerm::Range{true})};
}

inline AssignmentTerm DocMatch(DocId doc_id, std::string name, bool prefix = false) {
  DocTerm doc;
  doc.doc_id = doc_id;
  // Taken as given, not folded: to equal an index key made by AddNamedFeature, name must be passed
  // in lower case.
  doc.name = std::move(name);
  doc.prefix = prefix;
  return AssignmentTerm::Doc(doc);
}
inline AssignmentTerm RangeMatchOn(DocId doc_id) {
  RangeTerm range;
  range.doc_id = doc_id;
  // Fixed, so terms made here differ only in doc_id.
  range.number = 12;
  return AssignmentTerm::Range(range);
}

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_FORMAT_TESTING_ADDRESS_TERMS_H_
