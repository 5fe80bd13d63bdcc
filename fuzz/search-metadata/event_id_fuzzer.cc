// Event id texts from arbitrary bytes. A failed parse leaves no event id
// unless only the number after the colon was bad; every parameter starts with
// "0" and decodes back into a record with the index and kind given.
#include <stddef.h>
#include <stdint.h>

#include <cstdlib>
#include <string>

#include "offline/search/metadata/event_id.h"
#include "offline/search/metadata/response_metadata.h"
#include "ovra/strings/escaping.h"
#include "wireless/qestral/proto/click_tracking.sx.h"

using carmo_vzd_offline::search::MakeClickTrackingParameter;
using carmo_vzd_offline::search::ParseEventId;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  ClientEventIdMessage parsed;
  const bool ok = ParseEventId(text, &parsed);
  if (parsed.has_event_id() && !parsed.event_id().IsInitialized()) std::abort();
  if (!ok && parsed.has_value_2()) std::abort();
  if (text.empty() && (ok || parsed.has_event_id())) std::abort();
  const std::string parameter = MakeClickTrackingParameter(text, 7, 16484);
  if (parameter.empty() || parameter[0] != '0') std::abort();
  std::string bytes;
  if (!ovra::DecodeWebSafeBase64(parameter.data() + 1, static_cast<int64_t>(parameter.size()) - 1,
                                 &bytes)) {
    std::abort();
  }
  logs::ClickTrackingCGI record;
  if (!record.ParseFromString(bytes) || record.position() != 7 || record.item_kind() != 16484) {
    std::abort();
  }
  return 0;
}
