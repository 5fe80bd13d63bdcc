// The describer's built-in resources (its message catalogs) and the loader
// that finds and inflates one by name.
#ifndef VZD_OFFLINE_ROUTING_DESCRIBER_RESOURCE_LOADER_H_
#define VZD_OFFLINE_ROUTING_DESCRIBER_RESOURCE_LOADER_H_

#include <stddef.h>
#include <stdint.h>

#include <string>

#include "offline/common/status.h"

namespace carmo_vzd_offline {
namespace common {

// One gzip member; its last four bytes give the inflated size.
struct BuiltInResource {
  const char* name;
  const uint8_t* data;
  uint64_t size;
  uint8_t md5[16];  // of `data`; the loader does not check it
};

// Sorted ascending by the byte-wise order of the names.
extern const BuiltInResource BuiltInResources[];
extern const size_t kBuiltInResourceCount;

// Resources larger than this when inflated are refused.
constexpr uint32_t kMaxInflatedResourceSize = 2000000;

// Looks `name` up in `table` (sorted as BuiltInResources) and inflates it into
// `contents`: code 5 for an unknown name, code 2 for a resource of 3 bytes or
// less, an inflated size over kMaxInflatedResourceSize or a stream that does
// not inflate to its end.
Status LoadResourceFromTable(const BuiltInResource* table, size_t count, const std::string& name,
                             std::string* contents);

class ResourceLoader {
 public:
  virtual ~ResourceLoader() = default;
  // LoadResourceFromTable over the built-in resources.
  virtual Status LoadResource(const std::string& name, std::string* contents);
};

}  // namespace common
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_ROUTING_DESCRIBER_RESOURCE_LOADER_H_
