// The network files' one-time initialisation runs while the library loads, so
// that their extensions (and the task spec's default instances that
// the package extension needs) are registered before any network message is
// parsed.
#include "nlp/tuxo/components/common/mobile/embedding_network.sx.h"
#include "nlp/tuxo/components/common/mobile/embedding_network_package.sx.h"
#include "nlp/tuxo/components/common/mobile/task_definition.sx.h"

namespace nlp_tuxo {
namespace mobile {
namespace {

bool InitializeNetworkMessages() {
  TaskSpec::default_instance();
  EmbeddingNetworkProto::default_instance();
  ::zentrik_serix_gen::InitDefaults_nlp_tuxo_components_common_mobile_embedding_network_package_proto();
  return true;
}

const bool network_messages_initialized = InitializeNetworkMessages();

}  // namespace
}  // namespace mobile
}  // namespace nlp_tuxo
