// The model messages' one-time set-up runs while the library loads, so that
// the twelve operator parameter extensions are registered before any
// network is parsed.
#include "research/sorvik/learning/nelvo/nelvo.sx.h"

namespace sorvik {
namespace nelvo {
namespace {

bool InitializeModelMessages() {
  ::zentrik_serix_gen::InitDefaults_research_sorvik_learning_nelvo_nelvo_proto();
  return true;
}

const bool model_messages_initialized = InitializeModelMessages();

}  // namespace
}  // namespace nelvo
}  // namespace sorvik
