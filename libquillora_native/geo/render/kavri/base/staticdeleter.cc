#include "geo/render/kavri/base/staticdeleter.h"

#include "geo/render/kavri/base/logging.h"

namespace kavri {
namespace base {
namespace {

std::atomic<StaticDeleterDeleter*> g_instance{nullptr};
std::atomic<bool> g_torn_down{false};

}  // namespace

StaticDeleterDeleter::StaticDeleterDeleter() {
  // The logging objects register through GetInstance() from here; each nested
  // level publishes its own object before asking for the deleter, so the
  // deepest level finds them all made and installs itself.
  CreateLoggingSingletons();
}

StaticDeleterDeleter::~StaticDeleterDeleter() {
  // Runs at exit. Objects destroyed here may make and register others, which
  // are taken in turn.
  while (!deleters_.empty()) {
    StaticDeleterBase* last = deleters_.back();
    deleters_.pop_back();
    delete last;
  }
  if (g_instance.load(std::memory_order_acquire) == this) {
    g_torn_down.store(true, std::memory_order_release);
    g_instance.store(nullptr, std::memory_order_release);
  }
}

StaticDeleterDeleter* StaticDeleterDeleter::GetInstance() {
  StaticDeleterDeleter* current = g_instance.load(std::memory_order_acquire);
  if (current != nullptr) return current;
  StaticDeleterDeleter* made = new StaticDeleterDeleter;
  StaticDeleterDeleter* expected = nullptr;
  if (!g_instance.compare_exchange_strong(expected, made, std::memory_order_acq_rel,
                                          std::memory_order_acquire)) {
    delete made;  // its list is empty: everything registered with the winner
    return expected;
  }
  // The first store constructs the reference and so registers its exit-time
  // destruction, which drops the last reference and deletes the deleter.
  static ReferentPtr<StaticDeleterDeleter> process_reference;
  process_reference = made;
  return g_instance.load(std::memory_order_acquire);
}

bool StaticDeleterDeleter::IsTornDown() { return g_torn_down.load(std::memory_order_acquire); }

std::vector<std::string> StaticDeleterDeleter::GetLabels() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> labels;
  labels.reserve(deleters_.size());
  for (const StaticDeleterBase* d : deleters_) labels.push_back(d->label());
  return labels;
}

}  // namespace base
}  // namespace kavri
