#include "engine/util/proto/serialize.h"

#include <cmath>

#include "engine/util/dbg/log.h"
#include "engine/util/math/element_transform.h"

namespace quillora {
namespace util {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The 6-bit value of an alphabet character, or -1.
int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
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

bool Base64Decode(const std::string& text, std::string* out) {
  size_t end = text.find('=');
  if (end == std::string::npos) end = text.size();
  // Every 4 values give 3 bytes; k leftover values give k - 1.
  const size_t full = end / 4;
  const size_t rest = end % 4;
  std::string bytes(full * 3 + (rest > 0 ? rest - 1 : 0), '\0');
  char* o = bytes.empty() ? nullptr : &bytes[0];
  unsigned group[4] = {0, 0, 0, 0};
  for (size_t i = 0; i < end; ++i) {
    const int value = Base64Value(text[i]);
    if (value < 0) return false;
    group[i % 4] = static_cast<unsigned>(value);
    if (i % 4 == 3) {
      *o++ = static_cast<char>((group[0] << 2) | (group[1] >> 4));
      *o++ = static_cast<char>(((group[1] & 15) << 4) | (group[2] >> 2));
      *o++ = static_cast<char>(((group[2] & 3) << 6) | group[3]);
    }
  }
  if (rest > 0) {
    for (size_t k = rest; k < 4; ++k) group[k] = 0;
    const char last[3] = {static_cast<char>((group[0] << 2) | (group[1] >> 4)),
                          static_cast<char>(((group[1] & 15) << 4) | (group[2] >> 2)),
                          static_cast<char>(((group[2] & 3) << 6) | group[3])};
    for (size_t k = 0; k + 1 < rest; ++k) *o++ = last[k];
  }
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
  m[0][0] = sx * c;
  m[0][1] = sx * s;
  m[1][0] = -(sy * s);
  m[1][1] = sy * c;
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
  out->set_scale_x(std::sqrt(m[0][0] * m[0][0] + m[0][1] * m[0][1]));
  out->set_scale_y(std::sqrt(m[1][0] * m[1][0] + m[1][1] * m[1][1]));
  out->set_tx(m[3][0]);
  out->set_ty(m[3][1]);
  out->set_rotation(std::atan2(m[0][1], m[0][0]));
}

}  // namespace util

bool HasPendingMutations(const proto::Snapshot& snapshot) { return snapshot.undo_action_size() > 0; }

}  // namespace quillora
