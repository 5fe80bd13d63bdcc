// RGraphSegment: a directed road segment of a loaded cell, as the describer
// reads it. A small value (cell, index, cached length); the cell holds
// everything else.
#ifndef VZD_OFFLINE_ROUTING_STORE_RGRAPH_SEGMENT_H_
#define VZD_OFFLINE_ROUTING_STORE_RGRAPH_SEGMENT_H_

#include <stdint.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "offline/routing/describer/abstract_segment.h"
#include "offline/routing/store/rcell.h"

namespace carmo_vzd_offline {
namespace routing {

constexpr double kEarthRadiusMeters = 6371010.0;
// 1e-5 degrees to radians, in this order of rounding.
inline double E5ToRadians(int32_t v) { return v * 1e-5 * 0.017453292519943295; }

class RGraphSegment : public wendric::AbstractSegment {
 public:
  RGraphSegment() = default;
  RGraphSegment(RCell* cell, uint32_t index)
      : cell_(cell), index_(cell == nullptr ? kNone32 : index) {}
  ~RGraphSegment() override = default;

  void GetPolyline(std::vector<std::pair<double, double>>* points) const override;
  bool GetFeatureId(uint64_t out[2]) const override;
  std::string GetCountryCode() const override;
  std::unique_ptr<wendric::PDataNoteIterator> CreateNoteIterator(int kind,
                                                                 int filter) const override;
  // Whether a note of the kind's stored type is attached (no parsing).
  bool GetAttribute(int kind, int filter) const override;
  float GetLength() override;
  uint64_t GetNameKey() const override;
  bool IsOfFeatureType(int32_t code) const override;
  bool ReservedQuery11() const override { return false; }
  bool ReservedQuery12() const override { return false; }
  std::vector<std::unique_ptr<wendric::AbstractSegment>> GetSuccessors() const override;
  bool ReservedQuery14() const override { return false; }

  RCell* cell() const { return cell_; }
  uint32_t index() const { return index_; }
  const SegmentRecord* Record() const {
    return cell_ == nullptr ? nullptr : cell_->Segment(index_);
  }
  uint64_t PackedId() const {
    return uint64_t{index_} << 32 | (cell_ == nullptr ? kNoCell : cell_->id());
  }
  // Bits 0-3 of the polyline's country record; -1 when it cannot be read.
  int CountryIndex() const;
  // The first note-list entry of the list that holds `stored_type` notes
  // and its record index, or null; *owner is this segment, or for type 22
  // the pair's canonical segment.
  const uint8_t* GetRelatedSegmentAttribute(int stored_type, RGraphSegment* owner,
                                            uint32_t* entry_index) const;
  // The next entry of a note list, or null after its last.
  const uint8_t* NextNoteListEntry(const uint8_t* entry, uint32_t* entry_index) const;
  // The note record an entry names and the end of its block, or null.
  const uint8_t* NoteRecordOf(const uint8_t* entry, const uint8_t** end) const;

  static double ComputePolylineLength(const std::vector<LatLngE5>& points);

 private:
  RCell* cell_ = nullptr;
  uint32_t index_ = kNone32;
  float length_ = -1.0f;
};

}  // namespace routing
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_ROUTING_STORE_RGRAPH_SEGMENT_H_
