/*
 * Checks the chain over in-memory VectorSequence parts: the order of values, the skipping of empty
 * and null parts, the error state and the lending of mutable values. Parts are moved into the
 * chain, so whatever a test needs to set on one is set before that.
 */
#include "offline/search/service/chained_sequence.h"

#include <memory>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "offline/search/format/testing/vector_sequence.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

using Part = std::unique_ptr<SequenceIterator<int>>;

std::vector<int> Walk(SequenceIterator<int>* it) {
  std::vector<int> values;
  for (; !it->Done(); it->Next()) values.push_back(it->Value());
  return values;
}

TEST(ChainedSequenceTest, PartsInOrderPassingEmptyAndMissingOnes) {
  std::vector<Part> parts;
  parts.push_back(std::make_unique<VectorSequence<int>>());
  parts.push_back(std::make_unique<VectorSequence<int>>(std::vector<int>{1, 2}));
  parts.push_back(nullptr);
  // An empty part in the middle, next to the null one, makes a single Next() pass over both to get
  // from 2 to 3.
  parts.push_back(std::make_unique<VectorSequence<int>>());
  parts.push_back(std::make_unique<VectorSequence<int>>(std::vector<int>{3}));
  ChainedSequenceIterator<int> chain(std::move(parts));
  EXPECT_EQ((std::vector<int>{1, 2, 3}), Walk(&chain));
  EXPECT_TRUE(chain.ok());

  ChainedSequenceIterator<int> nothing({});
  EXPECT_TRUE(nothing.Done());
}

TEST(ChainedSequenceTest, DamageInAnyPartShows) {
  auto damaged = std::make_unique<VectorSequence<int>>();
  damaged->ok_ = false;
  std::vector<Part> parts;
  parts.push_back(std::make_unique<VectorSequence<int>>(std::vector<int>{1}));
  parts.push_back(std::move(damaged));
  ChainedSequenceIterator<int> chain(std::move(parts));
  EXPECT_FALSE(chain.ok());
  // A false ok() does not stop the walk: the damaged part is empty, so it is skipped and 1 still
  // comes out.
  EXPECT_EQ(std::vector<int>{1}, Walk(&chain));
}

TEST(ChainedSequenceTest, LendsWhatTheCurrentPartLends) {
  auto lending = std::make_unique<VectorSequence<int>>(std::vector<int>{1});
  lending->lends_ = true;
  std::vector<Part> parts;
  parts.push_back(std::move(lending));
  parts.push_back(std::make_unique<VectorSequence<int>>(std::vector<int>{2}));
  ChainedSequenceIterator<int> chain(std::move(parts));
  ASSERT_NE(nullptr, chain.MutableValue());
  EXPECT_EQ(&chain.Value(), chain.MutableValue());
  chain.Next();
  EXPECT_EQ(2, chain.Value());
  // The second part was not set to lend, so the answer changes from part to part within one chain.
  EXPECT_EQ(nullptr, chain.MutableValue());
  chain.Next();
  EXPECT_TRUE(chain.Done());
  EXPECT_EQ(nullptr, chain.MutableValue());
}

}  // namespace
}  // namespace search
}  // namespace carmo_vzd_offline
