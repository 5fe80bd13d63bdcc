// Test-only access to blob pieces: a walker that reads fields and packed
// arrays (zlib-packed, as planes and as values) out of a blob, and a builder
// that writes any sequence of fields, for blobs the coder never makes.
#ifndef MESHBLOB_TESTING_BLOB_PIECES_H_
#define MESHBLOB_TESTING_BLOB_PIECES_H_

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace quillora {
namespace testing {

class BlobWalker {
 public:
  explicit BlobWalker(const std::vector<uint8_t>& blob) : blob_(blob) {}

  uint32_t U32() {
    Need(4);
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | blob_[at_ + i];
    at_ += 4;
    return v;
  }
  float F32() {
    const uint32_t v = U32();
    float f;
    std::memcpy(&f, &v, 4);
    return f;
  }
  std::string Tag() {
    Need(4);
    std::string t(reinterpret_cast<const char*>(&blob_[at_]), 4);
    at_ += 4;
    return t;
  }
  std::string Str() {
    const uint32_t n = U32();
    Need(n);
    std::string s(reinterpret_cast<const char*>(&blob_[at_]), n);
    at_ += n;
    return s;
  }
  // The 4 x n x c plane bytes of a zlib-packed array.
  std::vector<uint8_t> PackedPlanes(uint32_t n, uint32_t c) {
    const uint32_t packed = U32();
    Need(5 + size_t{packed});
    at_ += 5;
    std::vector<uint8_t> planes(size_t{4} * n * c);
    uLongf size = planes.size();
    if (uncompress(planes.data(), &size, &blob_[at_], packed) != Z_OK || size != planes.size()) {
      throw std::runtime_error("not a zlib-packed array of that size");
    }
    at_ += packed;
    return planes;
  }
  // The same array as values by component: all of component 0, then 1, ...
  std::vector<uint32_t> PackedByComponent(uint32_t n, uint32_t c) {
    const std::vector<uint8_t> planes = PackedPlanes(n, c);
    const size_t k = size_t{n} * c;
    std::vector<uint32_t> values(k);
    for (size_t i = 0; i < k; ++i) {
      for (int p = 0; p < 4; ++p) values[i] = values[i] << 8 | planes[p * k + i];
    }
    return values;
  }
  size_t position() const { return at_; }
  bool AtEnd() const { return at_ == blob_.size(); }

  // Skips the next `n` bytes.
  void Skip(size_t n) {
    Need(n);
    at_ += n;
  }

 private:
  void Need(size_t n) const {
    if (blob_.size() - at_ < n) throw std::runtime_error("blob ends early");
  }
  const std::vector<uint8_t>& blob_;
  size_t at_ = 0;
};

// One zlib-packed array of a blob: its planes and its packed bytes, as they
// stand in the blob.
struct PackedArray {
  std::vector<uint8_t> planes;
  std::vector<uint8_t> packed;
};

// Every packed array of a zlib-packed MG2 blob without normals, in the order
// the coder writes them: vertices, grid indices, triangles, then the UV and
// attribute maps.
inline std::vector<PackedArray> Mg2PackedArrays(const std::vector<uint8_t>& blob) {
  BlobWalker w(blob);
  uint32_t header[8];
  for (uint32_t& v : header) v = w.U32();
  const uint32_t vc = header[3];
  const uint32_t tc = header[4];
  w.Str();
  if (w.Tag() != "MG2H") throw std::runtime_error("not an MG2 blob");
  w.Skip(4 * 11);  // precisions, grid box and divisions
  std::vector<PackedArray> arrays;
  const auto next = [&](uint32_t n, uint32_t c) {
    const size_t at = w.position();
    PackedArray a;
    a.planes = w.PackedPlanes(n, c);
    a.packed.assign(blob.begin() + static_cast<std::ptrdiff_t>(at + 9),
                    blob.begin() + static_cast<std::ptrdiff_t>(w.position()));
    arrays.push_back(std::move(a));
  };
  for (const auto& [tag, n] : {std::pair{"VERT", vc}, {"GIDX", vc}, {"INDX", tc}}) {
    if (w.Tag() != tag) throw std::runtime_error("an MG2 array out of place");
    next(n, tag[0] == 'G' ? 1 : 3);
  }
  for (uint32_t i = 0; i < header[5] + header[6]; ++i) {
    const bool uv = i < header[5];
    if (w.Tag() != (uv ? "TEXC" : "ATTR")) throw std::runtime_error("an MG2 map out of place");
    w.Str();
    if (uv) w.Str();
    w.U32();  // precision
    next(vc, uv ? 2 : 4);
  }
  if (!w.AtEnd()) throw std::runtime_error("bytes after the last MG2 array");
  return arrays;
}

class BlobBuilder {
 public:
  BlobBuilder& U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes_.push_back(uint8_t(v >> (8 * i)));
    return *this;
  }
  BlobBuilder& F32(float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    return U32(v);
  }
  BlobBuilder& Tag(const char* t) {
    bytes_.insert(bytes_.end(), t, t + 4);
    return *this;
  }
  BlobBuilder& Str(const std::string& s) {
    U32(static_cast<uint32_t>(s.size()));
    bytes_.insert(bytes_.end(), s.begin(), s.end());
    return *this;
  }
  // A zlib-packed array of `values` given element by element (c per element).
  BlobBuilder& Packed(const std::vector<uint32_t>& values, uint32_t c) {
    const size_t k = values.size();
    const size_t n = k / c;
    std::vector<uint8_t> planes(4 * k);
    for (size_t i = 0; i < n; ++i) {
      for (size_t j = 0; j < c; ++j) {
        for (int p = 0; p < 4; ++p) planes[p * k + j * n + i] = uint8_t(values[i * c + j] >> (8 * (3 - p)));
      }
    }
    uLongf size = compressBound(planes.size());
    std::vector<uint8_t> packed(size);
    compress2(packed.data(), &size, planes.data(), planes.size(), 4);
    U32(static_cast<uint32_t>(size));
    for (int i = 0; i < 5; ++i) bytes_.push_back(0);
    bytes_.insert(bytes_.end(), packed.begin(), packed.begin() + size);
    return *this;
  }
  // A header of the given counts, flags 0 and no comment.
  BlobBuilder& Header(const char* method, uint32_t vc, uint32_t tc, uint32_t uv, uint32_t attrib) {
    Tag("OCTM").U32(5).Tag(method).U32(vc).U32(tc).U32(uv).U32(attrib).U32(0).Str("");
    return *this;
  }
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace testing
}  // namespace quillora

#endif  // MESHBLOB_TESTING_BLOB_PIECES_H_
