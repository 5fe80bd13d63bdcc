// The four attribute flags of an element, in the byte order of the element
// attributes message: selectable, erasable, then the two flags the pusher
// tool tests.
#ifndef ENGINE_SCENE_TYPES_ELEMENT_ATTRIBUTES_H_
#define ENGINE_SCENE_TYPES_ELEMENT_ATTRIBUTES_H_

#include "proto/elements.sx.h"

namespace quillora {

struct ElementAttributes {
  ElementAttributes() = default;
  ElementAttributes(bool s, bool e, bool a, bool b)
      : selectable(s), erasable(e), pushable_a(a), pushable_b(b) {}
  // An absent field reads as its message default.
  static ElementAttributes FromProto(const proto::ElementAttributes& message) {
    return ElementAttributes(message.selectable(), message.erasable(), message.pushable_a(),
                             message.pushable_b());
  }
  void WriteToProto(proto::ElementAttributes* out) const {
    out->set_selectable(selectable);
    out->set_erasable(erasable);
    out->set_pushable_a(pushable_a);
    out->set_pushable_b(pushable_b);
  }

  friend bool operator==(const ElementAttributes& x, const ElementAttributes& y) {
    return x.selectable == y.selectable && x.erasable == y.erasable &&
           x.pushable_a == y.pushable_a && x.pushable_b == y.pushable_b;
  }

  bool selectable = true;
  bool erasable = true;
  bool pushable_a = false;
  bool pushable_b = false;
};

}  // namespace quillora

#endif  // ENGINE_SCENE_TYPES_ELEMENT_ATTRIBUTES_H_
