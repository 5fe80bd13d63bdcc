// The mesh blob reader under the stroke reader's limits: it stays inside the
// bytes, allocates within the limits, and what it accepts is a mesh whose
// indices address its vertices and whose values are finite. Reading the bytes
// in place gives what reading them through the callbacks gives.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/scene/data/common/stroke.h"
#include "meshblob/ctm.h"
#include "meshblob/testing/same_load.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const quillora::CtmLimits limits = quillora::StrokeReaderLimits();
  quillora::CtmContext ctx(quillora::CTM_IMPORT);
  ctx.SetLimits(limits);
  quillora::CtmBufferSource source{data, size};
  ctx.Load(&quillora::CtmReadFromBuffer, &source, &quillora::CtmBufferRemaining);
  static quillora::CtmContext* in_place = new quillora::CtmContext(quillora::CTM_IMPORT);
  in_place->Reset();
  in_place->SetLimits(limits);
  in_place->Load(data, size);
  uint32_t error;
  if (!quillora::testing::SameLoads(&ctx, in_place, &error)) abort();
  if (error != quillora::CTM_NONE) {
    if (ctx.GetFloatArray(quillora::CTM_VERTICES) != nullptr) abort();
    return 0;
  }
  const uint32_t vc = ctx.GetInteger(quillora::CTM_VERTEX_COUNT);
  const uint32_t tc = ctx.GetInteger(quillora::CTM_TRIANGLE_COUNT);
  if (vc == 0 || vc > limits.vertices || tc == 0 || tc > limits.triangles) abort();
  const uint32_t* idx = ctx.GetIntegerArray(quillora::CTM_INDICES);
  for (size_t i = 0; i < size_t{tc} * 3; ++i) {
    if (idx[i] >= vc) abort();
  }
  const float* v = ctx.GetFloatArray(quillora::CTM_VERTICES);
  for (size_t i = 0; i < size_t{vc} * 3; ++i) {
    if (!std::isfinite(v[i])) abort();
  }
  const uint32_t maps = ctx.GetInteger(quillora::CTM_ATTRIB_MAP_COUNT);
  for (uint32_t m = 0; m < maps; ++m) {
    const float* a = ctx.GetFloatArray(quillora::CTM_ATTRIB_MAP_1 + m);
    for (size_t i = 0; i < size_t{vc} * 4; ++i) {
      if (!std::isfinite(a[i])) abort();
    }
  }
  return 0;
}
