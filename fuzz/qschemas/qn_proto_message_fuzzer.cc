// Parses arbitrary bytes as a command and as a snapshot, as the host hands
// them to the engine, and checks that what parsed serializes to bytes that
// parse again to the same serialization. The bytes are also offered as the
// collaboration layer's texts, and every bundle of a parsed snapshot goes
// through its text form and back.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/util/dbg/testing/quiet_engine.h"
#include "proto/document.sx.h"
#include "proto/plenk_conversion.h"
#include "proto/qengine.sx.h"

namespace {

template <typename T>
bool RoundTripsStably(const uint8_t* data, size_t size, T* message) {
  if (!message->ParseFromArray(data, static_cast<int>(size))) return false;
  const std::string first = message->SerializeAsString();
  if (first.size() != message->ComputeByteSize()) abort();
  T again;
  if (!again.ParseFromString(first)) abort();
  if (again.SerializeAsString() != first) abort();
  return true;
}

void CheckTextForm(const quillora::proto::ElementBundle& bundle) {
  quillora::proto::PlenkElementBundle text;
  if (!quillora::BundleToPlenk(bundle, &text)) return;
  quillora::proto::ElementBundle back;
  if (!quillora::PlenkToBundle(text.uuid(), text.encoded_element(), text.encoded_transform(),
                               &back)) {
    abort();
  }
  if (back.uuid() != bundle.uuid() ||
      back.element().SerializeAsString() != bundle.element().SerializeAsString() ||
      back.transform().SerializeAsString() != bundle.transform().SerializeAsString()) {
    abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Nearly every input is a text that does not decode, and each one says so.
  quillora::testing::DropEngineLogLines();
  if (size > (1 << 20)) return 0;
  quillora::proto::Command command;
  RoundTripsStably(data, size, &command);

  quillora::proto::Snapshot snapshot;
  if (RoundTripsStably(data, size, &snapshot)) {
    for (const auto& bundle : snapshot.element()) CheckTextForm(bundle);
    quillora::proto::ElementMutation mutation;
    for (const auto& action : snapshot.undo_action()) {
      for (const auto& t : action.set_transform_action().new_transform()) {
        *mutation.add_transform() = t;
        mutation.add_uuid("u");
      }
    }
    quillora::proto::PlenkElementMutation text;
    if (!quillora::MutationToPlenk(mutation, &text)) abort();
  }

  // The host's texts: half the bytes as an encoded element, half as an
  // encoded transform.
  const std::string text(reinterpret_cast<const char*>(data), size);
  quillora::proto::ElementBundle bundle;
  if (quillora::PlenkToBundle("u", text.substr(0, size / 2), text.substr(size / 2), &bundle)) {
    if (!bundle.has_element() || !bundle.has_transform()) abort();
  } else if (bundle.ComputeByteSize() != 0) {
    abort();
  }
  quillora::proto::ElementMutation mutation;
  const bool appended = quillora::AddPlenkTransform("u", text, &mutation);
  if (mutation.uuid_size() != (appended ? 1 : 0) || mutation.transform_size() != mutation.uuid_size()) {
    abort();
  }
  quillora::testing::ForgetLogs();
  return 0;
}
