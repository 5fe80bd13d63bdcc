#include "engine/util/proto/serialize.h"

#include <cmath>
#include <cstdint>

#include "engine/util/dbg/log.h"
#include "engine/util/math/element_transform.h"

namespace quillora {
namespace util {
namespace {

// A column of the element matrix from a scale and the cosine or sine of the
// rotation, as ReadFromProto computes it.
float ColumnX(float scale, float cos_r) { return scale * cos_r; }
float ColumnY(float scale, float sin_r) { return scale * sin_r; }

struct Placement {
  float scale_x, scale_y, rotation;
};

// How many floats either side of the decomposed values are tried.
constexpr int kPlacementUlps = 4;

// The float `steps` floats away from `v` (towards +infinity when positive).
float StepFloat(float v, int steps) {
  for (; steps > 0; --steps) v = std::nextafter(v, INFINITY);
  for (; steps < 0; ++steps) v = std::nextafter(v, -INFINITY);
  return v;
}

// The decomposed scales and rotation read back to the matrix only up to
// float rounding, so a transform read, moved and written again would drift
// by an ulp or so at every save. Where values within a few floats of the
// decomposition read back to exactly m's rotation and scale columns, they
// are taken instead: a transform that was read and then only moved is
// written as it was read.
void FindExactPlacement(const glm::mat4& m, Placement* p) {
  const auto column0 = [&](float sx, float c, float s) {
    return ColumnX(sx, c) == m[0][0] && ColumnY(sx, s) == m[0][1];
  };
  const auto column1 = [&](float sy, float c, float s) {
    return -ColumnY(sy, s) == m[1][0] && ColumnX(sy, c) == m[1][1];
  };
  for (int dr = 0; dr <= 2 * kPlacementUlps; ++dr) {
    // 0, +1, -1, +2, -2, ...: the nearest rotation first.
    const int r_steps = dr % 2 == 1 ? (dr + 1) / 2 : -(dr / 2);
    const float r = StepFloat(p->rotation, r_steps);
    const float c = std::cos(r), s = std::sin(r);
    float sx = 0, sy = 0;
    bool found_x = false, found_y = false;
    for (int d = 0; d <= 2 * kPlacementUlps && !(found_x && found_y); ++d) {
      const int steps = d % 2 == 1 ? (d + 1) / 2 : -(d / 2);
      if (!found_x && column0(StepFloat(p->scale_x, steps), c, s)) {
        sx = StepFloat(p->scale_x, steps);
        found_x = true;
      }
      if (!found_y && column1(StepFloat(p->scale_y, steps), c, s)) {
        sy = StepFloat(p->scale_y, steps);
        found_y = true;
      }
    }
    if (found_x && found_y) {
      *p = {sx, sy, r};
      return;
    }
  }
}

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// For each position in a group of four characters, the 6-bit value of every
// character shifted into its place in the group's 24 bits; characters outside
// the alphabet (including '=') have bits above the 24, so one OR of the four
// lookups both assembles a group and tells whether it was valid.
struct DecodeTables {
  uint32_t shifted[4][256];
};
constexpr uint32_t kNotInAlphabet = 0xFF000000u;

constexpr DecodeTables MakeDecodeTables() {
  DecodeTables t{};
  for (int position = 0; position < 4; ++position) {
    for (int c = 0; c < 256; ++c) t.shifted[position][c] = kNotInAlphabet;
    for (int value = 0; value < 64; ++value) {
      t.shifted[position][static_cast<unsigned char>(kAlphabet[value])] =
          static_cast<uint32_t>(value) << (18 - 6 * position);
    }
  }
  return t;
}
constexpr DecodeTables kDecode = MakeDecodeTables();

inline uint32_t GroupBits(const unsigned char* in, int count) {
  uint32_t bits = 0;
  for (int k = 0; k < count; ++k) bits |= kDecode.shifted[k][in[k]];
  return bits;
}

}  // namespace

std::string Base64Encode(const char* data, uint32_t length) {
  std::string out(4 * ((static_cast<size_t>(length) + 2) / 3), '=');
  const auto* bytes = reinterpret_cast<const unsigned char*>(data);
  char* o = &out[0];
  uint32_t i = 0;
  for (; length - i >= 3; i += 3, o += 4) {
    const unsigned b0 = bytes[i], b1 = bytes[i + 1], b2 = bytes[i + 2];
    o[0] = kAlphabet[b0 >> 2];
    o[1] = kAlphabet[((b0 & 3) << 4) | (b1 >> 4)];
    o[2] = kAlphabet[((b1 & 15) << 2) | (b2 >> 6)];
    o[3] = kAlphabet[b2 & 63];
  }
  const uint32_t left = length - i;
  if (left > 0) {  // the rest of the group stays "="
    const unsigned b0 = bytes[i];
    const unsigned b1 = left == 2 ? bytes[i + 1] : 0;
    o[0] = kAlphabet[b0 >> 2];
    o[1] = kAlphabet[((b0 & 3) << 4) | (b1 >> 4)];
    if (left == 2) o[2] = kAlphabet[(b1 & 15) << 2];
  }
  return out;
}

namespace {

// Decodes `full` groups of four values and `rest` more into `o`; false at
// the first character outside the alphabet.
bool DecodeValues(const unsigned char* in, size_t full, size_t rest, char* o) {
  for (size_t group = 0; group < full; ++group, in += 4, o += 3) {
    const uint32_t bits = GroupBits(in, 4);
    if (bits & kNotInAlphabet) return false;
    o[0] = static_cast<char>(bits >> 16);
    o[1] = static_cast<char>(bits >> 8);
    o[2] = static_cast<char>(bits);
  }
  if (rest > 0) {  // the missing values count as zeros
    const uint32_t bits = GroupBits(in, static_cast<int>(rest));
    if (bits & kNotInAlphabet) return false;
    const char last[2] = {static_cast<char>(bits >> 16), static_cast<char>(bits >> 8)};
    for (size_t k = 0; k + 1 < rest; ++k) *o++ = last[k];
  }
  return true;
}

// Short texts decode on the stack and are copied into the caller's string,
// which then keeps its storage: no allocation for them once it has grown.
constexpr size_t kStackBytes = 768;

}  // namespace

bool Base64Decode(const std::string& text, std::string* out) {
  size_t end = text.find('=');
  if (end == std::string::npos) end = text.size();
  // Every 4 values give 3 bytes; k leftover values give k - 1.
  const size_t full = end / 4;
  const size_t rest = end % 4;
  const size_t size = full * 3 + (rest > 0 ? rest - 1 : 0);
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  if (size <= kStackBytes) {
    char bytes[kStackBytes];
    if (!DecodeValues(in, full, rest, bytes)) return false;
    if (out != nullptr) out->assign(bytes, size);
    return true;
  }
  std::string bytes(size, '\0');
  if (!DecodeValues(in, full, rest, &bytes[0])) return false;
  if (out != nullptr) out->swap(bytes);
  return true;
}

std::string EncodeProto(const zentrik::serix::MessageLite& message) {
  const std::string bytes = message.SerializeAsString();
  return Base64Encode(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

bool DecodeProto(const std::string& text, zentrik::serix::MessageLite* out) {
  std::string bytes;
  if (!Base64Decode(text, &bytes)) {
    QN_LOG(kLogCategoryError, "could not Base64Decode encoded proto");
    return false;
  }
  if (out == nullptr || !out->ParseFromString(bytes)) {
    QN_LOG(kLogCategoryError, "could not parse proto");
    return false;
  }
  return true;
}

bool ReadFromProto(const proto::AffineTransform& transform, glm::mat4* out) {
  *out = glm::mat4(1.0f);
  const float r = transform.rotation();
  const float c = std::cos(r);
  const float s = std::sin(r);
  const float sx = transform.scale_x();
  const float sy = transform.scale_y();
  glm::mat4& m = *out;
  m[0][0] = ColumnX(sx, c);
  m[0][1] = ColumnY(sx, s);
  m[1][0] = -ColumnY(sy, s);
  m[1][1] = ColumnX(sy, c);
  m[3][0] = transform.tx();
  m[3][1] = transform.ty();
  if (!IsInvertible(m)) {
    QN_LOG(kLogCategoryError, "Rejecting non-invertible transform matrix.");
    *out = glm::mat4(1.0f);
    return false;
  }
  return true;
}

bool ReadFromProto(const proto::ElementBundle& bundle, glm::mat4* out) {
  *out = glm::mat4(1.0f);
  if (!bundle.has_transform()) {
    QN_LOG(kLogCategoryError, "Bundle missing transform");
    return false;
  }
  if (!ReadFromProto(bundle.transform(), out)) {
    QN_LOG(kLogCategoryError, "Failed to read the AffineTransform");
    return false;
  }
  return true;
}

void WriteToProto(proto::AffineTransform* out, const glm::mat4& m) {
  if (!IsValidElementTransform(m)) {
    QN_LOG(kLogCategoryError, "Matrix is not a valid element transform.");
  }
  out->Clear();
  Placement p{std::sqrt(m[0][0] * m[0][0] + m[0][1] * m[0][1]),
              std::sqrt(m[1][0] * m[1][0] + m[1][1] * m[1][1]), std::atan2(m[0][1], m[0][0])};
  FindExactPlacement(m, &p);
  out->set_scale_x(p.scale_x);
  out->set_scale_y(p.scale_y);
  out->set_tx(m[3][0]);
  out->set_ty(m[3][1]);
  out->set_rotation(p.rotation);
}

}  // namespace util

bool HasPendingMutations(const proto::Snapshot& snapshot) { return snapshot.undo_action_size() > 0; }

}  // namespace quillora
