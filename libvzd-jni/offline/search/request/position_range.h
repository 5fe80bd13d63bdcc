// The positions a search request or a saved place may name: the degrees of a
// point on the earth. Every entry that reads one from a caller refuses the
// others, whose texts, cameras and distances would be made of NaN or of
// angles wrapped without notice.
#ifndef VZD_OFFLINE_SEARCH_REQUEST_POSITION_RANGE_H_
#define VZD_OFFLINE_SEARCH_REQUEST_POSITION_RANGE_H_

namespace carmo_vzd_offline {
namespace search {

// Latitude within [-90, 90] and longitude within [-180, 180], in degrees;
// NaN and infinities never are.
bool IsValidPosition(double latitude, double longitude);

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_REQUEST_POSITION_RANGE_H_
