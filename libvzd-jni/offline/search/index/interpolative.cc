/*
 * Writes and reads the set code by halving ranges. The writer recurses over ranks and asks a
 * callback for the middle value, so one body writer serves both a sorted array and a list of runs.
 * The decoder keeps its place as an index and a value, with a stack of right ends still to reach;
 * the nearest is on top, and each slack counts from the right end above it, or from the current
 * element for the top.
 */
#include "offline/search/index/interpolative.h"

#include <algorithm>

namespace carmo_vzd_offline {
namespace search {
namespace {

int BitWidth(uint32_t s) { return 32 - __builtin_clz(s); }  // floor(log2 s) + 1, s > 0

// Writes the body of (i, xi) .. (j, xj): middle value, left part, right part.
// `at` gives the value of a rank; parts of slack 0 never ask for one.
template <typename At>
void WriteBody(const At& at, uint32_t i, uint32_t xi, uint32_t j, uint32_t xj,
               BitEncoder* encoder) {
  const uint32_t d = j - i;
  const uint32_t s = xj - xi - d;
  // Leaving here also keeps s above 0 for BitWidth, since __builtin_clz(0) is undefined.
  if (d == 1 || s == 0) return;
  const uint32_t h = d / 2;
  const uint32_t m = i + h;
  const uint32_t xm = at(m);
  const uint32_t r = xm - xi - h;
  // The length goes in front of bits that do not exist yet, so they are built in an encoder of
  // their own.
  if (s > 64 && d > 64) {
    BitEncoder part;
    part.Write(r, BitWidth(s));
    WriteBody(at, i, xi, m, xm, &part);
    WriteBody(at, m, xm, j, xj, &part);
    encoder->WriteGamma(static_cast<uint32_t>(part.size_in_bits()));
    encoder->Append(part);
    return;
  }
  encoder->Write(r, BitWidth(s));
  WriteBody(at, i, xi, m, xm, encoder);
  WriteBody(at, m, xm, j, xj, encoder);
}

template <typename Header, typename At>
void WriteSet(const Header& header, uint32_t n, uint32_t first, uint32_t last, const At& at,
              BitEncoder* encoder) {
  encoder->WriteGamma(n);
  header.Write(first, encoder);
  if (n < 2) return;
  // The sum is 64-bit because last + 2 can pass 2^32; for 3, 4, 5, 9, 20 it is 20 + 2 - 3 - 5 =
  // 14.
  encoder->WriteGamma(static_cast<uint32_t>(uint64_t{last} + 2 - first - n));
  WriteBody(at, 0, first, n - 1, last, encoder);
}

template <typename Header>
common::Status EncodeRuns(const Header& header, const std::vector<DocRange>& runs,
                          BitEncoder* encoder) {
  if (runs.empty() || runs[0].start == 0) return common::Status(common::kUnknown, 0);
  std::vector<uint64_t> ranks;
  ranks.reserve(runs.size());
  uint64_t n = 0;
  uint64_t previous_end = 0;
  for (const DocRange& run : runs) {
    if (run.length == 0 || run.start < previous_end || run.end() - 1 > 0xFFFFFFFFu) {
      return common::Status(common::kUnknown, 0);
    }
    ranks.push_back(n);
    n += run.length;
    previous_end = run.end();
  }
  if (n > 0xFFFFFFFFu || !header.Accepts(runs[0].start)) return common::Status(common::kUnknown, 0);
  const auto at = [&](uint32_t m) {
    // Finds the last run whose first rank is at most m: with runs (1, 2) and (3, 1) the ranks are
    // 0 and 2, so m = 2 gives value 3.
    const size_t k = static_cast<size_t>(std::upper_bound(ranks.begin(), ranks.end(), m) -
                                         ranks.begin()) - 1;
    return static_cast<uint32_t>(runs[k].start + (m - ranks[k]));
  };
  WriteSet(header, static_cast<uint32_t>(n), runs[0].start,
           static_cast<uint32_t>(previous_end - 1), at, encoder);
  return common::Status();
}

}  // namespace

bool EncodeSet(const std::vector<uint32_t>& values, BitEncoder* encoder) {
  if (values.empty() || values[0] == 0 || values.size() > 0xFFFFFFFFu) return false;
  for (size_t k = 1; k < values.size(); ++k) {
    if (values[k] <= values[k - 1]) return false;
  }
  WriteSet(Interpolative::GammaHeader(), static_cast<uint32_t>(values.size()), values.front(),
           values.back(), [&](uint32_t m) { return values[m]; }, encoder);
  return true;
}

common::Status EncodeRunSet(const Interpolative::GammaHeader& header,
                            const std::vector<DocRange>& runs, BitEncoder* encoder) {
  return EncodeRuns(header, runs, encoder);
}

common::Status EncodeRunSet(const Interpolative::FixedHeader& header,
                            const std::vector<DocRange>& runs, BitEncoder* encoder) {
  return EncodeRuns(header, runs, encoder);
}

void InterpolativeDecoder::FinishStart() {
  if (!reader_.ok() || count_ == 0 || x_ == 0) return MarkCorrupt();
  // A sentinel one past the last element: popping it empties the stack, which is what Done tests.
  stack_[0] = {count_, 0};
  depth_ = 1;
  if (count_ == 1) return;
  const uint32_t last = reader_.ReadGamma();
  if (!reader_.ok() || last == 0) return MarkCorrupt();
  const uint32_t slack = last - 1;
  if (uint64_t{x_} + slack + (count_ - 1) > 0xFFFFFFFFu) return MarkCorrupt();
  stack_[1] = {count_ - 1, slack};
  depth_ = 2;
}

void InterpolativeDecoder::Split() {
  Entry& top = stack_[depth_ - 1];
  const uint32_t d = top.j - i_;
  const uint32_t s = top.slack;
  if (d > 64 && s > 64) {
    const uint32_t k = reader_.ReadUnary();
    reader_.Skip(uint64_t{k} + 1);
  }
  const uint32_t r = reader_.ReadBits(BitWidth(s));
  // A larger r would wrap the right part's slack; the depth test keeps the push below inside the
  // array.
  if (!reader_.ok() || r > s || depth_ == kMaxDepth) return MarkCorrupt();
  // The entry shrinks to the right part, and the left part goes on top because its body is stored
  // first.
  top.slack = s - r;
  stack_[depth_++] = {i_ + d / 2, r};
}

void InterpolativeDecoder::PopTo(const Entry& top) {
  // Uses the old i_, so it has to come before the next line.
  x_ += top.slack + (top.j - i_);
  i_ = top.j;
  --depth_;
}

void InterpolativeDecoder::Next() {
  while (depth_ > 0) {
    const Entry& top = stack_[depth_ - 1];
    if (top.j - i_ < 2) return PopTo(top);
    if (top.slack == 0) {
      ++i_;
      ++x_;
      return;
    }
    Split();
  }
}

void InterpolativeDecoder::NextRun(uint32_t* first, uint32_t* length) {
  while (depth_ > 0 && stack_[depth_ - 1].j - i_ >= 2 && stack_[depth_ - 1].slack > 0) Split();
  if (depth_ == 0) {
    *first = x_;
    *length = 0;
    return;
  }
  // The run stops short of the right end, which starts the next one, so two runs may touch.
  const Entry top = stack_[depth_ - 1];
  *first = x_;
  *length = top.slack == 0 ? top.j - i_ : 1;
  PopTo(top);
}

void InterpolativeDecoder::SkipRange() {
  // Counts the ranges still to finish; a split turns one into two.
  int depth = 1;
  while (depth > 0 && depth_ > 0) {
    const Entry top = stack_[depth_ - 1];
    const uint32_t d = top.j - i_;
    if (top.slack > 0 && d >= 2) {
      if (d > 64 && top.slack > 64) {
        PopTo(top);
        reader_.Skip(reader_.ReadGamma());
        if (!reader_.ok()) return MarkCorrupt();
        --depth;
      } else {
        Split();
        ++depth;
      }
    } else {
      PopTo(top);
      --depth;
    }
  }
}

void InterpolativeDecoder::SkipTo(uint32_t target) {
  if (depth_ == 0 || target <= x_) return;
  while (depth_ > 0) {
    const Entry& top = stack_[depth_ - 1];
    const uint32_t d = top.j - i_;
    // 64-bit, as the sentinel's right end can be 2^32.
    if (uint64_t{target} < uint64_t{x_} + top.slack + d) {
      if (top.slack == 0) {
        i_ += target - x_;
        x_ = target;
        return;
      }
      // Nothing lies between here and the right end, so that is the first value to reach target.
      if (d == 1) return SkipRange();
      Split();
      continue;
    }
    SkipRange();
    if (x_ == target) return;
  }
}

}  // namespace search
}  // namespace carmo_vzd_offline
