// Carries a document's changes into the scene: element adds, transforms and
// removals through the root controller, page bounds, background and border
// through the page services. Changes the engine made itself (origin Engine)
// are in the scene already and are ignored.
#ifndef ENGINE_ROOT_UNSAFE_SCENE_HELPER_H_
#define ENGINE_ROOT_UNSAFE_SCENE_HELPER_H_

#include <glm/vec4.hpp>
#include <string>

#include "engine/public/listeners.h"
#include "engine/scene/types/rect.h"
#include "engine/scene/types/source_details.h"

namespace quillora {

class RootController;

class UnsafeSceneHelper : public IElementListener, public IPagePropertiesListener {
 public:
  explicit UnsafeSceneHelper(RootController* root) : root_(root) {}

  void ElementAdded(const proto::ElementBundle& bundle, const std::string& below_uuid,
                    const proto::SourceDetails& source) override;
  // The same, handing the bundle itself on instead of a copy.
  void ElementAdded(proto::ElementBundle&& bundle, const std::string& below_uuid,
                    const proto::SourceDetails& source);
  void ElementsMutated(const proto::ElementMutation& mutation,
                       const proto::SourceDetails& source) override;
  void ElementsRemoved(const proto::ElementIdList& ids,
                       const proto::SourceDetails& source) override;
  void PageBoundsChanged(const proto::Rect& bounds, const proto::SourceDetails& source) override;
  void BackgroundColorChanged(const proto::Color& color,
                              const proto::SourceDetails& source) override;
  void BackgroundImageChanged(const proto::BackgroundImageInfo& image,
                              const proto::SourceDetails& source) override;
  void BorderChanged(const proto::Border& border, const proto::SourceDetails& source) override;

  void SetPageBounds(const rect& bounds, const SourceDetails& source);
  void SetBackgroundColor(glm::vec4 rgba);
  void SetBackgroundImage(const rect& bounds, const std::string& uri);
  void SetBorder(const std::string& uri, float scale);
  void ClearBorder();

 private:
  RootController* root_;
};

}  // namespace quillora

#endif  // ENGINE_ROOT_UNSAFE_SCENE_HELPER_H_
