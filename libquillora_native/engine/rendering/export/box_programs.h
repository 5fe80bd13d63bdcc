// GLSL ES 3.10 programs that draw boxes of pixels given as triangles in
// clip space (attribute "corner", location 0): the export's passes over
// multisampled images, and random images to check them against.
#ifndef ENGINE_RENDERING_EXPORT_BOX_PROGRAMS_H_
#define ENGINE_RENDERING_EXPORT_BOX_PROGRAMS_H_

#include <GLES2/gl2.h>

namespace quillora {

// Random premultiplied colours, a fifth of them transparent and a fifth
// opaque, different for every pixel, sample (reading the sample's number
// shades each one) and value of the uniform int "seed".
extern const char kRandomColorsFragment[];

// The program of the corner vertex shader and `fragment_text`; 0 when the
// context cannot compile or link it (an ES 2.0 context).
GLuint LinkBoxProgram(const char* fragment_text);

}  // namespace quillora

#endif  // ENGINE_RENDERING_EXPORT_BOX_PROGRAMS_H_
