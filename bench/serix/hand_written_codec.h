// Hand-written encoders and decoders of the benchmark messages over plain
// structs: the floor the generated code is measured against. They write the
// fields in number order, as the generated code does, so the bytes are the
// same (the benchmarks check that before timing).
#ifndef ORV_BENCH_SERIX_HAND_WRITTEN_CODEC_H_
#define ORV_BENCH_SERIX_HAND_WRITTEN_CODEC_H_

#include <string>
#include <vector>

#include "wire_floor.h"

namespace serix_floor {

using orv_bench::wire::Reader;
using orv_bench::wire::Writer;
using orv_bench::wire::VarintSize;
namespace w = orv_bench::wire;

struct Flat {
  int32_t a = 0;
  int64_t b = 0;
  uint32_t c = 0;
  int32_t d = 0;
  uint32_t e = 0;
  uint64_t f = 0;
  float g = 0;
  double h = 0;
  bool i = false;
  std::string j, k;
  int32_t l = 0;
};

inline size_t Size(const Flat& m) {
  // Negative int32 values are written as 64-bit varints (10 bytes).
  return 1 + VarintSize(static_cast<uint64_t>(static_cast<int64_t>(m.a))) + 1 +
         VarintSize(static_cast<uint64_t>(m.b)) + 1 + VarintSize(m.c) + 1 +
         VarintSize(w::ZigZag32(m.d)) + 1 + 4 + 1 + 8 + 1 + 4 + 1 + 8 + 1 + 1 + 1 +
         VarintSize(m.j.size()) + m.j.size() + 1 + VarintSize(m.k.size()) + m.k.size() + 1 +
         VarintSize(static_cast<uint64_t>(static_cast<int64_t>(m.l)));
}

inline void Serialize(const Flat& m, std::string* out) {
  out->resize(Size(m));
  Writer o(&(*out)[0]);
  o.Tag(1, w::kVarint);
  o.Varint(static_cast<uint64_t>(static_cast<int64_t>(m.a)));
  o.Tag(2, w::kVarint);
  o.Varint(static_cast<uint64_t>(m.b));
  o.Tag(3, w::kVarint);
  o.Varint(m.c);
  o.Tag(4, w::kVarint);
  o.Varint(w::ZigZag32(m.d));
  o.Tag(5, w::kFixed32);
  o.Fixed32(m.e);
  o.Tag(6, w::kFixed64);
  o.Fixed64(m.f);
  o.Tag(7, w::kFixed32);
  o.Fixed32(w::FloatBits(m.g));
  o.Tag(8, w::kFixed64);
  o.Fixed64(w::DoubleBits(m.h));
  o.Tag(9, w::kVarint);
  o.Varint(m.i ? 1 : 0);
  o.Bytes(10, m.j.data(), m.j.size());
  o.Bytes(11, m.k.data(), m.k.size());
  o.Tag(12, w::kVarint);
  o.Varint(static_cast<uint64_t>(static_cast<int64_t>(m.l)));
}

inline bool Parse(Reader r, Flat* m) {
  while (!r.done()) {
    const uint32_t tag = r.Tag();
    switch (tag) {
      case (1 << 3) | w::kVarint: m->a = static_cast<int32_t>(r.Varint()); break;
      case (2 << 3) | w::kVarint: m->b = static_cast<int64_t>(r.Varint()); break;
      case (3 << 3) | w::kVarint: m->c = static_cast<uint32_t>(r.Varint()); break;
      case (4 << 3) | w::kVarint: m->d = w::UnZigZag32(static_cast<uint32_t>(r.Varint())); break;
      case (5 << 3) | w::kFixed32: m->e = r.Fixed32(); break;
      case (6 << 3) | w::kFixed64: m->f = r.Fixed64(); break;
      case (7 << 3) | w::kFixed32: m->g = w::BitsFloat(r.Fixed32()); break;
      case (8 << 3) | w::kFixed64: m->h = w::BitsDouble(r.Fixed64()); break;
      case (9 << 3) | w::kVarint: m->i = r.Varint() != 0; break;
      case (10 << 3) | w::kLengthDelimited: r.String(&m->j); break;
      case (11 << 3) | w::kLengthDelimited: r.String(&m->k); break;
      case (12 << 3) | w::kVarint: m->l = static_cast<int32_t>(r.Varint()); break;
      default: r.Skip(tag);
    }
  }
  return r.ok();
}

struct Tree {
  int32_t value = 0;
  std::string label;
  std::vector<Tree> children;
};

// The size of every node in pre-order, computed on each serialization as
// the generated code does.
inline size_t Size(const Tree& t, std::vector<uint32_t>* sizes) {
  const size_t at = sizes->size();
  sizes->push_back(0);
  size_t n = 1 + VarintSize(static_cast<uint64_t>(static_cast<int64_t>(t.value))) + 1 +
             VarintSize(t.label.size()) + t.label.size();
  for (const Tree& child : t.children) {
    const size_t c = Size(child, sizes);
    n += 1 + VarintSize(c) + c;
  }
  (*sizes)[at] = static_cast<uint32_t>(n);
  return n;
}

inline void Write(const Tree& t, const std::vector<uint32_t>& sizes, size_t* next, Writer* o) {
  ++*next;  // this node's own size was written by its parent
  o->Tag(1, w::kVarint);
  o->Varint(static_cast<uint64_t>(static_cast<int64_t>(t.value)));
  o->Bytes(2, t.label.data(), t.label.size());
  for (const Tree& child : t.children) {
    o->Tag(3, w::kLengthDelimited);
    o->Varint(sizes[*next]);
    Write(child, sizes, next, o);
  }
}

// The sizes are kept between calls, as the generated messages keep theirs.
inline void Serialize(const Tree& t, std::string* out) {
  thread_local std::vector<uint32_t> sizes;
  sizes.clear();
  out->resize(Size(t, &sizes));
  Writer o(&(*out)[0]);
  size_t next = 0;
  Write(t, sizes, &next, &o);
}

// Reuses the nodes of an earlier parse, as the generated code reuses its
// repeated messages.
inline bool Parse(Reader r, Tree* t) {
  size_t children = 0;
  while (!r.done()) {
    const uint32_t tag = r.Tag();
    switch (tag) {
      case (1 << 3) | w::kVarint: t->value = static_cast<int32_t>(r.Varint()); break;
      case (2 << 3) | w::kLengthDelimited: r.String(&t->label); break;
      case (3 << 3) | w::kLengthDelimited:
        if (children == t->children.size()) t->children.emplace_back();
        if (!Parse(r.Sub(), &t->children[children++])) return false;
        break;
      default: r.Skip(tag);
    }
  }
  t->children.resize(children);
  return r.ok();
}

struct Floats {
  std::vector<float> values;
};

inline void Serialize(const Floats& m, std::string* out) {
  out->resize(w::PackedFloatsSize(1, m.values));
  Writer o(&(*out)[0]);
  w::SerializePackedFloats(1, m.values, &o);
}

inline bool Parse(Reader r, Floats* m) {
  m->values.clear();
  while (!r.done()) {
    const uint32_t tag = r.Tag();
    if (tag == ((1 << 3) | w::kLengthDelimited)) {
      if (!w::ParsePackedFloats(&r, &m->values)) return false;
    } else {
      r.Skip(tag);
    }
  }
  return r.ok();
}

}  // namespace serix_floor

#endif  // ORV_BENCH_SERIX_HAND_WRITTEN_CODEC_H_
