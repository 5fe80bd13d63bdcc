/*
 * Takes each sample through a fixed path: values that are not finite are dropped or replaced, the
 * sample is linked to its stream's last one, repaired, recorded, and then offered to the handlers
 * from high to low priority. A handler may capture a stream, which shuts out others of equal or
 * lower priority, or refuse, which silences it until no stream is active. The stream records,
 * captures and refusals persist between samples and are cleared as streams end, so a sample that
 * ends a stream must run the whole path.
 */
#include "engine/input/input_dispatch.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/settings/flags.h"
#include "engine/util/dbg/log.h"

namespace quillora {
namespace input {
namespace {

std::string Short(const InputData& data) {
  return StringPrintf("id: %d, flags: %s", static_cast<int>(data.id),
                      FlagsToString(data.flags).c_str());
}

bool Finite(glm::vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// A NaN or infinity in a sample would travel into the geometry (and crash the
// polygon tessellator), so such samples never reach a handler.
bool IsFiniteSample(const InputData& d) {
  return Finite(d.worldPos) && Finite(d.screenPos) && Finite(d.cmPos) && std::isfinite(d.time) &&
         std::isfinite(d.pressure) && std::isfinite(d.tilt) && std::isfinite(d.orientation);
}

// The last sample of a stream: an up, or a sample out of contact, which the
// stream check turns into one.
bool EndsStream(const InputData& d) { return d.Get(TUp) || !d.Get(InContact); }

// An ending sample's values that are not finite become those of the stream's
// last accepted sample, which always are: positions as one group, so that
// screen and world stay one point.
void TakeFiniteValuesOf(const InputData& last, InputData& d) {
  // One bad position replaces all three, even when the other two are finite.
  if (!Finite(d.worldPos) || !Finite(d.screenPos) || !Finite(d.cmPos)) {
    d.worldPos = last.worldPos;
    d.screenPos = last.screenPos;
    d.cmPos = last.cmPos;
  }
  if (!std::isfinite(d.time)) d.time = last.time;
  if (!std::isfinite(d.pressure)) d.pressure = last.pressure;
  if (!std::isfinite(d.tilt)) d.tilt = last.tilt;
  if (!std::isfinite(d.orientation)) d.orientation = last.orientation;
}

// A result that is neither Capture nor Refuse counts as Pass, so the loop in Dispatch has three
// cases to handle.
int32_t Normalized(int32_t result) { return result == Capture || result == Refuse ? result : Pass; }

}  // namespace

void KeepFlagConsistent(Flag flag, const char* name, InputData& data, const InputData& last) {
  if (data.Get(flag) && !last.Get(flag)) {
    QN_LOG(kLogCategoryWarning, "Flag %s added midstream. data: %s, last: %s", name,
           Short(data).c_str(), Short(last).c_str());
    data.Set(flag, false);
  } else if (!data.Get(flag) && last.Get(flag)) {
    QN_LOG(kLogCategoryWarning, "Flag %s not persisted. data: %s, last: %s", name,
           Short(data).c_str(), Short(last).c_str());
    data.Set(flag, true);
  }
}

bool CorrectInput(InputData& data, const InputData* last) {
  // Dispatch has called SetLast by now, so a copied Primary bit does not count as a correction
  // below.
  const InputData original = data;
  bool uncorrectable = false;
  // Dispatch stores a sample only while it is in contact, so for its calls this branch means an
  // open stream and the else branch a new one.
  if (last != nullptr && last->Get(InContact)) {
    if (data.Get(TDown)) {
      QN_LOG(kLogCategoryWarning, "Duplicate down detected. data: %s, last: %s",
             Short(data).c_str(), Short(*last).c_str());
      data.Set(TDown, false);
    }
    // Ups are held to this as well: after a last sample with flags 3 (InContact | Left), an up
    // with flags 16 becomes 18 and still carries its button.
    KeepFlagConsistent(Right, "Right", data, *last);
    KeepFlagConsistent(Left, "Left", data, *last);
    KeepFlagConsistent(Eraser, "Eraser", data, *last);
    if (data.Get(InContact) && data.Get(TUp)) {
      QN_LOG(kLogCategoryWarning, "InContact and Up set. (Should be either/or) data: %s, last: %s",
             Short(data).c_str(), Short(*last).c_str());
      data.Set(InContact, false);
    }
    // A stream cannot leave contact without an up, so flags 0 after an open stream become 16 and
    // the handlers see it end.
    if (!data.Get(InContact) && !data.Get(TUp)) {
      QN_LOG(kLogCategoryWarning, "Missing up. data: %s, last: %s", Short(data).c_str(),
             Short(*last).c_str());
      data.Set(TUp, true);
    }
  } else {
    if (data.Get(TUp)) {
      QN_LOG(kLogCategoryWarning, "Up without prior data. data: %s", Short(data).c_str());
      // There is no stream to end, and a down cannot be made up for it, so the sample is rejected
      // after the logging below.
      uncorrectable = true;
    } else if (data.Get(InContact) && !data.Get(TDown)) {
      QN_LOG(kLogCategoryWarning, "Missing down. data: %s", Short(data).c_str());
      data.Set(TDown, true);
    }
  }
  if (data.Get(TDown) && !data.Get(InContact)) {
    QN_LOG(kLogCategoryWarning, "Down not in contact. data: %s", Short(data).c_str());
    data.Set(InContact, true);
  }
  if (data.Get(TUp) && data.Get(InContact)) {
    QN_LOG(kLogCategoryWarning, "Up in contact. data: %s", Short(data).c_str());
    data.Set(InContact, false);
  }
  // Time never runs backwards within a stream: after a sample at 2.0, one at 1.5 is moved to 2.0,
  // which makes its TimeDelta() zero instead of negative.
  if (last != nullptr && last->time > data.time) {
    QN_LOG(kLogCategoryWarning, "Out of order input. data: %s, lastData: %s", Short(data).c_str(),
           Short(*last).c_str());
    data.time = last->time;
  }
  if (uncorrectable) {
    QN_LOG(kLogCategoryError, "Couldn't correct or cancel packet %s. Ignoring",
           Short(data).c_str());
  }
  if (data != original) {
    QN_LOG(kLogCategoryError, "Packet had to be corrected! original: %s, corrected: %s",
           Short(original).c_str(), Short(data).c_str());
  }
  if (uncorrectable) return false;
  // Compared after the repairs, so a late sample whose time was raised can turn out to be a
  // duplicate. A repeated down does not: its flags drop to 513 while the stored down has 521, so
  // it goes on as a move.
  if (last != nullptr && *last == data) {
    QN_LOG(kLogCategoryInput, "Duplicate packet, data: %s, lastData: %s", Short(data).c_str(),
           Short(*last).c_str());
    return false;
  }
  return true;
}

InputDispatch::InputDispatch(std::shared_ptr<settings::Flags> flags) : flags_(std::move(flags)) {}

uint32_t InputDispatch::RegisterHandler(IInputHandler* handler) {
  const uint32_t id = next_handler_id_++;
  handlers_[id] = handler;
  SortHandlers();
  return id;
}

void InputDispatch::UnregisterHandler(uint32_t id) {
  if (id == 0) return;
  auto it = handlers_.find(id);
  if (it == handlers_.end()) {
    QN_LOG(kLogCategoryWarning, "trying to unregisterHandler handler %s, but it was not found",
           StringPrintf("%u", id).c_str());
    return;
  }
  IInputHandler* handler = it->second;
  RemoveCapturesOf(handler);
  handlers_.erase(it);
  // A later handler could be created at the same address and would otherwise start out refused.
  refused_.erase(handler);
  SortHandlers();
}

void InputDispatch::SortHandlers() {
  sorted_handlers_.clear();
  for (const auto& entry : handlers_) sorted_handlers_.push_back(entry.second);
  // Priorities are read for the order only when handlers are added or removed; a change in between
  // does not move a handler. The order among equal priorities is unspecified.
  std::sort(sorted_handlers_.begin(), sorted_handlers_.end(),
            [](IInputHandler* a, IInputHandler* b) { return a->Priority() > b->Priority(); });
}

void InputDispatch::RemoveCapturesOf(IInputHandler* handler) {
  for (auto it = captures_.begin(); it != captures_.end();) {
    it = it->second == handler ? captures_.erase(it) : std::next(it);
  }
}

// The refusal covers all streams: a handler that refuses one finger also loses its captures of the
// others.
void InputDispatch::RefuseHandler(IInputHandler* handler) {
  refused_.insert(handler);
  RemoveCapturesOf(handler);
}

void InputDispatch::Dispatch(const Camera& camera, InputData data) {
  auto previous = active_streams_.find(data.id);
  const InputData* last = previous != active_streams_.end() ? &previous->second : nullptr;
  if (!IsFiniteSample(data)) {
    // Dropping the end of a stream would keep it open for good: no other
    // stream would be primary again and the stream's next down would be
    // joined onto it. It ends where its values were last finite instead.
    if (last == nullptr || !EndsStream(data)) {
      QN_LOG(kLogCategoryError, "Dropping input with a non-finite value: %s",
             data.ToString().c_str());
      return;
    }
    QN_LOG(kLogCategoryError, "Ending a stream at its last finite sample: %s",
           data.ToString().c_str());
    // This has to precede CorrectInput: a comparison with NaN is false, so its time order rule
    // would let a NaN time through.
    TakeFiniteValuesOf(*last, data);
  }
  QN_LOG(kLogCategoryInput, "dispatching %s", data.ToString().c_str());
  data.SetLast(last);
  if (!CorrectInput(data, last)) return;

  // This happens once. If PenMode is switched off later, further stylus samples leave it off;
  // while AutoPenMode is off, stylus_seen_ stays false, so the switch can still happen later.
  if (flags_ != nullptr && !stylus_seen_ && data.type == kStylusInputType &&
      flags_->GetFlag(settings::Flag::AutoPenMode)) {
    stylus_seen_ = true;
    flags_->SetFlag(settings::Flag::PenMode, true);
  }
  // The test must come before the stream is recorded, when the map is still empty. The stored
  // record then hands the bit on to later samples through SetLast.
  if (data.Get(TDown) && active_streams_.empty()) data.Set(Primary, true);
  // From here on last must not be read: its record is overwritten or erased.
  if (data.Get(InContact)) {
    active_streams_[data.id] = data;
  } else {
    active_streams_.erase(data.id);
  }
  // Counted after the update, so a second finger's down carries 2, its up 1, and the final up 0.
  data.activeCount = static_cast<uint32_t>(active_streams_.size());

  auto captured = captures_.find(data.id);
  IInputHandler* capturer = captured != captures_.end() ? captured->second : nullptr;
  for (IInputHandler* h : sorted_handlers_) {
    if (refused_.count(h) != 0) continue;
    if (h->RefusesInput()) {
      RefuseHandler(h);
      if (h == capturer) capturer = nullptr;
      continue;
    }
    // With a capturer of priority 5, handlers at 5 or 3 are skipped, while one at 8 still sees the
    // sample and may take the stream over.
    if (capturer != nullptr && h != capturer && h->Priority() <= capturer->Priority()) continue;
    const int32_t result = Normalized(h->OnInput(data, camera));
    if (result == Refuse) {
      RefuseHandler(h);
      // Without a capturer, the handlers further down the order get this same sample.
      if (h == capturer) capturer = nullptr;
    } else if (result == Capture && h != capturer) {
      // The prior owner gets its cancel directly, not through Dispatch, so the stream itself stays
      // active for the new owner.
      if (capturer != nullptr) {
        InputData cancel = data.MakeCancel();
        QN_LOG(kLogCategoryInput,
               "changing input capturer for (%s), sending cancel (%s) to prior owner",
               Short(data).c_str(), Short(cancel).c_str());
        if (Normalized(capturer->OnInput(cancel, camera)) == Refuse) RefuseHandler(capturer);
      }
      captures_[data.id] = h;
      capturer = h;
    }
  }

  // Done after the loop, so that the capturer still receives the up. Erasing the capture also
  // covers one made on this very sample, which would otherwise pass to the next stream with the
  // same id.
  if (!data.Get(InContact)) {
    captures_.erase(data.id);
    if (data.activeCount == 0) refused_.clear();
  }
}

void InputDispatch::DispatchPending(const Camera& camera) {
  while (!active_streams_.empty()) {
    // The cancel repeats the stored position and time but is no duplicate, because its flags
    // differ: a record with 513 gives 144, and SetLast adds Primary again, making 656. Dispatch
    // then erases the record, so the cancel has to be a copy.
    const InputData cancel = active_streams_.begin()->second.MakeCancel();
    const size_t before = active_streams_.size();
    Dispatch(camera, cancel);
    // A cancel is always accepted for an active stream; guard anyway so that
    // a rejected one cannot spin forever.
    if (active_streams_.size() == before) active_streams_.erase(cancel.id);
  }
}

}  // namespace input
}  // namespace quillora
