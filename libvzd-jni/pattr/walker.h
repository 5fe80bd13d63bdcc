// A post-order walk over a Regexp tree with an explicit stack, so that deep
// trees never exhaust the call stack. Subclasses compute one value of type T
// per node from the values of its children.
#ifndef PATTR_WALKER_H_
#define PATTR_WALKER_H_

#include <vector>

#include "pattr/regexp.h"

namespace pattr {

template <typename T>
class Regexp::Walker {
 public:
  Walker() = default;
  Walker(const Walker&) = delete;
  Walker& operator=(const Walker&) = delete;
  virtual ~Walker() = default;

  // Called when a node is first reached. Setting *stop makes the returned
  // value the node's result without visiting its children.
  virtual T PreVisit(Regexp* re, T parent_arg, bool* stop) {
    (void)re;
    (void)stop;
    return parent_arg;
  }
  // Called after the children; the result goes to the parent.
  virtual T PostVisit(Regexp* re, T parent_arg, T pre_arg, T* child_args, int nchild_args) {
    (void)re;
    (void)parent_arg;
    (void)child_args;
    (void)nchild_args;
    return pre_arg;
  }
  // The value of a child that is the same node as its left neighbour.
  virtual T Copy(T arg) { return arg; }
  // The value of a node reached after the visit budget ran out.
  virtual T ShortVisit(Regexp* re, T parent_arg) = 0;

  // Walks re with the given top value and visit budget. With use_copy, a
  // child equal (as a pointer) to its left neighbour is not walked again.
  T Walk(Regexp* re, T top_arg, int max_visits, bool use_copy);
  bool stopped_early() const { return stopped_early_; }

 private:
  struct Frame {
    Regexp* re;
    int n;  // next child to visit; -1 before the pre-visit
    T parent_arg;
    T pre_arg;
    T child_arg;           // the one child's value
    T* child_args;         // the values of two or more children
  };
  static T* Args(Frame* f) {
    return f->re->nchildren() == 1 ? &f->child_arg : f->child_args;
  }

  std::vector<Frame> stack_;
  bool stopped_early_ = false;
};

template <typename T>
T Regexp::Walker<T>::Walk(Regexp* re, T top_arg, int max_visits, bool use_copy) {
  stopped_early_ = false;
  stack_.clear();
  if (re == nullptr) return top_arg;
  stack_.push_back(Frame{re, -1, top_arg, T(), T(), nullptr});
  for (;;) {
    T t;
    Frame* s = &stack_.back();
    re = s->re;
    bool done = false;
    if (s->n == -1) {
      if (--max_visits < 0) {
        stopped_early_ = true;
        t = ShortVisit(re, s->parent_arg);
        done = true;
      } else {
        bool stop = false;
        s->pre_arg = PreVisit(re, s->parent_arg, &stop);
        if (stop) {
          t = s->pre_arg;
          done = true;
        } else {
          s->n = 0;
          if (re->nchildren() > 1) s->child_args = new T[re->nchildren()];
        }
      }
    }
    if (!done) {
      if (s->n < re->nchildren()) {
        Regexp** sub = re->children();
        if (use_copy && s->n > 0 && sub[s->n - 1] == sub[s->n]) {
          T* args = Args(s);
          args[s->n] = Copy(args[s->n - 1]);
          s->n++;
        } else {
          Frame child{sub[s->n], -1, s->pre_arg, T(), T(), nullptr};
          stack_.push_back(child);
        }
        continue;
      }
      T* args = re->nchildren() > 0 ? Args(s) : nullptr;
      t = PostVisit(re, s->parent_arg, s->pre_arg, args, s->n);
      if (re->nchildren() > 1) delete[] s->child_args;
    }
    stack_.pop_back();
    if (stack_.empty()) return t;
    s = &stack_.back();
    Args(s)[s->n++] = t;
  }
}

}  // namespace pattr

#endif  // PATTR_WALKER_H_
