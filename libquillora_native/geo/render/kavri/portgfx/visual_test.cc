// Context visuals under Mesa's surfaceless EGL.
#include <EGL/egl.h>
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "geo/render/kavri/base/weakreferent.h"
#include "geo/render/kavri/portgfx/isextensionsupported.h"
#include "geo/render/kavri/portgfx/proc_lookup.h"
#include "geo/render/kavri/portgfx/visual.h"
#include "gl/egl_test_context.h"
#include "orvane/log_capture.h"

namespace kavri {
namespace portgfx {
namespace {

using base::ReferentPtr;
using base::WeakReferentRef;

// Runs each test with the fixture's context current and an empty log. The thread slot outlives a
// single test, so tests end with ForgetThreadVisual to keep a visual from reaching the next
// fixture's context.
class VisualTest : public orv_testing::GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    orvane_platform::SetLogEcho(false);
    // Drops records left from the set-up, since several tests check the exact log contents.
    orvane_platform::TakeLogRecords();
  }
  void TearDown() override {
    // Tests may end with no context or another one current.
    MakeFixtureCurrent();
    orvane_platform::SetLogEcho(true);
  }
  void MakeFixtureCurrent() {
    eglMakeCurrent(gl_.display(), gl_.surface(), gl_.surface(), gl_.context());
  }
  void ReleaseCurrent() {
    eglMakeCurrent(gl_.display(), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  }
  // Empties this thread's slot, releasing the visual it held.
  void ForgetThreadVisual() {
    ReleaseCurrent();
    // Without a current context the lookup stores null in the slot, which drops the slot's
    // reference.
    EXPECT_FALSE(Visual::CurrentForThread(false));
    MakeFixtureCurrent();
  }
};

TEST_F(VisualTest, WrapsTheCurrentContextOnFirstUse) {
  ReferentPtr<Visual> visual = Visual::CurrentForThread(false);
  ASSERT_TRUE(visual);
  EXPECT_NE(visual->id(), 0u);
  EXPECT_NE(visual->share_group_id(), 0u);
  EXPECT_EQ(visual->context_id(), reinterpret_cast<uintptr_t>(gl_.context()));
  EXPECT_FALSE(visual->OwnsContext());
  EXPECT_TRUE(visual->HasContext());
  EXPECT_TRUE(visual->IsContextCurrent());
  ASSERT_NE(visual->probe_shader(), 0u);
  EXPECT_TRUE(glIsShader(visual->probe_shader()));
  EXPECT_TRUE(visual->ProbeShaderIntact());
  visual->SwapSurfaceBuffers();  // a wrapping visual has no surface of its own
  EXPECT_EQ(Visual::CurrentForThread(false), visual);
  // The probe was made by the first call, so verification passes and the same visual comes back.
  EXPECT_EQ(Visual::CurrentForThread(true), visual);
  // Shows that the swap above did not reach EGL with a missing surface.
  EXPECT_EQ(eglGetError(), EGL_SUCCESS);
  ForgetThreadVisual();
}

TEST_F(VisualTest, SameVisualForOneContextAcrossThreads) {
  ReferentPtr<Visual> here = Visual::CurrentForThread(false);
  ASSERT_TRUE(here);
  const uint64_t id = here->id();
  here.Reset();  // only this thread's slot holds it now
  // A context can be current on only one thread at a time, so it is released here before the other
  // thread binds it.
  ReleaseCurrent();
  ReferentPtr<Visual> there;
  std::thread other([&] {
    // A failed assertion here leaves only the lambda; the check on the result after the join then
    // stops the test.
    ASSERT_TRUE(eglMakeCurrent(gl_.display(), gl_.surface(), gl_.surface(), gl_.context()));
    there = Visual::CurrentForThread(false);
    eglMakeCurrent(gl_.display(), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    EXPECT_FALSE(Visual::CurrentForThread(false));  // empties the other thread's slot
    eglReleaseThread();
  });
  // The join also makes the other thread's write to the shared pointer visible here.
  other.join();
  ASSERT_TRUE(there);
  // This thread's slot kept the visual alive throughout, so the other thread found it in the
  // registry instead of making a new one.
  EXPECT_EQ(there->id(), id);
  MakeFixtureCurrent();
  EXPECT_EQ(Visual::CurrentForThread(false), there);
  there.Reset();
  ForgetThreadVisual();
}

TEST_F(VisualTest, NoContextEmptiesTheSlotAndDropsTheVisual) {
  ReferentPtr<Visual> visual = Visual::CurrentForThread(false);
  ASSERT_TRUE(visual);
  const uint64_t id = visual->id();
  // Watches the visual without keeping it alive.
  WeakReferentRef<Visual> weak(visual);
  visual.Reset();
  ReleaseCurrent();
  EXPECT_FALSE(Visual::CurrentForThread(false));
  // The slot held the last reference, so emptying it destroyed the visual.
  EXPECT_FALSE(weak.Acquire());
  MakeFixtureCurrent();
  ReferentPtr<Visual> again = Visual::CurrentForThread(false);
  ASSERT_TRUE(again);
  // Ids only count up, so a larger one proves that this is a new visual for the same context.
  EXPECT_GT(again->id(), id);
  EXPECT_TRUE(orvane_platform::TakeLogRecords().empty());  // the old entry was erased
  again.Reset();
  ForgetThreadVisual();
}

TEST_F(VisualTest, AlternatingContextsMakeNewVisuals) {
  const EGLint attributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
  EGLContext second = eglCreateContext(gl_.display(), gl_.config(), EGL_NO_CONTEXT, attributes);
  ASSERT_NE(second, EGL_NO_CONTEXT);
  uint64_t last_id = 0;
  // The slot holds the only lasting reference, so each switch destroys the previous visual.
  // Starting from id n, round 0 gives n for the fixture's context, round 1 n+1 for the second, and
  // round 2 n+2 for the fixture's again.
  for (int round = 0; round < 4; ++round) {
    EGLContext context = round % 2 == 0 ? gl_.context() : second;
    ASSERT_TRUE(eglMakeCurrent(gl_.display(), gl_.surface(), gl_.surface(), context));
    ReferentPtr<Visual> visual = Visual::CurrentForThread(false);
    ASSERT_TRUE(visual);
    EXPECT_EQ(visual->context_id(), reinterpret_cast<uintptr_t>(context));
    EXPECT_GT(visual->id(), last_id);
    last_id = visual->id();
  }
  MakeFixtureCurrent();
  // The visual is dropped and the second context no longer current before that context is
  // destroyed.
  ForgetThreadVisual();
  eglDestroyContext(gl_.display(), second);
}

TEST_F(VisualTest, SharingContextJoinsTheShareGroup) {
  ReferentPtr<Visual> base_visual = Visual::CurrentForThread(false);
  ASSERT_TRUE(base_visual);
  // Made in the first context, to be looked for from the sharing one.
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);

  SurfaceSpec spec;
  spec.width = 8;
  spec.height = 8;
  spec.depth_bits = 16;
  ReferentPtr<Visual> shared = base_visual->CreateVisualSharingContext(spec);
  ASSERT_TRUE(shared) << "owning visual failed";
  EXPECT_TRUE(shared->OwnsContext());
  EXPECT_TRUE(shared->HasContext());
  EXPECT_NE(shared->id(), base_visual->id());
  EXPECT_EQ(shared->share_group_id(), base_visual->share_group_id());
  EXPECT_NE(shared->context_id(), base_visual->context_id());
  // Creating the sharing context leaves the fixture's context current.
  EXPECT_FALSE(shared->IsContextCurrent());

  ASSERT_TRUE(shared->BindOwnContext());
  EXPECT_TRUE(shared->IsContextCurrent());
  EXPECT_TRUE(glIsTexture(texture));  // objects are shared
  // The slot still held the first visual, so this result can only come from the entry made during
  // set-up.
  EXPECT_EQ(Visual::CurrentForThread(false), shared);  // found in the registry
  shared->SwapSurfaceBuffers();
  EXPECT_EQ(eglGetError(), EGL_SUCCESS);
  shared->UnbindContext();
  EXPECT_EQ(eglGetCurrentContext(), EGL_NO_CONTEXT);
  // Also takes the slot's reference away, so the later reset really destroys the visual.
  EXPECT_FALSE(Visual::CurrentForThread(false));

  // A second sharer gets another id in the same group.
  ReferentPtr<Visual> third = shared->CreateVisualSharingContext(spec);
  // No context is current at this point; sharing needs only the other visual's context handle.
  ASSERT_TRUE(third);
  EXPECT_EQ(third->share_group_id(), base_visual->share_group_id());
  EXPECT_GT(third->id(), shared->id());
  third.Reset();
  shared.Reset();  // destroys its context and surface
  // Deleting the texture needs a current context of the share group.
  MakeFixtureCurrent();
  glDeleteTextures(1, &texture);
  // Every context had an entry of its own, so no overwrite was logged.
  EXPECT_TRUE(orvane_platform::TakeLogRecords().empty());
  base_visual.Reset();
  ForgetThreadVisual();
}

TEST_F(VisualTest, VerifyReplacesAVisualWhoseProbeChanged) {
  ReferentPtr<Visual> old_visual = Visual::CurrentForThread(false);
  ASSERT_TRUE(old_visual);
  const uintptr_t context_id = old_visual->context_id();
  const char* other_text = "not the visual\n";
  // Stands in for a context whose shader name now belongs to something else.
  glShaderSource(old_visual->probe_shader(), 1, &other_text, nullptr);
  EXPECT_FALSE(old_visual->ProbeShaderIntact());
  EXPECT_EQ(Visual::CurrentForThread(false), old_visual);  // no verify: kept

  // The old visual is rejected twice, first from the slot and then from the registry where it is
  // still entered, and only then is a new one made.
  ReferentPtr<Visual> replacement = Visual::CurrentForThread(true);
  ASSERT_TRUE(replacement);
  EXPECT_NE(replacement, old_visual);
  // Verification zeroes the id, which detaches the old visual from the context and from its
  // registry entry.
  EXPECT_EQ(old_visual->context_id(), 0u);
  EXPECT_FALSE(old_visual->IsContextCurrent());
  EXPECT_EQ(replacement->context_id(), context_id);
  EXPECT_TRUE(replacement->ProbeShaderIntact());
  const auto records = orvane_platform::TakeLogRecords();
  // Registering the replacement found the old entry and logged once.
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].priority, 4);
  // The message follows a prefix that ends in "] ", so the comparison starts two characters after
  // that bracket.
  EXPECT_EQ(records[0].text.substr(records[0].text.find("] ") + 2),
            "Overwriting Visual for GL context ID " + std::to_string(context_id));

  // With its context id at 0, the destructor returns before it touches the registry.
  old_visual.Reset();  // leaves the replacement's entry in place
  const uint64_t id = replacement->id();
  replacement.Reset();
  ReferentPtr<Visual> found = Visual::CurrentForThread(false);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->id(), id);
  found.Reset();
  ForgetThreadVisual();
}

TEST_F(VisualTest, ExtensionsOfTheCurrentContext) {
  const std::string list = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  ASSERT_FALSE(list.empty());
  // The second entry, without its "GL_<VENDOR>_" part.
  const size_t start = list.find(' ') + 1;
  const size_t end = list.find(' ', start);
  const std::string entry = list.substr(start, end - start);
  // The search starts after "GL_": in "GL_OES_depth24" the next underscore is at 6, so the rest
  // from 7 is "depth24".
  const std::string bare = entry.substr(entry.find('_', 3) + 1);
  EXPECT_TRUE(IsExtensionSupported(bare)) << entry;
  EXPECT_FALSE(IsExtensionSupported("no_such_extension_anywhere"));
  EXPECT_FALSE(IsExtensionSupported(""));
  EXPECT_TRUE(orvane_platform::TakeLogRecords().empty());
  ForgetThreadVisual();
}

TEST_F(VisualTest, LibraryLookupFindsCoreFunctions) {
  ReferentPtr<Visual> visual = Visual::CurrentForThread(false);
  ASSERT_TRUE(visual);
  EXPECT_NE(visual->GetProcAddress("glCreateShader", kProcAddressPure), nullptr);
  // glGenVertexArrays came with OpenGL ES 3.0; with this flag alone it must stay unresolved, while
  // the ES 2.0 function above is found.
  EXPECT_EQ(visual->GetProcAddress("glGenVertexArrays", kProcAddressPure), nullptr);
  visual.Reset();
  ForgetThreadVisual();
}

}  // namespace
}  // namespace portgfx
}  // namespace kavri
