// Whether two import contexts took the same error (taken from both into
// *error) and hold the same mesh, bit for bit: what a load in place must give
// against one through the read callbacks.
#ifndef MESHBLOB_TESTING_SAME_LOAD_H_
#define MESHBLOB_TESTING_SAME_LOAD_H_

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "meshblob/ctm.h"

namespace quillora {
namespace testing {

// Two null arrays match whatever n is, and one null against one non-null differs. The comparison
// is on bytes, so 0.0f and -0.0f differ while NaNs with the same bits match.
template <typename T>
bool SameArray(const T* a, const T* b, size_t n) {
  return (a == nullptr) == (b == nullptr) &&
         (a == nullptr || std::memcmp(a, b, n * sizeof(T)) == 0);
}

// Both strings must be there in both contexts: a null counts as a difference even when both sides
// return it.
inline bool SameUVMapStrings(CtmContext* a, CtmContext* b, uint32_t map) {
  for (uint32_t property : {CTM_NAME, CTM_FILE_NAME}) {
    const std::string* x = a->GetUVMapString(map, property);
    const std::string* y = b->GetUVMapString(map, property);
    if (x == nullptr || y == nullptr || *x != *y) return false;
  }
  return true;
}

// Takes the load errors first, so that whatever is pending at the end came from the getters called
// here. Equal errors don't end the comparison: two loads that failed alike must still hold the
// same mesh.
inline bool SameLoads(CtmContext* a, CtmContext* b, uint32_t* error) {
  *error = a->TakeError();
  if (*error != b->TakeError()) return false;
  const uint32_t properties[] = {CTM_VERTEX_COUNT, CTM_TRIANGLE_COUNT, CTM_HAS_NORMALS,
                                 CTM_UV_MAP_COUNT, CTM_ATTRIB_MAP_COUNT};
  // Counts come before arrays because the sizes below are read from a alone; with unequal counts
  // the memcmp could run past b's shorter array.
  for (uint32_t p : properties) {
    if (a->GetInteger(p) != b->GetInteger(p)) return false;
  }
  const size_t vc = a->GetInteger(CTM_VERTEX_COUNT);
  const size_t tc = a->GetInteger(CTM_TRIANGLE_COUNT);
  if (!SameArray(a->GetIntegerArray(CTM_INDICES), b->GetIntegerArray(CTM_INDICES), tc * 3) ||
      !SameArray(a->GetFloatArray(CTM_VERTICES), b->GetFloatArray(CTM_VERTICES), vc * 3) ||
      !SameArray(a->GetFloatArray(CTM_NORMALS), b->GetFloatArray(CTM_NORMALS), vc * 3)) {
    return false;
  }
  for (uint32_t m = 0; m < a->GetInteger(CTM_UV_MAP_COUNT); ++m) {
    const uint32_t map = CTM_UV_MAP_1 + m;
    if (!SameArray(a->GetFloatArray(map), b->GetFloatArray(map), vc * 2) ||
        !SameUVMapStrings(a, b, map)) {
      return false;
    }
  }
  for (uint32_t m = 0; m < a->GetInteger(CTM_ATTRIB_MAP_COUNT); ++m) {
    const uint32_t map = CTM_ATTRIB_MAP_1 + m;
    if (!SameArray(a->GetFloatArray(map), b->GetFloatArray(map), vc * 4)) return false;
  }
  // An error raised by a getter above makes the loads differ, even when every value matched.
  return a->TakeError() == CTM_NONE && b->TakeError() == CTM_NONE;
}

}  // namespace testing
}  // namespace quillora

#endif  // MESHBLOB_TESTING_SAME_LOAD_H_
