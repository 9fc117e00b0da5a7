#pragma once

#include "platform/message.h"

namespace platform {

// What the system says of an error number (an errno), in words a language file can
// translate: the system's own English for the causes a file or socket operation meets,
// the system's words for any other.
Message system_cause(int error_number);

} // namespace platform
