// The set code: an interpolative code for a strictly increasing set of
// integers from 1 to 2^32 - 1, with a gamma or a fixed-width header:
//   count  gamma(n)
//   first  gamma(x_0), or x_0 - 1 in w bits
//   last   when n >= 2: gamma((x_(n-1) - x_0) - (n - 1) + 1), the slack + 1
//   body   of the range (0, x_0) .. (n - 1, x_(n-1)).
// The body of a range (i, x_i) .. (j, x_j), d = j - i, slack s = x_j - x_i - d:
// nothing when d = 1 or s = 0; else, with m = i + d / 2, r = x_m - x_i - d / 2
// in floor(log2 s) + 1 bits, then the left body, then the right body. When
// s > 64 and d > 64 the three are preceded by the gamma code of their length
// in bits, so that a reader can skip them whole.
#ifndef VZD_OFFLINE_SEARCH_INDEX_INTERPOLATIVE_H_
#define VZD_OFFLINE_SEARCH_INDEX_INTERPOLATIVE_H_

#include <stdint.h>

#include <vector>

#include "offline/common/status.h"
#include "offline/search/index/bit_stream.h"
#include "offline/search/index/int_range_set.h"

namespace carmo_vzd_offline {
namespace search {

struct Interpolative {
  // The first value as a gamma code.
  struct GammaHeader {
    bool Accepts(uint32_t first) const { return first != 0; }
    void Write(uint32_t first, BitEncoder* encoder) const { encoder->WriteGamma(first); }
    uint32_t Read(BitReader* reader) const { return reader->ReadGamma(); }
  };
  // The first value less 1 in `width` bits (0 to 32).
  struct FixedHeader {
    uint8_t width;
    bool Accepts(uint32_t first) const {
      return first != 0 && width <= 32 && (width == 32 || first - 1 < (uint32_t{1} << width));
    }
    void Write(uint32_t first, BitEncoder* encoder) const { encoder->Write(first - 1, width); }
    // 0, which no set holds, for a stored 2^32 - 1 or a width above 32.
    uint32_t Read(BitReader* reader) const {
      return width > 32 ? 0 : reader->ReadBits(width) + 1;
    }
  };
};

using DocRangeSet = IntRangeSet<uint32_t>;
using DocRange = DocRangeSet::Range;

// Codes the values with the gamma header. False, writing nothing, for an
// empty vector, a first value of 0 or values not strictly increasing.
bool EncodeSet(const std::vector<uint32_t>& values, BitEncoder* encoder);

// Codes the union of the runs. Error (code 2) for no runs, a run of length 0,
// runs that overlap or go backwards, a first start of 0, a run past
// 2^32 - 1, or a first value the header refuses; nothing is written then.
common::Status EncodeRunSet(const Interpolative::GammaHeader& header,
                            const std::vector<DocRange>& runs, BitEncoder* encoder);
common::Status EncodeRunSet(const Interpolative::FixedHeader& header,
                            const std::vector<DocRange>& runs, BitEncoder* encoder);

// Reads a set code element by element. The stack of pending right ends
// lives inline, so reading allocates nothing. Damaged codes (a reader that
// fails, a split value above its slack, a count or slack that overflows) end
// the decoder with `corrupt()` true.
class InterpolativeDecoder {
 public:
  // Reads the count and first fields; the first element is current.
  template <typename Header>
  void Start(const BitReader& reader, const Header& header) {
    reader_ = reader;
    depth_ = 0;
    corrupt_ = false;
    count_ = reader_.ReadGamma();
    x_ = header.Read(&reader_);
    i_ = 0;
    FinishStart();
  }

  void Next();
  // The run that starts at the current element, (first value, length); moves
  // past it.
  void NextRun(uint32_t* first, uint32_t* length);
  // Finishes the top range: moves to its right end without reading the
  // elements in between. After Start, moves to the last element.
  void SkipRange();
  // Moves to the first element whose value is at least target.
  void SkipTo(uint32_t target);

  bool Done() const { return depth_ == 0; }
  bool corrupt() const { return corrupt_; }
  uint32_t count() const { return count_; }
  // The current element's index (from 0) and value.
  uint32_t index() const { return i_; }
  uint32_t value() const { return x_; }
  const BitReader& reader() const { return reader_; }

 private:
  struct Entry {
    uint32_t j;
    uint32_t slack;
  };
  // Enough for a sentinel, the whole set and one entry per halving.
  static constexpr int kMaxDepth = 34;

  void FinishStart();
  void Split();
  void PopTo(const Entry& top);
  void MarkCorrupt() {
    corrupt_ = true;
    depth_ = 0;
  }

  uint32_t i_ = 0;
  uint32_t x_ = 0;
  BitReader reader_;
  Entry stack_[kMaxDepth];
  int depth_ = 0;
  uint32_t count_ = 0;
  bool corrupt_ = false;
};

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_INDEX_INTERPOLATIVE_H_
