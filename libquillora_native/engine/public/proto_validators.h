// Checks of element bundles and mutations that enter a document from the host
// or the engine. Each logs one ERROR line naming the first problem and
// returns false.
#ifndef ENGINE_PUBLIC_PROTO_VALIDATORS_H_
#define ENGINE_PUBLIC_PROTO_VALIDATORS_H_

#include <string>

#include "proto/elements.sx.h"

namespace quillora {

// 1 to 40 characters, each 0-9, a-f, A-F or '-'. Logs only the length check's
// WARNING.
bool IsValidUuid(const std::string& uuid);

// A valid uuid and a transform.
bool IsValidBundle(const proto::ElementBundle& bundle);

// IsValidBundle and an element.
bool IsValidBundleForAdd(const proto::ElementBundle& bundle);

// At least one uuid, one transform per uuid, every uuid valid.
bool IsValidMutation(const proto::ElementMutation& mutation);

}  // namespace quillora

#endif  // ENGINE_PUBLIC_PROTO_VALIDATORS_H_
