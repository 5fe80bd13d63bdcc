/*
 * Compares both angles with inclusive bounds, which NaN fails because its comparisons are false.
 */
#include "offline/search/request/position_range.h"

namespace carmo_vzd_offline {
namespace search {

bool IsValidPosition(double latitude, double longitude) {
  return latitude >= -90 && latitude <= 90 && longitude >= -180 && longitude <= 180;
}

}  // namespace search
}  // namespace carmo_vzd_offline
