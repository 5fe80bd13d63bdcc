#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "offline/search/index/block_trie.h"
#include "offline/search/index/testing/trie_files.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

// What FindNotedValue answers: the value, "<absent>", or the note's text
// when it differs from the value it was made from.
std::string NotedAnswer(const Trie& trie, const std::string& key) {
  std::shared_ptr<MemBlock> keep;
  StringPiece value;
  Trie::ValueNote* note = nullptr;
  if (!trie.FindNotedValue(key, &keep, &value, &note)) return "<absent>";
  const std::string text = value.ToString();
  if (note == nullptr) return text;
  const std::string& noted = *note->Get<std::string>([text] { return std::make_shared<const std::string>(text); });
  return noted == text ? text : "<note " + noted + ">";
}

// Several threads look keys up in one trie at once, each in its own order,
// while index blocks come to be held below their parents and leaves enter
// and leave the cache: every answer is the map's, for every key and for
// keys beside them. Block size 1 gives more index blocks than may be held.
TEST(BlockTrieThreadsTest, LookupsFromSeveralThreadsAnswerAsAMap) {
  const TrieEntries entries = MixedEntries(300);
  const std::map<std::string, std::string> map(entries.begin(), entries.end());
  const std::vector<std::string> probes = ProbeKeys(entries);
  constexpr int kThreads = 4;
  for (uint64_t block_size : {1, 64, 256}) {
    const std::string file = BuildBlockTrieFile(entries, block_size);
    for (size_t cache : {size_t{2}, size_t{5}, kBlockTrieDecodedBlocks}) {
      std::unique_ptr<BlockTrie> trie = BlockTrie::Create(MakeStringReader(file), cache);
      ASSERT_NE(nullptr, trie);
      ASSERT_GE(trie->levels(), 3u) << block_size;
      std::atomic<int> wrong{0};
      std::atomic<int> found{0};
      std::vector<std::thread> threads;
      for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
          for (size_t n = 0; n < 2 * probes.size(); ++n) {
            // Thread t walks the probes with its own stride from its own start.
            const std::string& probe = probes[(n * (2 * t + 1) + t * 97) % probes.size()];
            const auto it = map.find(probe);
            const std::string want = it == map.end() ? "<absent>" : it->second;
            found += it == map.end() ? 0 : 1;
            if ((n % 2 == 0 ? ValueAnswer(*trie, probe) : NotedAnswer(*trie, probe)) != want) ++wrong;
          }
        });
      }
      for (std::thread& thread : threads) thread.join();
      EXPECT_EQ(0, wrong.load()) << "block " << block_size << " cache " << cache;
      EXPECT_GT(found.load(), static_cast<int>(entries.size()));
    }
  }
}

}  // namespace
}  // namespace search
}  // namespace carmo_vzd_offline
