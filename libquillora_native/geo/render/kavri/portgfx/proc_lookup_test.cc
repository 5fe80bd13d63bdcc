/*
 * Runs the lookup against a fake loader that records each question, so the order of candidates,
 * the single opening and the log lines can be compared exactly. The fixture points a global at its
 * own loader, since the system's plain function pointers carry no context. Further tests feed
 * configuration text to the tag parser, record which library names are tried, and check the path
 * setting.
 */
#include "geo/render/kavri/portgfx/proc_lookup.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "orvane/log_capture.h"

namespace kavri {
namespace portgfx {
namespace {

// A fake loader: which names eglGetProcAddress and the library know, and
// every question asked.
struct FakeLoader {
  std::set<std::string> egl_names;
  std::set<std::string> library_names;
  std::vector<std::string> asked;  // "egl:<name>" or "lib:<name>"
  int opens = 0;
};
// Set only while a fixture test runs; the fake functions dereference it without a check.
FakeLoader* g_loader = nullptr;
// Only the addresses of these variables matter: they tell whether an answer came from EGL or from
// the library.
char g_egl_answer;
char g_library_answer;
char g_library_handle;

void* FakeEgl(const char* name) {
  g_loader->asked.push_back(std::string("egl:") + name);
  return g_loader->egl_names.count(name) ? &g_egl_answer : nullptr;
}
void* FakeSymbol(void* library, const char* name) {
  // Shows that the handle returned by the opening is the one passed to symbol lookups.
  EXPECT_EQ(library, &g_library_handle);
  g_loader->asked.push_back(std::string("lib:") + name);
  return g_loader->library_names.count(name) ? &g_library_answer : nullptr;
}
void* FakeOpen() {
  ++g_loader->opens;
  return &g_library_handle;
}
const ProcLookupSystem kFake = {&FakeEgl, &FakeSymbol, &FakeOpen};

// Empties the captured log as it reads, so a second call returns only newer lines. Each line
// becomes the priority, a space and the text after the source position: 4 for info, 5 for a
// warning.
std::vector<std::string> LoggedLines() {
  std::vector<std::string> lines;
  for (const auto& record : orvane_platform::TakeLogRecords()) {
    lines.push_back(std::to_string(record.priority) + " " +
                    record.text.substr(record.text.find("] ") + 2));
  }
  return lines;
}

class ProcLookupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_loader = &loader_;
    orvane_platform::SetLogEcho(false);
    // Discards records left by earlier tests.
    orvane_platform::TakeLogRecords();
  }
  void TearDown() override {
    orvane_platform::SetLogEcho(true);
    g_loader = nullptr;
  }
  void* Look(const char* name, uint32_t flags) {
    return LookUpProcAddress(name, flags, kFake, &state_);
  }
  FakeLoader loader_;
  // GoogleTest builds a new fixture for each test, so the once flag starts unset and each test can
  // see the opening and its warning anew.
  ProcLookupState state_;
};

const char kDeprecation[] =
    "5 Non-pure loading is deprecated on Orvane.  To enable pure loading, pass kProcAddressPure "
    "to GetProcAddress.";

TEST_F(ProcLookupTest, PureLoadingTriesTheSuffixesInOrder) {
  loader_.egl_names = {"glRenderbufferStorageMultisampleEXT", "glRenderbufferStorageMultisampleNV"};
  // Both the EXT and NV variants exist, but EXT is earlier in the series, so the search stops at
  // the fifth candidate and NV is never asked.
  EXPECT_EQ(Look("glRenderbufferStorageMultisample", kProcAddressPure), &g_egl_answer);
  EXPECT_EQ(loader_.asked, (std::vector<std::string>{
                               "egl:glRenderbufferStorageMultisample",
                               "egl:glRenderbufferStorageMultisampleOES",
                               "egl:glRenderbufferStorageMultisampleAPPLE",
                               "egl:glRenderbufferStorageMultisampleARB",
                               "egl:glRenderbufferStorageMultisampleEXT"}));
  EXPECT_EQ(loader_.opens, 0);  // pure loading opens nothing
  EXPECT_TRUE(LoggedLines().empty());
  loader_.asked.clear();
  EXPECT_EQ(Look("glNothing", kProcAddressPure), nullptr);
  // One question for each suffix, the empty one included.
  EXPECT_EQ(loader_.asked.size(), 7u);
  EXPECT_EQ(loader_.asked.back(), "egl:glNothingNV");
  EXPECT_TRUE(LoggedLines().empty());
}

TEST_F(ProcLookupTest, DisabledNamesAreNeverResolved) {
  loader_.egl_names = {"glBindVertexArray", "glBindVertexArrayOES"};
  loader_.library_names = loader_.egl_names;
  // Covers both flags in every combination. The first pass, with 0, also logs the deprecation
  // warning, which is why only the last line is compared.
  for (uint32_t flags : {0u, 1u, 2u, 3u}) {
    EXPECT_EQ(Look("glGenVertexArrays", flags), nullptr) << flags;
    const std::vector<std::string> lines = LoggedLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "4 disabling \"glGenVertexArrays\" for this EGL implementation");
  }
  loader_.asked.clear();
  // The disabled names are compared whole, so the caller can still ask for the OES variant
  // directly; it resolves at the first candidate.
  EXPECT_EQ(Look("glBindVertexArrayOES", kProcAddressPure), &g_egl_answer);
  EXPECT_EQ(loader_.asked, std::vector<std::string>{"egl:glBindVertexArrayOES"});
}

TEST_F(ProcLookupTest, DeprecationWarningAndOpeningHappenOnce) {
  loader_.library_names = {"glFoo"};
  loader_.egl_names = {"glFoo"};
  EXPECT_EQ(Look("glFoo", kProcAddressPure), &g_egl_answer);
  EXPECT_EQ(loader_.opens, 0);
  // The first non-pure lookup opens the library, and with this flag the library's own symbol is
  // returned.
  EXPECT_EQ(Look("glFoo", kProcAddressLibrarySymbol), &g_library_answer);
  EXPECT_EQ(Look("glFoo", 0), &g_egl_answer);  // the library has it; EGL's answer stands
  EXPECT_EQ(loader_.opens, 1);
  EXPECT_EQ(LoggedLines(), std::vector<std::string>{kDeprecation});
}

TEST_F(ProcLookupTest, DebugMarkersAreAlwaysLoadedNonPure) {
  loader_.library_names = {"glPushGroupMarkerEXT"};
  // The pure flag is overridden while the library flag stays in force. The library lacks the first
  // four candidates, and the fifth, with EXT, gives its address.
  EXPECT_EQ(Look("glPushGroupMarker", kProcAddressPure | kProcAddressLibrarySymbol),
            &g_library_answer);
  EXPECT_EQ(Look("glPushGroupMarker", kProcAddressPure | kProcAddressLibrarySymbol),
            &g_library_answer);
  const std::string forcing = "4 Forcing non-pure loading for EXT_debug_label functions.";
  // The forcing line appears at each call, but the deprecation only after the first one, because
  // it belongs to the one-time opening.
  EXPECT_EQ(LoggedLines(), (std::vector<std::string>{forcing, kDeprecation, forcing}));
  EXPECT_EQ(loader_.asked.front(), "lib:glPushGroupMarker");
}

TEST_F(ProcLookupTest, EglNamesMissingFromTheLibrary) {
  loader_.egl_names = {"eglCreateSyncKHR"};
  // The library knows no candidate, yet the "egl" prefix lets each go on to EGL, which answers the
  // sixth, with KHR.
  EXPECT_EQ(Look("eglCreateSync", 0), &g_egl_answer);
  // With this flag EGL is not asked, so the library's null stands for every candidate.
  EXPECT_EQ(Look("eglCreateSync", kProcAddressLibrarySymbol), nullptr);
  // A gl name the library lacks never reaches eglGetProcAddress.
  loader_.egl_names = {"glBar"};
  loader_.asked.clear();
  EXPECT_EQ(Look("glBar", 0), nullptr);
  for (const std::string& q : loader_.asked) EXPECT_EQ(q.substr(0, 4), "lib:") << q;
}

TEST(EglConfigTest, TaggedLibraryName) {
  const std::string long_line = std::string(300, ' ') + "0 1 late";
  struct Row {
    std::string text;
    std::string expected;
  };
  const Row rows[] = {
      {"0 0 orvane\n0 1 gpu\n", "libGLESv2_gpu.so"},
      {"0 0 orvane\n", ""},
      {"0 0 orvane", ""},
      {"x y gpu\n0 1 second\n", "libGLESv2_second.so"},
      {"0 1 first\n0 1 second\n", "libGLESv2_first.so"},
      {"0 1 last", "libGLESv2_last.so"},  // no final newline
      {"  0\t1   spaced  extra\n", "libGLESv2_spaced.so"},
      {"0 1\n", ""},
      {"", ""},
      {"\n\n", ""},
      {"0 1 ../../tmp/evil\n0 1 ok_1\n", "libGLESv2_ok_1.so"},  // unsafe tags are skipped
      {"0 1 a/b\n", ""},
      {"0 1 gpu;x\n", ""},
      // Read in pieces of 255: the first piece is blank, the rest a line of its own.
      {long_line + "\n", "libGLESv2_late.so"},
  };
  for (const Row& r : rows) {
    std::istringstream in(r.text);
    // Each row gets a fresh stream, as the parser may leave one at its end or stop after the first
    // qualifying line.
    EXPECT_EQ(TaggedGlesLibraryName(in), r.expected) << r.text;
  }
}

// The opener is a plain function pointer, so the names it may open and those it was asked for are
// kept in globals.
std::vector<std::string> g_opened;
std::set<std::string> g_openable;
void* RecordingOpen(const char* name) {
  g_opened.push_back(name);
  return g_openable.count(name) ? &g_library_handle : nullptr;
}

TEST(EglConfigTest, FallsBackToTheDefaultLibraries) {
  const std::string path = ::testing::TempDir() + "/egl.cfg";
  std::FILE* f = std::fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr);
  // Two lines qualify, but only the first is used: when the gpu library does not open, the
  // defaults follow and "other" is never tried.
  std::fputs("0 0 orvane\n0 1 gpu\n0 1 other\n", f);
  std::fclose(f);
  struct Row {
    std::string path;
    std::set<std::string> openable;
    std::vector<std::string> opened;
    bool found;
  };
  const Row rows[] = {
      {path, {"libGLESv2_gpu.so"}, {"libGLESv2_gpu.so"}, true},
      {path, {"libGLESv2.so"}, {"libGLESv2_gpu.so", "libGLESv2_orvane.so", "libGLESv2.so"}, true},
      {path + ".missing", {"libGLESv2_orvane.so"}, {"libGLESv2_orvane.so"}, true},
      {path + ".missing", {}, {"libGLESv2_orvane.so", "libGLESv2.so"}, false},
  };
  for (const Row& r : rows) {
    // Emptied for each row because the opener only appends.
    g_opened.clear();
    g_openable = r.openable;
    EXPECT_EQ(OpenGlesLibrary(r.path, &RecordingOpen) != nullptr, r.found);
    // Compares the order as well as the names; the first row also shows that nothing more is tried
    // after a success.
    EXPECT_EQ(g_opened, r.opened);
  }
  std::remove(path.c_str());
}

TEST(EglConfigTest, PathIsASetting) {
  // Expects the default, so a test that changes the path earlier in the same process must put it
  // back.
  EXPECT_EQ(GetEglConfigPath(), "/system/lib/egl/egl.cfg");
  SetEglConfigPath("/vendor/etc/egl.cfg");
  EXPECT_EQ(GetEglConfigPath(), "/vendor/etc/egl.cfg");
  // Restores the process-wide path for tests that run later.
  SetEglConfigPath("/system/lib/egl/egl.cfg");
}

}  // namespace
}  // namespace portgfx
}  // namespace kavri
