// Hand-written encoders and decoders of the benchmarked document snapshot and
// stroke outline over plain structs holding just the fields the benchmark
// sets: the floor of the wire format for these messages. Fields are written
// in number order, as the generated code writes them, so the bytes are the
// same (the benchmarks check that before timing).
#ifndef ORV_BENCH_QSCHEMAS_HAND_WRITTEN_DOCUMENT_CODEC_H_
#define ORV_BENCH_QSCHEMAS_HAND_WRITTEN_DOCUMENT_CODEC_H_

#include <string>
#include <vector>

#include "wire_floor.h"

namespace document_floor {

namespace w = orv_bench::wire;
using w::Reader;
using w::VarintSize;
using w::BitsFloat;
using w::FloatBits;
using w::Writer;

struct Lod {
  float coverage = 0;
  std::string ctm_blob;
};
// A stroke's points as parallel columns. The x and y values are signed and go out zigzag-coded,
// while t is unsigned and goes out as plain varints, so the two kinds need different size
// functions.
struct Stroke {
  uint32_t shader_type = 0;
  std::vector<Lod> lod;
  std::vector<int32_t> x, y;
  std::vector<uint32_t> t;
  int64_t start_time_ms = 0;
};
// The defaults are the identity: no shift, no rotation and a scale of 1.
struct Transform {
  float tx = 0, ty = 0, scale_x = 1, scale_y = 1, rotation = 0;
};
struct Bundle {
  std::string uuid;
  Stroke stroke;  // inside the bundle's Element, field 6
  Transform transform;
};
struct Snapshot {
  float bounds_xhigh = 0;  // page_properties.bounds.xhigh
  std::vector<Bundle> element;
  std::vector<uint32_t> element_state_index;
  int64_t fingerprint = 0;
};

// ---- Sizes, computed on every serialization as the generated code does.

inline size_t SignedPackedSize(const std::vector<int32_t>& v) {
  // Zigzag keeps small negative numbers short: -1 becomes 1 and -64 becomes 127, one byte each,
  // while 64 becomes 128 and takes two.
  size_t n = 0;
  for (int32_t x : v) n += VarintSize(w::ZigZag32(x));
  return n;
}
inline size_t UnsignedPackedSize(const std::vector<uint32_t>& v) {
  size_t n = 0;
  for (uint32_t x : v) n += VarintSize(x);
  return n;
}
// The size of a length-delimited field: tag, length, then n bytes of content. For n = 300 that is
// 1 + 2 + 300 = 303, and an empty field still takes 2. The single tag byte holds only for field
// numbers up to 15.
inline size_t Delimited(size_t n) { return 1 + VarintSize(n) + n; }
// The 5 is the coverage field, one tag byte and four bytes of float.
inline size_t LodSize(const Lod& l) { return 5 + Delimited(l.ctm_blob.size()); }
// Five floats, each with a one-byte tag and four bytes of value; none is left out when it is zero.
constexpr size_t kTransformSize = 5 * 5;

// Content lengths without their own tags and length prefixes. They are kept because the writer
// needs each length again, ahead of the data it describes.
struct StrokeSizes {
  size_t x, y, t, stroke;
};
inline StrokeSizes SizesOf(const Stroke& s) {
  StrokeSizes z{SignedPackedSize(s.x), SignedPackedSize(s.y), UnsignedPackedSize(s.t), 0};
  // Each term matches one field in WriteStroke, and the two must change together. Zero values and
  // empty lists are counted because they are written too. A negative start time becomes a large
  // unsigned number and takes ten bytes.
  z.stroke = 1 + VarintSize(s.shader_type) + Delimited(z.x) + Delimited(z.y) + Delimited(z.t) +
             1 + VarintSize(static_cast<uint64_t>(s.start_time_ms));
  for (const Lod& l : s.lod) z.stroke += Delimited(LodSize(l));
  return z;
}

// ---- Writing.

inline void WriteTransform(const Transform& t, Writer* o) {
  // The position in this array gives the field number, f + 1, and ParseTransform lists its targets
  // in the same order.
  const float fields[5] = {t.tx, t.ty, t.scale_x, t.scale_y, t.rotation};
  for (uint32_t f = 0; f < 5; ++f) {
    o->Tag(f + 1, w::kFixed32);
    o->Fixed32(FloatBits(fields[f]));
  }
}

// Writes the content of a stroke, whose own tag and length the caller has already written. The
// sizes must come from SizesOf on this same stroke, since the packed lengths are taken from them
// unchecked.
inline void WriteStroke(const Stroke& s, const StrokeSizes& z, Writer* o) {
  o->Tag(1, w::kVarint);
  o->Varint(s.shader_type);
  for (const Lod& l : s.lod) {
    o->Tag(3, w::kLengthDelimited);
    o->Varint(LodSize(l));
    o->Tag(1, w::kFixed32);
    o->Fixed32(FloatBits(l.coverage));
    o->Bytes(2, l.ctm_blob.data(), l.ctm_blob.size());
  }
  o->Tag(5, w::kLengthDelimited);
  o->Varint(z.x);
  for (int32_t v : s.x) o->Varint(w::ZigZag32(v));
  o->Tag(6, w::kLengthDelimited);
  o->Varint(z.y);
  for (int32_t v : s.y) o->Varint(w::ZigZag32(v));
  o->Tag(7, w::kLengthDelimited);
  o->Varint(z.t);
  for (uint32_t v : s.t) o->Varint(v);
  o->Tag(9, w::kVarint);
  o->Varint(static_cast<uint64_t>(s.start_time_ms));
}

// Works in two passes: the first adds up the exact size, the second fills the buffer front to
// back. The writer gets only a start pointer, so the sum has to cover precisely what the second
// pass emits.
inline void Serialize(const Snapshot& m, std::string* out) {
  // Keeps its capacity between calls on the same thread, so repeated serialization need not
  // allocate here. Entry i belongs to element i in both passes.
  thread_local std::vector<StrokeSizes> sizes;
  sizes.clear();
  constexpr size_t kBounds = 5;                      // xhigh
  constexpr size_t kPage = 1 + 1 + kBounds;          // bounds inside page properties
  // The bounds take 5 bytes and the page 1 + 1 + 5 = 7, so this part is always 9 bytes; both
  // lengths fit in one byte.
  size_t total = 1 + 1 + kPage;
  for (const Bundle& b : m.element) {
    sizes.push_back(SizesOf(b.stroke));
    // The stroke sits inside an element message, which sits inside the bundle, so it is wrapped
    // twice. A stroke of 200 bytes makes an element of 1 + 2 + 200 = 203 and adds 206 to the
    // bundle.
    const size_t element = Delimited(sizes.back().stroke);
    total += Delimited(Delimited(b.uuid.size()) + Delimited(element) + Delimited(kTransformSize));
  }
  // These indices are written unpacked, so every one of them pays for its own tag.
  for (uint32_t s : m.element_state_index) total += 1 + VarintSize(s);
  total += 1 + VarintSize(static_cast<uint64_t>(m.fingerprint));
  out->resize(total);
  Writer o(&(*out)[0]);
  o.Tag(1, w::kLengthDelimited);
  o.Varint(kPage);
  o.Tag(3, w::kLengthDelimited);
  o.Varint(kBounds);
  o.Tag(2, w::kFixed32);
  o.Fixed32(FloatBits(m.bounds_xhigh));
  for (size_t i = 0; i < m.element.size(); ++i) {
    const Bundle& b = m.element[i];
    const StrokeSizes& z = sizes[i];
    const size_t element = Delimited(z.stroke);
    o.Tag(2, w::kLengthDelimited);
    // The same sum as in the sizing pass; a field added to the bundle has to appear in both.
    o.Varint(Delimited(b.uuid.size()) + Delimited(element) + Delimited(kTransformSize));
    o.Bytes(1, b.uuid.data(), b.uuid.size());
    o.Tag(2, w::kLengthDelimited);
    o.Varint(element);
    o.Tag(6, w::kLengthDelimited);
    o.Varint(z.stroke);
    WriteStroke(b.stroke, z, &o);
    o.Tag(3, w::kLengthDelimited);
    o.Varint(kTransformSize);
    WriteTransform(b.transform, &o);
  }
  for (uint32_t s : m.element_state_index) {
    o.Tag(6, w::kVarint);
    o.Varint(s);
  }
  o.Tag(7, w::kVarint);
  o.Varint(static_cast<uint64_t>(m.fingerprint));
}

// ---- Reading; earlier parses' elements are reused, as the generated code
// reuses its repeated messages.

template <typename T>
T& Next(std::vector<T>* v, size_t* used) {
  // Grows the vector only when the elements of earlier parses are used up. An element handed out
  // again keeps its strings and vectors, and with them their capacity. The reference holds only
  // until the vector next grows, so callers finish with it before asking for another.
  if (*used == v->size()) v->emplace_back();
  return (*v)[(*used)++];
}

inline bool ParseTransform(Reader r, Transform* t) {
  while (!r.done()) {
    const uint32_t tag = r.Tag();
    const uint32_t field = tag >> 3;
    // The range check also protects the array index below: field 0 or 6 would fall outside the
    // five targets.
    if ((tag & 7) != w::kFixed32 || field < 1 || field > 5) {
      r.Skip(tag);
      continue;
    }
    float* fields[5] = {&t->tx, &t->ty, &t->scale_x, &t->scale_y, &t->rotation};
    *fields[field - 1] = BitsFloat(r.Fixed32());
  }
  return r.ok();
}

inline bool ParseLod(Reader r, Lod* l) {
  while (!r.done()) {
    const uint32_t tag = r.Tag();
    // A tag is the field number shifted left by three plus the wire type, so field 1 as fixed32 is
    // 8 + 5 = 13. A known field with another wire type does not match and is skipped.
    if (tag == ((1 << 3) | w::kFixed32)) {
      l->coverage = BitsFloat(r.Fixed32());
    } else if (tag == ((2 << 3) | w::kLengthDelimited)) {
      r.String(&l->ctm_blob);
    } else {
      r.Skip(tag);
    }
  }
  return r.ok();
}

inline bool ParseStroke(Reader r, Stroke* s) {
  // Counts the levels found in this input. The list itself is not cleared, so that Next can hand
  // out its old entries; the point columns are refilled by appending and must start empty.
  size_t lods = 0;
  s->x.clear();
  s->y.clear();
  s->t.clear();
  while (!r.done()) {
    const uint32_t tag = r.Tag();
    switch (tag) {
      case (1 << 3) | w::kVarint: s->shader_type = static_cast<uint32_t>(r.Varint()); break;
      case (3 << 3) | w::kLengthDelimited:
        if (!ParseLod(r.Sub(), &Next(&s->lod, &lods))) return false;
        break;
      case (5 << 3) | w::kLengthDelimited:
      case (6 << 3) | w::kLengthDelimited: {
        // Fields 5 and 6 share the decoding and differ only in target: tag 42 >> 3 is 5 and
        // selects x, tag 50 >> 3 is 6 and selects y.
        std::vector<int32_t>& v = (tag >> 3) == 5 ? s->x : s->y;
        for (Reader p = r.Sub(); !p.done();) v.push_back(w::UnZigZag32(static_cast<uint32_t>(p.Varint())));
        break;
      }
      case (7 << 3) | w::kLengthDelimited:
        for (Reader p = r.Sub(); !p.done();) s->t.push_back(static_cast<uint32_t>(p.Varint()));
        break;
      case (9 << 3) | w::kVarint: s->start_time_ms = static_cast<int64_t>(r.Varint()); break;
      default: r.Skip(tag);
    }
  }
  // Drops entries left from a longer earlier parse: with three levels before and two now, the
  // third goes.
  s->lod.resize(lods);
  return r.ok();
}

inline bool ParseBundle(Reader r, Bundle* b) {
  while (!r.done()) {
    const uint32_t tag = r.Tag();
    if (tag == ((1 << 3) | w::kLengthDelimited)) {
      r.String(&b->uuid);
    } else if (tag == ((2 << 3) | w::kLengthDelimited)) {
      // The element message has no struct of its own; it is walked in place and only its stroke,
      // field 6, is kept.
      for (Reader e = r.Sub(); !e.done();) {
        const uint32_t inner = e.Tag();
        if (inner == ((6 << 3) | w::kLengthDelimited)) {
          if (!ParseStroke(e.Sub(), &b->stroke)) return false;
        } else {
          e.Skip(inner);
        }
      }
    } else if (tag == ((3 << 3) | w::kLengthDelimited)) {
      if (!ParseTransform(r.Sub(), &b->transform)) return false;
    } else {
      r.Skip(tag);
    }
  }
  return r.ok();
}

inline bool Parse(Reader r, Snapshot* m) {
  size_t elements = 0;
  m->element_state_index.clear();
  while (!r.done()) {
    const uint32_t tag = r.Tag();
    switch (tag) {
      case (1 << 3) | w::kLengthDelimited:
        // Descends through page properties, field 3, to the bounds, whose field 2 is the one value
        // kept; everything else on the way is skipped.
        for (Reader page = r.Sub(); !page.done();) {
          const uint32_t inner = page.Tag();
          if (inner != ((3 << 3) | w::kLengthDelimited)) {
            page.Skip(inner);
            continue;
          }
          for (Reader bounds = page.Sub(); !bounds.done();) {
            const uint32_t field = bounds.Tag();
            if (field == ((2 << 3) | w::kFixed32)) {
              m->bounds_xhigh = BitsFloat(bounds.Fixed32());
            } else {
              bounds.Skip(field);
            }
          }
        }
        break;
      case (2 << 3) | w::kLengthDelimited:
        if (!ParseBundle(r.Sub(), &Next(&m->element, &elements))) return false;
        break;
      case (6 << 3) | w::kVarint:
        // Each tag carries one index, as the writer emits them, so the list grows by one per
        // occurrence.
        m->element_state_index.push_back(static_cast<uint32_t>(r.Varint()));
        break;
      case (7 << 3) | w::kVarint: m->fingerprint = static_cast<int64_t>(r.Varint()); break;
      default: r.Skip(tag);
    }
  }
  // Cuts the list to the elements of this input, as ParseStroke does with its levels.
  m->element.resize(elements);
  return r.ok();
}

// ---- The stroke outline: two packed float fields and a colour.

struct Outline {
  std::vector<float> x, y;
  uint32_t rgba = 0;
};

inline void Serialize(const Outline& m, std::string* out) {
  // Sized exactly before writing, as for the snapshot. The colour takes one to five bytes as a
  // varint: 0xFF000000 needs all five.
  out->resize(w::PackedFloatsSize(1, m.x) + w::PackedFloatsSize(2, m.y) + 1 + VarintSize(m.rgba));
  Writer o(&(*out)[0]);
  w::SerializePackedFloats(1, m.x, &o);
  w::SerializePackedFloats(2, m.y, &o);
  o.Tag(3, w::kVarint);
  o.Varint(m.rgba);
}

inline bool Parse(Reader r, Outline* m) {
  m->x.clear();
  m->y.clear();
  while (!r.done()) {
    const uint32_t tag = r.Tag();
    if (tag == ((1 << 3) | w::kLengthDelimited)) {
      // The packed-float parser is given this reader itself, placed just after the tag, rather
      // than a sub-reader, and so moves it past the field. A failure ends the parse at once.
      if (!w::ParsePackedFloats(&r, &m->x)) return false;
    } else if (tag == ((2 << 3) | w::kLengthDelimited)) {
      if (!w::ParsePackedFloats(&r, &m->y)) return false;
    } else if (tag == ((3 << 3) | w::kVarint)) {
      m->rgba = static_cast<uint32_t>(r.Varint());
    } else {
      r.Skip(tag);
    }
  }
  return r.ok();
}

}  // namespace document_floor

#endif  // ORV_BENCH_QSCHEMAS_HAND_WRITTEN_DOCUMENT_CODEC_H_
