// Roads from any coordinates, breaks, runs, offsets, spacings and scales, in
// every layout, as the GeometryUtil natives hand them to the writers: a call
// either writes its road objects whole or is refused with one log line and
// leaves the builder as it was; a written road's float fields are finite,
// its objects end where the builder's vertices do, and a sampled road takes
// at most kMaxSampledRoadVertices vertices.
//
// Input: entry (modulo 4: pieces cut at breaks, one strip of runs, one
// sampled road of runs, a copy of the objects written by pieces), flags
// (bit 0 float layout, bit 1 colour words, bit 2 sampled pieces, bits 3-4
// start cap, bits 5-6 end cap), floats (raw bits): offset, spacing, spacing
// factor, coordinate scale, texture scale; break count (modulo 16), the
// breaks (int16 each); run count (modulo 8), per run limit and value (int16
// each), offset and spacing factor (floats); then the points as raw (x, y)
// pairs of int32.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <cmath>
#include <vector>

#include "byte_reader.h"
#include "jni/vertex_data_builder.h"
#include "map/internal/vector/gl/road_vertices.h"
#include "orvane/log_capture.h"

using namespace vzd_map;

namespace {

void Check(bool ok) {
  if (!ok) abort();
}

// The format whose stride is the layout's size.
int FormatOf(int size) {
  switch (size) {
    case 12: return 0x61;
    case 16: return 0x21;
    case 20: return 0x11;
    default: return 0x311;  // 28
  }
}

float FloatAt(const VertexDataBuilder& b, int vertex, int at) {
  float f;
  memcpy(&f, b.data() + vertex * b.stride() + at, 4);
  return f;
}

// Everything written since `used` bytes is whole objects with finite floats.
void CheckWritten(const VertexDataBuilder& b, int used, size_t objects, bool floats) {
  Check(b.used() % b.stride() == 0);
  Check(!b.object_ends().empty() && b.object_ends().back() == static_cast<uint32_t>(b.vertex_count()));
  uint32_t previous = objects == 0 ? 0 : b.object_ends()[objects - 1];
  for (size_t o = objects; o < b.object_ends().size(); ++o) {
    Check(b.object_ends()[o] >= previous);
    previous = b.object_ends()[o];
  }
  if (!floats) return;
  // The first and last vertices and about 256 between them: a long road
  // repeats one computation, and checking each of a million vertices would
  // cost more than writing them.
  const int first = used / b.stride();
  const int count = b.vertex_count() - first;
  const int step = count > 512 ? count / 256 : 1;
  for (int k = 0; k < count; k += (k < 64 || k >= count - 64) ? 1 : step) {
    for (int at : {0, 4, 8}) Check(std::isfinite(FloatAt(b, first + k, at)));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (orvane_platform::SetLogEcho(false), true);
  (void)quiet;
  ByteReader in(data, size);
  const int entry = in.U8() % 4;
  const uint8_t flags = in.U8();
  const RoadLayout layout = (flags & 1) != 0 ? RoadLayout::kFloat : RoadLayout::kCompact;
  const bool colours = (flags & 2) != 0 && entry != 2;
  const bool sampled_pieces = (flags & 4) != 0;
  const int start_cap = (flags >> 3) & 3;
  const int end_cap = (flags >> 5) & 3;
  const float offset = in.F32();
  const float spacing = in.F32();
  const float factor = in.F32();
  const float coord_scale = in.F32();
  const float texture_scale = in.F32();
  std::vector<int32_t> breaks(in.U8() % 16);
  for (int32_t& b : breaks) b = static_cast<int16_t>(in.U16());
  std::vector<RoadRun> runs(in.U8() % 8);
  for (RoadRun& r : runs) {
    r.limit = static_cast<int16_t>(in.U16());
    r.value = static_cast<int16_t>(in.U16());
    r.offset = in.F32();
    r.spacing_factor = in.F32();
  }
  std::vector<RoadPoint> points;
  while (in.left() >= 8) {
    const int32_t x = in.I32();
    const int32_t y = in.I32();
    points.push_back({static_cast<float>(x), static_cast<float>(y)});
  }

  const bool sampled = entry == 2 || (entry != 1 && sampled_pieces);
  const int layout_size =
      sampled ? kSampledRoadVertexSize : RoadLayoutSize(layout, colours);
  VertexDataBuilder b;
  b.Setup(FormatOf(layout_size), 0);
  // The JNI entry refuses scales that are not finite before they reach here.
  if (std::isfinite(coord_scale)) b.set_coord_scale(coord_scale);
  if (std::isfinite(texture_scale)) b.set_texture_coord_scale(texture_scale);
  const float widths[4] = {offset, spacing, factor, 255.0f};
  const RoadColourWords words = ColourWordsOfWidths(widths);
  const RoadColourWords* words_or_null = colours ? &words : nullptr;
  const int32_t n = static_cast<int32_t>(points.size());
  if (!RoadBreaksWithin(breaks.data(), static_cast<int32_t>(breaks.size()), n)) return 0;

  const int used = b.used();
  const size_t objects = b.object_ends().size();
  bool written = false;
  switch (entry) {
    case 0:
    case 3: {
      const int32_t pieces = AddRoadPieces(points, breaks.data(), static_cast<int32_t>(breaks.size()),
                                           {n, 7, offset, factor}, start_cap, end_cap, layout,
                                           sampled, spacing, 3, words_or_null, &b);
      written = pieces != 0;
      Check(!written || pieces == static_cast<int32_t>(breaks.size()) + 1);
      Check(!written || b.object_ends().size() == objects + pieces);
      break;
    }
    case 1:
      written = AddRoadStrip(points, runs, start_cap, end_cap, layout, 3, words_or_null, &b);
      break;
    case 2:
      written = AddSampledRoad(points, runs, spacing, 3, &b);
      Check(b.vertex_count() <= kMaxSampledRoadVertices);
      break;
  }
  const std::vector<orvane_platform::LogRecord> lines = orvane_platform::TakeLogRecords();
  if (!written) {
    Check(b.used() == used && b.object_ends().size() == objects && !b.refused());
    Check(lines.size() == 1);
    return 0;
  }
  Check(lines.empty());
  CheckWritten(b, used, objects, sampled || layout == RoadLayout::kFloat);
  if (entry == 3 && !b.object_ends().empty()) {
    const int before = b.used();
    const size_t ends = b.object_ends().size();
    const int32_t first = static_cast<int32_t>(breaks.empty() ? 0 : breaks[0] % ends);
    const int32_t count = static_cast<int32_t>(ends) - first;
    Check(RoadObjectsExist(first, count, b));
    const int style_offset = !sampled && layout == RoadLayout::kCompact ? 6 : 14;
    const uint32_t begin = first == 0 ? 0 : b.object_ends()[first - 1];
    const int64_t copy_bytes = static_cast<int64_t>(b.object_ends()[ends - 1] - begin) * b.stride();
    const bool copied =
        CopyRoadObjects(first, count, 9, style_offset, words_or_null, style_offset + 6, &b);
    const size_t copy_lines = orvane_platform::TakeLogRecords().size();
    // Sixteen sampled pieces of a long road fill half the builder, so their
    // copy may pass its byte budget: refused whole, with one line.
    if (!copied) {
      Check(copy_bytes > VertexDataBuilder::kMaxBytes - before);
      Check(b.used() == before && b.object_ends().size() == ends && !b.refused());
      Check(copy_lines == 1);
      return 0;
    }
    Check(copy_lines == 0);
    Check(b.used() - before == copy_bytes);
    Check(b.object_ends().size() == ends + count);
  }
  return 0;
}
