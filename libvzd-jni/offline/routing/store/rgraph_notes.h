// Route notes of a segment: the iterator over one kind of notes, and the
// subpaths that say which consecutive segments a note spans.
#ifndef VZD_OFFLINE_ROUTING_STORE_RGRAPH_NOTES_H_
#define VZD_OFFLINE_ROUTING_STORE_RGRAPH_NOTES_H_

#include <stdint.h>

#include <memory>
#include <vector>

#include "offline/routing/describer/abstract_segment.h"
#include "offline/routing/store/rgraph_segment.h"
#include "wendric/offline/client/proto/routile_note.sx.h"

namespace carmo_vzd_offline {
namespace routing {

// Describer note kinds 0-10 and the stored note types.
int ToStoredNoteType(int kind);
int FromStoredNoteType(int type);

class RGraphNoteIterator {
 public:
  class Subpath : public wendric::PDataNoteSubpath {
   public:
    // Element i placed on segment s of a path read in `cell`.
    virtual bool Matches(const RGraphSegment& s, int i, RCell* cell, bool strict) = 0;
    // Whether the subpath fits the path when its element `offset` (negative:
    // from the end) is placed at `position`.
    static bool MatchesPath(Subpath* subpath, const std::vector<RGraphSegment>& path, int position,
                            int offset, bool partial);
  };
  class SimpleSubpath : public Subpath {
   public:
    void set_note(const wendric::RoutileNote* note) { note_ = note; }
    int size() override { return note_ == nullptr ? 0 : note_->node_numbers_size(); }
    int64_t NodeAt(int i) override { return note_->node_numbers(i); }
    bool Matches(const RGraphSegment& s, int i, RCell* cell, bool strict) override;

   private:
    const wendric::RoutileNote* note_ = nullptr;
  };
  class CompactSubpath : public Subpath {
   public:
    void Init(RCell* cell, uint32_t segment, const wendric::RoutileNote* note);
    int size() override { return static_cast<int>(cache_.size()); }
    int64_t NodeAt(int i) override;
    bool Matches(const RGraphSegment& s, int i, RCell* cell, bool strict) override;
    int64_t Resolve(int i);
    int anchor() const { return anchor_; }

   private:
    RCell* cell_ = nullptr;
    const wendric::RoutileNote* note_ = nullptr;
    int anchor_ = -1;
    std::vector<int64_t> cache_;
  };

  RGraphNoteIterator(const RGraphSegment& segment, int stored_type);
  bool AtEnd() const { return current_ == nullptr; }
  void Next();
  const wendric::RoutileNote& note() const { return note_; }
  Subpath* subpath();
  uint64_t NoteKey(uint32_t delta) const;

 private:
  void AdvanceToMatch();
  void StepEntry();

  RGraphSegment segment_;
  int stored_type_;
  uint32_t entry_index_ = kNone32;  // note-list record of the current entry
  const uint8_t* current_ = nullptr;
  wendric::RoutileNote note_;
  SimpleSubpath simple_;
  CompactSubpath compact_;
};

class RGraphPDataNoteIterator : public wendric::PDataNoteIterator {
 public:
  RGraphPDataNoteIterator(const RGraphSegment& segment, int kind)
      : it_(segment, ToStoredNoteType(kind)) {}
  bool AtEnd() const override { return it_.AtEnd(); }
  void Next() override { it_.Next(); }
  int GetType() const override { return FromStoredNoteType(it_.note().type()); }
  int GetByteValue() const override { return 255; }
  wendric::PDataNoteSubpath* GetSubpath() override { return it_.subpath(); }
  uint64_t GetNoteKey() const override { return it_.NoteKey(0); }
  uint64_t GetSubNoteKey(int i) const override { return it_.NoteKey(1 + i); }
  const wendric::PDataName& GetName() const override { return it_.note().name(); }
  const wendric::PDataSign& GetSign() const override { return it_.note().sign(); }
  const wendric::BorderLocationName& GetBorderLocationName() const override {
    return it_.note().border_location_name();
  }
  const wendric::PDataName& GetSecondName() const override { return it_.note().second_name(); }
  const ::zentrik::serix::RepeatedPtrField<wendric::ManeuverAttributes>& GetManeuverAttributes()
      const override {
    return it_.note().maneuver_attributes();
  }
  const wendric::PDataToll& GetToll() const override { return it_.note().toll(); }
  const wendric::PDataName& GetThirdName() const override { return it_.note().third_name(); }

  RGraphNoteIterator* state() { return &it_; }

 private:
  RGraphNoteIterator it_;
};

}  // namespace routing
}  // namespace carmo_vzd_offline

namespace carmo_directions {
// -2: whether any toll note is attached; otherwise whether a toll note's
// enum equals `value`.
bool HasNoteWithValue(const wendric::AbstractSegment& segment, int value, int filter);
}  // namespace carmo_directions

#endif  // VZD_OFFLINE_ROUTING_STORE_RGRAPH_NOTES_H_
