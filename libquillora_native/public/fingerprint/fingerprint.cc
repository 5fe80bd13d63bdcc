#include "public/fingerprint/fingerprint.h"

#include <cmath>

#include "engine/util/dbg/log.h"
#include "engine/util/proto/serialize.h"
#include "serix/io/coded_stream.h"
#include "serix/wire_format_lite.h"

namespace quillora {
namespace {

int32_t ThousandthsOf(float value) {
  const float product = value * 1000.0f;
  if (std::isnan(product)) return 0;
  // 2^31 is exact in float; anything at or beyond it saturates.
  if (product >= 2147483648.0f) return INT32_MAX;
  if (product <= -2147483648.0f) return INT32_MIN;
  return static_cast<int32_t>(std::round(product));
}

uint64_t BigEndianWord(const uint8_t* bytes) {
  uint64_t word = 0;
  for (int i = 0; i < 8; ++i) word = word << 8 | bytes[i];
  return word;
}

}  // namespace

Fingerprinter::Fingerprinter() { Md5Init(&digest_); }

void Fingerprinter::AddElement(const std::string& uuid, const glm::mat4& matrix) {
  Md5Update(&digest_, uuid.data(), uuid.size());
  uint8_t bytes[64];
  for (int column = 0; column < 4; ++column) {
    for (int row = 0; row < 4; ++row) {
      const uint32_t word = static_cast<uint32_t>(ThousandthsOf(matrix[column][row]));
      uint8_t* out = bytes + 4 * (column * 4 + row);
      out[0] = static_cast<uint8_t>(word);
      out[1] = static_cast<uint8_t>(word >> 8);
      out[2] = static_cast<uint8_t>(word >> 16);
      out[3] = static_cast<uint8_t>(word >> 24);
    }
  }
  Md5Update(&digest_, bytes, sizeof(bytes));
}

void Fingerprinter::AddTransform(const std::string& uuid, const proto::AffineTransform& transform) {
  glm::mat4 matrix;
  if (!util::ReadFromProto(transform, &matrix)) {
    QN_LOG(kLogCategoryWarning, "invalid transform for element %s", uuid.c_str());
    return;
  }
  AddElement(uuid, matrix);
}

void Fingerprinter::AddBundle(const proto::ElementBundle& bundle) {
  AddTransform(bundle.uuid(), bundle.has_transform() ? bundle.transform()
                                                     : proto::AffineTransform::default_instance());
}

std::pair<uint64_t, uint64_t> Fingerprinter::GetFingerprint() const {
  Md5Context finished = digest_;
  const uint8_t* digest = Md5Final(&finished);
  const uint64_t hi = BigEndianWord(digest);
  const uint64_t lo = BigEndianWord(digest + 8);
  return {hi ^ lo, lo};
}

uint64_t CalculateFingerprint(const proto::Snapshot& snapshot) {
  Fingerprinter fingerprinter;
  for (const proto::ElementBundle& bundle : snapshot.element()) fingerprinter.AddBundle(bundle);
  return fingerprinter.GetFingerprint().first;
}

namespace {

using Wire = zentrik::serix::internal::WireFormatLite;
using Input = zentrik::serix::io::CodedInputStream;

// The uuid and transform of the bundle whose bytes follow, as its parse keeps
// them: the last uuid, every transform merged into one. The bytes are known
// to parse, so other fields are only passed over.
bool ReadUuidAndTransform(Input* input, std::string* uuid, proto::AffineTransform* transform,
                          bool* has_transform) {
  uuid->clear();
  transform->Clear();
  *has_transform = false;
  int length;
  if (!input->ReadLength(&length)) return false;
  const Input::Limit limit = input->PushLimit(length);
  for (;;) {
    const uint32_t tag = input->ReadTag();
    if (tag == 0 || (tag & 7) == Wire::WIRETYPE_END_GROUP) break;
    bool read;
    if (tag == Wire::MakeTag(proto::ElementBundle::kUuidFieldNumber,
                             Wire::WIRETYPE_LENGTH_DELIMITED)) {
      read = Wire::ReadString(input, uuid);
    } else if (tag == Wire::MakeTag(proto::ElementBundle::kTransformFieldNumber,
                                    Wire::WIRETYPE_LENGTH_DELIMITED)) {
      read = Wire::ReadMessage(input, transform);
      *has_transform = true;
    } else {
      read = Wire::SkipField(input, tag);
    }
    if (!read) return false;
  }
  input->PopLimit(limit);
  return true;
}

}  // namespace

// Two walks: the generated check of the whole snapshot decides, keeping
// nothing, whether the bytes parse; then, over bytes known to parse, only the
// alive bundles' uuids and transforms are read and everything else is passed
// over by its length.
bool CalculateFingerprintOfBytes(const void* data, int size, uint64_t* fingerprint) {
  if (size < 0) return false;
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  {
    // As ParseFromArray: the fields, then the end of the bytes. No message
    // below a snapshot has required fields.
    Input input(bytes, size);
    if (!proto::Snapshot::CheckFieldsFrom(&input) || !input.ConsumedEntireMessage()) return false;
  }
  Input input(bytes, size);
  Fingerprinter fingerprinter;
  std::string uuid;
  proto::AffineTransform transform;
  for (;;) {
    const uint32_t tag = input.ReadTag();
    if (tag == 0 || (tag & 7) == Wire::WIRETYPE_END_GROUP) break;
    if (tag == Wire::MakeTag(proto::Snapshot::kElementFieldNumber,
                             Wire::WIRETYPE_LENGTH_DELIMITED)) {
      bool has_transform;
      if (!ReadUuidAndTransform(&input, &uuid, &transform, &has_transform)) return false;
      fingerprinter.AddTransform(
          uuid, has_transform ? transform : proto::AffineTransform::default_instance());
    } else if (!Wire::SkipField(&input, tag)) {
      return false;
    }
  }
  *fingerprint = fingerprinter.GetFingerprint().first;
  return true;
}

}  // namespace quillora
