// The decoders of a stored cell's blocks over arbitrary bytes. The first
// byte picks the decoder, the second the record count; the rest is the
// block (for nodes: the first half the node block, the second its arcs).
#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "offline/routing/proto/routing_protos.sx.h"
#include "offline/routing/store/cell_records.h"

using namespace carmo_vzd_offline::routing;  // NOLINT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int which = data[0] % 7;
  const uint32_t n = data[1];
  const uint8_t* p = data + 2;
  const uint8_t* end = data + size;
  switch (which) {
    case 0: {
      std::vector<NodeRecord> out(n);
      const uint8_t* mid = p + (end - p) / 2;
      if (DecodeNodeBlock(p, mid, n, mid, end, out.data())) {
        for (const NodeRecord& r : out) {
          for (const uint8_t* a = r.first_outgoing; a < r.end_incoming;) {
            ArcFields f;
            if (!DecodeArcRecord(a, end, &f)) __builtin_trap();  // the walk already checked it
            a += f.length;
          }
        }
      }
      break;
    }
    case 1: {
      std::vector<SegmentRecord> out(n);
      if (DecodeSegmentBlock(p, end, n, out.data())) {
        for (uint32_t i = 0; i < n; ++i) CanonicalSegmentRecord(out.data(), n, i);
      }
      break;
    }
    case 2: {
      std::vector<ExternalRefRecord> out(n);
      DecodeExternalRefBlock(p, end, n, out.data());
      break;
    }
    case 3: {
      std::vector<PolylineGroup> groups;
      if (DecodePolylineGroupBlock(p, end, n, &groups)) {
        for (PolylineGroup& g : groups) {
          std::vector<LatLngE5> points;
          for (uint32_t j = 0; j < g.size() && j < 64; ++j) g.AppendPolyline(j, &points);
          std::string bytes;
          std::vector<int32_t> counts;
          g.ToMultiPolyline(&bytes, &counts);
        }
      }
      break;
    }
    case 4: {
      for (const uint8_t* a = p; a != nullptr && a < end;) a = NextArcRecord(a, end);
      break;
    }
    case 5: {
      wendric::RoutileNote note;
      ParseNoteRecord(p, end, &note);
      break;
    }
    default: {
      RCellSmallData small;
      ParseLengthPrefixedMessage(p, end, &small);
      break;
    }
  }
  return 0;
}
