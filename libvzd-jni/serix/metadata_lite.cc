/*
 * Creates the unknown-field container on first use and swaps it into the tagged word, keeping the
 * arena inside it.
 */
#include "serix/metadata_lite.h"

namespace zentrik {
namespace serix {
namespace internal {

std::string* InternalMetadataWithArenaLite::mutable_unknown_fields_slow() {
  if (have_unknown_fields()) return &container()->unknown_fields;
  Arena* owner = reinterpret_cast<Arena*>(ptr_);
  Container* container;
  if (owner != nullptr) {
    container = static_cast<Container*>(owner->AllocateAligned(sizeof(Container)));
    new (container) Container{std::string(), owner};
    // The arena reclaims the container's memory, but the string's destructor must be registered to
    // run.
    owner->AddCleanup(&container->unknown_fields, &Arena::DestroyObject<std::string>);
  } else {
    container = new Container{std::string(), nullptr};
  }
  ptr_ = reinterpret_cast<uintptr_t>(container) | kTagBit;
  return &container->unknown_fields;
}

}  // namespace internal
}  // namespace serix
}  // namespace zentrik
