#include "ovra/strings/path.h"

#include "gtest/gtest.h"

namespace {

TEST(PathTest, JoinPath) {
  const struct {
    StringPiece a, b;
    const char* joined;
    const char* joined_allow_absolute;
  } kCases[] = {
      {"a/", "/b", "a/b", "/b"},
      {"a", "b", "a/b", "a/b"},
      {"", "b", "b", "b"},
      {"a", "", "a", "a"},
      {"/x", "y", "/x/y", "/x/y"},
      {"a", "/b", "a/b", "/b"},
      {"a/", "b", "a/b", "a/b"},
      {"a//", "//b", "a///b", "//b"},
      {"", "", "", ""},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(c.joined, JoinPath(c.a, c.b)) << c.a << " + " << c.b;
    EXPECT_EQ(c.joined_allow_absolute, JoinPathAllowAbsolute(c.a, c.b)) << c.a << " + " << c.b;
  }
  const StringPiece three[] = {"/r", "", "s/", "/t"};
  EXPECT_EQ("/r/s/t", JoinPath(three, 4));
  EXPECT_EQ("/t", JoinPathAllowAbsolute(three, 4));
}

TEST(PathTest, SplitPath) {
  const struct {
    const char* path;
    const char* dir;
    const char* base;
  } kCases[] = {
      {"/file", "/", "file"}, {"file", "", "file"}, {"a/b/c", "a/b", "c"},
      {"a/", "a", ""},        {"/", "/", ""},       {"", "", ""},
  };
  for (const auto& c : kCases) {
    auto parts = SplitPath(c.path);
    EXPECT_EQ(c.dir, parts.first.ToString()) << c.path;
    EXPECT_EQ(c.base, parts.second.ToString()) << c.path;
    EXPECT_EQ(c.dir, PathDirname(c.path).ToString()) << c.path;
  }
  EXPECT_TRUE(IsAbsolutePath("/a"));
  EXPECT_FALSE(IsAbsolutePath("a/"));
  EXPECT_FALSE(IsAbsolutePath(""));
}

TEST(PathTest, CleanPath) {
  const struct {
    const char* path;
    const char* clean;
  } kCases[] = {
      {"a/./b/../c/", "a/c"},
      {"../../x", "../../x"},
      {"/../x", "/x"},
      {"", "."},
      {".", "."},
      {"./", "."},
      {"/", "/"},
      {"//", "/"},
      {"///a//b///", "/a/b"},
      {"a/..", "."},
      {"a/../..", ".."},
      {"a/../../b", "../b"},
      {"../a/../..", "../.."},
      {"/a/b/../../..", "/"},
      {"a/b/c/../../d", "a/d"},
      {"..", ".."},
      {"...", "..."},
      {"a/.b/..c", "a/.b/..c"},
  };
  for (const auto& c : kCases) EXPECT_EQ(c.clean, CleanPath(c.path)) << '"' << c.path << '"';
}

TEST(PathTest, AsciiCase) {
  std::string s = "MiXeD-\xc4\xe4 9";
  AsciiToLowerInPlace(&s);
  EXPECT_EQ("mixed-\xc4\xe4 9", s);
  AsciiToUpperInPlace(&s);
  EXPECT_EQ("MIXED-\xc4\xe4 9", s);
  EXPECT_EQ(0, CaseInsensitivePieceCompare("AbC", "aBc"));
  EXPECT_EQ(-1, CaseInsensitivePieceCompare("ab", "ABC"));
  EXPECT_EQ(1, CaseInsensitivePieceCompare("abc", "AB"));
  EXPECT_EQ(-1, CaseInsensitivePieceCompare("abc", "ABD"));
}

}  // namespace
