// Feeds arbitrary bytes to every Spherix decoder; the first byte picks the
// region. Decoded regions are used and encoded again.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/logging.h"
#include "util/geometry/spherix_cap.h"
#include "util/geometry/spherix_cell.h"
#include "util/geometry/spherix_cellunion.h"
#include "util/geometry/spherix_latlngrect.h"
#include "util/geometry/spherix_polyline.h"

namespace {

// Small inputs only for the whole-region operations, which are linear in size.
constexpr size_t kMaxExercisedBytes = 4096;

// The region is encoded again at any input size; the geometry calls after it run only up to
// kMaxExercisedBytes. Their results are dropped, so this finds crashes and failed internal checks,
// not wrong answers. `size` is that of the whole input, selector byte included.
void Exercise(SpherixRegion* region, size_t size) {
  ByteEncoder encoder;
  region->Encode(&encoder);
  if (size > kMaxExercisedBytes) return;
  SpherixCell face(SpherixCellId::FromFace(0));
  region->GetRectBound();
  region->GetCapBound();
  region->MayIntersect(face);
  region->Contains(face);
  region->ContainsPoint(SpherixPoint(1, 0, 0));
  std::unique_ptr<SpherixRegion> clone(region->Clone());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The selector byte is no part of the encoding; a one-byte input gives the decoder nothing to
  // read.
  SpherixDecoder decoder(data + 1, size - 1);
  // The remainder gives every byte value a decoder: 7 picks the cell, 4 and 9 the cell union.
  switch (data[0] % 5) {
    case 0: {
      SpherixCap cap;
      if (cap.Decode(&decoder)) Exercise(&cap, size);
      break;
    }
    case 1: {
      SpherixLatLngRect rect;
      if (rect.Decode(&decoder)) Exercise(&rect, size);
      break;
    }
    case 2: {
      SpherixCell cell;
      if (cell.Decode(&decoder)) Exercise(&cell, size);
      break;
    }
    case 3: {
      SpherixPolyline line;
      if (line.Decode(&decoder)) {
        Exercise(&line, size);
        // Exercise's own size limit ends only Exercise, so it is tested again here; Project also
        // needs a vertex to project onto.
        if (line.num_vertices() > 0 && size <= kMaxExercisedBytes) {
          int next;
          line.Project(SpherixPoint(0, 0, 1), &next);
          // `next` is the index of the vertex after the projected point, so it may be one past the
          // last vertex but never 0.
          CHECK(next >= 1 && next <= line.num_vertices());
          line.IsValid();
        }
      }
      break;
    }
    default: {
      SpherixCellUnion cells;
      if (cells.Decode(&decoder)) {
        Exercise(&cells, size);
        cells.Contains(SpherixCellId::FromFace(1));
        cells.Intersects(SpherixCellId::FromFace(2));
      }
      break;
    }
  }
  return 0;
}
