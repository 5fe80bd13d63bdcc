/*
 * Reads a downloaded resource file through a stack of streams: digest check, optional decryption,
 * decompression, and a delta decoder when the header names a base. Setup reads the header block
 * through the digest check first, because the header decides which layers go on top. Each layer
 * points to the one below without owning it, so construction runs upwards and destruction
 * downwards. A delta resource needs SetDeltaBase before its first read. Next and Skip return false
 * both at the end and on failure, so callers must look at status() afterwards.
 */
#include "offline/common/resource/resource_input_stream.h"

#include <errno.h>
#include <fcntl.h>
#include <zlib.h>

#include <algorithm>
#include <climits>

#include "offline/common/encryption/aes_ctr.h"
#include "offline/common/encryption/hash_verifying_decryptor.h"
#include "serix/io/coded_stream.h"
#include "serix/wire_format_lite.h"

namespace carmo_vzd_offline {
namespace common {

using zentrik::serix::io::CodedInputStream;
using zentrik::serix::io::GzipInputStream;
using zentrik::serix::io::ZeroCopyInputStream;

namespace {

constexpr int kFileBlockSize = 65536;
constexpr int kHeaderChecksumTrailer = 5;

Status Error(int logged_code) { return Status(kUnknown, logged_code); }

// Walks the raw wire bytes of the unknown fields and compares field numbers, the tag without its
// low three bits: 0x08 >> 3 is field 1. Bytes that cannot be parsed end the search with false.
bool HasUnknownField(const std::string& unknown, uint32_t field) {
  if (unknown.empty()) return false;
  CodedInputStream in(reinterpret_cast<const uint8_t*>(unknown.data()),
                      static_cast<int>(unknown.size()));
  uint32_t tag;
  while (in.ReadVarint32(&tag) && tag != 0) {
    if ((tag >> 3) == field) return true;
    if (!zentrik::serix::internal::WireFormatLite::SkipField(&in, tag)) return false;
  }
  return false;
}

}  // namespace

// ---- file source ----

namespace internal {

// The error variable belongs to the caller and must outlive this object, since the destructor may
// still write a close error to it. Zero means no error, so a failed open always stores something
// other than zero.
FileInputStream::FileInputStream(const std::string& path, Syscalls* sys, int* error)
    : sys_(sys), error_(error) {
  fd_ = OpenRetryingEintr(*sys_, path.c_str(), O_RDONLY | O_CLOEXEC);
  *error_ = fd_ < 0 ? (errno != 0 ? errno : EIO) : 0;
}

FileInputStream::~FileInputStream() {
  if (fd_ >= 0 && CloseFile(*sys_, fd_) != 0) *error_ = errno;
}

int FileInputStream::Read(void* buffer, int size) {
  if (*error_ != 0) return -1;
  // Reads at an explicit position, so the descriptor's own file offset plays no part and Skip
  // merely has to move position_.
  const ssize_t n = PReadFully(*sys_, fd_, buffer, static_cast<size_t>(size), position_);
  if (n < 0) {
    *error_ = errno != 0 ? errno : EIO;
    return -1;
  }
  position_ += n;
  return static_cast<int>(n);
}

int FileInputStream::Skip(int count) {
  if (*error_ != 0) return -1;
  const int64_t length = GetFileLength(*sys_, fd_);
  if (length < 0) {
    *error_ = errno != 0 ? errno : EIO;
    return -1;
  }
  // Stops at the end of the file: with 100 bytes, position 90 and a count of 20, it skips 10. A
  // file that is now shorter than the position gives 0, not a step back.
  const int64_t skipped = std::max<int64_t>(0, std::min<int64_t>(count, length - position_));
  position_ += skipped;
  return static_cast<int>(skipped);
}

}  // namespace internal

// ---- xz ----

LzmaInputStream::LzmaInputStream(const Options& options, ZeroCopyInputStream* input)
    : input_(input), buffer_size_(options.buffer_size), buffer_(new uint8_t[options.buffer_size]) {
  handed_out_ = buffer_.get();
  stream_.next_out = buffer_.get();
  // No output space and nothing decoded yet, so the first Next goes straight to the decoder.
  stream_.avail_out = 0;
  // Accepts several xz streams one after the other as one payload. A failed start stays in result_
  // and makes the first Next return false.
  result_ = lzma_stream_decoder(&stream_, options.memory_limit, LZMA_CONCATENATED);
}

LzmaInputStream::~LzmaInputStream() { lzma_end(&stream_); }

// The bytes between handed_out_ and next_out are decoded but not yet given to the caller. While
// there are some, as after BackUp, they are returned without decoding; otherwise the loop runs the
// decoder until it yields output, ends or fails.
bool LzmaInputStream::Next(const void** data, int* size) {
  if (result_ != LZMA_OK && result_ != LZMA_STREAM_END) return false;
  while (handed_out_ == stream_.next_out) {
    if (result_ == LZMA_STREAM_END) return false;
    // After a full buffer more output may be pending without new input.
    if (!buffer_was_full_ && stream_.avail_in == 0 && action_ == LZMA_RUN) {
      const void* in;
      int in_size;
      if (input_->Next(&in, &in_size)) {
        stream_.next_in = static_cast<const uint8_t*>(in);
        stream_.avail_in = static_cast<size_t>(in_size);
      } else {
        // With concatenated streams the decoder reports its end only once it is told that no input
        // will follow. Input cut short then ends in an error instead of a stream end.
        action_ = LZMA_FINISH;
      }
    }
    stream_.next_out = buffer_.get();
    stream_.avail_out = static_cast<size_t>(buffer_size_);
    handed_out_ = buffer_.get();
    result_ = lzma_code(&stream_, action_);
    buffer_was_full_ = stream_.avail_out == 0;
    if (result_ != LZMA_OK && result_ != LZMA_STREAM_END) return false;
  }
  const int n = static_cast<int>(stream_.next_out - handed_out_);
  *data = handed_out_;
  *size = n;
  last_size_ = n;
  handed_out_ = stream_.next_out;
  return true;
}

void LzmaInputStream::BackUp(int count) {
  // Only bytes from the latest Next can be given back, and only once, since last_size_ is cleared
  // below. A wrong count fails the whole stream.
  if (count < 0 || count > last_size_) {
    result_ = LZMA_PROG_ERROR;
    return;
  }
  handed_out_ -= count;
  last_size_ = 0;
}

bool LzmaInputStream::Skip(int count) {
  if (count < 0) return false;
  while (count > 0) {
    const void* data;
    int size;
    if (!Next(&data, &size)) return false;
    if (size > count) {
      BackUp(size - count);
      return true;
    }
    count -= size;
  }
  return true;
}

int64_t LzmaInputStream::ByteCount() const {
  // Leaves out what is decoded but not handed out: 1000 bytes decoded with 30 backed up count as
  // 970.
  return static_cast<int64_t>(stream_.total_out) - (stream_.next_out - handed_out_);
}

// Removes streams from the back, so that one built on earlier entries goes before them; the
// vector's own destructor promises no such order.
StreamChain::~StreamChain() {
  while (!streams_.empty()) streams_.pop_back();
}

// ---- the resource stream ----

ResourceInputStream::ResourceInputStream(const std::string& path, const std::string& key,
                                         const std::string& verification) {
  // A file that cannot be opened reads as an empty one: its header length is
  // unreadable, an error of the stream like any other bad file.
  owned_source_ = std::make_unique<PosixInputStream>(path, kFileBlockSize, DefaultSyscalls());
  source_ = owned_source_.get();
  Fail(SetUp(key, verification));
}

ResourceInputStream::ResourceInputStream(std::unique_ptr<ZeroCopyInputStream> source,
                                         const std::string& key,
                                         const std::string& verification)
    : owned_source_(std::move(source)), source_(owned_source_.get()) {
  Fail(SetUp(key, verification));
}

ResourceInputStream::~ResourceInputStream() {
  // From the top layer down, as a layer holds a plain pointer to the one it reads from. The output
  // may be a delta decoder that reads the base too, so the base goes after it.
  output_.reset();
  decompression_.reset();
  decryption_.reset();
  verification_.reset();
  delta_base_.reset();
  owned_source_.reset();
}

// Keeps the first failure, which is closest to the cause. An ok status changes nothing, so the
// result of a check can be passed in directly.
void ResourceInputStream::Fail(Status status) {
  if (status_.ok() && !status.ok()) status_ = std::move(status);
}

Status ResourceInputStream::SetUp(const std::string& key, const std::string& verification) {
  Status result = SetUpLayers(key, verification);
  Status layers = CheckLayers(false);
  // A failed layer explains more than the step that stumbled over it: a wrong digest in the first
  // chunk makes the length unreadable, error 203, but is reported as 215.
  return layers.ok() ? std::move(result) : std::move(layers);
}

Status ResourceInputStream::SetUpLayers(const std::string& key,
                                        const std::string& verification) {
  if (source_ == nullptr) return Error(200);
  if (verification.empty()) return Error(220);
  FileVerificationInfo info;
  if (!info.ParseFromString(verification)) return Error(202);
  // The chunk size is a divisor in CheckLayers, so zero must be refused here.
  if (info.chunk_size() < 1 || info.chunk_size() > kMaxChunkSize) return Error(202);
  verification_ = std::make_unique<EncryptedInputStream>(
      std::make_unique<HashVerifyingDecryptor>(info), source_);

  {
    // Reads ahead in blocks and gives the unread bytes back when destroyed. The scope must
    // therefore end before the payload layers are built, or they would miss the start of the
    // payload.
    CodedInputStream coded(verification_.get());
    coded.SetTotalBytesLimit(INT_MAX, INT_MAX);
    uint32_t length;
    if (!coded.ReadVarint32(&length)) return Error(203);
    std::string block;
    // The length must fit an int before the cast, or it would turn negative.
    if (length > static_cast<uint32_t>(INT_MAX) ||
        !coded.ReadString(&block, static_cast<int>(length))) {
      return Error(204);
    }
    if (!header_.ParseFromString(block)) return Error(205);
    if (header_.has_header_checksum()) {
      if (block.size() < kHeaderChecksumTrailer) return Error(206);
      // For a block of 40 bytes the sum covers the first 35; byte 35 is the tag and bytes 36 to 39
      // hold the sum, low byte first.
      const uLong sum = adler32(1, reinterpret_cast<const Bytef*>(block.data()),
                                static_cast<uInt>(block.size() - kHeaderChecksumTrailer));
      // The checksum field must be the last five bytes of the block.
      const auto* tail =
          reinterpret_cast<const uint8_t*>(block.data() + block.size() - kHeaderChecksumTrailer);
      const uint32_t stored = uint32_t{tail[1]} | (uint32_t{tail[2]} << 8) |
                              (uint32_t{tail[3]} << 16) | (uint32_t{tail[4]} << 24);
      if (tail[0] != 0x2d || stored != header_.header_checksum() ||
          static_cast<uint32_t>(sum) != header_.header_checksum()) {
        return Error(207);
      }
    }
  }

  // Copies: merging the payload header part must not change what the
  // layers were built for.
  const std::string nonce = header_.payload_encoding().encryption_nonce();
  const ResourcePayloadEncoding::Compression compression = header_.payload_encoding().compression();
  // Key and nonce must come together or both be absent. A nonce without a key gives 208 and a key
  // without a nonce 209, so a mismatch is never read as plain data.
  if (!key.empty() && !nonce.empty()) {
    auto decryptor = MakeAesCtrDecryptor(key, nonce);
    if (!decryptor.ok()) return std::move(decryptor).status();
    auto encrypted = std::make_unique<EncryptedInputStream>(std::move(decryptor).value(),
                                                            verification_.get());
    // Kept beside the owning pointer, which only knows the base class, so that CheckLayers can ask
    // this layer for its failure.
    decryptor_ = encrypted.get();
    decryption_ = std::move(encrypted);
  } else if (key.empty() && nonce.empty()) {
    decryption_ = std::make_unique<OffsetInputStream>(verification_.get());
  } else if (key.empty()) {
    return Error(208);
  } else {
    return Error(209);
  }

  switch (compression) {
    case ResourcePayloadEncoding::LZMA: {
      LzmaInputStream::Options options;
      // Bounds the memory a payload can make the decoder use; one that needs more fails in the
      // decoder and is reported as 217.
      options.memory_limit = kXzMemoryLimit;
      auto lzma = std::make_unique<LzmaInputStream>(options, decryption_.get());
      lzma_ = lzma.get();
      decompression_ = std::move(lzma);
      break;
    }
    case ResourcePayloadEncoding::GZIP: {
      auto gzip = std::make_unique<GzipInputStream>(decryption_.get(), GzipInputStream::AUTO);
      gzip_ = gzip.get();
      decompression_ = std::move(gzip);
      break;
    }
    case ResourcePayloadEncoding::NONE:
      decompression_ = std::make_unique<OffsetInputStream>(decryption_.get());
      break;
    default:
      return Error(210);
  }
  // A compression value this build does not know lands in the unknown
  // fields of the closed enum; it must not be read as NONE.
  if (HasUnknownField(header_.payload_encoding().unknown_fields(), 1)) return Error(210);

  if (header_.payload_header_length() > 0) {
    CodedInputStream coded(decompression_.get());
    coded.SetTotalBytesLimit(INT_MAX, INT_MAX);
    std::string part;
    if (!coded.ReadString(&part, header_.payload_header_length())) return Error(211);
    ResourceResponseHeader extra;
    if (!extra.ParseFromString(part)) return Error(211);
    // Fields set in the part override those of the file's header, and the part may also bring the
    // delta base id, which is why that id is looked at only after this.
    header_.MergeFrom(extra);
    // The layers are already built: a part that would re-encode the payload
    // is refused rather than believed.
    if (header_.payload_encoding().compression() != compression ||
        header_.payload_encoding().encryption_nonce() != nonce ||
        HasUnknownField(header_.payload_encoding().unknown_fields(), 1)) {
      return Error(211);
    }
  }

  if (header_.delta_base_id().empty()) {
    output_ = std::make_unique<OffsetInputStream>(decompression_.get());
  } else {
    // There is no output yet: reads fail until SetDeltaBase supplies the stream to decode against.
    awaiting_delta_base_ = true;
  }
  return Status();
}

// Asks the layers from the bottom up, since a failure below usually causes the ones above it.
// During setup at_end is false, because a gzip payload has not reached its end by then.
Status ResourceInputStream::CheckLayers(bool at_end) {
  if (verification_ != nullptr && verification_->failed()) return Error(215);
  if (decryptor_ != nullptr && decryptor_->failed()) return Error(216);
  if (lzma_ != nullptr && lzma_->result() != LZMA_OK && lzma_->result() != LZMA_STREAM_END) {
    return Error(217);
  }
  if (gzip_ != nullptr) {
    const int z = gzip_->ZlibErrorCode();
    // A payload cut short is not a clean end.
    if ((z != Z_OK && z != Z_STREAM_END) || (at_end && z != Z_STREAM_END)) return Error(218);
  }
  if (delta_ != nullptr && delta_->error()) return Error(219);
  if (at_end && verification_ != nullptr) {
    // Read what the decoders left, so every byte of the file is checked, and
    // require one chunk per digest: a file cut at a chunk boundary must not
    // pass.
    const void* data;
    int size;
    while (verification_->Next(&data, &size)) {
    }
    if (verification_->failed()) return Error(215);
    // The cast holds because SetUpLayers always builds this layer with a HashVerifyingDecryptor.
    const auto* hash = static_cast<const HashVerifyingDecryptor*>(verification_->decryptor());
    const int64_t chunk = hash->info().chunk_size();
    // Rounds up, so a short last chunk counts: 150 bytes in chunks of 64 are (150 + 63) / 64 = 3,
    // and a file cut to 128 bytes gives 2 against three digests.
    const int64_t chunks = (verification_->plaintext_position() + chunk - 1) / chunk;
    if (chunks != hash->info().chunk_digests_size()) return Error(215);
  }
  return Status();
}

Status ResourceInputStream::status() const {
  if (status_.ok()) return Status();
  // Gives a failure without a logged code the code 221, so that a failed stream never reports
  // zero.
  return Status(status_.code(), status_.logged_code() == 0 ? 221 : status_.logged_code());
}

bool ResourceInputStream::Next(const void** data, int* size) {
  if (!status_.ok()) return false;
  if (awaiting_delta_base_) {
    // This failure is final: a base supplied after an early read is refused, because the status is
    // no longer ok.
    Fail(Error(213));
    return false;
  }
  if (output_->Next(data, size)) return true;
  // The output has no more to give, which may be a real end or a broken layer; the full check
  // decides, and a clean end leaves the status ok.
  Fail(CheckLayers(true));
  return false;
}

void ResourceInputStream::BackUp(int count) {
  if (output_ != nullptr) output_->BackUp(count);
}

bool ResourceInputStream::Skip(int count) {
  if (!status_.ok()) return false;
  if (awaiting_delta_base_) {
    Fail(Error(214));
    return false;
  }
  if (output_->Skip(count)) return true;
  Fail(CheckLayers(true));
  return false;
}

int64_t ResourceInputStream::ByteCount() const {
  return output_ == nullptr ? 0 : output_->ByteCount();
}

// Works once, before the first read, and only for a header with a delta base id; any other call
// fails the stream with 212. The chain is owned from the call on, so a refused one is destroyed.
bool ResourceInputStream::SetDeltaBase(std::unique_ptr<StreamChain> chain) {
  if (!status_.ok()) return false;
  if (header_.delta_base_id().empty() || !awaiting_delta_base_ || chain == nullptr ||
      chain->Top() == nullptr) {
    Fail(Error(212));
    return false;
  }
  // Stored before the decoder is built, as the decoder reads through a plain pointer into the
  // chain for as long as it lives.
  delta_base_ = std::move(chain);
  auto delta = std::make_unique<DeltaDecoder>(kMaxDeltaOutput, delta_base_->Top(),
                                              decompression_.get());
  delta_ = delta.get();
  output_ = std::move(delta);
  awaiting_delta_base_ = false;
  return true;
}

}  // namespace common
}  // namespace carmo_vzd_offline
