#include "public/fingerprint/fingerprint.h"

#include <cmath>

#include "engine/util/dbg/log.h"
#include "engine/util/proto/serialize.h"
#include "serix/io/coded_stream.h"
#include "serix/io/zero_copy_stream_impl_lite.h"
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

// The field loop of the snapshot's generated parser, tag for tag, with every
// field read by the generated code of its own message (or the same wire
// reader) into a message cleared before each use. A cleared message parses as
// a new one, so each read accepts and refuses what the whole parse does;
// nothing but the alive bundles' uuids and transforms is kept.
bool CalculateFingerprintOfBytes(const void* data, int size, uint64_t* fingerprint) {
  using Wire = zentrik::serix::internal::WireFormatLite;
  if (size < 0) return false;
  zentrik::serix::io::CodedInputStream input(static_cast<const uint8_t*>(data), size);
  // Refused enum values and unknown fields are written here, as the parse
  // keeps them, and dropped: at most the input's size.
  std::string unknown_bytes;
  zentrik::serix::io::StringOutputStream unknown_stream(&unknown_bytes);
  zentrik::serix::io::CodedOutputStream unknown(&unknown_stream, false);
  proto::PageProperties page_properties;
  proto::ElementBundle bundle;
  proto::StorageAction action;
  zentrik::serix::RepeatedScalarField<int> states;
  Fingerprinter fingerprinter;
  const auto read = [&input](zentrik::serix::MessageLite* message) {
    message->Clear();
    return Wire::ReadMessage(&input, message);
  };
  for (;;) {
    const uint32_t tag = input.ReadTag();
    bool read_field = true;
    switch (tag >> 3) {
      case proto::Snapshot::kPagePropertiesFieldNumber:
        if (tag != 10u) goto unusual;
        read_field = read(&page_properties);
        break;
      case proto::Snapshot::kElementFieldNumber:
        if (tag != 18u) goto unusual;
        read_field = read(&bundle);
        if (read_field) fingerprinter.AddBundle(bundle);
        break;
      case proto::Snapshot::kDeadElementFieldNumber:
        if (tag != 26u) goto unusual;
        read_field = read(&bundle);
        break;
      case proto::Snapshot::kUndoActionFieldNumber:
        if (tag != 34u) goto unusual;
        read_field = read(&action);
        break;
      case proto::Snapshot::kRedoActionFieldNumber:
        if (tag != 42u) goto unusual;
        read_field = read(&action);
        break;
      case proto::Snapshot::kElementStateIndexFieldNumber:
        states.Clear();
        if (tag == 48u) {
          int value;
          read_field = Wire::ReadEnum(&input, &value);
        } else if (tag == 50u) {
          read_field = Wire::ReadPackedEnum(&input, proto::Snapshot::kElementStateIndexFieldNumber,
                                            &proto::ElementState_IsValid, &unknown, &states);
        } else {
          goto unusual;
        }
        break;
      case proto::Snapshot::kFingerprintFieldNumber: {
        if (tag != 56u) goto unusual;
        int64_t value;
        read_field = Wire::ReadInt64(&input, &value);
        break;
      }
      default:
      unusual:
        if (tag == 0 || (tag & 7) == 4) {
          // The end of the field loop; a whole snapshot must end with its bytes.
          if (!input.ConsumedEntireMessage()) return false;
          *fingerprint = fingerprinter.GetFingerprint().first;
          return true;
        }
        read_field = Wire::SkipField(&input, tag, &unknown);
        break;
    }
    if (!read_field) return false;
  }
}

}  // namespace quillora
