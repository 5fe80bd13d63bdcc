/*
 * Builds, once per process, three lists from compiled-in tables: zone names by fixed index, the
 * same names without the retired indices, and a separate list of all identifiers. After
 * construction the lists are only read. That is why GetName can return a reference into the
 * registry, while GetTimeZoneIds hands out a fresh copy.
 */
#include "i18n/identifiers/timezones.h"

#include <algorithm>

#include "base/logging.h"
#include "base/run_once.h"

namespace i18n_identifiers {
namespace {

const char* const kZoneTable[] = {
#include "i18n/identifiers/data/timezone_table.inc"
};
static_assert(sizeof(kZoneTable) / sizeof(kZoneTable[0]) == TimeZones::kZoneCount, "zone table");

// Indices whose zone was retired and repeats the name of its replacement.
const uint32_t kRetiredIndices[] = {
#include "i18n/identifiers/data/timezone_retired.inc"
};
static_assert(sizeof(kRetiredIndices) / sizeof(kRetiredIndices[0]) == 14, "retired zones");

const char* const kAllZones[] = {
#include "i18n/identifiers/data/timezone_all.inc"
};
static_assert(sizeof(kAllZones) / sizeof(kAllZones[0]) == 599, "zone aliases");

base::OnceWord g_once;
const TimeZones* g_instance;

void CreateInstance() { g_instance = new TimeZones(); }

}  // namespace

TimeZones::TimeZones() {
  const uint32_t* retired_end = kRetiredIndices + sizeof(kRetiredIndices) / sizeof(kRetiredIndices[0]);
  for (uint32_t i = 0; i < kZoneCount; ++i) {
    zones_[i] = kZoneTable[i];
    // A retired index keeps its slot in zones_, so stored data that uses it still resolves to a
    // name. It is left out here because the replacement's own index already supplies that name.
    if (std::find(kRetiredIndices, retired_end, i) == retired_end) canonical_.push_back(zones_[i]);
  }
  all_.assign(std::begin(kAllZones), std::end(kAllZones));
}

const TimeZones& TimeZones::GetInstance() {
  base::RunOnce(&g_once, &CreateInstance);
  return *g_instance;
}

const std::string& TimeZones::GetName(uint32_t index) const {
  // The index is unsigned, so a negative number converted to it becomes very large and also lands
  // on entry 0.
  return zones_[index < kZoneCount ? index : 0];
}

std::vector<std::string>* TimeZones::GetTimeZoneIds(Filter filter) const {
  if (filter == CANONICAL) return new std::vector<std::string>(canonical_);
  CHECK_AT("i18n/identifiers/timezones.cc", 1149, filter == TimeZones::ALL);
  return new std::vector<std::string>(all_);
}

}  // namespace i18n_identifiers
