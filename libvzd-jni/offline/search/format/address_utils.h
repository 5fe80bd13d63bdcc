// Turns a stored address template and the query match that found its feature
// into display lines: picks the address that fits the match, decides which
// components show, resolves references into names, drops the user's own
// country and lays the pieces out in at most N lines.
#ifndef VZD_OFFLINE_SEARCH_FORMAT_ADDRESS_UTILS_H_
#define VZD_OFFLINE_SEARCH_FORMAT_ADDRESS_UTILS_H_

#include <stdint.h>

#include <string>
#include <vector>

#include "offline/common/statusor.h"
#include "offline/search/feature/address_decoder.h"
#include "offline/search/feature/feature.h"
#include "offline/search/format/term_formatter.h"
#include "offline/search/query/assignment.h"

namespace carmo_vzd_offline {
namespace search {

// An address component with the query term it is bound to (none: null).
struct ResolvedComponent {
  AddressTerm component;
  const AssignmentTerm* bound_term = nullptr;
};

struct ResolvedAddressLiteral {
  std::string text;
  std::string language;
  uint32_t type_code = 0;
  uint32_t secondary_class = 0;
  bool keep_apart = false;
  bool matched = false;
  bool fully_matched = false;
  uint64_t feature_id = 0;  // 0: none

  bool operator==(const ResolvedAddressLiteral& o) const {
    return text == o.text && language == o.language && type_code == o.type_code &&
           secondary_class == o.secondary_class && keep_apart == o.keep_apart && matched == o.matched &&
           fully_matched == o.fully_matched && feature_id == o.feature_id;
  }
};

using ResolvedAddressTerm = VisitableOneOf<ResolvedAddressLiteral, AddressTerm::Separator, AddressTerm::NewLine>;
using AddressLine = std::vector<VisitableOneOf<ResolvedAddressLiteral, AddressTerm::Separator>>;

struct ResolvedLiterals {
  std::vector<ResolvedAddressTerm> terms;
  // The country of the address when exactly one country feature names it.
  std::string country_code;
};

// Failures are code 2, except the feature source's own, passed on unchanged.
class AddressUtils {
 public:
  virtual ~AddressUtils() = default;
  // The first address naming the most features of the match; -1 for none.
  virtual int32_t PickAddress(const std::vector<DecodedAddress>& addresses, const Assignment& assignment) const = 0;
  // `assignment` may be null (a place shown without a query).
  virtual common::StatusOr<std::vector<ResolvedComponent>> ResolveComponents(const DecodedAddress& address,
                                                                             const Assignment* assignment) const = 0;
  // `for_place` is false for suggestions, which show the matching alias of a name.
  virtual common::StatusOr<ResolvedLiterals> ResolveLiterals(const std::vector<ResolvedComponent>& components,
                                                             const Assignment* assignment, FeatureSource* features,
                                                             bool for_place) const = 0;
  virtual common::StatusOr<std::vector<AddressLine>> CondenseSeparators(const std::vector<ResolvedAddressTerm>& terms,
                                                                        int32_t max_lines,
                                                                        const std::string& language_tag) const = 0;
  virtual std::vector<ResolvedAddressTerm> MaybeRemoveCountry(std::vector<ResolvedAddressTerm> terms,
                                                              bool keep_matched, const std::string& address_country,
                                                              const std::string& reference_country) const = 0;
};

class AddressUtilsImpl : public AddressUtils {
 public:
  AddressUtilsImpl();

  int32_t PickAddress(const std::vector<DecodedAddress>& addresses, const Assignment& assignment) const override;
  common::StatusOr<std::vector<ResolvedComponent>> ResolveComponents(const DecodedAddress& address,
                                                                     const Assignment* assignment) const override;
  common::StatusOr<ResolvedLiterals> ResolveLiterals(const std::vector<ResolvedComponent>& components,
                                                     const Assignment* assignment, FeatureSource* features,
                                                     bool for_place) const override;
  common::StatusOr<std::vector<AddressLine>> CondenseSeparators(const std::vector<ResolvedAddressTerm>& terms,
                                                                int32_t max_lines,
                                                                const std::string& language_tag) const override;
  std::vector<ResolvedAddressTerm> MaybeRemoveCountry(std::vector<ResolvedAddressTerm> terms, bool keep_matched,
                                                      const std::string& address_country,
                                                      const std::string& reference_country) const override;

 private:
  const termformatter::SeparatorTable separator_table_;
};

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_FORMAT_ADDRESS_UTILS_H_
