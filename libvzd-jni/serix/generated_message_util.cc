#include "serix/generated_message_util.h"

#include <new>

namespace zentrik {
namespace serix {
namespace internal {

namespace {
bool empty_string_constructed = false;
alignas(std::string) unsigned char empty_string_storage[sizeof(std::string)];

void DestroyEmptyString() {
  // The string outlives every message; nothing runs the shutdown list.
}
}  // namespace

RunOnceWord empty_string_once{0};
std::string* empty_string = nullptr;

void InitEmptyString() {
  empty_string = new (empty_string_storage) std::string();
  empty_string_constructed = true;
  RegisterShutdownFunction(&DestroyEmptyString);
}

}  // namespace internal
}  // namespace serix
}  // namespace zentrik
