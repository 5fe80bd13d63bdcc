// Library extensions: parts of the indexing library whose behaviour an
// extension library can replace with entry points looked up by name, and the
// process-wide registry of their factories.
#ifndef FLISK_JNI_CORE_LANG_UTIL_EXTENDABLE_H_
#define FLISK_JNI_CORE_LANG_UTIL_EXTENDABLE_H_

#include <vector>

namespace flisk {

class Extendable {
 public:
  virtual ~Extendable();

  // Takes the extension's entry points from an already loaded library
  // (a dlopen handle). Returns whether the extension is usable afterwards.
  virtual bool BindExtension(void* library_handle) = 0;
  // Drops every bound entry point and returns to the built-in behaviour.
  virtual void ResetExtension() = 0;
  virtual const char* Name() const = 0;
};

// Returns the process-wide instance of one extension.
using ExtensionFactory = Extendable* (*)();

// The registered factories in registration order. Created on first use and
// kept until the process ends.
const std::vector<ExtensionFactory>& ExtensionFactories();

// Appends a factory. Meant for load-time initialisers, which run one at a
// time; it takes no lock.
void RegisterExtensionFactory(ExtensionFactory factory);

}  // namespace flisk

#endif  // FLISK_JNI_CORE_LANG_UTIL_EXTENDABLE_H_
