// A test-only segment whose notes the test lists, a path over such segments
// whose subpath match the test decides, and names made for tests.
#ifndef VZD_OFFLINE_ROUTING_DESCRIBER_TESTING_FAKE_SEGMENT_H_
#define VZD_OFFLINE_ROUTING_DESCRIBER_TESTING_FAKE_SEGMENT_H_

#include <stdint.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "offline/routing/describer/abstract_segment.h"
#include "offline/routing/describer/parsed_name.h"
#include "offline/routing/describer/step_name_sets.h"

namespace wendric {

struct FakeNote {
  int kind = 0;
  uint64_t key = 0;
  std::vector<uint64_t> entry_keys;  // one per entry of `sign`
  PDataName name;                    // kinds 1 and 8
  PDataSign sign;                    // kind 2
  int mode = -1;                     // travel mode; -1 for any
  bool on_path = true;               // what the fake path's subpath match answers
};

PDataName MakeName(const std::string& text, const std::string& language, uint32_t flags);

// Parsed names owned by the test, parsed as the name cache parses them.
class TestNames {
 public:
  const ParsedName* Make(const std::string& text, uint32_t flags = 0,
                         const std::string& language = "en", const std::string& region = "US");

 private:
  std::vector<std::unique_ptr<ParsedName>> names_;
};

// A segment's name set of these names, with the segment id `id`.
SegmentNameSet NameSetOf(const std::vector<const ParsedName*>& names, uint64_t id);
// A US sign record of these names, read in this order.
StepNameSet SignRecordOf(const std::vector<const ParsedName*>& names);
// A signpost of these names.
RoadNameSet SignpostOf(const std::vector<const ParsedName*>& names);

class FakeSegment : public AbstractSegment {
 public:
  FakeSegment(std::string country, uint64_t name_key)
      : country_(std::move(country)), name_key_(name_key) {}
  void AddNote(const FakeNote& note) { notes_.push_back(note); }

  void GetPolyline(std::vector<std::pair<double, double>>*) const override {}
  bool GetFeatureId(uint64_t*) const override { return false; }
  std::string GetCountryCode() const override { return country_; }
  std::unique_ptr<PDataNoteIterator> CreateNoteIterator(int kind, int filter) const override;
  bool GetAttribute(int, int) const override { return false; }
  float GetLength() override { return 0; }
  uint64_t GetNameKey() const override { return name_key_; }
  bool IsOfFeatureType(int32_t) const override { return false; }
  bool ReservedQuery11() const override { return false; }
  bool ReservedQuery12() const override { return false; }
  std::vector<std::unique_ptr<AbstractSegment>> GetSuccessors() const override { return {}; }
  bool ReservedQuery14() const override { return false; }

 private:
  std::string country_;
  uint64_t name_key_;
  std::vector<FakeNote> notes_;
};

// Its subpath match answers the note's `on_path`.
class FakePath : public AbstractPath {
 public:
  void Add(std::unique_ptr<FakeSegment> s) { segments_.push_back(std::move(s)); }
  AbstractSegment* segment(int i) override { return segments_[i].get(); }
  int num_segments() const override { return static_cast<int>(segments_.size()); }
  double start_fraction() const override { return 0; }
  double end_fraction() const override { return 1; }
  bool MatchesSubpath(int i, PDataNoteSubpath* subpath, int j, bool partial) override;
  void CheckRepeatedSegments(bool*, bool*) const override {}

 private:
  std::vector<std::unique_ptr<FakeSegment>> segments_;
};

}  // namespace wendric

#endif  // VZD_OFFLINE_ROUTING_DESCRIBER_TESTING_FAKE_SEGMENT_H_
