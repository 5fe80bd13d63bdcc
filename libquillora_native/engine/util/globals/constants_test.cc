/*
 * Pins the engine constants to exact values and checks which platform ids and renderer strings are
 * refused multisampling. The two matchers differ: a platform id must equal an entry as a whole,
 * while the GPU expression may match anywhere in the string. The row tables therefore hold near
 * misses for each kind.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/util/globals/constants.h"
#include "engine/util/globals/msaa_blocklist.h"

namespace quillora {
namespace {

TEST(EngineConstantsTest, Values) {
  EXPECT_EQ(kInvalidUuid, "");
  static_assert(sizeof(ElementId) == 4, "element ids are 32-bit");
  EXPECT_EQ(kInvalidElementId.value(), 0u);
  EXPECT_EQ(kInvalidElementId.ToString(), "0");
  EXPECT_EQ(kSelectionBlue.r, 0.259f);
  EXPECT_EQ(kSelectionBlue.g, 0.522f);
  EXPECT_EQ(kSelectionBlue.b, 0.957f);
  EXPECT_EQ(kSelectionBlue.a, 1.0f);
  EXPECT_EQ(kSelectionLightBlue.r, 0.631f);
  EXPECT_EQ(kSelectionLightBlue.g, 0.761f);
  EXPECT_EQ(kSelectionLightBlue.b, 0.98f);
  EXPECT_EQ(kSelectionLightBlue.a, 1.0f);
}

TEST(MsaaBlocklistTest, ListsAsBuiltAtLoad) {
  const std::vector<std::string> platforms = {"Orvane/14", "Orvane/15", "Orvane/16",
                                              "Orvane/17", "Orvane/18", "Pirna/NoMSAA"};
  EXPECT_EQ(kMsaaPlatformBlacklist, platforms);
  // Building the list in one go from its six entries leaves no spare room, which growing it step
  // by step could.
  EXPECT_EQ(kMsaaPlatformBlacklist.capacity(), 6u);
  EXPECT_EQ(kMsaaGpuBlacklist.size(), 1u);
}

TEST(MsaaBlocklistTest, PlatformIdsMatchWholeAndCaseSensitively) {
  struct Row {
    const char* id;
    bool blocked;
  };
  // The added space, the leading X and the shortened number would slip through a substring or
  // prefix comparison.
  const Row rows[] = {
      {"Orvane/14", true},  {"Orvane/18", true},   {"Pirna/NoMSAA", true}, {"Orvane/19", false},
      {"orvane/18", false}, {"Orvane/18 ", false}, {"Orvane/1", false},    {"", false},
      {"XOrvane/18", false},
  };
  for (const Row& r : rows) EXPECT_EQ(IsMsaaBlockedPlatform(r.id), r.blocked) << "'" << r.id << "'";
}

TEST(MsaaBlocklistTest, GpuExpressionIsSearchedAnywhereInTheRenderer) {
  struct Row {
    const char* renderer;
    bool blocked;
  };
  // Each dot needs one character of any kind: Mali-T60 has one too few after Mali-T6, while
  // Mali-T6xy has two and matches.
  const Row rows[] = {
      {"Mali-T628", true},       {"ARM Mali-T604 GPU", true}, {"Mali-T6xy", true},
      {"Mali-T6", false},        {"Mali-T60", false},         {"Mali-T760", false},
      {"mali-t628", false},      {"llvmpipe (LLVM 15.0.6, 256 bits)", false}, {"", false},
  };
  for (const Row& r : rows) EXPECT_EQ(IsMsaaBlockedGpu(r.renderer), r.blocked) << r.renderer;
}

}  // namespace
}  // namespace quillora
