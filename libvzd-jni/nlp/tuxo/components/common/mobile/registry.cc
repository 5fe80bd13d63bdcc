#include "nlp/tuxo/components/common/mobile/registry.h"

#include "base/logging.h"

namespace nlp_tuxo {
namespace mobile {
namespace registry_internal {

namespace {
// The location that the fatal message reports.
constexpr char kRegistrySource[] = "nlp/tuxo/components/common/mobile/registry";
constexpr int kUnknownComponentLine = 167;
}  // namespace

void DieOfUnknownComponent(const char* registry_name, const std::string& type_name) {
  ::LogMessageFatal(kRegistrySource, kUnknownComponentLine, ::kLogTag).stream()
      << "Unknown " << registry_name << " component: '" << type_name << "'.";
}

}  // namespace registry_internal
}  // namespace mobile
}  // namespace nlp_tuxo
