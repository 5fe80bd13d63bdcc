// Byte planes of packed arrays, compressed with zlib or raw LZMA (LZMA1 with
// the uncompressed size known to both sides, no end marker).
#include <lzma.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <type_traits>

#include "meshblob/ctm_internal.h"

namespace quillora {
namespace ctm_internal {
namespace {

constexpr uint32_t kDictSizeMin = 4096;
constexpr size_t kPropertyBytes = 5;

// Plane p holds byte 3 - p of every value (the most significant first); in a
// plane, component j of element i sits at j * n + i.
inline void ToPlanesOf(const uint32_t* values, uint32_t n, uint32_t c, uint8_t* planes) {
  const size_t k = size_t{n} * c;
  uint8_t* p0 = planes;
  uint8_t* p1 = planes + k;
  uint8_t* p2 = planes + 2 * k;
  uint8_t* p3 = planes + 3 * k;
  for (size_t i = 0; i < n; ++i) {
    for (uint32_t j = 0; j < c; ++j) {
      const uint32_t v = values[i * c + j];
      const size_t at = j * size_t{n} + i;
      p0[at] = uint8_t(v >> 24);
      p1[at] = uint8_t(v >> 16);
      p2[at] = uint8_t(v >> 8);
      p3[at] = uint8_t(v);
    }
  }
}

inline void FromPlanesOf(const uint8_t* planes, uint32_t n, uint32_t c, uint32_t* values) {
  const size_t k = size_t{n} * c;
  const uint8_t* p0 = planes;
  const uint8_t* p1 = planes + k;
  const uint8_t* p2 = planes + 2 * k;
  const uint8_t* p3 = planes + 3 * k;
  for (size_t i = 0; i < n; ++i) {
    for (uint32_t j = 0; j < c; ++j) {
      const size_t at = j * size_t{n} + i;
      values[i * c + j] = uint32_t{p0[at]} << 24 | uint32_t{p1[at]} << 16 |
                          uint32_t{p2[at]} << 8 | uint32_t{p3[at]};
    }
  }
}

// Calls f with the component count as a constant for the usual counts: the
// loop over the elements then has no inner loop left and compilers
// vectorise it.
template <typename F>
void WithComponentCount(uint32_t c, F&& f) {
  switch (c) {
    case 1:
      return f(std::integral_constant<uint32_t, 1>{});
    case 2:
      return f(std::integral_constant<uint32_t, 2>{});
    case 3:
      return f(std::integral_constant<uint32_t, 3>{});
    case 4:
      return f(std::integral_constant<uint32_t, 4>{});
    default:
      return f(c);
  }
}

void ToPlanes(const uint32_t* values, uint32_t n, uint32_t c, uint8_t* planes) {
  WithComponentCount(c, [&](auto count) { ToPlanesOf(values, n, count, planes); });
}

void FromPlanes(const uint8_t* planes, uint32_t n, uint32_t c, uint32_t* values) {
  WithComponentCount(c, [&](auto count) { FromPlanesOf(planes, n, count, values); });
}

// At least `n` bytes, of which those already there stay unset: an array's
// planes and packed bytes are written whole before they are read, and the
// buffers that hold them are kept, so a run of small arrays fills nothing.
void GrowTo(std::vector<uint8_t>* v, size_t n) {
  if (v->size() < n) v->resize(n);
}

// One deflate stream a thread, made by deflateInit as compress2 makes its
// own and reset for each array, which leaves it as a new one: the bytes are
// compress2's, without allocating and freeing the stream's buffers (some
// 262 KiB) for each of a stroke's small arrays, which may also hand them back
// to the system and fault them in again. The reset still clears the 64 KiB
// hash table, as deflateInit does. The stream lives until its thread ends;
// a stream made for another level is made again.
class KeptDeflate {
 public:
  KeptDeflate() = default;
  ~KeptDeflate() { End(); }
  KeptDeflate(const KeptDeflate&) = delete;
  KeptDeflate& operator=(const KeptDeflate&) = delete;

  // A stream as deflateInit(level) leaves it, or null when zlib makes none.
  z_stream* Fresh(int level) {
    if (ready_ && level == level_ && deflateReset(&stream_) == Z_OK) return &stream_;
    End();
    stream_ = z_stream{};
    if (deflateInit(&stream_, level) != Z_OK) return nullptr;
    ready_ = true;
    level_ = level;
    return &stream_;
  }
  // After a failure the stream is made again for the next array.
  void End() {
    if (ready_) deflateEnd(&stream_);
    ready_ = false;
  }

 private:
  z_stream stream_{};
  int level_ = 0;
  bool ready_ = false;
};

// compress2's loop over a fresh stream: input and output handed over in
// pieces of at most uInt's range, Z_FINISH with the last input.
int DeflateAll(z_stream* stream, const uint8_t* in, size_t size, uint8_t* out, size_t room,
               size_t* packed) {
  const size_t most = std::numeric_limits<uInt>::max();
  stream->next_in = const_cast<Bytef*>(in);
  stream->avail_in = 0;
  stream->next_out = out;
  stream->avail_out = 0;
  size_t in_left = size;
  size_t out_left = room;
  int result;
  do {
    if (stream->avail_out == 0) {
      stream->avail_out = static_cast<uInt>(std::min(out_left, most));
      out_left -= stream->avail_out;
    }
    if (stream->avail_in == 0) {
      stream->avail_in = static_cast<uInt>(std::min(in_left, most));
      in_left -= stream->avail_in;
    }
    result = deflate(stream, in_left != 0 ? Z_NO_FLUSH : Z_FINISH);
  } while (result == Z_OK);
  *packed = static_cast<size_t>(stream->total_out);
  return result == Z_STREAM_END ? Z_OK : result;
}

// What packing keeps on a thread besides the stream: the buffers of the
// planes and of the packed bytes, in use while the packed bytes go to the
// write callback (which may save another mesh on the same thread).
struct PackBuffers {
  std::vector<uint8_t> planes;
  std::vector<uint8_t> packed;
  bool busy = false;
};

// The smallest legal dictionary that holds the whole input.
uint32_t DictSizeFor(size_t input_size) {
  return static_cast<uint32_t>(std::max<size_t>(kDictSizeMin, input_size));
}

bool LzmaPack(const uint8_t* in, size_t size, uint32_t level, std::vector<uint8_t>* out,
              size_t* packed, uint8_t props[kPropertyBytes]) {
  lzma_options_lzma options;
  if (lzma_lzma_preset(&options, std::min<uint32_t>(level, 9)) != 0) return false;
  options.dict_size = std::min(options.dict_size, DictSizeFor(size));
  options.mode = level >= 1 ? LZMA_MODE_NORMAL : LZMA_MODE_FAST;
  options.ext_flags = 0;
  options.ext_size_low = 0;
  options.ext_size_high = 0;
  lzma_filter filters[2] = {{LZMA_FILTER_LZMA1EXT, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
  const size_t bound = lzma_stream_buffer_bound(size);
  GrowTo(out, bound);
  *packed = 0;
  if (lzma_raw_buffer_encode(filters, nullptr, in, size, out->data(), packed, bound) != LZMA_OK) {
    return false;
  }
  props[0] = static_cast<uint8_t>((options.pb * 5 + options.lp) * 9 + options.lc);
  for (int i = 0; i < 4; ++i) props[1 + i] = uint8_t(options.dict_size >> (8 * i));
  return true;
}

bool LzmaUnpack(const uint8_t* in, size_t in_size, const uint8_t props[kPropertyBytes],
                uint8_t* out, size_t out_size) {
  uint32_t d = props[0];
  if (d >= 9 * 5 * 5) return false;
  lzma_options_lzma options;
  if (lzma_lzma_preset(&options, 0) != 0) return false;
  options.lc = d % 9;
  d /= 9;
  options.lp = d % 5;
  options.pb = d / 5;
  uint32_t dict = 0;
  for (int i = 0; i < 4; ++i) dict |= uint32_t(props[1 + i]) << (8 * i);
  // The blob may ask for any dictionary; nothing beyond the output is ever
  // referenced, so a larger one only costs memory.
  options.dict_size = std::min(std::max(dict, kDictSizeMin), DictSizeFor(out_size));
  options.preset_dict = nullptr;
  options.ext_flags = LZMA_LZMA1EXT_ALLOW_EOPM;
  options.ext_size_low = static_cast<uint32_t>(out_size);
  options.ext_size_high = 0;
  lzma_filter filters[2] = {{LZMA_FILTER_LZMA1EXT, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
  size_t in_pos = 0;
  size_t out_pos = 0;
  const lzma_ret ret = lzma_raw_buffer_decode(filters, nullptr, in, &in_pos, in_size,
                                              out, &out_pos, out_size);
  return ret == LZMA_OK && out_pos == out_size;
}

// What unpacking reuses on a thread: one zlib stream, reset for each array,
// and the buffers of the planes and of the packed bytes read through a
// callback (those of a buffer are inflated where they are). A stroke's blob
// packs three small arrays per level, and setting up a stream (some 7 KiB of
// state) and two buffers for each cost as much as inflating them; their
// planes go to a buffer of fixed size.
class Unpacker {
 public:
  Unpacker() : ready_(inflateInit(&stream_) == Z_OK) {}
  ~Unpacker() {
    if (ready_) inflateEnd(&stream_);
  }
  Unpacker(const Unpacker&) = delete;
  Unpacker& operator=(const Unpacker&) = delete;

  // What uncompress into `size` bytes decides: whether `in` starts with one
  // whole zlib stream of exactly `size` bytes, which land at `out`. The
  // `room` bytes after them may be written too: a stream that needs them
  // holds more than `size` bytes, and with some 258 bytes of room inflate
  // takes its fast path, which small arrays otherwise never reach.
  bool Inflate(const uint8_t* in, size_t in_size, uint8_t* out, size_t size, size_t room) {
    const uInt most = std::numeric_limits<uInt>::max();
    if (!ready_ || size == 0 || size + room > most || in_size > most ||
        inflateReset(&stream_) != Z_OK) {
      uLongf got = static_cast<uLongf>(size);
      return size == got && uncompress(out, &got, in, static_cast<uLong>(in_size)) == Z_OK &&
             got == size;
    }
    stream_.next_in = const_cast<Bytef*>(in);
    stream_.avail_in = static_cast<uInt>(in_size);
    stream_.next_out = out;
    stream_.avail_out = static_cast<uInt>(size + room);
    int result;
    do {
      result = inflate(&stream_, Z_NO_FLUSH);
    } while (result == Z_OK);
    return result == Z_STREAM_END && stream_.total_out == size;
  }

  std::vector<uint8_t> packed;
  std::vector<uint8_t> planes;
  // The planes of a small array, with room for inflate after them.
  static constexpr size_t kSmallPlanes = 1024;
  uint8_t small[kSmallPlanes + 320];

 private:
  z_stream stream_{};
  const bool ready_;
};

}  // namespace

int ZlibPack(const uint8_t* in, size_t size, int level, std::vector<uint8_t>* out,
             size_t* packed) {
  const uLong bound = compressBound(static_cast<uLong>(size));
  GrowTo(out, bound);
  thread_local KeptDeflate kept;
  z_stream* stream = kept.Fresh(level);
  if (stream == nullptr) {
    // What compress2 reports when it cannot set up its stream either.
    uLongf got = bound;
    const int result = compress2(out->data(), &got, in, static_cast<uLong>(size), level);
    *packed = got;
    return result;
  }
  const int result = DeflateAll(stream, in, size, out->data(), bound, packed);
  if (result != Z_OK) kept.End();
  return result;
}

void CtmPack(const uint32_t* values, uint32_t n, uint32_t c, uint32_t packing, uint32_t level,
             Writer* out) {
  const uint64_t k = uint64_t{n} * c;
  if (k > std::numeric_limits<size_t>::max() / 4 / 2) return out->Fail(CTM_OUT_OF_MEMORY);
  thread_local PackBuffers kept;
  PackBuffers own;
  PackBuffers& buffers = kept.busy ? own : kept;
  const struct Release {
    PackBuffers& b;
    ~Release() {
      b.busy = false;
      DropIfLarge(&b.planes);
      DropIfLarge(&b.packed);
    }
  } release{buffers};
  buffers.busy = true;
  const size_t size = static_cast<size_t>(k * 4);
  GrowTo(&buffers.planes, size);
  ToPlanes(values, n, c, buffers.planes.data());
  size_t packed = 0;
  uint8_t props[kPropertyBytes] = {0, 0, 0, 0, 0};
  if (packing == CTM_PACKING_ZLIB) {
    if (ZlibPack(buffers.planes.data(), size, static_cast<int>(level), &buffers.packed, &packed) !=
        Z_OK) {
      return out->Fail(CTM_LZMA_ERROR);
    }
  } else if (!LzmaPack(buffers.planes.data(), size, level, &buffers.packed, &packed, props)) {
    return out->Fail(CTM_LZMA_ERROR);
  }
  if (packed > std::numeric_limits<uint32_t>::max()) return out->Fail(CTM_LZMA_ERROR);
  out->U32(static_cast<uint32_t>(packed));
  out->Bytes(props, kPropertyBytes);
  out->Bytes(buffers.packed.data(), packed);
}

bool CtmUnpack(Reader* in, uint32_t n, uint32_t c, std::vector<uint32_t>* values) {
  uint32_t packed_size;
  uint8_t props[kPropertyBytes];
  if (!in->U32(&packed_size) || !in->Bytes(props, kPropertyBytes)) return false;
  if (!in->FitsInRemaining(packed_size)) return in->Fail(CTM_BAD_FORMAT);
  thread_local Unpacker unpacker;
  const DropIfLargeOnExit<uint8_t> drop_packed{&unpacker.packed}, drop_planes{&unpacker.planes};
  const uint8_t* packed;
  if (!in->Block(packed_size, &unpacker.packed, &packed)) return false;
  const uint64_t k = uint64_t{n} * c;
  if (k > std::numeric_limits<uint64_t>::max() / 4 || !in->AllocationAllowed(k * 4, 1)) {
    return in->Fail(CTM_OUT_OF_MEMORY);
  }
  const size_t size = static_cast<size_t>(k * 4);
  uint8_t* planes;
  size_t room;
  if (size <= Unpacker::kSmallPlanes) {
    planes = unpacker.small;
    room = sizeof unpacker.small - size;
  } else {
    if (!in->AllocateUnset(&unpacker.planes, size)) return false;
    planes = unpacker.planes.data();
    room = 0;
  }
  if (!in->AllocateUnset(values, k)) return false;
  if (!unpacker.Inflate(packed, packed_size, planes, size, room) &&
      !LzmaUnpack(packed, packed_size, props, planes, size)) {
    return in->Fail(CTM_LZMA_ERROR);
  }
  FromPlanes(planes, n, c, values->data());
  return true;
}

}  // namespace ctm_internal
}  // namespace quillora
