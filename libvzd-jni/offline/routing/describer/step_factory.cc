// The step objects of a described piece and the Step messages they become.
#include <math.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "offline/routing/describer/describer_constants.h"
#include "offline/routing/describer/junction_steps.h"
#include "offline/routing/describer/path_describer.h"
#include "offline/routing/describer/path_geometry.h"
#include "offline/routing/describer/road_steps.h"
#include "offline/routing/describer/roundabout_steps.h"
#include "offline/routing/describer/route_notes.h"
#include "offline/routing/describer/step_arguments.h"

namespace carmo_vzd_offline {
namespace routing {
namespace {

using wendric::ManeuverAttributes;
using wendric::SegmentNameSet;
using wendric::StepNameSet;

// The departure heading is taken over this much of the first step.
constexpr double kHeadingMeters = 10.0;
// How far the turn names search looks past the maneuver.
constexpr float kTurnNamesMeters = 500.0f;

bool IsContinuation(const ManeuverPoint& p) {
  return (p.attributes.flags() & kContinuationFlag) != 0;
}

uint32_t NoticeKindOfNote(uint32_t type) {
  switch (type) {
    case 0:
      return 1;
    case 1:
      return 2;
    case 2:
      return 3;
    case 3:
      return 9;
    case 4:
    case 5:
      return 17;
    case 6:
      return 21;
    case 7:
      return 22;
    case 8:
      return 4;
    case 11:
      return 5;
    case 13:
      return 7;
    case 14:
      return 6;
    case 15:
      return 8;
    default:
      return 0;
  }
}

double HaversineMeters(const wendric::LatLngRadians& a, const wendric::LatLngRadians& b) {
  const double dlat = sin((b.first - a.first) / 2);
  const double dlng = sin((b.second - a.second) / 2);
  const double h = dlat * dlat + cos(a.first) * cos(b.first) * dlng * dlng;
  return 2 * kEarthRadiusMeters * asin(std::min(1.0, sqrt(h)));
}

}  // namespace

// What the step classes need of a group, read from the describer's groups.
struct StepFactory {
  PathDescriber* d;

  int segments() const { return d->path_->num_segments(); }
  const SegmentGroup& group(size_t g) const { return *d->groups_[g]; }

  bool DrivingSide(int segment) const {
    if (segment < 0 || segment >= segments()) return true;
    return CountryOfSegment(*d->seg(segment)).bool_3();
  }

  // The points after `p` of group g, then those of the later groups.
  template <typename Visit>
  void ForFollowingPoints(size_t g, size_t p, Visit visit) const {
    for (size_t gi = g; gi < d->groups_.size(); ++gi) {
      const auto& points = d->groups_[gi]->points;
      for (size_t pi = gi == g ? p + 1 : 0; pi < points.size(); ++pi) {
        if (!visit(gi, *points[pi])) return;
      }
    }
  }

  // The names entered of the first point after (g, p) that does not end on
  // a ramp; none when there is no such point.
  SegmentNameSet NamesAfterRamps(size_t g, size_t p, size_t* at_group = nullptr,
                                 const ManeuverPoint** at = nullptr) const {
    SegmentNameSet names;
    ForFollowingPoints(g, p, [&](size_t gi, const ManeuverPoint& q) {
      if (q.ramp) return true;
      names = q.names_entered;
      if (at_group != nullptr) *at_group = gi;
      if (at != nullptr) *at = &q;
      return false;
    });
    return names;
  }

  // The group's first point's primary set, merged with those of the points
  // before `until` while the names continue into them.
  StepNameSet RampSignRecord(size_t g, const ManeuverPoint* until) const {
    StepNameSet sign = FirstPointOfGroup(group(g))->primary;
    ForFollowingPoints(g, 0, [&](size_t, const ManeuverPoint& q) {
      if (&q == until || !wendric::ContinuesInto(sign, q.primary, q.secondary)) return false;
      wendric::MergeWithNext(&sign, q.primary, q.secondary);
      return true;
    });
    return sign;
  }

  // The names shared with the road followed after the maneuver, found within
  // 500 m and before any ferry; none otherwise.
  SegmentNameSet TurnNames(size_t g) const {
    const auto& points = group(g).points;
    size_t pi = 0;
    const ManeuverPoint* passed = points[0].get();
    while (pi + 1 < points.size() && IsContinuation(*points[pi + 1])) passed = points[++pi].get();
    SegmentNameSet result;
    float length = 0;
    ForFollowingPoints(g, pi, [&](size_t qg, const ManeuverPoint& q) {
      if (q.end_segment >= 0 && q.end_segment < segments()) {
        RGraphSegment* end = d->seg(q.end_segment);
        if (end->GetAttribute(wendric::kFerryAttribute, -1) ||
            end->GetAttribute(wendric::kCarTransportAttribute, -1)) {
          return false;
        }
      }
      for (int s = std::max(0, q.maneuver_segment + 1); s < q.end_segment && s < segments(); ++s) {
        length += static_cast<float>(CoveredFraction(*d->path_, s) * d->seg(s)->GetLength());
      }
      if (length > kTurnNamesMeters) return false;
      wendric::NameSet shared;
      if (!wendric::HasNoLocalName(q.names_entered) &&
          wendric::CommonNames(q.names_entered, passed->names_along, &shared)) {
        // The point after q, when there is one, must not continue it.
        bool next_continues = false;
        bool seen = false;
        ForFollowingPoints(qg, IndexOf(qg, q), [&](size_t, const ManeuverPoint& r) {
          seen = true;
          next_continues = IsContinuation(r);
          return false;
        });
        if (!seen || !next_continues) {
          result.names_ = shared;
          result.max_quality_ = wendric::MaxLocalQuality(shared);
          return false;
        }
      }
      return true;
    });
    return result;
  }

  size_t IndexOf(size_t g, const ManeuverPoint& q) const {
    const auto& points = group(g).points;
    for (size_t i = 0; i < points.size(); ++i) {
      if (points[i].get() == &q) return i;
    }
    return points.size();
  }

  // The names of the segment before the group.
  SegmentNameSet NamesBefore(size_t g) const {
    const int s = group(g).first_segment - 1;
    if (s < 0 || s >= segments()) return SegmentNameSet();
    return wendric::BuildNameSet(*d->seg(s), kDescriberNoteMode, d->cache_);
  }

  std::vector<LatLngE5> StoredPolyline(int s) const {
    RGraphSegment* segment = d->seg(s);
    std::vector<LatLngE5> e5;
    if (segment->Record() != nullptr)
      GlobalRGraph::GetArcPolyline(segment->Record(), segment->cell(), &e5);
    return e5;
  }

  // Bearing over the group's first 10 m. A group that covers no distance
  // (a route that ends where it starts) has no direction of its own; it
  // takes the direction of the segment it starts on instead of the north
  // that a single point would give.
  double StartBearing(size_t g) const {
    const SegmentGroup& gr = group(g);
    std::vector<wendric::LatLngRadians> points;
    double walked = 0;
    const int last = std::min(gr.end_segment, segments()) - 1;
    for (int s = gr.first_segment; s <= last && walked < kHeadingMeters; ++s) {
      std::vector<LatLngE5> e5 = StoredPolyline(s);
      TrimPolyline(&e5, s == 0 ? d->path_->start_fraction() : 0.0,
                   s == segments() - 1 ? d->path_->end_fraction() : 1.0);
      AppendPoints(e5, s == gr.first_segment ? 0 : 1, &points, &walked);
    }
    if (walked > 0) return wendric::InitialBearing(points);
    if (gr.first_segment < 0 || gr.first_segment > last) return wendric::kNoBearing;
    return SegmentBearingAt(gr.first_segment,
                            gr.first_segment == 0 ? d->path_->start_fraction() : 0.0);
  }

  // The direction of travel along segment s at fraction f: over the 10 m
  // ahead of f, or, at the segment's end, over the 10 m up to it;
  // kNoBearing for a segment without length.
  double SegmentBearingAt(int s, double f) const {
    const std::vector<LatLngE5> stored = StoredPolyline(s);
    std::vector<LatLngE5> ahead = stored;
    TrimPolyline(&ahead, f, 1.0);
    std::vector<wendric::LatLngRadians> points;
    double walked = 0;
    AppendPoints(ahead, 0, &points, &walked);
    if (walked > 0) return wendric::InitialBearing(points);
    std::vector<LatLngE5> behind = stored;
    TrimPolyline(&behind, 0.0, f);
    points.clear();
    walked = 0;
    AppendPoints(behind, 0, &points, &walked, /*limit=*/1e300);
    if (walked <= 0) return wendric::kNoBearing;
    return wendric::Bearing(wendric::WalkAlongPolyline(points, -1, kHeadingMeters), points.back());
  }

  // Appends e5[first..] as radians while less than `limit` meters are
  // walked, adding the distance to *walked.
  static void AppendPoints(const std::vector<LatLngE5>& e5, size_t first,
                           std::vector<wendric::LatLngRadians>* points, double* walked,
                           double limit = kHeadingMeters) {
    for (size_t k = first; k < e5.size() && *walked < limit; ++k) {
      const wendric::LatLngRadians p{E5ToRadians(e5[k].first), E5ToRadians(e5[k].second)};
      if (!points->empty()) *walked += HaversineMeters(points->back(), p);
      points->push_back(p);
    }
  }

  std::unique_ptr<wendric::DescriberStep> Make(size_t g) const {
    wendric::Localization* loc = d->localization_;
    const SegmentGroup& gr = group(g);
    const ManeuverPoint& p = *FirstPointOfGroup(gr);
    if (g == 0) {
      SegmentNameSet toward;
      wendric::FindCrossStreetAhead(kDescriberNoteMode, d->path_, gr.first_segment, gr.end_segment,
                                    d->cache_, &toward);
      return std::make_unique<wendric::DepartStep>(loc, StartBearing(g), p.names_entered, toward,
                                                   p.merged);
    }
    const ManeuverPoint& q = *LastPointOfGroup(group(g - 1));
    const ManeuverAttributes& m = p.attributes;
    const int type = m.maneuver_type();
    const int turn = m.turn_type();
    if (gr.points.size() == 1 && m.silent() && m.grouping() != 1) {
      return std::make_unique<wendric::NameChangeStep>(loc, q.names_along, p.names_entered, m,
                                                       p.signpost, p.merged);
    }
    if (type == ManeuverAttributes::TURN && turn >= 1 && turn <= 3) {
      SegmentNameSet cross;
      SegmentNameSet toward;
      if (wendric::HasNoLocalName(p.names_entered)) {
        cross = NamesBefore(g);
        toward = TurnNames(g);
      }
      return std::make_unique<wendric::TurnStep>(loc, m, q.names_along, p.names_entered, cross,
                                                 toward, p.signpost, p.merged);
    }
    if ((type == ManeuverAttributes::TURN && turn == 4) || type == ManeuverAttributes::FORK) {
      return KeepOrFork(g, type == ManeuverAttributes::FORK);
    }
    if (type == ManeuverAttributes::UTURN) {
      return std::make_unique<wendric::UTurnStep>(loc, m, NamesBefore(g), p.names_entered,
                                                  p.signpost, p.merged,
                                                  DrivingSide(group(g - 1).first_segment));
    }
    if (type == ManeuverAttributes::ON_RAMP || type == ManeuverAttributes::OFF_RAMP) {
      return Ramp(g);
    }
    if (type == ManeuverAttributes::MERGE) {
      if (!wendric::HasNoLocalName(p.names_entered)) {
        return std::make_unique<wendric::MergeStep>(loc, p.names_entered, p.merged);
      }
    } else if (type == ManeuverAttributes::ROUNDABOUT_ENTER ||
               type == ManeuverAttributes::ROUNDABOUT_EXIT ||
               type == ManeuverAttributes::ROUNDABOUT_ENTER_AND_EXIT) {
      return Roundabout(g);
    } else if (type == ManeuverAttributes::FERRY || type == ManeuverAttributes::FERRY_TRAIN) {
      return std::make_unique<wendric::FerryStep>(
          loc, p.names_entered, p.merged, type == ManeuverAttributes::FERRY,
          wendric::FerryDestinationText(d->path_, gr.first_segment, gr.end_segment));
    }
    return std::make_unique<wendric::StraightStep>(loc, q.names_along, p.names_entered, p.signpost,
                                                   p.merged);
  }

  bool MergeFollows(size_t g) const {
    const auto& points = group(g).points;
    if (points.size() < 2) return false;
    const ManeuverAttributes& second = points[1]->attributes;
    return second.maneuver_type() == ManeuverAttributes::MERGE &&
           (second.flags() & kContinuationFlag) != 0 &&
           (second.flags() & kNoMergeAfterRampFlag) == 0;
  }

  std::unique_ptr<wendric::DescriberStep> Ramp(size_t g) const {
    wendric::Localization* loc = d->localization_;
    const SegmentGroup& gr = group(g);
    const ManeuverPoint& p = *FirstPointOfGroup(gr);
    const ManeuverPoint& q = *LastPointOfGroup(group(g - 1));
    const ManeuverAttributes& m = p.attributes;
    const bool off = m.maneuver_type() == ManeuverAttributes::OFF_RAMP;
    const ManeuverPoint* target = nullptr;
    const SegmentNameSet to_names = NamesAfterRamps(g, 0, nullptr, &target);
    const StepNameSet sign = RampSignRecord(g, target);
    if ((m.flags() & kInterchangeFlag) != 0) {
      return std::make_unique<wendric::InterchangeStep>(loc, p.names_along, m, sign);
    }
    const bool driving_side = DrivingSide(group(g - 1).first_segment);
    const bool far_side = (off || m.turn_type() == 0 || m.turn_type() == 4) &&
                          ((m.side() == wendric::kSideRight && driving_side) ||
                           (m.side() == wendric::kSideLeft && !driving_side));
    if (!off) {
      auto step =
          std::make_unique<wendric::OnRampStep>(loc, p.names_along, to_names, m, far_side, sign);
      step->set_signpost(p.signpost);
      step->set_merge_follows(MergeFollows(g));
      return step;
    }
    auto step =
        std::make_unique<wendric::OffRampStep>(loc, p.names_along, to_names, m, far_side, sign);
    step->set_has_exit_number(!wendric::ChooseNames(p.names_along, wendric::LanguageOf(loc),
                                                    wendric::kExitNumbersOnly, nullptr)
                                   .empty());
    step->set_stays_on_road(wendric::ChosenNamesMatch(to_names, loc, q.names_along));
    const std::string code =
        p.maneuver_segment >= 0 ? d->seg(p.maneuver_segment)->GetCountryCode() : std::string();
    step->set_junction_wording(
        wendric::CountryListContains(wendric::kJunctionWordingCountries, code));
    step->set_merge_follows(MergeFollows(g));
    return step;
  }

  std::unique_ptr<wendric::DescriberStep> KeepOrFork(size_t g, bool fork) const {
    const ManeuverPoint& p = *FirstPointOfGroup(group(g));
    const ManeuverPoint& q = *LastPointOfGroup(group(g - 1));
    SegmentNameSet to_names = p.names_entered;
    const SegmentNameSet later = p.ramp ? NamesAfterRamps(g, 0) : TurnNames(g);
    StepNameSet sign = p.merged;
    if (p.primary.has_toll_booth_name) {
      to_names = SegmentNameSet();
      sign = p.primary;
    }
    auto step = std::make_unique<wendric::KeepOrForkStep>(
        d->localization_, p.attributes, q.names_along, to_names, later, sign, fork, p.ramp);
    step->set_merge_follows(MergeFollows(g));
    return step;
  }

  std::unique_ptr<wendric::DescriberStep> Roundabout(size_t g) const {
    wendric::Localization* loc = d->localization_;
    const SegmentGroup& gr = group(g);
    const ManeuverPoint& p = *FirstPointOfGroup(gr);
    const ManeuverPoint& q = *LastPointOfGroup(group(g - 1));
    size_t xg = g;
    while (xg + 1 < d->groups_.size() && group(xg).merged_into) ++xg;
    const ManeuverPoint& x = *FirstPointOfGroup(group(xg));
    const bool on_ramp = x.ramp;
    const SegmentNameSet exit_names = on_ramp ? NamesAfterRamps(xg, 0) : x.names_entered;
    const std::string code =
        p.maneuver_segment >= 0 ? d->seg(p.maneuver_segment)->GetCountryCode() : std::string();
    std::unique_ptr<wendric::RoundaboutStep> step;
    switch (p.attributes.maneuver_type()) {
      case ManeuverAttributes::ROUNDABOUT_ENTER:
        step = std::make_unique<wendric::RoundaboutEnterStep>(loc, code, q.names_along,
                                                              p.names_along, p.primary);
        break;
      case ManeuverAttributes::ROUNDABOUT_EXIT:
        step = std::make_unique<wendric::RoundaboutExitStep>(loc, code, exit_names, p.primary,
                                                             p.attributes, on_ramp);
        break;
      default:
        step = std::make_unique<wendric::RoundaboutEnterAndExitStep>(
            loc, code, q.names_along, exit_names, p.attributes, on_ramp, x.primary,
            DrivingSide(gr.first_segment));
        break;
    }
    if (d->options_ != nullptr && d->options_->flag_25()) step->set_option_flag(true);
    return step;
  }

  void WriteNotes(const wendric::DescriberStep& t,
                  carmo_tarvex::directions::Summary* summary) const {
    if (t.notes() == nullptr) return;
    for (const wendric::StepNote& note : *t.notes()) {
      carmo_tarvex::directions::Notice* notice = summary->add_notices();
      std::string text = note.text;
      wendric::MarkupToPlainText(&text);
      notice->set_text(text);
      if (note.important)
        notice->set_kind_1(static_cast<carmo_tarvex::directions::Notice::Kind1>(1));
      if (note.side == wendric::kSideLeft || note.side == wendric::kSideRight) {
        notice->set_kind_16(static_cast<carmo_tarvex::directions::Notice::Kind16>(note.side));
      }
      notice->set_notice_kind(
          static_cast<carmo_tarvex::directions::Notice::NoticeKind>(NoticeKindOfNote(note.type)));
    }
  }
};

void MakeSteps(PathDescriber* d) {
  auto context = std::make_unique<NoteContext>();
  context->text_context = d->text_context_;
  context->path = d->path_;
  context->suppression_text = d->config().border_note_exclusions();
  context->localization = d->localization_;
  context->cache = d->cache_;
  d->note_context_ = std::move(context);
  NoteContext* notes = d->note_context_.get();
  for (const auto& group : d->groups_) GroupBorderCheck(notes, *group);
  for (size_t g = 0; g < d->groups_.size(); ++g) {
    const SegmentGroup& group = *d->groups_[g];
    std::unique_ptr<wendric::DescriberStep> step = MakeStep(d, g);
    if (group.folded) step->set_follow(false);
    step->set_in_sequence(true);
    StepNotes(notes, group, g == 0 ? nullptr : d->groups_[g - 1].get(), step.get());
    SegmentTotals::Add(&d->totals_, group.totals);
    step->set_length_meters(step->length_meters() + group.totals.distance_meters);
    step->set_duration_seconds(step->duration_seconds() + group.totals.duration_seconds);
    d->steps_.push_back(std::move(step));
  }
  RouteNotices(notes, d->notices_);
}

std::unique_ptr<wendric::DescriberStep> MakeStep(PathDescriber* d, size_t g) {
  return StepFactory{d}.Make(g);
}

void FillStep(PathDescriber* d, size_t g, carmo_tarvex::directions::Step* step) {
  wendric::DescriberStep* t = d->steps_[g].get();
  const SegmentGroup& group = *d->groups_[g];
  t->ProduceStepTexts(d->text_context_, d->fixup_.get(), true, true);
  std::string text = t->instruction_markup();
  wendric::MarkupToPlainText(&text);
  carmo_tarvex::directions::Summary* summary = step->mutable_summary();
  carmo_tarvex::directions::RenderableComponent* component = summary->add_renderable_components();
  component->set_kind(carmo_tarvex::directions::RenderableComponent::KIND_INSTRUCTION);
  component->mutable_component_text_box()->set_text(text);
  step->mutable_spoken_text()->set_text(t->voice_instruction());
  using Step = carmo_tarvex::directions::Step;
  if (t->GetManeuver() != 0) step->set_maneuver(static_cast<Step::Maneuver>(t->GetManeuver()));
  if (t->TurnSeverity() != 0) step->set_kind_8(static_cast<Step::Kind8>(t->TurnSeverity()));
  if (t->TurnSide() != wendric::kSideNone)
    step->set_kind_9(static_cast<Step::Kind9>(t->TurnSide()));
  if (t->heading() != 0) step->set_kind_10(static_cast<Step::Kind8>(t->heading()));
  if (t->HasExitAngle()) step->set_value_18(t->GetExitAngle());
  if (t->attributes().exit_number() > 0) step->set_value_11(t->attributes().exit_number());
  StepFactory factory{d};
  step->set_kind_21(static_cast<Step::Kind21>(factory.DrivingSide(group.first_segment) ? 2 : 1));
  if (!t->follow()) step->set_flag_24(false);
  factory.WriteNotes(*t, summary);
  d->AddStepCues(g, step);
  step->set_polyline_point_index(group.first_point_index);
  SetSummaryTotals(group.totals, d->unit_system_, summary);
}

void AddDestinationStep(PathDescriber* d) {
  if (d->steps_.empty()) return;
  auto step = std::make_unique<wendric::DestinationStep>(d->localization_, StepNameSet());
  step->set_destination_side(d->destination_side_);
  DestinationSideNote(step.get());
  step->ProduceStepTexts(d->text_context_, d->fixup_.get(), true, true);
  d->destination_step_ = step.get();
  d->steps_.push_back(std::move(step));
}

void FillDestinationStep(PathDescriber* d, carmo_tarvex::directions::Step* step) {
  step->set_maneuver(
      static_cast<carmo_tarvex::directions::Step::Maneuver>(wendric::kManeuverDestination));
  SetSummaryTotals(SegmentTotals(), d->unit_system_, step->mutable_summary());
  step->set_polyline_point_index(std::max(0, d->polyline_->point_count() - 1));
  if (d->destination_step_ != nullptr) {
    StepFactory{d}.WriteNotes(*d->destination_step_, step->mutable_summary());
  }
}

}  // namespace routing
}  // namespace carmo_vzd_offline
