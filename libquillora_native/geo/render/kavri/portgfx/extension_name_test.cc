/*
 * Checks the matching of extension names as a table of name, list and expected answer, then the
 * answer given on a thread without a GL context. The table needs no context because the matcher
 * works on plain strings; the second test captures the platform log to check the warning.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "geo/render/kavri/portgfx/isextensionsupported.h"
#include "orvane/log_capture.h"

namespace kavri {
namespace portgfx {
namespace {

TEST(MatchesExtensionNameTest, Table) {
  struct Row {
    const char* name;
    const char* list;
    bool match;
  };
  const Row rows[] = {
      {"rgb8_rgba8", "GL_OES_rgb8_rgba8 GL_EXT_foo", true},
      {"rgb8", "GL_OES_rgb8_rgba8 GL_EXT_foo", false},
      {"framebuffer_multisample", "GL_EXT_framebuffer_multisample", true},
      {"framebuffer_multisample", "GL_X GL_APPLE_framebuffer_multisample GL_Y", true},
      {"framebuffer_multisample", "GL_NV_framebuffer_multisample_coverage", false},
      {"framebuffer_multisample",
       "GL_NV_framebuffer_multisample_coverage GL_EXT_framebuffer_multisample", true},
      {"rgb8_rgba8", "rgb8_rgba8 GL_EXT_foo", false},  // index 0 is never searched
      {"rgb8_rgba8", "GL_EXT_foo rgb8_rgba8", true},   // empty prefix passes
      {"foo", "GL_EXT_xfoo", false},                   // lower-case letter in the prefix
      {"foo", "GL_EXT_xfoo GL_EXT_foo", true},
      {"foo", "GL_EXT_foo ", true},
      {"", "GL_EXT_foo", false},
      {"foo", "", false},
  };
  // For example "rgb8" is found at index 7 of the first list and its prefix "GL_OES_" passes, but
  // index 11 holds "_" instead of a space, so the row expects false.
  for (const Row& r : rows) EXPECT_EQ(MatchesExtensionName(r.name, r.list), r.match) << r.name << " / " << r.list;
}

TEST(IsExtensionSupportedTest, NoContextAnswersFalseWithAWarning) {
  orvane_platform::SetLogEcho(false);
  orvane_platform::TakeLogRecords();
  bool supported = true;
  // A new thread has no current visual of its own, and joining it makes `supported` ready to read.
  std::thread([&] { supported = IsExtensionSupported("rgb8_rgba8"); }).join();
  EXPECT_FALSE(supported);
  const auto records = orvane_platform::TakeLogRecords();
  orvane_platform::SetLogEcho(true);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].priority, 5);
  // Cuts off the bracketed source position, so the test does not depend on a line number.
  EXPECT_EQ(records[0].text.substr(records[0].text.find("] ") + 2),
            "IsExtensionSupported(rgb8_rgba8) returning false because there is no OpenGL context.");
}

}  // namespace
}  // namespace portgfx
}  // namespace kavri
