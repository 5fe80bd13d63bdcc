/*
 * Keeps extension values in a map from field number to message, and a process-wide registry that
 * tells the parser which numbers are known for a containing type. RegisterExtension fills the
 * registry; ParseField looks a number up through GeneratedExtensionFinder, creates or reuses the
 * entry with MutableMessage and reads into it. Clearing empties a message and sets is_cleared but
 * keeps the entry, so presence tests, sizing, writing and merging check that flag.
 */
#include "serix/extension_set.h"

#include <unordered_map>

#include "serix/arena.h"
#include "serix/stubs/common.h"
#include "serix/wire_format_lite.h"

namespace zentrik {
namespace serix {
namespace internal {

namespace {

constexpr char kFile[] = "serix/extension_set";

// Types are told apart by the address of the default instance, so registration and lookup must
// pass the same pointer.
struct RegistryKey {
  const MessageLite* containing_type;
  int number;
  bool operator==(const RegistryKey& other) const {
    return containing_type == other.containing_type && number == other.number;
  }
};

struct RegistryKeyHash {
  size_t operator()(const RegistryKey& key) const {
    return reinterpret_cast<uint64_t>(key.containing_type) * 65535u +
           static_cast<uint64_t>(static_cast<int64_t>(key.number));
  }
};

using Registry = std::unordered_map<RegistryKey, ExtensionRegistration, RegistryKeyHash>;

RunOnceWord registry_once{0};
Registry* registry = nullptr;

void InitRegistry() { registry = new Registry; }

}  // namespace

void RegisterExtension(const MessageLite* containing_type, int number, uint8_t type,
                       bool is_repeated, bool is_packed, const MessageLite* prototype) {
  SERIX_CHECK(type == WireFormatLite::TYPE_MESSAGE || type == WireFormatLite::TYPE_GROUP, kFile,
              170,
              "CHECK failed: type == WireFormatLite::TYPE_MESSAGE || type == "
              "WireFormatLite::TYPE_GROUP: ");
  RuntimeRunOnce(&registry_once, &InitRegistry);
  ExtensionRegistration registration;
  registration.type = type;
  registration.is_repeated = is_repeated;
  registration.is_packed = is_packed;
  registration.prototype = prototype;
  // emplace leaves an existing entry alone and reports false, so a second registration of the same
  // pair is fatal instead of replacing the first.
  if (!registry->emplace(RegistryKey{containing_type, number}, registration).second) {
    SERIX_LOG(FATAL, kFile, 102) << "Multiple extension registrations for type \""
                                 << containing_type->GetTypeName() << "\", field number "
                                 << number << ".";
  }
}

bool GeneratedExtensionFinder::Find(int number, ExtensionRegistration* registration) {
  if (registry == nullptr) return false;
  const auto it = registry->find(RegistryKey{containing_type_, number});
  if (it == registry->end()) return false;
  *registration = it->second;
  return true;
}

ExtensionTable::ExtensionTable(Arena* arena)
    : entries_(arena != nullptr ? Arena::Create<Map>(arena) : new Map), arena_(arena) {}

ExtensionTable::~ExtensionTable() {
  // On an arena the map is destroyed by the cleanup that Arena::Create added, so deleting it here
  // would free it twice.
  if (arena_ != nullptr) return;
  for (auto& item : *entries_) delete item.second.message;
  delete entries_;
}

void ExtensionTable::Clear() {
  for (auto& item : *entries_) {
    item.second.message->Clear();
    item.second.is_cleared = 1;
  }
}

bool ExtensionTable::IsInitialized() const {
  for (const auto& item : *entries_) {
    // A cleared message may lack required fields, but it is absent, so it must not count.
    if (!item.second.is_cleared && !item.second.message->IsInitialized()) return false;
  }
  return true;
}

// Must skip the same entries and choose group or message framing the same way as SerializeRange,
// or the computed size would not match the bytes written.
size_t ExtensionTable::ComputeByteSize() const {
  size_t total = 0;
  for (const auto& item : *entries_) {
    if (item.second.is_cleared) continue;
    if (item.second.type == WireFormatLite::TYPE_GROUP) {
      total += WireFormatLite::TagSize(item.first, WireFormatLite::TYPE_GROUP) +
               WireFormatLite::GroupSize(*item.second.message);
    } else {
      total += WireFormatLite::TagSize(item.first, WireFormatLite::TYPE_MESSAGE) +
               WireFormatLite::MessageSize(*item.second.message);
    }
  }
  return total;
}

void ExtensionTable::SerializeRange(int start, int end, io::CodedOutputStream* output) const {
  // The map is sorted, so fields come out in ascending order; a range of 100 to 200 writes 199 but
  // not 200.
  for (auto it = entries_->lower_bound(start); it != entries_->end() && it->first < end; ++it) {
    if (it->second.is_cleared) continue;
    if (it->second.type == WireFormatLite::TYPE_GROUP) {
      WireFormatLite::WriteGroup(it->first, *it->second.message, output);
    } else {
      WireFormatLite::WriteMessage(it->first, *it->second.message, output);
    }
  }
}

void ExtensionTable::MergeFrom(const ExtensionTable& other) {
  for (const auto& item : *other.entries_) {
    if (item.second.is_cleared) continue;
    auto found = entries_->find(item.first);
    if (found == entries_->end()) {
      Entry entry;
      entry.type = item.second.type;
      entry.descriptor = item.second.descriptor;
      // Created with this table's arena, so the new message belongs with this table and not with
      // the source.
      entry.message = item.second.message->New(arena_);
      found = entries_->emplace(item.first, entry).first;
    }
    found->second.message->MergeFromMessage(*item.second.message);
    found->second.is_cleared = 0;
  }
}

void ExtensionTable::Swap(ExtensionTable* other) {
  // arena_ must travel with entries_, since the destructor uses it to decide who frees the map and
  // messages.
  std::swap(entries_, other->entries_);
  std::swap(arena_, other->arena_);
}

bool ExtensionTable::ParseField(uint32_t tag, io::CodedInputStream* input,
                                const MessageLite* containing_type,
                                io::CodedOutputStream* unknown_fields) {
  CodedOutputStreamFieldSkipper skipper(unknown_fields);
  GeneratedExtensionFinder finder(containing_type);
  const int number = WireFormatLite::GetTagFieldNumber(tag);
  ExtensionRegistration registration;
  // The wire type is looked up only after Find has filled registration. A field that fails either
  // test goes to the skipper, which is not an error by itself.
  if (!finder.Find(number, &registration) ||
      WireFormatLite::GetTagWireType(tag) !=
          WireFormatLite::kWireTypeForFieldType[registration.type]) {
    return skipper.SkipField(input, tag);
  }
  // The entry counts as present from here on, even if the read fails. A repeated field number gets
  // the same message, with its earlier contents not cleared here.
  MessageLite* message = MutableMessage(number, registration.type, *registration.prototype,
                                        registration.descriptor);
  if (registration.type == WireFormatLite::TYPE_GROUP) {
    return WireFormatLite::ReadGroup(number, input, message);
  }
  return WireFormatLite::ReadMessage(input, message);
}

bool ExtensionTable::Has(int number) const {
  const auto it = entries_->find(number);
  return it != entries_->end() && !it->second.is_cleared;
}

// A cleared entry still yields its own emptied message; default_value is returned only for a
// number with no entry.
const MessageLite& ExtensionTable::GetMessage(int number, const MessageLite& default_value) const {
  const auto it = entries_->find(number);
  return it == entries_->end() ? default_value : *it->second.message;
}

MessageLite* ExtensionTable::MutableMessage(int number, uint8_t type, const MessageLite& prototype,
                                            const void* descriptor) {
  auto it = entries_->find(number);
  if (it == entries_->end()) {
    Entry entry;
    entry.type = type;
    entry.descriptor = descriptor;
    entry.message = prototype.New(arena_);
    it = entries_->emplace(number, entry).first;
  }
  it->second.is_cleared = 0;
  return it->second.message;
}

void ExtensionTable::ClearExtension(int number) {
  const auto it = entries_->find(number);
  if (it == entries_->end()) return;
  it->second.message->Clear();
  it->second.is_cleared = 1;
}

}  // namespace internal
}  // namespace serix
}  // namespace zentrik
