// The rerouting controller's readers of outside data: road-graph tiles as
// Java hands them in (parsed, decoded, converted into the open tile
// transaction, committed every 32 inputs), and the localization of a
// stored snaptile's names. The first byte chooses; the rest is the input.
// For a tile, bits 1-3 of the first byte choose its intake time, and bit 4
// commits what was taken in and trims the store at once: to nothing when
// bit 5 is set, else to 1 MiB, from a reference time that bits 6-7 choose.
#include <stddef.h>
#include <stdint.h>

#include <limits>
#include <memory>
#include <string>

#include "offline/routing/controller/snaptile_builder.h"
#include "offline/routing/controller/testing/controller_test_support.h"
#include "offline/routing/describer/localization.h"

using namespace carmo_vzd_offline::routing;  // NOLINT

namespace {

struct Intake {
  Intake() : controller(roots.NewRerouting()) {
    if (controller == nullptr || !controller->BeginRoadGraphTileWork().ok()) __builtin_trap();
  }
  void Add(const std::string& tile, int64_t time) {
    controller->AddRoadGraphTile(tile, 7, time);
    if (++count % 32 == 0) Commit();
  }
  void Commit() {
    controller->EndRoadGraphTileWork();
    if (!controller->BeginRoadGraphTileWork().ok()) __builtin_trap();
  }
  testing_support::TestRoots roots;
  std::unique_ptr<OfflineReroutingController> controller;
  int count = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
  if ((data[0] & 1) == 0) {
    static Intake intake;  // destroyed at exit, which removes its roots
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    const int64_t times[8] = {1, 0, -1, 100, kMin, kMin + 1, kMax - 1, kMax};
    const int64_t references[4] = {0, kMin, kMax, 100};
    intake.Add(input, times[(data[0] >> 1) & 7]);
    if ((data[0] & 0x10) != 0) {
      intake.Commit();
      intake.controller->TrimToSize((data[0] & 0x20) != 0 ? 0 : 1 << 20, references[data[0] >> 6]);
    }
    return 0;
  }
  wendric::Snaptile snaptile;
  if (!snaptile.ParseFromString(input)) return 0;
  static OfflineLocalization* localizer = new OfflineLocalization;
  localizer->SetLanguageFromTag(data[0] & 2 ? "fr" : "de", "FR");
  const int segments = snaptile.segments_size();
  const bool localized = LocalizeSnaptileNames(localizer, &snaptile).ok();
  if (snaptile.segments_size() != segments) __builtin_trap();
  // Segments with the same name set and country get the same names.
  if (localized && segments >= 2) {
    const wendric::SnaptileSegment& a = snaptile.segments(0);
    const wendric::SnaptileSegment& b = snaptile.segments(1);
    if (a.name_set_index() == b.name_set_index() &&
        a.shared_segment_index() == b.shared_segment_index()) {
      if (a.formatted_names_size() != b.formatted_names_size()) __builtin_trap();
      for (int i = 0; i < a.formatted_names_size(); ++i) {
        if (a.formatted_names(i).text() != b.formatted_names(i).text()) __builtin_trap();
      }
    }
  }
  return 0;
}
