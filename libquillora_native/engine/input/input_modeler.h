// What the line tool draws instead of raw input: modelled points that follow
// the pen like a mass on a spring, interpolated between raw samples, rate
// limited, running out after the pen lifts, and optionally predicted ahead.
#ifndef ENGINE_INPUT_INPUT_MODELER_H_
#define ENGINE_INPUT_INPUT_MODELER_H_

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/brushes/tip_dynamics.h"
#include "engine/camera/camera.h"
#include "engine/input/input_data.h"
#include "engine/service/service_definition.h"

namespace quillora {
namespace input {

struct InputModelParams {
  int32_t nInterpolationPts = 3;  // modelled points per raw sample
  double maxSampleHz = 80.0;      // closer raw samples wait or are dropped
  float speedMod = 0.75f;         // speed factor per run-out and prediction step
  int32_t maxPointsAfterUp = 20;  // bound on the run-out passes
  bool modelEnabled = true;       // false: a pass-through
  float drag = 0.4f;
  float mass = 11.0f;

  std::string ToString() const;
};

struct ModeledInput {
  glm::vec2 worldPos{0};
  InputTimeS time = 0;
  float radius = 0;  // world units
  float radius_y = 0;
  float pressure = 0;
  float tilt = 0;
  float orientation = 0;
};

class InputModeler {
 public:
  virtual ~InputModeler() = default;
  virtual void Reset(const Camera& camera, const InputModelParams& params) = 0;
  virtual void SetTipParams(const TipDynamicsBlock& block, float world_size) = 0;
  virtual void AddInput(const InputData& data) = 0;
  virtual bool HasModeledInput() const = 0;
  virtual ModeledInput PopModeledInput() = 0;
  // Changes no state of the modeller.
  virtual std::vector<ModeledInput> PredictModeledInputs(int n) const = 0;
  virtual std::string ToString() const = 0;
  virtual const Camera& GetCamera() const = 0;
};

class PhysicsInputModeler : public InputModeler {
 public:
  PhysicsInputModeler();

  void Reset(const Camera& camera, const InputModelParams& params) override;
  void SetTipParams(const TipDynamicsBlock& block, float world_size) override;
  void AddInput(const InputData& data) override;
  bool HasModeledInput() const override { return !modeled_.empty(); }
  ModeledInput PopModeledInput() override;
  std::vector<ModeledInput> PredictModeledInputs(int n) const override;
  std::string ToString() const override;
  const Camera& GetCamera() const override { return camera_; }

  const InputModelParams& params() const { return params_; }
  size_t waiting_raw_count() const { return raw_.size(); }

 private:
  // Models `s` against the previously processed sample, appending to `out`;
  // returns how many points it made.
  template <class Out>
  size_t Process(const InputData& s, const InputData& last, TipDynamics& tip, Out& out) const;

  Camera camera_;
  InputModelParams params_;
  TipDynamics tip_;
  InputData last_input_;
  std::deque<ModeledInput> modeled_;
  std::deque<InputData> raw_;
};

// The modeller service: a PhysicsInputModeler with the defaults.
using InputModelerServiceDefinition = InterfaceServiceDefinition<InputModeler, PhysicsInputModeler>;

}  // namespace input
}  // namespace quillora

#endif  // ENGINE_INPUT_INPUT_MODELER_H_
