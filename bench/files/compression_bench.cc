// Compression and decompression speed of the block compressor on generated
// text-like and random data and on real files (text from /usr/share/doc, a
// shared library of the system), beside LZ4, a plain memcpy, the walk over
// the compressed elements alone, and that walk plus a memcpy of the output
// (the format's own floor).
#include <dlfcn.h>
#include <string.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "benchmark/benchmark.h"
#include "copy_baseline.h"
#include "zipko/zipko.h"
#ifdef ORV_BENCH_WITH_LZ4
#include <lz4.h>
#endif

namespace {

constexpr size_t kInputSize = 1 << 20;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The copyright files of the installed packages in name order, up to 1 MiB.
std::string DocText() {
  std::vector<std::string> dirs;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/usr/share/doc", ec)) {
    dirs.push_back(entry.path().string());
  }
  std::sort(dirs.begin(), dirs.end());
  std::string text;
  for (const auto& dir : dirs) {
    if (text.size() >= kInputSize) break;
    text += ReadFile(dir + "/copyright");
  }
  if (text.size() > kInputSize) text.resize(kInputSize);
  return text;
}

// The first 1 MiB of the C++ runtime library this binary runs with.
std::string SharedLibrary() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&std::terminate), &info) == 0 || !info.dli_fname) return {};
  std::string bytes = ReadFile(info.dli_fname);
  if (bytes.size() > kInputSize) bytes.resize(kInputSize);
  return bytes;
}

constexpr int kKinds = 4;

const std::string& Input(int kind) {
  static const std::string* const inputs = [] {
    auto* s = new std::string[kKinds];
    std::mt19937 rng(1);
    static const char* const kWords[] = {"Main Street ", "north ", "Avenue ", "the ", "Station ",
                                         "12", "Bridge Road ", "\n", "Park ", "of ", "lane "};
    while (s[0].size() < kInputSize) s[0] += kWords[rng() % 11];
    s[0].resize(kInputSize);
    s[1].resize(kInputSize);
    for (char& c : s[1]) c = static_cast<char>(rng());
    s[2] = DocText();
    s[3] = SharedLibrary();
    return s;
  }();
  return inputs[kind];
}

const char* KindName(int kind) {
  static const char* const kNames[kKinds] = {"text", "random", "doc text", "shared library"};
  return kNames[kind];
}

// Skips the benchmark when a real input is missing on this machine.
bool HaveInput(benchmark::State& state) {
  if (!Input(static_cast<int>(state.range(0))).empty()) return true;
  state.SkipWithError("input not available on this machine");
  return false;
}

std::string Compressed(const std::string& in) {
  std::string packed;
  zipko::CompressToString(in.data(), in.size(), &packed);
  return packed;
}

void BM_ZipkoCompress(benchmark::State& state) {
  if (!HaveInput(state)) return;
  const std::string& in = Input(static_cast<int>(state.range(0)));
  std::string out;
  for (auto _ : state) {
    zipko::CompressToString(in.data(), in.size(), &out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size()));
  state.SetLabel(std::string(KindName(static_cast<int>(state.range(0)))) + " ratio " +
                 std::to_string(static_cast<double>(out.size()) / in.size()));
}

void BM_ZipkoUncompress(benchmark::State& state) {
  if (!HaveInput(state)) return;
  const std::string& in = Input(static_cast<int>(state.range(0)));
  const std::string packed = Compressed(in);
  std::string out(in.size(), '\0');
  for (auto _ : state) {
    if (!zipko::UncompressToBuffer(packed.data(), packed.size(), &out[0])) state.SkipWithError("decode");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size()));
  state.SetLabel(KindName(static_cast<int>(state.range(0))));
}

#ifdef ORV_BENCH_WITH_LZ4
void BM_Lz4Compress(benchmark::State& state) {
  if (!HaveInput(state)) return;
  const std::string& in = Input(static_cast<int>(state.range(0)));
  std::vector<char> out(LZ4_compressBound(static_cast<int>(in.size())));
  int n = 0;
  for (auto _ : state) {
    n = LZ4_compress_default(in.data(), out.data(), static_cast<int>(in.size()),
                             static_cast<int>(out.size()));
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size()));
  state.SetLabel(std::string(KindName(static_cast<int>(state.range(0)))) + " ratio " +
                 std::to_string(static_cast<double>(n) / in.size()));
}

void BM_Lz4Uncompress(benchmark::State& state) {
  if (!HaveInput(state)) return;
  const std::string& in = Input(static_cast<int>(state.range(0)));
  std::vector<char> packed(LZ4_compressBound(static_cast<int>(in.size())));
  const int n = LZ4_compress_default(in.data(), packed.data(), static_cast<int>(in.size()),
                                     static_cast<int>(packed.size()));
  std::string out(in.size(), '\0');
  for (auto _ : state) {
    if (LZ4_decompress_safe(packed.data(), &out[0], n, static_cast<int>(out.size())) < 0) {
      state.SkipWithError("decode");
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size()));
  state.SetLabel(KindName(static_cast<int>(state.range(0))));
}
#endif

// The floor of the format: the serial walk from tag to tag (each element's
// header and literal bytes skipped), moving no bytes. A decoder cannot start
// an element before it knows where the previous one ends. Returns the
// number of elements, or -1 for input this walk does not understand.
int64_t WalkTags(const std::string& packed) {
  const auto* ip = reinterpret_cast<const uint8_t*>(packed.data());
  const uint8_t* const end = ip + packed.size();
  while (ip < end && *ip >= 128) ++ip;  // the length preamble
  ++ip;
  // Bytes from one tag to the next for every tag but the long literals.
  static const std::array<uint8_t, 256> kStep = [] {
    std::array<uint8_t, 256> step{};
    for (int tag = 0; tag < 256; ++tag) {
      static const uint8_t kExtra[4] = {0, 1, 2, 4};
      step[tag] = static_cast<uint8_t>(1 + kExtra[tag & 3] + ((tag & 3) == 0 ? (tag >> 2) + 1 : 0));
    }
    return step;
  }();
  int64_t elements = 0;
  while (ip < end) {
    const uint8_t tag = *ip;
    if (tag < 0xf0 || (tag & 3) != 0) {
      ip += kStep[tag];
    } else {  // a literal whose length follows in 1-4 bytes
      const int bytes = (tag >> 2) - 59;
      if (end - ip < 1 + bytes) return -1;
      uint32_t length = 0;
      for (int i = bytes; i > 0; --i) length = (length << 8) | ip[i];
      ip += 1 + bytes + length + 1;
    }
    ++elements;
  }
  return ip == end ? elements : -1;
}

void BM_ZipkoTagWalk(benchmark::State& state) {
  if (!HaveInput(state)) return;
  const std::string& in = Input(static_cast<int>(state.range(0)));
  const std::string packed = Compressed(in);
  int64_t elements = 0;
  for (auto _ : state) {
    elements = WalkTags(packed);
    benchmark::DoNotOptimize(elements);
  }
  if (elements < 0) state.SkipWithError("the tag walk lost its way");
  state.counters["elements"] = static_cast<double>(elements);
  state.counters["ns_per_element"] = benchmark::Counter(
      static_cast<double>(elements) * state.iterations(),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.SetLabel(KindName(static_cast<int>(state.range(0))));
}

// The whole floor of a decoder: the tag walk, then the output's bytes
// written once by memcpy.
void BM_ZipkoFloor(benchmark::State& state) {
  if (!HaveInput(state)) return;
  const std::string& in = Input(static_cast<int>(state.range(0)));
  const std::string packed = Compressed(in);
  std::string out(in.size(), '\0');
  int64_t elements = 0;
  for (auto _ : state) {
    elements = WalkTags(packed);
    benchmark::DoNotOptimize(elements);
    memcpy(&out[0], in.data(), in.size());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  if (elements < 0) state.SkipWithError("the tag walk lost its way");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size()));
  state.SetLabel(KindName(static_cast<int>(state.range(0))));
}

void BM_Memcpy(benchmark::State& state) {
  if (!HaveInput(state)) return;
  orv_bench::CopyBaseline(state, Input(static_cast<int>(state.range(0))));
}

// Registered input by input, so that each input's compressors, decoders and
// floors run one after another: on a shared machine the load changes within
// seconds, and a ratio is only worth something when both sides ran close
// together. A tenth of a second per repetition keeps the whole binary short.
const bool kRegistered = [] {
  struct Family {
    const char* name;
    void (*run)(benchmark::State&);
  };
  static const Family kFamilies[] = {
      {"BM_ZipkoCompress", BM_ZipkoCompress},
#ifdef ORV_BENCH_WITH_LZ4
      {"BM_Lz4Compress", BM_Lz4Compress},
#endif
      {"BM_ZipkoUncompress", BM_ZipkoUncompress},
#ifdef ORV_BENCH_WITH_LZ4
      {"BM_Lz4Uncompress", BM_Lz4Uncompress},
#endif
      {"BM_ZipkoTagWalk", BM_ZipkoTagWalk},
      {"BM_ZipkoFloor", BM_ZipkoFloor},
      {"BM_Memcpy", BM_Memcpy},
  };
  for (int kind = 0; kind < kKinds; ++kind) {
    for (const Family& family : kFamilies) {
      benchmark::RegisterBenchmark(family.name, family.run)->Arg(kind)->MinTime(0.1);
    }
  }
  return true;
}();

}  // namespace
