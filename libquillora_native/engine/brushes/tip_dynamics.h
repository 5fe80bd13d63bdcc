// The modelled pen: a mass on a spring trailing the input, its speed, and the
// tip size and input attributes of every modelled point.
#ifndef ENGINE_BRUSHES_TIP_DYNAMICS_H_
#define ENGINE_BRUSHES_TIP_DYNAMICS_H_

#include <cstdint>

#include <glm/vec2.hpp>

#include "engine/brushes/attribute_path.h"
#include "engine/brushes/tip_size.h"
#include "engine/camera/camera.h"
#include "engine/input/input_data.h"

namespace quillora {

// The brush's tip-dynamics block, copied as one unit.
struct TipDynamicsBlock {
  float tip_aspect = 1.0f;  // radius_y / radius
  float size_scale = 1.0f;
  float speed_scale = 200.0f;
  float speed_offset = 0.0f;
  bool model_enabled = true;  // the modeller's switch; not read here
  // 1 constant, 2 speed, 3 pressure, 4 tilt, 5 direction of motion.
  int32_t size_mode = 1;
};

struct ModelledTip {
  glm::vec2 position{0};  // world
  float radius = 0;       // world units
  float radius_y = 0;
  float pressure = 0;
  float tilt = 0;
  float orientation = 0;
};

class TipDynamics {
 public:
  struct ModelParams {
    bool model_enabled;
    float drag;
    float mass;
  };

  // Default block, world size 0.3, then Start with an all-zero sample.
  void Init(const ModelParams& params);
  void Start(const input::InputData& first);
  // Adds the sample's attributes to the path.
  void TipFor(const input::InputData& sample);
  // One spring step towards `target` (world) at `time` seconds.
  ModelledTip Update(glm::vec2 target, const Camera& camera, double time);
  // Slows the pen: speed and velocity times `factor`.
  void Scale(float factor);
  // (lo, hi) of the tip: their mean is world_size x size_scale and hi / lo
  // is the tip aspect.
  SizeRange TipRange() const;

  void set_block(const TipDynamicsBlock& block) { block_ = block; }
  const TipDynamicsBlock& block() const { return block_; }
  void set_world_size(float size) { world_size_ = size; }
  float world_size() const { return world_size_; }
  // The fraction of velocity removed per step; prediction damps a copy.
  float drag() const { return drag_; }
  void set_drag(float drag) { drag_ = drag; }
  float speed() const { return speed_; }
  // The last tip size pair.
  SizePair size() const { return {radius_, radius_y_}; }
  glm::vec2 position() const { return position_; }
  glm::vec2 velocity() const { return velocity_; }

 private:
  TipDynamicsBlock block_;
  bool model_enabled_ = false;
  float drag_ = 0;
  float mass_ = 0;
  AttributePath attribute_path_;
  float world_size_ = 0.3f;
  double last_time_ = 0;
  float speed_ = 0;  // cm per second
  float radius_ = 0;
  float radius_y_ = 0;
  glm::vec2 position_{0};
  glm::vec2 velocity_{0};  // world units per step
};

}  // namespace quillora

#endif  // ENGINE_BRUSHES_TIP_DYNAMICS_H_
