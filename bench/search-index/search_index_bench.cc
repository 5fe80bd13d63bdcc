// Prefix varints (Parse32, Append32) against the message runtime's base-128
// varints; interpolative posting lists (Next, SkipTo) over 1M documents
// against decoding a delta + varint array; And/Or trees against
// std::set_intersection and std::merge on vectors.
#include <algorithm>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "benchmark/benchmark.h"
#include "offline/search/index/posting_list_format.h"
#include "offline/search/index/prefix_varint.h"
#include "offline/search/query/doc_iterator.h"
#include "serix/io/coded_stream.h"
#include "serix/io/zero_copy_stream_impl_lite.h"
#include "util/coding/varint.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

// Values of mixed lengths: mostly short, as index integers are.
std::vector<uint32_t> MixedValues(size_t n) {
  // The fixed seed gives the append and parse benchmarks of both encodings the same values.
  std::mt19937 rng(1);
  std::vector<uint32_t> values(n);
  // A shift of k leaves at most 32 - k significant bits, so the bit lengths spread over the whole
  // range. A shift of 25, for example, leaves 7 bits, a value of at most 127. The modulus keeps
  // the shift below 32.
  for (uint32_t& v : values) v = rng() >> (rng() % 32);
  return values;
}

void BM_PrefixVarintAppend32(benchmark::State& state) {
  const std::vector<uint32_t> values = MixedValues(4096);
  std::string out;
  for (auto _ : state) {
    // Clearing usually keeps the string's capacity, so growth is paid for in the first pass and
    // later passes time the encoding.
    out.clear();
    for (uint32_t v : values) PrefixVarint::Append32(&out, v);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * values.size());
}
BENCHMARK(BM_PrefixVarintAppend32);

void BM_Base128Append32(benchmark::State& state) {
  const std::vector<uint32_t> values = MixedValues(4096);
  std::string out;
  for (auto _ : state) {
    out.clear();
    {
      // The inner scope destroys coded and then stream before out is read below, so neither can
      // still hold output for the string at that point.
      zentrik::serix::io::StringOutputStream stream(&out);
      zentrik::serix::io::CodedOutputStream coded(&stream);
      for (uint32_t v : values) coded.WriteVarint32(v);
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * values.size());
}
BENCHMARK(BM_Base128Append32);

void BM_PrefixVarintParse32(benchmark::State& state) {
  const std::vector<uint32_t> values = MixedValues(4096);
  std::string bytes;
  for (uint32_t v : values) PrefixVarint::Append32(&bytes, v);
  for (auto _ : state) {
    const char* p = bytes.data();
    uint32_t sum = 0;
    // Parse32 is given no end pointer, so the count is what stops the loop: it must equal the
    // number of values appended above.
    for (size_t k = 0; k < values.size(); ++k) {
      uint32_t v;
      p = PrefixVarint::Parse32(p, &v);
      // The sum may wrap around, which is harmless: it only keeps the parsed values in use.
      sum += v;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * values.size());
}
BENCHMARK(BM_PrefixVarintParse32);

void BM_Base128Parse32(benchmark::State& state) {
  const std::vector<uint32_t> values = MixedValues(4096);
  std::string bytes;
  // Written by one library and read by another below, so both must agree on the byte format.
  for (uint32_t v : values) PutVarint32(&bytes, v);
  for (auto _ : state) {
    // A stream is used up by one pass, so each pass makes its own and its construction is part of
    // the measured time.
    zentrik::serix::io::CodedInputStream in(reinterpret_cast<const uint8_t*>(bytes.data()),
                                            static_cast<int>(bytes.size()));
    uint32_t sum = 0;
    for (size_t k = 0; k < values.size(); ++k) {
      uint32_t v;
      in.ReadVarint32(&v);
      sum += v;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * values.size());
}
BENCHMARK(BM_Base128Parse32);

// 1M documents: runs of neighbours and gaps, like a frequent term's list.
const std::vector<uint32_t>& MillionDocs() {
  static const std::vector<uint32_t> docs = [] {
    std::mt19937 rng(2);
    std::vector<uint32_t> out;
    uint32_t at = 1;
    while (out.size() < 1000000) {
      out.push_back(at);
      // Three steps in four go to the next id and the rest advance by 1 to 20, so ids strictly
      // increase. The mean step is 0.75 * 1 + 0.25 * 10.5 = 3.375, which puts the last id near 3.4
      // million.
      at += rng() % 4 == 0 ? 1 + rng() % 20 : 1;
    }
    return out;
  }();
  return docs;
}

// Encodes the set into the bit encoder, then copies its bytes into a block. The callers pass the
// result straight to NewTermIterator and keep no reference of their own.
std::shared_ptr<MemBlock> MillionDocList() {
  BitEncoder e;
  EncodeSet(MillionDocs(), &e);
  std::string list;
  e.AppendTo(&list);
  return std::make_shared<StringDataMemBlock>(list);
}

// Stores each id as its distance from the one before, starting from 0: ids 1, 2, 7 become 1, 1, 5.
// The ids increase, so the subtraction cannot wrap, and no distance exceeds 20, so each takes one
// byte.
std::string MillionDocDeltas() {
  std::string out;
  uint32_t previous = 0;
  for (uint32_t d : MillionDocs()) {
    PutVarint32(&out, d - previous);
    previous = d;
  }
  return out;
}

void BM_InterpolativeNext(benchmark::State& state) {
  auto format = MakeGammaHeaderPostingListFormat(MakeEmptyTokenAttachment());
  auto it = format->NewTermIterator(0, MillionDocList());
  for (auto _ : state) {
    // The iterator is made once and rewound here; without this, passes after the first would find
    // it done and measure nothing.
    it->Reset();
    // Needs 64 bits: a million ids averaging about 1.7 million add up to roughly 1.7e12.
    uint64_t sum = 0;
    for (; !it->done(); it->Next()) sum += it->doc_id();
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * MillionDocs().size());
}
BENCHMARK(BM_InterpolativeNext)->Unit(benchmark::kMillisecond);

void BM_DeltaVarintNext(benchmark::State& state) {
  const std::string deltas = MillionDocDeltas();
  for (auto _ : state) {
    const char* p = deltas.data();
    const char* end = p + deltas.size();
    uint64_t sum = 0;
    uint32_t doc = 0;
    while (p < end) {
      uint32_t delta;
      p = Varint::Parse32WithLimit(p, end, &delta);
      // Ids exist only as running sums, so reaching any document means decoding the deltas before
      // it.
      doc += delta;
      sum += doc;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * MillionDocs().size());
}
BENCHMARK(BM_DeltaVarintNext)->Unit(benchmark::kMillisecond);

// Skips of `range(0)` documents on average.
void BM_InterpolativeSkipTo(benchmark::State& state) {
  auto format = MakeGammaHeaderPostingListFormat(MakeEmptyTokenAttachment());
  auto it = format->NewTermIterator(0, MillionDocList());
  // The stride is added to a document id, so it is a distance in ids. At the mean step of 3.375, a
  // stride of 1024 passes about 300 documents of the list.
  const uint32_t stride = static_cast<uint32_t>(state.range(0));
  // Adds up over the passes, so the reported rate is per landing, not per document in the list.
  size_t hits = 0;
  for (auto _ : state) {
    it->Reset();
    for (; !it->done(); ++hits) it->SkipTo(it->doc_id() + stride);
  }
  state.SetItemsProcessed(static_cast<int64_t>(hits));
}
BENCHMARK(BM_InterpolativeSkipTo)->Arg(16)->Arg(1024)->Unit(benchmark::kMillisecond);

// Visits documents by the same rule as the SkipTo loop, but has to decode each delta on the way. A
// larger stride therefore saves no decoding; it only lowers the number of hits the time is divided
// by.
void BM_DeltaVarintSkipTo(benchmark::State& state) {
  const std::string deltas = MillionDocDeltas();
  const uint32_t stride = static_cast<uint32_t>(state.range(0));
  size_t hits = 0;
  for (auto _ : state) {
    const char* p = deltas.data();
    const char* end = p + deltas.size();
    uint32_t doc = 0;
    // A target of 0 makes the first document a hit, as the iterator also starts on it. With a
    // stride of 16, a hit on id 1 moves the target to 17.
    uint32_t target = 0;
    while (p < end) {
      uint32_t delta;
      p = Varint::Parse32WithLimit(p, end, &delta);
      doc += delta;
      if (doc >= target) {
        target = doc + stride;
        ++hits;
      }
    }
    benchmark::DoNotOptimize(doc);
  }
  state.SetItemsProcessed(static_cast<int64_t>(hits));
}
BENCHMARK(BM_DeltaVarintSkipTo)->Arg(16)->Arg(1024)->Unit(benchmark::kMillisecond);

// Three random sets of `range(0)` documents among 8 times as many.
std::vector<std::vector<uint32_t>> RandomSets(size_t size) {
  // One generator runs on through the three sets, so they differ from each other while staying the
  // same between runs.
  std::mt19937 rng(3);
  std::vector<std::vector<uint32_t>> sets(3);
  for (auto& s : sets) {
    // Ids are tried in increasing order, so each set is sorted without duplicates, as
    // std::set_intersection and the encoder's input here rely on. For 4096 documents the ids reach
    // about 32768; about 64 are then common to the three sets and about 10800 are in at least one.
    for (uint32_t d = 1; s.size() < size; ++d) {
      if (rng() % 8 == 0) s.push_back(d);
    }
  }
  return sets;
}

// Makes one term iterator per set. The encoded lists go into blocks, which the caller owns, and an
// entry already there is reused by position without comparing contents, so one vector must be used
// with one group of sets.
std::vector<std::unique_ptr<DocIterator>> Terms(const std::vector<std::vector<uint32_t>>& sets,
                                                const PostingListFormat& format,
                                                std::vector<std::shared_ptr<MemBlock>>* blocks) {
  std::vector<std::unique_ptr<DocIterator>> out;
  for (size_t k = 0; k < sets.size(); ++k) {
    // Blocks are appended in order, so a missing entry k is the next one to push.
    if (blocks->size() <= k) {
      BitEncoder e;
      EncodeSet(sets[k], &e);
      std::string list;
      e.AppendTo(&list);
      blocks->push_back(std::make_shared<StringDataMemBlock>(list));
    }
    out.push_back(format.NewTermIterator(0, (*blocks)[k]));
  }
  return out;
}

template <bool kAnd>
void BM_IteratorTree(benchmark::State& state) {
  const auto sets = RandomSets(static_cast<size_t>(state.range(0)));
  auto format = MakeGammaHeaderPostingListFormat(MakeEmptyTokenAttachment());
  std::vector<std::shared_ptr<MemBlock>> blocks;
  // Only the chosen branch runs, so Terms is called once, and encoding stays outside the timed
  // loop. The blocks are declared before the tree and so outlive it.
  auto tree = kAnd ? MakeAndDocIterator(Terms(sets, *format, &blocks))
                   : MakeOrDocIterator(Terms(sets, *format, &blocks));
  for (auto _ : state) {
    tree->Reset();
    uint64_t sum = 0;
    for (; !tree->done(); tree->Next()) sum += tree->doc_id();
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK_TEMPLATE(BM_IteratorTree, true)->Arg(1 << 12)->Arg(1 << 16);
BENCHMARK_TEMPLATE(BM_IteratorTree, false)->Arg(1 << 12)->Arg(1 << 16);

template <bool kAnd>
void BM_StdAlgorithms(benchmark::State& state) {
  const auto sets = RandomSets(static_cast<size_t>(state.range(0)));
  // a holds the result of the first two sets, b the final one.
  std::vector<uint32_t> a, b;
  for (auto _ : state) {
    a.clear();
    b.clear();
    if (kAnd) {
      std::set_intersection(sets[0].begin(), sets[0].end(), sets[1].begin(), sets[1].end(),
                            std::back_inserter(a));
      std::set_intersection(a.begin(), a.end(), sets[2].begin(), sets[2].end(),
                            std::back_inserter(b));
    } else {
      std::merge(sets[0].begin(), sets[0].end(), sets[1].begin(), sets[1].end(),
                 std::back_inserter(a));
      std::merge(a.begin(), a.end(), sets[2].begin(), sets[2].end(), std::back_inserter(b));
      // std::merge keeps duplicates: an id in two sets appears twice in a row. The merged order
      // puts equal ids side by side, which std::unique needs to reduce 7, 7 to a single 7.
      b.erase(std::unique(b.begin(), b.end()), b.end());
    }
    benchmark::DoNotOptimize(b.data());
  }
}
BENCHMARK_TEMPLATE(BM_StdAlgorithms, true)->Arg(1 << 12)->Arg(1 << 16);
BENCHMARK_TEMPLATE(BM_StdAlgorithms, false)->Arg(1 << 12)->Arg(1 << 16);

}  // namespace
}  // namespace search
}  // namespace carmo_vzd_offline
