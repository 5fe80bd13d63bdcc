/*
 * Performs edits on the document storage and keeps what is needed to reverse and repeat them. An
 * action's Apply changes the storage, fills its record and moves state_ to kApplied, without
 * posting an event. After that undo() and redo() check the state and call UndoImpl or RedoImpl,
 * which change the storage first and then post events to the host's listeners. Elements mostly
 * change liveness rather than being erased, so a record needs uuids and positions, not contents.
 * WriteToProto and ReadFromProto carry the record but not state_.
 */
#include "public/document/storage/storage_action.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <string_view>
#include <utility>

#include "engine/util/dbg/errors.h"
#include "engine/util/dbg/log.h"

namespace quillora {
namespace {

// Repeated fields have range-for iterators only.
template <typename Value, typename Field>
std::vector<Value> ToVector(const Field& field) {
  std::vector<Value> values;
  values.reserve(field.size());
  for (const Value& value : field) values.push_back(value);
  return values;
}

template <typename Field>
void Append(const std::vector<std::string>& values, Field* field) {
  for (const std::string& value : values) *field->Add() = value;
}

}  // namespace

proto::SourceDetails HostSourceDetails() {
  proto::SourceDetails source;
  source.set_origin(proto::SourceDetails::HOST);
  return source;
}

std::string RectText(const proto::Rect& rect) {
  return StringPrintf("<proto::Rect from (%f, %f) to (%f, %f)>", rect.xlow(), rect.ylow(),
                      rect.xhigh(), rect.yhigh());
}

// ---------------------------------------------------------------------------
// StorageAction

const char* StorageAction::StateText(State state) {
  switch (state) {
    case kUninitialized:
      return "kUninitialized";
    case kApplied:
      return "kApplied";
    case kUndone:
      return "kUndone";
  }
  // Reached for a value outside the enumerators, such as one cast from an integer, so the log
  // calls still get a printable string.
  return "UNKNOWN";
}

StorageAction::StorageAction(std::shared_ptr<DocumentStorage> storage,
                             std::shared_ptr<ElementDispatch> element_listeners,
                             std::shared_ptr<DeferredEvents> deferred)
    : storage_(std::move(storage)),
      element_listeners_(std::move(element_listeners)),
      deferred_(std::move(deferred)) {}

StorageAction::~StorageAction() = default;

std::string StorageAction::ToString() const { return "<Abstract StorageAction>"; }

// Runs from kApplied alone. When UndoImpl returns false the state stays kApplied, so a later
// undo() is let through again while redo() is still refused.
bool StorageAction::undo() {
  if (state_ != kApplied) {
    QN_LOG(kLogCategoryError, "invalid state transition for %p. Attempted undo() while in state %s",
           static_cast<const void*>(this), StateText(state_));
    return false;
  }
  const bool done = UndoImpl();
  if (done) state_ = kUndone;
  return done;
}

// The mirror of undo(): it needs kUndone, so an action that was just applied, or was already
// redone, is refused before RedoImpl touches the storage.
bool StorageAction::redo() {
  if (state_ != kUndone) {
    QN_LOG(kLogCategoryError, "invalid state transition for %p. Attempted redo() while in state %s",
           static_cast<const void*>(this), StateText(state_));
    return false;
  }
  const bool done = RedoImpl();
  if (done) state_ = kApplied;
  return done;
}

// Maps each uuid to the one it goes below, with an empty string for the top. The bundles are
// fetched as alive ones, so callers make the elements alive first; an element still dead would get
// no event.
void StorageAction::NotifyHostAdd(const std::map<std::string, std::string>& below_uuids) {
  std::vector<std::string> uuids;
  for (const auto& entry : below_uuids) uuids.push_back(entry.first);
  BundleParts parts;
  parts.transform = true;
  parts.element = true;
  Bundles bundles;
  if (!storage_->GetBundles(uuids, parts, kAliveOnly, &bundles)) return;
  for (proto::ElementBundle& bundle : bundles) {
    // Read before the bundle is moved into the closure below, which would leave its uuid
    // unspecified. Events follow the order of GetBundles, not the sorted order of the map.
    const std::string below = below_uuids.at(bundle.uuid());
    // The closure owns the bundle and shares the dispatch, so it holds no pointer to this action
    // or to the local list.
    Post([listeners = element_listeners_, bundle = std::move(bundle), below] {
      listeners->Send(&IElementListener::ElementAdded, bundle, below, HostSourceDetails());
    });
  }
}

// One event carries the whole list, unlike additions, which get one event for each element because
// each has its own position.
void StorageAction::NotifyHostRemove(const std::vector<std::string>& uuids) {
  proto::ElementIdList removed;
  Append(uuids, removed.mutable_uuid());
  Post([listeners = element_listeners_, removed] {
    listeners->Send(&IElementListener::ElementsRemoved, removed, HostSourceDetails());
  });
}

void StorageAction::NotifyHostMutate(const std::vector<std::string>& uuids,
                                     const std::vector<proto::AffineTransform>& transforms) {
  QN_EXPECT(uuids.size() == transforms.size());
  proto::ElementMutation mutation;
  // Uuids and transforms are paired by index. Stopping at the shorter list keeps the reads in
  // range should the sizes differ.
  for (size_t i = 0; i < std::min(uuids.size(), transforms.size()); ++i) {
    mutation.add_uuid(uuids[i]);
    *mutation.add_transform() = transforms[i];
  }
  Post([listeners = element_listeners_, mutation] {
    listeners->Send(&IElementListener::ElementsMutated, mutation, HostSourceDetails());
  });
}

// ---------------------------------------------------------------------------
// AddAction

bool AddAction::Apply(const proto::ElementBundle& bundle, const std::string& below_uuid) {
  // The record is written before the storage answers. When Add refuses, the record stays but
  // state_ does not become kApplied.
  uuid_ = bundle.uuid();
  below_uuid_ = below_uuid;
  const bool added = storage_->Add(bundle, below_uuid);
  if (added) state_ = kApplied;
  return added;
}

// Marks the element dead instead of erasing it, so that RedoImpl can revive it by uuid without
// needing the bundle again.
bool AddAction::UndoImpl() {
  const bool done = storage_->SetLiveness(std::vector<std::string>{uuid_}, Liveness::kDead);
  if (done) NotifyHostRemove({uuid_});
  return done;
}

bool AddAction::RedoImpl() {
  // Liveness comes first because NotifyHostAdd fetches alive elements. below_uuid_ serves the
  // host's event here; the storage is given no position again.
  const bool done = storage_->SetLiveness(std::vector<std::string>{uuid_}, Liveness::kAlive);
  if (done) NotifyHostAdd({{uuid_, below_uuid_}});
  return done;
}

void AddAction::WriteToProto(proto::StorageAction* out) const {
  proto::AddAction* add = out->mutable_add_action();
  add->set_uuid(uuid_);
  add->set_below_uuid(below_uuid_);
}

void AddAction::ReadFromProto(const proto::StorageAction& stored) {
  uuid_ = stored.add_action().uuid();
  below_uuid_ = stored.add_action().below_uuid();
}

// ---------------------------------------------------------------------------
// RemoveAction

bool RemoveAction::Apply(const std::vector<std::string>& uuids) {
  // Cleared up front, so every refusal further down leaves an empty record rather than that of an
  // earlier Apply.
  removed_.clear();
  std::vector<std::string> kept;
  for (const std::string& uuid : uuids) {
    // Elements already dead are left out of the record; otherwise undoing this action would revive
    // something it did not remove.
    if (storage_->IsAlive(uuid)) {
      kept.push_back(uuid);
    } else {
      QN_LOG(kLogCategoryWarning, "skipping already-dead %s", uuid.c_str());
    }
  }
  if (kept.empty()) {
    QN_LOG(kLogCategoryWarning, "cowardly refusing to remove elements that are already not alive");
    return false;
  }
  // Each removed element goes back below the nearest element above it that
  // stays alive, the one the engine's scene will hold when it is undone.
  // Found before the removal, while the kept ones are alive: the alive
  // element above a kept one is either that element or, when it is kept
  // too, the one found for it. Each kept uuid is looked up once, and each
  // look-up walks from the element to the next alive one.
  std::unordered_map<std::string_view, std::string> was_below;
  // The keys are views into the strings of `kept`, which therefore must not be changed or resized
  // while these maps and the chain are in use.
  for (const std::string& uuid : kept) was_below.emplace(uuid, std::string());
  std::unordered_map<std::string_view, bool> resolved;
  std::vector<std::string_view> chain;
  for (const std::string& uuid : kept) {
    std::string_view at = uuid;
    // Climbs through kept uuids until the answer is known; a uuid not seen yet reads as false.
    // With A, B, C, D from bottom to top and A, B, C removed, the walk from A collects all three,
    // meets D, and gives D to each. The turns of B and C then need no look-up.
    while (!resolved[at]) {
      chain.push_back(at);
      std::string above = storage_->GetUUIDAbove(std::string(at), kAliveOnly);
      // The empty uuid means the top, even when an element has that uuid.
      const auto kept_above = above.empty() ? was_below.end() : was_below.find(above);
      if (kept_above == was_below.end()) {
        // The top, or not removed: the answer for every uuid of the chain.
        for (std::string_view link : chain) {
          was_below[link] = above;
          resolved[link] = true;
        }
        // Emptied before leaving the loop, so that the block after it, meant for a chain that met
        // an earlier answer, is passed over.
        chain.clear();
        break;
      }
      // Continues with the key's view into `kept`. A view of `above` would dangle, since that
      // string ends with this pass of the loop.
      at = kept_above->first;
    }
    // Happens when a lower element is listed after a higher one. With A, B, D from bottom to top
    // and B, A removed in that order, B is answered with D first; A's chain then stops at B and
    // copies D.
    if (!chain.empty()) {
      // The chain reached a kept uuid already answered.
      const std::string answer = was_below[at];
      for (std::string_view link : chain) {
        was_below[link] = answer;
        resolved[link] = true;
      }
      chain.clear();
    }
  }
  // The positions are complete by now, and the record is filled after the storage agrees, so a
  // failure here leaves removed_ empty and state_ as it was.
  if (!storage_->SetLiveness(kept, Liveness::kDead)) return false;
  for (const std::string& uuid : kept) removed_.emplace_back(uuid, was_below[uuid]);
  state_ = kApplied;
  return true;
}

std::vector<std::string> RemoveAction::AffectedUUIDs() const {
  std::vector<std::string> uuids;
  for (const auto& pair : removed_) uuids.push_back(pair.first);
  return uuids;
}

std::string RemoveAction::ToString() const {
  return StringPrintf("<RemoveAction of %zu>", removed_.size());
}

bool RemoveAction::UndoImpl() {
  const bool done = storage_->SetLiveness(AffectedUUIDs(), Liveness::kAlive);
  if (done) {
    std::map<std::string, std::string> below_uuids;
    // emplace keeps the first pair for a uuid, so one that was listed twice is announced once.
    for (const auto& pair : removed_) below_uuids.emplace(pair.first, pair.second);
    if (!below_uuids.empty()) NotifyHostAdd(below_uuids);
  }
  return done;
}

bool RemoveAction::RedoImpl() {
  const std::vector<std::string> uuids = AffectedUUIDs();
  const bool done = storage_->SetLiveness(uuids, Liveness::kDead);
  if (done) NotifyHostRemove(uuids);
  return done;
}

void RemoveAction::WriteToProto(proto::StorageAction* out) const {
  proto::RemoveAction* remove = out->mutable_remove_action();
  for (const auto& pair : removed_) {
    remove->add_uuid(pair.first);
    remove->add_was_below_uuid(pair.second);
  }
}

void RemoveAction::ReadFromProto(const proto::StorageAction& stored) {
  const proto::RemoveAction& remove = stored.remove_action();
  removed_.clear();
  // Uuids and positions are matched by index, so lists of different length cannot be paired. The
  // action is then left with an empty record instead of a partial one.
  if (remove.uuid_size() != remove.was_below_uuid_size()) {
    QN_LOG(kLogCategoryError,
           "remove action cannot be restored from proto having %d uuids and %d was_below_uuids",
           remove.uuid_size(), remove.was_below_uuid_size());
    return;
  }
  QN_LOG(kLogCategoryStorage, "Remove action restored with:");
  for (int i = 0; i < remove.uuid_size(); ++i) {
    QN_LOG(kLogCategoryStorage, "    %s below %s", remove.uuid(i).c_str(),
           remove.was_below_uuid(i).c_str());
    removed_.emplace_back(remove.uuid(i), remove.was_below_uuid(i));
  }
}

// ---------------------------------------------------------------------------
// ClearAction

bool ClearAction::Apply() {
  Bundles alive;
  if (!storage_->GetBundles(BundleParts(), kAliveOnly, &alive)) return false;
  if (alive.empty()) {
    QN_LOG(kLogCategoryWarning, "Clear action failed. No elements found in storage.");
    return false;
  }
  uuids_.clear();
  // Keeps the storage's order. The list is replaced before the liveness change, so it is filled
  // even when that change fails, though state_ is not advanced.
  for (const proto::ElementBundle& bundle : alive) uuids_.push_back(bundle.uuid());
  const bool done = storage_->SetLiveness(uuids_, Liveness::kDead);
  if (done) state_ = kApplied;
  return done;
}

bool ClearAction::UndoImpl() {
  const bool done = storage_->SetLiveness(uuids_, Liveness::kAlive);
  if (done && !uuids_.empty()) {
    // All on top, bottom first: above anything added since, in the old order.
    std::map<std::string, std::string> on_top;
    // The map sorts by uuid and loses the order of uuids_; the order of the events comes from
    // GetBundles inside NotifyHostAdd.
    for (const std::string& uuid : uuids_) on_top.emplace(uuid, std::string());
    NotifyHostAdd(on_top);
  }
  return done;
}

bool ClearAction::RedoImpl() {
  const bool done = storage_->SetLiveness(uuids_, Liveness::kDead);
  if (done) NotifyHostRemove(uuids_);
  return done;
}

void ClearAction::WriteToProto(proto::StorageAction* out) const {
  Append(uuids_, out->mutable_clear_action()->mutable_uuid());
}

void ClearAction::ReadFromProto(const proto::StorageAction& stored) {
  uuids_ = ToVector<std::string>(stored.clear_action().uuid());
}

// ---------------------------------------------------------------------------
// ReplaceAction

void ReplaceAction::Forget() {
  // Empties the record but leaves state_ alone.
  added_uuids_.clear();
  below_uuid_.clear();
  removed_uuids_.clear();
  removed_was_below_uuids_.clear();
}

void ReplaceAction::RollBack(const std::vector<std::string>& removed,
                             const std::vector<std::string>& added,
                             const std::vector<std::string>& known_before) {
  // Separates added uuids the storage already held, dead or alive, from new ones. The former go
  // back to dead and stay stored, while the latter are erased, since they did not exist before
  // Apply.
  const std::unordered_set<std::string> known(known_before.begin(), known_before.end());
  std::vector<std::string> new_ones;
  std::vector<std::string> revived;
  for (const std::string& uuid : added) (known.count(uuid) ? revived : new_ones).push_back(uuid);
  storage_->SetLiveness(revived, Liveness::kDead);
  UuidPointers forget;
  // These point into new_ones, which is complete by now; growing it later could move the strings
  // and leave the pointers dangling.
  for (const std::string& uuid : new_ones) forget.push_back(&uuid);
  storage_->Remove(forget);
  // Must come after the liveness change for `revived`. A uuid may be both removed and added by one
  // replacement; it is set dead above and has to end alive, as it was before Apply.
  storage_->SetLiveness(removed, Liveness::kAlive);
  Forget();
}

bool ReplaceAction::Apply(const std::vector<proto::ElementBundle>& bundles_to_add,
                          const std::vector<std::string>& uuids_to_remove) {
  if (bundles_to_add.empty()) {
    QN_LOG(kLogCategoryWarning, "bundles_to_add was empty. Required to have >=1 bundle.");
    return false;
  }
  if (uuids_to_remove.empty()) {
    QN_LOG(kLogCategoryWarning, "uuids_to_remove was empty. Required to have >=1 UUID.");
    return false;
  }
  // Comes after the checks for empty arguments, so those two refusals keep the earlier record,
  // while any later one leaves it empty.
  Forget();
  Bundles removed_bundles;
  if (!storage_->GetBundles(uuids_to_remove, BundleParts(), kAliveOnly, &removed_bundles)) {
    return false;
  }
  // The bundles come bottom first, so the last is the topmost one removed. With A, B, C, D from
  // bottom to top and B, C removed, topmost is C and below is D, where the new bundles go. If C
  // and D are removed, below is empty, meaning the top.
  const std::string topmost =
      removed_bundles.empty() ? std::string() : removed_bundles.back().uuid();
  const std::string below =
      topmost.empty() ? std::string() : storage_->GetUUIDAbove(topmost, kAliveOnly);

  // Everything that could refuse is checked before the storage changes, so a
  // refusal leaves no half-done change behind.
  std::unordered_set<std::string> removing;
  for (const std::string& uuid : uuids_to_remove) {
    // Refuses a dead uuid and also a repeated one, for which insert reports false.
    if (!storage_->IsAlive(uuid) || !removing.insert(uuid).second) {
      QN_LOG(kLogCategoryError, "Tried to remove element that wasn't in scene. UUID:%s",
             uuid.c_str());
      return false;
    }
  }
  std::unordered_set<std::string> adding;
  for (const proto::ElementBundle& bundle : bundles_to_add) {
    const std::string& uuid = bundle.uuid();
    if (!adding.insert(uuid).second) {
      QN_LOG(kLogCategoryError, "cannot add, not all ids are unique");
      return false;
    }
    // `below` has to name an element that is already in place, so it cannot be one of the bundles
    // being added.
    if (uuid == below) {
      QN_LOG(kLogCategoryError, "cannot add, below_id cannot refer to an element in bundles");
      return false;
    }
    // An alive uuid may be added again provided this same replacement removes it first.
    if (storage_->IsAlive(uuid) && removing.count(uuid) == 0) {
      QN_LOG(kLogCategoryError, "cannot add id %s, it already exists", uuid.c_str());
      return false;
    }
  }
  std::vector<std::string> added;
  std::vector<std::string> known_before;
  for (const proto::ElementBundle& bundle : bundles_to_add) {
    added.push_back(bundle.uuid());
    // One uuid at a time: the storage need not order them.
    Bundles known;
    // Asks for dead elements as well as alive ones, and does so before any change, because
    // RollBack must know which uuids existed beforehand.
    storage_->GetBundles(std::vector<std::string>{bundle.uuid()}, BundleParts(), kAll, &known);
    if (!known.empty()) known_before.push_back(bundle.uuid());
  }

  std::vector<std::string> removed;
  std::vector<std::string> removed_was_below;
  for (const std::string& uuid : uuids_to_remove) {
    // Looked up just before this element dies, when those earlier in the list are already dead.
    // With A, B, C, D from bottom to top, removing B then C records C for B and D for C; removing
    // C then B records D for both. UndoImpl goes through the list backwards, so each position is
    // valid again when it is used.
    removed_was_below.push_back(storage_->GetUUIDAbove(uuid, kAliveOnly));
    // Added before the attempt, so the roll-back also covers the element whose change failed.
    removed.push_back(uuid);
    if (!storage_->SetLiveness(std::vector<std::string>{uuid}, Liveness::kDead)) {
      RollBack(removed, {}, known_before);
      return false;
    }
  }
  for (size_t i = 0; i < bundles_to_add.size(); ++i) {
    if (!storage_->Add(bundles_to_add[i], below)) {
      // Passes just the bundles before index i, the ones Add accepted; when the first is refused
      // the range is empty.
      RollBack(removed, std::vector<std::string>(added.begin(), added.begin() + i), known_before);
      return false;
    }
  }
  // The record is filled once every step has succeeded, so a failed Apply leaves nothing for undo
  // or redo to act on.
  added_uuids_ = std::move(added);
  below_uuid_ = below;
  removed_uuids_ = std::move(removed);
  removed_was_below_uuids_ = std::move(removed_was_below);
  state_ = kApplied;
  return true;
}

std::vector<std::string> ReplaceAction::AffectedUUIDs() const {
  // Added uuids come first, then removed ones; a uuid that was both appears twice.
  std::vector<std::string> uuids = added_uuids_;
  uuids.insert(uuids.end(), removed_uuids_.begin(), removed_uuids_.end());
  return uuids;
}

bool ReplaceAction::UndoImpl() {
  if (!storage_->SetLiveness(added_uuids_, Liveness::kDead)) return false;
  NotifyHostRemove(added_uuids_);
  // Lists restored by ReadFromProto may differ in length, so just the entries having both a uuid
  // and a position are used.
  const size_t count = std::min(removed_uuids_.size(), removed_was_below_uuids_.size());
  // Top first, so that each was-below uuid names an element that is back.
  for (size_t i = count; i-- > 0;) {
    // Revived one at a time, with its event right after, so the host learns of each element before
    // another is placed below it.
    if (!storage_->SetLiveness(std::vector<std::string>{removed_uuids_[i]}, Liveness::kAlive)) {
      return false;
    }
    NotifyHostAdd({{removed_uuids_[i], removed_was_below_uuids_[i]}});
  }
  return true;
}

bool ReplaceAction::RedoImpl() {
  if (!storage_->SetLiveness(added_uuids_, Liveness::kAlive)) return false;
  // A separate call for each uuid keeps the events in the order of added_uuids_; a single call
  // would use the storage's order.
  for (const std::string& uuid : added_uuids_) NotifyHostAdd({{uuid, below_uuid_}});
  const std::vector<std::string> removed(
      removed_uuids_.begin(),
      removed_uuids_.begin() + std::min(removed_uuids_.size(), removed_was_below_uuids_.size()));
  if (!storage_->SetLiveness(removed, Liveness::kDead)) return false;
  NotifyHostRemove(removed);
  return true;
}

void ReplaceAction::WriteToProto(proto::StorageAction* out) const {
  proto::ReplaceAction* replace = out->mutable_replace_action();
  Append(added_uuids_, replace->mutable_added_uuid());
  replace->set_below_uuid(below_uuid_);
  Append(removed_uuids_, replace->mutable_removed_uuid());
  Append(removed_was_below_uuids_, replace->mutable_removed_was_below_uuid());
}

void ReplaceAction::ReadFromProto(const proto::StorageAction& stored) {
  const proto::ReplaceAction& replace = stored.replace_action();
  // The lists are taken as they come, without comparing lengths; UndoImpl and RedoImpl cut the
  // removed ones to the shorter.
  added_uuids_ = ToVector<std::string>(replace.added_uuid());
  below_uuid_ = replace.below_uuid();
  removed_uuids_ = ToVector<std::string>(replace.removed_uuid());
  removed_was_below_uuids_ = ToVector<std::string>(replace.removed_was_below_uuid());
}

// ---------------------------------------------------------------------------
// SetTransformAction

bool SetTransformAction::Apply(const std::vector<std::string>& uuids,
                               const std::vector<proto::AffineTransform>& new_transforms) {
  QN_EXPECT(uuids.size() == new_transforms.size());
  std::unordered_map<std::string, proto::AffineTransform> requested;
  for (size_t i = 0; i < std::min(uuids.size(), new_transforms.size()); ++i) {
    // For a uuid given twice, emplace keeps the first transform and ignores the later one.
    requested.emplace(uuids[i], new_transforms[i]);
  }
  BundleParts transform_only;
  transform_only.transform = true;
  Bundles current;
  if (!storage_->GetBundles(uuids, transform_only, kAliveOnly, &current)) return false;
  // One entry per uuid, bottom first.
  std::vector<std::pair<std::string, proto::AffineTransform>> found;
  std::unordered_set<std::string> seen;
  for (const proto::ElementBundle& bundle : current) {
    if (seen.insert(bundle.uuid()).second) found.emplace_back(bundle.uuid(), bundle.transform());
  }
  // A warning, not a refusal: the action goes on with the elements that were found. Repeated uuids
  // trigger it too, as three requested with one repeat can give at most two.
  if (uuids.size() != found.size()) {
    QN_LOG(kLogCategoryWarning, "could not get the set of current transforms!");
    QN_LOG(kLogCategoryWarning, "requested %lu transforms, found %lu",
           static_cast<unsigned long>(uuids.size()),   // NOLINT(runtime/int)
           static_cast<unsigned long>(found.size()));  // NOLINT(runtime/int)
  }
  if (found.empty()) {
    QN_LOG(kLogCategoryWarning, "SetTransformAction failed. No elements found to transform.");
    return false;
  }
  uuids_.clear();
  old_transforms_.clear();
  new_transforms_.clear();
  for (const auto& [uuid, transform] : found) {
    const auto wanted = requested.find(uuid);
    // Reached when the caller gave more uuids than transforms. The element is left out of all
    // three lists, which keeps them aligned by index.
    if (wanted == requested.end()) continue;
    uuids_.push_back(uuid);
    old_transforms_.push_back(transform);
    new_transforms_.push_back(wanted->second);
  }
  // The old transforms were copied from the storage above; after this call it no longer holds
  // them.
  const bool done = storage_->SetTransforms(uuids_, new_transforms_);
  if (done) state_ = kApplied;
  return done;
}

bool SetTransformAction::SetAndNotify(const std::vector<proto::AffineTransform>& transforms) {
  // Takes the shortest of the three lists, not just the one passed in, so undo and redo touch the
  // same elements. Sizes 3, 3 and 2 give 2 both ways.
  const size_t count = std::min({uuids_.size(), old_transforms_.size(), new_transforms_.size()});
  const std::vector<std::string> uuids(uuids_.begin(), uuids_.begin() + count);
  const std::vector<proto::AffineTransform> used(transforms.begin(), transforms.begin() + count);
  const bool done = storage_->SetTransforms(uuids, used);
  if (done) NotifyHostMutate(uuids, used);
  return done;
}

bool SetTransformAction::UndoImpl() { return SetAndNotify(old_transforms_); }
bool SetTransformAction::RedoImpl() { return SetAndNotify(new_transforms_); }

void SetTransformAction::WriteToProto(proto::StorageAction* out) const {
  proto::SetTransformAction* set = out->mutable_set_transform_action();
  Append(uuids_, set->mutable_uuid());
  for (const auto& transform : old_transforms_) *set->add_old_transform() = transform;
  for (const auto& transform : new_transforms_) *set->add_new_transform() = transform;
}

void SetTransformAction::ReadFromProto(const proto::StorageAction& stored) {
  const proto::SetTransformAction& set = stored.set_transform_action();
  uuids_ = ToVector<std::string>(set.uuid());
  old_transforms_ = ToVector<proto::AffineTransform>(set.old_transform());
  new_transforms_ = ToVector<proto::AffineTransform>(set.new_transform());
}

// ---------------------------------------------------------------------------
// SetPageBoundsAction

SetPageBoundsAction::SetPageBoundsAction(
    std::shared_ptr<DocumentStorage> storage, std::shared_ptr<ElementDispatch> element_listeners,
    std::shared_ptr<PagePropertiesDispatch> page_properties_listeners,
    std::shared_ptr<DeferredEvents> deferred)
    : StorageAction(std::move(storage), std::move(element_listeners), std::move(deferred)),
      page_properties_listeners_(std::move(page_properties_listeners)) {}

bool SetPageBoundsAction::Apply(const proto::Rect& bounds) {
  new_bounds_ = bounds;
  // The properties are read whole, changed in one field and written back, so the others keep their
  // values. The old bounds must be copied out before that field is overwritten.
  proto::PageProperties properties = storage_->GetPageProperties();
  old_bounds_ = properties.bounds();
  QN_LOG(kLogCategoryStorage, "applying SetPageBoundsAction from %s to %s",
         RectText(old_bounds_).c_str(), RectText(new_bounds_).c_str());
  *properties.mutable_bounds() = new_bounds_;
  const bool done = storage_->SetPageProperties(properties);
  if (done) state_ = kApplied;
  return done;
}

bool SetPageBoundsAction::SetAndNotify(const proto::Rect& bounds) {
  // Read afresh rather than remembered from Apply, so other page properties changed since then are
  // not reverted along with the bounds.
  proto::PageProperties properties = storage_->GetPageProperties();
  *properties.mutable_bounds() = bounds;
  const bool done = storage_->SetPageProperties(properties);
  if (done) {
    // `bounds` refers to a member of this action, but the closure captures a copy, so the event
    // does not depend on the action's lifetime.
    Post([listeners = page_properties_listeners_, bounds] {
      listeners->Send(&IPagePropertiesListener::PageBoundsChanged, bounds, HostSourceDetails());
    });
  }
  return done;
}

bool SetPageBoundsAction::UndoImpl() { return SetAndNotify(old_bounds_); }
bool SetPageBoundsAction::RedoImpl() { return SetAndNotify(new_bounds_); }

void SetPageBoundsAction::WriteToProto(proto::StorageAction* out) const {
  proto::SetPageBoundsAction* set = out->mutable_set_page_bounds_action();
  *set->mutable_old_bounds() = old_bounds_;
  *set->mutable_new_bounds() = new_bounds_;
}

void SetPageBoundsAction::ReadFromProto(const proto::StorageAction& stored) {
  old_bounds_ = stored.set_page_bounds_action().old_bounds();
  new_bounds_ = stored.set_page_bounds_action().new_bounds();
}

}  // namespace quillora
