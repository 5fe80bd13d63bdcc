/*
 * Decodes a binary tree of rectangles from bytes into a flat list of nodes. The input gives a node
 * count and the root rectangle, then one header per node in depth-first order. An inner node's
 * header tells how SplitSpatialIndexRect divides its rectangle, so child rectangles are derived
 * and not stored, while a leaf's header is followed by its segments and refs. Reader checks each
 * read against the end of its range, and a failed decode leaves the nodes read so far in the list.
 */
#include "offline/routing/directions/spatial_index.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "offline/routing/store/cell_records.h"
#include "offline/search/index/prefix_varint.h"

namespace carmo_vzd_offline {
namespace routing {
namespace {

constexpr double kPi = 3.14159265358979323846;

class Reader {
 public:
  Reader(const uint8_t* p, const uint8_t* end) : p_(p), end_(end) {}
  bool Varint(uint32_t* v) {
    const uint8_t* next = PrefixVarint::Parse32WithLimit(p_, end_, v);
    if (next == nullptr) return false;
    p_ = next;
    return true;
  }
  bool Double(double* v) {
    if (end_ - p_ < 8) return false;
    uint64_t bits = 0;
    // Builds the value from the last byte to the first, so the stored order is little-endian
    // whatever the host's own order or alignment.
    for (int i = 7; i >= 0; --i) bits = bits << 8 | p_[i];
    std::memcpy(v, &bits, sizeof(bits));
    p_ += 8;
    return true;
  }
  // A reader over the next n bytes, which this one skips.
  bool Take(uint32_t n, Reader* part) {
    if (static_cast<uint64_t>(end_ - p_) < n) return false;
    *part = Reader(p_, p_ + n);
    p_ += n;
    return true;
  }
  bool done() const { return p_ == end_; }
  int64_t left() const { return end_ - p_; }

 private:
  const uint8_t* p_;
  const uint8_t* end_;
};

bool DecodeLeaf(uint32_t header, Reader* in, SpatialIndexNode* node) {
  Reader segments(nullptr, nullptr);
  // The upper bits of a leaf's header are the byte length of its segment list, not a number of
  // segments.
  if (!in->Take(header >> 2, &segments)) return false;
  uint32_t index = 0;
  for (bool first = true; !segments.done(); first = false) {
    uint32_t v = 0;
    if (!segments.Varint(&v)) return false;
    // The first value is the index itself and later ones are the gap minus one: 5, 0, 2 decodes to
    // 5, 6, 9.
    index = first ? v : index + v + 1;
    node->segments.push_back(index);
  }
  uint32_t length = 0;
  Reader refs(nullptr, nullptr);
  if (!in->Varint(&length) || !in->Take(length, &refs)) return false;
  while (!refs.done()) {
    uint32_t dx = 0, dy = 0, block = 0;
    if (!refs.Varint(&dx) || !refs.Varint(&dy) || !refs.Varint(&block)) return false;
    node->refs.push_back({ZigZagDecode32(dx), ZigZagDecode32(dy), block});
  }
  return true;
}

}  // namespace

void SplitSpatialIndexRect(const SpherixLatLngRect& parent, uint32_t header,
                           SpherixLatLngRect* first, SpherixLatLngRect* second) {
  int64_t k = header >> 3;
  // Bit 2 marks a negative offset. The complement gives -1 for 0, so zero has one encoding only.
  // Header 21 is a longitude split with k = ~2 = -3, an offset of -3 / 2^20 radians.
  if (header & 4) k = ~k;
  const double d = std::ldexp(static_cast<double>(k), -20);
  if ((header & 3) == 1) {
    // Brings the split back into range when the offset carries it across the antimeridian, which
    // is then written as pi and not -pi.
    double split = std::remainder(parent.lng().GetCenter() + d, 2 * kPi);
    if (split <= -kPi) split = kPi;
    *first = SpherixLatLngRect(parent.lat(), SpherixCircleInterval(parent.lng().lo(), split));
    *second = SpherixLatLngRect(parent.lat(), SpherixCircleInterval(split, parent.lng().hi()));
  } else {
    // Here the first child is the northern part, the one with the higher latitudes.
    const double split = parent.lat().GetCenter() + d;
    *first = SpherixLatLngRect(SpherixLineInterval(split, parent.lat().hi()), parent.lng());
    *second = SpherixLatLngRect(SpherixLineInterval(parent.lat().lo(), split), parent.lng());
  }
}

bool DecodeSpatialIndex(const uint8_t* begin, const uint8_t* end,
                        std::vector<SpatialIndexNode>* nodes) {
  nodes->clear();
  Reader in(begin, end);
  uint32_t count = 0;
  double lat_lo = 0, lat_hi = 0, lng_lo = 0, lng_hi = 0;
  if (!in.Varint(&count) || !in.Double(&lat_lo) || !in.Double(&lat_hi) || !in.Double(&lng_lo) ||
      !in.Double(&lng_hi)) {
    return false;
  }
  // Every node takes at least one byte.
  nodes->reserve(static_cast<size_t>(std::min<int64_t>(count, in.left())));
  struct Pending {
    int32_t parent;
    int slot;
    SpherixLatLngRect rect;
  };
  std::vector<Pending> pending;
  pending.push_back(
      {-1, 0,
       SpherixLatLngRect(SpherixLineInterval(lat_lo, lat_hi), SpherixCircleInterval(lng_lo, lng_hi))});
  while (!pending.empty()) {
    // Each subtree still to come needs a byte of its own.
    if (static_cast<int64_t>(pending.size()) > in.left()) return false;
    // Copied before the pop, which would leave a reference dangling.
    Pending next = pending.back();
    pending.pop_back();
    uint32_t header = 0;
    if (!in.Varint(&header)) return false;
    const int32_t id = static_cast<int32_t>(nodes->size());
    nodes->emplace_back();
    (*nodes)[id].rect = next.rect;
    // A parent is stored before its children, so its entry exists by now.
    if (next.parent >= 0) (*nodes)[next.parent].children[next.slot] = id;
    if ((header & 3) == 2) {
      if (!DecodeLeaf(header, &in, &(*nodes)[id])) return false;
      continue;
    }
    SpherixLatLngRect first, second;
    SplitSpatialIndexRect(next.rect, header, &first, &second);
    // The second child goes on the stack first, so the first child and its whole subtree are read
    // before it, as the byte order requires.
    pending.push_back({id, 1, second});
    pending.push_back({id, 0, first});
  }
  return true;
}

}  // namespace routing
}  // namespace carmo_vzd_offline
