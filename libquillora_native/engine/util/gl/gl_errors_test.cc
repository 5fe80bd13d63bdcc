/*
 * Raises real GL errors in a test context and compares the reported text and the error state left
 * behind. The fixture installs an exit hook that moves the log records into a global list, so a
 * report can be read back as soon as the check returns. Each test starts with no GL error pending,
 * an empty list and a drained log.
 */
#include "engine/util/gl/gl_errors.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/util/dbg/errors.h"
#include "gl/egl_test_context.h"
#include "orvane/log_capture.h"

namespace quillora {
namespace {

std::vector<std::string> g_reports;

void RecordingHook() {
  // Taking the records also empties the log, so a second failure in the same test adds only its
  // own text.
  for (const auto& record : orvane_platform::TakeLogRecords()) g_reports.push_back(record.text);
}

class GLErrorsTest : public orv_testing::GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    // One call may clear only one flag, so this repeats until none is left.
    while (glGetError() != GL_NO_ERROR) {
    }
    g_reports.clear();
    previous_ = SetExitHook(&RecordingHook);
    orvane_platform::SetLogEcho(false);
    orvane_platform::TakeLogRecords();
  }
  void TearDown() override {
    orvane_platform::SetLogEcho(true);
    SetExitHook(previous_);
  }
  ExitHook previous_ = nullptr;
};

// This prefix names the place that writes the report; the location of the failed check follows in
// the message itself.
const char kSite[] = "[engine/util/dbg/errors_internal:13] ";

TEST_F(GLErrorsTest, ReportsTheCodeInHexWithTheLocation) {
  glEnable(0x7fff);  // GL_INVALID_ENUM
  GLExpectNoError("void quillora::QEngine::draw(double)", "/src/engine/public/qengine.cc", 88);
  ASSERT_EQ(g_reports.size(), 1u);
  EXPECT_EQ(g_reports[0], std::string(kSite) +
                              "gl error 0x500 in void quillora::QEngine::draw(double) at "
                              "qengine.cc:88");
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GLErrorsTest, NoErrorReportsNothing) {
  GLExpectNoError("f()", "a/b.cc", 1);
  GLExpect(true, "f()", "a/b.cc", 2);
  EXPECT_TRUE(g_reports.empty());
}

TEST_F(GLErrorsTest, TrueConditionStillTakesOnePendingError) {
  glEnable(0x7fff);
  GLExpect(true, "f()", "a/b.cc", 3);
  EXPECT_TRUE(g_reports.empty());
  // The flag raised above is gone although nothing was reported.
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GLErrorsTest, FalseConditionWithoutErrorShowsZero) {
  GLExpect(false, "int g(int)", "shader.cc", 12);
  ASSERT_EQ(g_reports.size(), 1u);
  EXPECT_EQ(g_reports[0], std::string(kSite) + "gl error 0x0 in int g(int) at shader.cc:12");
}

TEST_F(GLErrorsTest, FileNameIsTheLastPathComponent) {
  // Both slash styles and a bare name must shorten to the same text.
  const char* paths[] = {"a/b/render_target.cc", "a\\b\\render_target.cc", "render_target.cc"};
  for (const char* path : paths) {
    g_reports.clear();
    GLExpect(false, "f()", path, 5);
    ASSERT_EQ(g_reports.size(), 1u);
    EXPECT_EQ(g_reports[0], std::string(kSite) + "gl error 0x0 in f() at render_target.cc:5") << path;
  }
}

// Mesa keeps a single error flag, so each check here sees at most one error;
// every check reads exactly one.
TEST_F(GLErrorsTest, EachCheckReadsOneError) {
  glEnable(0x7fff);  // GL_INVALID_ENUM
  // The macro takes its line number where it is used, so it must stay directly below this line.
  const int line = __LINE__ + 1;
  QN_GL_EXPECT_NO_ERROR();
  glLineWidth(-1.0f);  // GL_INVALID_VALUE
  QN_GL_EXPECT_NO_ERROR();
  // The check before already took the second error, so this one finds nothing and the count stays
  // at 2.
  QN_GL_EXPECT_NO_ERROR();
  ASSERT_EQ(g_reports.size(), 2u);
  EXPECT_NE(g_reports[0].find("gl error 0x500 in virtual void "), std::string::npos) << g_reports[0];
  EXPECT_NE(g_reports[0].find(" at gl_errors_test.cc:" + std::to_string(line)), std::string::npos);
  EXPECT_NE(g_reports[1].find("gl error 0x501 in "), std::string::npos) << g_reports[1];
}

}  // namespace
}  // namespace quillora
