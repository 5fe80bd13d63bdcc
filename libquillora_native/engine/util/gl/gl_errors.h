// GL error checks at the engine's chosen points. A failed check is reported
// through the engine's error report path with the GL error code and the
// location; the caller goes on.
#ifndef ENGINE_UTIL_GL_GL_ERRORS_H_
#define ENGINE_UTIL_GL_GL_ERRORS_H_

namespace quillora {

// Takes one error flag out of the GL error state and reports it when it is
// not GL_NO_ERROR.
void GLExpectNoError(const char* function, const char* file, int line);

// Takes one error flag out of the GL error state, always, and reports it
// when `condition` is false (0x0 when none was pending).
void GLExpect(bool condition, const char* function, const char* file, int line);

}  // namespace quillora

#define QN_GL_EXPECT_NO_ERROR() ::quillora::GLExpectNoError(__PRETTY_FUNCTION__, __FILE__, __LINE__)
#define QN_GL_EXPECT(condition) \
  ::quillora::GLExpect(static_cast<bool>(condition), __PRETTY_FUNCTION__, __FILE__, __LINE__)

#endif  // ENGINE_UTIL_GL_GL_ERRORS_H_
