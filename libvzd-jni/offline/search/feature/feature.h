// A feature (place, street or address) of a search result, and the source
// that reads features by their DocId.
#ifndef VZD_OFFLINE_SEARCH_FEATURE_FEATURE_H_
#define VZD_OFFLINE_SEARCH_FEATURE_FEATURE_H_

#include <stdint.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "offline/common/statusor.h"
#include "offline/search/feature/address_decoder.h"
#include "offline/search/feature/feature_decoders.h"
#include "offline/search/feature/index_name_decoder.h"
#include "offline/search/index/index_ids.h"
#include "util/geometry/spherix_latlng.h"
#include "util/geometry/spherix_latlngrect.h"
#include "util/geometry/spherix_polyline.h"

namespace carmo_vzd_offline {
namespace search {

struct NumberRange {
  std::vector<int32_t> number;
  bool flag = false;
  DocId doc_id = 0;
  // Distances in metres along the polyline, one per number when present.
  std::vector<int32_t> value;

  bool operator==(const NumberRange& o) const {
    return number == o.number && flag == o.flag && doc_id == o.doc_id && value == o.value;
  }
};

struct Phone {
  std::string number;
  std::optional<std::string> label;
  std::string dial_number;

  bool operator==(const Phone& o) const {
    return number == o.number && label == o.label && dial_number == o.dial_number;
  }
};

struct PlacesheetDetails {
  float rating = -1.0f;
  uint32_t count = 0;
  std::string data;
  std::string text;
  std::vector<Phone> phones;
  uint32_t details_code = 4294967295u;

  bool operator==(const PlacesheetDetails& o) const {
    return rating == o.rating && count == o.count && data == o.data && text == o.text && phones == o.phones &&
           details_code == o.details_code;
  }
};

// Read-only; absent fields give defaults and decoding errors empty values.
class Feature {
 public:
  virtual ~Feature() = default;
  virtual DocId GetDocId() const = 0;
  virtual int64_t GetFprint() const = 0;
  virtual uint32_t GetFeatureType() const = 0;
  virtual SpherixLatLng GetCenter() const = 0;
  virtual SpherixLatLngRect GetViewport() const = 0;
  // "fprint:0x" and the id in lower-case hexadecimal (two's complement).
  virtual std::string GetFprintTerm() const = 0;
  virtual double GetScore() const = 0;
  // Text and language of name i, i below GetOriginalNameCount.
  virtual std::pair<std::string, std::string> GetOriginalName(int i) const = 0;
  virtual int GetOriginalNameCount() const = 0;
  virtual common::StatusOr<IndexNames> GetIndexNames(const IndexNameQuery& query) const = 0;
  virtual std::vector<NumberRange> GetNumberRanges() const = 0;
  virtual std::map<int32_t, SpherixLatLng> GetConflatedAddresses() const = 0;
  // Null without a polyline.
  virtual std::unique_ptr<SpherixPolyline> GetPolyline() const = 0;
  virtual PlacesheetDetails GetPlacesheetDetails() const = 0;
  virtual std::vector<AccessPoint> GetAccessPoints() const = 0;
  virtual std::string GetLabel() const = 0;
};

// Decoded addresses shared with the cache that keeps them: a reader holds
// them as long as it needs while the cache may drop its own reference.
using SharedAddresses = std::shared_ptr<const std::vector<DecodedAddress>>;

class FeatureSource {
 public:
  virtual ~FeatureSource() = default;
  virtual common::StatusOr<std::shared_ptr<const Feature>> GetFeature(DocId doc_id) = 0;
  // Never null when ok.
  virtual common::StatusOr<SharedAddresses> GetAddresses(DocId doc_id) = 0;
  virtual common::StatusOr<SharedAddresses> GetAlternativeAddresses(DocId doc_id) = 0;
  // The parent document that the feature's address set names, 0 for none.
  virtual common::StatusOr<DocId> GetAddressParent(DocId doc_id) = 0;
};

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_FEATURE_FEATURE_H_
