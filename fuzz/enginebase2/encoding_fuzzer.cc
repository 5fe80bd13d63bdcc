// Base64 decoding must stay in its buffer and agree with encoding; decoded
// bundles and transforms must read into valid matrices or be rejected.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/util/proto/serialize.h"
#include "orvane/log_capture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  orvane_platform::SetLogEcho(false);
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string bytes = "untouched";
  if (quillora::util::Base64Decode(text, &bytes)) {
    // Re-encoding the decoded bytes and decoding again gives the same bytes.
    const std::string again = quillora::util::Base64Encode(bytes.data(),
                                                           static_cast<uint32_t>(bytes.size()));
    std::string round;
    if (!quillora::util::Base64Decode(again, &round) || round != bytes) std::abort();
  } else if (bytes != "untouched") {
    std::abort();
  }

  quillora::proto::ElementBundle bundle;
  if (quillora::util::DecodeProto(text, &bundle)) {
    glm::mat4 m(0.0f);
    const bool ok = quillora::util::ReadFromProto(bundle, &m);
    if (!ok && m != glm::mat4(1.0f)) std::abort();
    quillora::proto::AffineTransform written;
    quillora::util::WriteToProto(&written, m);
    quillora::HasPendingMutations(quillora::proto::Snapshot());
  }
  quillora::proto::AffineTransform transform;
  if (quillora::util::DecodeProto(text, &transform)) {
    glm::mat4 m;
    quillora::util::ReadFromProto(transform, &m);
  }
  orvane_platform::TakeLogRecords();
  return 0;
}
