// Extension fields: the per-message table of extension values and the
// process-wide registry of known extensions. Singular message extensions are
// supported, which are the only kind the schemas declare.
#ifndef SERIX_EXTENSION_SET_H_
#define SERIX_EXTENSION_SET_H_

#include <cstdint>
#include <map>

#include "serix/io/coded_stream.h"
#include "serix/message_lite.h"

namespace zentrik {
namespace serix {
class Arena;
namespace internal {

struct ExtensionRegistration {
  uint8_t type = 0;
  bool is_repeated = false;
  bool is_packed = false;
  const MessageLite* prototype = nullptr;
  const void* descriptor = nullptr;
};

// Registers an extension of `containing_type` (its default instance).
void RegisterExtension(const MessageLite* containing_type, int number, uint8_t type,
                       bool is_repeated, bool is_packed, const MessageLite* prototype);

class ExtensionFinder {
 public:
  virtual ~ExtensionFinder() = default;
  virtual bool Find(int number, ExtensionRegistration* registration) = 0;
};

class GeneratedExtensionFinder : public ExtensionFinder {
 public:
  explicit GeneratedExtensionFinder(const MessageLite* containing_type)
      : containing_type_(containing_type) {}
  bool Find(int number, ExtensionRegistration* registration) override;

 private:
  const MessageLite* containing_type_;
};

// Names an extension of `Containing` whose value is a message `Extension`.
template <typename Containing, typename Extension>
class ExtensionIdentifier {
 public:
  constexpr ExtensionIdentifier(int number, uint8_t type) : number_(number), type_(type) {}
  int number() const { return number_; }
  uint8_t type() const { return type_; }

 private:
  int number_;
  uint8_t type_;
};

class ExtensionTable {
 public:
  ExtensionTable() : ExtensionTable(nullptr) {}
  // On an arena the map itself lives in arena memory, so that it is released
  // with the arena even though nothing runs the message's destructor.
  explicit ExtensionTable(Arena* arena);
  ~ExtensionTable();
  ExtensionTable(const ExtensionTable&) = delete;
  ExtensionTable& operator=(const ExtensionTable&) = delete;

  void Clear();
  bool IsInitialized() const;
  size_t ComputeByteSize() const;
  // Writes the present extensions with start <= number < end.
  void SerializeRange(int start, int end, io::CodedOutputStream* output) const;
  void MergeFrom(const ExtensionTable& other);
  void Swap(ExtensionTable* other);
  // Parses one field whose number lies in an extension range; unknown
  // extensions and wire-type mismatches go to `unknown_fields`.
  bool ParseField(uint32_t tag, io::CodedInputStream* input, const MessageLite* containing_type,
                  io::CodedOutputStream* unknown_fields);

  bool Has(int number) const;
  const MessageLite& GetMessage(int number, const MessageLite& default_value) const;
  MessageLite* MutableMessage(int number, uint8_t type, const MessageLite& prototype,
                              const void* descriptor = nullptr);
  void ClearExtension(int number);

 private:
  struct Entry {
    MessageLite* message = nullptr;
    uint8_t type = 0;
    bool is_repeated = false;
    uint8_t is_cleared = 0;  // low 4 bits
    bool is_packed = false;
    int cached_size = 0;
    const void* descriptor = nullptr;
  };

  using Map = std::map<int, Entry>;
  Map* entries_;
  Arena* arena_;
};

}  // namespace internal
}  // namespace serix
}  // namespace zentrik

#endif  // SERIX_EXTENSION_SET_H_
