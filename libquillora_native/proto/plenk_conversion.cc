#include "proto/plenk_conversion.h"

#include <cstdint>

#include "engine/util/dbg/log.h"

namespace quillora {
namespace {

// The Base64 text of messages. These follow the engine's message encoding
// rules: the decoder accepts missing padding, stops at the first '=' and
// refuses any other character outside the alphabet.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string Base64Encode(const std::string& data) {
  std::string out;
  out.reserve(4 * ((data.size() + 2) / 3));
  size_t i = 0;
  for (; i + 3 <= data.size(); i += 3) {
    const uint32_t group = (static_cast<uint8_t>(data[i]) << 16) |
                           (static_cast<uint8_t>(data[i + 1]) << 8) |
                           static_cast<uint8_t>(data[i + 2]);
    out.push_back(kAlphabet[(group >> 18) & 63]);
    out.push_back(kAlphabet[(group >> 12) & 63]);
    out.push_back(kAlphabet[(group >> 6) & 63]);
    out.push_back(kAlphabet[group & 63]);
  }
  const size_t rest = data.size() - i;
  if (rest > 0) {
    uint32_t group = static_cast<uint8_t>(data[i]) << 16;
    if (rest == 2) group |= static_cast<uint8_t>(data[i + 1]) << 8;
    out.push_back(kAlphabet[(group >> 18) & 63]);
    out.push_back(kAlphabet[(group >> 12) & 63]);
    out.push_back(rest == 2 ? kAlphabet[(group >> 6) & 63] : '=');
    out.push_back('=');
  }
  return out;
}

int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

bool Base64Decode(const std::string& text, std::string* out) {
  std::string bytes;
  bytes.reserve(text.size() / 4 * 3 + 2);
  uint32_t group = 0;
  int count = 0;
  for (char c : text) {
    if (c == '=') break;
    const int value = Base64Value(c);
    if (value < 0) return false;
    group = (group << 6) | static_cast<uint32_t>(value);
    if (++count == 4) {
      bytes.push_back(static_cast<char>((group >> 16) & 0xff));
      bytes.push_back(static_cast<char>((group >> 8) & 0xff));
      bytes.push_back(static_cast<char>(group & 0xff));
      group = 0;
      count = 0;
    }
  }
  // k leftover values give k - 1 bytes; a single one gives none.
  if (count > 1) {
    group <<= 6 * (4 - count);
    bytes.push_back(static_cast<char>((group >> 16) & 0xff));
    if (count == 3) bytes.push_back(static_cast<char>((group >> 8) & 0xff));
  }
  out->swap(bytes);
  return true;
}

std::string EncodeProto(const ::zentrik::serix::MessageLite& message) {
  return Base64Encode(message.SerializeAsString());
}

bool DecodeProto(const std::string& text, ::zentrik::serix::MessageLite* out) {
  std::string bytes;
  if (!Base64Decode(text, &bytes)) {
    QN_LOG(kLogCategoryError, "could not Base64Decode encoded proto");
    return false;
  }
  if (!out->ParseFromString(bytes)) {
    QN_LOG(kLogCategoryError, "could not parse proto");
    return false;
  }
  return true;
}

}  // namespace

bool BundleToPlenk(const proto::ElementBundle& bundle, proto::PlenkElementBundle* out) {
  out->Clear();
  if (!bundle.has_uuid()) {
    QN_LOG(kLogCategoryError, "missing uuid");
    return false;
  }
  if (!bundle.has_element()) {
    QN_LOG(kLogCategoryError, "missing element");
    return false;
  }
  if (!bundle.has_transform()) {
    QN_LOG(kLogCategoryError, "missing transform");
    return false;
  }
  out->set_encoded_element(EncodeProto(bundle.element()));
  out->set_encoded_transform(EncodeProto(bundle.transform()));
  out->set_uuid(bundle.uuid());
  return true;
}

bool MutationToPlenk(const proto::ElementMutation& mutation, proto::PlenkElementMutation* out) {
  out->Clear();
  if (mutation.uuid_size() != mutation.transform_size()) {
    QN_LOG(kLogCategoryError, "mismatched sizes");
    return false;
  }
  for (int i = 0; i < mutation.uuid_size(); ++i) {
    out->add_uuids(mutation.uuid(i));
    out->add_encoded_transforms(EncodeProto(mutation.transform(i)));
  }
  return true;
}

bool PlenkToBundle(const std::string& uuid, const std::string& encoded_element,
                   const std::string& encoded_transform, proto::ElementBundle* out) {
  out->set_uuid(uuid);
  if (!DecodeProto(encoded_element, out->mutable_element())) {
    QN_LOG(kLogCategoryError, "bad encoded element");
    out->Clear();
    return false;
  }
  if (!DecodeProto(encoded_transform, out->mutable_transform())) {
    QN_LOG(kLogCategoryError, "bad encoded transform");
    out->Clear();
    return false;
  }
  return true;
}

bool AddPlenkTransform(const std::string& uuid, const std::string& encoded_transform,
                       proto::ElementMutation* mutation) {
  proto::AffineTransform transform;
  if (!DecodeProto(encoded_transform, &transform)) {
    QN_LOG(kLogCategoryError, "bad encoded transform");
    return false;
  }
  mutation->add_uuid(uuid);
  *mutation->add_transform() = transform;
  return true;
}

}  // namespace quillora
