/*
 * Both checks take one flag from GL first and hand it with their verdict to a shared helper, which
 * formats code and location only on failure.
 */
#include "engine/util/gl/gl_errors.h"

#include <GLES2/gl2.h>

#include "engine/util/dbg/errors.h"
#include "geo/render/kavri/base/stringprintf.h"

namespace quillora {
namespace {

void Check(bool ok, GLenum error, const char* function, const char* file, int line) {
  if (ok) return;
  RuntimeErrorImpl(FormatErrorLocation(StringPrintf("gl error 0x%x", static_cast<unsigned>(error)),
                                       function, file, line));
}

}  // namespace

void GLExpectNoError(const char* function, const char* file, int line) {
  const GLenum error = glGetError();
  Check(error == GL_NO_ERROR, error, function, file, line);
}

void GLExpect(bool condition, const char* function, const char* file, int line) {
  // Read before the condition is looked at, so a passing check clears a flag too.
  const GLenum error = glGetError();
  Check(condition, error, function, file, line);
}

}  // namespace quillora
