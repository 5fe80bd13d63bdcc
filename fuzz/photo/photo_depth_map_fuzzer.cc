// A photo message as Java hands it over: its depth map and click-to-go map
// are sampled over a grid of directions (inside and beyond the image), its
// metadata and the meshes of level 2 and of the top level are built (sizes
// and crops from the message), and the message must serialize and parse back
// to the same bytes.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <cmath>
#include <string>

#include "render/photo/pano/depth_map.h"
#include "render/photo/pano/mesh_manager.h"
#include "render/photo/pano/metadata.h"
#include "render/photo/pano/photo.h"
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
  auto metadata = std::make_shared<const vzd_photo::pano::Metadata>(photo);
  metadata->SurfacePoint({0.3, 0.5, -0.2});
  metadata->ClickTarget({-1, 0.2, 0.1});
  carmo_shared::geom::Camera camera;
  camera.set_fov_degrees(60);
  camera.mutable_size()->set_height(1080);
  vzd_photo::pano::ZoomLevel(metadata->projection(), metadata->pyramid(), camera, 1);
  auto manager = vzd_photo::pano::MeshManager::Make(metadata, 64, metadata->pyramid().max_level + 1);
  manager->CreateLevel(2);
  const vzd_photo::pano::Patches* patches = manager->GetMesh(2, nullptr);
  if (patches == nullptr) abort();
  for (const auto& patch : *patches) {
    const auto* mesh = static_cast<const vzd_photo::pano::MeshCpu*>(patch->mesh());
    for (size_t k = 0; k < mesh->index_count(); ++k) {
      if (mesh->index_data()[k] >= mesh->vertex_count()) abort();
    }
    vzd_photo::pano::TileForBounds(metadata->pyramid(), mesh->TextureBounds(), 2);
  }
  // The top level too, whose tiles the message's sizes and crop shape.
  const int32_t top = metadata->pyramid().max_level;
  manager->CreateLevel(top);
  const vzd_photo::pano::Patches* top_patches = manager->GetMesh(top, nullptr);
  if (top > 2 && top_patches == nullptr) abort();
  const std::string bytes = photo.SerializeAsString();
  vzd_photo::api::Photo again;
  if (!again.ParseFromString(bytes) || again.SerializeAsString() != bytes) abort();
  return 0;
}
