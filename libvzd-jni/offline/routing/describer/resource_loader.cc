/*
 * Finds a resource by binary search in a table sorted by name, reads its inflated size from the
 * end of the compressed data and inflates it into a string of that size. A failed lookup or size
 * check leaves `contents` as it was, while a failed inflation empties it.
 */
#include "offline/routing/describer/resource_loader.h"

#include <string.h>

#include <algorithm>

#include "offline/common/compression/compression.h"

namespace carmo_vzd_offline {
namespace common {

Status LoadResourceFromTable(const BuiltInResource* table, size_t count, const std::string& name,
                             std::string* contents) {
  const BuiltInResource* end = table + count;
  const BuiltInResource* it = std::lower_bound(
      table, end, name,
      [](const BuiltInResource& r, const std::string& n) { return strcmp(r.name, n.c_str()) < 0; });
  // Names hold no NUL, so a sought name with one matches nothing.
  if (it == end || strlen(it->name) != name.size() || name != it->name) {
    return Status(kNotFound, 0);
  }
  // Four bytes are read from the end, and with fewer `size - 4` would point before the data.
  if (it->size <= 3) return Status(kUnknown, 0);
  const uint8_t* tail = it->data + it->size - 4;
  // The lowest byte comes first: 0x10 0x27 0 0 gives 0x2710, or 10000.
  const uint32_t size = uint32_t{tail[0]} | uint32_t{tail[1]} << 8 | uint32_t{tail[2]} << 16 |
                        uint32_t{tail[3]} << 24;
  // Checked before the resize, since the field alone could ask for nearly 4 GiB.
  if (size > kMaxInflatedResourceSize) return Status(kUnknown, 0);
  contents->resize(size);
  char scratch = 0;  // an empty resource still needs a place to inflate to
  char* out = size == 0 ? &scratch : &(*contents)[0];
  if (!ZlibInflateToBuffer(reinterpret_cast<const char*>(it->data), it->size, out, size)) {
    contents->clear();
    return Status(kUnknown, 0);
  }
  return Status();
}

Status ResourceLoader::LoadResource(const std::string& name, std::string* contents) {
  return LoadResourceFromTable(BuiltInResources, kBuiltInResourceCount, name, contents);
}

}  // namespace common
}  // namespace carmo_vzd_offline
