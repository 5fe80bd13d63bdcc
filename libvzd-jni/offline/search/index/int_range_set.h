// IntRangeSet: a set of integers kept as ranges, which the posting-list
// mergers build and walk.
#ifndef VZD_OFFLINE_SEARCH_INDEX_INT_RANGE_SET_H_
#define VZD_OFFLINE_SEARCH_INDEX_INT_RANGE_SET_H_

#include <stdint.h>

#include <algorithm>
#include <vector>

namespace carmo_vzd_offline {
namespace search {

template <typename T>
class IntRangeSet {
 public:
  struct Range {
    T start;
    uint32_t length;
    // One past the last value, wide enough for a range that ends at 2^32 - 1.
    uint64_t end() const { return static_cast<uint64_t>(start) + length; }
  };

  const std::vector<Range>& ranges() const { return ranges_; }
  bool empty() const { return ranges_.empty(); }
  // Sorted by start, neither overlapping nor touching.
  bool normalized() const { return normalized_; }
  void Clear() {
    ranges_.clear();
    ranks_.clear();
    normalized_ = true;
  }

  // Adds [start, start + length); start + length - 1 must fit in T.
  void Add(T start, uint32_t length) {
    if (length == 0) return;
    if (!ranges_.empty()) {
      Range& last = ranges_.back();
      if (start < last.start) {
        ranges_.push_back({start, length});
        normalized_ = false;
        return;
      }
      if (start <= last.end()) {
        const uint64_t end = std::max(last.end(), static_cast<uint64_t>(start) + length);
        last.length = static_cast<uint32_t>(end - last.start);
        return;
      }
    }
    ranges_.push_back({start, length});
  }

  void AddAll(const IntRangeSet& other) {
    for (const Range& r : other.ranges_) Add(r.start, r.length);
  }

  void Normalize() {
    std::sort(ranges_.begin(), ranges_.end(),
              [](const Range& a, const Range& b) { return a.start < b.start; });
    size_t out = 0;
    for (size_t i = 0; i < ranges_.size(); ++i) {
      if (out > 0 && ranges_[i].start <= ranges_[out - 1].end()) {
        const uint64_t end = std::max(ranges_[out - 1].end(), ranges_[i].end());
        ranges_[out - 1].length = static_cast<uint32_t>(end - ranges_[out - 1].start);
      } else {
        ranges_[out++] = ranges_[i];
      }
    }
    ranges_.resize(out);
    normalized_ = true;
    ranks_.clear();
  }

  // For each range, the number of values in the ranges before it.
  const std::vector<uint64_t>& ComputeRanks() {
    if (!normalized_) Normalize();
    if (ranks_.size() != ranges_.size()) {
      ranks_.clear();
      uint64_t rank = 0;
      for (const Range& r : ranges_) {
        ranks_.push_back(rank);
        rank += r.length;
      }
    }
    return ranks_;
  }

  // The number of values.
  uint64_t size() {
    const std::vector<uint64_t>& ranks = ComputeRanks();
    return ranks.empty() ? 0 : ranks.back() + ranges_.back().length;
  }

  // Adds to target the values of ranks first .. first + count - 1 of this
  // set. False, adding nothing, when those ranks reach past the set.
  bool AddRankRange(uint64_t first, uint64_t count, IntRangeSet* target) {
    if (count == 0) return true;
    if (first + count > size()) return false;
    const std::vector<uint64_t>& ranks = ranks_;
    size_t k = static_cast<size_t>(std::upper_bound(ranks.begin(), ranks.end(), first) -
                                   ranks.begin()) - 1;
    uint64_t offset = first - ranks[k];
    while (count > 0) {
      const uint64_t take = std::min<uint64_t>(count, ranges_[k].length - offset);
      target->Add(static_cast<T>(ranges_[k].start + offset), static_cast<uint32_t>(take));
      count -= take;
      offset = 0;
      ++k;
    }
    return true;
  }

  // The rank of a value that the set holds (after ComputeRanks).
  uint64_t RankOf(T value) const {
    size_t k = static_cast<size_t>(
        std::upper_bound(ranges_.begin(), ranges_.end(), value,
                         [](T v, const Range& r) { return v < r.start; }) -
        ranges_.begin()) - 1;
    return ranks_[k] + (value - ranges_[k].start);
  }

 private:
  std::vector<Range> ranges_;
  std::vector<uint64_t> ranks_;
  bool normalized_ = true;
};

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_INDEX_INT_RANGE_SET_H_
