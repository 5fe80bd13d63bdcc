// A photo message as Java hands it over: its depth map and click-to-go map
// are sampled over a grid of directions (inside and beyond the image) and
// the message must serialize and parse back to the same bytes.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <cmath>
#include <string>

#include "render/photo/pano/depth_map.h"
#include "render/photo/proto/portable_zaphro_proto.sx.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vzd_photo::api::Photo photo;
  if (!photo.ParseFromArray(data, static_cast<int>(size))) return 0;
  const vzd_photo::pano::DepthMap depth(photo.depth_map());
  const vzd_photo::pano::PanoMap click(photo.click_to_go_map());
  for (int i = -2; i <= 10; ++i) {
    for (int j = -2; j <= 10; ++j) {
      const double u = i / 8.0, v = j / 8.0;
      const double distance = depth.Distance(u, v);
      if (!(distance >= 0.1 && distance <= 500)) abort();
      click.Lookup(u, v);
      vzd_photo::pano::MapValue(photo.depth_map().map(), u, v);
    }
  }
  const std::string bytes = photo.SerializeAsString();
  vzd_photo::api::Photo again;
  if (!again.ParseFromString(bytes) || again.SerializeAsString() != bytes) abort();
  return 0;
}
