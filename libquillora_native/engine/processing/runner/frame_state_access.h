// What the background-work code needs of the frame state: framerate requests,
// the frame time and sequence points. The frame state offers these; tests use
// a fake.
#ifndef ENGINE_PROCESSING_RUNNER_FRAME_STATE_ACCESS_H_
#define ENGINE_PROCESSING_RUNNER_FRAME_STATE_ACCESS_H_

#include <cstdint>
#include <string>

#include "engine/util/memory/unique_void.h"

namespace quillora {

class IFrameStateAccess {
 public:
  virtual ~IFrameStateAccess() = default;
  // A request for at least `fps` frames per second, held until the returned
  // handle is released.
  virtual util::unique_void_ptr AcquireFramerateLock(uint32_t fps, const std::string& reason) = 0;
  // The time of the frame in progress, in seconds.
  virtual double GetFrameTime() const = 0;
  // Reported to the host at the end of the frame.
  virtual void AddSequencePoint(int32_t sequence_id) = 0;
};

}  // namespace quillora

#endif  // ENGINE_PROCESSING_RUNNER_FRAME_STATE_ACCESS_H_
