// The world bounds of every element of the scene in one R-tree, so that a
// query finds the elements it may hit in what they number rather than in the
// size of the scene.
//
// Each box is the element's bounds grown outwards by a share of its size, and
// a query's box is grown by a share of its extent from the origin; together
// the two margins exceed the slack within which the scene's hit test still
// asks the element's own index, so every element a query can hit is among
// the candidates. Elements whose bounds are not a finite, well-ordered rect
// are candidates of every query.
//
// Elements whose boxes are equal (copies of one stroke, or placeholders of
// one size) share one entry of the tree, so that a change of one of them
// costs the same however many others share its box.
#ifndef ENGINE_SCENE_GRAPH_ELEMENT_BOUNDS_INDEX_H_
#define ENGINE_SCENE_GRAPH_ELEMENT_BOUNDS_INDEX_H_

#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/scene/types/element_id.h"
#include "engine/scene/types/rect.h"

namespace quillora {

class ElementBoundsIndex {
 public:
  ElementBoundsIndex();
  ~ElementBoundsIndex();
  ElementBoundsIndex(const ElementBoundsIndex&) = delete;
  ElementBoundsIndex& operator=(const ElementBoundsIndex&) = delete;

  // Stores or replaces the element's world bounds.
  void Set(ElementId id, const rect& bounds);
  // Forgets the element; an unknown id is ignored.
  void Remove(ElementId id);
  // Appends, in no particular order, every element whose box may meet the
  // world rect `region`. False, leaving `out` partly filled, when there are
  // more than `most` of them or the region is not a finite, well-ordered
  // rect (then any element may be hit).
  bool Candidates(const rect& region, size_t most, std::vector<ElementId>* out) const;
  size_t size() const { return boxes_.size() + unboxed_.size(); }
  // How many distinct boxes the tree holds.
  size_t distinct_boxes() const { return groups_.size(); }

 private:
  // The R-tree stays out of this header, which every user of the scene
  // graph includes.
  struct Tree;
  // Every element of one box, in no particular order: position 0 is
  // `first`, position k is rest[k - 1]. Most boxes have one element, which
  // then costs no allocation of its own.
  struct Group {
    ElementId first;
    std::vector<ElementId> rest;
  };
  struct BoxHash {
    size_t operator()(const rect& r) const;
  };
  struct Boxed {
    rect box;
    size_t position;  // in its group
  };

  void Forget(ElementId id, const Boxed& boxed);

  std::unique_ptr<Tree> tree_;
  std::unordered_map<ElementId, Boxed> boxes_;
  // Node-based: the tree keeps pointers to the groups.
  std::unordered_map<rect, Group, BoxHash> groups_;
  std::unordered_set<ElementId> unboxed_;
};

}  // namespace quillora

#endif  // ENGINE_SCENE_GRAPH_ELEMENT_BOUNDS_INDEX_H_
