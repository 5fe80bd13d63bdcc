/*
 * Thins out scored candidates by grouping those that compete for one place in the results. Filter
 * sorts them by address, drops some postal-code candidates, gives each remaining one a GroupKey
 * and walks the sorted groups. Each group is first reduced to one member per Identity, then to its
 * best member or, for suggestions, to one kind 5 result per primary fprint. The survivors go back
 * into the caller's list in address order. Fprints are cached for the length of one call, and the
 * first failed feature read ends it.
 */
#include "offline/search/query/scored_assignments_filter.h"

#include <algorithm>
#include <functional>
#include <set>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "quality/scoring/viewport/viewport_math.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

// Compared through IsFeatureTypeOrSubtype, so a street subtype such as 0xB12 passes as well.
constexpr int32_t kStreetType = 0xB1;
constexpr int32_t kPlaceType = 0x11;

// The flag also selects how a group is reduced: false keeps the highest total, true goes by kind
// first. Equal fprints with different flags never meet in one group.
struct GroupKey {
  bool flag;
  uint64_t fprint;
  bool operator<(const GroupKey& o) const { return std::tie(flag, fprint) < std::tie(o.flag, o.fprint); }
};

// The assignment is borrowed from the caller, and its address serves as the tie-breaker, so it
// must not move during the call.
struct Member {
  const Assignment* assignment;
  double total;
};

struct Keyed {
  GroupKey key;
  Member member;
};

// Kind, the primary feature's fprint, the distinct fprints of every term's
// feature in ascending order.
using Identity = std::tuple<int32_t, uint64_t, std::vector<uint64_t>>;

// A negative primary_term turns into a huge index through the cast, which at() rejects just like
// one past the end.
DocId PrimaryDoc(const Assignment& a) {
  return AssignmentTerm::feature_id(a.terms.at(static_cast<size_t>(a.primary_term)));
}

// The shard sits in the top 16 bits: 0x0001000000000007 gives 1.
uint16_t ShardOf(DocId doc) { return static_cast<uint16_t>(doc >> 48); }

class ScoredAssignmentsFilterImpl : public ScoredAssignmentsFilter {
 public:
  ScoredAssignmentsFilterImpl(FeatureSource* features, const std::map<uint16_t, uint64_t>* shard_priorities)
      : features_(features), shard_priorities_(shard_priorities) {}

  common::Status Filter(bool suggest, std::vector<FilterCandidate>* candidates) override {
    // Members of a group meet in address order, which decides their ties.
    SortByAddress(candidates);
    Call call{features_, {}};
    // About one main and one other feature per candidate.
    call.fprints.reserve(2 * candidates->size());
    // Runs before the grouping, so that a candidate dropped here cannot first push another out of
    // its group.
    common::Status status = DropStrayPostalCodes(&call, candidates);
    if (!status.ok()) return status;

    // The groups in key order, each with its members in candidate order.
    std::vector<Keyed> keyed;
    keyed.reserve(candidates->size());
    for (const FilterCandidate& candidate : *candidates) {
      common::StatusOr<GroupKey> key = KeyOf(&call, *candidate.assignment);
      if (!key.ok()) return std::move(key).status();
      keyed.push_back({*key, {candidate.assignment, candidate.total}});
    }
    // The keyed entries hold their own copies of pointer and total, so the list can now be
    // refilled as output. An error after this point leaves only results of the groups finished so
    // far, in key order.
    candidates->clear();
    // The candidates came by address: ordering equal keys by address keeps
    // that order without the buffer of a stable sort.
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
      if (a.key < b.key || b.key < a.key) return a.key < b.key;
      // std::less orders pointers into unrelated arrays too, which the built-in < does not
      // guarantee.
      return std::less<const Assignment*>()(a.member.assignment, b.member.assignment);
    });

    std::vector<Member> members, list;
    for (size_t begin = 0, end = 0; begin < keyed.size(); begin = end) {
      const GroupKey group_key = keyed[begin].key;
      members.clear();
      // The keys are sorted, so "not less than the next" means equal. Keys A, A, B give the ranges
      // 0 to 2 and 2 to 3; end moves at least one step, so the outer loop always advances.
      for (end = begin; end < keyed.size() && !(group_key < keyed[end].key); ++end) {
        members.push_back(keyed[end].member);
      }
      list.clear();
      status = WithoutDuplicates(&call, members, &list);
      if (!status.ok()) return status;
      if (list.empty()) continue;
      if (!group_key.flag) {
        const Member* best = &list[0];
        // Strictly greater, so on equal totals the member that comes first in identity order
        // stays.
        for (const Member& m : list) {
          if (m.total > best->total) best = &m;
        }
        candidates->push_back({best->assignment, best->total});
        continue;
      }
      const Member* best = &list[0];
      for (const Member& m : list) {
        if (Better(m, *best)) best = &m;
      }
      std::vector<Member> postal;
      for (const Member& m : list) {
        if (m.assignment->result.kind == 5) postal.push_back(m);
      }
      // Without suggest, or with no kind 5 member, the group shows a single result. Otherwise its
      // kind 5 members alone are shown and the other kinds are dropped, even one with a higher
      // total.
      if (!suggest || postal.empty()) {
        candidates->push_back({best->assignment, best->total});
        continue;
      }
      // Highest total first, so the first member seen for a primary fprint is the one to keep.
      // Totals 0.4 and 0.6 for fprint 700 and 0.5 for 800 are visited as 0.6, 0.5, 0.4, and the
      // last is skipped.
      std::stable_sort(postal.begin(), postal.end(),
                       [](const Member& a, const Member& b) { return a.total > b.total; });
      std::set<uint64_t> seen;
      for (const Member& m : postal) {
        common::StatusOr<uint64_t> fprint = call.Fprint(PrimaryDoc(*m.assignment));
        if (!fprint.ok()) return std::move(fprint).status();
        if (seen.insert(*fprint).second) candidates->push_back({m.assignment, m.total});
      }
    }
    // Groups were emitted in key order, so the address order has to be restored.
    SortByAddress(candidates);
    return common::Status();
  }

 private:
  // The state of one Filter call: the fprint per document, read once.
  struct Call {
    FeatureSource* features;
    std::unordered_map<DocId, uint64_t> fprints;

    // Goes to the source on each call; only Fprint consults and fills the cache.
    common::StatusOr<std::shared_ptr<const search::Feature>> Read(DocId doc) { return features->GetFeature(doc); }
    common::StatusOr<uint64_t> Fprint(DocId doc) {
      auto it = fprints.find(doc);
      if (it != fprints.end()) return it->second;
      common::StatusOr<std::shared_ptr<const search::Feature>> feature = Read(doc);
      if (!feature.ok()) return std::move(feature).status();
      const uint64_t fprint = static_cast<uint64_t>((*feature)->GetFprint());
      fprints.emplace(doc, fprint);
      return fprint;
    }
  };

  // A high-precision postal code is kept only right after a street.
  static common::Status DropStrayPostalCodes(Call* call, std::vector<FilterCandidate>* candidates) {
    size_t kept = 0;
    for (size_t c = 0; c < candidates->size(); ++c) {
      const std::vector<AssignmentTerm>& terms = (*candidates)[c].assignment->terms;
      bool remove = false;
      // The first such postal code that follows a term with a feature id decides, and the search
      // stops there. One in first place, or after a term without a feature id such as a stopword,
      // does not remove the candidate.
      for (size_t i = 1; i < terms.size(); ++i) {
        if (terms[i].type != HIGH_PRECISION_POSTAL_CODE || !AssignmentTerm::HasFeatureId(terms[i - 1])) continue;
        common::StatusOr<std::shared_ptr<const Feature>> feature =
            call->Read(AssignmentTerm::feature_id(terms[i - 1]));
        if (!feature.ok()) {
          // Closes the gap left by the candidates already dropped: with kept 1 and c 3, entries 1
          // and 2 go, while the failing candidate and those after it stay.
          candidates->erase(candidates->begin() + static_cast<std::ptrdiff_t>(kept),
                            candidates->begin() + static_cast<std::ptrdiff_t>(c));
          return std::move(feature).status();
        }
        remove = !IsFeatureTypeOrSubtype(static_cast<int32_t>((*feature)->GetFeatureType()), kStreetType);
        break;
      }
      // Compacting in place keeps the address order that the later tie-breaks depend on.
      if (!remove) (*candidates)[kept++] = (*candidates)[c];
    }
    candidates->resize(kept);
    return common::Status();
  }

  // Chooses the document whose fprint forms the group, which need not be the primary one. A range
  // match (kind 3) on a street and a kind 5 result directly anchored at it both get flag true and
  // the street's fprint, so they compete. A kind outside 1 to 5 fails the whole call.
  static common::StatusOr<GroupKey> KeyOf(Call* call, const Assignment& a) {
    const DocId primary = PrimaryDoc(a);
    const AssignmentResult& r = a.result;
    DocId fprint_doc = primary;
    bool flag = true;
    switch (r.kind) {
      case 1:
      case 4: {
        common::StatusOr<std::shared_ptr<const Feature>> feature = call->Read(primary);
        if (!feature.ok()) return std::move(feature).status();
        const uint64_t fprint = static_cast<uint64_t>((*feature)->GetFprint());
        // Read bypasses the cache, so the fprint is stored by hand; WithoutDuplicates asks for it
        // again.
        call->fprints[primary] = fprint;
        return GroupKey{IsFeatureTypeOrSubtype(static_cast<int32_t>((*feature)->GetFeatureType()), kPlaceType),
                        fprint};
      }
      case 2:
        // Keeps a direct match on a feature apart from one reached through a related term.
        flag = AssignmentTerm::IsDirect(a.terms.at(static_cast<size_t>(r.term_index)));
        break;
      case 3:
        fprint_doc = r.range.doc_id;
        break;
      case 5:
        // An anchor_doc of 0 means no anchor; it is tested first because anchor_term is only used
        // as an index when there is one. An anchor that is not direct leaves the primary document
        // in charge.
        if (r.anchor_doc != 0 && AssignmentTerm::IsDirect(a.terms.at(static_cast<size_t>(r.anchor_term)))) {
          fprint_doc = r.anchor_doc;
        }
        break;
      default:
        return common::Status(common::kUnknown, 0);
    }
    common::StatusOr<uint64_t> fprint = call->Fprint(fprint_doc);
    if (!fprint.ok()) return std::move(fprint).status();
    return GroupKey{flag, *fprint};
  }

  // One member per identity, from the shard of higher priority, then the
  // higher total; in identity order.
  common::Status WithoutDuplicates(Call* call, const std::vector<Member>& members, std::vector<Member>* out) const {
    if (members.size() == 1) {
      // Alone in its group: nothing to compare, but its features are read
      // as for a comparison, so that unreadable ones fail alike.
      common::StatusOr<uint64_t> primary = call->Fprint(PrimaryDoc(*members[0].assignment));
      if (!primary.ok()) return std::move(primary).status();
      common::Status status = TermFprints(call, *members[0].assignment, nullptr);
      if (!status.ok()) return status;
      out->push_back(members[0]);
      return common::Status();
    }
    // Being sorted by identity, the map also fixes the output order, and with it which member wins
    // a tie in Filter.
    std::map<Identity, Member> kept;
    for (const Member& m : members) {
      const Assignment& a = *m.assignment;
      common::StatusOr<uint64_t> primary = call->Fprint(PrimaryDoc(a));
      if (!primary.ok()) return std::move(primary).status();
      std::vector<uint64_t> term_fprints;
      common::Status status = TermFprints(call, a, &term_fprints);
      if (!status.ok()) return status;
      Identity identity(a.result.kind, *primary, std::move(term_fprints));
      auto it = kept.find(identity);
      if (it == kept.end()) {
        kept.emplace(std::move(identity), m);
        continue;
      }
      const uint64_t mine = Priority(PrimaryDoc(a)), theirs = Priority(PrimaryDoc(*it->second.assignment));
      // Priority outweighs total: with shard priorities 3, 5 and 0 and totals 0.9, 0.2 and 0.95,
      // the second member stays. On a full tie the earlier one stays, which is the lower address.
      if (mine > theirs || (mine == theirs && m.total > it->second.total)) it->second = m;
    }
    for (const auto& entry : kept) out->push_back(entry.second);
    return common::Status();
  }

  // The distinct fprints of the features the terms name, ascending, into
  // `fprints` unless it is null.
  static common::Status TermFprints(Call* call, const Assignment& a, std::vector<uint64_t>* fprints) {
    for (const AssignmentTerm& t : a.terms) {
      // Terms without a feature id do not count, so two assignments that differ only by a stopword
      // have the same identity.
      if (!AssignmentTerm::HasFeatureId(t)) continue;
      common::StatusOr<uint64_t> fprint = call->Fprint(AssignmentTerm::feature_id(t));
      if (!fprint.ok()) return std::move(fprint).status();
      if (fprints != nullptr) fprints->push_back(*fprint);
    }
    if (fprints != nullptr) {
      // unique removes adjacent repeats only, hence the sort: 300, 100, 300 becomes 100, 300. It
      // also makes the order of the terms irrelevant to the identity.
      std::sort(fprints->begin(), fprints->end());
      fprints->erase(std::unique(fprints->begin(), fprints->end()), fprints->end());
    }
    return common::Status();
  }

  uint64_t Priority(DocId doc) const {
    auto it = shard_priorities_->find(ShardOf(doc));
    return it == shard_priorities_->end() ? 0 : it->second;
  }

  // Of a group that shows one result: the higher kind, then per kind the
  // higher total or, for ranges, the preferred match.
  static bool Better(const Member& m, const Member& best) {
    // A kind 5 result with total 0.1 beats a kind 3 one with 5.0; totals matter only between equal
    // kinds.
    const int32_t kind = m.assignment->result.kind, best_kind = best.assignment->result.kind;
    if (kind != best_kind) return kind > best_kind;
    switch (kind) {
      case 1:
      case 2:
      case 4:
      case 5:
        return m.total > best.total;
      case 3:
        // Asked in both directions, since a false answer alone may also mean that neither range is
        // preferred; only then does the total decide.
        if (RangeMatchBetter(m.assignment->result.range, best.assignment->result.range)) return true;
        if (RangeMatchBetter(best.assignment->result.range, m.assignment->result.range)) return false;
        return m.total > best.total;
      default:
        return false;
    }
  }

  // Both pointers are borrowed and must outlive the filter. The priorities are looked up anew for
  // each comparison, so a change between calls takes effect.
  FeatureSource* features_;
  const std::map<uint16_t, uint64_t>* shard_priorities_;
};

}  // namespace

void SortByAddress(std::vector<FilterCandidate>* candidates) {
  const auto by_address = [](const FilterCandidate& a, const FilterCandidate& b) {
    return std::less<const Assignment*>()(a.assignment, b.assignment);
  };
  // One linear pass spares the sort when the candidates already lie in order, as they do when
  // taken from one array front to back.
  if (!std::is_sorted(candidates->begin(), candidates->end(), by_address)) {
    std::sort(candidates->begin(), candidates->end(), by_address);
  }
}

std::unique_ptr<ScoredAssignmentsFilter> MakeScoredAssignmentsFilter(
    FeatureSource* features, const std::map<uint16_t, uint64_t>* shard_priorities) {
  return std::make_unique<ScoredAssignmentsFilterImpl>(features, shard_priorities);
}

}  // namespace search
}  // namespace carmo_vzd_offline
