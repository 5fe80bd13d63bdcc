// A 5 × 5 grid of linked photos for the navigation benchmarks.
#ifndef BENCH_PHOTO_PHOTO_GRID_H_
#define BENCH_PHOTO_PHOTO_GRID_H_

#include <memory>
#include <string>
#include <vector>

#include "render/photo/overlay/testing_photos.h"
#include "render/photo/swipe/area_connectivity.h"

namespace vzd_photo {

using overlay::Metres;
using swipe::TestVertex;

// A 5 × 5 grid of photos 8 m apart, each linked to its four neighbours.
inline std::vector<TestVertex> Grid() {
  std::vector<TestVertex> v;
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 5; ++x) {
      std::vector<uint32_t> n;
      if (x > 0) n.push_back(static_cast<uint32_t>(y * 5 + x - 1));
      if (x < 4) n.push_back(static_cast<uint32_t>(y * 5 + x + 1));
      if (y > 0) n.push_back(static_cast<uint32_t>((y - 1) * 5 + x));
      if (y < 4) n.push_back(static_cast<uint32_t>((y + 1) * 5 + x));
      v.push_back(Metres("g" + std::to_string(y * 5 + x), 8.0 * (x - 2), 8.0 * (y - 2), n));
    }
  }
  return v;
}

// A store holding the grid as one answered area around the origin.
inline void LoadGrid(swipe::AreaConnectivityStore* store) {
  swipe::KeepingConnectivityService service;
  store->Update({0, 0, 0}, &service);
  service.Answer("", swipe::MakeArea("k", -1, -1, 1, 1, Grid(), 25));
  store->Update({0, 0, 0}, &service);
}

class GridProvider : public swipe::PrimaryPhotoProvider {
 public:
  std::shared_ptr<const pano::Metadata> PrimaryPhoto(const api::RenderOptions&) override { return photo; }
  std::shared_ptr<const pano::Metadata> photo =
      std::make_shared<pano::Metadata>(overlay::PhotoAt(Grid()[12]));
};

}  // namespace vzd_photo

#endif  // BENCH_PHOTO_PHOTO_GRID_H_
