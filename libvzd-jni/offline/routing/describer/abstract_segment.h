// The describer's view of a road: a directed segment with its geometry,
// identity and route notes, and the notes' subpaths. The road graph
// implements these for its cells; the describer only reads through them.
#ifndef VZD_OFFLINE_ROUTING_DESCRIBER_ABSTRACT_SEGMENT_H_
#define VZD_OFFLINE_ROUTING_DESCRIBER_ABSTRACT_SEGMENT_H_

#include <stdint.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "serix/repeated_field.h"
#include "wendric/shared/describer/proto/describer_protos.sx.h"

namespace wendric {

// The segments a note spans, in travel order.
class PDataNoteSubpath {
 public:
  virtual ~PDataNoteSubpath() = default;
  virtual int size() = 0;
  // The node number of element i; -1 when it cannot be resolved.
  virtual int64_t NodeAt(int i) = 0;
};

// The notes of one kind attached to a segment.
class PDataNoteIterator {
 public:
  virtual ~PDataNoteIterator() = default;
  virtual bool AtEnd() const = 0;
  virtual void Next() = 0;
  // The describer's note kind, 0 to 10.
  virtual int GetType() const = 0;
  virtual int GetByteValue() const = 0;
  virtual PDataNoteSubpath* GetSubpath() = 0;
  virtual uint64_t GetNoteKey() const = 0;
  virtual uint64_t GetSubNoteKey(int i) const = 0;
  virtual const PDataName& GetName() const = 0;
  virtual const PDataSign& GetSign() const = 0;
  virtual const BorderLocationName& GetBorderLocationName() const = 0;
  virtual const PDataName& GetSecondName() const = 0;
  virtual const ::zentrik::serix::RepeatedPtrField<ManeuverAttributes>& GetManeuverAttributes()
      const = 0;
  virtual const PDataToll& GetToll() const = 0;
  virtual const PDataName& GetThirdName() const = 0;
};

class AbstractSegment {
 public:
  virtual ~AbstractSegment() = default;
  // Appends (latitude, longitude) in radians, in travel direction.
  virtual void GetPolyline(std::vector<std::pair<double, double>>* points) const = 0;
  virtual bool GetFeatureId(uint64_t out[2]) const = 0;
  // Empty when unknown.
  virtual std::string GetCountryCode() const = 0;
  // `filter` is the travel mode; -1 for any.
  virtual std::unique_ptr<PDataNoteIterator> CreateNoteIterator(int kind, int filter) const = 0;
  virtual bool GetAttribute(int kind, int filter) const = 0;
  // Metres.
  virtual float GetLength() = 0;
  virtual uint64_t GetNameKey() const = 0;
  virtual bool IsOfFeatureType(int32_t code) const = 0;
  // Queries a segment may answer; a road graph without the data says false.
  virtual bool ReservedQuery11() const = 0;
  virtual bool ReservedQuery12() const = 0;
  virtual std::vector<std::unique_ptr<AbstractSegment>> GetSuccessors() const = 0;
  virtual bool ReservedQuery14() const = 0;
};

// A found path as the describer reads it: directed segments in travel
// order and where the path starts and ends along the first and last.
class AbstractPath {
 public:
  virtual ~AbstractPath() = default;
  virtual AbstractSegment* segment(int i) = 0;
  virtual int num_segments() const = 0;
  virtual double start_fraction() const = 0;
  virtual double end_fraction() const = 0;
  // Whether the subpath matches the segments with its element j (negative:
  // from its end) at segment i; `partial` compares only the overlap.
  virtual bool MatchesSubpath(int i, PDataNoteSubpath* subpath, int j, bool partial) = 0;
  // Sets *same_value / *other_value when a segment's grouping key repeats
  // with the same / a different byte value.
  virtual void CheckRepeatedSegments(bool* same_value, bool* other_value) const = 0;
};

}  // namespace wendric

#endif  // VZD_OFFLINE_ROUTING_DESCRIBER_ABSTRACT_SEGMENT_H_
