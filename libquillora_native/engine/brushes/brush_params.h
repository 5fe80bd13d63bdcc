// A brush as the host chose it: size and units, tip shape, tip dynamics, the
// kind of line modifier and an optional path animation. Copied by value.
#ifndef ENGINE_BRUSHES_BRUSH_PARAMS_H_
#define ENGINE_BRUSHES_BRUSH_PARAMS_H_

#include <cstdint>

#include <glm/vec4.hpp>

#include "engine/brushes/tip_dynamics.h"
#include "engine/camera/camera.h"

namespace quillora {

namespace proto {
class LineSize;
class LinearPathAnimation;
}  // namespace proto

// Values of BrushParams::size_units.
enum SizeUnit : int32_t {
  kWorldUnits = 0,
  kScreenPixels = 1,
  kDp = 2,
};

struct BrushParams {
  // The defaults changed for one of the host's brush types (1 to 9); any
  // other value is logged and gives the defaults.
  static BrushParams ForBrushType(int32_t brush_type);

  // `size` in world units through `camera`.
  float WorldSize(const Camera& camera) const;

  bool animated = false;  // carries a path animation
  glm::vec4 animation_color{0, 0, 0, 1};  // what new vertices start as
  double color_seconds = 0;
  float dilation = 1.0f;  // scale of the start position about the centre line
  double dilation_seconds = 0;
  bool dot_on_tap = false;  // a stroke shorter than 0.08 cm becomes a dot
  float reserved_scale = 1.0f;
  TipDynamicsBlock tip;
  // 1 plain, 2 highlighter, 4 airbrush, 5 eraser, 6 gradient, 7 ballpoint.
  int32_t modifier_type = 1;
  bool show_tip_indicator = false;
  int32_t tip_type = 1;  // TipType: 1 round, 2 square, 3 chisel
  float size = 12.0f;
  int32_t size_units = kWorldUnits;
};

// Sets the brush size from the host's message: a no-op without a size; an
// unknown unit is logged and changes nothing. Points scale by the reference
// width over the screen width and by ppi / 72. Always true.
bool ApplyLineSize(const proto::LineSize& line_size, BrushParams* brush, float screen_width,
                   float ppi, float reference_width);

// Takes the colour and dilation animations that the message holds in full;
// false (logged) when either lasts outside 0 to 60 seconds.
bool ReadLinearPathAnimation(const proto::LinearPathAnimation& animation, BrushParams* brush);

}  // namespace quillora

#endif  // ENGINE_BRUSHES_BRUSH_PARAMS_H_
