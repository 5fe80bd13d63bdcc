// Area codes: a latitude-longitude cell of the whole earth named in up to 32
// characters of "23456789CFGHJMPQRVWX". Five pairs of digits (latitude,
// longitude) refine by 20 each, a "+" follows the eighth character, and each
// further digit splits the cell into 5 rows by 4 columns. Short codes leave
// out leading pairs, completed near a reference point.
#ifndef VZD_OFFLINE_SEARCH_QUERY_AREA_CODE_H_
#define VZD_OFFLINE_SEARCH_QUERY_AREA_CODE_H_

#include <string>

#include "ovra/strings/stringpiece.h"
#include "shared/common/geom/camera.sx.h"
#include "shared/viewport/camera_generator.h"
#include "util/geometry/spherix_latlng.h"
#include "util/geometry/spherix_latlngrect.h"
#include "wireless/qestral/proto/place.sx.h"

namespace carmo_vzd_offline {
namespace search {

bool AreaCodeIsValid(StringPiece code);
// Valid, with fewer than 8 characters before the "+".
bool AreaCodeIsShort(StringPiece code);
// Valid, not short, and its first pair within the earth.
bool AreaCodeIsFull(StringPiece code);

// The cell of a valid code, in radians.
SpherixLatLngRect AreaCodeDecode(StringPiece code);

// The code of the given length (at most 32 digits) whose cell holds the
// position (radians); empty for a position that is not finite.
std::string AreaCodeEncode(const SpherixLatLng& position, int length = 10);

// A short code completed with the leading digits that put its cell nearest
// the reference (radians); other codes unchanged.
std::string AreaCodeRecoverNearest(StringPiece code, const SpherixLatLng& reference);

// 0 to 19 for a character of the alphabet (either case), else -1.
int AreaCodeDigitIndex(char c);
// Characters other than "+" and the padding "0".
int AreaCodeDigitCount(StringPiece code);

// The query as an area code: full, or short and completed near the camera's
// location. Fills the place as the position result of the cell's centre.
bool TryAreaCodeQuery(StringPiece query, carmo_shared::viewport::CameraGenerator* camera_generator,
                      const carmo_shared::geom::Camera* camera, vzd::TarvexPlaceProto* place);

// The query as a latitude-longitude pair, else as an area code.
bool TryPositionQuery(StringPiece query, carmo_shared::viewport::CameraGenerator* camera_generator,
                      const carmo_shared::geom::Camera* camera, vzd::TarvexPlaceProto* place);

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_QUERY_AREA_CODE_H_
