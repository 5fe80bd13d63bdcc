// SpherixRegion: the interface every region of the sphere implements.
#ifndef VZD_UTIL_GEOMETRY_SPHERIX_REGION_H_
#define VZD_UTIL_GEOMETRY_SPHERIX_REGION_H_

#include "util/coding/coder.h"
#include "util/geometry/spherix_coding.h"
#include "util/geometry/spherix_point.h"

class SpherixCap;
class SpherixCell;
class SpherixLatLngRect;

class SpherixRegion {
 public:
  virtual ~SpherixRegion() {}
  // A heap copy owned by the caller.
  virtual SpherixRegion* Clone() const = 0;
  virtual SpherixCap GetCapBound() const = 0;
  virtual SpherixLatLngRect GetRectBound() const = 0;
  // True only if the whole cell is inside; may be conservative.
  virtual bool Contains(const SpherixCell& cell) const = 0;
  // False only if the region certainly does not meet the cell.
  virtual bool MayIntersect(const SpherixCell& cell) const = 0;
  virtual bool ContainsPoint(const SpherixPoint& p) const = 0;
  virtual void Encode(ByteEncoder* encoder) const = 0;
  virtual bool Decode(SpherixDecoder* decoder) = 0;
  virtual bool DecodeBorrowed(SpherixDecoder* decoder) { return Decode(decoder); }
};

#endif  // VZD_UTIL_GEOMETRY_SPHERIX_REGION_H_
