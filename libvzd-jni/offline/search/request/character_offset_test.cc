#include "offline/search/request/character_offset.h"

#include "gtest/gtest.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

TEST(ByteOffsetOfCharacterTest, StepsOverWholeCharactersAndStopsAtTheEnd) {
  const std::string two_wide = "\xE4\xB8\xAD\xE6\x96\x87";  // two 3-byte characters
  const struct {
    std::string text;
    uint32_t n;
    uint32_t offset;
  } cases[] = {
      {two_wide, 0, 0}, {two_wide, 1, 3}, {two_wide, 2, 6}, {two_wide, 5, 6},
      {"a\xC3\xA9z", 2, 3},             // one byte, then two
      {"\xF0\x9F\x98\x80" "b", 1, 4},   // a 4-byte character
      {"\xE4\xB8", 1, 1},               // cut off: each byte on its own
      {"\xE4\xB8", 2, 2},
      {"", 3, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ByteOffsetOfCharacter(c.text, c.n), c.offset) << c.n;
}

}  // namespace
}  // namespace search
}  // namespace carmo_vzd_offline
