/*
 * Checks the multisampling decision, the sample cap, the framebuffer messages and the window
 * overlap on plain values, setting up no GL context. The decision table starts every case from a
 * probe that passes and alters it, so a different outcome is due to that alteration.
 */
#include <gtest/gtest.h>

#include "engine/rendering/compositing/double_buffer.h"
#include "engine/rendering/compositing/msaa.h"

namespace quillora {
namespace {

using msaa::MsaaProbe;

// Everything present on an ES 3 context of an unlisted platform.
MsaaProbe Capable() {
  // The extension flags and framebuffer_blit keep their false defaults, so this probe passes by
  // its version alone and the ES 2.0 cases have to switch on what they need.
  MsaaProbe p;
  p.has_storage_function = p.has_blit_function = true;
  p.platform_id = "Orvane/19";
  p.has_renderer = true;
  p.renderer = "llvmpipe (LLVM 15.0.6, 256 bits)";
  p.major_version = 3;
  p.version = "OpenGL ES 3.2 Mesa";
  return p;
}

TEST(MsaaDecisionTest, Table) {
  const struct {
    const char* what;
    // A plain function pointer is enough because the lambdas in the table capture nothing; one
    // that captures would not convert.
    void (*change)(MsaaProbe*);
    bool expected;
  } cases[] = {
      {"capable ES 3", [](MsaaProbe*) {}, true},
      {"no storage function", [](MsaaProbe* p) { p->has_storage_function = false; }, false},
      {"no blit function", [](MsaaProbe* p) { p->has_blit_function = false; }, false},
      {"Orvane/16", [](MsaaProbe* p) { p->platform_id = "Orvane/16"; }, false},
      {"Orvane/14", [](MsaaProbe* p) { p->platform_id = "Orvane/14"; }, false},
      {"Pirna/NoMSAA", [](MsaaProbe* p) { p->platform_id = "Pirna/NoMSAA"; }, false},
      {"prefix of a listed id", [](MsaaProbe* p) { p->platform_id = "Orvane/1"; }, true},
      {"Mali-T628", [](MsaaProbe* p) { p->renderer = "Mali-T628"; }, false},
      {"Mali-T6 inside a name", [](MsaaProbe* p) { p->renderer = "ARM Mali-T604 MP4"; }, false},
      {"Mali-400", [](MsaaProbe* p) { p->renderer = "Mali-400 MP"; }, true},
      {"no renderer string",
       [](MsaaProbe* p) {
         // This flag is what makes DecideMsaa skip the GPU list; clearing the text only keeps the
         // probe consistent with it.
         p->has_renderer = false;
         p->renderer.clear();
       },
       true},
      {"ES 2.0 without extensions", [](MsaaProbe* p) { p->major_version = 2; }, false},
      {"ES 2.0, render-to-texture and blit",
       [](MsaaProbe* p) {
         p->major_version = 2;
         p->multisampled_render_to_texture = true;
         p->framebuffer_blit = true;
       },
       true},
      {"ES 2.0, framebuffer multisample and blit",
       [](MsaaProbe* p) {
         p->major_version = 2;
         p->framebuffer_multisample = true;
         p->framebuffer_blit = true;
       },
       true},
      // The resolve blits framebuffers: without that the screen would stay blank.
      {"ES 2.0, render-to-texture without blit",
       [](MsaaProbe* p) {
         p->major_version = 2;
         p->multisampled_render_to_texture = true;
       },
       false},
  };
  for (const auto& c : cases) {
    // Built anew for each case, so that no change carries over into the next one.
    MsaaProbe p = Capable();
    c.change(&p);
    // EXPECT lets the remaining cases run after a mismatch, and `what` names the one that failed.
    EXPECT_EQ(msaa::DecideMsaa(p), c.expected) << c.what;
  }
}

TEST(MsaaDecisionTest, SamplesAreCappedAtFour) {
  EXPECT_EQ(msaa::SampleCount(2), 2);
  EXPECT_EQ(msaa::SampleCount(4), 4);
  EXPECT_EQ(msaa::SampleCount(8), 4);
}

TEST(MsaaDecisionTest, IncompleteFramebufferMessages) {
  EXPECT_STREQ(msaa::FramebufferStatusMessage(GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT),
               "Incomplete attachment. (GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT)");
  EXPECT_STREQ(msaa::FramebufferStatusMessage(GL_FRAMEBUFFER_UNSUPPORTED),
               "Framebuffer object format is unsupported by the video hardware. "
               "(GL_FRAMEBUFFER_UNSUPPORTED)");
  EXPECT_STREQ(msaa::FramebufferStatusMessage(0x8D56),
               "Incomplete multisample buffer. (GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE)");
  // A status that no case of the switch lists gets the default text, so the result can be logged
  // for an unknown value too.
  EXPECT_STREQ(msaa::FramebufferStatusMessage(0x1234),
               "Some video driver error or programming error occurred. Framebuffer object "
               "status is invalid.");
}

TEST(OverlapTest, IdenticalDisjointPartialAndEmpty) {
  const rect a = rect::FromCorners({0, 0}, {10, 10});
  EXPECT_EQ(OverlapOf(a, a), 1.0f);
  EXPECT_EQ(OverlapOf(a, rect::FromCorners({20, 0}, {30, 10})), 0.0f);
  // The shared part runs from x = 5 to x = 10: 5 * 10 = 50 of the second window's 100, hence 0.5.
  EXPECT_FLOAT_EQ(OverlapOf(a, rect::FromCorners({5, 0}, {15, 10})), 0.5f);
  // Over the second's area: a small window inside a large one is covered whole.
  EXPECT_EQ(OverlapOf(a, rect::FromCorners({2, 2}, {4, 4})), 1.0f);
  // RenderTarget::WorldWindow returns rect() until a target has a camera; such a back window
  // counts as not covered.
  EXPECT_EQ(OverlapOf(a, rect()), 0.0f);
}

}  // namespace
}  // namespace quillora
