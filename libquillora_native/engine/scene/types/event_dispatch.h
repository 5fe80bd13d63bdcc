// The engine's one notification mechanism. A listener interface derives from
// the EventListener of itself:
//
//   class FooListener : public EventListener<FooListener> {
//    public:
//     virtual void OnFoo(int value) = 0;
//   };
//
// The emitter owns a shared EventDispatch<FooListener>, offers add and remove
// operations that call the listener's RegisterOnDispatch and
// UnregisterFromDispatch with it, and notifies with
// dispatch->Send(&FooListener::OnFoo, 7). Joined listeners share the
// dispatch, so a listener may outlive its emitter and still leave cleanly.
//
// Single-threaded (the engine's GL thread). A send works on a snapshot, so
// listeners may join and leave, themselves included, from inside a
// notification: one removed before its turn is skipped, one added is first
// called by the next send. The call order within a send is not fixed.
#ifndef ENGINE_SCENE_TYPES_EVENT_DISPATCH_H_
#define ENGINE_SCENE_TYPES_EVENT_DISPATCH_H_

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "engine/util/dbg/errors.h"
#include "engine/util/dbg/thread_checker.h"

namespace quillora {

namespace event_dispatch_internal {
class NonCopyable {
 public:
  NonCopyable(const NonCopyable&) = delete;
  NonCopyable& operator=(const NonCopyable&) = delete;

 protected:
  NonCopyable() = default;
  ~NonCopyable() = default;
};
}  // namespace event_dispatch_internal

// The listeners of one emitter by token; held through a shared pointer.
template <typename TListener>
class EventDispatch : private event_dispatch_internal::NonCopyable {
 public:
  // Tokens start at 1 and are never reused within one dispatch.
  using Token = uint32_t;

  EventDispatch() { listeners_.max_load_factor(1.0f); }

  // Stores `t` under the next token and returns it. Emitters go through the
  // listener's RegisterOnDispatch instead, which keeps both sides in step.
  Token RegisterListener(TListener* t);

  // Forgets the token; a token not present is ignored.
  void UnregisterListener(Token token);

  // True only when `token` is present and holds exactly `listener`.
  bool IsRegistered(Token token, const TListener* listener) const;

  // Calls (listener->*operation)(args...) on each snapshot entry still registered.
  template <typename Operation, typename... Args>
  void Send(Operation operation, Args&&... args) const;

  size_t ListenerCount() const { return listeners_.size(); }

  // Rebinds the dispatch's thread checker to the calling thread.
  void RebindThreadChecker() { thread_checker_.Rebind(); }
  const ThreadChecker& thread_checker() const { return thread_checker_; }

 private:
  std::unordered_map<Token, TListener*> listeners_;
  Token next_token_ = 1;
  ThreadChecker thread_checker_;
};

// Base of every listener interface; leaves every dispatch it joined when destroyed.
template <typename TListener>
class EventListener : private event_dispatch_internal::NonCopyable {
 public:
  using Dispatch = EventDispatch<TListener>;
  using Token = typename Dispatch::Token;

  virtual ~EventListener() { UnregisterAll(); }

  // Joins `dispatch` unless it is null or already joined, or this is no TListener.
  void RegisterOnDispatch(const std::shared_ptr<Dispatch>& dispatch);

  // Leaves one dispatch; one never joined is ignored.
  void UnregisterFromDispatch(const std::shared_ptr<Dispatch>& dispatch);

  // Leaves every joined dispatch.
  void UnregisterAll();

  bool IsRegisteredOn(const std::shared_ptr<Dispatch>& d) const { return dispatches_.count(d) > 0; }

 protected:
  EventListener() { dispatches_.max_load_factor(1.0f); }

 private:
  // Keyed by the dispatch's address; each entry keeps the dispatch alive.
  std::unordered_map<std::shared_ptr<Dispatch>, Token> dispatches_;
};

// Failure reports of the check below name event_dispatch.h:110; keep it there.
template <typename TListener>
typename EventDispatch<TListener>::Token EventDispatch<TListener>::RegisterListener(TListener* t) {
  thread_checker_.Check();
  QN_EXPECT(t);
  const Token token = next_token_++;
  // A null listener is reported above and never stored, so no send can call
  // through it; its token is still spent.
  if (t != nullptr) listeners_[token] = t;
  return token;
}

template <typename TListener>
void EventDispatch<TListener>::UnregisterListener(Token token) {
  thread_checker_.Check();
  listeners_.erase(token);
}

template <typename TListener>
bool EventDispatch<TListener>::IsRegistered(Token token, const TListener* listener) const {
  thread_checker_.Check();
  const auto found = listeners_.find(token);
  return found != listeners_.end() && found->second == listener;
}

template <typename TListener>
template <typename Operation, typename... Args>
void EventDispatch<TListener>::Send(Operation operation, Args&&... args) const {
  // The snapshot is for re-entrancy: listeners may change the live table.
  // It is a flat copy of the pairs in the table's own order, on the stack
  // for the few listeners a dispatch usually has, so a send allocates
  // nothing and costs what its listeners do.
  using Entry = std::pair<Token, TListener*>;
  constexpr size_t kOnStack = 8;
  Entry on_stack[kOnStack];
  std::unique_ptr<Entry[]> on_heap;
  Entry* snapshot = on_stack;
  if (listeners_.size() > kOnStack) {
    on_heap = std::make_unique<Entry[]>(listeners_.size());
    snapshot = on_heap.get();
  }
  size_t count = 0;
  for (const auto& entry : listeners_) snapshot[count++] = entry;
  for (size_t i = 0; i < count; ++i) {
    const auto& [token, listener] = snapshot[i];
    if (IsRegistered(token, listener)) (listener->*operation)(args...);
  }
}

template <typename TListener>
void EventListener<TListener>::RegisterOnDispatch(const std::shared_ptr<Dispatch>& dispatch) {
  if (dispatch == nullptr || dispatches_.count(dispatch) != 0) return;
  TListener* self = dynamic_cast<TListener*>(this);
  if (self == nullptr) return;
  const Token token = dispatch->RegisterListener(self);
  dispatches_.emplace(dispatch, token);
}

template <typename TListener>
void EventListener<TListener>::UnregisterFromDispatch(const std::shared_ptr<Dispatch>& dispatch) {
  const auto found = dispatches_.find(dispatch);
  if (found == dispatches_.end()) return;
  found->first->UnregisterListener(found->second);
  dispatches_.erase(found);
}

template <typename TListener>
void EventListener<TListener>::UnregisterAll() {
  // The copy holds its own references, so erasing from the live table while
  // walking cannot free a dispatch under the loop.
  const std::unordered_map<std::shared_ptr<Dispatch>, Token> joined = dispatches_;
  for (const auto& [dispatch, token] : joined) {
    const auto live = dispatches_.find(dispatch);
    if (live == dispatches_.end()) continue;
    dispatch->UnregisterListener(live->second);
    dispatches_.erase(live);
  }
}

}  // namespace quillora

#endif  // ENGINE_SCENE_TYPES_EVENT_DISPATCH_H_
