// Colours travel as four floats (r, g, b, a, nominally in [0, 1]) and through
// messages and bitmap pixels as one uint32. Each byte order is named from the
// most significant byte down. Single precision throughout.
#ifndef ENGINE_COLORS_COLORS_H_
#define ENGINE_COLORS_COLORS_H_

#include <cstdint>

#include <glm/vec4.hpp>

namespace quillora {

glm::vec4 ToPremultiplied(glm::vec4 c);
// Not guarded: alpha 0 gives non-finite colour channels.
glm::vec4 FromPremultiplied(glm::vec4 c);

glm::vec4 UnpackABGR(uint32_t word);
glm::vec4 UnpackARGB(uint32_t word);
glm::vec4 UnpackRGBA(uint32_t word);
uint32_t PackABGR(glm::vec4 c);
uint32_t PackARGB(glm::vec4 c);
uint32_t PackRGBA(glm::vec4 c);

// lo + (hi - lo) * x with x clamped into [0, 1] (NaN counts as 1), truncated
// toward zero.
int ColorByteFromUnit(int lo, int hi, float x);

// a - b * floor(a / b): the result has the sign of b.
float FlooredMod(float a, float b);

// HSV with hue as a fraction of a turn in [0, 1); alpha passes through. NaN
// channels count as 0.
glm::vec4 RGBtoHSV(glm::vec4 rgba);
glm::vec4 HSVtoRGB(glm::vec4 hsva);

}  // namespace quillora

#endif  // ENGINE_COLORS_COLORS_H_
