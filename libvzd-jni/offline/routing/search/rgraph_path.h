// A found path expanded into directed road segments.
#ifndef VZD_OFFLINE_ROUTING_SEARCH_RGRAPH_PATH_H_
#define VZD_OFFLINE_ROUTING_SEARCH_RGRAPH_PATH_H_

#include <vector>

#include "offline/routing/describer/abstract_segment.h"
#include "offline/routing/store/rgraph_segment.h"

namespace carmo_vzd_offline {
namespace routing {

// Holds the segments by value, in travel order as appended. The two fractions start at 0.0 and
// 1.0, are set apart from the segments, and go back to those values on Clear.
class RGraphPath : public wendric::AbstractPath {
 public:
  ~RGraphPath() override = default;
  // The pointer leads into segments_, so a later Append or Clear can leave it dangling. The index
  // is not checked and must lie in 0 to num_segments() - 1.
  wendric::AbstractSegment* segment(int i) override { return &segments_[i]; }
  int num_segments() const override { return static_cast<int>(segments_.size()); }
  double start_fraction() const override { return start_fraction_; }
  double end_fraction() const override { return end_fraction_; }
  bool MatchesSubpath(int i, wendric::PDataNoteSubpath* subpath, int j, bool partial) override;
  void CheckRepeatedSegments(bool* same_value, bool* other_value) const override;

  void Append(const RGraphSegment& s) { segments_.push_back(s); }
  void set_fractions(double start, double end) {
    start_fraction_ = start;
    end_fraction_ = end;
  }
  const std::vector<RGraphSegment>& segments() const { return segments_; }
  void Clear();

 private:
  std::vector<RGraphSegment> segments_;
  double start_fraction_ = 0.0;
  double end_fraction_ = 1.0;
};

}  // namespace routing
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_ROUTING_SEARCH_RGRAPH_PATH_H_
