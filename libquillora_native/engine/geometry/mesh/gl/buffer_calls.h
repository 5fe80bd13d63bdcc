// The two calls that fill GL buffers, taken through a table so that tests can
// watch uploads: ES 2.0 cannot read a buffer back.
#ifndef ENGINE_GEOMETRY_MESH_GL_BUFFER_CALLS_H_
#define ENGINE_GEOMETRY_MESH_GL_BUFFER_CALLS_H_

#include <GLES2/gl2.h>

namespace quillora {

struct BufferCalls {
  void (*buffer_data)(GLenum target, GLsizeiptr size, const void* data, GLenum usage);
  void (*buffer_sub_data)(GLenum target, GLintptr offset, GLsizeiptr size, const void* data);
};

// glBufferData and glBufferSubData unless replaced.
const BufferCalls& GetBufferCalls();
// Installs `calls` and returns the previous table.
BufferCalls SetBufferCalls(const BufferCalls& calls);

}  // namespace quillora

#endif  // ENGINE_GEOMETRY_MESH_GL_BUFFER_CALLS_H_
