// Test layer over the buffer-filling calls: records each call with a copy of
// its bytes, then makes the real GL call.
#ifndef ENGINE_GEOMETRY_MESH_GL_BUFFER_RECORDER_H_
#define ENGINE_GEOMETRY_MESH_GL_BUFFER_RECORDER_H_

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/geometry/mesh/gl/buffer_calls.h"

namespace quillora {
namespace testing {

struct BufferCall {
  bool sub_data;  // glBufferSubData, else glBufferData
  GLenum target;
  size_t offset;  // 0 for glBufferData
  size_t size;
  std::vector<uint8_t> bytes;  // empty when the data pointer was null
};

class BufferRecorder {
 public:
  BufferRecorder() : previous_(SetBufferCalls({&Data, &SubData})) { Calls().clear(); }
  ~BufferRecorder() { SetBufferCalls(previous_); }
  BufferRecorder(const BufferRecorder&) = delete;
  BufferRecorder& operator=(const BufferRecorder&) = delete;

  // The calls since the last take, oldest first.
  std::vector<BufferCall> Take() {
    std::vector<BufferCall> calls;
    calls.swap(Calls());
    return calls;
  }

 private:
  static std::vector<BufferCall>& Calls() {
    static std::vector<BufferCall> calls;
    return calls;
  }
  static std::vector<uint8_t> Copy(const void* data, GLsizeiptr size) {
    if (data == nullptr) return {};
    const auto* p = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(p, p + size);
  }
  static void Data(GLenum target, GLsizeiptr size, const void* data, GLenum usage) {
    Calls().push_back({false, target, 0, static_cast<size_t>(size), Copy(data, size)});
    glBufferData(target, size, data, usage);
  }
  static void SubData(GLenum target, GLintptr offset, GLsizeiptr size, const void* data) {
    Calls().push_back(
        {true, target, static_cast<size_t>(offset), static_cast<size_t>(size), Copy(data, size)});
    glBufferSubData(target, offset, size, data);
  }

  BufferCalls previous_;
};

}  // namespace testing
}  // namespace quillora

#endif  // ENGINE_GEOMETRY_MESH_GL_BUFFER_RECORDER_H_
