// The engine's view transform: the screen size in pixels, the screen density,
// and which rectangle of the unbounded world plane is shown. Converts points,
// distances and rects between screen pixels, world units, centimetres and dp.
// World and screen both have y growing upwards; screen pixel (0, 0) is the
// bottom-left corner and shows the visible window's left-bottom corner. The
// camera never rotates. GL thread only; other threads work on copies.
#ifndef ENGINE_CAMERA_CAMERA_H_
#define ENGINE_CAMERA_CAMERA_H_

#include <cstdint>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/scene/types/rect.h"

namespace quillora {

enum class CoordType : uint32_t {
  ScreenDistance = 0,
  ScreenPosition = 1,
  WorldDistance = 2,
  WorldPosition = 3,
  CentimeterDistance = 4,
  DpDistance = 5,  // density-independent pixels, 160 per inch
};

// True for the distance kinds. Any other value fails an engine check: false.
bool IsDistCoordType(CoordType type);

class Camera {
 public:
  // A 1000 x 1000 pixel screen at 160 ppi showing (-500, -500)-(500, 500), one
  // pixel per world unit.
  Camera();
  // Copies are taken explicitly, with CopyFrom.
  Camera(const Camera&) = delete;
  Camera& operator=(const Camera&) = delete;

  // Screen size, density and view of `other`.
  void CopyFrom(const Camera& other);

  float ppi() const { return ppi_; }
  // Recomputes nothing: conversions from then on use the new density.
  void set_ppi(float ppi) { ppi_ = ppi; }

  // The screen size truncated to whole pixels.
  glm::ivec2 ScreenDim() const;
  // Keeps the scale and the centre of the view; the visible window grows or
  // shrinks with the screen. Unchecked: a zero size gives infinite matrices.
  void SetScreenDim(glm::vec2 size);
  // Shows `window` widened in one direction to the screen's aspect ratio about
  // its centre, never cut. Needs a screen and a window of positive size (engine
  // checks; the call goes on either way).
  void SetWorldWindow(const rect& window);
  // Zooms by `factor` about the world point, which keeps its screen position;
  // a factor above 1 shows the world larger. Ignored when zooming in beyond
  // float precision or out to the minimum scale.
  void Scale(float factor, glm::vec2 world_point);
  // Moves the world under the view by `world_distance`.
  void Translate(glm::vec2 world_distance);
  // Afterwards `world_point` is at the centre of the view.
  void CenterOn(glm::vec2 world_point);

  // Positions convert only to positions, distances only to distances (an
  // engine check). Only dp to world snaps: to whole screen pixels, at least
  // one, sign kept.
  glm::vec4 TranslateCoords(glm::vec4 v, CoordType from_type, CoordType to_type) const;
  glm::vec2 ConvertPosition(glm::vec2 p, CoordType from, CoordType to) const;
  float ConvertDistance(float d, CoordType from, CoordType to) const;
  // Converts both stored corners, without re-ordering.
  rect ConvertRect(const rect& r, CoordType from, CoordType to) const;

  rect VisibleWorldRect() const;
  float ScreenPixelsPerWorldUnit() const;
  // Whether the visible window, in screen pixels from the world origin, goes
  // beyond 16777215 (2^24 - 1), where floats stop holding whole pixels.
  bool ExceedsFloatPrecision() const;
  bool IsWithinZoomLimits() const;
  // The share of the visible width that `world_width` takes, in [1e-7, 1].
  float ScreenCoverage(float world_width) const;

  // Turns the rendered image upside down (image export reads the top row
  // first); only world-to-NDC changes.
  void FlipY();

  const glm::mat4& screen_to_ndc() const { return screen_to_ndc_; }
  const glm::mat4& world_to_screen() const { return world_to_screen_; }
  const glm::mat4& screen_to_world() const { return screen_to_world_; }
  // What the renderers load into the shaders' "view" uniform.
  const glm::mat4& world_to_ndc() const { return world_to_ndc_; }

  static constexpr float kMinScale = 0.00005f;  // screen pixels per world unit
  // Screen pixels from the world origin up to which floats hold whole pixels.
  static constexpr float kFloatPrecisionLimit = 16777215.0f;  // 2^24 - 1
  static constexpr float kDefaultPpi = 160.0f;

 private:
  void RecalculateMatrices();
  glm::vec4 ToWorld(glm::vec4 v, CoordType from) const;
  glm::vec4 FromWorld(glm::vec4 w, CoordType to) const;
  // Centimetres and dp, through screen pixels.
  glm::vec4 PhysicalToWorld(glm::vec4 v, CoordType from) const;
  glm::vec4 WorldToPhysical(glm::vec4 w, CoordType to) const;

  float ppi_ = kDefaultPpi;
  glm::vec3 wnd_{0.0f};  // screen width and height in pixels, 0
  glm::mat4 screen_to_ndc_{1.0f};
  glm::mat4 world_to_screen_{1.0f};  // the view state; the others follow from it
  glm::mat4 screen_to_world_{1.0f};
  glm::mat4 world_to_ndc_{1.0f};
};

}  // namespace quillora

#endif  // ENGINE_CAMERA_CAMERA_H_
