/*
 * Words the instructions for ramps, exits, interchanges, forks and merges. A step first renders
 * its roads, signs and exit numbers to texts, where an empty text means there is nothing to name.
 * Which texts are present, together with side and turn form, selects a message from the constant
 * tables, and the present texts become its arguments. The argument order in the code and the
 * messages in the tables belong together, so neither can change alone. The short instructions
 * follow the same scheme with fewer texts.
 */
#include "offline/routing/describer/junction_steps.h"

#include "offline/routing/describer/english_defaults.h"
#include "offline/routing/describer/road_steps.h"

namespace wendric {
namespace {

using Messages3 = DescriberMessage[3];
// Four variants of a turn message: sign routes and destinations, routes
// only, destinations only, neither.
using Variants4 = DescriberMessage[4];

// Used when both a signpost and a merged road are known. The row is the turn form from TurnForm,
// the column the result of SignVariant; arguments are signpost, merged road, then the sign texts.
// The numbers do not run along the rows (row 0 is 12521, 12522, 12533, 12539), so they cannot be
// computed from row and column.
constexpr Variants4 kOnRampMergeAt[6] = {
    {Message(12521), Message(12522), Message(12533), Message(12539)},
    {Message(12523), Message(12524), Message(12534), Message(12540)},
    {Message(12525), Message(12526), Message(12535), Message(12541)},
    {Message(12527), Message(12528), Message(12536), Message(12542)},
    {Message(12529), Message(12530), Message(12537), Message(12543)},
    {Message(12531), Message(12532), Message(12538), Message(12544)}};
// Same rows and columns without a signpost: the merged road is the first argument.
constexpr Variants4 kOnRampMerge[6] = {
    {Message(11400), Message(11401), Message(11412), Message(11418)},
    {Message(11402), Message(11403), Message(11413), Message(11419)},
    {Message(11404), Message(11405), Message(11414), Message(11420)},
    {Message(11406), Message(11407), Message(11415), Message(11421)},
    {Message(11408), Message(11409), Message(11416), Message(11422)},
    {Message(11410), Message(11411), Message(11417), Message(11423)}};
// Signpost but no merged road: the signpost comes first, then the sign texts.
constexpr Variants4 kOnRampAt[6] = {
    {Message(12545), Message(12546), Message(12547), Message(12548)},
    {Message(12549), Message(12550), Message(12551), Message(12552)},
    {Message(12553), Message(12554), Message(12555), Message(12556)},
    {Message(12557), Message(12558), Message(12559), Message(12560)},
    {Message(12561), Message(12562), Message(12563), Message(12564)},
    {Message(12565), Message(12566), Message(12567), Message(12568)}};
// Neither signpost nor merged road. The short instruction also takes its turn wording from here,
// from columns 1 to 3, which need one text or none.
constexpr Variants4 kOnRampTurn[6] = {
    {Message(11436), Message(11437), Message(11438), Message(11439)},
    {Message(11440), Message(11441), Message(11442), Message(11443)},
    {Message(11444), Message(11445), Message(11446), Message(11447)},
    {Message(11448), Message(11449), Message(11450), Message(11451)},
    {Message(11452), Message(11453), Message(11454), Message(11455)},
    {Message(11456), Message(11457), Message(11458), Message(11459)}};

// Plain ramp forms, by side phrase (left, right, none).
constexpr Messages3 kMergeViaRampTo = {Message(11424), Message(11426), Message(11428)};
// Arguments are the merged road and the route signs.
constexpr Messages3 kMergeViaRamp = {Message(11425), Message(11427), Message(11429)};
// Arguments are the merged road and the destinations.
constexpr Messages3 kMergeViaTheRampTo = {Message(11430), Message(11431), Message(11432)};
// The merged road is the single argument.
constexpr Messages3 kTakeTheRampOnto = {Message(11433), Message(11434), Message(11435)};
constexpr Messages3 kTakeRampTo = {Message(11460), Message(11462), Message(11464)};
// Takes the route signs alone; the short instruction uses it too when there is no turn form.
constexpr Messages3 kTakeRamp = {Message(11461), Message(11463), Message(11465)};
constexpr Messages3 kTakeTheRampTo = {Message(11466), Message(11468), Message(11470)};
// Takes no arguments, the last resort of both on-ramp instructions when there is no turn form.
constexpr Messages3 kTakeTheRamp = {Message(11467), Message(11469), Message(11471)};

// Off-ramp forms, by side phrase: J junction, N exit number, O road merged
// onto, S route signs, D destinations.
constexpr Messages3 kJunctionStayOnToward = {Message(17934), Message(17936), Message(17938)};
constexpr Messages3 kJunctionStayOn = {Message(17935), Message(17937), Message(17939)};
// The "onto" forms are for a merge that changes the road; the "stay on" forms above take the same
// arguments when stays_on_road_ is set.
constexpr Messages3 kJunctionOntoToward = {Message(11500), Message(11502), Message(11504)};
constexpr Messages3 kJunctionOnto = {Message(11501), Message(11503), Message(11505)};
constexpr Messages3 kJunctionSignsTo = {Message(11506), Message(11508), Message(11510)};
constexpr Messages3 kJunctionSigns = {Message(11507), Message(11509), Message(11511)};
constexpr Messages3 kJunctionToward = {Message(11512), Message(11513), Message(11514)};
// Names the junction alone. The short instruction uses it for junction wording whatever else is
// known.
constexpr Messages3 kExitAtJunction = {Message(11515), Message(11516), Message(11517)};
constexpr Messages3 kExitNumberStayOnToward = {Message(17940), Message(17942), Message(17944)};
constexpr Messages3 kExitNumberStayOn = {Message(17941), Message(17943), Message(17945)};
constexpr Messages3 kExitNumberMergeToward = {Message(11518), Message(11520), Message(11522)};
constexpr Messages3 kExitNumberMerge = {Message(11519), Message(11521), Message(11523)};
constexpr Messages3 kExitStayOnToward = {Message(17952), Message(17954), Message(17956)};
constexpr Messages3 kExitStayOn = {Message(17953), Message(17955), Message(17957)};
constexpr Messages3 kExitOntoToward = {Message(11530), Message(11532), Message(11534)};
constexpr Messages3 kExitOnto = {Message(11531), Message(11533), Message(11535)};
constexpr Messages3 kExitNumberForToward = {Message(11536), Message(11540), Message(11544)};
constexpr Messages3 kExitNumberFor = {Message(11537), Message(11541), Message(11545)};
constexpr Messages3 kExitNumberToward = {Message(11538), Message(11542), Message(11546)};
constexpr Messages3 kExitNumber = {Message(11539), Message(11543), Message(11547)};
constexpr Messages3 kSignedExitToward = {Message(11548), Message(11550), Message(11552)};
constexpr Messages3 kSignedExit = {Message(11549), Message(11551), Message(11553)};
constexpr Messages3 kTheExitToward = {Message(11554), Message(11556), Message(11558)};
constexpr Messages3 kTheExit = {Message(11555), Message(11557), Message(11559)};

// Interchange forms by interchange name known, side (left, right, other)
// and signs (routes and destinations, routes, destinations, none).
constexpr DescriberMessage kInterchange[2][3][4] = {
    {{Message(13262), Message(13263), Message(13264), Message(25609)},
     {Message(13265), Message(13266), Message(13267), Message(25610)},
     {Message(13268), Message(13269), Message(13270), Message(25611)}},
    {{Message(25615), Message(25616), Message(25617), Message(25625)},
     {Message(25618), Message(25619), Message(25620), Message(25626)},
     {Message(25621), Message(25622), Message(25623), Message(25627)}}};

// Keep-or-fork forms: right fork, right keep, left fork, left keep, no side.
constexpr int kNoSideForm = 4;
// One wording family for a side and kind of maneuver. Here C is the road continued on, S the
// signs, M the road merged onto and W the later road, as the texts c, s, m and w in
// KeepOrForkStep::Instruction.
struct KeepForms {
  // C alone, C and M, C and S, C with S and M.
  DescriberMessage stay_on[4];
  // Same column order as stay_on, for when StaysOn finds that the road changes.
  DescriberMessage continue_on[4];
  // Without C: S, S and M, M (with a side; without one: M on a ramp), W,
  // nothing (without a side: on a ramp).
  DescriberMessage signs;
  // Signs come first in the arguments, then the merged road.
  DescriberMessage signs_merge;
  DescriberMessage merge;
  DescriberMessage toward;
  // Takes no arguments. Without a side it is limited to ramps, and kContinue replaces it
  // elsewhere.
  DescriberMessage bare;
};
// The row order is fixed by KeepOrForkStep::Form, which computes the index by arithmetic. Moving a
// row would swap sides or kinds of maneuver without a compile error.
constexpr KeepForms kKeepForms[5] = {
    {{Message(17921), Message(17920), Message(17919), Message(17918)},
     {Message(17925), Message(17924), Message(17923), Message(17922)},
     Message(17304),
     Message(17303),
     Message(17305),
     Message(17306),
     Message(17307)},
    {{Message(17929), Message(17928), Message(17927), Message(17926)},
     {Message(17933), Message(17932), Message(17931), Message(17930)},
     Message(17309),
     Message(17308),
     Message(17310),
     Message(17311),
     Message(17312)},
    {{Message(17905), Message(17904), Message(17903), Message(17902)},
     {Message(17909), Message(17908), Message(17907), Message(17906)},
     Message(17294),
     Message(17293),
     Message(17295),
     Message(17296),
     Message(17297)},
    {{Message(17913), Message(17912), Message(17911), Message(17910)},
     {Message(17917), Message(17916), Message(17915), Message(17914)},
     Message(17299),
     Message(17298),
     Message(17300),
     Message(17301),
     Message(17302)},
    {{Message(17897), Message(17896), Message(17895), Message(17894)},
     {Message(17901), Message(17900), Message(17899), Message(17898)},
     Message(17289),
     Message(17288),
     Message(17291),
     Message(17290),
     Message(17292)}};
// Fallback for a maneuver without side, off a ramp, when no road or sign text exists.
constexpr DescriberMessage kContinue = Message(17893);

constexpr DescriberMessage kMergeOnto = Message(10600);
constexpr DescriberMessage kMergeOntoTheRoad = Message(25629);

// Which of four variants the route (r) and destination (d) texts select.
int SignVariant(const std::string& r, const std::string& d) {
  // Returns 0 for both texts, 1 for routes only, 2 for destinations only and 3 for neither,
  // matching the column order of the tables. Routes "A 5" with no destination give 1.
  return r.empty() ? (d.empty() ? 3 : 2) : (d.empty() ? 1 : 0);
}

// The route and destination texts that a variant fills in.
void AppendSignArgs(const std::string& r, const std::string& d, std::vector<std::string>* args) {
  // Skipping empty texts keeps the argument count in step with the variant that SignVariant chose
  // from the same two strings. Routes go before destinations.
  if (!r.empty()) args->push_back(r);
  if (!d.empty()) args->push_back(d);
}

}  // namespace

RampStep::RampStep(Localization* localization, const SegmentNameSet& ramp_names,
                   const SegmentNameSet& to_names, const ManeuverAttributes& attributes,
                   bool far_side, const StepNameSet& sign_record)
    : DescriberStep(localization, attributes, sign_record),
      ramp_names_(ramp_names),
      to_names_(to_names),
      far_side_(far_side) {}

// The base components come first. Ramp names get a different kind when the ramp is out of
// sequence, so that they can be told from names of the road itself.
void RampStep::CollectComponents(std::vector<StepComponent>* out) const {
  DescriberStep::CollectComponents(out);
  AddNamesComponent(&ramp_names_, in_sequence_ ? kNamesComponent : kRampOutOfSequenceComponent,
                    out);
  AddNamesComponent(&to_names_, kAfterRampComponent, out);
}

void RampStep::AppendTurnTag(std::string* out) {
  // The side of a far-side ramp is given by this tag, because SidePhraseIndex and TurnForm both
  // keep it out of the words. Other ramps, and those without a side, write nothing here.
  if (!far_side_ || TurnSide() == kSideNone) return;
  *out += "<turn side='";
  *out += SideName(TurnSide());
  *out += "'/>";
}

// Marks types 1 and 4 as slight and type 3 as sharp; other types leave the markup as it is. The
// attribute text starts with a space because it goes inside an existing tag.
void RampStep::DecorateTurnTag(std::string* markup) {
  const int t = turn_type();
  if (t == 1 || t == 4) {
    InsertTurnAttribute(" type='SLIGHT'", markup);
  } else if (t == 3) {
    InsertTurnAttribute(" type='SHARP'", markup);
  }
}

// Index into the Messages3 tables: 0 for left, 1 for right, 2 for no side. A far-side ramp uses
// the form without a side even if its side is known.
int RampStep::SidePhraseIndex() const {
  if (far_side_) return 2;
  return side() == 1 ? 0 : side() == 2 ? 1 : 2;
}

// Empty while a merge follows, so an instruction names either the road merged onto or the route
// signs, not both.
std::string RampStep::RampRouteText(const StepTextContext& context) const {
  return merge_follows_ ? std::string() : RouteSignText(context);
}

// Signs win over road names: once a sign record exists its text is returned as it is, even if
// empty. Without one the road after the ramp serves as destination, unless a merge follows, since
// the callers then name that road as the one merged onto.
std::string RampStep::RampDestinationText(const StepTextContext& context) const {
  if (!IsEmpty(sign_record_)) return DestinationSignText(context);
  return merge_follows_ ? std::string() : RoadTextOf(to_names_, context);
}

// A negative result sends the callers to the plain ramp forms. Other results are used directly as
// a row of the on-ramp tables, so they have to stay below 6.
int OnRampStep::TurnForm() const { return far_side_ ? -1 : TurnPhraseIndex(turn_type(), side()); }

void OnRampStep::Instruction(const StepTextContext& context, std::string* out) {
  const std::string a = SignpostText(signpost_, context);
  const std::string m = merge_follows_ ? RoadTextOf(to_names_, context) : std::string();
  const std::string r = RampRouteText(context);
  const std::string d = RampDestinationText(context);
  const int p = TurnForm();
  const int q = SidePhraseIndex();
  const int v = SignVariant(r, d);
  std::vector<std::string> args;
  // The turn wording applies. Arguments are pushed in the order signpost, merged road, routes,
  // destinations, with absent ones skipped.
  if (p >= 0) {
    if (!a.empty()) args.push_back(a);
    if (!m.empty()) args.push_back(m);
    AppendSignArgs(r, d, &args);
    // Merged road and signpost pick the table, then turn form and sign variant the entry. A
    // signpost and a destination without merge or routes give kOnRampAt[p][2] with two arguments.
    const Variants4* table = !m.empty() ? (a.empty() ? kOnRampMerge : kOnRampMergeAt)
                                        : (a.empty() ? kOnRampTurn : kOnRampAt);
    AppendMessage(table[p][v], args, out);
    return;
  }
  // The plain forms have no place for a signpost, so its text is not passed on here even when
  // there is one.
  if (!m.empty()) args.push_back(m);
  AppendSignArgs(r, d, &args);
  // Both pointer tables are ordered by SignVariant, so v selects the form and q then the side
  // phrase.
  static constexpr const Messages3* kMergeForms[4] = {&kMergeViaRampTo, &kMergeViaRamp,
                                                      &kMergeViaTheRampTo, &kTakeTheRampOnto};
  static constexpr const Messages3* kRampForms[4] = {&kTakeRampTo, &kTakeRamp, &kTakeTheRampTo,
                                                     &kTakeTheRamp};
  // For example, with no merge, no routes, destination "Bonn" and a left ramp, v is 2 and q is 0,
  // which gives kTakeTheRampTo[0], message 11466, with "Bonn" as its argument.
  AppendMessage((*(m.empty() ? kRampForms : kMergeForms)[v])[q], args, out);
}

// Names one thing at most: the routes, else the destinations, else just the ramp. The signpost and
// the road merged onto are left out, so a ramp before a merge that has no sign record gets the
// bare form.
void OnRampStep::ShortInstruction(const StepTextContext& context, std::string* out) {
  const std::string r = RampRouteText(context);
  const std::string d = RampDestinationText(context);
  const int p = TurnForm();
  const int q = SidePhraseIndex();
  if (!r.empty()) {
    AppendMessage(p >= 0 ? kOnRampTurn[p][1] : kTakeRamp[q], {r}, out);
  } else if (!d.empty()) {
    AppendMessage(p >= 0 ? kOnRampTurn[p][2] : kTakeTheRampTo[q], {d}, out);
  } else {
    AppendMessage(p >= 0 ? kOnRampTurn[p][3] : kTakeTheRamp[q], {}, out);
  }
}

void OnRampStep::FormatStepMarkup(const StepTextContext& context, bool with_notes,
                                  std::string* out) {
  // The base has to write the markup first, because DecorateTurnTag edits the tag within it.
  DescriberStep::FormatStepMarkup(context, with_notes, out);
  // Type 0 passes the test but gets no attribute from DecorateTurnTag. A near-side ramp is thus
  // marked for type 4, a far-side one also for types 1 and 3.
  if (turn_type() == 0 || turn_type() == 4 || far_side_) DecorateTurnTag(out);
}

void OnRampStep::CollectComponents(std::vector<StepComponent>* out) const {
  RampStep::CollectComponents(out);
  AddSignpostComponent(&signpost_, out);
}

// Exit numbers are taken from the ramp's names. The flag decides whether they are looked up;
// without it the text is empty and the wording without a number follows.
std::string OffRampStep::ExitNumberText(const StepTextContext& context) const {
  return has_exit_number_ ? ExitList(ramp_names_, localization_, context) : std::string();
}

void OffRampStep::Instruction(const StepTextContext& context, std::string* out) {
  const std::string n = ExitNumberText(context);
  // Junction wording reuses the exit number text as the junction's name. If that text is empty, j
  // is empty too and the ordinary exit forms below apply.
  const std::string j = junction_wording_ ? n : std::string();
  // Set just when a merge follows and the road has a name. In that case RampRouteText is empty, so
  // o and s do not occur together in the branches below.
  const std::string o = merge_follows_ ? RoadTextOf(to_names_, context) : std::string();
  const std::string s = RampRouteText(context);
  const std::string d = RampDestinationText(context);
  const bool stays = stays_on_road_;
  const int q = SidePhraseIndex();
  // The branches go from the most specific text to the least: junction, number with merged road,
  // merged road, number, routes, destinations, nothing. Each returns at once, so a later branch
  // can rely on the earlier texts being absent.
  if (!j.empty()) {
    if (!o.empty()) {
      if (stays) {
        if (!d.empty()) return AppendMessage(kJunctionStayOnToward[q], {j, o, d}, out);
        return AppendMessage(kJunctionStayOn[q], {j, o}, out);
      }
      if (!d.empty()) return AppendMessage(kJunctionOntoToward[q], {j, o, d}, out);
      return AppendMessage(kJunctionOnto[q], {j, o}, out);
    }
    if (!s.empty()) {
      if (!d.empty()) return AppendMessage(kJunctionSignsTo[q], {j, s, d}, out);
      return AppendMessage(kJunctionSigns[q], {j, s}, out);
    }
    if (!d.empty()) return AppendMessage(kJunctionToward[q], {j, d}, out);
    return AppendMessage(kExitAtJunction[q], {j}, out);
  }
  // Reached without junction wording, since otherwise j would have been set from the same text.
  if (!n.empty() && !o.empty()) {
    if (stays) {
      if (!d.empty()) return AppendMessage(kExitNumberStayOnToward[q], {n, o, d}, out);
      return AppendMessage(kExitNumberStayOn[q], {n, o}, out);
    }
    if (!d.empty()) return AppendMessage(kExitNumberMergeToward[q], {n, o, d}, out);
    return AppendMessage(kExitNumberMerge[q], {n, o}, out);
  }
  if (!o.empty()) {
    if (stays) {
      if (!d.empty()) return AppendMessage(kExitStayOnToward[q], {o, d}, out);
      return AppendMessage(kExitStayOn[q], {o}, out);
    }
    if (!d.empty()) return AppendMessage(kExitOntoToward[q], {o, d}, out);
    return AppendMessage(kExitOnto[q], {o}, out);
  }
  // No road to merge onto is left at this point. Number "12", routes "A 9" and destination "Bonn"
  // on the right give kExitNumberForToward[1], message 11540, with the three texts in that order.
  if (!n.empty()) {
    if (!s.empty()) {
      if (!d.empty()) return AppendMessage(kExitNumberForToward[q], {n, s, d}, out);
      return AppendMessage(kExitNumberFor[q], {n, s}, out);
    }
    if (!d.empty()) return AppendMessage(kExitNumberToward[q], {n, d}, out);
    return AppendMessage(kExitNumber[q], {n}, out);
  }
  if (!s.empty()) {
    if (!d.empty()) return AppendMessage(kSignedExitToward[q], {s, d}, out);
    return AppendMessage(kSignedExit[q], {s}, out);
  }
  if (!d.empty()) return AppendMessage(kTheExitToward[q], {d}, out);
  // Nothing is known but the exit itself; the side phrase still applies here, unlike in the short
  // instruction.
  AppendMessage(kTheExit[q], {}, out);
}

// Takes the first text available in the order junction, exit number, routes, destinations and
// drops the rest. The road merged onto is not mentioned, so staying on the road makes no
// difference here.
void OffRampStep::ShortInstruction(const StepTextContext& context, std::string* out) {
  const std::string n = ExitNumberText(context);
  const std::string j = junction_wording_ ? n : std::string();
  const std::string s = RampRouteText(context);
  const std::string d = RampDestinationText(context);
  const int q = SidePhraseIndex();
  if (!j.empty()) {
    AppendMessage(kExitAtJunction[q], {j}, out);
  } else if (!n.empty()) {
    AppendMessage(kExitNumber[q], {n}, out);
  } else if (!s.empty()) {
    AppendMessage(kSignedExit[q], {s}, out);
  } else if (!d.empty()) {
    AppendMessage(kTheExitToward[q], {d}, out);
  } else {
    AppendMessage(kTheExit[2], {}, out);  // never with a side
  }
}

void OffRampStep::FormatStepMarkup(const StepTextContext& context, bool with_notes,
                                   std::string* out) {
  // The base writes the tag that the next call changes, so the order matters. Unlike for on-ramps,
  // the attribute does not depend on side or far side.
  DescriberStep::FormatStepMarkup(context, with_notes, out);
  DecorateTurnTag(out);
}

// Whether a usable name exists is decided once, from the constructor argument, and later gates the
// lookup in Instruction.
InterchangeStep::InterchangeStep(Localization* localization,
                                 const SegmentNameSet& interchange_names,
                                 const ManeuverAttributes& attributes,
                                 const StepNameSet& sign_record)
    : DescriberStep(localization, attributes, sign_record),
      interchange_names_(interchange_names),
      has_interchange_name_(HasPlainName(interchange_names)) {}

void InterchangeStep::Instruction(const StepTextContext& context, std::string* out) {
  const std::string i = has_interchange_name_
                            ? InterchangeList(interchange_names_, localization_, context)
                            : std::string();
  const std::string fs = RouteSignText(context);
  const std::string ts = DestinationSignText(context);
  const int s = side() == 1 ? 0 : side() == 2 ? 1 : 2;
  std::vector<std::string> args;
  // The interchange name precedes the sign texts and is skipped when empty, in step with the first
  // table index below.
  if (!i.empty()) args.push_back(i);
  AppendSignArgs(fs, ts, &args);
  // The first index tests the text and not the flag, so a name that renders as empty also gets the
  // unnamed form. A named interchange on the right with routes only gives kInterchange[0][1][1],
  // message 13266.
  AppendMessage(kInterchange[i.empty() ? 1 : 0][s][SignVariant(fs, ts)], args, out);
}

KeepOrForkStep::KeepOrForkStep(Localization* localization, const ManeuverAttributes& attributes,
                               const SegmentNameSet& from_names, const SegmentNameSet& to_names,
                               const SegmentNameSet& later_names, const StepNameSet& sign_record,
                               bool fork, bool on_ramp)
    : DescriberStep(localization, attributes, sign_record),
      from_names_(from_names),
      to_names_(to_names),
      later_names_(later_names),
      fork_(fork),
      on_ramp_(on_ramp) {}

// Row of kKeepForms: right fork 0, right keep 1, left fork 2, left keep 3, no side 4. A left keep
// is 2 + 1 = 3. A side other than 1 and 3 counts as right.
int KeepOrForkStep::Form() const {
  if (side() == 3) return kNoSideForm;
  return (side() == 1 ? 2 : 0) + (fork_ ? 0 : 1);
}

void KeepOrForkStep::Instruction(const StepTextContext& context, std::string* out) {
  const std::string c = RoadTextOf(to_names_, context);
  const std::string s = AllSignText(context);
  // While a merge follows, m and w hold the same text, because both come from later_names_. They
  // differ in the wording they lead to: merging onto the road or heading toward it.
  const std::string m = merge_follows_ ? RoadTextOf(later_names_, context) : std::string();
  const std::string w = RoadTextOf(later_names_, context);
  const bool stays = StaysOn(from_names_, to_names_);
  const int form = Form();
  const KeepForms& forms = kKeepForms[form];
  if (!c.empty()) {
    // Signs add 2 and a merged road adds 1, matching the column order in KeepForms. Road and signs
    // without a merge give row 2; for a right fork that stays on its road this is message 17919.
    const int row = (s.empty() ? 0 : 2) + (m.empty() ? 0 : 1);
    std::vector<std::string> args = {c};
    if (!s.empty()) args.push_back(s);
    if (!m.empty()) args.push_back(m);
    AppendMessage(stays ? forms.stay_on[row] : forms.continue_on[row], args, out);
    return;
  }
  // No road to continue on is known, so the signs lead, and whether the maneuver stays on the road
  // no longer matters.
  if (!s.empty()) {
    if (m.empty()) return AppendMessage(forms.signs, {s}, out);
    return AppendMessage(forms.signs_merge, {s, m}, out);
  }
  // With a side there is a form for every remaining case, so this block returns in all paths.
  if (form != kNoSideForm) {
    if (!m.empty()) return AppendMessage(forms.merge, {m}, out);
    if (!w.empty()) return AppendMessage(forms.toward, {w}, out);
    return AppendMessage(forms.bare, {}, out);
  }
  // Without a side a merge is only named on a ramp.
  if (!m.empty() && on_ramp_) return AppendMessage(forms.merge, {m}, out);
  // Off a ramp a road merged onto still gets named here, as the road headed toward, since w holds
  // its text as well.
  if (!w.empty()) return AppendMessage(forms.toward, {w}, out);
  if (on_ramp_) return AppendMessage(forms.bare, {}, out);
  // No side, no ramp and no text: the table has no form for this case.
  AppendMessage(kContinue, {}, out);
}

// The order of preference depends on the side. With a side the road continued on is named, or
// nothing; without one the signs come before that road, the reverse of the full instruction, and
// the later road is a fallback.
void KeepOrForkStep::ShortInstruction(const StepTextContext& context, std::string* out) {
  const std::string c = RoadTextOf(to_names_, context);
  const std::string s = AllSignText(context);
  const std::string w = RoadTextOf(later_names_, context);
  const bool stays = StaysOn(from_names_, to_names_);
  const int form = Form();
  const KeepForms& forms = kKeepForms[form];
  if (form != kNoSideForm) {
    if (c.empty()) return AppendMessage(forms.bare, {}, out);
    // Column 0 is the form that takes the road alone, so one argument is right for both families.
    return AppendMessage(stays ? forms.stay_on[0] : forms.continue_on[0], {c}, out);
  }
  if (!s.empty()) return AppendMessage(forms.signs, {s}, out);
  if (c.empty()) {
    if (!w.empty()) return AppendMessage(forms.toward, {w}, out);
    if (on_ramp_) return AppendMessage(forms.bare, {}, out);
    return AppendMessage(kContinue, {}, out);
  }
  AppendMessage(stays ? forms.stay_on[0] : forms.continue_on[0], {c}, out);
}

void KeepOrForkStep::CollectComponents(std::vector<StepComponent>* out) const {
  DescriberStep::CollectComponents(out);
  AddNamesComponent(&to_names_, kNamesComponent, out);
  // On a ramp fork the later names belong to the road after the ramp; in the other cases they tell
  // where the road leads.
  AddNamesComponent(&later_names_, fork_ && on_ramp_ ? kAfterRampComponent : kTowardComponent, out);
}

// A merge has no side or turn type to pass on, so the base gets default attributes.
MergeStep::MergeStep(Localization* localization, const SegmentNameSet& names,
                     const StepNameSet& sign_record)
    : DescriberStep(localization, ManeuverAttributes(), sign_record), names_(names) {}

// Signs do not appear in the wording. A road without a usable name needs its own message, since
// the usual one would be left with an empty argument.
void MergeStep::Instruction(const StepTextContext& context, std::string* out) {
  const std::string n = RoadTextOf(names_, context);
  if (n.empty()) {
    AppendMessage(kMergeOntoTheRoad, {}, out);
  } else {
    AppendMessage(kMergeOnto, {n}, out);
  }
}

// Base components come first, as in the other steps here, followed by the road merged onto as the
// step's own name.
void MergeStep::CollectComponents(std::vector<StepComponent>* out) const {
  DescriberStep::CollectComponents(out);
  AddNamesComponent(&names_, kNamesComponent, out);
}

}  // namespace wendric
