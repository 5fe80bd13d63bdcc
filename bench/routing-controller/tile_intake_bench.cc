// Road-graph tile intake (parse, decode, convert into the open tile
// transaction, name the entry) against plain xz and zlib decoding of the
// same payloads. Throughput is in bytes of the decoded tile body.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "offline/common/compression/compression.h"
#include "offline/routing/controller/testing/controller_test_support.h"
#include "offline/routing/store/testing/test_graph.h"
#include "wendric/offline/client/proto/routile_road_graph_tile.sx.h"

namespace carmo_vzd_offline {
namespace routing {
namespace {

using Payload = wendric::RoadGraphTileProto::EncodedPayload;

// A cell of 64 blocks of 32 nodes in a chain, 4 arcs each way per node.
wendric::RoutilesForCell BenchCell(int x) {
  std::vector<std::pair<int, int>> nodes(64 * 32, {10, 0});
  std::vector<testing_support::TestArc> arcs;
  // Stops four short of the end so that i + d stays in range: the last i is 2043, whose furthest
  // arc reaches node 2047. That makes 2,044 x 4 = 8,176 arcs.
  for (int i = 0; i + 4 < static_cast<int>(nodes.size()); ++i) {
    for (int d = 1; d <= 4; ++d) arcs.push_back({i, i + d, d});
  }
  return testing_support::MakeFlatNetwork(x, 4, 10, nodes, arcs, 32);
}

// Any value other than XZ is packed as zlib, so a new format needs its own branch here and in
// BM_PlainDecoding.
std::string Compressed(int compression, const std::string& plain) {
  return compression == Payload::XZ ? common::XzCompress(plain.data(), plain.size(), 6)
                                    : common::ZlibCompress(plain.data(), plain.size());
}

std::string Tile(int compression, const wendric::RoutilesForCell& cell) {
  const std::string plain = cell.SerializeAsString();
  wendric::RoadGraphTileProto tile;
  tile.set_payload_type(wendric::RoadGraphTileProto::ROUTILES);
  Payload* p = tile.mutable_tile();
  p->set_encryption(Payload::NO_ENCRYPTION);
  p->set_compression(static_cast<Payload::Compression>(compression));
  // This is the size of the plain cell, while data holds the packed bytes.
  p->set_uncompressed_size(static_cast<int64_t>(plain.size()));
  p->set_data(Compressed(compression, plain));
  return tile.SerializeAsString();
}

void BM_TileIntake(benchmark::State& state) {
  const int compression = static_cast<int>(state.range(0));
  // Distinct cells, so that every intake converts.
  std::vector<std::string> tiles;
  for (int x = 0; x < 64; ++x) tiles.push_back(Tile(compression, BenchCell(x)));
  // The size of cell 0 stands for that of all 64 when throughput is worked out.
  const size_t plain = BenchCell(0).SerializeAsString().size();
  testing_support::TestRoots roots;
  auto controller = roots.NewRerouting();
  int version = 1;
  size_t i = 0;
  controller->BeginRoadGraphTileWork();
  for (auto _ : state) {
    // After 64 tiles the open work is ended and begun again off the clock, so this commit is not
    // timed. The raised version sets the next pass over the same tiles apart from the last: round
    // 65 adds tiles[0] again, as version 2.
    if (i == tiles.size()) {
      state.PauseTiming();
      controller->EndRoadGraphTileWork();  // commits
      controller->BeginRoadGraphTileWork();
      ++version;
      i = 0;
      state.ResumeTiming();
    }
    if (!controller->AddRoadGraphTile(tiles[i++], version, 1).ok()) {
      state.SkipWithError("intake failed");
      break;
    }
  }
  // Also reached after a failed intake, so the work begun above is ended either way.
  controller->EndRoadGraphTileWork();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * plain));
}

void BM_PlainDecoding(benchmark::State& state) {
  const int compression = static_cast<int>(state.range(0));
  const std::string plain = BenchCell(0).SerializeAsString();
  const std::string packed = Compressed(compression, plain);
  // Sized to the decoded body up front, so each round writes into the same buffer and the loop
  // allocates no output string.
  std::string out(plain.size(), '\0');
  for (auto _ : state) {
    // The two decoders take the output in a different order: size then pointer for xz, pointer
    // then size for zlib.
    const bool ok = compression == Payload::XZ
                        ? common::XzDecodeToBuffer(packed.data(), packed.size(), out.size(), &out[0])
                        : common::ZlibInflateToBuffer(packed.data(), packed.size(), &out[0],
                                                      out.size());
    if (!ok) {
      state.SkipWithError("decoding failed");
      break;
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * plain.size()));
}

// Each argument reaches the function as state.range(0), so both functions are measured once per
// format.
BENCHMARK(BM_TileIntake)->Arg(Payload::XZ)->Arg(Payload::ZLIB)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainDecoding)->Arg(Payload::XZ)->Arg(Payload::ZLIB)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace routing
}  // namespace carmo_vzd_offline
