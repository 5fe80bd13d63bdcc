// Polygons, outlines, area polygons and extruded polylines from any
// coordinates, indices, texture coordinates, widths and scales, checked and
// written as the GeometryUtil natives do: a call either writes exactly its
// vertices or is refused with one log line and leaves its builders as they
// were; float fields written are finite.
//
// Input: entry (modulo 6: polygon, coloured polygon, area polygon, float
// area polygon, extruded polyline, outline), flags (bit 0 reverse, bit 1
// indices given, bit 2 texture given, bit 3 second builder, bit 4 accumulate),
// shift (byte), origin x and y (int32), floats (raw bits): half width, length
// scale, fixed along value; index count (byte) and the indices (int16 each);
// texture count (byte) and the texture coordinates (floats); then the
// coordinates as raw int32 or float values.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <cmath>
#include <vector>

#include "byte_reader.h"
#include "jni/vertex_data_builder.h"
#include "map/internal/vector/gl/polygon_vertices.h"
#include "map/internal/vector/gl/vertex_record.h"
#include "orvane/log_capture.h"

using namespace vzd_map;

namespace {

void Check(bool ok) {
  if (!ok) abort();
}

float FloatAt(const VertexDataBuilder& b, int vertex, int at) {
  float f;
  memcpy(&f, b.data() + static_cast<size_t>(vertex) * b.stride() + at, 4);
  return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (orvane_platform::SetLogEcho(false), true);
  (void)quiet;
  ByteReader in(data, size);
  const int entry = in.U8() % 6;
  const uint8_t flags = in.U8();
  const bool reverse = (flags & 1) != 0;
  const bool with_indices = (flags & 2) != 0;
  const bool with_texture = (flags & 4) != 0;
  const bool with_second = (flags & 8) != 0;
  const bool accumulate = (flags & 16) != 0;
  const int shift = in.U8();
  const int32_t origin_x = in.I32();
  const int32_t origin_y = in.I32();
  const float half_width = in.F32();
  const float length_scale = in.F32();
  const float fixed_along = in.F32();
  std::vector<int32_t> indices(in.U8());
  for (int32_t& i : indices) i = static_cast<int16_t>(in.U16());
  std::vector<float> texture(in.U8());
  for (float& t : texture) t = in.F32();
  std::vector<int32_t> coords;
  std::vector<float> fcoords;
  while (in.left() >= 4) {
    const uint32_t bits = in.U32();
    coords.push_back(static_cast<int32_t>(bits));
    float f;
    memcpy(&f, &bits, 4);
    fcoords.push_back(f);
  }
  const int32_t count = static_cast<int32_t>(coords.size());

  // An empty texture array counts as absent.
  const float* tex = with_texture && !texture.empty() ? texture.data() : nullptr;
  const int32_t tex_count = static_cast<int32_t>(texture.size());
  VertexDataBuilder fill, second;
  const int area = tex != nullptr ? 0x21 : 0x61;
  const int formats[6] = {0x62, 0x62, area, area, 0x61, 0x62};
  fill.Setup(formats[entry], shift);
  second.Setup(0x62, shift);
  VertexDataBuilder* second_or_null = with_second ? &second : nullptr;
  std::vector<int32_t> corners;
  if (entry <= 3 &&
      !TriangleCorners(with_indices ? indices.data() : nullptr,
                       static_cast<int32_t>(indices.size()), count, &corners)) {
    return 0;
  }
  if ((entry == 2 || entry == 3) && tex != nullptr && !TextureCoversCorners(tex_count, corners)) {
    return 0;
  }
  const int32_t points = count / 2;
  bool written = true;
  int expected = 0;
  switch (entry) {
    case 0:
      written = AddPolygon(coords.data(), corners, origin_x, origin_y, reverse, 5, &fill,
                           second_or_null);
      expected = static_cast<int>(corners.size());
      break;
    case 1:
      written = AddIndexedPolygon(coords.data(), corners, origin_x, origin_y, reverse, 0x80ff0000u,
                                  0x11223344u, &fill, second_or_null);
      expected = static_cast<int>(corners.size());
      break;
    case 2:
    case 3: {
      std::vector<float> positions(count);
      for (int32_t k = 0; k + 1 < count; k += 2) {
        if (entry == 3) {
          positions[k] = fcoords[k];
          positions[k + 1] = fcoords[k + 1];
        } else {
          positions[k] = static_cast<float>(WrappingSub(coords[k], origin_x));
          positions[k + 1] = static_cast<float>(WrappingSub(coords[k + 1], origin_y));
        }
      }
      written = AddAreaPolygon(positions, tex, tex_count, corners, reverse, 5, &fill);
      expected = static_cast<int>(corners.size());
      break;
    }
    case 4:
      written = AddExtrudedPolyline(coords.data(), points, half_width, origin_x, origin_y,
                                    length_scale, fixed_along, accumulate, &fill);
      expected = points >= 2 ? 5 * (points - 1) : 0;
      break;
    case 5: {
      VertexWrite write(&fill);
      AddPolyEdges(coords.data(), points, origin_x, origin_y, 5, &fill);
      written = write.Commit("outline");
      expected = points >= 2 ? 2 * (points - 1) : 0;
      break;
    }
  }
  const std::vector<orvane_platform::LogRecord> lines = orvane_platform::TakeLogRecords();
  if (!written) {
    Check(fill.used() == 0 && fill.index_count() == 0 && second.used() == 0);
    Check(lines.size() == 1);
    return 0;
  }
  Check(lines.empty());
  Check(fill.vertex_count() == expected);
  Check(second.vertex_count() == (with_second && entry <= 1 ? expected : 0));
  if (entry == 2 || entry == 3) {
    for (int v = 0; v < fill.vertex_count(); ++v) {
      for (int at = 0; at < (tex != nullptr ? 16 : 8); at += 4) {
        Check(std::isfinite(FloatAt(fill, v, at)));
      }
    }
  }
  if (entry == 4) {
    for (int v = 0; v < fill.vertex_count(); ++v) Check(std::isfinite(FloatAt(fill, v, 8)));
  }
  return 0;
}
