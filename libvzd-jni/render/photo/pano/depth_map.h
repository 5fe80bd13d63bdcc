// The per-direction lookup images delivered with a photo: the planar depth
// map (which plane each direction sees) and the click-to-go map (which photo a
// click leads to). Both are read defensively: the bytes come from outside.
#ifndef VZD_RENDER_PHOTO_PANO_DEPTH_MAP_H_
#define VZD_RENDER_PHOTO_PANO_DEPTH_MAP_H_

#include <stdint.h>

#include "render/photo/math/vector.h"
#include "render/photo/pano/projection.h"
#include "render/photo/proto/portable_zaphro_proto.sx.h"

namespace vzd_photo {
namespace pano {

// No data, or a zero width or height.
bool MapIsEmpty(const api::Map& map);
// The little-endian value of the pixel nearest (u, v); columns wrap, rows
// clamp, and anything outside the data (or a non-finite coordinate) reads 0.
uint32_t MapValue(const api::Map& map, double u, double v);

struct SurfaceHit {
  math::Vector3 point;   // local frame, metres from the panorama centre
  math::Vector3 normal;  // faces the viewer; zero for no surface
};

class DepthMap {
 public:
  DepthMap() = default;
  explicit DepthMap(const api::PlanarDepthMap& map) : map_(map) {}
  virtual ~DepthMap() = default;

  // |Intersect(u, v).point| clamped to [0.1, 500].
  virtual double Distance(double u, double v) const;
  virtual SurfaceHit Intersect(double u, double v) const;
  // Fewer than two planes, or an empty map.
  virtual bool IsEmpty() const;

 private:
  api::PlanarDepthMap map_;
  SphericalProjection projection_;
};

class PanoMap {
 public:
  PanoMap() = default;
  explicit PanoMap(const api::ClickToGoMap& map) : map_(map) {}
  virtual ~PanoMap() = default;

  // The target under (u, v), or the empty id.
  api::PhotoId Lookup(double u, double v) const;

 private:
  api::ClickToGoMap map_;
};

}  // namespace pano
}  // namespace vzd_photo

#endif  // VZD_RENDER_PHOTO_PANO_DEPTH_MAP_H_
