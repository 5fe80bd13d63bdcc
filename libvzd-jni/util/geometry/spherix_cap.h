// SpherixCap: all points within a chord angle of a unit centre.
#ifndef VZD_UTIL_GEOMETRY_SPHERIX_CAP_H_
#define VZD_UTIL_GEOMETRY_SPHERIX_CAP_H_

#include <ostream>
#include <vector>

#include "util/geometry/spherix_angle.h"
#include "util/geometry/spherix_cellid.h"
#include "util/geometry/spherix_latlngrect.h"
#include "util/geometry/spherix_region.h"

class SpherixCap final : public SpherixRegion {
 public:
  static constexpr size_t kEncodedSize = 32;

  // The empty cap.
  SpherixCap() : center_(1, 0, 0), radius_(SpherixChordAngle::Negative()) {}
  SpherixCap(const SpherixPoint& center, SpherixChordAngle radius)
      : center_(center), radius_(radius) {}
  SpherixCap(const SpherixPoint& center, SpherixAngle radius)
      : center_(center),
        radius_(SpherixChordAngle(SpherixAngle(std::fmin(radius.radians(), spherix_const::kPi)))) {}
  explicit SpherixCap(const SpherixPoint& center)
      : center_(center), radius_(SpherixChordAngle::Zero()) {}
  static SpherixCap Empty() { return SpherixCap(); }
  static SpherixCap Full() {
    return SpherixCap(SpherixPoint(1, 0, 0), SpherixChordAngle::Straight());
  }

  const SpherixPoint& center() const { return center_; }
  SpherixChordAngle radius() const { return radius_; }
  bool IsEmpty() const { return radius_.is_negative(); }
  bool IsFull() const { return radius_.length2() == 4; }
  SpherixAngle GetRadius() const { return radius_.ToAngle(); }
  double height() const { return 0.5 * radius_.length2(); }

  bool Contains(const SpherixPoint& p) const { return SpherixChordAngle(center_, p) <= radius_; }
  void AddPoint(const SpherixPoint& p);
  void AddCap(const SpherixCap& other);
  SpherixCap Complement() const;
  void GetCellUnionBound(std::vector<SpherixCellId>* cell_ids) const;

  SpherixCap* Clone() const override { return new SpherixCap(*this); }
  SpherixCap GetCapBound() const override { return *this; }
  SpherixLatLngRect GetRectBound() const override;
  bool Contains(const SpherixCell& cell) const override;
  bool MayIntersect(const SpherixCell& cell) const override;
  bool ContainsPoint(const SpherixPoint& p) const override { return Contains(p); }
  void Encode(ByteEncoder* encoder) const override;
  bool Decode(SpherixDecoder* decoder) override;

  // Whether the cap meets the cell's interior or edges, given its four
  // normalised vertices, none of which is inside the cap.
  bool Intersects(const SpherixCell& cell, const SpherixPoint* vertices) const;

 private:
  SpherixPoint center_;
  SpherixChordAngle radius_;
};

std::ostream& operator<<(std::ostream& os, const SpherixCap& cap);

#endif  // VZD_UTIL_GEOMETRY_SPHERIX_CAP_H_
