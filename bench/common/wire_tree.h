// A hand-written codec for messages too large to mirror in plain structs:
// the message as a tree of its fields, with a hand-written shape telling
// which length-delimited fields are messages and which are packed varints.
// Encoding and decoding do the wire format's work only (tags, varints,
// lengths, copies of strings), so it is a floor for the generated code on
// the same bytes. Fields are kept in wire order, so a tree parsed from the
// generated code's bytes writes the same bytes back. Decoding fills the tree;
// encoding reads its flattened form.
#ifndef ORV_BENCH_COMMON_WIRE_TREE_H_
#define ORV_BENCH_COMMON_WIRE_TREE_H_

#include <string>
#include <utility>
#include <vector>

#include "wire_floor.h"

namespace orv_bench {
namespace wire {

struct Shape {
  std::vector<std::pair<uint32_t, const Shape*>> messages;
  std::vector<uint32_t> packed_varints;

  const Shape* MessageAt(uint32_t field) const {
    for (const auto& m : messages) {
      if (m.first == field) return m.second;
    }
    return nullptr;
  }
  bool PackedAt(uint32_t field) const {
    for (uint32_t f : packed_varints) {
      if (f == field) return true;
    }
    return false;
  }
};

enum class FieldKind : uint8_t { kScalar, kBytes, kMessage, kPacked };

struct Field {
  uint32_t tag = 0;
  FieldKind kind = FieldKind::kScalar;
  uint64_t value = 0;           // varint and fixed-width fields
  std::string bytes;            // strings and bytes
  std::vector<Field> fields;    // a message's fields
  std::vector<uint64_t> items;  // a packed field's varints
};

// Earlier parses' fields are reused, as the generated code reuses its
// repeated messages and strings.
inline bool ParseFields(Reader r, const Shape& shape, std::vector<Field>* fields) {
  size_t used = 0;
  while (!r.done()) {
    if (used == fields->size()) fields->emplace_back();
    Field& f = (*fields)[used++];
    f.tag = r.Tag();
    const uint32_t number = f.tag >> 3;
    switch (f.tag & 7) {
      case kVarint: f.kind = FieldKind::kScalar; f.value = r.Varint(); break;
      case kFixed64: f.kind = FieldKind::kScalar; f.value = r.Fixed64(); break;
      case kFixed32: f.kind = FieldKind::kScalar; f.value = r.Fixed32(); break;
      case kLengthDelimited:
        if (const Shape* sub = shape.MessageAt(number)) {
          f.kind = FieldKind::kMessage;
          if (!ParseFields(r.Sub(), *sub, &f.fields)) return false;
        } else if (shape.PackedAt(number)) {
          f.kind = FieldKind::kPacked;
          f.items.clear();
          for (Reader p = r.Sub(); !p.done();) f.items.push_back(p.Varint());
        } else {
          f.kind = FieldKind::kBytes;
          r.String(&f.bytes);
        }
        break;
      default: return false;
    }
  }
  fields->resize(used);
  return r.ok();
}

// For encoding, the tree flattened into its fields in pre-order: compact,
// as the generated messages are, so that the floor is not slowed by the
// tree's own layout. A message's token knows where its fields end.
struct Token {
  uint32_t tag;
  FieldKind kind;
  uint32_t end;     // a message: one past its last field's token
  uint64_t value;   // a scalar's value; a packed field's first item
  const char* data; // bytes
  size_t size;      // bytes: their length; packed: the item count
};
struct FlatMessage {
  std::vector<Token> tokens;
  std::vector<uint64_t> items;
};

inline void Flatten(const std::vector<Field>& fields, FlatMessage* out) {
  for (const Field& f : fields) {
    const size_t at = out->tokens.size();
    out->tokens.push_back({f.tag, f.kind, 0, f.value, f.bytes.data(), f.bytes.size()});
    if (f.kind == FieldKind::kMessage) {
      Flatten(f.fields, out);
      out->tokens[at].end = static_cast<uint32_t>(out->tokens.size());
    } else if (f.kind == FieldKind::kPacked) {
      out->tokens[at].value = out->items.size();
      out->tokens[at].size = f.items.size();
      out->items.insert(out->items.end(), f.items.begin(), f.items.end());
    }
  }
}

// Payload sizes are computed on every serialization, as the generated code
// does: backwards, so that each message sums its fields' sizes once.
inline void SerializeFlat(const FlatMessage& m, std::string* out) {
  thread_local std::vector<size_t> payload, encoded;
  const size_t n = m.tokens.size();
  payload.assign(n, 0);
  encoded.assign(n, 0);
  for (size_t i = n; i-- > 0;) {
    const Token& t = m.tokens[i];
    size_t p = 0;
    switch (t.kind) {
      case FieldKind::kScalar:
        p = (t.tag & 7) == kFixed64 ? 8 : (t.tag & 7) == kFixed32 ? 4 : VarintSize(t.value);
        encoded[i] = VarintSize(t.tag) + p;
        continue;
      case FieldKind::kBytes: p = t.size; break;
      case FieldKind::kPacked:
        for (size_t k = 0; k < t.size; ++k) p += VarintSize(m.items[t.value + k]);
        break;
      case FieldKind::kMessage:
        for (size_t j = i + 1; j < t.end; j = m.tokens[j].kind == FieldKind::kMessage ? m.tokens[j].end : j + 1) {
          p += encoded[j];
        }
        break;
    }
    payload[i] = p;
    encoded[i] = VarintSize(t.tag) + VarintSize(p) + p;
  }
  size_t total = 0;
  for (size_t j = 0; j < n; j = m.tokens[j].kind == FieldKind::kMessage ? m.tokens[j].end : j + 1) {
    total += encoded[j];
  }
  out->resize(total);
  Writer o(&(*out)[0]);
  for (size_t i = 0; i < n; ++i) {
    const Token& t = m.tokens[i];
    o.Varint(t.tag);
    switch (t.kind) {
      case FieldKind::kScalar:
        if ((t.tag & 7) == kFixed64) {
          o.Fixed64(t.value);
        } else if ((t.tag & 7) == kFixed32) {
          o.Fixed32(static_cast<uint32_t>(t.value));
        } else {
          o.Varint(t.value);
        }
        break;
      case FieldKind::kBytes:
        o.Varint(t.size);
        o.Raw(t.data, t.size);
        break;
      case FieldKind::kPacked:
        o.Varint(payload[i]);
        for (size_t k = 0; k < t.size; ++k) o.Varint(m.items[t.value + k]);
        break;
      case FieldKind::kMessage:
        o.Varint(payload[i]);  // its fields follow
        break;
    }
  }
}

}  // namespace wire
}  // namespace orv_bench

#endif  // ORV_BENCH_COMMON_WIRE_TREE_H_
