/*
 * Supplies in-memory names, notes, segments and paths so that describer code can run without a
 * road graph. A segment hands out iterators over its matching notes, each iterator wraps the
 * current note's on_path value in a subpath, and FakePath reads that value back as its answer.
 */
#include "offline/routing/describer/testing/fake_segment.h"

namespace wendric {
namespace {

class FakeSubpath : public PDataNoteSubpath {
 public:
  explicit FakeSubpath(bool on_path) : on_path_(on_path) {}
  int size() override { return 1; }
  int64_t NodeAt(int) override { return 0; }
  bool on_path() const { return on_path_; }

 private:
  bool on_path_;
};

// Walks pointers to notes that the segment owns, so the segment has to outlive it. The accessors
// that read a note index the list directly and may be called only while AtEnd is false.
class FakeNoteIterator : public PDataNoteIterator {
 public:
  explicit FakeNoteIterator(std::vector<const FakeNote*> notes) : notes_(std::move(notes)) {
    if (!notes_.empty()) subpath_ = std::make_unique<FakeSubpath>(notes_[0]->on_path);
  }
  bool AtEnd() const override { return i_ >= notes_.size(); }
  void Next() override {
    ++i_;
    // Replaces the previous subpath, so a pointer from GetSubpath is good only until the next call
    // of Next.
    if (!AtEnd()) subpath_ = std::make_unique<FakeSubpath>(notes_[i_]->on_path);
  }
  int GetType() const override { return notes_[i_]->kind; }
  int GetByteValue() const override { return 0; }
  PDataNoteSubpath* GetSubpath() override { return subpath_.get(); }
  uint64_t GetNoteKey() const override { return notes_[i_]->key; }
  // Needs one entry key for each sign entry, in the same order.
  uint64_t GetSubNoteKey(int k) const override { return notes_[i_]->entry_keys[k]; }
  const PDataName& GetName() const override { return notes_[i_]->name; }
  const PDataSign& GetSign() const override { return notes_[i_]->sign; }
  const BorderLocationName& GetBorderLocationName() const override { return border_; }
  const PDataName& GetSecondName() const override { return notes_[i_]->name; }
  const ::zentrik::serix::RepeatedPtrField<ManeuverAttributes>& GetManeuverAttributes()
      const override {
    return attributes_;
  }
  const PDataToll& GetToll() const override { return toll_; }
  const PDataName& GetThirdName() const override { return notes_[i_]->name; }

 private:
  std::vector<const FakeNote*> notes_;
  size_t i_ = 0;
  std::unique_ptr<FakeSubpath> subpath_;
  BorderLocationName border_;
  ::zentrik::serix::RepeatedPtrField<ManeuverAttributes> attributes_;
  PDataToll toll_;
};

}  // namespace

PDataName MakeName(const std::string& text, const std::string& language, uint32_t flags) {
  PDataName n;
  n.set_text(text);
  n.set_language(language);
  n.set_flags(flags);
  return n;
}

const ParsedName* TestNames::Make(const std::string& text, uint32_t flags,
                                  const std::string& language, const std::string& region) {
  // Each name is allocated on its own, so pointers handed out earlier stay valid when the vector
  // grows. They last as long as the TestNames object.
  names_.push_back(std::make_unique<ParsedName>(MakeName(text, language, flags), region));
  names_.back()->ParseNameParts();
  return names_.back().get();
}

SegmentNameSet NameSetOf(const std::vector<const ParsedName*>& names, uint64_t id) {
  SegmentNameSet s;
  NameCache cache;
  for (const ParsedName* n : names) AddParsedName(&s, n, &cache);
  s.max_quality_ = MaxLocalQuality(s.names_);
  s.segment_ids_.insert(id);
  return s;
}

StepNameSet SignRecordOf(const std::vector<const ParsedName*>& names) {
  StepNameSet set;
  set.region_code = "US";
  for (const ParsedName* n : names) {
    set.names.insert(n);
    set.order[n] = set.next_position++;
  }
  return set;
}

// Going through InsertWithQuality settles equal names as a real fill does; regions stay empty.
RoadNameSet SignpostOf(const std::vector<const ParsedName*>& names) {
  RoadNameSet set;
  for (const ParsedName* n : names) InsertWithQuality(&set, n);
  return set;
}

std::unique_ptr<PDataNoteIterator> FakeSegment::CreateNoteIterator(int kind, int filter) const {
  std::vector<const FakeNote*> notes;
  for (const FakeNote& n : notes_) {
    // A value of -1 on either side matches everything: a note with mode 1 is found with filter 1
    // or -1, but not with 0.
    if (n.kind == kind && (filter == -1 || n.mode == -1 || n.mode == filter)) notes.push_back(&n);
  }
  return std::make_unique<FakeNoteIterator>(std::move(notes));
}

bool FakePath::MatchesSubpath(int, PDataNoteSubpath* subpath, int, bool) {
  // The cast holds only for subpaths made by FakeNoteIterator. The segment index and the other
  // arguments have no effect on the answer.
  return static_cast<FakeSubpath*>(subpath)->on_path();
}

}  // namespace wendric
