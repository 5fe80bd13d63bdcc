/*
 * Checks the choice of GLSL dialect, the lookup of built-in shader texts, and that shaders either
 * build on the test driver or end the process. The dialect and lookup tests need no GL context;
 * the ShaderLoaderTest cases get one from their fixture. ReportCapture collects the log, so a test
 * can demand one exact line or silence.
 */
#include "engine/rendering/baseGL/gles_shader_loader.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <string>

#include "engine/rendering/gl_managers/shader_manager.h"
#include "engine/rendering/shaders/shader_sources.h"
#include "engine/util/dbg/errors.h"
#include "engine/util/dbg/testing/report_capture.h"
#include "gl/egl_test_context.h"

namespace quillora {
namespace {

using testing::ReportCapture;

TEST(GlslDialectTest, VersionTextDecidesTheDialect) {
  // The last row has the right words in lower case: the search is case-sensitive, so it counts as
  // desktop.
  const struct {
    const char* version;
    bool es;
  } cases[] = {{"OpenGL ES GLSL ES 3.20", true},
               {"OpenGL ES GLSL ES 1.0.16", true},
               {"ES GLSL 1.00", true},
               {"1.20 NVIDIA via Cg compiler", false},
               {"4.60", false},
               {"GLSL E", false},  // shorter than 7
               {"glsl es 1.00", false}};
  for (const auto& c : cases) EXPECT_EQ(gles::IsGlslEsVersion(c.version), c.es) << c.version;
  ReportCapture capture;
  EXPECT_TRUE(gles::IsGlslEsVersion(nullptr));
  const auto lines = capture.TakeLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, "Could not read GL_SHADING_LANGUAGE_VERSION");
  EXPECT_EQ(std::string(gles::kDesktopPrefix),
            "#version 120\n#define mediump\n#define lowp\n#define highp\n#define precision\n");
}

TEST(ShaderSourcesTest, LookupByExactName) {
  ReportCapture capture;
  const std::string text = LookupShaderSource("MeshShaders/Passthrough.frag");
  EXPECT_NE(text.find("gl_FragColor"), std::string::npos);
  // Two names may share one text: Packed.frag gives the same source as Passthrough.frag.
  EXPECT_EQ(LookupShaderSource("MeshShaders/Packed.frag"), text);
  EXPECT_TRUE(capture.TakeLines().empty());
  // Only the case of one letter differs from the name found above, which is enough to miss. A miss
  // is logged as an error and does not end the process.
  EXPECT_EQ(LookupShaderSource("MeshShaders/passthrough.frag"), "");
  const auto lines = capture.TakeLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].priority, ReportCapture::kError);
  EXPECT_EQ(lines[0].text, "Lookup of MeshShaders/passthrough.frag failed.");
}

// The GL driver runs threads: death tests re-run the binary instead of forking.
class ShaderLoaderTest : public orv_testing::GlTest {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    GlTest::SetUp();
  }
};

// Every pair of built-in files, the ones no shader class loads included.
TEST_F(ShaderLoaderTest, EveryBuiltInPairBuilds) {
  const char* pairs[][2] = {
      {"MeshShaders/VertColored.vert", "MeshShaders/Packed.frag"},
      {"MeshShaders/VertTexturedColored.vert", "MeshShaders/VertA8TexturedColored.frag"},
      {"TextureShaders/FXAA.vert", "TextureShaders/Textured.frag"},
      {"TextureShaders/Textured.vert", "TextureShaders/TexturedBurn.frag"},
  };
  ReportCapture capture;
  ShaderManager manager;
  for (const auto& p : pairs) {
    // A pair that fails to build ends the whole test process here, before the expectation below
    // can report it.
    const GLuint program = manager.GetProgram(p[0], p[1]);
    EXPECT_TRUE(glIsProgram(program)) << p[0] << " " << p[1];
  }
  // Four different pairs give four programs.
  EXPECT_EQ(manager.program_count(), 4u);
  EXPECT_EQ(capture.TakeReports(), 0);
  size_t files = 0;
  // The table ends at the entry whose name is null. Adding or removing a built-in file means
  // changing the count expected below.
  for (const ShaderSourceEntry* e = kShaderSources; e->name != nullptr; ++e) ++files;
  EXPECT_EQ(files, 30u);
}

TEST_F(ShaderLoaderTest, CompilationFailureExits) {
  // The block runs in a child process, so its fatal exit leaves the test run alive. The child must
  // exit with status 1 and its error output must match the pattern, where ".+" demands a log text
  // from the driver.
  EXPECT_EXIT(
      {
        SetExitHook([] {});
        gles::BuildShader("Broken.vert", "void main() { nonsense; }", GL_VERTEX_SHADER);
      },
      ::testing::ExitedWithCode(1), "compilation of Broken.vert failed: .+ in .*BuildShader");
  // A missing file compiles as the empty text, which fails.
  EXPECT_EXIT(
      {
        SetExitHook([] {});
        ShaderManager manager;
        manager.GetProgram("MeshShaders/Missing.vert", "MeshShaders/Passthrough.frag");
      },
      ::testing::ExitedWithCode(1), "compilation of MeshShaders/Missing.vert failed");
}

TEST_F(ShaderLoaderTest, LinkFailureExits) {
  // The varying's types differ between the stages.
  const char vert[] = "varying highp vec2 v; void main() { v = vec2(1.0); gl_Position = vec4(0.0); }";
  // Each stage is valid by itself, so both compile and the mismatch of vec2 and vec3 comes up only
  // at the link.
  const char frag[] = "precision mediump float; varying vec3 v; void main() { gl_FragColor = vec4(v, 1.0); }";
  // The 0x0 in the pattern shows that the driver reports this through the link status without
  // raising a GL error.
  EXPECT_EXIT(
      {
        SetExitHook([] {});
        gles::BuildProgram("A.vert", vert, "B.frag", frag);
      },
      ::testing::ExitedWithCode(1), "while linking A.vert/B.frag, error 0x0: .+");
}

}  // namespace
}  // namespace quillora
