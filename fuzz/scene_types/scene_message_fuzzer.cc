// The scene's readers of host and document messages over any bytes: the first
// byte picks the reader, the rest is the message. Each read stays consistent
// with what it returns.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/scene/types/element_bundle.h"
#include "engine/scene/types/rect_functions.h"
#include "engine/scene/types/source_details.h"
#include "engine/scene/types/testing/fake_uuid_check.h"
#include "orvane/log_capture.h"

namespace {

using namespace quillora;

// A bundle is accepted exactly when it has an element and a transform and its uuid passes the fake
// check. The checks after that pin down what a refused read leaves in the bundle.
void ReadBundle(const std::string& bytes) {
  proto::ElementBundle message;
  if (!message.ParseFromString(bytes)) return;
  ElementBundle bundle;
  const bool ok = ElementBundle::ReadFromProto(message, &testing::FakeIsValidUuid, &bundle);
  if (ok != (message.has_element() && message.has_transform() &&
             testing::FakeIsValidUuid(message.uuid()))) {
    std::abort();
  }
  // After a refusal the uuid must still be empty, so a rejected id never shows in the bundle.
  if (bundle.uuid() != (ok ? message.uuid() : std::string())) std::abort();
  // The uuid is left out of this condition on purpose: a bundle refused only for its uuid must
  // still carry the element.
  if (message.has_element() && message.has_transform() &&
      bundle.element().SerializeAsString() != message.element().SerializeAsString()) {
    std::abort();
  }
}

void ReadSource(const std::string& bytes) {
  proto::SourceDetails message;
  if (!message.ParseFromString(bytes)) return;
  // Starting from EngineInternal makes the origin check below catch a reader that leaves the
  // origin untouched, as well as one that lets a message claim it.
  SourceDetails source = SourceDetails::FromEngineInternal();
  const bool ok = util::ReadFromProto(message, &source);
  if (source.origin == SourceDetails::Origin::EngineInternal) std::abort();
  // Checked before the early return, because the host data must be carried over even when the read
  // is refused.
  if (source.host_data != message.host_data()) std::abort();
  if (!ok) return;
  proto::SourceDetails written;
  util::WriteToProto(&written, source);
  if (written.origin() != message.origin() || written.host_data() != message.host_data()) {
    std::abort();
  }
}

void ReadRect(const std::string& bytes) {
  proto::Rect message;
  if (!message.ParseFromString(bytes)) return;
  rect r;
  const bool ok = util::ReadFromProto(message, &r);
  // The result reports only whether the rectangle is well ordered. The values are stored either
  // way, so the round trip below also runs for refused rectangles.
  if (ok != r.IsWellOrdered()) std::abort();
  proto::Rect written;
  util::WriteToProto(&written, r);
  // Bit-exact round trip, NaN included.
  if (written.SerializeAsString() !=
      [&] {
        // The expected message sets all four fields explicitly. The input may omit fields or hold
        // unknown ones, and its own bytes would then differ from what the writer produces.
        proto::Rect full;
        full.set_xlow(message.xlow());
        full.set_xhigh(message.xhigh());
        full.set_ylow(message.ylow());
        full.set_yhigh(message.yhigh());
        return full.SerializeAsString();
      }()) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    orvane_platform::SetLogEcho(false);
    return true;
  }();
  (void)quiet;
  if (size == 0) return 0;
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  // A first byte of 4 gives 4 % 3 = 1 and so picks ReadSource.
  switch (data[0] % 3) {
    case 0:
      ReadBundle(bytes);
      break;
    case 1:
      ReadSource(bytes);
      break;
    default:
      ReadRect(bytes);
      break;
  }
  orvane_platform::TakeLogRecords();
  return 0;
}
