// Every input is parsed as the directions response wrapper, the search
// response, the suggest response and the directions request wrapper: a
// parsed message must serialize to bytes that parse back to the same
// serialization, with the size it reports, through a copy as well; a
// whole-message parse must leave the message initialized. The input is
// also read as a compact polyline: its points, written again, must read
// back as the same points without consecutive repeats.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "serix/io/coded_stream.h"
#include "wireless/qestral/proto/compact_polyline.h"
#include "wireless/qestral/proto/directions_wrappers.sx.h"
#include "wireless/qestral/proto/search.sx.h"
#include "wireless/qestral/proto/suggest.sx.h"

namespace {

using ::vzd::directions::CompactPolylineProto;
using ::vzd::directions::PolylinePointE7;

void Check(bool condition) {
  if (!condition) std::abort();
}

bool MergeFrom(const std::string& bytes, ::zentrik::serix::MessageLite* message) {
  ::zentrik::serix::io::CodedInputStream stream(reinterpret_cast<const uint8_t*>(bytes.data()),
                                                static_cast<int>(bytes.size()));
  return message->MergeFieldsFrom(&stream);
}

template <typename M>
void RoundTrip(const std::string& input) {
  M message;
  if (!MergeFrom(input, &message)) return;
  const std::string once = message.SerializeAsString();
  Check(message.ComputeByteSize() == once.size());
  M again;
  Check(MergeFrom(once, &again));
  Check(again.SerializeAsString() == once);
  const M copy(message);
  Check(copy.SerializeAsString() == once);
  Check(copy.IsInitialized() == message.IsInitialized());
  M whole;
  if (whole.ParseFromString(input)) Check(whole.IsInitialized());
}

void PolylineRoundTrip(const std::string& input) {
  CompactPolylineProto polyline;
  if (!MergeFrom(input, &polyline)) return;
  const std::vector<PolylinePointE7> points = ::vzd::directions::ReadCompactPolyline(polyline);
  Check(points.size() == static_cast<size_t>(::vzd::directions::CompactPolylinePointCount(polyline)));
  std::vector<PolylinePointE7> distinct;
  CompactPolylineProto rewritten;
  ::vzd::directions::CompactPolylineWriter writer(&rewritten);
  for (const PolylinePointE7& p : points) {
    Check(p.lng_e7 >= -1799999999 && p.lng_e7 <= 1800000000);
    const bool written = writer.AddE7(p.lat_e7, p.lng_e7);
    Check(written == (distinct.empty() || distinct.back() != p));
    if (written) distinct.push_back(p);
  }
  std::vector<PolylinePointE7> back;
  Check(::vzd::directions::ReadWholeCompactPolyline(rewritten, &back));
  Check(back == distinct);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  RoundTrip<::vzd::directions::TarvexDirectionsResponseProto>(input);
  RoundTrip<::vzd::TarvexSearchResponseProto>(input);
  RoundTrip<::vzd::TarvexSuggestResponseProto>(input);
  RoundTrip<::vzd::directions::TarvexDirectionsRequestProto>(input);
  PolylineRoundTrip(input);
  return 0;
}
