// Everything generated message code includes.
#ifndef SERIX_GENERATED_MESSAGE_H_
#define SERIX_GENERATED_MESSAGE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "serix/arena.h"
#include "serix/arenastring.h"
#include "serix/extension_set.h"
#include "serix/generated_message_util.h"
#include "serix/io/coded_stream.h"
#include "serix/message_lite.h"
#include "serix/metadata_lite.h"
#include "serix/repeated_field.h"
#include "serix/stubs/common.h"
#include "serix/unknown_field_output.h"
#include "serix/wire_format_lite.h"

#endif  // SERIX_GENERATED_MESSAGE_H_
