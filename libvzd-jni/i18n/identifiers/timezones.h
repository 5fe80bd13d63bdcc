// The registry of time-zone identifiers under fixed index numbers. Offline data
// stores a place's time zone as such an index, so the index table is a data
// format: its order never changes.
#ifndef VZD_I18N_IDENTIFIERS_TIMEZONES_H_
#define VZD_I18N_IDENTIFIERS_TIMEZONES_H_

#include <stdint.h>

#include <string>
#include <vector>

namespace i18n_identifiers {

class TimeZones {
 public:
  enum Filter : int32_t {
    ALL = 0,        // every identifier and alias, sorted in byte order
    CANONICAL = 1,  // the distinct identifiers of the index table, in index order
  };

  static constexpr uint32_t kZoneCount = 465;

  // The process-wide registry, created on first use and never destroyed.
  static const TimeZones& GetInstance();

  // The identifier at `index`; "Etc/Unknown" (index 0) for an index of
  // kZoneCount or more. The text lives as long as the process.
  const std::string& GetName(uint32_t index) const;

  // A new list owned by the caller. A filter other than ALL and CANONICAL is
  // a fatal check.
  std::vector<std::string>* GetTimeZoneIds(Filter filter) const;

  TimeZones();

 private:
  std::string zones_[kZoneCount];
  std::vector<std::string> canonical_;
  std::vector<std::string> all_;
};

}  // namespace i18n_identifiers

#endif  // VZD_I18N_IDENTIFIERS_TIMEZONES_H_
