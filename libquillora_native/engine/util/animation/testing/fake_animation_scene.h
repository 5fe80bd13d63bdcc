// A scene for element animation tests: elements by uuid with a colour, a
// transform and world bounds (the transformed unit square), and a record of
// every colour and transform set, with its source.
#ifndef ENGINE_UTIL_ANIMATION_TESTING_FAKE_ANIMATION_SCENE_H_
#define ENGINE_UTIL_ANIMATION_TESTING_FAKE_ANIMATION_SCENE_H_

#include <map>
#include <string>
#include <vector>

#include "engine/scene/types/rect_functions.h"
#include "engine/util/animation/element_animation_scene.h"

namespace quillora {
namespace testing {

class FakeAnimationScene : public ElementAnimationScene {
 public:
  struct Element {
    std::string uuid;
    glm::vec4 color{0.0f};
    glm::mat4 transform{1.0f};
  };
  struct Set {
    ElementId id;
    bool is_color;
    SourceDetails source;
  };

  // Ids 5, 9, 13, ... as the scene graph makes them.
  ElementId Add(const std::string& uuid, glm::vec4 color, const glm::mat4& transform) {
    const ElementId id(1 + 4 * (++serial_));
    elements[id] = Element{uuid, color, transform};
    return id;
  }
  void Remove(ElementId id) { elements.erase(id); }

  ElementId ElementIdFromUUID(const std::string& uuid) const override {
    for (const auto& [id, element] : elements) {
      if (element.uuid == uuid) return id;
    }
    return ElementId();
  }
  bool HasElement(ElementId id, bool) const override { return elements.count(id) != 0; }
  glm::vec4 EffectiveColor(ElementId id) const override { return elements.at(id).color; }
  void SetColor(ElementId id, glm::vec4 color, const SourceDetails& source) override {
    elements.at(id).color = color;
    if (record_sets) sets.push_back({id, true, source});
  }
  glm::mat4 ElementTransform(ElementId id) const override { return elements.at(id).transform; }
  rect BoundsOf(const std::vector<ElementId>& ids) const override {
    rect bounds = UnitSquareOf(ids.at(0));
    for (ElementId id : ids) bounds = bounds.Join(UnitSquareOf(id));
    return bounds;
  }
  void TransformElement(ElementId id, const glm::mat4& transform,
                        const SourceDetails& source) override {
    elements.at(id).transform = transform;
    if (record_sets) sets.push_back({id, false, source});
  }

  // The sets of one element from the `from`-th set on, as "c" (colour) or
  // "t" (transform) followed by "i" (engine internal) or "e" (engine).
  std::string SetsOf(ElementId id, size_t from = 0) const {
    std::string text;
    for (size_t i = from; i < sets.size(); ++i) {
      const Set& s = sets[i];
      if (s.id != id) continue;
      text += s.is_color ? "c" : "t";
      text += s.source.origin == SourceDetails::Origin::EngineInternal ? "i" : "e";
    }
    return text;
  }

  std::map<ElementId, Element> elements;
  std::vector<Set> sets;
  bool record_sets = true;  // off for long runs

 private:
  rect UnitSquareOf(ElementId id) const {
    return TransformRect(rect::FromPoints(0, 0, 1, 1), elements.at(id).transform);
  }

  uint32_t serial_ = 0;
};

}  // namespace testing
}  // namespace quillora

#endif  // ENGINE_UTIL_ANIMATION_TESTING_FAKE_ANIMATION_SCENE_H_
