// Memory for the GLU tessellator's sweep of one polygon. The sweep allocates
// each vertex, edge and face of its mesh on its own, walks them by pointer
// and frees them all when the polygon ends. In a heap whose free space lies
// scattered between blocks that live on (the app's own, a batch's results),
// malloc hands it chunks from all over the heap and the same loop takes 3 to
// 7 times as long. The tessellator is linked with its malloc, realloc and
// free renamed to the functions below: while a GluPolygonMemory is in scope
// on a thread they take memory from that thread's region, one block after
// another, and the region is used again from its start whenever the
// tessellator holds nothing in it; out of scope they are the system's.
#ifndef VZD_MAP_API_MODEL_GLU_MEMORY_H_
#define VZD_MAP_API_MODEL_GLU_MEMORY_H_

#include <stddef.h>

namespace vzd_map {

class GluPolygonMemory {
 public:
  GluPolygonMemory();
  ~GluPolygonMemory();
  GluPolygonMemory(const GluPolygonMemory&) = delete;
  GluPolygonMemory& operator=(const GluPolygonMemory&) = delete;

  // What this thread's region holds now, for tests.
  static size_t RegionBytes();
};

}  // namespace vzd_map

extern "C" {
void* vzd_glu_malloc(size_t size);
void* vzd_glu_realloc(void* p, size_t size);
void vzd_glu_free(void* p);
}

#endif  // VZD_MAP_API_MODEL_GLU_MEMORY_H_
