// Segmentation model providers: the source of the character and bigram
// vocabularies of the character features, found by name through a
// process-wide registry. The registry does not own its providers; a provider
// stays alive while registered and while any feature holds its vocabularies.
#ifndef NLP_TUXO_COMPONENTS_SEGMENTATION_MOBILE_MODEL_PROVIDER_H_
#define NLP_TUXO_COMPONENTS_SEGMENTATION_MOBILE_MODEL_PROVIDER_H_

#include <cstdint>
#include <string>
#include <unordered_map>

#include "nlp/tuxo/components/common/mobile/task_definition.sx.h"

namespace nlp_tuxo {
namespace mobile {

// From the UTF-8 bytes of one character (or of two adjacent characters) to
// its id.
using SegmentationVocabulary = std::unordered_map<std::string, int32_t>;

class SegmentationModelProvider {
 public:
  virtual ~SegmentationModelProvider();
  virtual const SegmentationVocabulary& CharVocabulary() const = 0;
  virtual const SegmentationVocabulary& BigramVocabulary() const = 0;
};

// The task parameter that names the provider: "segmentation-model-provider-#%12".
const std::string& SegmentationModelProviderParameter();

// Registers `provider` (not owned) under `name`, replacing an earlier one.
void RegisterSegmentationModelProvider(const std::string& name,
                                       SegmentationModelProvider* provider);
void UnregisterSegmentationModelProvider(const std::string& name);

// The provider registered under exactly `name`, or null.
SegmentationModelProvider* FindSegmentationModelProvider(const std::string& name);

// The provider named by the task spec's first provider parameter; null for a null
// spec, a spec without the parameter or an unregistered name.
SegmentationModelProvider* GetSegmentationModelProvider(const TaskSpec* spec);

}  // namespace mobile
}  // namespace nlp_tuxo

#endif  // NLP_TUXO_COMPONENTS_SEGMENTATION_MOBILE_MODEL_PROVIDER_H_
