/*
 * Pairs a plain front target with a back one that may be multisampled, sizes both alike, and
 * measures how much of the back's world window the front already covers.
 */
#include "engine/rendering/compositing/double_buffer.h"

#include <algorithm>
#include <utility>

#include "engine/rendering/compositing/msaa.h"

namespace quillora {

DoubleBuffer::DoubleBuffer(std::shared_ptr<WallClockInterface> clock,
                           std::shared_ptr<GLResourceManager> resources,
                           bool readable_back_samples)
    : clock_(std::move(clock)),
      front_(resources, false),
      back_(resources, msaa::IsMSAASupported(resources->platform_id), readable_back_samples) {}

void DoubleBuffer::Resize(glm::ivec2 size) {
  front_.GenBuffers(size);
  back_.GenBuffers(size);
}

float DoubleBuffer::Overlap() const { return OverlapOf(FrontWindow(), BackWindow()); }

float OverlapOf(const rect& a, const rect& b) {
  const float area = b.Area();
  // Negated so that a NaN area also ends here with 0 and does not reach the division.
  if (!(area > 0)) return 0;
  if (!a.Intersects(b)) return 0;
  return std::clamp(a.Intersect(b).Area() / area, 0.0f, 1.0f);
}

}  // namespace quillora
