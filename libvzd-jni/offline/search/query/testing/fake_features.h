// Test-only: features with a fixed rank, centre and hit ranks per index
// name, served by document.
#ifndef VZD_OFFLINE_SEARCH_QUERY_TESTING_FAKE_FEATURES_H_
#define VZD_OFFLINE_SEARCH_QUERY_TESTING_FAKE_FEATURES_H_

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "offline/search/feature/feature.h"

namespace carmo_vzd_offline {
namespace search {

// Serves hand-filled features and address data to code that reads through the feature interfaces.
// A test gets a feature from the source's Add, fills its public fields, and the const getters then
// answer from those fields at call time. GetFeature hands out the same object that Add returned,
// so later edits show through results already given out. Address lists and parents live in maps on
// the source, keyed by document, not on the feature.
class FakeFeature : public Feature {
 public:
  DocId doc_id = 0;
  int64_t fprint = 0;
  uint32_t type = 0;
  double score = 0;
  SpherixLatLng center;
  // Hit ranks per index name; a prefix query gathers every extension.
  std::map<std::string, std::vector<float>> names;
  std::vector<NumberRange> ranges;
  std::map<int32_t, SpherixLatLng> premises;
  std::vector<SpherixLatLng> polyline;  // none when empty
  std::vector<std::pair<std::string, std::string>> original_names;  // (text, language)
  // Name numbers per index name, answered after those of `names`.
  std::map<std::string, std::vector<uint32_t>> name_numbers;
  std::string label;
  PlacesheetDetails details;
  std::vector<AccessPoint> access_points;
  SpherixLatLngRect viewport = SpherixLatLngRect::Empty();  // empty: the centre point

  DocId GetDocId() const override { return doc_id; }
  int64_t GetFprint() const override { return fprint; }
  uint32_t GetFeatureType() const override { return type; }
  SpherixLatLng GetCenter() const override { return center; }
  SpherixLatLngRect GetViewport() const override {
    return viewport.IsEmpty() ? SpherixLatLngRect::FromPoint(center) : viewport;
  }
  std::string GetFprintTerm() const override { return ""; }
  double GetScore() const override { return score; }
  // An index out of range, negative ones included, gives a pair of empty strings, not a failure.
  std::pair<std::string, std::string> GetOriginalName(int i) const override {
    return i >= 0 && static_cast<size_t>(i) < original_names.size() ? original_names[static_cast<size_t>(i)]
                                                                     : std::pair<std::string, std::string>();
  }
  int GetOriginalNameCount() const override { return static_cast<int>(original_names.size()); }
  // Never fails: a key that matches nothing gives an empty list. With names {"main": {0.9, 0.5}}
  // and name_numbers {"maint": {7}}, the prefix key "main" gives (0, 0.9), (0, 0.5), (7, 1.0),
  // while the exact key "main" gives the first two only.
  common::StatusOr<IndexNames> GetIndexNames(const IndexNameQuery& query) const override {
    // A name shorter than the key never matches; an empty prefix key matches every name.
    auto match = [&query](const std::string& name) {
      return query.prefix ? name.compare(0, query.key.size(), query.key) == 0 : name == query.key;
    };
    IndexNames out;
    for (const auto& entry : names) {
      if (!match(entry.first)) continue;
      for (float rank : entry.second) out.emplace_back(0u, rank);
    }
    for (const auto& entry : name_numbers) {
      if (!match(entry.first)) continue;
      for (uint32_t number : entry.second) out.emplace_back(number, 1.0f);
    }
    return out;
  }
  std::vector<NumberRange> GetNumberRanges() const override { return ranges; }
  std::map<int32_t, SpherixLatLng> GetConflatedAddresses() const override { return premises; }
  // Each call builds a new polyline that the caller owns; callers must handle null for a feature
  // without points.
  std::unique_ptr<SpherixPolyline> GetPolyline() const override {
    return polyline.empty() ? nullptr : std::make_unique<SpherixPolyline>(polyline);
  }
  PlacesheetDetails GetPlacesheetDetails() const override { return details; }
  std::vector<AccessPoint> GetAccessPoints() const override { return access_points; }
  std::string GetLabel() const override { return label; }
};

// Document 0 and unknown documents are code 2, as in the real sources.
class FakeFeatureSource : public FeatureSource {
 public:
  // The source keeps ownership of the returned feature. Adding the same document again replaces
  // the entry, and the earlier pointer then lives only as long as some GetFeature result holds
  // that feature.
  FakeFeature* Add(DocId doc_id) {
    auto feature = std::make_shared<FakeFeature>();
    feature->doc_id = doc_id;
    features_[doc_id] = feature;
    return feature.get();
  }
  // Document 0 has no check of its own: it fails by being absent from the map, so it must not be
  // added.
  common::StatusOr<std::shared_ptr<const Feature>> GetFeature(DocId doc_id) override {
    auto it = features_.find(doc_id);
    if (it == features_.end()) return common::Status(common::kUnknown, 0);
    return std::shared_ptr<const Feature>(it->second);
  }
  // Does not look at the added features: a document without an entry gets an empty list, not a
  // failure.
  common::StatusOr<SharedAddresses> GetAddresses(DocId doc_id) override {
    return AddressesOf(addresses, doc_id);
  }
  common::StatusOr<SharedAddresses> GetAlternativeAddresses(DocId doc_id) override {
    return AddressesOf(alternative_addresses, doc_id);
  }
  // Unlike the address lists, this needs the document to have been added. An added document with
  // no entry in `parents` answers 0, meaning no parent.
  common::StatusOr<DocId> GetAddressParent(DocId doc_id) override {
    if (features_.count(doc_id) == 0) return common::Status(common::kUnknown, 0);
    auto it = parents.find(doc_id);
    return it == parents.end() ? DocId{0} : it->second;
  }

  std::map<DocId, DocId> parents;
  // Place and suggestion addresses by document; none when absent.
  std::map<DocId, std::vector<DecodedAddress>> addresses;
  std::map<DocId, std::vector<DecodedAddress>> alternative_addresses;

 private:
  // The result is never null and holds a copy, so later edits to the map do not reach lists
  // already handed out.
  static SharedAddresses AddressesOf(const std::map<DocId, std::vector<DecodedAddress>>& by_doc, DocId doc_id) {
    auto it = by_doc.find(doc_id);
    return std::make_shared<const std::vector<DecodedAddress>>(it == by_doc.end() ? std::vector<DecodedAddress>()
                                                                                  : it->second);
  }

  std::map<DocId, std::shared_ptr<FakeFeature>> features_;
};

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_QUERY_TESTING_FAKE_FEATURES_H_
