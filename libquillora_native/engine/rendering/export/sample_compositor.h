// Draws a multisampled image over the bound framebuffer in one pass: a
// shader averages each pixel's samples and the result is blended as the
// driver's resolve of that image, drawn over it as a texture, would be. At
// 4096 pixels the resolve (one driver blit, with a fixed cost per call) and
// the blit of its image are the export's largest steps; this pass reads
// only the pixels given, as many boxes as they are in one draw. GL thread.
#ifndef ENGINE_RENDERING_EXPORT_SAMPLE_COMPOSITOR_H_
#define ENGINE_RENDERING_EXPORT_SAMPLE_COMPOSITOR_H_

#include <GLES2/gl2.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/rendering/compositing/texture_blitter.h"

namespace quillora {

class SampleCompositor {
 public:
  SampleCompositor();
  ~SampleCompositor();
  SampleCompositor(const SampleCompositor&) = delete;
  SampleCompositor& operator=(const SampleCompositor&) = delete;

  // Whether the context can run the pass and gives with it exactly the
  // bytes of a resolve followed by a blended draw of the resolved image:
  // decided at the first call by both ways over an image of random samples
  // on random pixels (drivers differ in how they average samples and in
  // whether they blend at the target's precision). Leaves no framebuffer
  // but the one bound before it and the scissor test as it was.
  bool Usable();

  // Over the bound framebuffer of `size` pixels, with premultiplied
  // blending: each pixel inside `boxes` gets the average of the samples of
  // `texture` (a multisampled texture of `samples` samples and of `size`) at
  // the same pixel, or at the pixel of the mirrored row when `flip_y`.
  // Nothing without Usable() or when no program for `samples` can be made.
  void Draw(GLuint texture, int samples, glm::ivec2 size, const std::vector<PixelBox>& boxes,
            bool flip_y);

  // Every sample of the bound framebuffer of `size` inside `boxes` becomes
  // transparent, in one draw: a scissored clear per box costs a draw each.
  // Leaves blending on, premultiplied. Nothing without Usable().
  void Clear(glm::ivec2 size, const std::vector<PixelBox>& boxes);

  // Binds the compositor's one-pixel swatch and lets `clear` clear it to
  // the colour wanted; the caller binds its framebuffer again. Nothing
  // without Usable().
  void MakeSwatch(const std::function<void()>& clear);
  // Each pixel of the bound framebuffer of `size` inside `boxes` gets the
  // swatch's bytes, unblended, in one draw: a page cleared again only where
  // an earlier export drew on it. Leaves blending on, premultiplied.
  void PaintSwatch(glm::ivec2 size, const std::vector<PixelBox>& boxes);

 private:
  // A single-sampled RGBA texture with its framebuffer.
  struct PlainTarget;

  bool Build();
  bool Probe();
  // The composing program for `samples`, made at its first use; 0 when the
  // context cannot.
  GLuint ComposeProgram(int samples);
  // Two triangles per box into the bound framebuffer with `program`.
  void DrawBoxes(GLuint program, glm::ivec2 size, const std::vector<PixelBox>& boxes);

  bool decided_ = false;
  bool usable_ = false;
  std::vector<std::pair<int, GLuint>> programs_;  // by sample count
  GLuint clear_program_ = 0;
  GLuint swatch_program_ = 0;
  std::unique_ptr<PlainTarget> swatch_;  // one pixel, made at its first use
  GLuint vbo_ = 0;
  std::vector<float> corners_;  // two triangles per box, in clip space
};

}  // namespace quillora

#endif  // ENGINE_RENDERING_EXPORT_SAMPLE_COMPOSITOR_H_
