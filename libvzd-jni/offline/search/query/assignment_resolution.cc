/*
 * Turns the terms of one reading into a result and places house numbers along a street.
 * ResolveAssignment walks the terms once, noting where each deciding kind of term stands, then
 * picks by fixed precedence: relative number, premise, range, pattern number, plain. For a range
 * it runs MatchNumberRange on each of the street's ranges and keeps the one RangeMatchBetter
 * prefers. A match takes its location from a known premise where there is one, otherwise from
 * interpolation along the polyline, with the feature's centre as the last resort.
 */
#include "offline/search/query/assignment_resolution.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>

#include "quality/scoring/viewport/viewport_math.h"
#include "util/geometry/spherix_polyline.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

constexpr int32_t kPlaceType = 0x11;
constexpr int32_t kPremiseType = 9;
constexpr double kEarthRadiusMeters = 6371010.0;

bool IsType(const Feature& feature, int32_t type) {
  return IsFeatureTypeOrSubtype(static_cast<int32_t>(feature.GetFeatureType()), type);
}

// Only the lowest bit of the XOR counts: 12 ^ 20 is 24, even, so the two share parity.
bool SameParity(int64_t a, int64_t b) { return ((a ^ b) & 1) == 0; }

// Where the number lies along the feature's polyline, or its centre when
// that cannot be told.
SpherixLatLng InterpolatedLocation(const Feature& feature, const NumberRange& range, int32_t n) {
  const std::vector<int32_t>& numbers = range.number;
  std::unique_ptr<SpherixPolyline> polyline = feature.GetPolyline();
  if (polyline == nullptr || numbers.empty()) return feature.GetCenter();
  const double length = polyline->GetLength().radians() * kEarthRadiusMeters;
  // Written as a negation so that NaN is turned away too; the last line divides by length.
  if (!(length > 0)) return feature.GetCenter();
  double distance;
  // Distances are used only when they pair up one to one with the numbers; otherwise the numbers
  // are spread evenly over the whole length.
  if (range.value.size() == numbers.size()) {
    bool found = false;
    int32_t a = 0, b = 0, da = 0, db = 0;
    for (size_t i = 0; i < numbers.size() && !found; ++i) {
      if (numbers[i] == n) {
        found = true;
        da = range.value[i];
      }
    }
    if (found) {
      distance = da;
    } else {
      bool bracketed = false;
      for (size_t i = 1; i < numbers.size(); ++i) {
        // min and max let the numbers run downwards as well. The loop does not stop at a hit, so
        // the last bracketing pair wins.
        if (std::min(numbers[i - 1], numbers[i]) <= n && n <= std::max(numbers[i - 1], numbers[i])) {
          bracketed = true;
          a = numbers[i - 1];
          b = numbers[i];
          da = range.value[i - 1];
          db = range.value[i];
        }
      }
      if (!bracketed || a == b) return feature.GetCenter();
      // Linear between the two neighbours, widened to 64 bits so the differences cannot overflow.
      // With numbers 2 and 20 at 0 and 180, n = 11 gives 0 + 180 * -9 / -18 = 90.
      distance = da + static_cast<double>(int64_t{db} - da) * static_cast<double>(int64_t{a} - n) /
                 static_cast<double>(int64_t{a} - b);
    }
  } else {
    const int32_t a = numbers.front(), b = numbers.back();
    const int32_t db = static_cast<int32_t>(length);
    // Equal ends must be caught here, as the next line divides by a - b.
    if (a == b || n < std::min(a, b) || n > std::max(a, b)) return feature.GetCenter();
    distance = static_cast<double>(db) * static_cast<double>(int64_t{a} - n) / static_cast<double>(int64_t{a} - b);
  }
  return SpherixLatLng(polyline->Interpolate(distance / length));
}

// A known house's location, or the interpolated one when the stored point
// is the out-of-range marker.
SpherixLatLng PremiseLocation(const Feature& feature, const NumberRange& range, int32_t n,
                              const SpherixLatLng& premise) {
  if (std::fabs(premise.lat()) > M_PI_2 || std::fabs(premise.lng()) > M_PI) {
    return InterpolatedLocation(feature, range, n);
  }
  return premise;
}

// The smallest premise in [first, last], of the given parity when asked.
const std::pair<const int32_t, SpherixLatLng>* SmallestPremise(const std::map<int32_t, SpherixLatLng>& premises,
                                                                int64_t first, int64_t last, bool parity,
                                                                int64_t parity_of) {
  // Must precede the narrowing cast below: past this check first is at most last, which the caller
  // caps at the range's 32-bit upper end.
  if (first > last) return nullptr;
  for (auto it = premises.lower_bound(static_cast<int32_t>(first)); it != premises.end() && it->first <= last; ++it) {
    if (!parity || SameParity(it->first, parity_of)) return &*it;
  }
  return nullptr;
}

}  // namespace

RangeMatch MatchNumberRange(const Feature& feature, const NumberRange& range,
                            const std::map<int32_t, SpherixLatLng>& premises, int32_t number, bool prefix,
                            DocId anchor_place, int32_t range_term, int32_t anchor_place_term) {
  RangeMatch match;
  match.doc_id = anchor_place != 0 ? anchor_place : range.doc_id;
  match.inexact = anchor_place != 0 && anchor_place != range.doc_id;
  match.range_term = range_term;
  match.anchor_place_term = anchor_place_term;
  match.quality = 0;
  match.text = std::to_string(number);
  match.location = feature.GetCenter();
  // The bounds below are dereferenced, so an empty list has to leave here, with quality 0 and the
  // centre.
  if (range.number.empty()) return match;
  const auto bounds = std::minmax_element(range.number.begin(), range.number.end());
  const int64_t lo = *bounds.first, hi = *bounds.second;

  if (lo <= number && number <= hi) {
    // A wrong-side hit does not return, so a prefix may still improve on it: 12 in a flagged range
    // 1 to 131 goes on to block 120-129 and comes back as 121.
    if (range.flag && !SameParity(number, hi)) {
      match.quality = 1;
      match.location = InterpolatedLocation(feature, range, number);
    } else {
      auto premise = premises.find(number);
      if (premise != premises.end()) {
        match.quality = 3;
        match.location = PremiseLocation(feature, range, number, premise->second);
      } else {
        match.quality = 2;
        match.location = InterpolatedLocation(feature, range, number);
      }
      return match;
    }
  }

  // The typed number may begin a longer house number: blocks n·10^k, in 64
  // bits so that no block start wraps.
  if (prefix && number > 0) {
    // For 12 the blocks are 120-129, 1200-1299 and so on, and the first that reaches the range
    // decides. size grows before s is computed from it. A number of 0 would keep s at 0 and never
    // pass hi, hence the check above.
    for (int64_t size = 10, s = int64_t{number} * 10; s <= hi; size *= 10, s = int64_t{number} * size) {
      const int64_t e = s + size - 1;
      int64_t candidate;
      if (lo <= s) {
        candidate = s;
        if (range.flag && !SameParity(s, lo)) ++candidate;
      } else if (lo <= e) {
        // The block starts below the range but reaches into it: 1 against 15 to 19 gives 15.
        candidate = lo;
      } else {
        // The whole block lies below the range, so a longer one is tried: 1 against 105 to 150
        // skips 10-19 and finds 105 in 100-199.
        continue;
      }
      const int64_t last = std::min(e, hi);
      const auto* premise = SmallestPremise(premises, candidate, last, range.flag, lo);
      RangeMatch extended = match;
      extended.secondary = true;
      // A known house is preferred to a smaller number that is merely in range: with 14 known, 1
      // against 10 to 19 gives 14, not 10.
      if (premise != nullptr) {
        extended.quality = 3;
        extended.text = std::to_string(premise->first);
        extended.location = PremiseLocation(feature, range, premise->first, premise->second);
      } else {
        extended.quality = 2;
        extended.text = std::to_string(candidate);
        extended.location = InterpolatedLocation(feature, range, static_cast<int32_t>(candidate));
      }
      return extended;
    }
  }
  return match;
}

common::StatusOr<std::optional<AssignmentResult>> ResolveAssignment(const std::vector<AssignmentTerm>& terms,
                                                                    FeatureSource* features) {
  DocId anchor_place = 0;
  // -1 means not seen, since 0 is a valid index. When a kind of term occurs twice, the later one
  // overwrites the earlier.
  int32_t anchor_place_term = -1, premise_term = -1, range_term = -1, number_term = -1;
  std::shared_ptr<const Feature> premise;
  bool pattern_number = false;
  for (size_t i = 0; i < terms.size(); ++i) {
    const AssignmentTerm& term = terms[i];
    const int32_t index = static_cast<int32_t>(i);
    switch (term.type) {
      case DOC: {
        common::StatusOr<std::shared_ptr<const Feature>> feature = features->GetFeature(term.doc.doc_id);
        if (!feature.ok()) return std::move(feature).status();
        if (IsType(**feature, kPlaceType)) {
          anchor_place = term.doc.doc_id;
          anchor_place_term = index;
        } else if (IsType(**feature, kPremiseType)) {
          premise = *feature;
          premise_term = index;
        }
        break;
      }
      case RANGE:
        range_term = index;
        break;
      case REL_NUM:
        number_term = index;
        break;
      case REGEXP:
        pattern_number = true;
        break;
      default:
        break;
    }
  }
  // This order is the precedence: a relative number wins over a premise, and a premise over a
  // house number in the same reading.
  if (number_term >= 0) return MakeNumberAssignmentResult(number_term);
  if (premise_term >= 0) {
    DocId anchor = anchor_place;
    // With no place in the reading, the premise's address parent becomes the anchor, while
    // anchor_place_term stays -1.
    if (anchor == 0) {
      common::StatusOr<DocId> parent = features->GetAddressParent(premise->GetDocId());
      if (!parent.ok()) return std::move(parent).status();
      anchor = *parent;
    }
    return MakeAnchorAssignmentResult(anchor, premise_term, anchor_place_term);
  }
  if (range_term >= 0) {
    const RangeTerm& range = terms[static_cast<size_t>(range_term)].range;
    common::StatusOr<std::shared_ptr<const Feature>> street = features->GetFeature(range.doc_id);
    if (!street.ok()) return std::move(street).status();
    const std::vector<NumberRange> ranges = (*street)->GetNumberRanges();
    if (ranges.empty()) return std::optional<AssignmentResult>();
    const std::map<int32_t, SpherixLatLng> premises = (*street)->GetConflatedAddresses();
    RangeMatch best;
    for (size_t i = 0; i < ranges.size(); ++i) {
      RangeMatch m = MatchNumberRange(**street, ranges[i], premises, range.number, range.prefix, anchor_place,
                                      range_term, anchor_place_term);
      // The first match is taken unconditionally: a default RangeMatch counts as exact and would
      // beat every inexact one. On ties the earlier range stays. A best match of quality 0 is
      // still returned as a result.
      if (i == 0 || RangeMatchBetter(m, best)) best = std::move(m);
    }
    return MakeRangeAssignmentResult(best);
  }
  if (pattern_number) {
    if (anchor_place == 0) return std::optional<AssignmentResult>();
    // The index handed on is that of the containing place, not of the pattern term.
    return MakeTermAssignmentResult(anchor_place_term);
  }
  return MakePlainAssignmentResult();
}

}  // namespace search
}  // namespace carmo_vzd_offline
