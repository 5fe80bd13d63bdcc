// Line modifiers colour every vertex that a live fat line generates, attach
// animation data, track the pen's speed and may turn a tap into a dot. Each
// stroke gets its own from the LineModifierFactory.
#ifndef ENGINE_BRUSHES_LINE_MODIFIER_H_
#define ENGINE_BRUSHES_LINE_MODIFIER_H_

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/brushes/brush_params.h"
#include "engine/scene/page/page_bounds.h"
#include "engine/service/service_definition.h"
#include "engine/camera/camera.h"
#include "engine/geometry/line/fat_line.h"
#include "engine/geometry/mesh/mesh.h"
#include "engine/geometry/mesh/vertex.h"

namespace quillora {

struct ModifierParams {
  // The tip-point count for a radius in screen pixels: from min at 30 px to
  // max at 150 px.
  int32_t TipPointsForRadius(float radius) const;

  int32_t points_per_segment = 40;  // the line tool closes a segment after this many
  int32_t min_tip_points = 20;
  int32_t max_tip_points = 75;
  bool refine = false;  // refine the live mesh and smooth its colours
  bool smooth_all_vertices = false;
  bool smooth_second_indices = false;
};

class ILineAnimation {
 public:
  virtual ~ILineAnimation() = default;
  virtual void Apply(vertex* v, const vertex& centre, const std::vector<vertex>& side,
                     float radius, double seconds) = 0;
};

// Vertices fade from a start colour and grow from a dilated position as the
// line is drawn, each starting when it was made.
class LinearPathAnimation : public ILineAnimation {
 public:
  // Colours are given straight and kept premultiplied.
  LinearPathAnimation(glm::vec4 final_color, glm::vec4 start_color, double color_seconds,
                      float dilation, double dilation_seconds);
  void Apply(vertex* v, const vertex& centre, const std::vector<vertex>& side, float radius,
             double seconds) override;

 private:
  glm::vec4 final_color_;
  glm::vec4 start_color_;
  double color_seconds_;
  float dilation_;
  double dilation_seconds_;
};

// The plain modifier: one solid colour.
class LineModifier {
 public:
  LineModifier(const ModifierParams& params, glm::vec4 color);
  virtual ~LineModifier() = default;
  LineModifier(const LineModifier&) = delete;
  LineModifier& operator=(const LineModifier&) = delete;

  // At a stroke's first sample.
  virtual void Reset();
  // Colours `v`, a vertex the fat line is about to store; pressure is
  // negative when the input has none.
  virtual void ModifyVertex(vertex* v, const vertex& centre, const std::vector<vertex>& side,
                            float radius, float pressure);
  // Per modelled point: position and radius in screen pixels, time in
  // seconds.
  void UpdateFromInput(glm::vec2 position, const Camera& camera, float radius, double time);
  // Turns a tap of a dot-on-tap brush into a dot; true when it did.
  bool FinishLine(std::vector<FatLine>* lines);
  void ApplyAnimation(vertex* v, const vertex& centre, const std::vector<vertex>& side,
                      float radius, double seconds_since_start);
  virtual ShaderType GetShaderType() const { return SingleColorShader; }
  // The fat line's minimum point distance in screen pixels.
  float MinPointDistance(const Camera& /*camera*/) const { return 2.5f; }

  const ModifierParams& params() const { return params_; }
  ModifierParams& mutable_params() { return params_; }
  const BrushParams& brush() const { return brush_; }
  void set_brush(const BrushParams& brush) { brush_ = brush; }
  void set_animation(std::unique_ptr<ILineAnimation> animation) {
    animation_ = std::move(animation);
  }
  const ILineAnimation* animation() const { return animation_.get(); }
  glm::vec4 color() const { return color_; }
  float speed() const { return speed_; }
  float distance() const { return distance_; }

 protected:
  BrushParams brush_;
  ModifierParams params_;
  glm::vec4 color_;  // straight alpha
  float speed_ = 0;  // cm per second, smoothed
  glm::vec2 last_position_{0};
  float distance_ = 0;  // cm since the reset
  double last_time_ = 0;  // 0: no input yet
  Camera camera_;
  float radius_ = 0;
  float jitter_distance_ = 0;
  std::unique_ptr<ILineAnimation> animation_;
};

// Translucent, with a built-in fade-in unless the brush brings its own
// animation.
class HighlighterModifier : public LineModifier {
 public:
  HighlighterModifier(const ModifierParams& params, glm::vec4 color);
};

// Soft edges that fall off from the centre line, fading with speed, with a
// slight random jitter.
class AirbrushModifier : public LineModifier {
 public:
  AirbrushModifier(const ModifierParams& params, glm::vec4 color);
  void Reset() override;
  void ModifyVertex(vertex* v, const vertex& centre, const std::vector<vertex>& side,
                    float radius, float pressure) override;
  ShaderType GetShaderType() const override { return ColoredVertShader; }

 private:
  std::vector<glm::vec2> spine_;  // the newest centre points, at most 5
};

class EraserModifier : public LineModifier {
 public:
  using LineModifier::LineModifier;
  ShaderType GetShaderType() const override { return EraseShader; }
};

// A hue sweep from the bottom to the top of the page.
class GradientModifier : public LineModifier {
 public:
  GradientModifier(const ModifierParams& params, glm::vec4 color,
                   std::shared_ptr<const PageBounds> page);
  void ModifyVertex(vertex* v, const vertex& centre, const std::vector<vertex>& side,
                    float radius, float pressure) override;
  ShaderType GetShaderType() const override { return ColoredVertShader; }

 private:
  std::shared_ptr<const PageBounds> page_;
  glm::vec4 from_;  // HSVA
  glm::vec4 to_;
};

// Alpha follows pressure.
class BallpointModifier : public LineModifier {
 public:
  using LineModifier::LineModifier;
  void ModifyVertex(vertex* v, const vertex& centre, const std::vector<vertex>& side,
                    float radius, float pressure) override;
  ShaderType GetShaderType() const override { return ColoredVertShader; }
};

// The alpha of a ballpoint line at `pressure`.
float BallpointAlpha(float pressure);

class LineModifierFactory {
 public:
  explicit LineModifierFactory(std::shared_ptr<const PageBounds> page) : page_(std::move(page)) {}
  // The modifier of the brush's modifier type, with the brush's animation
  // when it has one.
  std::unique_ptr<LineModifier> Create(const BrushParams& brush, glm::vec4 color) const;

 private:
  std::shared_ptr<const PageBounds> page_;
};

// The factory service, made from the page.
using LineModifierFactoryServiceDefinition =
    InterfaceServiceDefinition<LineModifierFactory, LineModifierFactory, PageBounds>;

}  // namespace quillora

#endif  // ENGINE_BRUSHES_LINE_MODIFIER_H_
