/*
 * Matches tokenised queries against the user's saved places, which stay in memory. The constructor
 * cuts each name and address into tokens once, and Suggest and Search then walk these entries in
 * place order. Suggest matches by prefix, scores, sorts and keeps two. Search wants whole matches,
 * looks up each match's twin in the index and stops at the first definitive one. PlaceDetails goes
 * by id instead of text. Results point into places_, so they must not outlive the handler.
 */
#include "offline/search/cached/cached_places_handler.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "offline/search/cached/cached_place_feature.h"
#include "offline/search/query/positions.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

constexpr double kEarthRadiusMetres = 6371010.0;
// An index feature closer than this to a saved place is the same place.
constexpr double kTwinDistanceMetres = 50.0;

// An empty prefix fits any text.
bool IsPrefixOf(const std::string& prefix, const std::string& text) {
  return prefix.size() <= text.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// A NaN score ranks below every number, so that sorting stays well defined.
bool HigherScore(double a, double b) {
  // Two NaN scores give false both ways, as std::sort needs for equal elements. A NaN a against a
  // number b falls to the comparison below, which is false.
  if (std::isnan(b)) return !std::isnan(a);
  return a > b;
}

int32_t ByteLength(const std::string& text) {
  // Clamps a huge size instead of letting it wrap to a negative length.
  return static_cast<int32_t>(std::min<size_t>(text.size(), std::numeric_limits<int32_t>::max()));
}

// The bytes of the text that the token covers; false when the token lies
// outside it.
bool CoveredText(const TokenizedQuery& tokens, const QueryToken& token, StringPiece* out) {
  // Both bounds are tested before end - begin is used as a length.
  if (token.begin > token.end || token.end > tokens.query.size()) return false;
  *out = StringPiece(tokens.query.data() + token.begin, token.end - token.begin);
  return true;
}

void SortAndKeep(std::vector<CachedPlace>* places, size_t keep) {
  if (places->size() > 1) std::sort(places->begin(), places->end(), CachedPlaceBefore);
  // The size test matters: resize on a shorter list would append records with a null place.
  if (places->size() > keep) places->resize(keep);
}

}  // namespace

// Presence is tested first, so that a place without an alias type is not judged by whatever value
// the unset field reads as.
bool IsHomeOrWorkAlias(const CachedPlaceProto& place) { return place.has_alias_type() && place.alias_type() < 2; }

// Compares tier by tier: home with score 1.0 goes before a plain place with 9.0. Home against work
// is decided by score alone.
bool CachedPlaceBefore(const CachedPlace& a, const CachedPlace& b) {
  const bool a_home_or_work = IsHomeOrWorkAlias(*a.place), b_home_or_work = IsHomeOrWorkAlias(*b.place);
  if (a_home_or_work != b_home_or_work) return a_home_or_work;
  const bool a_alias = a.place->has_alias_type(), b_alias = b.place->has_alias_type();
  if (a_alias != b_alias) return a_alias;
  return HigherScore(a.score, b.score);
}

bool MatchTokenLists(const std::vector<QueryToken>& query, const std::vector<const TokenizedQuery*>& lists,
                     bool prefix_mode) {
  size_t total = 0;
  for (const TokenizedQuery* list : lists) total += list->tokens.size();
  // Exact mode needs equal counts; in prefix mode the query may be shorter but never longer than
  // all lists together.
  if (query.size() > total || (!prefix_mode && query.size() != total)) return false;
  size_t q = 0;
  for (const TokenizedQuery* list : lists) {
    for (const QueryToken& token : list->tokens) {
      // Reached in prefix mode, when the query ends before the lists do; it also keeps query[q] in
      // range.
      if (q == query.size()) return true;
      const bool last = q + 1 == query.size();
      const bool same = prefix_mode && last ? IsPrefixOf(query[q].text, token.text) : query[q].text == token.text;
      if (!same) return false;
      ++q;
    }
  }
  return q == query.size();
}

CachedPlacesHandler::CachedPlacesHandler(std::unique_ptr<const CachedPlacesProto> places, const Tokenizer* tokenizer,
                                         const InvertedIndex* index, FeatureSource* features)
    : places_(places != nullptr ? std::move(places) : std::make_unique<const CachedPlacesProto>()),
      tokenizer_(tokenizer),
      index_(index),
      features_(features) {
  // Sized up front so that entry i and place i share an index, which Suggest and Search rely on.
  entries_.resize(static_cast<size_t>(places_->places_size()));
  for (int i = 0; i < places_->places_size(); ++i) {
    const CachedPlaceProto& place = places_->places(i);
    Entry& entry = entries_[static_cast<size_t>(i)];
    entry.name = tokenizer_->Tokenize(place.name(), false, 0);
    std::string address;
    for (int l = 0; l < place.address_lines_size(); ++l) {
      // The blank keeps the last word of one line apart from the first word of the next.
      if (!address.empty()) address += ' ';
      address += place.address_lines(l);
    }
    if (!address.empty()) entry.address = tokenizer_->Tokenize(address, false, 0);
    entry.has_alias = place.has_alias_type();
  }
}

CachedPlacesHandler::~CachedPlacesHandler() = default;

// An alias may match by its address alone; otherwise the query has to run through the name and on
// into the address. In exact mode a name alone therefore suffices here only when the address has
// no tokens.
bool CachedPlacesHandler::MatchEntry(const std::vector<QueryToken>& query, const Entry& entry, bool exact) const {
  if (!entry.address.tokens.empty() && entry.has_alias && MatchTokenLists(query, {&entry.address}, !exact)) {
    return true;
  }
  return MatchTokenLists(query, {&entry.name, &entry.address}, !exact);
}

// Adds up bytes of the name: from its start to the end of the token before the last typed one
// (head), the space between (gap), and the typed part. For "cafe centr" on "Cafe Central" that is
// 4 + 1 + 5 = 10. The query must have a token, or n - 1 wraps around.
int32_t CachedPlacesHandler::MatchedLength(const TokenizedQuery& query, const Entry& entry,
                                           const CachedPlaceProto& place) const {
  const int32_t whole = ByteLength(place.name());
  const std::vector<QueryToken>& q = query.tokens;
  const std::vector<QueryToken>& name = entry.name.tokens;
  const size_t n = q.size();
  // The query reaches beyond the name, so all of the name is covered.
  if (name.size() < n) return whole;
  for (size_t k = 0; k + 1 < n; ++k) {
    // Happens when an alias matched by its address and not by its name.
    if (q[k].text != name[k].text) return whole;
  }
  const size_t i = n - 1;
  const int64_t gap = i == 0 ? 0 : int64_t{name[i].begin} - int64_t{name[i - 1].end};
  const int64_t head = i == 0 ? 0 : int64_t{name[i - 1].end} - int64_t{name[0].begin};
  StringPiece covered;
  if (!CoveredText(entry.name, name[i], &covered)) return whole;
  const std::string normalized_name = tokenizer_->Normalize(covered);
  int64_t typed = -1;
  // The token text may be folded further than Normalize goes, so the typed bytes are tried next.
  // If neither is a prefix, typed stays -1 and the whole name counts.
  if (IsPrefixOf(q[i].text, normalized_name)) {
    typed = static_cast<int64_t>(q[i].text.size());
  } else if (CoveredText(query, q[i], &covered)) {
    const std::string normalized_query = tokenizer_->Normalize(covered);
    if (IsPrefixOf(normalized_query, normalized_name)) typed = static_cast<int64_t>(normalized_query.size());
  }
  if (typed < 0) return whole;
  const int64_t length = head + gap + typed;
  // Normalising can lengthen text; a highlight never runs past the name.
  if (length <= 0 || length > whole) return whole;
  return static_cast<int32_t>(length);
}

double CachedPlacesHandler::Score(const CachedPlaceProto& place, const Viewport* viewport) const {
  if (viewport == nullptr) return 1.0;
  // The temporary feature borrows the place just for this call.
  return 1.0 + viewport->Score(CachedPlaceFeature(&place));
}

// An error means that a lookup failed; a null feature with an ok status means that the place has
// no twin.
common::StatusOr<std::shared_ptr<const Feature>> CachedPlacesHandler::ResolveIndexedFeature(
    const CachedPlaceProto& place) const {
  if (!place.has_feature_id()) return std::shared_ptr<const Feature>();
  DocId doc = 0;
  common::Status status = FindFeatureById(*index_, features_, place.feature_id(), &doc);
  if (!status.ok()) return status;
  // Document 0 stands for an id that the index does not have.
  if (doc == 0) return std::shared_ptr<const Feature>();
  common::StatusOr<std::shared_ptr<const Feature>> feature = features_->GetFeature(doc);
  if (!feature.ok()) return feature;
  const double metres = (*feature)->GetCenter().GetDistance(CachedPlacePosition(place)).radians() * kEarthRadiusMetres;
  // Written as a negated comparison so that a NaN distance also means no twin; exactly 50 m is
  // already too far.
  if (!(metres < kTwinDistanceMetres)) return std::shared_ptr<const Feature>();
  return feature;
}

common::StatusOr<std::vector<CachedPlace>> CachedPlacesHandler::Suggest(const TokenizedQuery& query,
                                                                        const Viewport* viewport) const {
  std::vector<CachedPlace> found;
  // In prefix mode an empty query would match every place, and MatchedLength cannot take one.
  if (query.tokens.empty()) return found;
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (!MatchEntry(query.tokens, entries_[i], false)) continue;
    const CachedPlaceProto& place = places_->places(static_cast<int>(i));
    found.push_back({&place, Score(place, viewport), MatchedLength(query, entries_[i], place), nullptr});
  }
  SortAndKeep(&found, 2);
  return found;
}

common::StatusOr<CachedPlaceMatches> CachedPlacesHandler::Search(const TokenizedQuery& query,
                                                                 const Viewport* viewport) const {
  CachedPlaceMatches matches;
  if (query.tokens.empty()) return matches;
  for (size_t i = 0; i < entries_.size(); ++i) {
    const Entry& entry = entries_[i];
    const bool full = MatchEntry(query.tokens, entry, true);
    // Besides a full match, an alias is accepted by its name alone.
    if (!full && !(entry.has_alias && MatchTokenLists(query.tokens, {&entry.name}, false))) continue;
    const CachedPlaceProto& place = places_->places(static_cast<int>(i));
    common::StatusOr<std::shared_ptr<const Feature>> twin = ResolveIndexedFeature(place);
    if (!twin.ok()) return std::move(twin).status();
    CachedPlace record{&place, Score(place, viewport), ByteLength(place.name()), std::move(*twin)};
    // A full match, or home or work by name, answers the request alone: weaker matches collected
    // before it are dropped and later places are not looked at.
    if (full || IsHomeOrWorkAlias(place)) {
      matches.places.clear();
      matches.places.push_back(std::move(record));
      matches.definitive = true;
      return matches;
    }
    matches.places.push_back(std::move(record));
  }
  // Keeping the full size makes this a plain sort.
  SortAndKeep(&matches.places, matches.places.size());
  return matches;
}

common::StatusOr<CachedPlaceMatches> CachedPlacesHandler::ResolveWaypoints(const TokenizedQuery& query,
                                                                           const Viewport* viewport) const {
  // The qualified call bypasses virtual dispatch, so an override of Search does not change
  // waypoints.
  return CachedPlacesHandler::Search(query, viewport);
}

common::StatusOr<std::unique_ptr<CachedPlace>> CachedPlacesHandler::PlaceDetails(uint64_t feature_id) const {
  for (const CachedPlaceProto& place : places_->places()) {
    if (place.feature_id() != feature_id) continue;
    common::StatusOr<std::shared_ptr<const Feature>> twin = ResolveIndexedFeature(place);
    if (!twin.ok()) return std::move(twin).status();
    // No query or viewport takes part, so the score is the base 1.0 and the whole name counts as
    // matched.
    return std::make_unique<CachedPlace>(CachedPlace{&place, 1.0, ByteLength(place.name()), std::move(*twin)});
  }
  return std::unique_ptr<CachedPlace>();
}

}  // namespace search
}  // namespace carmo_vzd_offline
