/*
 * Turns the origin of a scene change, with its host data, into text and to and from its message
 * form. The struct overloads handle the host data and leave the origin to the enum overloads,
 * which log what they cannot map.
 */
#include "engine/scene/types/source_details.h"

#include "engine/util/dbg/errors.h"
#include "engine/util/dbg/log.h"

namespace quillora {
namespace {

const char* OriginName(SourceDetails::Origin origin) {
  switch (origin) {
    case SourceDetails::Origin::EngineInternal:
      return "EngineInternal";
    case SourceDetails::Origin::Engine:
      return "Engine";
    case SourceDetails::Origin::Host:
      return "Host";
  }
  // Reached by a number cast to Origin that matches no enumerator, such as 9.
  return "unknown origin enum";
}

}  // namespace

std::string SourceDetails::ToString() const {
  return StringPrintf("origin: %s, hostData: %u", OriginName(origin), host_data);
}

namespace util {

bool ReadFromProto(proto::SourceDetails_Origin message, SourceDetails::Origin* out) {
  switch (message) {
    case proto::SourceDetails_Origin_ENGINE:
      *out = SourceDetails::Origin::Engine;
      return true;
    case proto::SourceDetails_Origin_HOST:
      *out = SourceDetails::Origin::Host;
      return true;
    // Takes in UNKNOWN_ORIGIN too, and with it a message whose origin was never set.
    default:
      QN_LOG(kLogCategoryError, "Unrecognized source detail origin format: %d, using HOST.",
             static_cast<int>(message));
      *out = SourceDetails::Origin::Host;
      return false;
  }
}

bool ReadFromProto(const proto::SourceDetails& message, SourceDetails* out) {
  // Stored before the origin is judged, so a false return still delivers the host data, paired
  // with Host.
  out->host_data = message.host_data();
  return ReadFromProto(message.origin(), &out->origin);
}

void WriteToProto(proto::SourceDetails_Origin* out, SourceDetails::Origin origin) {
  switch (origin) {
    case SourceDetails::Origin::Engine:
      *out = proto::SourceDetails_Origin_ENGINE;
      return;
    case SourceDetails::Origin::Host:
      *out = proto::SourceDetails_Origin_HOST;
      return;
    // EngineInternal ends up here along with values outside the enum.
    default:
      break;
  }
  QN_LOG(kLogCategoryError, "Unrecognized or non-covertable source detail: %d.",
         static_cast<int>(origin));
  *out = proto::SourceDetails_Origin_UNKNOWN_ORIGIN;
  QN_EXPECT(false);
}

void WriteToProto(proto::SourceDetails* out, const SourceDetails& source) {
  // Stays UNKNOWN_ORIGIN when the origin cannot be written; if the failed check returns, both
  // fields are still set.
  proto::SourceDetails_Origin origin = proto::SourceDetails_Origin_UNKNOWN_ORIGIN;
  WriteToProto(&origin, source.origin);
  out->set_origin(origin);
  out->set_host_data(source.host_data);
}

}  // namespace util
}  // namespace quillora
