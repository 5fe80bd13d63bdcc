#include "offline/paint/sparse_tile_group.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "offline/paint/proto/paint_protos.sx.h"

namespace carmo_vzd_offline {
namespace paint {
namespace {

TEST(SparseTileGroupTest, SerializesAsTheTileGroupOfTheSameTiles) {
  const std::string big(300, 'q');
  struct Case {
    const char* what;
    std::vector<std::string> tiles;
    bool last;
    int32_t index;
  } cases[] = {
      {"no tiles", {}, false, -1},
      {"no tiles, last, indexed", {}, true, 7},
      {"payloads only", {"a", "bc", big}, false, -1},
      {"empties first", {"", "", "a"}, true, -1},
      {"empties between and after", {"a", "", "", "", "b", "", big, ""}, false, 3},
      {"all empty", std::vector<std::string>(700, ""), true, 0},
      {"long run inside", {}, false, 1 << 20},
  };
  cases[6].tiles.push_back("x");
  cases[6].tiles.resize(1000);
  cases[6].tiles.push_back("y");
  for (const Case& c : cases) {
    TileGroup expected;
    SparseTileGroup sparse;
    for (const std::string& t : c.tiles) {
      expected.add_tiles(t);
      sparse.Add(t);
    }
    if (c.last) expected.set_last_group(true);
    if (c.index >= 0) expected.set_group_index(c.index);
    EXPECT_EQ(sparse.size(), static_cast<int32_t>(c.tiles.size())) << c.what;
    std::string out = "prefix";
    sparse.TakeSerialized(c.last, c.index, &out);
    EXPECT_EQ(out, "prefix" + expected.SerializeAsString()) << c.what;
    EXPECT_EQ(sparse.size(), 0) << c.what;
  }
}

TEST(SparseTileGroupTest, EmptyPayloadsCostNoEntries) {
  SparseTileGroup group;
  group.AddEmpty(1 << 22);
  group.Add("");
  group.Add("data");
  group.AddEmpty(5);
  EXPECT_EQ(group.size(), (1 << 22) + 7);
  EXPECT_EQ(group.PayloadCount(), 1u);
  EXPECT_FALSE(group.AllPayloadsEmpty());
  SparseTileGroup other;
  other.Swap(&group);
  EXPECT_EQ(group.size(), 0);
  EXPECT_TRUE(group.AllPayloadsEmpty());
  EXPECT_EQ(other.size(), (1 << 22) + 7);
}

}  // namespace
}  // namespace paint
}  // namespace carmo_vzd_offline
