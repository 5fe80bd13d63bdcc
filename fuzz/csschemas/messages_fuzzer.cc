// Parse-and-reserialize over client-server messages: the first byte picks
// the message, the rest is its input. A parsed message must serialize to
// bytes that parse back to the same serialization, with the size it
// reports, through a copy as well; a whole-message parse must leave the
// message initialized. The remaining input also goes through the
// feature-id text reader.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "orvane/log_capture.h"
#include "serix/arena.h"
#include "serix/io/coded_stream.h"
#include "serix/testing/quiet_runtime.h"
#include "shared/common/geom/camera.sx.h"
#include "shared/common/geom/tile_coordinate.sx.h"
#include "terrast/base/proto/portable/rect.sx.h"
#include "terrast/base/proto/portable/time_schedule.sx.h"
#include "wireless/qestral/proto/feature_id_text.h"
#include "wireless/qestral/proto/logging_params.sx.h"
#include "wireless/qestral/proto/offline_parameters.sx.h"
#include "wireless/qestral/proto/offline_regions.sx.h"
#include "wireless/qestral/proto/paint_parameters.sx.h"
#include "wireless/qestral/proto/search_index_encodings.sx.h"
#include "wireless/qestral/proto/suggestion.sx.h"
#include "wireless/qestral/proto/summaries.sx.h"

namespace {

using ::zentrik::serix::Arena;
using ::zentrik::serix::MessageLite;

void Check(bool condition) {
  if (!condition) std::abort();
}

template <typename M>
void RoundTrip(const std::string& input, Arena* arena) {
  M* message = M::Create(arena);
  std::unique_ptr<M> owned(arena == nullptr ? message : nullptr);
  ::zentrik::serix::io::CodedInputStream stream(reinterpret_cast<const uint8_t*>(input.data()),
                                                static_cast<int>(input.size()));
  if (!message->MergeFieldsFrom(&stream)) return;
  const std::string once = message->SerializeAsString();
  Check(message->ComputeByteSize() == once.size());
  M again;
  ::zentrik::serix::io::CodedInputStream second(reinterpret_cast<const uint8_t*>(once.data()),
                                                static_cast<int>(once.size()));
  Check(again.MergeFieldsFrom(&second));
  Check(again.SerializeAsString() == once);
  const M copy(*message);
  Check(copy.SerializeAsString() == once);
  Check(copy.IsInitialized() == message->IsInitialized());
  M whole;
  if (whole.ParseFromString(input)) Check(whole.IsInitialized());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Most inputs lack required fields, and each whole-message parse says so.
  ::zentrik::serix::testing_support::DropRuntimeLogLines();
  if (size == 0) return 0;
  const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
  Arena arena;
  switch (data[0] % 12) {
    case 0: RoundTrip<carmo_tarvex::SummaryQuote>(input, nullptr); break;
    case 1: RoundTrip<vzd::OfflineUpdateRequestProto>(input, nullptr); break;
    case 2: RoundTrip<vzd::OfflineUpdateResponseProto>(input, nullptr); break;
    case 3: RoundTrip<carmo_vzd_offline::search::FeatureSourceDescriptorProto>(input, nullptr); break;
    case 4: RoundTrip<carmo_vzd_offline::search::UngroupedStringSourceHeaderProto>(input, nullptr); break;
    case 5: RoundTrip<terrast::TimeScheduleProto>(input, &arena); break;
    case 6: RoundTrip<vzd::SuggestionProto>(input, nullptr); break;
    case 7: RoundTrip<carmo_tarvex::LoggingParams>(input, nullptr); break;
    case 8: RoundTrip<carmo_shared::geom::Camera>(input, &arena); break;
    case 9: RoundTrip<terrast::RectProto>(input, &arena); break;
    case 10: RoundTrip<vzd::OfflineRizuParametersProto>(input, nullptr); break;
    case 11: RoundTrip<carmo_paint::PaintParameterResponse>(input, &arena); break;
  }
  uint64_t high = 0, low = 0;
  if (vzd::ParseFeatureIdText(input, &high, &low) && high == 0) {
    uint64_t h2 = 1, l2 = 1;
    Check(vzd::ParseFeatureIdText(vzd::FeatureIdText(low), &h2, &l2) && h2 == 0 && l2 == low);
  }
  orvane_platform::TakeLogRecords();  // the captured lines of this input
  return 0;
}
