// Throughput of the resource stream over a 64 MiB gzip payload, CTR-encrypted
// and digest-verified, against its three layers measured alone (SHA-256 over
// the file, CTR decrypt, gzip inflate through the stream) and raw zlib
// inflate into one buffer. The time per iteration of the parts adds up to
// compare with the whole.
#include <zlib.h>

#include <memory>
#include <random>
#include <string>

#include "benchmark/benchmark.h"
#include "offline/common/encryption/aes_ctr.h"
#include "offline/common/encryption/encrypted_input_stream.h"
#include "offline/common/encryption/hash_verifying_decryptor.h"
#include "offline/common/resource/resource_file_writer.h"
#include "offline/common/resource/resource_input_stream.h"
#include "serix/io/gzip_stream.h"
#include "serix/io/zero_copy_stream_impl_lite.h"

namespace carmo_vzd_offline {
namespace common {
namespace {

using zentrik::serix::io::ArrayInputStream;
using zentrik::serix::io::GzipInputStream;
using zentrik::serix::io::ZeroCopyInputStream;

// Builds one payload with its gzip, ciphertext and resource file on first use, then times reading
// them back, whole and layer by layer. The benchmarks share that fixture read-only and fetch it
// before their timed loops, so building it is not measured. Each iteration sets up new streams or
// a new inflate state, because a drained one has nothing left to give. Byte counts and end states
// are checked every time, so a layer that stops early ends its benchmark with an error instead of
// posting a fast figure.
constexpr size_t kPayloadSize = size_t{64} << 20;
// The block size of the file source the stream reads downloaded files with.
constexpr int kSourceBlock = 65536;
constexpr int kChunkSize = 1 << 20;
const std::string kKey = "resource-key-16b";
const std::string kNonce = "twelve-bytes";

std::string Gzip(const std::string& in) {
  z_stream z{};
  // Adding 16 to the window bits of 15 asks zlib for a gzip header and trailer instead of its own
  // wrapper.
  if (deflateInit2(&z, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) return "";
  // deflateBound is asked after the init because it depends on those settings; with that much room
  // the single Z_FINISH call can take all input and end the stream.
  std::string out(deflateBound(&z, static_cast<uLong>(in.size())), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = reinterpret_cast<Bytef*>(&out[0]);
  z.avail_out = static_cast<uInt>(out.size());
  const int r = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return r == Z_STREAM_END ? out : "";
}

struct Fixture {
  std::string payload;     // text-like map data
  std::string gz;          // gzip of the payload
  std::string ciphertext;  // CTR of gz
  resource_testing::ResourceFile file;
};

const Fixture& TheFixture() {
  static const Fixture* const f = [] {
    auto* f = new Fixture;
    // The fixed seed and the standard's exact definition of mt19937 give the same payload on every
    // run, so figures can be compared between runs.
    std::mt19937 rng(7);
    static const char* const kWords[] = {"Main Street ", "north ", "Avenue ", "the ",
                                         "Station ", "Bridge Road ", "\n", "Park ", "lane "};
    // The loop's last turn starts below kPayloadSize and adds at most 12 characters of words plus
    // 5 digits, so it overshoots by at most 16 bytes; the 32 spare bytes keep the string from
    // reallocating.
    f->payload.reserve(kPayloadSize + 32);
    while (f->payload.size() < kPayloadSize) {
      f->payload += kWords[rng() % 9];
      f->payload += std::to_string(rng() % 100000);
    }
    f->payload.resize(kPayloadSize);
    f->gz = Gzip(f->payload);
    f->ciphertext = resource_testing::CtrEncrypt(kKey, kNonce, f->gz);
    ResourceResponseHeader header;
    header.mutable_payload_encoding()->set_compression(ResourcePayloadEncoding::GZIP);
    header.mutable_payload_encoding()->set_encryption_nonce(kNonce);
    f->file = resource_testing::MakeResourceFile(header.SerializeAsString(), f->ciphertext,
                                                 kChunkSize);
    return f;
  }();
  return *f;
}

// The stream gets a bare pointer into `bytes`, so the string must outlive it, and the size must
// fit an int. At 65536 bytes a block, 64 MiB would come in 1024 pieces.
std::unique_ptr<ArrayInputStream> Source(const std::string& bytes) {
  return std::make_unique<ArrayInputStream>(bytes.data(), static_cast<int>(bytes.size()),
                                            kSourceBlock);
}

// Reads `stream` to its end; the bytes read.
int64_t Drain(ZeroCopyInputStream* stream) {
  const void* data;
  int size;
  int64_t total = 0;
  // Next returns false at the end and on an error alike, so callers compare the total and ask the
  // stream for its state afterwards.
  while (stream->Next(&data, &size)) {
    benchmark::DoNotOptimize(data);
    total += size;
  }
  return total;
}

// bytes_per_second counts what the benchmark reads; payload_per_second the
// 64 MiB payload all of them stand for, the rate the stream's user sees.
void Label(benchmark::State& state, const std::string& what, size_t in_bytes) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(in_bytes));
  // This counter kind multiplies the value by the iterations and divides by the time: at 100 ms an
  // iteration it shows 640Mi per second, whatever in_bytes is.
  state.counters["payload_per_second"] = benchmark::Counter(
      static_cast<double>(kPayloadSize), benchmark::Counter::kIsIterationInvariantRate,
      benchmark::Counter::kIs1024);
  state.SetLabel(what + ", reads " + std::to_string(in_bytes >> 10) + " KiB");
}

// The parts, each a single layer over its own materialized input.
bool Verify(const Fixture& f) {
  FileVerificationInfo info;
  if (!info.ParseFromString(f.file.verification)) return false;
  auto source = Source(f.file.file);
  EncryptedInputStream stream(std::make_unique<HashVerifyingDecryptor>(info), source.get());
  return Drain(&stream) == static_cast<int64_t>(f.file.file.size()) && !stream.failed();
}

bool Decrypt(const Fixture& f) {
  // CTR output depends on the position in the key stream, so each pass needs a new decryptor that
  // starts at the beginning.
  auto decryptor = MakeAesCtrDecryptor(kKey, kNonce);
  if (!decryptor.ok()) return false;
  auto source = Source(f.ciphertext);
  EncryptedInputStream stream(std::move(decryptor).value(), source.get());
  return Drain(&stream) == static_cast<int64_t>(f.ciphertext.size()) && !stream.failed();
}

bool Inflate(const Fixture& f) {
  auto source = Source(f.gz);
  GzipInputStream stream(source.get(), GzipInputStream::AUTO);
  // Z_STREAM_END shows that zlib reached the gzip trailer and its checksum matched; the byte count
  // alone would not tell that.
  return Drain(&stream) == static_cast<int64_t>(kPayloadSize) &&
         stream.ZlibErrorCode() == Z_STREAM_END;
}

void BM_ResourceStreamEndToEnd(benchmark::State& state) {
  const Fixture& f = TheFixture();
  for (auto _ : state) {
    ResourceInputStream stream(Source(f.file.file), kKey, f.file.verification);
    if (Drain(&stream) != static_cast<int64_t>(kPayloadSize) || !stream.status().ok()) {
      state.SkipWithError("the resource stream failed");
      return;
    }
  }
  Label(state, "verify+decrypt+inflate", f.file.file.size());
}

void BM_PartVerifySha256(benchmark::State& state) {
  const Fixture& f = TheFixture();
  for (auto _ : state) {
    if (!Verify(f)) {
      state.SkipWithError("verification failed");
      return;
    }
  }
  Label(state, "chunk digests", f.file.file.size());
}

void BM_PartDecryptCtr(benchmark::State& state) {
  const Fixture& f = TheFixture();
  for (auto _ : state) {
    if (!Decrypt(f)) {
      state.SkipWithError("decryption failed");
      return;
    }
  }
  Label(state, "AES-128-CTR", f.ciphertext.size());
}

void BM_PartInflateGzipStream(benchmark::State& state) {
  const Fixture& f = TheFixture();
  for (auto _ : state) {
    if (!Inflate(f)) {
      state.SkipWithError("inflate failed");
      return;
    }
  }
  Label(state, "gzip stream", f.gz.size());
}

// The three parts one after another: the sum of the parts in one figure.
void BM_PartsInSequence(benchmark::State& state) {
  const Fixture& f = TheFixture();
  for (auto _ : state) {
    // Each part reads its own prepared input, not the output of the part before, so no bytes are
    // handed along here.
    if (!Verify(f) || !Decrypt(f) || !Inflate(f)) {
      state.SkipWithError("a part failed");
      return;
    }
  }
  Label(state, "verify, decrypt, inflate apart", f.file.file.size());
}

void BM_RawZlibInflate(benchmark::State& state) {
  const Fixture& f = TheFixture();
  // Allocated and filled once before the loop, so the timed part has no output allocation or first
  // touch of its pages.
  std::string out(kPayloadSize, '\0');
  for (auto _ : state) {
    z_stream z{};
    if (inflateInit2(&z, 15 + 16) != Z_OK) {
      state.SkipWithError("inflateInit2");
      return;
    }
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(f.gz.data()));
    z.avail_in = static_cast<uInt>(f.gz.size());
    z.next_out = reinterpret_cast<Bytef*>(&out[0]);
    z.avail_out = static_cast<uInt>(out.size());
    // With all input present and room for the whole payload, one Z_FINISH call must reach
    // Z_STREAM_END; any other result is treated as an error.
    const int r = inflate(&z, Z_FINISH);
    const uLong produced = z.total_out;
    inflateEnd(&z);
    if (r != Z_STREAM_END || produced != kPayloadSize) {
      state.SkipWithError("inflate");
      return;
    }
    benchmark::DoNotOptimize(out.data());
  }
  Label(state, "zlib inflate into one buffer", f.gz.size());
}

BENCHMARK(BM_ResourceStreamEndToEnd)->Unit(benchmark::kMillisecond)->MinTime(0.25);
BENCHMARK(BM_PartVerifySha256)->Unit(benchmark::kMillisecond)->MinTime(0.25);
BENCHMARK(BM_PartDecryptCtr)->Unit(benchmark::kMillisecond)->MinTime(0.25);
BENCHMARK(BM_PartInflateGzipStream)->Unit(benchmark::kMillisecond)->MinTime(0.25);
BENCHMARK(BM_PartsInSequence)->Unit(benchmark::kMillisecond)->MinTime(0.25);
BENCHMARK(BM_RawZlibInflate)->Unit(benchmark::kMillisecond)->MinTime(0.25);

}  // namespace
}  // namespace common
}  // namespace carmo_vzd_offline
