/*
 * Gives the tokenizer switches their storage and starting values, each true.
 */
#include "flisk/jni/core/tokenizer-impl/tokenizer_settings.h"

namespace flisk {
namespace settings {

bool thai_segmentation = true;
bool query_parentheses = true;
bool use_text_segmenter = true;

}  // namespace settings
}  // namespace flisk
