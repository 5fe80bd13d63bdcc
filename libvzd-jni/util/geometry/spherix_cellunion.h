// SpherixCellUnion: a region made of cells; normalised, it is sorted, no cell
// contains another and no four siblings stand in for their parent.
#ifndef VZD_UTIL_GEOMETRY_SPHERIX_CELLUNION_H_
#define VZD_UTIL_GEOMETRY_SPHERIX_CELLUNION_H_

#include <vector>

#include "util/geometry/spherix_cap.h"
#include "util/geometry/spherix_cellid.h"
#include "util/geometry/spherix_latlngrect.h"
#include "util/geometry/spherix_region.h"

class SpherixCellUnion final : public SpherixRegion {
 public:
  static constexpr uint8_t kEncodingVersion = 1;

  SpherixCellUnion() = default;

  // Normalises a list in place; true when it became shorter.
  static bool Normalize(std::vector<SpherixCellId>* ids);
  bool Normalize() { return Normalize(&cell_ids_); }

  // Takes over the list's contents as they are, leaving it empty.
  void InitRawSwap(std::vector<SpherixCellId>* ids);
  void InitSwap(std::vector<SpherixCellId>* ids) {
    InitRawSwap(ids);
    Normalize();
  }
  // Every cell at a level min_level + k * level_step, in order.
  void Denormalize(int min_level, int level_step, std::vector<SpherixCellId>* output) const;

  int num_cells() const { return static_cast<int>(cell_ids_.size()); }
  SpherixCellId cell_id(int i) const { return cell_ids_[i]; }
  const std::vector<SpherixCellId>& cell_ids() const { return cell_ids_; }

  // Exact on a normalised union.
  bool Contains(SpherixCellId id) const;
  bool Intersects(SpherixCellId id) const;
  bool Contains(const SpherixPoint& p) const { return Contains(SpherixCellId::FromPoint(p)); }

  SpherixCellUnion* Clone() const override;
  SpherixCap GetCapBound() const override;
  SpherixLatLngRect GetRectBound() const override;
  bool Contains(const SpherixCell& cell) const override;
  bool MayIntersect(const SpherixCell& cell) const override;
  bool ContainsPoint(const SpherixPoint& p) const override { return Contains(p); }
  void Encode(ByteEncoder* encoder) const override;
  bool Decode(SpherixDecoder* decoder) override;

 private:
  std::vector<SpherixCellId> cell_ids_;
};

#endif  // VZD_UTIL_GEOMETRY_SPHERIX_CELLUNION_H_
