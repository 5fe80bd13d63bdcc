/*
 * Builds brush settings from the host's choices. ForBrushType starts from the defaults and
 * overrides some fields; ApplyLineSize and ReadLinearPathAnimation then change a brush in place
 * from messages. Size is kept with its unit, and WorldSize converts it only when asked.
 */
#include "engine/brushes/brush_params.h"

#include "engine/colors/colors.h"
#include "engine/util/dbg/log.h"
#include "proto/qengine.sx.h"

namespace quillora {
namespace {

// Both ends are allowed. A NaN fails both comparisons and is refused too.
bool ValidSeconds(double s) { return s >= 0 && s <= 60; }

}  // namespace

BrushParams BrushParams::ForBrushType(int32_t brush_type) {
  BrushParams b;
  switch (brush_type) {
    case 1:
      b.dot_on_tap = true;
      b.tip.tip_aspect = 9.0f;
      b.tip.size_mode = 2;
      break;
    case 2:
      b.reserved_scale = 0.5f;
      b.tip.tip_aspect = 0.5f;
      b.tip.size_scale = 0.5f;
      b.tip.speed_scale = 8.0f;
      b.tip.size_mode = 2;
      break;
    // Type 3 is the defaults unchanged; it needs its own case so that it isn't logged as invalid.
    case 3:
      break;
    case 4:
      b.modifier_type = 7;
      b.tip.size_mode = 3;
      b.tip.size_scale = 0.5f;
      break;
    case 5:
      b.modifier_type = 3;
      break;
    case 6:
      b.modifier_type = 5;
      b.tip.tip_aspect = 15.0f;
      b.show_tip_indicator = true;
      b.tip.size_scale = 5.0f;
      break;
    case 7:
      b.modifier_type = 4;
      b.tip.speed_offset = 100.0f;
      b.tip.tip_aspect = 0.9f;
      break;
    case 8:
      b.modifier_type = 2;
      b.tip_type = 2;
      break;
    case 9:
      b.modifier_type = 6;
      b.dot_on_tap = true;
      b.tip.tip_aspect = 4.0f;
      b.tip.size_mode = 2;
      break;
    default:
      QN_LOG(kLogCategoryError, "Invalid brush type requested");
  }
  return b;
}

// Pixel and dp sizes are converted at each call, so their world size follows the camera's zoom: at
// twice the zoom, 8 pixels cover half as many world units. Any other unit value is taken as world
// units.
float BrushParams::WorldSize(const Camera& camera) const {
  switch (size_units) {
    case kScreenPixels:
      return camera.ConvertDistance(size, CoordType::ScreenDistance, CoordType::WorldDistance);
    case kDp:
      return camera.ConvertDistance(size, CoordType::DpDistance, CoordType::WorldDistance);
    default:
      return size;
  }
}

bool ApplyLineSize(const proto::LineSize& line_size, BrushParams* brush, float screen_width,
                   float ppi, float reference_width) {
  // Units without a size are ignored as well, so the brush keeps both its old values.
  if (!line_size.has_size()) return true;
  switch (line_size.units()) {
    case proto::WORLD_UNITS:
      brush->size = line_size.size();
      brush->size_units = kWorldUnits;
      break;
    case proto::POINTS:
      // Points become world units here, once, so later camera changes don't alter them. With a 500
      // pixel screen, 144 ppi and a reference width of 1000, 3 points give 3 * 2 * 144 / 72 = 12.
      brush->size = line_size.size() * (reference_width / screen_width) * ppi / 72;
      brush->size_units = kWorldUnits;
      break;
    case proto::DP:
      brush->size = line_size.size();
      brush->size_units = kDp;
      break;
    default:
      QN_LOG(kLogCategoryError, "Missing size units");
  }
  return true;
}

// The two animations are independent: each needs its value and its seconds, and half a pair is
// skipped without an error. Colour is handled first, and a refused colour returns before dilation
// is looked at. A colour already taken stays in the brush when the dilation is then refused.
bool ReadLinearPathAnimation(const proto::LinearPathAnimation& animation, BrushParams* brush) {
  if (animation.has_rgba() && animation.has_rgba_seconds()) {
    if (!ValidSeconds(animation.rgba_seconds())) {
      QN_LOG(kLogCategoryError, "Invalid animation seconds.");
      return false;
    }
    brush->animated = true;
    brush->animation_color = UnpackRGBA(animation.rgba());
    brush->color_seconds = animation.rgba_seconds();
  }
  if (animation.has_dilation() && animation.has_dilation_seconds()) {
    if (!ValidSeconds(animation.dilation_seconds())) {
      QN_LOG(kLogCategoryError, "Invalid dilation seconds.");
      return false;
    }
    brush->animated = true;
    brush->dilation = animation.dilation();
    brush->dilation_seconds = animation.dilation_seconds();
  }
  return true;
}

}  // namespace quillora
