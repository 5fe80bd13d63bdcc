#include "flisk/jni/core/lang-util/extendable.h"

namespace flisk {

namespace {

// Never destroyed: load-time registrations of other objects may come before
// or after this file's own initialisers, and nothing may see it gone at exit.
std::vector<ExtensionFactory>* MutableExtensionFactories() {
  static std::vector<ExtensionFactory>* const factories = new std::vector<ExtensionFactory>();
  return factories;
}

}  // namespace

Extendable::~Extendable() = default;

const std::vector<ExtensionFactory>& ExtensionFactories() { return *MutableExtensionFactories(); }

void RegisterExtensionFactory(ExtensionFactory factory) {
  MutableExtensionFactories()->push_back(factory);
}

}  // namespace flisk
