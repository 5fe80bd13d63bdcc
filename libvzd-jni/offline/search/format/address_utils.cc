/*
 * Chooses an address for a query match and turns it into display lines in steps that each feed the
 * next. PickAddress gives an index into the decoded addresses, ResolveComponents drops or binds
 * the components of one address, and ResolveLiterals replaces them with text. MaybeRemoveCountry
 * works on those resolved terms, so it belongs before CondenseSeparators, which splits them into
 * lines. Bound terms are pointers into the assignment, so it must stay alive and unchanged from
 * ResolveComponents to the end of ResolveLiterals. Between calls the only state kept here is the
 * separator table and a per-thread scratch set.
 */
#include "offline/search/format/address_utils.h"

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "quality/scoring/viewport/viewport_math.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

constexpr uint32_t kRouteFamily = 9;
constexpr uint32_t kCountryFamily = 33;
// Equal in value to kRouteFamily but used differently: this one is stored as a literal's
// type_code, while kRouteFamily is passed to InFamily as the family to test against.
constexpr uint32_t kHouseNumberType = 9;
constexpr uint32_t kRouteSecondaryClass = 22;
constexpr uint32_t kOtherSecondaryClass = 17;
// The two values of result.kind that select extra result fields: 3 reads result.range, 4 reads
// result.number_term.
constexpr int32_t kHouseNumberAssignment = 3;
constexpr int32_t kNumberAssignment = 4;

// The single error for a component whose stored value does not fit its type, for a match that does
// not fit the address, and for a layout that cannot be returned.
common::Status Failed() { return common::Status(common::kUnknown, 0); }

bool InFamily(uint32_t type_code, uint32_t family) {
  return IsFeatureTypeOrSubtype(static_cast<int32_t>(type_code), static_cast<int32_t>(family));
}

// The assignment's term at `index`, or null when the index is outside its terms.
const AssignmentTerm* TermAt(const Assignment& assignment, int32_t index) {
  // With two terms, indexes 0 and 1 give a pointer, while -1 and 2 give null. The pointer leads
  // into the assignment's own vector, so it is valid only as long as that vector is.
  if (index < 0 || static_cast<size_t>(index) >= assignment.terms.size()) return nullptr;
  return &assignment.terms[static_cast<size_t>(index)];
}

// Decides fully_matched for a bound reference. A DOC term still being typed (prefix set) is not
// complete, and neither is a term of a type not listed here.
bool Complete(const AssignmentTerm& term) {
  return term.type == CAT || term.type == RANGE || (term.type == DOC && !term.doc.prefix);
}

// The name to show for a referenced feature: the preferred one, unless a
// suggestion matched another of its names.
common::StatusOr<int32_t> ChooseNameIndex(const AddressTerm::Reference& reference, const AssignmentTerm* bound,
                                          const Feature& feature, bool for_place) {
  // The reference's level is the number of its preferred name. It is held in 64 bits so that the
  // range check at the end comes before the narrowing to int32_t.
  int64_t index = reference.level;
  if (!for_place && bound != nullptr && bound->type == DOC) {
    IndexNameQuery query;
    query.key = bound->doc.name;
    query.prefix = bound->doc.prefix;
    common::StatusOr<IndexNames> names = feature.GetIndexNames(query);
    if (!names.ok()) return std::move(names).status();
    // Each returned pair starts with the number of an original name. If the preferred number is
    // among them it stays, even when a lower one matched too.
    bool preferred = std::any_of(names->begin(), names->end(),
                                 [&reference](const auto& name) { return name.first == reference.level; });
    if (!preferred) {
      // Otherwise the lowest matching number wins, whatever order the names come in: level 0 with
      // matches 3 and 1 gives 1. With no matching name, index stays -1 and the check below fails
      // the call.
      index = -1;
      for (const auto& name : *names) {
        if (index < 0 || name.first < index) index = name.first;
      }
    }
  }
  // Also catches a stored level that is not below the feature's name count, before it reaches
  // GetOriginalName.
  if (index < 0 || index >= feature.GetOriginalNameCount()) return Failed();
  return static_cast<int32_t>(index);
}

// The terms one layout is made of. Each thread keeps one set, so that
// laying out address after address allocates them once.
struct LayoutTerms {
  // Clearing keeps the storage, so reserve allocates only when this address has more terms than
  // the thread's earlier ones. The capacity must cover the terms added afterwards: growth would
  // move elements that list already points to.
  void Reset(size_t capacity) {
    literals.clear();
    origins.clear();
    separators.clear();
    newlines.clear();
    list.clear();
    literals.reserve(capacity);
    origins.reserve(capacity);
    separators.reserve(capacity);
    newlines.reserve(capacity);
    list.reserve(capacity);
  }

  std::vector<termformatter::Literal> literals;
  // Entry i is the caller's literal from which literals[i] was made. These pointers are not owned
  // and mean nothing once the caller's terms are gone; the next Reset drops them unread.
  std::vector<const ResolvedAddressLiteral*> origins;
  std::vector<termformatter::Separator> separators;
  std::vector<termformatter::Newline> newlines;
  std::vector<termformatter::Term*> list;
};

// The reference is to the calling thread's own set, so no lock is needed. One layout must finish
// with it before the next starts on that thread, because Reset empties what the first one built.
LayoutTerms& ThreadLayoutTerms() {
  thread_local LayoutTerms terms;
  return terms;
}

}  // namespace

// The table is fetched once here and then shared, unchanged, by the layouts this object makes.
AddressUtilsImpl::AddressUtilsImpl() : separator_table_(termformatter::AddressSeparatorTable()) {}

int32_t AddressUtilsImpl::PickAddress(const std::vector<DecodedAddress>& addresses,
                                      const Assignment& assignment) const {
  if (addresses.empty()) return -1;
  // A match has a handful of terms: a plain list is the cheapest set.
  std::vector<DocId> matched;
  // Repeats in this list do no harm, because it is only asked whether it contains an id.
  matched.reserve(assignment.terms.size());
  for (const AssignmentTerm& term : assignment.terms) {
    if (AssignmentTerm::HasFeatureId(term)) matched.push_back(AssignmentTerm::feature_id(term));
  }
  // Starting at 0 means that a non-empty list yields its first address when no feature matches; -1
  // is kept for an empty list.
  int32_t best = 0;
  size_t best_count = 0;
  for (size_t i = 0; i < addresses.size(); ++i) {
    const std::vector<DocId>& ids = addresses[i].doc_ids;
    // Counts entries of the address, not distinct features: if the match holds 10 and 20, then
    // {10, 10} scores 2, the same as {10, 20}.
    size_t count = static_cast<size_t>(
        std::count_if(ids.begin(), ids.end(), [&matched](DocId id) {
          return std::find(matched.begin(), matched.end(), id) != matched.end();
        }));
    // The strict comparison leaves a tie with the earlier address.
    if (count > best_count) {
      best_count = count;
      best = static_cast<int32_t>(i);
    }
  }
  return best;
}

// Keeps the address order and copies each component that will show, together with its bound term.
// References bind by feature id, literals and ranges by the term number in the match's result. A
// slot the match cannot fill fails the whole address instead of being skipped.
common::StatusOr<std::vector<ResolvedComponent>> AddressUtilsImpl::ResolveComponents(
    const DecodedAddress& address, const Assignment* assignment) const {
  // Kept in term order, so when two terms carry the same feature id a reference binds to the
  // earlier one.
  std::vector<std::pair<DocId, const AssignmentTerm*>> features;
  if (assignment != nullptr) {
    for (const AssignmentTerm& term : assignment->terms) {
      if (AssignmentTerm::HasFeatureId(term)) features.emplace_back(AssignmentTerm::feature_id(term), &term);
    }
  }
  // Without an assignment the kind is 0, which is neither 3 nor 4, so the branches below that
  // dereference the assignment are not entered.
  const int32_t kind = assignment == nullptr ? 0 : assignment->result.kind;
  std::vector<ResolvedComponent> out;
  out.reserve(address.terms.size());
  for (const AddressTerm& component : address.terms) {
    const AssignmentTerm* bound = nullptr;
    switch (component.term_type) {
      case AddressTerm::kLiteral: {
        const AddressTerm::Literal* literal = component.value.get<AddressTerm::Literal>();
        if (literal == nullptr) return Failed();
        // A number match binds the literals of the address to its number term and shows them
        // whatever flag_b says. With another kind, a literal stays unbound and needs flag_b to
        // show.
        if (kind == kNumberAssignment) {
          bound = TermAt(*assignment, assignment->result.number_term);
          if (bound == nullptr) return Failed();
        } else if (!literal->flag_b) {
          continue;
        }
        break;
      }
      case AddressTerm::kRange:
        // The text of this slot comes from result.range, which is read for kind 3 alone, so with
        // another kind there is nothing to put here.
        if (kind != kHouseNumberAssignment) return Failed();
        bound = TermAt(*assignment, assignment->result.range.range_term);
        if (bound == nullptr) return Failed();
        break;
      case AddressTerm::kReference: {
        const AddressTerm::Reference* reference = component.value.get<AddressTerm::Reference>();
        if (reference == nullptr) return Failed();
        auto found = std::find_if(features.begin(), features.end(),
                                  [reference](const auto& entry) { return entry.first == reference->doc_id; });
        // A matched feature shows even without flag_b; the flag decides only for features the
        // query did not name.
        if (found != features.end()) {
          bound = found->second;
        } else if (!reference->flag_b) {
          continue;
        }
        break;
      }
      // Separators and breaks stay even when their neighbours were dropped. Leftover ones are for
      // the layout in CondenseSeparators to deal with.
      case AddressTerm::kSeparator:
      case AddressTerm::kNewLine:
        break;
      // A component of another type is skipped here, whereas ResolveLiterals fails on one.
      default:
        continue;
    }
    out.push_back(ResolvedComponent{component, bound});
  }
  return out;
}

// Takes the components from ResolveComponents and the same assignment that bound them. Each
// component gives one term, in order, and the first error ends the call without a partial result.
common::StatusOr<ResolvedLiterals> AddressUtilsImpl::ResolveLiterals(const std::vector<ResolvedComponent>& components,
                                                                     const Assignment* assignment,
                                                                     FeatureSource* features, bool for_place) const {
  ResolvedLiterals out;
  out.terms.reserve(components.size());
  bool country_set = false;
  for (const ResolvedComponent& resolved : components) {
    const AddressTerm& component = resolved.component;
    ResolvedAddressLiteral literal;
    switch (component.term_type) {
      case AddressTerm::kLiteral: {
        const AddressTerm::Literal* stored = component.value.get<AddressTerm::Literal>();
        if (stored == nullptr) return Failed();
        literal.text = stored->text;
        literal.language = stored->language;
        literal.type_code = stored->kind;
        literal.secondary_class = stored->level;
        literal.keep_apart = stored->flag_a;
        // Being bound sets matched alone; fully_matched stays false for a stored literal.
        literal.matched = resolved.bound_term != nullptr;
        break;
      }
      case AddressTerm::kRange: {
        const AddressTerm::Range* stored = component.value.get<AddressTerm::Range>();
        // Checked again here because a caller can build components itself, with no bound term or
        // with a different assignment.
        if (stored == nullptr || resolved.bound_term == nullptr || assignment == nullptr ||
            assignment->result.kind != kHouseNumberAssignment) {
          return Failed();
        }
        // The bound feature supplies only the feature id; the text shown is the one in the match's
        // result.
        common::StatusOr<std::shared_ptr<const Feature>> feature =
            features->GetFeature(AssignmentTerm::feature_id(*resolved.bound_term));
        if (!feature.ok()) return std::move(feature).status();
        literal.text = assignment->result.range.text;
        literal.type_code = kHouseNumberType;
        literal.secondary_class = kRouteSecondaryClass;
        literal.keep_apart = stored->flag;
        literal.matched = true;
        literal.fully_matched = true;
        literal.feature_id = static_cast<uint64_t>((*feature)->GetFprint());
        break;
      }
      case AddressTerm::kReference: {
        const AddressTerm::Reference* reference = component.value.get<AddressTerm::Reference>();
        if (reference == nullptr) return Failed();
        common::StatusOr<std::shared_ptr<const Feature>> feature = features->GetFeature(reference->doc_id);
        if (!feature.ok()) return std::move(feature).status();
        const Feature& named = **feature;
        common::StatusOr<int32_t> index = ChooseNameIndex(*reference, resolved.bound_term, named, for_place);
        if (!index.ok()) return std::move(index).status();
        std::pair<std::string, std::string> name = named.GetOriginalName(*index);
        literal.text = std::move(name.first);
        literal.language = std::move(name.second);
        literal.type_code = named.GetFeatureType();
        // A route gets the same secondary class, 22, as the house number above, and other features
        // get 17.
        literal.secondary_class = InFamily(literal.type_code, kRouteFamily) ? kRouteSecondaryClass : kOtherSecondaryClass;
        literal.keep_apart = reference->flag_a;
        literal.matched = resolved.bound_term != nullptr;
        // A typed prefix leaves the name matched but not fully matched, and MaybeRemoveCountry
        // treats those two cases differently.
        literal.fully_matched = literal.matched && Complete(*resolved.bound_term);
        literal.feature_id = static_cast<uint64_t>(named.GetFprint());
        if (InFamily(literal.type_code, kCountryFamily)) {
          std::string country = named.GetLabel();
          // A country feature without a label does not count, so it neither sets nor clears the
          // code.
          if (!country.empty()) {
            // Two countries in one address leave it without one.
            out.country_code = country_set ? std::string() : country;
            // Stays true for the rest of the address, so a later country cannot bring a code back:
            // FR, DE, FR goes from "FR" to empty and remains empty. Naming the same country twice
            // clears it as well.
            country_set = true;
          }
        }
        break;
      }
      case AddressTerm::kSeparator: {
        const AddressTerm::Separator* separator = component.value.get<AddressTerm::Separator>();
        if (separator == nullptr) return Failed();
        out.terms.emplace_back(*separator);
        continue;
      }
      case AddressTerm::kNewLine: {
        const AddressTerm::NewLine* newline = component.value.get<AddressTerm::NewLine>();
        if (newline == nullptr) return Failed();
        out.terms.emplace_back(*newline);
        continue;
      }
      default:
        return Failed();
    }
    out.terms.emplace_back(std::move(literal));
  }
  return out;
}

// Copies the terms into the formatter's types, lets FormatTerms edit the list of pointers, then
// maps what is left back to the caller's literals, starting a new line at each break.
common::StatusOr<std::vector<AddressLine>> AddressUtilsImpl::CondenseSeparators(
    const std::vector<ResolvedAddressTerm>& terms, int32_t max_lines, const std::string& language_tag) const {
  // The made terms live in vectors reserved for every term, so that the
  // list's pointers stay valid; a literal's origin shares its index.
  LayoutTerms& made = ThreadLayoutTerms();
  made.Reset(terms.size());
  std::vector<termformatter::Literal>& literals = made.literals;
  std::vector<const ResolvedAddressLiteral*>& origins = made.origins;
  std::vector<termformatter::Separator>& separators = made.separators;
  std::vector<termformatter::Newline>& newlines = made.newlines;
  std::vector<termformatter::Term*>& list = made.list;
  for (const ResolvedAddressTerm& term : terms) {
    if (const ResolvedAddressLiteral* literal = term.get<ResolvedAddressLiteral>()) {
      termformatter::Literal& out = literals.emplace_back(literal->text);
      out.fully_matched = literal->fully_matched;
      out.matched = literal->matched;
      out.keep_apart = literal->keep_apart;
      out.secondary_class = literal->secondary_class;
      out.type_code = literal->type_code;
      out.language = literal->language;
      // Must be pushed together with the literal above, since the way back relies on equal indexes
      // in the two vectors.
      origins.push_back(literal);
      list.push_back(&out);
    } else if (const AddressTerm::Separator* separator = term.get<AddressTerm::Separator>()) {
      list.push_back(&separators.emplace_back(separator->text, separator->precedence));
    } else if (const AddressTerm::NewLine* newline = term.get<AddressTerm::NewLine>()) {
      list.push_back(&newlines.emplace_back(
          termformatter::Separator(newline->separator_text, newline->separator_precedence), newline->importance));
    }
  }
  termformatter::FormatTerms(max_lines, false, language_tag, separator_table_, true, &list);

  std::vector<AddressLine> lines;
  // No more lines than breaks, nor than asked for.
  lines.reserve(std::min(static_cast<size_t>(std::max(max_lines, 1)), list.size() + 1));
  // The first line exists before any term is read, so an empty list still gives one empty line.
  lines.emplace_back().reserve(list.size());
  for (const termformatter::Term* term : list) {
    switch (term->kind()) {
      case termformatter::Term::kLiteral: {
        const auto* literal = static_cast<const termformatter::Literal*>(term);
        // std::less orders any two pointers, while a plain < between pointers into different
        // arrays has no specified result. The test must come before the subtraction below, which
        // is defined only inside the literals vector.
        const std::less<const termformatter::Literal*> before;
        if (before(literal, literals.data()) || !before(literal, literals.data() + literals.size())) return Failed();
        // Returns the caller's literal, not the formatter's, because the formatter's one was never
        // given the feature id.
        lines.back().emplace_back(*origins[static_cast<size_t>(literal - literals.data())]);
        break;
      }
      case termformatter::Term::kSeparator: {
        const auto* separator = static_cast<const termformatter::Separator*>(term);
        // Text and precedence are read from the formatter's term, so the result reflects the list
        // as it stands after formatting.
        lines.back().emplace_back(AddressTerm::Separator{separator->text(), separator->precedence});
        break;
      }
      // A break that survived ends the current line and is not itself output.
      case termformatter::Term::kNewline:
        lines.emplace_back();
        break;
      default:
        return Failed();
    }
  }
  // There is at least one line by now, so a max_lines of 0 or less ends here. The signed 64-bit
  // comparison keeps -1 from turning into a huge limit.
  if (static_cast<int64_t>(lines.size()) > max_lines) return Failed();
  return lines;
}

std::vector<ResolvedAddressTerm> AddressUtilsImpl::MaybeRemoveCountry(std::vector<ResolvedAddressTerm> terms,
                                                                      bool keep_matched,
                                                                      const std::string& address_country,
                                                                      const std::string& reference_country) const {
  // Different codes mean the country tells the user something, so the terms go back untouched.
  if (address_country != reference_country) return terms;
  terms.erase(std::remove_if(terms.begin(), terms.end(),
                             [keep_matched](const ResolvedAddressTerm& term) {
                               const ResolvedAddressLiteral* literal = term.get<ResolvedAddressLiteral>();
                               // A country typed in full stays. One matched by a prefix stays only
                               // with keep_matched, and an unmatched one goes. The separator
                               // before it is left behind: Paris, comma, France becomes Paris,
                               // comma, which the layout has to tidy.
                               return literal != nullptr && InFamily(literal->type_code, kCountryFamily) &&
                                      !literal->fully_matched && (!literal->matched || !keep_matched);
                             }),
              terms.end());
  return terms;
}

}  // namespace search
}  // namespace carmo_vzd_offline
