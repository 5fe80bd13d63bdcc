// Conversion of a synthetic 100 MB download to the stored form and back, in
// MB/s of download bytes, against memcpy of the same bytes and zlib level 9
// of the blob bytes alone (each chunk without its columns, as stored).
#include <stdio.h>
#include <string.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "benchmark/benchmark.h"
#include "offline/common/compression/compression.h"
#include "offline/common/io/mem_blocks.h"
#include "offline/common/io/string_reader.h"
#include "offline/search/index/inverted_index_conversion.h"
#include "offline/search/index/testing/index_files.h"
#include "offline/search/index/testing/wire_index_writer.h"
#include "serix/io/zero_copy_stream_impl_lite.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

// Builds one synthetic download in wire form and times its conversion to the stored form and back,
// next to two baselines. The fixture generates posting lists from a fixed seed, groups them into
// framed chunks and converts the result once, so the disk-to-wire benchmark starts from the output
// of the wire-to-disk conversion. Along the way it keeps a serialized message per chunk for the
// zlib baseline. The benchmarks read this shared fixture through Data() and leave it unchanged.
constexpr size_t kDownloadBytes = 100u << 20;
// Tested after each term, which adds three lists, so a chunk closes at 2001 lists: 666 terms give
// 1998, and the 667th passes the limit.
constexpr size_t kListsPerChunk = 2000;

struct Fixture {
  Fixture() {
    // The order of the sections matters: the loop below fills name codes for section 1 and
    // relations for section 2 by index.
    const InvertedIndexDescriptorProto descriptor = MakeTestDescriptor(
        {{"plain"}, {"names", "", NAME_ATTACHMENT}, {"rel", "", REL_ATTACHMENT}}, 3);
    std::mt19937 rng(41);
    std::vector<WirePosting> chunk;
    download = WriteWireIndex(descriptor, {}, 1);
    WireInvertedIndex first;
    first.set_descriptor(descriptor.SerializeAsString());
    blob_bytes.push_back(first.SerializeAsString());
    // Fixed-width terms: byte order is trie order.
    for (int term = 0; download.size() < kDownloadBytes; ++term) {
      char text[16];
      // Ten characters and the terminator fit the buffer: term 12 becomes "t000000012".
      snprintf(text, sizeof(text), "t%09d", term);
      for (SectionId s = 0; s < 3; ++s) {
        WirePosting p;
        p.term = text;
        p.tile = static_cast<TileId>(s);
        p.section = s;
        // end is one past the last document of the previous run, and n counts the documents of the
        // list over its runs.
        uint32_t end = 0, n = 0;
        for (int r = 1 + static_cast<int>(rng() % 12); r > 0; --r) {
          // The extra 1 keeps runs apart and leaves document 0 out. With a random part of 0 and
          // length 4, the first run covers 1 to 4 and end is 5, so the next run starts at 6 or
          // later.
          const uint32_t start = end + 1 + static_cast<uint32_t>(rng() % 300);
          const uint32_t length = 1 + static_cast<uint32_t>(rng() % 4);
          p.runs.push_back({start, length});
          end = start + length;
          n += length;
        }
        if (s == 1) {
          // One code per document, not per run, hence the count n.
          for (uint32_t i = 0; i < n; ++i) p.name_codes.push_back(static_cast<uint32_t>(rng() % 9));
        } else if (s == 2) {
          p.relations = {{0, n, static_cast<uint32_t>(rng() % 1000)}};
        }
        chunk.push_back(std::move(p));
      }
      // The download grows only in this branch, so the outer loop can end only right after a flush
      // and no lists are left over in chunk.
      if (chunk.size() >= kListsPerChunk) {
        const WireInvertedIndex message = MakeWireChunk(descriptor, chunk);
        download += FrameWireChunk(message);
        // What the stored file keeps of the chunk: its count.
        WireInvertedIndex blob;
        blob.set_posting_list_count(message.posting_list_count());
        blob_bytes.push_back(blob.SerializeAsString());
        chunk.clear();
      }
    }
    zentrik::serix::io::ArrayInputStream input(download.data(), static_cast<int>(download.size()));
    auto stream = MakeWireToDiskStream(&input);
    // Starts as true so that a stream that could not be made also counts as a failure.
    bool failed = true;
    if (stream.ok()) file = DrainStream(stream->get(), &failed);
    if (failed) file.clear();
  }
  std::string download;
  std::string file;
  // The descriptor's message comes first, then one entry per chunk.
  std::vector<std::string> blob_bytes;
};

// Built on the first call, which each benchmark makes before its timed loop, and never destroyed.
const Fixture& Data() {
  static const Fixture* fixture = new Fixture();
  return *fixture;
}

void BM_WireToDisk(benchmark::State& state) {
  const Fixture& f = Data();
  for (auto _ : state) {
    zentrik::serix::io::ArrayInputStream input(f.download.data(), static_cast<int>(f.download.size()));
    auto stream = MakeWireToDiskStream(&input);
    bool failed = true;
    if (stream.ok()) benchmark::DoNotOptimize(DrainStream(stream->get(), &failed));
    if (failed) state.SkipWithError("conversion failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.download.size()));
}
BENCHMARK(BM_WireToDisk)->Unit(benchmark::kMillisecond);

void BM_DiskToWire(benchmark::State& state) {
  const Fixture& f = Data();
  for (auto _ : state) {
    // The block points into the fixture's string, which outlives the stream.
    auto stream = MakeDiskToWireStream(std::make_unique<common::StringReader>(
        common::MakeNoCleanupMemBlock(f.file.data(), f.file.size())));
    bool failed = true;
    if (stream.ok()) benchmark::DoNotOptimize(DrainStream(stream->get(), &failed));
    if (failed) state.SkipWithError("conversion failed");
  }
  // Counts download bytes rather than stored bytes, so that both directions report the same unit.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.download.size()));
}
BENCHMARK(BM_DiskToWire)->Unit(benchmark::kMillisecond);

void BM_MemcpyBase(benchmark::State& state) {
  const Fixture& f = Data();
  // Filling the string here touches its pages before timing starts.
  std::string copy(f.download.size(), '\0');
  for (auto _ : state) {
    memcpy(&copy[0], f.download.data(), f.download.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.download.size()));
}
BENCHMARK(BM_MemcpyBase)->Unit(benchmark::kMillisecond);

// Bytes processed: the blob bytes themselves.
void BM_ZlibBlobsBase(benchmark::State& state) {
  const Fixture& f = Data();
  size_t total = 0;
  for (const std::string& b : f.blob_bytes) total += b.size();
  std::string out;
  for (auto _ : state) {
    for (const std::string& b : f.blob_bytes) {
      benchmark::DoNotOptimize(common::ZlibCompressLengthPrefixed(b.data(), b.size(), &out));
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * total));
  // One more than the number of chunks, because of the descriptor's entry.
  state.counters["blobs"] = static_cast<double>(f.blob_bytes.size());
}
BENCHMARK(BM_ZlibBlobsBase)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace search
}  // namespace carmo_vzd_offline
