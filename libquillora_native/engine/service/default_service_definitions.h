// The engine's service list: every service but the platform, which the root
// controller adds, with the scene renderer chosen by the rendering strategy.
#ifndef ENGINE_SERVICE_DEFAULT_SERVICE_DEFINITIONS_H_
#define ENGINE_SERVICE_DEFAULT_SERVICE_DEFINITIONS_H_

#include <memory>
#include <typeindex>
#include <vector>

#include "engine/rendering/compositing/scene_graph_renderer.h"
#include "engine/rendering/strategy/rendering_strategy.h"
#include "engine/service/service_definition.h"

namespace quillora {

// Makes the renderer that the strategy selects from the registry.
class SceneGraphRendererServiceDef : public TypedServiceDefinition<SceneGraphRenderer> {
 public:
  explicit SceneGraphRendererServiceDef(RenderingStrategy strategy) : strategy_(strategy) {}
  std::vector<std::type_index> Dependencies() const override;
  std::type_index InterfaceType() const override {
    return std::type_index(typeid(SceneGraphRenderer));
  }
  std::shared_ptr<SceneGraphRenderer> Create(const Services& services) const override;

 private:
  RenderingStrategy strategy_;
};

std::unique_ptr<ServiceDefinitionList> DefaultServiceDefinitions(RenderingStrategy strategy);

}  // namespace quillora

#endif  // ENGINE_SERVICE_DEFAULT_SERVICE_DEFINITIONS_H_
