// The fingerprint of a drawing's visible content: one 64-bit value over the
// alive elements in z-order, each given by its uuid and its element matrix
// with the values rounded to thousandths. The storage writes it into
// snapshots, the host computes it from snapshots, and the image export
// reports it with an image; all three feed the same bytes per element, so
// they agree on the same content.
#ifndef PUBLIC_FINGERPRINT_FINGERPRINT_H_
#define PUBLIC_FINGERPRINT_FINGERPRINT_H_

#include <cstddef>
#include <cstdint>
#include <glm/mat4x4.hpp>
#include <string>
#include <utility>

#include "engine/util/md5/md5.h"
#include "proto/document.sx.h"
#include "proto/elements.sx.h"

namespace quillora {

// One computation over a running MD5 digest; not shared between threads.
class Fingerprinter {
 public:
  Fingerprinter();

  // Feeds the uuid's bytes, then each matrix value (column by column, each
  // column top to bottom) times 1000 in single precision, rounded to the
  // nearest int32 (halves away from zero, saturating, NaN as 0), as 4
  // little-endian bytes.
  void AddElement(const std::string& uuid, const glm::mat4& matrix);

  // The element with its stored transform; a transform that gives no
  // invertible matrix leaves the element out, with a WARNING.
  void AddTransform(const std::string& uuid, const proto::AffineTransform& transform);
  // The same with the uuid given by its bytes.
  void AddTransform(const char* uuid, size_t uuid_size, const proto::AffineTransform& transform);

  // The bundle's uuid and transform (the identity when it has none).
  void AddBundle(const proto::ElementBundle& bundle);

  // (hi XOR lo, lo) of the digest so far, hi and lo being its two halves read
  // big-endian; the first word is the fingerprint. The digest goes on.
  std::pair<uint64_t, uint64_t> GetFingerprint() const;

 private:
  Md5Context digest_;
};

// The fingerprint of the snapshot's alive bundles (field 2) in their order.
uint64_t CalculateFingerprint(const proto::Snapshot& snapshot);

// CalculateFingerprint of the snapshot that the bytes parse to; false when
// they do not parse as one (exactly when ParseFromArray refuses them). The
// bytes are checked in one walk that keeps nothing but the alive bundles'
// uuids and transforms: no copy of the snapshot is built and freed.
bool CalculateFingerprintOfBytes(const void* data, int size, uint64_t* fingerprint);

}  // namespace quillora

#endif  // PUBLIC_FINGERPRINT_FINGERPRINT_H_
