/*
 * Checks the set code from both sides: exact bytes and bit counts for small sets worked by hand,
 * then random sets compared with a sorted vector. Code and RunsOf feed the same values to the two
 * writers, whose bits must agree; StartOn and ReadAll bring them back through the decoder. Other
 * tests cover input that the writers refuse, damaged codes that must end the decoder, and the
 * range set from which the runs are made. Comparing the reader's end position with the end of the
 * text shows whether a move consumed the body it passed.
 */
#include "offline/search/index/interpolative.h"

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "wire_bytes.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

using orv_schema_testing::HexBytes;

std::string Code(const std::vector<uint32_t>& values) {
  BitEncoder e;
  EXPECT_TRUE(EncodeSet(values, &e));
  std::string out;
  e.AppendTo(&out);
  return out;
}

// Add joins a value to the range it touches, so increasing input gives the longest runs: 3, 4, 5,
// 9, 20 becomes (3, 3), (9, 1), (20, 1).
std::vector<DocRange> RunsOf(const std::vector<uint32_t>& values) {
  DocRangeSet set;
  for (uint32_t v : values) set.Add(v, 1);
  return set.ranges();
}

// The decoder reads on from the string's own bytes, so the string has to outlive it.
InterpolativeDecoder StartOn(const std::string& code) {
  InterpolativeDecoder d;
  d.Start(BitReader(code.data(), code.data() + code.size()), Interpolative::GammaHeader());
  return d;
}

// Takes a copy, stack and all, so the caller's decoder stays where it was.
std::vector<uint32_t> ReadAll(InterpolativeDecoder d) {
  std::vector<uint32_t> out;
  for (; !d.Done(); d.Next()) out.push_back(d.value());
  return out;
}

TEST(InterpolativeTest, WorkedExampleWithBothHeaders) {
  const std::vector<uint32_t> values = {3, 4, 5, 9, 20};
  BitEncoder gamma;
  ASSERT_TRUE(EncodeSet(values, &gamma));
  // gamma(5), gamma(3) and gamma(14) take 5 + 3 + 7 bits. The slack of 13 makes each middle value
  // 4 bits wide: 5 is stored as 0, 9 as 3, and the part 3, 4, 5 has slack 0 and costs nothing.
  EXPECT_EQ(gamma.size_in_bits(), 23u);
  EXPECT_EQ(HexBytes(Code(values)), "CC 68 18");

  BitEncoder fixed;
  ASSERT_TRUE(EncodeRunSet(Interpolative::FixedHeader{8}, RunsOf(values), &fixed).ok());
  std::string fixed_bytes;
  fixed.AppendTo(&fixed_bytes);
  EXPECT_EQ(fixed.size_in_bits(), 28u);
  EXPECT_EQ(HexBytes(fixed_bytes), "4C 00 0D 03");
  InterpolativeDecoder d;
  d.Start(BitReader(fixed_bytes.data(), fixed_bytes.data() + fixed_bytes.size()),
          Interpolative::FixedHeader{8});
  EXPECT_EQ(ReadAll(d), values);

  // The run writer gives the array writer's bits.
  BitEncoder runs;
  ASSERT_TRUE(EncodeRunSet(Interpolative::GammaHeader(), RunsOf(values), &runs).ok());
  std::string run_bytes;
  runs.AppendTo(&run_bytes);
  EXPECT_EQ(run_bytes, Code(values));
}

TEST(InterpolativeTest, ALongRunCostsNoBodyBits) {
  std::vector<uint32_t> values;
  for (uint32_t v = 1; v <= 1000; ++v) values.push_back(v);
  EXPECT_EQ(HexBytes(Code(values)), "00 A2 1F");
  BitEncoder runs;
  ASSERT_TRUE(EncodeRunSet(Interpolative::GammaHeader(), {{1, 1000}}, &runs).ok());
  // gamma(1000) takes 19 bits, and the first value 1 and the slack + 1 of 1 take one bit each.
  EXPECT_EQ(runs.size_in_bits(), 21u);
  EXPECT_EQ(ReadAll(StartOn(Code(values))), values);
}

TEST(InterpolativeTest, RunsSkipsAndTheEndOfTheWorkedExample) {
  const std::string code = Code({3, 4, 5, 9, 20});
  InterpolativeDecoder d = StartOn(code);
  std::vector<std::pair<uint32_t, uint32_t>> runs;
  while (!d.Done()) {
    uint32_t first, length;
    d.NextRun(&first, &length);
    runs.emplace_back(first, length);
  }
  // 5 follows 4 but is the right end of the left half, so it opens a run of its own; Add joins the
  // two below.
  EXPECT_EQ(runs, (std::vector<std::pair<uint32_t, uint32_t>>{{3, 2}, {5, 1}, {9, 1}, {20, 1}}));
  EXPECT_EQ(d.reader().EndPosition(), code.data() + code.size());

  DocRangeSet joined;
  for (const auto& r : runs) joined.Add(r.first, r.second);
  ASSERT_EQ(joined.ranges().size(), 3u);
  EXPECT_EQ(joined.ranges()[0].start, 3u);
  EXPECT_EQ(joined.ranges()[0].length, 3u);

  InterpolativeDecoder s = StartOn(code);
  // 5 ends the left half below 7 and is passed; the split of the right half then gives 9, the
  // first value not below 7.
  s.SkipTo(7);
  EXPECT_EQ(s.value(), 9u);
  EXPECT_EQ(s.index(), 3u);
  InterpolativeDecoder inside = StartOn(code);
  inside.SkipTo(4);
  EXPECT_EQ(inside.value(), 4u);
  EXPECT_EQ(inside.index(), 1u);
  // Past 20 only the sentinel is left, and popping it ends the decoder.
  inside.SkipTo(21);
  EXPECT_TRUE(inside.Done());

  InterpolativeDecoder last = StartOn(code);
  // This pops the whole range but not the sentinel, so 20 is still current.
  last.SkipRange();
  EXPECT_EQ(last.value(), 20u);
  EXPECT_EQ(last.index(), 4u);
  EXPECT_EQ(last.reader().EndPosition(), code.data() + code.size());
}

TEST(InterpolativeTest, LengthPrefixesLetSkipRangeJumpWholeParts) {
  std::vector<uint32_t> values;
  // The 69 steps and the slack of 208 - 1 - 69 = 138 are both above 64, so the body has a length
  // prefix; its halves of 34 and 35 steps have none.
  for (uint32_t k = 0; k < 70; ++k) values.push_back(1 + 3 * k);
  const std::string code = Code(values);
  InterpolativeDecoder read = StartOn(code);
  EXPECT_EQ(ReadAll(read), values);
  InterpolativeDecoder walked = StartOn(code);
  while (!walked.Done()) walked.Next();
  InterpolativeDecoder skipped = StartOn(code);
  skipped.SkipRange();
  EXPECT_EQ(skipped.value(), values.back());
  EXPECT_EQ(skipped.reader().EndPosition(), walked.reader().EndPosition());
  EXPECT_EQ(walked.reader().EndPosition(), code.data() + code.size());
}

// Random sets with long runs and parts above 64 against a sorted vector.
TEST(InterpolativeTest, MovesMatchASortedVectorModel) {
  std::mt19937 rng(42);
  for (int round = 0; round < 60; ++round) {
    std::set<uint32_t> model;
    const int pieces = 1 + static_cast<int>(rng() % 12);
    uint32_t at = 1 + rng() % 50;
    for (int p = 0; p < pieces; ++p) {
      const uint32_t kind = rng() % 3;
      const uint32_t count = kind == 0 ? 1 + rng() % 400 : 1 + rng() % 150;
      for (uint32_t k = 0; k < count; ++k) {
        model.insert(at);
        // Kind 0 gives consecutive values, kind 1 steps of up to 5 and kind 2 steps of up to 3000.
        // Even twelve pieces stay under 7 million, so the value cannot wrap.
        at += kind == 0 ? 1 : kind == 1 ? 1 + rng() % 5 : 1 + rng() % 3000;
      }
      at += rng() % 100000;
    }
    // The largest value puts the sentinel's right end at 2^32, where 32-bit sums would wrap.
    if (round == 0) model.insert(0xFFFFFFFFu);
    const std::vector<uint32_t> values(model.begin(), model.end());
    const std::string code = Code(values);
    BitEncoder runs;
    ASSERT_TRUE(EncodeRunSet(Interpolative::GammaHeader(), RunsOf(values), &runs).ok());
    std::string run_bytes;
    runs.AppendTo(&run_bytes);
    ASSERT_EQ(run_bytes, code);

    ASSERT_EQ(ReadAll(StartOn(code)), values);

    // SkipRange after Start lands on the last element, at the end of the text.
    InterpolativeDecoder last = StartOn(code);
    last.SkipRange();
    // With one element there is only the sentinel to pop, so SkipRange ends the decoder instead.
    if (values.size() > 1) {
      ASSERT_EQ(last.value(), values.back());
      ASSERT_EQ(last.index(), values.size() - 1);
    }
    ASSERT_EQ(last.reader().EndPosition(), code.data() + code.size());

    // The same set behind a 32-bit fixed header.
    BitEncoder fixed;
    ASSERT_TRUE(EncodeRunSet(Interpolative::FixedHeader{32}, RunsOf(values), &fixed).ok());
    std::string fixed_bytes;
    fixed.AppendTo(&fixed_bytes);
    InterpolativeDecoder fixed_decoder;
    fixed_decoder.Start(BitReader(fixed_bytes.data(), fixed_bytes.data() + fixed_bytes.size()),
                        Interpolative::FixedHeader{32});
    ASSERT_EQ(ReadAll(fixed_decoder), values);

    InterpolativeDecoder by_runs = StartOn(code);
    std::vector<uint32_t> from_runs;
    while (!by_runs.Done()) {
      uint32_t first, length;
      by_runs.NextRun(&first, &length);
      for (uint32_t k = 0; k < length; ++k) from_runs.push_back(first + k);
    }
    ASSERT_EQ(from_runs, values);
    EXPECT_EQ(by_runs.reader().EndPosition(), code.data() + code.size());

    // SkipTo to random targets, interleaved with Next, never moving back.
    InterpolativeDecoder d = StartOn(code);
    uint32_t target = 0;
    while (!d.Done()) {
      const uint32_t before = d.value();
      // Next also keeps the loop moving, as a target at or below the current value leaves the
      // decoder in place.
      if (rng() % 4 == 0) {
        d.Next();
        auto it = std::upper_bound(values.begin(), values.end(), before);
        if (it == values.end()) {
          ASSERT_TRUE(d.Done());
        } else {
          ASSERT_EQ(d.value(), *it);
        }
        continue;
      }
      const uint32_t step = rng() % 4 == 0 ? rng() % 8 : rng() % 20000;
      target = before + step < before ? 0xFFFFFFFFu : before + step;
      if (rng() % 10 == 0) target = before > 10 ? before - 10 : 0;  // backwards: no move
      d.SkipTo(target);
      // A target behind the current value must not move the decoder, so the larger of the two is
      // looked up.
      auto it = std::lower_bound(values.begin(), values.end(), std::max(target, before));
      if (it == values.end()) {
        ASSERT_TRUE(d.Done());
      } else {
        ASSERT_FALSE(d.Done());
        ASSERT_EQ(d.value(), *it);
        ASSERT_EQ(d.index(), static_cast<uint32_t>(it - values.begin()));
      }
    }
    // Damage would also have made Done true; this tells the two apart.
    ASSERT_FALSE(d.corrupt());
  }
}

TEST(InterpolativeTest, WritersRefuseBadInput) {
  BitEncoder e;
  for (const std::vector<uint32_t>& bad :
       {std::vector<uint32_t>{0, 1}, {2, 1}, {1, 1}, std::vector<uint32_t>{}}) {
    EXPECT_FALSE(EncodeSet(bad, &e));
  }
  EXPECT_EQ(e.size_in_bits(), 0u);

  struct RunCase {
    const char* name;
    std::vector<DocRange> runs;
    uint8_t fixed_width;  // 0: gamma header
  };
  // 0xFFFFFFF0 + 17 - 1 is 2^32, one too far; first value 10 is stored as 9, which needs 4 bits,
  // not 3.
  const RunCase cases[] = {
      {"no runs", {}, 0},
      {"overlap", {{1, 5}, {4, 2}}, 0},
      {"backwards", {{10, 1}, {4, 2}}, 0},
      {"length 0", {{1, 0}}, 0},
      {"first start 0", {{0, 3}}, 0},
      {"past 2^32 - 1", {{0xFFFFFFF0u, 17}}, 0},
      {"first value over the width", {{10, 1}}, 3},
  };
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.name);
    const common::Status status =
        c.fixed_width == 0
            ? EncodeRunSet(Interpolative::GammaHeader(), c.runs, &e)
            : EncodeRunSet(Interpolative::FixedHeader{c.fixed_width}, c.runs, &e);
    EXPECT_EQ(status.code(), 2);
    EXPECT_EQ(status.logged_code(), 0);
    EXPECT_EQ(status.error(), "");
  }
  EXPECT_EQ(e.size_in_bits(), 0u);
  // Touching runs and a run ending at 2^32 - 1 are fine.
  EXPECT_TRUE(EncodeRunSet(Interpolative::GammaHeader(), {{1, 2}, {3, 1}, {0xFFFFFFF0u, 16}}, &e)
                  .ok());
  // 8 is stored as 7, the largest number 3 bits hold.
  EXPECT_TRUE(EncodeRunSet(Interpolative::FixedHeader{3}, {{8, 1}}, &e).ok());
}

// Damaged codes end the decoder as corrupt instead of yielding garbage.
TEST(InterpolativeTest, DamagedCodesMarkTheDecoderCorrupt) {
  const std::string good = Code({3, 4, 5, 9, 20});
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"cut short", good.substr(0, 1)},
      {"no one bit", std::string(6, '\0')},
      // count 2, first 1, last slack 2^32 - 2 + ...: x_0 + slack + 1 overflows
      {"slack overflow", [] {
         BitEncoder e;
         e.WriteGamma(2);
         e.WriteGamma(5);
         e.WriteGamma(0xFFFFFFFFu);
         std::string s;
         e.AppendTo(&s);
         return s;
       }()},
      // count 3, first 1, slack 2 (last 4): the middle value 3 in 2 bits is above it
      {"split above slack", [] {
         BitEncoder e;
         e.WriteGamma(3);
         e.WriteGamma(1);
         e.WriteGamma(3);
         e.Write(3, 2);
         std::string s;
         e.AppendTo(&s);
         return s;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InterpolativeDecoder d = StartOn(c.bytes);
    // The bound turns a decoder that never ends into a failed check, not a hang.
    for (int k = 0; k < 10 && !d.Done(); ++k) d.Next();
    EXPECT_TRUE(d.Done());
    EXPECT_TRUE(d.corrupt());
  }
}

TEST(IntRangeSetTest, NormalizeRanksAndRankRanges) {
  DocRangeSet set;
  set.Add(20, 3);
  set.Add(5, 2);
  set.Add(6, 4);  // overlaps the previous range: extends it
  set.Add(1, 0);
  EXPECT_FALSE(set.normalized());
  set.Normalize();
  ASSERT_EQ(set.ranges().size(), 2u);
  EXPECT_EQ(set.ranges()[0].start, 5u);
  EXPECT_EQ(set.ranges()[0].length, 5u);
  // size() also computes the ranks that RankOf reads, so it has to come first.
  EXPECT_EQ(set.size(), 8u);
  // The five values 5 to 9 come first, and 21 is one past 20: 5 + 1 = 6.
  EXPECT_EQ(set.RankOf(21), 6u);

  DocRangeSet target;
  ASSERT_TRUE(set.AddRankRange(3, 4, &target));  // 8, 9, 20, 21
  ASSERT_EQ(target.ranges().size(), 2u);
  EXPECT_EQ(target.ranges()[0].start, 8u);
  EXPECT_EQ(target.ranges()[0].length, 2u);
  EXPECT_EQ(target.ranges()[1].start, 20u);
  EXPECT_EQ(target.ranges()[1].length, 2u);
  EXPECT_FALSE(set.AddRankRange(7, 2, &target));
  // A count of 0 succeeds before the range check.
  EXPECT_TRUE(set.AddRankRange(100, 0, &target));
}

}  // namespace
}  // namespace search
}  // namespace carmo_vzd_offline
