#include "engine/public/types/client_bitmap.h"

namespace quillora {

ClientBitmap::~ClientBitmap() = default;

}  // namespace quillora
