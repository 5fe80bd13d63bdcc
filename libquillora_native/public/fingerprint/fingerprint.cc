#include "public/fingerprint/fingerprint.h"

#include <cmath>
#include <cstring>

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

namespace {

inline void Feed(Md5Context* digest, const char* uuid, size_t uuid_size, const glm::mat4& matrix) {
  Md5Update(digest, uuid, uuid_size);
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
  Md5Update(digest, bytes, sizeof(bytes));
}

}  // namespace

void Fingerprinter::AddElement(const std::string& uuid, const glm::mat4& matrix) {
  Feed(&digest_, uuid.data(), uuid.size(), matrix);
}

void Fingerprinter::AddTransform(const std::string& uuid, const proto::AffineTransform& transform) {
  glm::mat4 matrix;
  if (!util::ReadFromProto(transform, &matrix)) {
    QN_LOG(kLogCategoryWarning, "invalid transform for element %s", uuid.c_str());
    return;
  }
  AddElement(uuid, matrix);
}

void Fingerprinter::AddTransform(const char* uuid, size_t uuid_size,
                                 const proto::AffineTransform& transform) {
  glm::mat4 matrix;
  if (!util::ReadFromProto(transform, &matrix)) {
    // As the std::string form prints it: up to the first NUL.
    QN_LOG(kLogCategoryWarning, "invalid transform for element %.*s",
           static_cast<int>(uuid_size), uuid);
    return;
  }
  Feed(&digest_, uuid, uuid_size, matrix);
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

// A bundle's uuid (within the snapshot bytes) and its transform's values in
// field order, as the parse keeps them: the last uuid, and every transform
// merged into one (each value the last one given, else its default).
struct BundleValues {
  const char* uuid;
  size_t uuid_size;
  float transform[5];
};

// No uuid and the default transform.
const BundleValues& NoBundleValues() {
  static_assert(proto::AffineTransform::kTxFieldNumber == 1 &&
                    proto::AffineTransform::kTyFieldNumber == 2 &&
                    proto::AffineTransform::kScaleXFieldNumber == 3 &&
                    proto::AffineTransform::kScaleYFieldNumber == 4 &&
                    proto::AffineTransform::kRotationFieldNumber == 5,
                "transform[] follows the field numbers");
  static const BundleValues none = [] {
    const proto::AffineTransform& transform = proto::AffineTransform::default_instance();
    return BundleValues{"", 0,
                        {transform.tx(), transform.ty(), transform.scale_x(), transform.scale_y(),
                         transform.rotation()}};
  }();
  return none;
}

// The bytes of a bundle that its check accepted are read by ScanBundle when
// they take the usual form (one-byte tags of the four fields, short lengths,
// the transform's fixed32 values), else by ReadBundle through the stream's own
// readers. Both keep what the parse keeps.

// A varint of at most five bytes below 2^31: what ReadVarint32 and ReadLength
// both read as the same length. False for anything else.
inline bool ScanShortLength(const uint8_t** p, const uint8_t* end, int* length) {
  const uint8_t* q = *p;
  uint32_t value = 0;
  for (int shift = 0; shift <= 28; shift += 7) {
    if (q == end) return false;
    const uint8_t byte = *q++;
    value |= static_cast<uint32_t>(byte & 0x7f) << shift;
    if (byte < 0x80) {
      if (shift == 28 && byte > 7) return false;
      *p = q;
      *length = static_cast<int>(value);
      return true;
    }
  }
  return false;
}

bool ScanTransform(const uint8_t* p, const uint8_t* end, float transform[5]) {
  // As written: every value, in field order.
  constexpr uint8_t kFirstTag = Wire::MakeTag(1, Wire::WIRETYPE_FIXED32);
  if (end - p == 25 && p[0] == kFirstTag && p[5] == kFirstTag + 8 && p[10] == kFirstTag + 16 &&
      p[15] == kFirstTag + 24 && p[20] == kFirstTag + 32) {
    for (int i = 0; i < 5; ++i) {
      const uint8_t* value = p + 5 * i + 1;
      const uint32_t bits = static_cast<uint32_t>(value[0]) |
                            static_cast<uint32_t>(value[1]) << 8 |
                            static_cast<uint32_t>(value[2]) << 16 |
                            static_cast<uint32_t>(value[3]) << 24;
      std::memcpy(&transform[i], &bits, sizeof(bits));
    }
    return true;
  }
  while (p != end) {
    const uint8_t tag = *p++;
    const int number = tag >> 3;
    if ((tag & 7) != Wire::WIRETYPE_FIXED32 || number < 1 || number > 5 || end - p < 4) {
      return false;
    }
    const uint32_t bits = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                          static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
    std::memcpy(&transform[number - 1], &bits, sizeof(bits));
    p += 4;
  }
  return true;
}

bool ScanBundle(const uint8_t* p, const uint8_t* end, BundleValues* values) {
  constexpr uint8_t kUuid = Wire::MakeTag(proto::ElementBundle::kUuidFieldNumber,
                                          Wire::WIRETYPE_LENGTH_DELIMITED);
  constexpr uint8_t kTransform = Wire::MakeTag(proto::ElementBundle::kTransformFieldNumber,
                                               Wire::WIRETYPE_LENGTH_DELIMITED);
  constexpr uint8_t kElement = Wire::MakeTag(proto::ElementBundle::kElementFieldNumber,
                                             Wire::WIRETYPE_LENGTH_DELIMITED);
  constexpr uint8_t kUncompressed = Wire::MakeTag(
      proto::ElementBundle::kUncompressedElementFieldNumber, Wire::WIRETYPE_LENGTH_DELIMITED);
  while (p != end) {
    const uint8_t tag = *p++;
    if (tag != kUuid && tag != kTransform && tag != kElement && tag != kUncompressed) return false;
    int length;
    if (!ScanShortLength(&p, end, &length) || length > end - p) return false;
    if (tag == kUuid) {
      values->uuid = reinterpret_cast<const char*>(p);
      values->uuid_size = static_cast<size_t>(length);
    } else if (tag == kTransform && !ScanTransform(p, p + length, values->transform)) {
      return false;
    }
    p += length;
  }
  return true;
}

bool ReadTransform(Input* input, float transform[5]) {
  int length;
  if (!input->ReadLength(&length)) return false;
  const Input::Limit limit = input->PushLimit(length);
  for (;;) {
    const uint32_t tag = input->ReadTag();
    if (tag == 0) break;
    const uint32_t number = tag >> 3;
    if (number >= 1 && number <= 5 && (tag & 7) == Wire::WIRETYPE_FIXED32) {
      uint32_t bits;
      if (!input->ReadLittleEndian32(&bits)) return false;
      std::memcpy(&transform[number - 1], &bits, sizeof(bits));
    } else if ((tag & 7) == Wire::WIRETYPE_END_GROUP || !Wire::SkipField(input, tag)) {
      return false;
    }
  }
  if (!input->ConsumedEntireMessage()) return false;
  input->PopLimit(limit);
  return true;
}

bool ReadBundle(const uint8_t* bytes, int size, BundleValues* values) {
  Input input(bytes, size);
  for (;;) {
    const uint32_t tag = input.ReadTag();
    if (tag == 0) break;
    if (tag == Wire::MakeTag(proto::ElementBundle::kUuidFieldNumber,
                             Wire::WIRETYPE_LENGTH_DELIMITED)) {
      uint32_t length;
      if (!input.ReadVarint32(&length)) return false;
      const int uuid_size = static_cast<int>(length);
      if (uuid_size < 0 || uuid_size > input.BufferSize()) return false;
      values->uuid = reinterpret_cast<const char*>(input.BufferStart());
      values->uuid_size = static_cast<size_t>(uuid_size);
      input.Advance(uuid_size);
    } else if (tag == Wire::MakeTag(proto::ElementBundle::kTransformFieldNumber,
                                    Wire::WIRETYPE_LENGTH_DELIMITED)) {
      if (!ReadTransform(&input, values->transform)) return false;
    } else if ((tag & 7) == Wire::WIRETYPE_END_GROUP || !Wire::SkipField(&input, tag)) {
      return false;
    }
  }
  return input.ConsumedEntireMessage();
}

// What the walk of snapshot bytes keeps between bundles.
struct BundleWalk {
  Fingerprinter fingerprinter;
  proto::AffineTransform transform;
};

// Feeds a bundle whose bytes its check accepted. False only for bytes that
// the check's frame refuses as well (an end of fields before the end).
bool AddBundleBytes(const uint8_t* bytes, int size, BundleWalk* walk) {
  const BundleValues& none = NoBundleValues();
  BundleValues values = none;
  if (!ScanBundle(bytes, bytes + size, &values)) {
    values = none;
    if (!ReadBundle(bytes, size, &values)) return false;
  }
  proto::AffineTransform& transform = walk->transform;
  transform.set_tx(values.transform[0]);
  transform.set_ty(values.transform[1]);
  transform.set_scale_x(values.transform[2]);
  transform.set_scale_y(values.transform[3]);
  transform.set_rotation(values.transform[4]);
  walk->fingerprinter.AddTransform(values.uuid, values.uuid_size, transform);
  return true;
}

// The check of an alive bundle: its generated check decides, then the bytes
// it passed over (the input is one flat array) give the uuid and transform.
bool CheckAndAddBundle(void* context, Input* input) {
  const uint8_t* start = input->BufferStart();
  if (!proto::ElementBundle::CheckFieldsFrom(input)) return false;
  return AddBundleBytes(start, static_cast<int>(input->BufferStart() - start),
                        static_cast<BundleWalk*>(context));
}

}  // namespace

// One walk: the generated check of the whole snapshot decides, keeping
// nothing, whether the bytes parse, and hands each alive bundle to
// CheckAndAddBundle, which reads its uuid and transform from the bytes just
// checked. A bundle fed before a refusal further on is dropped with it.
bool CalculateFingerprintOfBytes(const void* data, int size, uint64_t* fingerprint) {
  if (size < 0) return false;
  BundleWalk walk;
  const Wire::CheckHook alive{proto::Snapshot::kElementFieldNumber, &CheckAndAddBundle, &walk};
  // As ParseFromArray: the fields, then the end of the bytes. No message
  // below a snapshot has required fields.
  Input input(static_cast<const uint8_t*>(data), size);
  if (!proto::Snapshot::CheckFieldsWithHook(&input, alive) || !input.ConsumedEntireMessage()) {
    return false;
  }
  *fingerprint = walk.fingerprinter.GetFingerprint().first;
  return true;
}

}  // namespace quillora
